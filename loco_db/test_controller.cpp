// The test controller window 24.
#include "loco_db/loco_db.h"
#include "loco_db/programming.h"
#include "platform/gui.h"

void ReglerFensterPr() {
    // Stub: the test controller is not built yet; without an interface it refuses.
    plat::messageRequester(lokDbText(235), lokDbText(345));
}

void ReglerSendenPr(int) {
    // Stub: the test controller is not built yet; nothing is sent without an interface.
}

void ReglerSlotAnzeigenPr(int, int) {
    // Stub: the test controller is not built yet; there is no slot display.
}

int KcuSystemPasstPr(int) {
    // Stub: the KCU path is not built yet; without a KCU it never applies.
    return 0;
}

void FunktionsFensterPr() {
    // Stub: the function-key window is not built yet.
}

void Sx1ZusatzfunktionenPr(int) {
    // Stub: the SX1 extra function keys are not built yet.
}

int AdressePruefenPr(int, int) {
    // Stub: the address check of the test controller is not built yet.
    return 0;
}

int KcuProtokollCodePr(int) {
    // Stub: the KCU protocol codes are not built yet.
    return 0;
}

void kcuSlotRelease(int, int, int) {
    // Stub: KcuSlotKommandoListe is not built yet; without a KCU nothing is released.
}
