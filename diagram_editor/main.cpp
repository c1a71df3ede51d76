// Entry of the track-diagram editor: the GUI, then the program entry.
#include "diagram_editor/editor.h"
#include "platform/gui.h"

int main(int argc, char** argv) {
    plat::initGui(argc, argv);
    GleisbildStartPr();
    plat::shutdownGui();
    return 0;
}
