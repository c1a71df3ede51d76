// The block tools: storing the rubber band into a block, the block dialog and the block commands.
#include "diagram_editor/tools/tools.h"

int BlockEigenschaftenPr(int32_t) {
    // Stub: the block dialog is not built yet.
    return 0;
}

void BlockEntfernenPr(int32_t, int8_t, int8_t, int8_t, int8_t, int8_t, int8_t) {
    // Stub: removing a block is not built yet.
}

void BlockVerschiebenPr(int8_t, int8_t) {
    // Stub: moving blocks is not built yet.
}

void BlockKopierenPr(int8_t, int8_t) {
    // Stub: copying blocks is not built yet.
}

void BlockLoeschenPr(int8_t) {
    // Stub: deleting blocks is not built yet.
}

void BlockDurchgehenPr() {
    // Stub: the block step-through is not built yet.
}
