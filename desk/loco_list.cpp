#include "desk/loco_list.h"

// Stub: reads no loco database yet.
int LokDbLadenPr(const std::string&) {
    return 0;
}

// Stub: there is no loco list to empty yet.
int clearLocoList() {
    return 0;
}

// Stub: opens no window yet.
int LokListeFensterPr(int) {
    return 0;
}
