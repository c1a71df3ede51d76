#include "desk/controller_events.h"

// Stub: queues no controller command yet.
void controllerWindowEvent(int, int, int) {}

// Stub: handles no mouse button yet.
void controllerWindowMouse(int, int, int64_t) {}

// Stub: changes no speed yet.
void controllerArrowKey(int, int) {}
