#include "desk/bit_setter.h"

// Stub: opens no window yet.
int StellerFensterPr() {
    return 0;
}

// Stub: closes no window yet.
int StellerFensterSchliessenPr(int) {
    return 0;
}
