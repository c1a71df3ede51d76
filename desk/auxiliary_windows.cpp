#include "desk/auxiliary_windows.h"

// Stub: opens no window yet.
int AdressListeFensterPr() {
    return 0;
}

// Stub: opens no window yet.
int BelegtListeFensterPr() {
    return 0;
}

// Stub: opens no window yet.
int ZaehlerFensterPr() {
    return 0;
}

// Stub: opens no window yet.
int TimerTastenFensterPr() {
    return 0;
}

// Stub: opens no window yet.
int FlaggenFensterPr() {
    return 0;
}

// Stub: opens no window yet.
int AnzeigeFensterPr(int) {
    return 0;
}

// Stub: opens no window yet.
int SequenzAktionFensterPr() {
    return 0;
}

// Stub: moves no window yet.
int ReglerFensterAnordnenPr() {
    return 0;
}

// Stub: closes no window yet.
int FahrplanFensterSchliessenPr() {
    return 0;
}
