// Entry of the control desk: the GUI, then the program start (tables, fonts, MainPR).
#include "desk/shell/shell.h"
#include "platform/gui.h"

int main(int argc, char** argv) {
    plat::initGui(argc, argv);
    const int code = ProgrammStartPr();
    plat::shutdownGui();
    return code;
}
