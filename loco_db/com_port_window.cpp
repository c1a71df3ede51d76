// The COM-port window 13 and the command-station commands.
#include "loco_db/loco_db.h"
#include "loco_db/programming.h"
#include "platform/gui.h"

void ComPortFensterPr() {
    // Stub: the COM-port window is not built yet.
}

int8_t comPortWindowOpen = 0;

bool kcuPortIsType5() {
    // Stub: the COM-port settings are not built yet; no port is of the KCU's type.
    return false;
}

void comPortBusQuestion(int) {
    // Stub: the COM-port window's bus question is not built yet.
}
