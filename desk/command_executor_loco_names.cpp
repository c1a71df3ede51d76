// The loco-name commands (group O): a sequence takes a new loco name and replaces it in its
// actions.
#include "desk/command_engine.h"

// Stub: takes no loco name yet.
int KommandoLoknamenPr(int) {
    return 0;
}
