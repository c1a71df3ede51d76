// Entry of Durmalet: the GUI, then the program entry with its one argument.
#include "loco_db/loco_db_gadgets.h"
#include "platform/gui.h"

int main(int argc, char** argv) {
    const std::string argument = argc > 1 ? argv[1] : "";
    plat::initGui(argc, argv);
    LokDbStartPr(argument);
    plat::shutdownGui();
    return 0;
}
