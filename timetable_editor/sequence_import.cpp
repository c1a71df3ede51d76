// Copying a sequence within the timetable and importing one from another timetable file.
#include "timetable_editor/commands.h"

std::string SequenzImportQuelle;

int SequenzImportierenPr(int) {
    // Stub: window 55 is not opened yet; no sequence is copied or imported.
    return 0;
}
