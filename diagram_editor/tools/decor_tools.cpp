// The object tools of texts, graphic symbols, displays, turntables and barriers.
#include "diagram_editor/tools/tools.h"

void TextSchriftSetzenPr(int32_t, int32_t, int8_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void TextPlatzierenPr(int32_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void TextLoeschenPr(int32_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void TextKopierenPr(int32_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void TextSchriftWaehlenPr(int32_t, int32_t, int32_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void TextVorlageUebernehmenPr() {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void SymbolNeuPr(int32_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void SymbolBearbeitenPr(int8_t, int8_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void SymbolLoeschenPr(int8_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void SymbolKopierenPr(int8_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void SymbolFarbeWaehlenPr(int8_t, int8_t) {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

void SymbolAuswaehlenPr() {
    // Stub: the text, symbol, display, turntable and barrier tools are not built yet.
}

