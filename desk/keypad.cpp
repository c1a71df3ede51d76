#include "desk/keypad.h"

int8_t TastaturRegler = 0;
int8_t TastaturAktiv = 0;
int8_t TastaturVorhanden = 0;

// Stub: looks for no keypad yet.
int TastaturHidSuchenPr() {
    return 0;
}

// Stub: reads no keypad input yet.
int TastaturHidAuswertenPr(int64_t) {
    return 0;
}

// Stub: carries out no keypad command yet.
int TastaturKommandoPr(int) {
    return 0;
}
