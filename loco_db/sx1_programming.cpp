// SX1 decoder programming.
#include "loco_db/loco_db.h"
#include "loco_db/programming.h"
#include "platform/gui.h"

void Sx1ProgrammierenPr(int) {
    // Stub: SX1 programming is not built yet; without an interface it refuses.
    plat::messageRequester(lokDbText(334), lokDbText(335));
}
