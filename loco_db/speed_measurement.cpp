// The speed measurement run and its window 22.
#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/programming.h"
#include "platform/gui.h"

void GeschwindigkeitMessenPr() {
    // Stub: the measurement run is not built yet; without an interface it refuses.
    plat::messageRequester(lokDbText(169), lokDbText(165));
}

void MessFensterPr() {
    // Stub: the measurement window is not built yet.
}

void MessAnzeigePr() {
    // Stub: the measurement window is not built yet; there is no picture to refresh.
}

int messLokAdresse = 0;
int8_t messFensterOffen = 0;

bool measurementLogOpen() {
    // Stub: the measurement run is not built yet; no log is open.
    return false;
}

void measurementLogLine(const std::string&) {
    // Stub: the measurement run is not built yet; there is no log to write.
}
