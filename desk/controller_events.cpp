#include "desk/controller_events.h"

// Stub: queues no controller command yet.
void controllerWindowEvent(int, int, int) {}

// Stub: changes no speed yet.
void controllerArrowKey(int, int) {}
