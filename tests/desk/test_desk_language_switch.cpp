// A language switch by the desk's menu, with the main window and every secondary window that can
// be open beside it: each window then shows what a start in the new language shows once the
// same windows are opened, and no text of the language before is left in any of them.
#include <QTest>
#include <QtCore/QRegularExpression>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "common/language.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/interlocking/interlocking_routes.h"
#include "desk/locos/controller_commands.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/loco_assignment.h"
#include "desk/locos/loco_list.h"
#include "desk/server/server_link.h"
#include "desk/server/server_protocol.h"
#include "desk/timetable/timetable_loading.h"
#include "desk/windows/clocks.h"
#include "layout/operation_state.h"
#include "platform/clock.h"
#include "platform/gui_test_access.h"
#include "platform/text.h"
#include "tests/desk/desk_window_fixture.h"
#include "tests/desk/desk_windows.h"
#include "tests/support/gui_test_main.h"

namespace {

using deskwindows::key;
using deskwindows::menu;
using deskwindows::toolButton;

struct Opening {
    const char* name;
    int window;
    std::vector<std::function<void()>> steps;
};

// Every secondary window a user can have open at once, each opened as a user opens it.
std::vector<Opening> openings() {
    const auto click = [](int gadget) { return [gadget] { wincheck::clickGadget(gadget); }; };
    return {
        {"address list", kAdressListeFenster, {toolButton(kKnopfAdressListe)}},
        {"route trace", kFahrstrasseFenster, {toolButton(kKnopfFahrstrasse)}},
        {"route list", kFahrstrassenListeFenster, {click(kFahrstrassenListeSchalter)}},
        {"active sequences", kSequenzenAktivFenster, {menu(kKnopfSequenzenAktiv)}},
        {"messages", kMeldungFenster, {menu(kKnopfMeldung)}},
        {"block dialog", kBlockFenster, {toolButton(kKnopfBlock)}},
        {"timetable window", kFahrplanFenster, {key(Qt::Key_F3)}},
        {"bus list", kBusListeFenster, {key(Qt::Key_X, Qt::ControlModifier)}},
        {"display dialog", kAnzeigeFenster, {toolButton(kKnopfAnzeige)}},
        {"multiple traction", kDoppeltraktionFenster, {toolButton(kKnopfDoppeltraktion)}},
        {"bus monitor", kBusMonitorFenster, {key(Qt::Key_F8)}},
        {"sequence action", kSequenzAktionFenster, {menu(kMenueSequenzAktion)}},
        {"address watch", kAdressBeobachtungFenster, {key(Qt::Key_D, Qt::ControlModifier)}},
        {"bit setter", kStellerFenster, {toolButton(kKnopfSteller)}},
        {"timer keys", kTimerTastenFenster, {menu(kMenueTimerTasten)}},
        {"flags", kFlaggenFenster, {menu(kMenueFlaggen)}},
        {"counters", kZaehlerFenster, {menu(kMenueZaehler)}},
        {"occupied blocks", kBelegtListeFenster, {menu(kMenueBelegtListe)}},
        {"clock", kUhrFenster, {toolButton(kKnopfUhr)}},
        // Its date shows from the clock's first beat on.
        {"large digital clock",
         kGrosseUhrFenster,
         {click(kGrosseUhrSchalter),
          [] { deskwindows::runDesk([] { return !plat::gadgetText(kGrosseUhrDatum).empty(); }, 3000); }}},
        {"station clock", kBahnhofsUhrFenster, {click(kBahnhofsUhrSchalter)}},
        {"handheld info", kHandreglerInfoFenster, {menu(kMenueHandreglerInfo)}},
        {"speed measurement", kGeschwindigkeitMessenFenster, {key(Qt::Key_M, Qt::ControlModifier)}},
        {"object protocol", kObjektProtokollFenster, {key(Qt::Key_O, Qt::ControlModifier)}},
        {"loco list", kLokListeFenster, {menu(kMenueLokListe)}},
        {"controller", deskwindows::kFirstController, {toolButton(kKnopfReglerOeffnen)}},
        {"settings", kEinstellungenFenster, {menu(kMenueEinstellungen)}},
    };
}

// A window's texts, with the times of day it shows (a message's stamp) made alike; with the rows
// of its lists unless they are a log, whose lines stay as they were written.
std::vector<std::string> textsOf(int window, bool withRows = true) {
    static const QRegularExpression time("\\d\\d:\\d\\d:\\d\\d");
    std::vector<std::string> texts = wincheck::shownTexts(window);
    // The rows of its lists, cell by cell.
    if (QWidget* top = plat::windowWidget(window); top && withRows)
        for (QAbstractItemView* view : top->findChildren<QAbstractItemView*>()) {
            if (view->window() != top || !view->model()) continue;
            const QAbstractItemModel* m = view->model();
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c) {
                    const std::string cell = m->index(r, c).data().toString().toStdString();
                    if (!cell.empty()) texts.push_back(cell);
                }
        }
    for (std::string& t : texts) t = QString::fromStdString(t).replace(time, "hh:mm:ss").toStdString();
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The lines of a language file by number.
std::map<int, std::string> languageFile(const std::string& name) {
    std::map<int, std::string> texts;
    std::istringstream in(desktest::readFile(name));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t comma = line.find(',');
        if (comma == std::string::npos || comma == 0) continue;
        std::string text = line.substr(comma + 1);
        while (!text.empty() && text.front() == ' ') text.erase(0, 1);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        texts[std::atoi(line.substr(0, comma).c_str())] = QString::fromLatin1(text).toStdString();
    }
    return texts;
}

