// Printing the timetable.
#include "timetable_editor/commands.h"

int FahrplanDruckenPr(int) {
    // Stub: the print dialog 57 is not opened yet; nothing is printed.
    return 0;
}
