// The desk's open windows show what their tables hold now: after another layout is opened, when
// a controller takes a loco, after a language switch.
#include <QTest>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/geometry.h"
#include "common/loco_db_file.h"
#include "common/views.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/interlocking/interlocking_detectors.h"
#include "desk/interlocking/interlocking_routes.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/loco_assignment.h"
#include "desk/locos/loco_list.h"
#include "desk/locos/multiple_traction.h"
#include "desk/shell/shell.h"
#include "desk/timetable/sequence_windows.h"
#include "desk/timetable/timetable_loading.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/auxiliary_windows.h"
#include "layout/operation_state.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "platform/text.h"
#include "tests/desk/desk_test_install.h"
#include "tests/desk/desk_window_fixture.h"
#include "tests/desk/desk_windows.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/window_check.h"

namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class DeskViews : public deskwindows::DeskWindowTest {
  protected:
    // A second layout beside the sample: turnout 1 is called "Xq7", turnout 2 lies on bus 1, and
    // its route file names route 1 anew.
    void writeOtherLayout() {
        std::string layout = desktest::readFile("Stellwerk/Bahnhof.bws");
        layout =
            replaced(layout, "1235, 0, 1, 20, 1, 0, 2, 0, 1, 0,W1,", "1235, 0, 1, 20, 1, 0, 2, 0, 1, 0,Xq7,");
        layout = replaced(layout, "1235, 0, 2, 20, 2, 21, 2, 0, 1, 0,W2,",
                          "1235, 1, 2, 20, 2, 21, 2, 0, 1, 0,W2,");
        std::ofstream("Stellwerk/Other.bws", std::ios::binary) << layout;
        std::ofstream("Stellwerk/Other.fs", std::ios::binary)
            << replaced(desktest::readFile("Stellwerk/Bahnhof.fs"), "001%1250%Einfahrt Gleis 1",
                        "001%1250%Neue Strecke 9");
        std::ofstream("Stellwerk/Other.drm", std::ios::binary) << desktest::readFile("Stellwerk/Bahnhof.drm");
    }

    void openLayout(const std::string& file) {
        const std::string path = folder_ + "/Stellwerk/" + file;
        plat::setRequesterAnswerHook([path](const plat::RequesterCall& c) {
            plat::RequesterAnswer a;
            a.code = plat::IdOk;
            if (c.kind == plat::RequesterKind::OpenFile) a.text = path;
            if (c.kind == plat::RequesterKind::Message && (c.flags & plat::MbYesNo) == plat::MbYesNo)
                a.code = plat::IdYes;
            return a;
        });
        GleisbildGeladen = false;
        wincheck::chooseMenuItem(kHauptMenue, kMenueGleisbildLaden);
        ASSERT_TRUE(runUntil([] { return GleisbildGeladen; }, 10000));
        runUntil([] { return false; }, 200);
        answerRequesters();
    }

    static std::vector<std::string> rows(int gadget, int column = -1) {
        std::vector<std::string> r;
        for (int i = 0; i < plat::countGadgetItems(gadget); ++i) {
            if (column < 0) {
                r.push_back(plat::gadgetItemText(gadget, i));
                continue;
            }
            r.push_back(plat::gadgetItemText(gadget, i, column));
        }
        return r;
    }

    static bool anyRowHas(int gadget, int column, const std::string& text) {
        for (const std::string& r : rows(gadget, column))
            if (r.find(text) != std::string::npos) return true;
        return false;
    }

    // Opens a window as the user does (its opening steps of the window check).
    void openAsUser(int window) {
        for (const wincheck::WindowOpening& row : deskwindows::rows()) {
            if (row.window != window) continue;
            for (const auto& step : row.open) {
                step();
                runUntil([] { return false; }, 30);
            }
            break;
        }
        ASSERT_TRUE(runUntil([window] { return plat::windowExists(window); }, 3000)) << window;
    }

    void openListWindows() {
        wincheck::clickToolBarButton(kToolbar, kKnopfAdressListe);
        wincheck::chooseMenuItem(kHauptMenue, kMenueBelegtListe);
        wincheck::clickToolBarButton(kToolbar, kKnopfFahrstrasse);
        ASSERT_TRUE(runUntil([] { return plat::windowExists(kFahrstrasseFenster); }, 3000));
        wincheck::clickGadget(kFahrstrassenListeSchalter);
        ASSERT_TRUE(runUntil(
            [] {
                return plat::windowExists(kFahrstrassenListeFenster) &&
                       plat::windowExists(kBelegtListeFenster) && plat::countGadgetItems(kAdressListe) > 0;
            },
            3000));
    }
};

