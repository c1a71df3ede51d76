// The object tools of texts, graphic symbols, displays, turntables and barriers.
#include "diagram_editor/tools/tools.h"













int VAnzeigePlatzierenPr(int32_t, int8_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
    return 1;
}

int VAnzeigeEigenschaftenPr(int32_t, int8_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
    return 0;
}

void VAnzeigeBezeichnerVerschiebenPr(int32_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void VAnzeigeBezeichnerLoeschenPr(int32_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void VAnzeigeBezeichnerPlatzierenPr(int32_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void VAnzeigeLoeschenPr(int32_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void VAnzeigeZelleKopierenPr(int32_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

int DrehscheibePlatzierenPr(int32_t, int8_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
    return 1;
}

int DrehscheibeEigenschaftenPr(int32_t, int8_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
    return 0;
}

void DrehscheibeLoeschenPr(int32_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void DrehscheibeBezeichnerVerschiebenPr(int32_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void DrehscheibeBezeichnerLoeschenPr(int32_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void DrehscheibeBezeichnerPlatzierenPr(int32_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

int SchrankePlatzierenPr(int8_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
    return 0;
}

int SchrankeEigenschaftenPr(int32_t, int8_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
    return 0;
}

void SchrankeLoeschenPr(int32_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void SchrankeEigenschaftenAufrufenPr() {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void SchrankeTasterEigenschaftenPr(int32_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void SchrankeTasterVerschiebenPr(int32_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void SchrankeTasterLoeschenPr(int32_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void SchrankeTasterPlatzierenPr(int32_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}
