// Decoder programming of the SX2, DCC and Motorola decoders.
#include "loco_db/loco_db.h"
#include "loco_db/programming.h"
#include "platform/gui.h"

void DecoderProgrammierenPr(int, int) {
    // Stub: decoder programming is not built yet; without an interface it refuses.
    plat::messageRequester(ProgTextTabelle[470], lokDbText(335));
}
