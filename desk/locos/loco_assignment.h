// Putting a loco on a controller and taking it off again.
#pragma once
#include <cstdint>
#include <string>

#include "layout/message_text.h"

// Puts the loco the controller's combo names on it (the window thread's opening and reloads).
int ReglerLokZuweisenPr(int controller);
// The same with the name the user gave (worker command 28 carries what the combo held when the
// user left it: the window may be gone by the time the worker runs it).
int assignControllerLoco(int controller, const std::string& choice);
int ReglerFreigebenPr(int controller, int closing);
// Takes controller n's loco, function and second-function entries out of the address index,
// without telling the server (the loco database arrived: the controller assigns its loco afresh).
void unregisterControllerLoco(int controller);
// The conflict an SX1 loco's address has on bus 0 for controller n ("" when none).
MessageText controllerAddressConflict(int controller, int address, int& number);
// The controller's slot timer: true once when its due time came, with the slot to stop
// (the due time is cleared).
bool takeDueControllerSlot(int controller, uint64_t now, int& slot);
