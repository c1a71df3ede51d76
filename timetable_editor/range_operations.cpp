// Copying and moving a range of actions of the current sequence.
#include "timetable_editor/commands.h"

int AktionenBereichKopierenPr(int) {
    // Stub: window 55 is not opened yet; no actions are copied or moved.
    return 0;
}
