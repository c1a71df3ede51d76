// Putting a loco on a controller and taking it off again.
#pragma once
#include <string>

int ReglerLokZuweisenPr(int controller);
int ReglerFreigebenPr(int controller, int closing);
// The conflict an SX1 loco's address has on bus 0 for controller n ("" when none).
std::string controllerAddressConflict(int controller, int address, int& number);
