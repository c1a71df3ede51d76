// Entry of the route editor: the GUI, then the program entry.
#include "platform/gui.h"
#include "route_editor/route_editor.h"

int main(int argc, char** argv) {
    plat::initGui(argc, argv);
    FahrstrasseStartPr();
    plat::shutdownGui();
    return 0;
}
