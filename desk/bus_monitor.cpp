#include "desk/bus_monitor.h"

std::atomic<int8_t> busMonitorBus{0};

// Stub: opens no window yet.
int BusListeFensterPr() {
    return 0;
}

// Stub: opens no window yet.
int BusMonitorFensterPr() {
    return 0;
}

// Stub: draws no value yet.
int BusMonitorWertZeichnenPr(int, int, int) {
    return 0;
}

// Stub: refreshes no cell yet.
int BusMonitorZelleAuffrischenPr() {
    return 0;
}

// Stub: opens no window yet.
int AdressBeobachtungFensterPr() {
    return 0;
}

// Stub: watches no address yet.
int AdressBeobachtungSetzenPr(int) {
    return 0;
}
