// The reservation commands of blocks (B), signals (S) and turnouts (W): a sequence reserves
// objects for its loco through the same fields the route engine uses.
#include "desk/command_engine.h"

// Stub: reserves no block yet.
int KommandoBlockPr(int) {
    return 0;
}

// Stub: sets and reserves no signal yet.
int KommandoSignalPr(int) {
    return 0;
}

// Stub: sets and reserves no turnout yet.
int KommandoWeichePr(int) {
    return 0;
}
