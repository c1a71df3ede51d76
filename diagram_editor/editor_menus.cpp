// The editor's menu bar.
#include "diagram_editor/editor_calls_ahead.h"

std::list<std::string> LetzteDateienListe;

void GleisbildMenueErstellenPr() {
    // Stub: the editor's menu bar is not built yet.
}