class DeskLanguageSwitch : public deskwindows::DeskWindowTest {
  protected:
    void openAll() {
        for (const Opening& o : openings()) {
            for (const auto& step : o.steps) {
                step();
                runUntil([] { return false; }, 20);
            }
            ASSERT_TRUE(runUntil([&] { return plat::windowExists(o.window); }, 3000)) << o.name;
        }
        runUntil([] { return false; }, 200);
    }

    std::map<std::string, std::vector<std::string>> textsOfAll() {
        std::map<std::string, std::vector<std::string>> all{{"main window", textsOf(kHauptFenster)}};
        for (const Opening& o : openings())
            all[o.name] =
                textsOf(o.window, o.window != kMeldungFenster && o.window != kAdressBeobachtungFenster);
        // The status bar's popup menus.
        const std::pair<int, int> popupItems[] = {{kSeitenPopup, kSeitenPopup + 1},
                                                  {kServerPopupErster, kServerPopupLetzter},
                                                  {kPortPopupErster, kPortPopupErster + 1},
                                                  {kZentralePopup, kZentralePopup + 1},
                                                  {kSchnittstellePopup, kSchnittstellePopup + 1}};
        for (const auto& [popup, item] : popupItems) {
            const QAction* a = plat::menuItemAction(popup, item);
            all["status bar popups"].push_back(a ? a->text().toStdString() : "(none)");
        }
        return all;
    }

    // Starts in `from`, opens the windows, switches to `to` and compares with a start in `to`.
    void switchAndCompare(int from, int to) {
        startIn(from);
        openAll();
        const char* files[] = {"", "Zozuririd_V4.Lang_DE", "Zozuririd_V4.Lang_EN"};
        const int day = 539 + (plat::weekday() + 6) % 7 + 1;
        const std::string oldDay = languageFile(files[from]).at(day),
                          newDay = languageFile(files[to]).at(day);
        const auto clocksShow = [](const std::string& weekday) {
            return plat::gadgetText(kUhrDatumText).rfind(weekday, 0) == 0 ||
                   plat::gadgetText(kGrosseUhrDatum).find("\n" + weekday + "\n") != std::string::npos;
        };
        wincheck::chooseMenuItem(kHauptMenue, kMenueSpracheErste + to - 1);
        ASSERT_TRUE(runUntil([to] { return Sprache == to; }, 10000));
        // The switch's own drawing names the weekday in the new language, and nothing drawn before
        // it lands after it: from the first new weekday on, the old one never shows again.
        ASSERT_TRUE(runUntil(
            [&] {
                return plat::gadgetText(kUhrDatumText).rfind(newDay, 0) == 0 &&
                       plat::gadgetText(kGrosseUhrDatum).find("\n" + newDay + "\n") != std::string::npos;
            },
            10000));
        const plat::DueTime watchEnd = plat::DueTime::after(1200);
        bool oldAgain = false;
        while (!watchEnd.passed()) {
            mainLoopStep(5);
            oldAgain = oldAgain || clocksShow(oldDay);
        }
        EXPECT_FALSE(oldAgain) << "a clock showed \"" << oldDay << "\" again after the switch";
        ASSERT_TRUE(runUntil([&] { return oldOnlyLines(from, to, textsOfAll()).empty(); }, 10000))
            << ::testing::PrintToString(oldOnlyLines(from, to, textsOfAll()));
        const auto switched = textsOfAll();
        TearDown();
        SetUp();
        startIn(to);
        openAll();
        const auto fresh = textsOfAll();
        for (const auto& [name, texts] : fresh) {
            const std::vector<std::string> differences = wincheck::textDifferences(switched.at(name), texts);
            EXPECT_TRUE(differences.empty()) << name << ":\n" << ::testing::PrintToString(differences);
        }
    }

