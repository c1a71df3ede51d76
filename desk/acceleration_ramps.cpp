#include "desk/acceleration_ramps.h"

// Stub: starts no ramp yet.
int ReglerBeschleunigungSetzenPr(int, int) {
    return 0;
}

// Stub: runs no ramp step yet.
int BeschleunigungAusfuehrenPr() {
    return 0;
}

// Stub: there are no ramps to remove yet.
void removeTimetableRamps() {}

// Stub: cancels no ramp yet.
int ReglerBeschleunigungAbbrechenPr(int) {
    return 0;
}

// Stub: there is no running ramp yet.
int controllerRampTarget(int, int) {
    return 0;
}
