#include "desk/handhelds.h"

// Stub: opens no window yet.
int ClientListeFensterPr() {
    return 0;
}

// Stub: opens no window yet.
int HandreglerInfoFensterPr() {
    return 0;
}
