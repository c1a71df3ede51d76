#include "diagram_editor/tools/cell_tools.h"

#include "diagram_editor/calls_ahead.h"

namespace celltools {

void firstLabelAtPointer(int x, int y, int number) {
    plat::activateWindow(kEditorFenster);
    MausSetzenPr(x, y + 10);
    while (toolWaitEvent()) {
        const plat::Event e = plat::currentEvent();
        if (e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget && e.type == plat::EtMouseMove) {
            objtools::ToolDrawing pass(kVorschauBild);
            if (pass) TextZeichnenPr(toolMouseX(), toolMouseY(), std::to_string(number), 4, 9, 0, kLabelFont);
            break;
        }
    }
}

bool nudgePointer(int vk) {
    constexpr int kStep = 5;
    const int x = plat::mouseScreenX(), y = plat::mouseScreenY();
    switch (vk) {
        case plat::VkLeft:
            plat::setMousePosition(x - kStep, y);
            return true;
        case plat::VkRight:
            plat::setMousePosition(x + kStep, y);
            return true;
        case plat::VkUp:
            plat::setMousePosition(x, y - kStep);
            return true;
        case plat::VkDown:
            plat::setMousePosition(x, y + kStep);
            return true;
        default:
            return false;
    }
}

}  // namespace celltools
