#include "desk/controller_commands.h"

// Stub: sends nothing to a loco yet.
int ReglerKommandoPr(int, int, int) {
    return 0;
}

// Stub: no controller holds a loco yet, so none may use a function address.
int ReglerAdresskonfliktPruefenPr(int, int) {
    return 0;
}

// Stub: takes no typed step yet.
int ReglerFahrstufeEingabePr(int, int, int, int) {
    return 0;
}

// Stub: shows no loco byte yet.
void locoByteChanged(int, int, int, int, int, int, int) {}

// Stub: shows no functions yet.
void locoFunctionsChanged(int, int, int, int) {}

// Stub: shows no functions yet.
void locoFunctions2Changed(int, int, int, int) {}

// Stub: switches no coupling yet.
void couplingBitChanged(int, int, int, int, int) {}

// Stub: follows no database loco yet.
void databaseLocoChanged(int, int, int, int, int, int) {}

// Stub: runs no automatic run yet.
void autoRunStep(int) {}
