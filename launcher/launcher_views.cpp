// The launcher's views: what its windows show from its tables (the language texts, the
// language chosen, the interface table, the shared settings' client names), each compared at the
// one point after every event with what showing it anew would give, and changed where it differs.
#include <string>
#include <vector>

#include "common/geometry.h"
#include "common/interface_table.h"
#include "common/language.h"
#include "common/settings_window.h"
#include "common/shared_preferences.h"
#include "common/views.h"
#include "launcher/launcher.h"
#include "platform/gui.h"

namespace {

// A view built from a list of (what is shown, what a fresh fill shows) pairs: the first pair
// that differs is the difference; `redo` brings all of them up to date.
struct Shown {
    std::string what, shown, fresh;
};
views::View pairsView(std::string name, std::function<bool()> open, std::function<std::vector<Shown>()> pairs,
                      std::function<void()> redo, int window = -1, std::vector<int> gadgets = {}) {
    views::View v;
    v.name = std::move(name);
    v.window = window;
    v.gadgets = std::move(gadgets);
    v.isOpen = std::move(open);
    v.diff = [pairs] {
        for (const Shown& s : pairs())
            if (s.shown != s.fresh)
                return s.what + " shows \"" + s.shown + "\", a fresh fill \"" + s.fresh + "\"";
        return std::string();
    };
    v.refresh = [pairs, redo] {
        for (const Shown& s : pairs())
            if (s.shown != s.fresh) return redo();
    };
    return v;
}

// The panel's buttons and heading in the language the launcher runs in.
std::vector<Shown> panelTexts() {
    std::vector<Shown> out;
    for (const LauncherButton& b : launcherButtons())
        out.push_back(
            {"button " + std::to_string(b.gadget), plat::gadgetText(b.gadget), languageFileText(b.caption)});
    out.push_back({"heading", plat::gadgetText(kPanelUeberschrift), "RX-VELON  " + languageFileText(115)});
    return out;
}

// The menu bar: the items' texts and the check mark on the language the launcher runs in.
std::vector<Shown> menuTexts() {
    std::vector<Shown> out;
    const std::pair<int, int> items[] = {{1, 101}, {2, 102}, {3, 103},  {4, 133}, {5, 106},
                                         {6, 107}, {7, 108}, {10, 113}, {9, 112}};
    for (const auto& [item, text] : items)
        out.push_back(
            {"item " + std::to_string(item), plat::menuItemText(kHauptMenue, item), languageFileText(text)});
    for (int l = 1; l <= 4; ++l)
        out.push_back({"check mark of item " + std::to_string(l),
                       plat::menuItemState(kHauptMenue, l) ? "1" : "0", l == Sprache ? "1" : "0"});
    return out;
}

std::vector<Shown> popupTexts() {
    std::vector<Shown> out;
    for (int i = 0; i < 6; ++i)
        out.push_back({"item " + std::to_string(402 + i), plat::menuItemText(kPopupMenue, 402 + i),
                       languageFileText(145 + i)});
    return out;
}

}  // namespace

void addLauncherViews() {
    std::vector<int> panelGadgets{kPanelUeberschrift};
    for (const LauncherButton& b : launcherButtons()) panelGadgets.push_back(b.gadget);
    views::add(pairsView(
        "panel buttons", [] { return plat::windowExists(kPanelFenster); }, panelTexts,
        ProgrammKnoepfeErstellenPr, kPanelFenster, panelGadgets));
    views::add(pairsView(
        "menu", [] { return plat::windowExists(kHauptFenster) && plat::menuExists(kHauptMenue); }, menuTexts,
        LauncherMenueErstellenPr));
    views::add(pairsView(
        "popup menu", [] { return plat::menuExists(kPopupMenue); }, popupTexts, LauncherPopupErstellenPr));
    views::add(pairsView(
        "status text", [] { return plat::statusBarExists(kStatusLeiste); },
        [] {
            return std::vector<Shown>{{"field 2", plat::statusBarText(kStatusLeiste, 2), statusTextNow()}};
        },
        [] { plat::setStatusBarText(kStatusLeiste, 2, statusTextNow()); }));
    views::add(views::titleView("main window title", kHauptFenster, LauncherTitelPr));
    views::add(
        views::titleView("backup window title", kSicherungFenster, [] { return languageFileText(192); }));
    addSettingsWindowViews();
    addBackupViews();
}
