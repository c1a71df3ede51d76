// Putting a loco on a controller and releasing it.
#pragma once
#include <cstdint>

int ReglerLokZuweisenPr(int controller);
int ReglerFreigebenPr(int controller, int tell);
// The controller's slot timer: true once when its due time came, with the slot to stop
// (the due time is cleared).
bool takeDueControllerSlot(int controller, uint32_t now, int& slot);
