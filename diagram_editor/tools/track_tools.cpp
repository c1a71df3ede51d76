// The object tools of blocks, turnouts, signals, push buttons and LEDs.
#include "diagram_editor/tools/tools.h"
