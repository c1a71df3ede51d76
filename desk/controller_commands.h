// The commands of a controller that reach its loco: speed, direction, light, functions.
#pragma once

int ReglerKommandoPr(int value, int controller, int command);
