// The route editor's windows as a user opens them: one row each (tests/support/window_check.h).
// The editor runs with the sample layout and its routes open.
#pragma once
#include <vector>

#include "platform/gui_test_access.h"
#include "route_editor/route_editor.h"
#include "tests/support/settings_window_rows.h"
#include "tests/support/window_check.h"

namespace routewindows {

constexpr int kPanelTabs = 2;
constexpr int kSecondLabel = 881;  // the state dialog's second field's label: empty where a kind has none

inline std::function<void()> menu(int item) {
    return [item] { wincheck::chooseMenuItem(kHauptMenue, item); };
}

inline std::vector<wincheck::WindowOpening> rows() {
    using wincheck::WindowOpening;
    std::vector<WindowOpening> r;
    // The last views show the big route number with three digits, then route 1 again.
    std::vector<std::function<void()>> views = wincheck::tabViews(kGadPanel, kPanelTabs);
    for (int route : {999, 1})
        views.push_back([route] {
            if (auto* c = qobject_cast<QComboBox*>(plat::gadgetWidget(kGadFahrstrasse))) {
                c->setCurrentIndex(route - 1);
                emit c->activated(route - 1);
            }
        });
    r.push_back(WindowOpening("route window", kFahrstrasseFenster).stays().withViews(views));
    r.push_back(WindowOpening("diagram window", kDiagrammFenster).stays());
    r.push_back(wincheck::startNoticeRow([] { routeeditor::StartFensterPr("Start: " + fsText(78)); }));
    // Each kind of element the menu adds asks for it in the state dialog.
    r.push_back(
        WindowOpening("route element", kZustandFenster).opens(menu(kMenuFahrstrasse)).values({kSecondLabel}));
    r.push_back(WindowOpening("SX address element", kZustandFenster)
                    .opens(menu(kMenuSxAdresse))
                    .values({kSecondLabel}));
    r.push_back(
        WindowOpening("pause element", kZustandFenster).opens(menu(kMenuPause)).values({kSecondLabel}));
    r.push_back(WindowOpening("loco element", kZustandFenster).opens(menu(kMenuLok)).values({kSecondLabel}));
    r.push_back(
        WindowOpening("sound element", kZustandFenster).opens(menu(kMenuSound)).values({kSecondLabel}));
    r.push_back(WindowOpening("delete route", kLoeschFenster).opens([] {
        wincheck::clickGadget(kGadFahrstrasseLoeschen);
    }));
    r.push_back(WindowOpening("copy route", kKopierFenster).opens(menu(kMenuKopieren)));
    r.push_back(WindowOpening("open layout requester", -1).opens(menu(kMenuOeffnen)));
    return r;
}

}  // namespace routewindows
