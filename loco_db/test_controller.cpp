// The test controller window 24.
#include "loco_db/interface_thread.h"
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

void kcuSlotRelease(int, int, int) {
    // Stub: KcuSlotKommandoListe is not built yet; without a KCU nothing is released.
}

std::atomic<int> reglerSx1Adresse{-1};
std::atomic<uint8_t> reglerAdresseHigh{0};
std::atomic<uint8_t> reglerAdresseLow{0};

void ReglerAnzeigenPr() {
    // Stub: the test controller's display is not built yet; nothing is refreshed.
}

void Sx1AdressbereichFehlerPr() {
    // Stub: the test controller is not built yet; the new value is not shown.
}
