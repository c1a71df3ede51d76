#include "common/tooltips.h"

#include "platform/gui.h"

int TooltipSetzenPr(int64_t, int gadget, const std::string& text, const std::string& title, int icon) {
    // The tip belongs to the gadget itself, so it goes with the gadget whatever its owner.
    if (plat::gadgetExists(gadget)) plat::setGadgetBalloonToolTip(gadget, title, text, icon);
    return 0;
}
