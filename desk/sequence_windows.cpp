#include "desk/sequence_windows.h"

// Stub: changes no action yet.
int SequenzAktionAendernPr(int) {
    return 0;
}

// Stub: opens no window yet.
int SequenzenAktivFensterPr() {
    return 0;
}

// Stub: opens no window yet.
int SequenzLoknameFensterPr() {
    return 0;
}

// Stub: no sequence waits for a loco name yet.
int SequenzLoknameUebernehmenPr() {
    return 0;
}

// Stub: switches no sequence yet.
int SequenzStartSchalterPr(int) {
    return 0;
}
