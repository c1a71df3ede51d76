#include "desk/controller_commands.h"

// Stub: sends nothing to a loco yet.
int ReglerKommandoPr(int, int, int) {
    return 0;
}

// Stub: no controller holds a loco yet, so none may use a function address.
int ReglerAdresskonfliktPruefenPr(int, int) {
    return 0;
}
