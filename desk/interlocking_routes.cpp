#include "desk/interlocking_routes.h"

// Stub: activates and releases no route yet.
int FahrstrasseAktivierenPr(int, int, int, int, const std::string&, int, int) {
    return 0;
}

// Stub: cancels no route yet.
int FahrstrassenAbbrechenPr() {
    return 0;
}

// Stub: opens no window yet.
int FahrstrasseFensterPr() {
    return 0;
}

// Stub: opens no window yet.
int FahrstrassenListeFensterPr() {
    return 0;
}

// Stub: keeps no automatic-run flag yet.
int markRouteAutoRun(int) {
    return 0;
}
