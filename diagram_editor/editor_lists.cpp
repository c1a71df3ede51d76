// The editor's object list windows.
#include "diagram_editor/editor_calls_ahead.h"

void BlockListeFensterPr(int8_t) {
    // Stub: the block list window is not built yet.
}

void WeicheListeFensterPr(int8_t) {
    // Stub: the turnout list window is not built yet.
}
