#include "desk/clocks.h"

int8_t UhrLaeuft = 0;

// Stub: opens no window yet.
int UhrFensterPr() {
    return 0;
}
