#include "desk/controller_commands.h"

// Stub: sends nothing to a loco yet.
int ReglerKommandoPr(int, int, int) {
    return 0;
}
