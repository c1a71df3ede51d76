// Clicks on the track diagram (image gadget 1 of the main window) and the scroll positions of
// its scroll area (gadget 2). A click becomes the object under the mouse through the cell
// grid's hit test and then a worker command; the window thread never switches anything itself.
#include "desk/shell.h"
#include "desk/worker.h"
#include "layout/cell_grid.h"
#include "layout/pages.h"
#include "layout/tables.h"
#include "platform/gui.h"

namespace {

constexpr int kHitTurnout = 4;
// The turnout command's "other position" mode and the source code of a manual operation.
constexpr int kModeToggle = 2;
constexpr int kSourceManual = 6;

}  // namespace

void diagramGadgetEvent(int gadget, int eventType) {
    if (plat::eventWindow() != kHauptFenster) return;
    if (gadget == kGleisbildScroll) {
        const int64_t richtung = plat::eventwParam();
        if (richtung == plat::ScrollHorizontal) GleisbildScrollX = static_cast<int32_t>(plat::eventlParam());
        if (richtung == plat::ScrollVertical) GleisbildScrollY = static_cast<int32_t>(plat::eventlParam());
        return;
    }
    if (gadget != kGleisbildGadget) return;
    if (eventType != plat::EtLeftClick && eventType != plat::EtRightClick) return;
    const int x = plat::gadgetMouseX(kGleisbildGadget);
    const int y = plat::gadgetMouseY(kGleisbildGadget);
    const int art = GleisbildObjektSuchenPr(x, y, 0, 0);
    if (art != kHitTurnout) return;  // blocks, signals, buttons, LEDs and displays: not yet handled
    const int weiche = GefundeneWeiche;
    if (!turnoutInCapacity(weiche)) return;
    if (eventType == plat::EtLeftClick) {
        // Whether an occupied block or a holding loco refuses it (and Shift overrides that)
        // is decided by the worker when it takes the command.
        queueCommand(AuftragWeiche, weiche, kModeToggle, kSourceManual);
    } else {
        queueCommand(kCommandTurnoutLog, weiche);
    }
}
