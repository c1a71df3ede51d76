// The editor's window title.
#include "diagram_editor/editor_calls_ahead.h"
#include "layout/services.h"

std::string FensterTitelPr() {
    // Stub: the editor's window title is not built yet.
    return "RX-VELON Client  " + languageText(40) + "          V4.22";
}
