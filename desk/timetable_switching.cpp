#include "desk/timetable_switching.h"

std::atomic<int16_t> timetableProtocolSequence{0};
std::atomic<int16_t> timetableProtocolLastAction{0};

// Stub: starts no timetable yet.
int FahrplanAutostartPr(int) {
    return 0;
}

// Stub: switches no timetable yet.
int FahrplanSchaltenPr(int, int) {
    return 0;
}

// Stub: opens no window yet.
int FahrplanFensterOeffnenPr() {
    return 0;
}

// Stub: there are no sequence timers to reset yet.
int TimerRuecksetzenPr() {
    return 0;
}

// Stub: there are no sequence flags to clear yet.
int FlaggenLoeschenPr() {
    return 0;
}

// Stub: queues no jump yet.
int FahrplanSprungPr() {
    return 0;
}
