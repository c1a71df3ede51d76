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
