// Label and arrow positions of blocks.
#include "diagram_editor/tools/tools.h"

void BlockBezeichnerPlatzierenPr(int32_t, int32_t, int32_t) {
    // Stub: placing block labels is not built yet.
}

void BlockBezeichnerLoeschenPr(int8_t) {
    // Stub: deleting block labels is not built yet.
}

void BlockPfeilPlatzierenPr(int32_t, int32_t, int32_t) {
    // Stub: placing block arrows is not built yet.
}
