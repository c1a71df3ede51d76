// Durmalet's window table: one row per window a user can open, how a user opens it through the
// program's own controls and closes it again (tests/support/window_check.h). The window test
// checks each row as a user sees it; the typing sweep types into every field each row shows.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/gui.h"
#include "platform/text.h"
#include "tests/support/settings_window_rows.h"
#include "tests/support/window_check.h"

namespace durmalettest {

inline std::vector<wincheck::WindowOpening> durmaletWindows() {
    using wincheck::WindowOpening;
    const auto menu = [](int item) { return [item] { wincheck::chooseMenuItem(kLokDbMenue, item); }; };
    // The form in each decoder system's layout, as chosen in its system box.
    std::vector<std::function<void()>> systems;
    for (int s = 1; s < plat::countGadgetItems(1003); ++s)
        systems.push_back([s] {
            plat::setGadgetState(1003, s);
            FormularEreignisPr(1003, plat::EtComboSelect);
        });
    // Back in the SX1 layout with the four values at their widest digits.
    systems.push_back([] {
        plat::setGadgetState(1003, 0);
        FormularEreignisPr(1003, plat::EtComboSelect);
        for (int i = 0; i < 4; ++i)
            plat::setGadgetText(1039 + i, i < 2 ? "7" : std::to_string(4 - 2 * (i - 2)));
    });
    std::vector<WindowOpening> r;
    r.push_back(WindowOpening("form", kLokDbFenster)
                    .stays()
                    .withViews(systems)
                    // The picture's size, the speed steps' labels and values, the CV boxes.
                    .values({1061, 1122, 1262, 1263})
                    .valueRange(1168, 1184)
                    .values({1001})  // explained by the red box around it and its tooltip
                    .overlapping(1001, 1038, "the red box marks the check box")
                    .overlapping(1034, 1036, "the blue box frames the function box")
                    .overlapping(1035, 1037, "the blue box frames the function box"));
    r.push_back(wincheck::startNoticeRow([] { lokdb::StartFensterPr(lokDbText(416) + lokDbText(274)); }));
    r.push_back(WindowOpening("loco list", kLokListeFenster).opens(menu(3)));
    r.push_back(WindowOpening("categories", kKategorienFenster).opens(menu(8)).values({1244}));
    r.push_back(WindowOpening("interface settings", 13)
                    .opens(menu(10))  // on its port tab
                    .withViews({[] { wincheck::chooseTab(117, 0); }})
                    .values({228}));  // bus 0's use box: always set, under its column's head
    // The first loco, which the measurement is for, shown without the question about the
    // input the form's views above left in it.
    r.push_back(WindowOpening("speed measurement", 22)
                    .opens([] {
                        FormularLeerenPr(0);
                        wincheck::chooseMenuItem(kLokDbMenue, 14);
                    })
                    .then([] { wincheck::clickGadget(1185); })
                    .values({1200})  // the measurement's messages
                    .overlapping(kMessstreckeRahmen, 1203,
                                 "the picture's top band, the leads from the bit fields, lies in the "
                                 "frame and its line continues the frame's bottom line"));
    // The controller needs a running interface, which the row stands in for, and a loco the
    // central unit's format drives (the first, an SX1 loco).
    r.push_back(WindowOpening("test controller", 24)
                    .opens(menu(14))
                    .then([] { SchnittstelleLaeuft = 1; })
                    .then([] { wincheck::clickGadget(1211); })
                    .afterClosing([] { SchnittstelleLaeuft = 0; }));
    r.push_back(WindowOpening("duplicate names", kDoppeltFenster)
                    .opens([] {
                        LokDbListe.push_back(LokDbListe[0]);
                        showDuplicateWindow(0, LokDbListe.size() - 1);
                    })
                    // Closed as saving closes it once the user has chosen.
                    .closes([] { plat::closeWindow(kDoppeltFenster); })
                    .afterClosing([] { LokDbListe.pop_back(); }));
    // The programming windows need a running interface with a KCU, which the rows stand in for;
    // the parameter list is an SX2 decoder's, the CV list a DCC decoder's.
    const auto programming = [](int system) {
        return [system] {
            plat::setGadgetState(1003, system);
            FormularEreignisPr(1003, plat::EtComboSelect);
            SchnittstelleLaeuft = 1;
            lokdb::KcuVorhanden = 1;
        };
    };
    const auto noInterface = [] {
        SchnittstelleLaeuft = 0;
        lokdb::KcuVorhanden = 0;
    };
    const auto click = [](int gadget) { return [gadget] { wincheck::clickGadget(gadget); }; };
    r.push_back(WindowOpening("programming progress", 23)
                    .opens([] { FortschrittFensterPr(lokDbText(214) + lokDbText(47), "", 1); })
                    .closes([] { FortschrittFensterPr("", "", 0); }));
    r.push_back(WindowOpening("decoder parameters", 26)
                    .opens(programming(1))
                    .then(click(1255))
                    .afterClosing(noInterface));
    // Stored values of a usual mapping (each output on a function of its own), so that the
    // grid shows its marks: the list shows them as the loco's stored values.
    const auto storedMapping = [] {
        for (int i = 0; i < 14; ++i) ParTextTabelle[61 + i][3] = std::to_string(1 << (i % 8));
    };
    r.push_back(WindowOpening("function assignment", 27)
                    .opens(programming(1))
                    .then(click(1255))
                    .then(storedMapping)
                    .then(click(1269))
                    .afterClosing([] { wincheck::closeBox(26); })
                    .afterClosing(noInterface));
    r.push_back(WindowOpening("programming value", 28)
                    .opens(programming(1))
                    .then(click(1255))
                    .then([] { plat::setGadgetState(1264, 1); })
                    .then(click(1271))
                    .afterClosing([] { wincheck::closeBox(26); })
                    .afterClosing(noInterface));
    r.push_back(
        WindowOpening("decoder CVs", 29).opens(programming(2)).then(click(1255)).afterClosing(noInterface));
    // The value window over the CV list: a CV's value, without the parameter's limits.
    r.push_back(WindowOpening("CV value", 28)
                    .opens(programming(2))
                    .then(click(1255))
                    .then([] { plat::setGadgetState(1264, 1); })
                    .then(click(1271))
                    .afterClosing([] { wincheck::closeBox(29); })
                    .afterClosing(noInterface));
    r.push_back(WindowOpening("import requester", -1).opens(menu(9)));
    // The end's question about the form's input and a loco the program holds otherwise than the
    // file (as after a take-over), kept with its Cancel.
    r.push_back(WindowOpening("end question", -1)
                    .opens([] {
                        LokDbListe.back().params0[1] ^= 1;
                        plat::setGadgetText(1008, "Neu");
                    })
                    .then(menu(11))
                    .afterClosing([] {
                        LokDbListe.back().params0[1] ^= 1;
                        FormularLeerenPr(0);
                    }));
    return r;
}

}  // namespace durmalettest
