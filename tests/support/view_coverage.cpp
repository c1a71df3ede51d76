/*
 * Asks the platform for the open windows and their gadgets, and the views for what they show, and
 * reports a line for each title, list or combo left over; isTextOf can serve as the test for fixed
 * titles.
 */
#include "tests/support/view_coverage.h"

#include "common/views.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"

namespace viewcheck {

std::vector<std::string> unviewed(const std::function<bool(const std::string& title)>& fixedTitle) {
    std::vector<std::string> out;
    for (const int window : plat::openWindows()) {
        const std::string title = plat::windowTitle(window);
        // Gadget -1 asks about the window's title. Without a fixedTitle function, a title that no
        // view writes is reported even when it is empty.
        if (!views::shownByView(window, -1) && !(fixedTitle && fixedTitle(title)))
            out.push_back("window " + std::to_string(window) + " \"" + title +
                          "\": its title is no fixed text and no view writes it");
        for (const int gadget : plat::windowGadgets(window)) {
            const plat::GadgetKind kind = plat::gadgetKind(gadget);
            if (kind != plat::GadgetKind::ListView && kind != plat::GadgetKind::Combo) continue;
            if (views::shownByView(window, gadget) || views::declaredWithoutTable(window, gadget)) continue;
            out.push_back("window " + std::to_string(window) + " \"" + title + "\", " +
                          (kind == plat::GadgetKind::Combo ? "combo " : "list ") + std::to_string(gadget) +
                          ": no view fills it");
        }
    }
    return out;
}

bool isTextOf(const std::string& title, const std::vector<TextTable>& tables) {
    if (title.empty()) return true;
    for (const TextTable& t : tables)
        for (int i = 0; i < t.count; ++i)
            if (t.texts[i] == title) return true;
    return false;
}

}  // namespace viewcheck
