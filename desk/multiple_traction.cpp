#include "desk/multiple_traction.h"

std::atomic<bool> DoppeltraktionAktiv{false};
std::string DoppeltraktionLokName;

// Stub: opens no window yet.
int DoppeltraktionFensterPr() {
    return 0;
}

// Stub: takes no set over yet.
int DoppeltraktionUebernehmenPr(int) {
    return 0;
}

// Stub: resolves no set yet.
int DoppeltraktionPruefenPr(int) {
    return 0;
}

// Stub: copies no loco byte yet.
int DoppeltraktionFolgenPr(int, int) {
    return 0;
}

// Stub: no set follows yet.
bool multipleTractionFollows(int, int, int, int) {
    return false;
}

// Stub: multiple traction keeps no entries for sequences yet.
bool sequenceTractionEntry(const std::string&, int&, int (&)[3]) {
    return false;
}
