#include "desk/interlocking_buttons.h"

// Stub: sets no push button yet.
int TasterSetzenPr(int, int, int, int) {
    return 0;
}

// Stub: writes no LED bit yet.
int LedSchaltenPr(int, int, int) {
    return 0;
}