    // The lines of the windows that only the language before has: "window: line".
    static std::vector<std::string> oldOnlyLines(
        int from, int to, const std::map<std::string, std::vector<std::string>>& shown) {
        const char* files[] = {"", "Zozuririd_V4.Lang_DE", "Zozuririd_V4.Lang_EN"};
        const std::map<int, std::string> old = languageFile(files[from]), now = languageFile(files[to]);
        std::set<std::string> nowTexts;
        for (const auto& [nr, text] : now) nowTexts.insert(text);
        std::set<std::string> oldOnly;
        for (const auto& [nr, text] : old)
            if (text.size() > 2 && !nowTexts.count(text)) oldOnly.insert(text);
        std::vector<std::string> found;
        for (const auto& [name, texts] : shown)
            for (const std::string& t : texts) {
                std::istringstream lines(t);
                for (std::string line; std::getline(lines, line);) {
                    while (!line.empty() && line.front() == ' ') line.erase(0, 1);
                    while (!line.empty() && line.back() == ' ') line.pop_back();
                    if (oldOnly.count(line)) found.push_back(name + ": " + line);
                }
            }
        return found;
    }
};

TEST_F(DeskLanguageSwitch, GermanToEnglishShowsWhatAnEnglishStartShows) {
    switchAndCompare(1, 2);
}

TEST_F(DeskLanguageSwitch, EnglishToGermanShowsWhatAGermanStartShows) {
    switchAndCompare(2, 1);
}

