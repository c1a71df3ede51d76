#include "timetable_editor/editor_preferences.h"

int FahrplanMenueErstellenPr() {
    // Stub: the editor's main window and its menu are not built yet.
    return 0;
}
