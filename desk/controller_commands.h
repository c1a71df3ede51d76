// The commands of a controller that reach its loco: speed, direction, light, functions.
#pragma once

int ReglerKommandoPr(int value, int controller, int command);
// Non-zero when controller n's loco may use its function address (kind 20, 21 or 39).
int ReglerAdresskonfliktPruefenPr(int controller, int kind);
