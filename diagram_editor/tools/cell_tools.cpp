/*
 * Helpers for the tools that place, delete and move cells, with no state of their own. The
 * first-label wait and the delete questions return only an answer, and the caller changes the cell
 * list. The pointer nudge sets the pointer directly and reports whether it used the key.
 */
#include "diagram_editor/tools/cell_tools.h"

#include "diagram_editor/calls_ahead.h"

namespace celltools {

bool firstLabelAtPointer(int x, int y, const std::string& text, int palette) {
    // The editor window is activated last, so it holds the focus when the wait below looks for
    // Esc.
    if (palette >= 0 && plat::windowExists(palette)) plat::activateWindow(palette);
    plat::activateWindow(kEditorFenster);
    MausSetzenPr(x, y + 10);
    // The label that follows turns with a right click: only Esc ends the wait.
    const WaitHint hinweis(kEscWaitHint);
    while (toolWaitEvent()) {
        const plat::Event e = plat::currentEvent();
        if (e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget && e.type == plat::EtMouseMove) {
            objtools::ToolDrawing pass(kVorschauBild);
            if (pass) TextZeichnenPr(toolMouseX(), toolMouseY(), text, 4, 9, 0, kLabelFont);
            return true;
        }
        if (e.kind == plat::EventKey && e.type == plat::WmKeyDown && e.wParam == plat::VkEscape) return false;
    }
    return false;
}

Removal askRemoval(int titel, const std::string& frage, const std::string& ganzFrage, int zellenAnzahl) {
    if (!objtools::askYesNo(titel, frage)) return Removal::None;
    // The second question is skipped for a single cell: one cell and Yes gives Whole, three cells
    // with Yes and then No give OneCell.
    return zellenAnzahl <= 1 || objtools::askYesNo(titel, ganzFrage) ? Removal::Whole : Removal::OneCell;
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
