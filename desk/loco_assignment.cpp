#include "desk/loco_assignment.h"

// Stub: assigns no loco yet.
int ReglerLokZuweisenPr(int) {
    return 0;
}

// Stub: releases no loco yet.
int ReglerFreigebenPr(int, int) {
    return 0;
}

// Stub: no controller holds a slot timer yet.
bool takeDueControllerSlot(int, uint32_t, int&) {
    return false;
}
