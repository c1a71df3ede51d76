// The editor's six list windows, and what the open views show apart from a fresh fill.
#pragma once
#include <string>
#include <vector>

#include "common/views.h"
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

// What the open views show apart from a fresh fill of them, one "view: difference" per line;
// empty when every open view shows its table.
inline std::string staleView() {
    std::string all;
    for (const std::string& d : views::differences()) all += (all.empty() ? "" : "\n") + d;
    return all;
}

}  // namespace listviews
