#include "desk/speed_steps.h"

// Stub: computes no speedometer scale yet.
int TachoSkalaBerechnenPr() {
    return 0;
}

// Stub: converts no speed yet.
int FahrstufeVonGeschwindigkeitPr(float, int) {
    return 0;
}

// Stub: draws no speedometer yet.
int TachoZeichnenPr(int, int, int) {
    return 0;
}
