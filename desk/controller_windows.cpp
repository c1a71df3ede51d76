#include "desk/controller_windows.h"

// Stub: there are no controller records yet.
void resetControllerSlots() {}

// Stub: opens no window yet.
int ReglerFensterOeffnenPr(int, int) {
    return 0;
}

// Stub: opens no window yet.
int ReglerFensterAlleOeffnenPr() {
    return 0;
}

// Stub: closes no window yet.
int ReglerFensterAlleSchliessenPr() {
    return 0;
}

// Stub: closes no window yet.
int ReglerFensterSchliessenPr(int) {
    return 0;
}

// Stub: knows no loco yet, so every controller reports an SX1 loco.
int controllerDecoderKind(int) {
    return 0;
}

// Stub: no controller holds a loco yet.
std::string controllerLocoName(int) {
    return std::string();
}

// Stub: the windows are never created anew yet.
bool controllerWindowsRebuilding() {
    return false;
}

// Stub: no controller holds a loco yet.
bool controllerInUse(int) {
    return false;
}

// Stub: no controller holds a loco yet.
bool controllerReverse(int) {
    return false;
}

// Stub: no controller holds a loco yet.
bool controllerLight(int) {
    return false;
}

// Stub: no controller holds a loco yet.
bool controllerHorn(int) {
    return false;
}

// Stub: no controller holds a loco yet.
int controllerCurrentStep(int) {
    return 0;
}

// Stub: no controller holds a loco yet.
void controllerMarkDirectionChange(int) {}

// Stub: lays out no window yet.
int ReglerFensterAnpassenPr(int) {
    return 0;
}

// Stub: keeps no option yet.
int controllerSetOption(int, int, int) {
    return 0;
}

// Stub: there is no popup menu yet.
int controllerPopupText(int, int, const std::string&) {
    return 0;
}

// Stub: no controller holds a loco yet.
int controllerLocoAddress(int) {
    return 0;
}

// Stub: opens no window yet, so none is open.
bool controllerWindowOpen(int) {
    return false;
}

// Stub: shows no loco byte yet.
int ReglerLokByteAnzeigenPr(int, int, int, int) {
    return 0;
}

// Stub: shows no slot state yet.
int ReglerSlotZustandPr(int, int, int) {
    return 0;
}

// Stub: logs no loco in again yet.
int ReglerSlotNeuAnmeldenPr() {
    return 0;
}

// Stub: takes no slot over yet.
int controllerSlotAssigned(int, int, int, int32_t, int, int) {
    return 0;
}

// Stub: marks no lost slot yet.
int controllerSlotLost(int) {
    return 0;
}

// Stub: no controller drives for a remote client yet.
int32_t controllerClient(int) {
    return 0;
}

// Stub: holds no report yet.
int controllerHoldReports(int, uint32_t) {
    return 0;
}

// Stub: refreshes no slot yet.
int controllerRefreshAt(int, uint32_t) {
    return 0;
}
