// The control desk's windows as a user opens them: one row each (tests/support/window_check.h).
// The desk runs with the sample layout open.
#pragma once
#include <Qt>
#include <vector>

#include "common/language.h"
#include "common/program_windows.h"
#include "desk/base/globals.h"
#include "desk/interlocking/interlocking_block_dialogs.h"
#include "desk/shell/shell.h"
#include "desk/timetable/sequence_windows.h"
#include "desk/windows/auxiliary_windows.h"
#include "desk/windows/clocks.h"
#include "platform/clock.h"
#include "tests/support/settings_window_rows.h"
#include "tests/support/window_check.h"

namespace deskwindows {

// Builds the table of windows that the window check works through, a row for each way of opening
// one. A row carries the steps that open its window, the gadgets whose contents are data, and how
// it closes where that takes more than the usual. The helpers return closures, so building the
// table clicks nothing; the steps act when the check runs the row. They go through the main
// window's tool bar, menu and keys, so the desk must be started and its layout loaded by then.
constexpr int kFirstController = kReglerFensterBasis + 1;

// Captures the number by value, because the step runs long after this call has returned.
inline std::function<void()> toolButton(int item) {
    return [item] { wincheck::clickToolBarButton(kToolbar, item); };
}
// Tool-bar numbers work here too: rows() passes kKnopfMeldung and kKnopfSequenzenAktiv to it.
inline std::function<void()> menu(int item) {
    return [item] { wincheck::chooseMenuItem(kHauptMenue, item); };
}
// The key goes to the main window, whichever window is in front. With `modifiers` left at 0 it is
// pressed alone.
inline std::function<void()> key(int qtKey, int modifiers = 0) {
    return [qtKey, modifiers] { wincheck::pressKey(kHauptFenster, qtKey, modifiers); };
}

// Lets the desk run until `done` holds or `ms` pass (a step of a row).
inline void runDesk(const std::function<bool()>& done, int ms) {
    // Running out of time is not reported here; the check of the window then finds what is absent.
    // A condition that already holds costs no step, and one that never holds makes this a plain
    // wait of `ms`.
    const plat::DueTime end = plat::DueTime::after(static_cast<uint64_t>(ms));
    while (!done() && !end.passed()) mainLoopStep(5);
}

// A window opened from another: both close again.
inline std::function<void()> closeBoth(int window, int from) {
    // The inner window closes first, then the one it was opened from. Both must go, because
    // another row may begin at the same outer window: the large digital clock and the station
    // clock each start by opening the clock.
    return [window, from] {
        wincheck::closeBox(window);
        wincheck::closeBox(from);
    };
}

// Rows are built anew on each call. Steps that click a gadget without opening its window first
// rely on the step before them in the same row, so the order of `opens` and `then` matters.
inline std::vector<wincheck::WindowOpening> rows() {
    using wincheck::WindowOpening;
    std::vector<WindowOpening> r;
    // Open from the start, so it has no opening step. It stays open because the later rows are
    // opened through it.
    r.push_back(WindowOpening("main window", kHauptFenster).stays());
    // The text is fetched when the step runs, so it comes in the language the desk has loaded by
    // then.
    r.push_back(wincheck::startNoticeRow([] { StartFensterPr("Start: " + languageFileText(40)); }));
    r.push_back(WindowOpening("address list", kAdressListeFenster).opens(toolButton(kKnopfAdressListe)));
    r.push_back(WindowOpening("route trace", kFahrstrasseFenster)
                    .opens(toolButton(kKnopfFahrstrasse))
                    .lacking({249, 290, 291, 292, 293, 294, 295, 296, 297, 298, 389}));
    // Reached in two steps: the tool button opens the route trace, and a switch in that window
    // opens the list. Closing therefore takes both windows.
    r.push_back(WindowOpening("route list", kFahrstrassenListeFenster)
                    .opens(toolButton(kKnopfFahrstrasse))
                    .then([] { wincheck::clickGadget(kFahrstrassenListeSchalter); })
                    .valueRange(279, 311)  // the routes' names
                    .lacking({299, 300, 301, 302})
                    .closes(closeBoth(kFahrstrassenListeFenster, kFahrstrasseFenster)));
    // Their tool-bar buttons wait for the server; the menu opens them.
    r.push_back(WindowOpening("active sequences", kSequenzenAktivFenster)
                    .opens(menu(kKnopfSequenzenAktiv))
                    .valueRange(3001, 3099)  // the sequences' names, empty where none is defined
                    .lacking({257, 258, 390}));
    r.push_back(WindowOpening("messages", kMeldungFenster).opens(menu(kKnopfMeldung)));
    r.push_back(WindowOpening("block dialog", kBlockFenster)
                    .opens(toolButton(kKnopfBlock))
                    .values({kBlockZustandFeld, kBlockAnfordererFeld, kBlockFahrstrasseFeld})
                    .lacking({230, 231, 232, 234, 235, 237, 690, 691, 692}));
    r.push_back(WindowOpening("timetable window", kFahrplanFenster)
                    .opens(key(Qt::Key_F3))
                    .lacking({295, 407, 416, 666, 667, 668, 669, 670}));
    r.push_back(WindowOpening("bus list", kBusListeFenster).opens(key(Qt::Key_X, Qt::ControlModifier)));
    r.push_back(WindowOpening("display dialog", kAnzeigeFenster).opens(toolButton(kKnopfAnzeige)));
    r.push_back(WindowOpening("multiple traction", kDoppeltraktionFenster)
                    .opens(toolButton(kKnopfDoppeltraktion))
                    .lacking({264, 500, 501, 502, 503, 504, 505, 506, 507, 508, 509, 510,
                              511, 512, 513, 514, 516, 517, 518, 519, 520, 539, 559}));
    r.push_back(WindowOpening("bus monitor", kBusMonitorFenster).opens(key(Qt::Key_F8)));
    r.push_back(wincheck::settingsWindowRow(menu(kMenueEinstellungen), [] { wincheck::clickGadget(119); }));
    // The timetable's folder and file, the action's number, command and value.
    r.push_back(WindowOpening("sequence action", kSequenzAktionFenster)
                    .opens(menu(kMenueSequenzAktion))
                    .values({267, 268, 269, 271, labelGadget(kSequenzAktionFenster, 1),
                             labelGadget(kSequenzAktionFenster, 3)}));
    // A sequence asks for a loco name by key (the list of locos is data).
    r.push_back(WindowOpening("sequence loco name", kSequenzLoknameFenster)
                    .opens([] {
                        // Set before the event is posted: posting only queues the key, and the
                        // number must be in place when the main loop takes it.
                        LoknameTastaturSequenz = 4;
                        plat::postEvent({plat::EventKey, kHauptFenster, -1, plat::WmKeyDown, 254, 0});
                    })
                    .values({kSequenzLokCombo}));
    r.push_back(
        WindowOpening("address watch", kAdressBeobachtungFenster).opens(key(Qt::Key_D, Qt::ControlModifier)));
    r.push_back(WindowOpening("bit setter", kStellerFenster).opens(toolButton(kKnopfSteller)));
    r.push_back(WindowOpening("timer keys", kTimerTastenFenster).opens(menu(kMenueTimerTasten)));
    r.push_back(WindowOpening("flags", kFlaggenFenster).opens(menu(kMenueFlaggen)));
    r.push_back(WindowOpening("counters", kZaehlerFenster).opens(menu(kMenueZaehler)));
    r.push_back(WindowOpening("occupied blocks", kBelegtListeFenster).opens(menu(kMenueBelegtListe)));
    r.push_back(WindowOpening("clock", kUhrFenster).opens(toolButton(kKnopfUhr)));
    // The wait ends as soon as the date has text, and after 2000 ms, four beats, at the latest.
    // Only digits 0 and 1, 2 and 3, and 4 and 5 are named as overlapping, so digits 1 and 2, of
    // different pairs, are not excused.
    r.push_back(WindowOpening("large digital clock", kGrosseUhrFenster)
                    .opens(toolButton(kKnopfUhr))
                    .then([] { wincheck::clickGadget(kGrosseUhrSchalter); })
                    // Its seconds and date show from the clock's first beat (every 500 ms) on.
                    .then([] { runDesk([] { return !plat::gadgetText(kGrosseUhrDatum).empty(); }, 2000); })
                    .overlapping(kSiebenSegmentGadgetBasis, kSiebenSegmentGadgetBasis + 1,
                                 "a pair of digits is one field")
                    .overlapping(kSiebenSegmentGadgetBasis + 2, kSiebenSegmentGadgetBasis + 3,
                                 "a pair of digits is one field")
                    .overlapping(kSiebenSegmentGadgetBasis + 4, kSiebenSegmentGadgetBasis + 5,
                                 "a pair of digits is one field")
                    .closes(closeBoth(kGrosseUhrFenster, kUhrFenster)));
    // The condition never holds, so this wait takes its full 600 ms: one beat of 500 ms and 100 ms
    // to spare.
    r.push_back(WindowOpening("station clock", kBahnhofsUhrFenster)
                    .opens(toolButton(kKnopfUhr))
                    .then([] { wincheck::clickGadget(kBahnhofsUhrSchalter); })
                    // Its hands show from the clock's first beat (every 500 ms) on.
                    .then([] { runDesk([] { return false; }, 600); })
                    .closes(closeBoth(kBahnhofsUhrFenster, kUhrFenster)));
    r.push_back(WindowOpening("handheld info", kHandreglerInfoFenster).opens(menu(kMenueHandreglerInfo)));
    r.push_back(WindowOpening("speed measurement", kGeschwindigkeitMessenFenster)
                    .opens(key(Qt::Key_M, Qt::ControlModifier))
                    .lacking({150, 151, 152, 153, 154, 155, 156}));
    r.push_back(
        WindowOpening("object protocol", kObjektProtokollFenster).opens(key(Qt::Key_O, Qt::ControlModifier)));
    r.push_back(WindowOpening("loco list", kLokListeFenster).opens(menu(kMenueLokListe)));
    // Gadget numbers run in blocks of kReglerGadgetsJeRegler per controller. kFirstController is
    // window base + 1, so its gadget 5 lies one whole block after the gadget base; opening another
    // controller here means changing that offset too.
    r.push_back(WindowOpening("controller", kFirstController)
                    .opens(toolButton(kKnopfReglerOeffnen))
                    .values({kReglerGadgetBasis + kReglerGadgetsJeRegler + 5})  // the speed measured
                    .lacking({260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 270,
                              271, 272, 273, 274, 275, 276, 277, 278, 282, 499}));
    // A requester has no window number among the desk's own, hence the -1 here and in the next
    // row.
    r.push_back(WindowOpening("open layout requester", -1).opens(menu(kMenueGleisbildLaden)));
    // Keep this row last: a Yes to the question would end the desk, and the other rows need its
    // main window.
    r.push_back(WindowOpening("end question", -1).opens(key(Qt::Key_Escape)));
    return r;
}

}  // namespace deskwindows
