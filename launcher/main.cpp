// Entry of the launcher: the GUI, then the program entry.
#include "launcher/launcher.h"
#include "platform/gui.h"

int main(int argc, char** argv) {
    plat::initGui(argc, argv);
    const int code = MenueStartPr();
    plat::shutdownGui();
    return code;
}