// The status line's last message is written anew from its texts and values: a text made of a
// text, a name and a text; a value that is itself a text (the route word); the timetable loaded
// (text 632 names the timetable, not a controller's loco); the bus data from the server.
TEST_F(DeskLanguageSwitch, TheStatusLinesMessageIsWrittenAnewFromItsTexts) {
    startIn(1);
    const auto field = [] {
        return plat::statusBarText(kStatusLeiste, 6).substr(std::string("hh:mm:ss - ").size());
    };
    const auto switchTo = [](int language) {
        wincheck::chooseMenuItem(kHauptMenue, kMenueSpracheErste + language - 1);
        ASSERT_TRUE(runUntil([language] { return Sprache == language; }, 10000));
    };
    struct Case {
        const char* name;
        std::function<void()> log;
        std::string german, english;
    };
    ServerPaket bus;
    bus.setU8(0, 20);
    bus.setU8(1, 20);
    bus.setU8(2, 1);
    const Case cases[] = {
        {"route refused", [] { routeRequestNeedsServer(1, 1); },
         "Ohne Server wird nichts geschaltet: Fahrstraße 001",
         "Without the server nothing is switched: route 001"},
        {"timetable loaded", [] { FahrplanLadenPr("Fahrplan\\Bahnhof.fp3"); },
         "Fahrplan geladen: Fahrplan\\Bahnhof.fp3", "Timetable loaded: Fahrplan\\Bahnhof.fp3"},
        {"bus data", [&bus] { applyServerPaket(bus); },
         "Netzwerk:  Bus 0 Daten vom Server erhalten.   (Adr: 20, Bits: 00000001 )",
         "Network:  bus 0 data received from the server.   (addr: 20, bits: 00000001 )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.log();
        EXPECT_TRUE(runUntil([&] { return field() == c.german; }, 5000)) << field();
        switchTo(2);
        EXPECT_TRUE(runUntil([&] { return field() == c.english; }, 5000)) << field();
        switchTo(1);
        EXPECT_TRUE(runUntil([&] { return field() == c.german; }, 5000)) << field();
    }
}

// A controller driving a loco keeps its loco, speed, direction, function keys and place through
// a switch; only its captions and tooltips change.
TEST_F(DeskLanguageSwitch, AControllerKeepsItsLocoAndStateThroughASwitch) {
    startIn(1);
    constexpr int n = 1;
    const int w = controllerWindow(n), g = controllerGadget(n, 0);
    toolButton(kKnopfReglerOeffnen)();
    ASSERT_TRUE(runUntil([w] { return plat::windowVisible(w); }, 3000));
    ASSERT_FALSE(LokListe.empty());
    plat::setGadgetText(g + 1, LokListe[0].name);
    // The worker's ramps and bus values read the controller's record: it is given its loco, and
    // read, with the worker standing, as the desk's own opening does.
    withWorkerStopped([] { ReglerLokZuweisenPr(n); });
    ASSERT_EQ(desktest::readWithWorkerStopped([] { return ReglerTabelle[n].lokName; }), LokListe[0].name);
    wincheck::clickGadget(g + 14);  // shows the function keys
    ASSERT_TRUE(runUntil([g] { return plat::gadgetWidget(g + 16)->isVisible(); }, 3000));
    wincheck::clickGadget(g + 16);  // F1
    wincheck::clickGadget(g + 6);   // direction
    QTest::keyClick(plat::gadgetWidget(g + 3), Qt::Key_PageUp);
    ASSERT_TRUE(runUntil([g] { return plat::gadgetState(g + 3) != 0; }, 3000));
    plat::moveWindow(w, 300, 200);
    runUntil([] { return false; }, 300);  // the worker has taken the input

    const auto state = [w, g] {
        std::vector<std::string> s;
        withWorkerStopped([&s] {
            const ReglerDaten& r = ReglerTabelle[n];
            s = {r.lokName, std::to_string(r.richtung), std::to_string(r.gewaehlteStufe),
                 std::to_string(r.funktionOption)};
        });
        s.push_back(std::to_string(plat::windowX(w)) + "," + std::to_string(plat::windowY(w)));
        s.push_back(std::to_string(plat::windowHeight(w)));
        for (int k : {1, 2, 4, 5}) s.push_back(plat::gadgetText(g + k));
        for (int k : {2, 3, 11, 12, 13, 14, 16, 17}) s.push_back(std::to_string(plat::gadgetState(g + k)));
        return s;
    };
    const std::vector<std::string> before = state();
    const std::string tip = plat::gadgetWidget(g + 6)->toolTip().toStdString();
    wincheck::chooseMenuItem(kHauptMenue, kMenueSpracheErste + 1);
    ASSERT_TRUE(runUntil([] { return Sprache == 2; }, 10000));
    runUntil([] { return false; }, 100);
    EXPECT_EQ(state(), before);
    // The first loco of the sample database goes through a slot, which no server gave here: the
    // title says in the new language that it cannot run.
    ASSERT_GT(LokListe[0].format, 0);
    // (Where the caption is short, it says only that.)
    EXPECT_EQ(plat::trimBlanks(controllerTitle(1)), "R: 01 - " + languageFileText(697));
    EXPECT_NE(plat::windowTitle(w).find(languageFileText(697)), std::string::npos) << plat::windowTitle(w);
    EXPECT_NE(plat::gadgetWidget(g + 6)->toolTip().toStdString(), tip);
}

// The speed a controller shows in km/h keeps its value through a switch and takes the new
// language's decimal separator ("0.0" stayed in a German interface until the loco's next step).
TEST_F(DeskLanguageSwitch, AControllersSpeedTakesTheNewLanguagesDecimalSeparator) {
    startIn(2);
    constexpr int n = 1;
    const int w = controllerWindow(n), g = controllerGadget(n, 0);
    toolButton(kKnopfReglerOeffnen)();
    ASSERT_TRUE(runUntil([w] { return plat::windowVisible(w); }, 3000));
    const auto direct = std::find_if(LokListe.begin(), LokListe.end(),
                                     [](const LokDaten& l) { return !l.name.empty() && l.format == 0; });
    ASSERT_NE(direct, LokListe.end());
    plat::setGadgetText(g + 1, direct->name);
    withWorkerStopped([] { ReglerLokZuweisenPr(n); });
    ASSERT_EQ(desktest::readWithWorkerStopped([] { return ReglerTabelle[n].lokName; }), direct->name);
    QTest::keyClick(plat::gadgetWidget(g + 3), Qt::Key_PageUp);
    // The loco has reached its step: the speed shown stands still.
    std::string english;
    ASSERT_TRUE(runUntil(
        [g, &english] {
            const std::string now = plat::gadgetText(g + 5);
            const bool still = now == english && now.find('.') != std::string::npos && now != "0.0";
            english = now;
            runUntil([] { return false; }, 200);
            return still;
        },
        10000))
        << english;
    for (const auto& [item, language, separator] :
         {std::tuple{kMenueSpracheErste, 1, ','}, std::tuple{kMenueSpracheErste + 1, 2, '.'}}) {
        wincheck::chooseMenuItem(kHauptMenue, item);
        ASSERT_TRUE(runUntil([language = language] { return Sprache == language; }, 10000));
        const std::string km = plat::gadgetText(g + 5);
        std::string expected = english;
        std::replace(expected.begin(), expected.end(), '.', separator);
        EXPECT_EQ(km, expected) << language;
    }
}

// The address list names the objects on each address in the language the user switched to (its
// rows kept the words of the language it was opened in).
TEST_F(DeskLanguageSwitch, TheAddressListNamesItsObjectsInTheNewLanguage) {
    startIn(1);
    toolButton(kKnopfAdressListe)();
    const auto objects = [] {
        std::set<std::string> s;
        for (int r = 0; r < plat::countGadgetItems(kAdressListe); ++r)
            s.insert(plat::trimBlanks(plat::gadgetItemText(kAdressListe, r, 3)));
        return s;
    };
    const std::string weiche = languageFileText(203);
    ASSERT_TRUE(runUntil([&] { return objects().count(weiche) > 0; }, 5000));
    wincheck::chooseMenuItem(kHauptMenue, kMenueSpracheErste + 1);
    ASSERT_TRUE(runUntil([] { return Sprache == 2; }, 10000));
    const std::string turnout = languageFileText(203);
    ASSERT_NE(turnout, weiche);
    EXPECT_TRUE(runUntil(
        [&] {
            const auto o = objects();
            return o.count(turnout) > 0 && o.count(weiche) == 0;
        },
        5000))
        << ::testing::PrintToString(objects());
}

// The loco list follows the locos and the language: after the locos changed order and the
// language was switched, every row names its own loco with its measuring state in the new words.
TEST_F(DeskLanguageSwitch, TheLocoListNamesEveryRowsStateByItsOwnLoco) {
    startIn(1);
    menu(kMenueLokListe)();
    ASSERT_TRUE(runUntil([] { return plat::windowExists(kLokListeFenster); }, 3000));
    withWorkerStopped([] { std::reverse(LokListe.begin(), LokListe.end()); });
    wincheck::chooseMenuItem(kHauptMenue, kMenueSpracheErste + 1);
    ASSERT_TRUE(runUntil([] { return Sprache == 2; }, 10000));
    runUntil([] { return false; }, 50);
    const std::vector<std::string> rows = locoListRows();
    ASSERT_LE(static_cast<int>(rows.size()), plat::countGadgetItems(kLokListe));
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string shown;
        for (int c = 0; c < 6; ++c)
            shown += (c ? "\n" : "") + plat::gadgetItemText(kLokListe, static_cast<int>(r), c);
        EXPECT_EQ(shown, rows[r]) << "row " << r;
    }
    withWorkerStopped([] { std::reverse(LokListe.begin(), LokListe.end()); });
}

}  // namespace

RXV_GUI_TEST_MAIN
