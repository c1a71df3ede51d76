// The editor's six list windows as views of their tables: what an open one shows, and what the
// same window shows when opened afresh now (its table's rows as they are).
#pragma once
#include <string>
#include <vector>

#include "diagram_editor/editor.h"
#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/printing.h"
#include "platform/gui.h"

namespace listviews {

struct ListView {
    const char* name;
    int window;
    int gadget;
    int menuItem;  // the menu item that opens it
};
inline const std::vector<ListView>& all() {
    static const std::vector<ListView> v = {
        {"blocks", kBlockListeFenster, 842, 48},   {"turnouts", kWeicheListeFenster, 844, 49},
        {"signals", kSignalListeFenster, 845, 50}, {"push-buttons", kTasterListeFenster, 846, 51},
        {"LEDs", kLedListeFenster, 847, 52},       {"addresses", kAdressListeFenster, 848, 47},
    };
    return v;
}

// Each row's columns, joined.
inline std::vector<std::string> rowsShown(int gadget) {
    std::vector<std::string> rows;
    for (int r = 0; r < plat::countGadgetItems(gadget); ++r) {
        std::string row;
        for (int c = 0; c <= 11; ++c) row += plat::gadgetItemText(gadget, r, c) + "|";
        rows.push_back(row);
    }
    return rows;
}

// What the open window shows next to what it shows opened afresh (it stays open).
struct Shown {
    std::vector<std::string> now, fresh;
};
inline Shown shownAndFresh(const ListView& l) {
    Shown s;
    s.now = rowsShown(l.gadget);
    GleisbildMenueAuswertenPr(l.menuItem);
    s.fresh = rowsShown(l.gadget);
    return s;
}

// The first open list whose rows differ from its table's, as "name: shown n rows, table m".
inline std::string staleView() {
    for (const ListView& l : all()) {
        if (!plat::windowExists(l.window)) continue;
        const Shown s = shownAndFresh(l);
        if (s.now != s.fresh)
            return std::string(l.name) + ": shows " + std::to_string(s.now.size()) + " rows, its table " +
                   std::to_string(s.fresh.size()) + (s.now.empty() ? "" : " (first \"" + s.now[0] + "\")");
    }
    return "";
}

}  // namespace listviews
