#include "desk/controller_events.h"

// Stub: queues no controller command yet.
void ReglerFensterEreignisPr(int, int, int) {}

// Stub: changes no speed yet.
void controllerArrowKey(int, int) {}
