// The object tools of blocks, turnouts, signals, push buttons and LEDs.
#include "diagram_editor/tools/tools.h"

int WeichePlatzierenPr(int32_t, int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
    return 0;
}

int SignalPlatzierenPr(int32_t, int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
    return 0;
}

int TasterPlatzierenPr(int32_t, int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
    return 0;
}

int LedPlatzierenPr(int32_t, int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
    return 0;
}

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

void WeicheBefehlPr(int8_t, int32_t, int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void SignalBefehlPr(int32_t, int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void TasterBefehlPr(int32_t, int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void LedBefehlPr(int32_t, int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void WeichenSuchenPr() {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void WeichenDurchgehenPr() {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void SignalDurchgehenPr() {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void TasterDurchgehenPr() {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void LedDurchgehenPr() {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void WeichenEigenschaftenReihumPr() {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

int WeicheEigenschaftenPr(int32_t, int8_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
    return 0;
}

int SignalEigenschaftenPr(int32_t, int8_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
    return 0;
}

int TasterEigenschaftenPr(int32_t, int8_t, int8_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
    return 0;
}

int LedEigenschaftenPr(int32_t, int8_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
    return 0;
}

void SignalBezeichnerVerschiebenPr(int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void TasterBezeichnerVerschiebenPr(int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

void LedBezeichnerVerschiebenPr(int32_t) {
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

int SignalSymbolAuswertenPr() {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
    return 0;
}

void SignalVorschauZeichnenPr(int32_t, int32_t) {
    // Stub: the block, turnout, signal, push-button and LED tools are not built yet.
}

int32_t BlockAnklickenPr() {
    // Stub: waiting for a click on block track is not built yet; answers "cancelled".
    return 0;
}
