// The object tools of blocks, turnouts, signals, push buttons and LEDs.
#include "diagram_editor/tools/tools.h"

int BlockEigenschaftenPr(int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
    return 0;
}

void BlockMarkenZellenAufbauenPr() {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void BlockEntfernenPr(int32_t, int8_t, int8_t, int8_t, int8_t, int8_t, int8_t, int8_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void BlockVerschiebenPr(int8_t, int8_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void BlockKopierenPr(int8_t, int8_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void BlockLoeschenPr(int8_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void BlockDurchgehenPr() {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void BlockBezeichnerPlatzierenPr(int32_t, int32_t, int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void BlockBezeichnerLoeschenPr(int8_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void BlockPfeilPlatzierenPr(int32_t, int32_t, int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void WeichenDurchgehenPr() {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void SignalDurchgehenPr() {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void SignalBezeichnerVerschiebenPr(int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

int WeicheHatZellePr(int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
    return 0;
}

int SignalHatZellePr(int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
    return 0;
}

int TasterHatZellePr(int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
    return 0;
}

int LedHatZellePr(int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
    return 0;
}

void WeicheMarkierenPr(int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void SignalMarkierenPr(int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void TasterMarkierenPr(int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void LedMarkierenPr(int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

