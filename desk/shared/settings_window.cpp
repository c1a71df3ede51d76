#include "desk/shared/settings_window.h"

// Stub: opens no window yet.
int SchnittstellenFensterPr(int) {
    return 0;
}

// Stub: takes no setting over yet.
int EinstellungenUebernehmenPr(int) {
    return 0;
}

// Stub: offers no colour choice yet.
int FarbeWaehlenPr(int) {
    return 0;
}

// Stub: keeps no field within its limits yet.
int EinstellungenSpinGrenzenPr(int) {
    return 0;
}

// Stub: changes no port yet.
int KcuBusUmstellenPr(int) {
    return 0;
}
