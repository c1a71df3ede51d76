// The editor's list windows, bus change dialog and detector list, as the frame and the menu
// dispatch call them.
#include "diagram_editor/calls_ahead.h"

int8_t BlockListeOffen = 0;
int32_t BlockListeLetzterBlock = 0;

void AdressListeFensterPr() {
    // Stub: the editor's view is not built yet.
}

void BlockListeFensterPr(int8_t) {
    // Stub: the editor's view is not built yet.
}

void WeicheListeFensterPr(int8_t) {
    // Stub: the editor's view is not built yet.
}

void SignalListeFensterPr(int8_t) {
    // Stub: the editor's view is not built yet.
}

void TasterListeFensterPr(int8_t) {
    // Stub: the editor's view is not built yet.
}

void LedListeFensterPr(int8_t) {
    // Stub: the editor's view is not built yet.
}

void ListeSortierenPr(int32_t, int32_t) {
    // Stub: the editor's view is not built yet.
}

void ListeZeileZeigenPr(int32_t, int32_t) {
    // Stub: the editor's view is not built yet.
}





