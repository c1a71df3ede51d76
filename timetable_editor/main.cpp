// Entry of the timetable editor: the GUI, then the program entry.
#include "platform/gui.h"
#include "timetable_editor/frame.h"

int main(int argc, char** argv) {
    plat::initGui(argc, argv);
    const int code = FahrplanStartPr();
    plat::shutdownGui();
    return code;
}
