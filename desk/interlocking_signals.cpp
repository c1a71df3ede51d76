#include "desk/interlocking_signals.h"

// Stub: sets no aspect yet.
int SignalAutomatikPr(int, int) {
    return 0;
}

// Stub: puts out no aspect yet.
int SignalSchaltenPr(int, int) {
    return 0;
}
