#include "desk/interlocking_buttons.h"

// Stub: sets no push button yet.
int TasterSetzenPr(int, int, int, int) {
    return 0;
}

// Stub: writes no LED bit yet.
int LedSchaltenPr(int, int, int) {
    return 0;
}

// Stub: evaluates no push-button group yet.
void pushButtonGroupPrePass(int, int, int, int) {}

// Stub: shows no push-button bit yet.
void pushButtonBitChanged(int, int, int, int, int) {}

// Stub: shows no LED bit yet.
void ledBitChanged(int, int, int, int, int) {}

// Stub: shows no turntable state yet.
void DrehscheibeRueckmeldungPr(int, int) {}

// Stub: shows no turntable value yet.
void turntableSecondValue(int, int) {}