// After another layout is opened, the address usage list names its objects, the occupied-block
// list holds none of the old layout's rows (a loco then reported into block 5 shows), and the
// route window's filter and the route list's combo offer the new route file's routes.
TEST_F(DeskViews, OpenListsShowTheNewLayoutsRowsAfterAnotherLayoutIsOpened) {
    startIn(1);
    writeOtherLayout();
    openListWindows();
    BelegtListeZeilePr(5, "V 100", 1, 0);
    ASSERT_TRUE(anyRowHas(kBelegtListe, 2, "V 100"));
    ASSERT_TRUE(anyRowHas(kAdressListe, 5, "W1"));
    ASSERT_TRUE(anyRowHas(kFahrstrassenFilterCombo, 0, "Einfahrt Gleis 1"));

    openLayout("Other.bws");
    ASSERT_TRUE(runUntil([] { return anyRowHas(kAdressListe, 5, "Xq7"); }, 3000));
    EXPECT_FALSE(anyRowHas(kAdressListe, 5, "W1"));
    EXPECT_FALSE(anyRowHas(kBelegtListe, 2, "V 100"));
    BelegtListeZeilePr(5, "BR 01", 1, 0);
    EXPECT_TRUE(anyRowHas(kBelegtListe, 2, "BR 01"));
    for (int combo : {kFahrstrassenFilterCombo, kFahrstrassenListeCombo}) {
        SCOPED_TRACE(combo);
        EXPECT_TRUE(anyRowHas(combo, 0, "Neue Strecke 9"));
        EXPECT_FALSE(anyRowHas(combo, 0, "Einfahrt Gleis 1"));
    }
    EXPECT_EQ(plat::gadgetItemText(kFahrstrassenFilterCombo, 0), languageText(292));
}

