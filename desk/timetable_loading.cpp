#include "desk/timetable_loading.h"

int16_t SequenzAnzahl = 0;

// Stub: loads no timetable yet.
int FahrplanLadenPr(const std::string&) {
    return 0;
}

// Stub: reads no timetable yet.
int FahrplanDateiLesenPr() {
    return 0;
}

// Stub: loads no help texts yet.
int HilfeTexteLadenPr() {
    return 0;
}
