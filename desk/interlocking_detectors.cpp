#include "desk/interlocking_detectors.h"

// Stub: keeps no detector state yet.
bool detectorStatusChanged(int, int, int, int) {
    return false;
}

// Stub: shows no detected loco yet.
void detectorLocoChanged(int, int, int, int) {}