// The tool bar's route combo shows a route the user chose as the new route file has that number
// (another name here); a number the user typed stays as typed.
TEST_F(DeskViews, TheRouteCombosTextFollowsAnotherRouteFile) {
    const struct {
        std::string shown, after;
    } cases[] = {{"001  Einfahrt Gleis 1", "001  Neue Strecke 9"}, {"12", "12"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        startIn(1);
        writeOtherLayout();
        plat::setGadgetText(kFahrstrassenCombo, c.shown);
        runUntil([] { return false; }, 50);
        ASSERT_EQ(plat::gadgetText(kFahrstrassenCombo), c.shown);
        openLayout("Other.bws");
        EXPECT_EQ(plat::gadgetText(kFahrstrassenCombo), c.after);
        EXPECT_TRUE(views::differences().empty()) << views::differences().front();
        TearDown();
        SetUp();
    }
}

// A controller taking a loco writes the address usage list anew with the rows of every bus.
TEST_F(DeskViews, AControllerTakingALocoKeepsEveryBusInTheAddressList) {
    startIn(1);
    writeOtherLayout();
    openLayout("Other.bws");
    openListWindows();
    const auto busOne = [] {
        for (const std::string& r : rows(kAdressListe, 0))
            if (plat::trimBlanks(r) == "1") return true;
        return false;
    };
    ASSERT_TRUE(runUntil(busOne, 3000));
    wincheck::clickToolBarButton(kToolbar, kKnopfReglerOeffnen);
    ASSERT_TRUE(runUntil([] { return plat::windowExists(deskwindows::kFirstController); }, 3000));
    const int combo = kReglerGadgetBasis + kReglerGadgetsJeRegler + 1;
    ASSERT_GT(plat::countGadgetItems(combo), 0);
    // The first loco of the bus the controller can take (SX1, on an address of its own), given
    // and read with the worker standing: its ramps and bus values read the controller's record.
    const auto taken = [] {
        return desktest::readWithWorkerStopped([] { return ReglerTabelle[1].belegt != 0; });
    };
    for (int i = 0; i < plat::countGadgetItems(combo) && !taken(); ++i) {
        plat::setGadgetText(combo, plat::gadgetItemText(combo, i));
        withWorkerStopped([] { ReglerLokZuweisenPr(1); });
    }
    ASSERT_TRUE(taken());
    runUntil([] { return false; }, 200);
    EXPECT_TRUE(busOne());
}

// The address usage list follows the loco database: a database that arrives without the locos
// the list named leaves none of their rows.
TEST_F(DeskViews, TheAddressListFollowsTheLocoDatabase) {
    startIn(1);
    wincheck::clickToolBarButton(kToolbar, kKnopfAdressListe);
    const auto dbRows = [] { return anyRowHas(kAdressListe, 3, "LokDB"); };
    ASSERT_TRUE(runUntil(dbRows, 3000));
    clearLocoList();
    runUntil([] { return false; }, 200);
    EXPECT_FALSE(dbRows());
}

// Every open window that shows the loco list follows a database arriving: the loco list, the
// block dialog's combo, the loco-name window's, the speed measurement's and the multiple
// traction's combos name the new database's locos and none that it no longer holds; a combo
// keeps the loco it showed where the new database still has it.
TEST_F(DeskViews, OpenLocoViewsFollowADatabaseArrival) {
    startIn(1);
    ASSERT_GE(LokListe.size(), 2u);
    const std::string gone = LokListe[0].name, kept = LokListe[1].name;
    for (int w : {kLokListeFenster, kBlockFenster, kGeschwindigkeitMessenFenster, kDoppeltraktionFenster,
                  kSequenzLoknameFenster})
        openAsUser(w);
    plat::setGadgetText(kMessLokCombo, kept);
    plat::setGadgetText(kSequenzLokCombo, gone);
    const int traction = multipleTractionLocoCombos().front();
    plat::setGadgetText(traction, kept);
    ASSERT_EQ(plat::gadgetText(kMessLokCombo), kept);
    ASSERT_EQ(plat::gadgetText(kSequenzLokCombo), gone);

    // The database arrives with its first loco renamed.
    std::string bytes = desktest::readFile(locodb::kFileName);
    ASSERT_GE(bytes.size(), static_cast<size_t>(locodb::kRecordSize));
    const std::string neu = "Neu 42";
    std::fill_n(bytes.begin() + locodb::kName, 10, '\0');
    std::copy(neu.begin(), neu.end(), bytes.begin() + locodb::kName);
    std::ofstream(locodb::kFileName, std::ios::binary) << bytes;
    plat::postWindowMessage(kHauptFenster, plat::WmFensterMeldung, 0, FensterMeldungLokDbGeladen);
    ASSERT_TRUE(runUntil([&] { return !LokListe.empty() && LokListe[0].name == neu; }, 3000));
    runUntil([] { return false; }, 200);

    EXPECT_TRUE(anyRowHas(kLokListe, 0, neu));
    EXPECT_FALSE(anyRowHas(kLokListe, 0, gone));
    for (int combo : {kBlockLokCombo, kSequenzLokCombo, kMessLokCombo, traction}) {
        SCOPED_TRACE(combo);
        EXPECT_TRUE(anyRowHas(combo, 0, neu));
        EXPECT_FALSE(anyRowHas(combo, 0, gone));
    }
    EXPECT_EQ(plat::gadgetText(kMessLokCombo), kept);
    EXPECT_EQ(plat::gadgetText(traction), kept);
    EXPECT_EQ(plat::gadgetText(kSequenzLokCombo), "");  // its loco is gone: nothing chosen
}

// A timetable read while its windows are open: the timetable window names the new file and
// offers its sequences' names, the action window names its file, and the runnable-sequences
// window enables the boxes of the sequences the new timetable has, keeping what was ticked.
TEST_F(DeskViews, OpenTimetableViewsFollowATimetableLoad) {
    startIn(1);
    // The same timetable with its sequence 1 as sequence 5, named anew.
    std::string timetable, line;
    std::istringstream lines(desktest::readFile("Fahrplan/Bahnhof.fp3"));
    while (std::getline(lines, line)) {
        if (line.rfind(" 1,", 0) == 0) line = " 5," + line.substr(3);
        timetable += replaced(line, "Pendel West-Ost", "Runde Nord") + "\n";
    }
    std::ofstream("Fahrplan/Anders.fp3", std::ios::binary) << timetable;
    FahrplanLadenPr("Fahrplan\\Bahnhof.fp3");
    for (int w : {kFahrplanFenster, kSequenzAktionFenster, kSequenzenAktivFenster}) openAsUser(w);
    const std::string before = plat::windowTitle(kFahrplanFenster);
    ASSERT_TRUE(plat::gadgetEnabled(kSequenzAktivBasis + 1));
    ASSERT_FALSE(plat::gadgetEnabled(kSequenzAktivBasis + 5));
    const int ticked = plat::gadgetState(kSequenzAktivBasis + 7) ? 0 : 1;
    plat::setGadgetState(kSequenzAktivBasis + 7, ticked);

    FahrplanLadenPr("Fahrplan\\Anders.fp3");
    runUntil([] { return false; }, 200);
    EXPECT_NE(plat::windowTitle(kFahrplanFenster), before);
    EXPECT_NE(plat::windowTitle(kFahrplanFenster).find("Anders.fp3"), std::string::npos)
        << plat::windowTitle(kFahrplanFenster);
    EXPECT_EQ(plat::gadgetItemText(kSequenzCombo, 4), "05   Runde Nord");
    EXPECT_FALSE(anyRowHas(kSequenzCombo, 0, "Pendel West-Ost"));
    EXPECT_EQ(plat::gadgetText(labelGadget(kSequenzAktionFenster, 3)), "Anders.fp3");
    ASSERT_TRUE(plat::windowExists(kSequenzenAktivFenster));
    EXPECT_FALSE(plat::gadgetEnabled(kSequenzAktivBasis + 1));
    EXPECT_TRUE(plat::gadgetEnabled(kSequenzAktivBasis + 5));
    EXPECT_EQ(plat::gadgetState(kSequenzAktivBasis + 7), ticked);
}

// Every window closed by its close box is no longer marked open, whichever window it is.
TEST_F(DeskViews, AWindowClosedByItsCloseBoxIsNoLongerMarkedOpen) {
    startIn(1);
    for (const wincheck::WindowOpening& row : deskwindows::rows()) {
        if (row.window <= kHauptFenster || row.window >= kWindowHandleCount || row.close) continue;
        for (const auto& step : row.open) {
            step();
            runUntil([] { return false; }, 30);
        }
        if (!runUntil([&] { return plat::windowExists(row.window); }, 3000)) continue;
        wincheck::closeBox(row.window);
        runUntil([&] { return !plat::windowExists(row.window); }, 2000);
        if (!plat::windowExists(row.window)) {
            EXPECT_EQ(FensterTabelle[row.window], 0) << row.name;
        }
    }
}

// The status line's turnout message names the position in the language switched to.
TEST_F(DeskViews, TheTurnoutsPositionInTheStatusLineFollowsALanguageSwitch) {
    startIn(1);
    WeicheSchaltenPr(1, 0, 1);
    const auto field = [] { return plat::statusBarText(kStatusLeiste, 6); };
    ASSERT_TRUE(runUntil([&] { return field().find("-> gerade") != std::string::npos; }, 3000)) << field();
    wincheck::chooseMenuItem(kHauptMenue, kMenueSpracheErste + 1);
    ASSERT_TRUE(runUntil([] { return Sprache == 2; }, 10000));
    EXPECT_TRUE(runUntil([&] { return field().find("-> straight") != std::string::npos; }, 3000)) << field();
}

// A loco of a command-station decoder picked in a controller names at once that it has no slot
// yet, in the title of the controller's window.
TEST_F(DeskViews, AControllerTitleSaysNoSlotAsSoonAsASlotLocoIsPicked) {
    startIn(1);
    std::string slotLoco;
    for (const LokDaten& l : LokListe)
        if (l.format > 0 && l.format < 21 && slotLoco.empty()) slotLoco = l.name;
    ASSERT_FALSE(slotLoco.empty());
    wincheck::clickToolBarButton(kToolbar, kKnopfReglerOeffnen);
    ASSERT_TRUE(runUntil([] { return plat::windowExists(deskwindows::kFirstController); }, 3000));
    const int combo = kReglerGadgetBasis + kReglerGadgetsJeRegler + 1;
    int item = -1;
    for (int i = 0; i < plat::countGadgetItems(combo); ++i)
        if (plat::gadgetItemText(combo, i).rfind(slotLoco + ",", 0) == 0) item = i;
    ASSERT_GE(item, 0);
    plat::setGadgetText(combo, plat::gadgetItemText(combo, item));
    withWorkerStopped([] { ReglerLokZuweisenPr(1); });
    EXPECT_TRUE(runUntil(
        [] {
            return plat::windowTitle(deskwindows::kFirstController).find(languageText(697)) !=
                   std::string::npos;
        },
        2000))
        << plat::windowTitle(deskwindows::kFirstController) << " loco "
        << desktest::readWithWorkerStopped([] { return ReglerTabelle[1].lokName; }) << " sys "
        << int(desktest::readWithWorkerStopped([] { return ReglerTabelle[1].decoderSystem; }));
}

}  // namespace

RXV_GUI_TEST_MAIN
