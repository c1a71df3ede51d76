#include "desk/object_protocol.h"

// Stub: opens no window yet.
int ObjektProtokollFensterPr() {
    return 0;
}

// Stub: closes no window yet.
int ObjektProtokollFensterSchliessenPr() {
    return 0;
}

// Stub: takes no object over yet.
int ObjektProtokollAuswahlPr() {
    return 0;
}

// Stub: there is no list to empty yet.
int ObjektProtokollLeerenPr() {
    return 0;
}

// Stub: opens no file yet.
int ObjektProtokollDateiPr() {
    return 0;
}

// Stub: no object is chosen yet.
std::string objectProtocolChosenText(int) {
    return std::string();
}
