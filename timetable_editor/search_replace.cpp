// The action search and the loco-name replacement of the current sequence.
#include "timetable_editor/action_grid.h"

int AktionSuchenPr() {
    // Stub: the search window 56 is not opened yet; nothing is searched.
    return 0;
}

int LoknameErsetzenPr(const std::string&) {
    // Stub: the replacement window 54 is not opened yet; no loco name is replaced.
    return 0;
}
