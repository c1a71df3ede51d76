// Opening, new, saving and importing diagrams, as the editor's frame calls them.
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "layout/diagram_reader.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/paths.h"

int8_t GleisbildGeaendert = 0;
int8_t GleisbildGeladen = 0;

int GleisbildOeffnenPr(int8_t requester) {
    // Stub: opening with the editor's own reader is not built yet.
    if (requester != 0) {
        const std::string chosen =
            plat::openFileRequester(T(42), GleisbildDateiName, "Gleisbild (*.bws)|*.bws;*.BWS|*.*|*.*");
        if (chosen.empty()) return 0;
        GleisbildDateiName = plat::toProgramPath(chosen);
    }
    if (!GleisbildDateiLesenPr()) return 0;
    GleisbildGeladen = 1;
    GleisbildGeaendert = 0;
    if (plat::windowExists(kEditorFenster)) plat::setWindowTitle(kEditorFenster, editorWindowCaption());
    return 1;
}

void AutoLadenDateiWaehlenPr(int) {
    // Stub: the editor's diagram files are not built yet.
}

void GleisbildEditorLadenPr(const std::string&) {
    // Stub: the editor's diagram files are not built yet.
}

void GleisbildNeuPr() {
    // Stub: the editor's diagram files are not built yet.
}

void GleisbildSpeichernUnterPr(int8_t) {
    // Stub: the editor's diagram files are not built yet.
}

void GleisbildV2ImportierenPr() {
    // Stub: the editor's diagram files are not built yet.
}

void GleisbildAusListeLadenPr(const std::string&) {
    // Stub: the editor's diagram files are not built yet.
}
