// The track-diagram window 60 of the timetable editor.
#include "timetable_editor/commands.h"

int FahrplanGleisbildLadenPr() {
    // Stub: no layout is loaded yet.
    return 0;
}

int GleisbildFensterOeffnenPr() {
    // Stub: window 60 is not opened yet.
    return 0;
}

int FahrplanObjektSuchenPr(int, int) {
    // Stub: no object is found and no command popup opens yet.
    return 0;
}
