/*
 * Scrolls the drawing area so that a diagram point comes near the window's middle.
 */
#include "editors/view_centre.h"

#include "platform/gui.h"

int ansichtFenster = 0;
int ansichtScrollGadget = 2;

void AnsichtZentrierenPr(int32_t x, int32_t y) {
    plat::setScrollX(ansichtScrollGadget, x - plat::windowWidth(ansichtFenster) / 2);
    // Height 600 and menu bar 20 turn y 1000 into 740.
    plat::setScrollY(
        ansichtScrollGadget,
        y - (plat::windowHeight(ansichtFenster) + plat::windowMenuBarHeight(ansichtFenster)) / 2 + 50);
}
