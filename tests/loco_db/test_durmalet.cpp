// Durmalet through its own start-up in a temporary installation folder: the form, saving, the
// duplicate window, the layout by decoder system, the list and the printouts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QElapsedTimer>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include "common/geometry.h"
#include "common/language.h"
#include "common/loco_db_file.h"
#include "layout/services.h"
#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/gui_test_access.h"
#include "platform/image.h"
#include "platform/printing.h"
#include "platform/text.h"
#include "platform/utf8_text.h"
#include "tests/loco_db/durmalet_fixture.h"
#include "tests/loco_db/durmalet_windows.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/language_texts.h"
#include "tests/support/meaning_table.h"
#include "tests/support/settings_window_rows.h"
#include "tests/support/window_check.h"

namespace {

using namespace durmalettest;

TEST_F(Durmalet, StartsEmptyOrWithTheNamedLoco) {
    start({loco("V 200", 20), loco("E 10", 10)});
    EXPECT_EQ(plat::gadgetText(1000), "");
    EXPECT_EQ(LokDbAktuell, -1);
    EXPECT_EQ(plat::gadgetText(1068), "2");
    EXPECT_EQ(plat::countGadgetItems(1000), 2);
    EXPECT_TRUE(plat::gadgetVisible(1043)) << "the form is laid out for SX1";
    EXPECT_FALSE(plat::gadgetVisible(1247));
    plat::closeWindow(kLokDbFenster);

    start({loco("V 200", 20), loco("E 10", 10)}, "V 200");
    EXPECT_EQ(plat::gadgetText(1002), "20");
    EXPECT_EQ(plat::gadgetText(1123), "10,5");  // the German separator
    plat::closeWindow(kLokDbFenster);

    start({loco("V 200", 20)}, "Unbekannt");
    EXPECT_EQ(plat::gadgetText(1000), "Unbekannt");
    EXPECT_EQ(plat::gadgetText(1002), "");
}

// The shared preferences, which the program also writes, bring a stored window onto this screen,
// not onto the screen size assumed before the program's services are connected.
TEST_F(Durmalet, StoredWindowsAreBroughtOntoThisScreen) {
    std::string prefs = readFile("RX_PREF_Alle_Client_V3.pref");
    const std::string from = "WPos00X = 15\r\n";
    ASSERT_NE(prefs.find(from), std::string::npos);
    prefs.replace(prefs.find(from), from.size(), "WPos00X = 1900\r\n");
    std::ofstream("RX_PREF_Alle_Client_V3.pref", std::ios::binary) << prefs;
    services.screen = {};  // as in a new process
    start({loco("Alpha", 1)});
    ASSERT_LT(plat::screenWidth(), 1900);
    EXPECT_LT(FensterGeometrieTabelle[0].x, plat::screenWidth());
}

// The bottom line names the database file by its full path, at start and after New clears the form.
TEST_F(Durmalet, TheBottomLineShowsTheDatabasesFullPath) {
    start({loco("Alpha", 1)}, "Alpha");
    const std::string path = std::filesystem::current_path().string() + "/" + locodb::kFileName;
    EXPECT_EQ(plat::gadgetText(1069).rfind(path + "       (", 0), 0u) << plat::gadgetText(1069);
    click(1063);  // New
    EXPECT_EQ(plat::gadgetText(1069), path);
}

// The KCU's mode is the low four bits of its bus value; 13 to 15 have no name (the table has 13
// rows), and the start shows none rather than reading past the table.
TEST_F(Durmalet, StartShowsTheKcuModeOnlyWhenItHasAName) {
    lokdb::KcuVorhanden = 1;
    for (int mode : {0x0F, 0x03}) {
        lokDbSetBusValue(0, 110, 0xF0 | mode);
        start({loco("V 200", 20)});
        EXPECT_EQ(plat::statusBarText(kLokDbStatusBar, 0), lokDbText(386) + ": " + kcuModeName(mode)) << mode;
        plat::closeWindow(kLokDbFenster);
    }
    EXPECT_EQ(kcuModeName(0x0F), "");
    EXPECT_EQ(kcuModeName(0xF3), KcuBetriebsartTabelle[3]);
    lokdb::KcuVorhanden = 0;
    lokDbSetBusValue(0, 110, 0);
}

// A language line numbered beyond 16 bits names no text: 2^16 + 1 does not overwrite text 1.
TEST_F(Durmalet, LanguageNumbersBeyondSixteenBitsAreSkipped) {
    Sprache = 1;
    readLanguageTables();
    const std::string one = lokDbText(1), prog = ProgTextTabelle[2];
    ASSERT_FALSE(one.empty());
    std::ofstream(lokDbLanguageFile(1), std::ios::app | std::ios::binary) << "65537, Falsch\r\n";
    std::ofstream(lokDbProgLanguageFile(1), std::ios::app | std::ios::binary) << "-65534, Falsch\r\n";
    readLanguageTables();
    EXPECT_EQ(lokDbText(1), one);
    EXPECT_EQ(ProgTextTabelle[2], prog);
}

TEST_F(Durmalet, TypingFindsALocoAndBrowsingStopsAtBothEnds) {
    start({loco("Alpha", 1), loco("Beta", 2), loco("Gamma", 3)});
    type(1000, "Beta");
    EXPECT_EQ(plat::gadgetText(1002), "2");
    EXPECT_EQ(LokAngezeigt, 1);
    click(1073);  // last
    EXPECT_EQ(plat::gadgetText(1000), "Gamma");
    click(1070);  // next, past the end
    EXPECT_EQ(plat::statusBarText(kLokDbStatusBar, 0), lokDbText(228));
    EXPECT_EQ(plat::gadgetText(1000), "Gamma");
    EXPECT_EQ(LokAngezeigt, 1) << "an unsuccessful browse keeps the shown loco";
    click(1072);  // first
    click(1071);  // previous, before the start
    EXPECT_EQ(plat::statusBarText(kLokDbStatusBar, 0), lokDbText(227));
    EXPECT_EQ(plat::gadgetText(1000), "Alpha");
}

TEST_F(Durmalet, SavingAChangedFieldWritesItsBytes) {
    start({loco("Alpha", 1), loco("Beta", 2)}, "Beta");
    plat::setGadgetText(1008, "Baureihe 9");
    plat::setGadgetText(1016, "-5");
    click(1062);
    const std::string bytes = readFile(locodb::kFileName);
    ASSERT_EQ(bytes.size(), 2u * locodb::kRecordSize);
    const locodb::LocoEntry b = locodb::decodeEntry(reinterpret_cast<const uint8_t*>(bytes.data()) + 1024, 1);
    EXPECT_EQ(b.name, "Beta");
    EXPECT_EQ(b.text32, "Baureihe 9");
    EXPECT_EQ(b.timerCorrection, -5);
    EXPECT_FLOAT_EQ(GeschwindigkeitTabelle[1][1], 10.5f);
}

// The name list after a save holds the file's names: a save that renames the shown loco (the
// count stays) refills it, a save that keeps every name leaves it; no name stays chosen.
TEST_F(Durmalet, TheNameListFollowsEverySave) {
    start({loco("Alpha", 1), loco("Beta", 2)}, "Beta");
    auto names = [] {
        std::vector<std::string> v;
        for (int i = 0; i < plat::countGadgetItems(1000); ++i) v.push_back(plat::gadgetItemText(1000, i));
        return v;
    };
    const std::vector<std::string> renamed = {"Alpha", "Zeta"};
    plat::setGadgetText(1000, "Zeta");
    click(1062);
    ASSERT_EQ(LokDbListe.size(), 2u);
    EXPECT_EQ(fileLocos().count("Zeta"), 1u);
    EXPECT_EQ(names(), renamed);
    plat::setGadgetText(1008, "Baureihe 9");
    click(1062);
    EXPECT_EQ(names(), renamed);
    EXPECT_EQ(plat::gadgetState(1000), -1);
    EXPECT_EQ(plat::gadgetText(1000), "Zeta");
}

TEST_F(Durmalet, ANewLocoIsAskedForAndChecked) {
    start({loco("Alpha", 1)});
    answer = plat::IdNo;
    type(1000, "Neu");
    plat::setGadgetText(1002, "7");
    plat::setGadgetText(1004, "1");
    click(1062);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), lokDbText(101) + "|" + lokDbText(140) + lokDbText(143)) << "delay 1 is refused";
    plat::setGadgetText(1004, "3");
    asked.clear();
    click(1062);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].substr(0, 9), "Neue Lok|");
    EXPECT_EQ(readFile(locodb::kFileName).size(), 1024u) << "declined: nothing written";
    answer = plat::IdYes;
    click(1062);
    EXPECT_EQ(readFile(locodb::kFileName).size(), 2048u);
    EXPECT_EQ(LokDbListe.size(), 2u);
}

// The name field takes what the record keeps (ten characters), the new-loco question shows
// that name, and a new name is compared as the record will hold it: a name that equals an
// existing one once cut or trimmed is refused, never saved as a second loco of that name.
TEST_F(Durmalet, NamesAreKeptAndComparedAsTheRecordStoresThem) {
    const struct {
        const char *existing, *typed;
    } cases[] = {{"BR 212 001", "BR 212 0012"}, {"V 200", " V 200"}};
    for (const auto& [existing, typed] : cases) {
        start({loco(existing, 1)});
        click(1038);  // a new loco
        type(1000, typed);
        plat::setGadgetText(1002, "7");
        plat::setGadgetText(1004, "3");
        asked.clear();
        QTimer guard;
        bool pairSeen = false;
        answerDuplicateWindow(guard, pairSeen);
        click(1062);
        ASSERT_FALSE(asked.empty()) << typed;
        EXPECT_EQ(asked.back().substr(0, asked.back().find('|')), lokDbText(453)) << typed;
        EXPECT_NE(asked.back().find(std::string(": ") + existing + "\n"), std::string::npos) << asked.back();
        EXPECT_FALSE(pairSeen) << typed;
        EXPECT_EQ(readFile(locodb::kFileName).size(), 1024u) << typed << ": nothing written";
        plat::closeWindow(kLokDbFenster);
    }

    start({loco("Alpha", 1)});
    click(1038);
    type(1000, "BR 333 Test");
    EXPECT_EQ(plat::gadgetText(1000), "BR 333 Tes");
    plat::setGadgetText(1002, "7");
    plat::setGadgetText(1004, "3");
    asked.clear();
    click(1062);
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked[0].find("BR 333 Tes\n"), std::string::npos) << asked[0];
    EXPECT_EQ(fileLocos().count("BR 333 Tes"), 1u);
    EXPECT_EQ(plat::gadgetText(1000), "BR 333 Tes");
}

// A four-digit address shown after a loco of a three-digit system is shown and saved whole.
TEST_F(Durmalet, AFourDigitAddressAfterAThreeDigitLocoIsNotCut) {
    start({loco("DCC 3", 100, 3), loco("DCC 4", 2948, 5)}, "DCC 3");
    EXPECT_EQ(plat::gadgetText(1002), "100");
    click(1070);  // next
    ASSERT_EQ(plat::gadgetText(1000), "DCC 4");
    EXPECT_EQ(plat::gadgetText(1002), "2948");
    click(1062);
    const std::string bytes = readFile(locodb::kFileName);
    ASSERT_EQ(bytes.size(), 2048u);
    const locodb::LocoEntry b = locodb::decodeEntry(reinterpret_cast<const uint8_t*>(bytes.data()) + 1024, 1);
    EXPECT_EQ(b.name, "DCC 4");
    EXPECT_EQ(b.secondAddress, 2948);
}

TEST_F(Durmalet, FieldChecksRefuseOutOfRangeValues) {
    start({loco("Alpha", 1)});
    const struct {
        int gadget;
        std::string value;
        int title;
    } cases[] = {{1013, "128", 111}, {1016, "1001", 159}, {1016, "-16384", 159},
                 {1002, "112", 100}, {1004, "255", 101},  {1006, "40000", 98}};
    for (const auto& c : cases) {
        asked.clear();
        type(c.gadget, c.value);
        ASSERT_FALSE(asked.empty()) << c.gadget;
        EXPECT_EQ(asked[0].substr(0, asked[0].find('|')), lokDbText(c.title));
        EXPECT_EQ(plat::gadgetText(c.gadget), "") << c.gadget;
    }
}

TEST_F(Durmalet, TwoEqualNamesOpenWindow30AndTheChosenEntryGoes) {
    locodb::LocoEntry a = loco("Gleich", 3), b = loco("Gleich", 4);
    b.pictureFile = "anders.jpg";
    start({a, b});
    bool opened = false;
    QTimer::singleShot(200, [&] {
        opened = plat::windowExists(kDoppeltFenster);
        if (!opened) return;
        EXPECT_EQ(plat::gadgetItemText(1282, 29, 2), "anders.jpg");
        QTest::mouseClick(plat::gadgetWidget(1284), Qt::LeftButton);
    });
    LokDbSpeichernPr(0);
    EXPECT_TRUE(opened);
    ASSERT_EQ(LokDbListe.size(), 1u);
    EXPECT_EQ(LokDbListe[0].sxAddress, 3);
    EXPECT_EQ(readFile(locodb::kFileName).size(), 1024u);

    // Of several pairs in an unsorted list the window shows the earliest record whose name
    // comes again, with that name's next record; "Delete" removes the earlier one.
    LokDbListe = {loco("X", 1), loco("A", 2), loco("B", 3), loco("B", 4), loco("A", 5)};
    QTimer::singleShot(200, [&] {
        if (!plat::windowExists(kDoppeltFenster)) return;
        QTest::mouseClick(plat::gadgetWidget(1283), Qt::LeftButton);
    });
    EXPECT_EQ(LokDoppeltPruefenPr(0), 5);
    std::vector<int> left;
    for (const auto& e : LokDbListe) left.push_back(e.sxAddress);
    EXPECT_EQ(left, (std::vector<int>{1, 3, 4, 5}));
    LokDbListe = {loco("X", 1), loco("Y", 2)};
    EXPECT_EQ(LokDoppeltPruefenPr(0), 1);
}

// The user sorts the list, searches, creates, edits and deletes in every order: the file ends
// with exactly the locos meant to be kept, each with its own data. The form's loco is kept by
// identity, so neither a sort nor a deletion lets a save or a delete reach another loco.
TEST_F(Durmalet, EveryOrderOfSortSearchNewEditDeleteKeepsWhatTheUserMeant) {
    using Locos = std::map<std::string, std::pair<int, std::string>>;
    std::vector<locodb::LocoEntry> three = {loco("Alpha", 3), loco("Beta", 1), loco("Gamma", 2)};
    three[0].text32 = "a";
    three[1].text32 = "b";
    three[2].text32 = "c";
    // A duplicate window would mean a save reached another loco; it is answered, not waited for.
    bool duplicate = false;
    QTimer guard;
    answerDuplicateWindow(guard, duplicate);
    minPasses = 2;
    start(three);
    click(1065);  // the list opens while no loco is shown
    ASSERT_TRUE(plat::windowExists(kLokListeFenster));
    std::string order = "DEFNS";
    do {
        SCOPED_TRACE(order);
        // Each order from the same database, read as at start, with the loco chosen in the list.
        std::ofstream(locodb::kFileName, std::ios::binary) << database(three);
        LokDbListe.clear();
        LokDbEinlesenPr("");
        sortLokDbListe();
        fillLocoNameCombo();
        FormularLeerenPr(0);
        LokDbListeFuellenPr();
        clickRow(1188, "Alpha");
        ASSERT_EQ(LokAngezeigt, 1);
        Locos meant = {{"Alpha", {3, "a"}}, {"Beta", {1, "b"}}, {"Gamma", {2, "c"}}};
        std::string shown = "Alpha";
        for (char action : order) {
            switch (action) {
                case 'S':  // sort by SX1 address: Beta, Gamma, Alpha
                    clickHeader(1188, 3);
                    break;
                case 'F':
                    plat::setGadgetText(1000, "");
                    type(1000, "Gamma");
                    shown = "Gamma";
                    break;
                case 'E':
                    plat::setGadgetText(1008, "edited");
                    click(1062);
                    if (!shown.empty()) meant[shown].second = "edited";
                    break;
                case 'N':
                    click(1063);
                    type(1000, "Neu");
                    plat::setGadgetText(1002, "9");
                    plat::setGadgetText(1004, "4");
                    plat::setGadgetText(1008, "n");
                    click(1062);
                    meant["Neu"] = {9, "n"};
                    shown = "Neu";
                    break;
                case 'D':
                    click(1064);
                    meant.erase(shown);
                    shown.clear();
                    break;
            }
            if (!shown.empty()) {
                ASSERT_EQ(plat::gadgetText(1000), shown) << "after " << action;
                EXPECT_EQ(currentLocoSnapshot().name, shown) << "after " << action;
            }
        }
        EXPECT_EQ(fileLocos(), meant);
        EXPECT_FALSE(duplicate);
    } while (std::next_permutation(order.begin(), order.end()));
}

// By the list's columns: the loco chosen, sorted, edited and saved, another deleted; after a
// restart the file and the form hold what the user meant.
TEST_F(Durmalet, SortingByAnyColumnThenSavingAndDeletingSurvivesARestart) {
    std::vector<locodb::LocoEntry> three = {loco("Alpha", 3), loco("Beta", 1), loco("Gamma", 2)};
    const char* texts[] = {"a", "b", "c"};
    for (size_t i = 0; i < 3; ++i) {
        three[i].text32 = texts[i];
        three[i].text119 = std::string(1, static_cast<char>('z' - i));
        three[i].delay = static_cast<int16_t>(9 - i);
        three[i].runningTime = static_cast<int32_t>((30 - i) * 60);
    }
    minPasses = 2;
    // A duplicate window would mean the save reached another loco; it is answered, not waited for.
    bool duplicate = false;
    QTimer guard;
    answerDuplicateWindow(guard, duplicate);
    // The columns by which these three locos take different orders: name, text, SX1 address,
    // delay, running time.
    for (int column : {0, 1, 3, 7, 8}) {
        SCOPED_TRACE(column);
        start(three);
        click(1065);  // the list opens while no loco is shown
        ASSERT_TRUE(plat::windowExists(kLokListeFenster));
        clickRow(1188, "Alpha");
        clickHeader(1188, column, "");
        plat::setGadgetText(1008, "edited");
        click(1062);
        ASSERT_EQ(plat::gadgetText(1000), "Alpha");
        clickRow(1188, "Beta");
        ASSERT_EQ(plat::gadgetText(1000), "Beta");
        click(1064);
        plat::closeWindow(kLokListeFenster);
        plat::closeWindow(kLokDbFenster);
        const std::map<std::string, std::pair<int, std::string>> meant = {{"Alpha", {3, "edited"}},
                                                                          {"Gamma", {2, "c"}}};
        EXPECT_EQ(fileLocos(), meant);
        startWithFile(readFile(locodb::kFileName), "Alpha");
        EXPECT_EQ(plat::gadgetText(1008), "edited");
        EXPECT_EQ(plat::gadgetText(1002), "3");
        EXPECT_EQ(plat::gadgetText(1068), "2");
        EXPECT_FALSE(duplicate);
        plat::closeWindow(kLokDbFenster);
    }
}

// The open list follows the table: a deleted loco goes from it, a renamed one shows under its
// new name, a new one is added; a row below the locos shows no loco and leaves the form as it is.
TEST_F(Durmalet, TheOpenListFollowsEveryChangeOfTheLocos) {
    start({loco("Alpha", 1), loco("Beta", 2), loco("Gamma", 3)});
    click(1065);
    ASSERT_TRUE(plat::windowExists(kLokListeFenster));
    const auto rows = [] {
        std::vector<std::string> names;
        for (int r = 0; r < plat::countGadgetItems(1188); ++r)
            if (!plat::gadgetItemText(1188, r, 0).empty()) names.push_back(plat::gadgetItemText(1188, r, 0));
        return names;
    };
    clickRow(1188, "Beta");
    click(1064);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Alpha", "Gamma"})) << "deleted";
    clickRow(1188, "Gamma");
    inputAnswer = "Aaron";
    plat::menuItemAction(kLokDbMenue, 16)->trigger();
    loop();
    click(1062);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Aaron", "Alpha"})) << "renamed";
    click(1063);
    type(1000, "Delta");
    type(1002, "7");
    type(1004, "5");
    click(1062);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Aaron", "Alpha", "Delta"})) << "added";
    ASSERT_EQ(plat::gadgetText(1000), "Delta");
    auto* list = static_cast<QTreeWidget*>(plat::gadgetWidget(1188));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(5)).center());
    loop();
    EXPECT_EQ(plat::gadgetText(1000), "Delta") << "a row of no loco";
    EXPECT_EQ(plat::gadgetText(1002), "7");
    EXPECT_EQ(LokAngezeigt, 1);
    clickRow(1188, "Aaron");
    EXPECT_EQ(plat::gadgetText(1002), "3");
    type(1008, "getippt");
    asked.clear();
    clickRow(1188, "Aaron");
    EXPECT_EQ(plat::gadgetText(1008), "getippt") << "the shown loco's row keeps what was typed";
    EXPECT_TRUE(asked.empty());
}

// The open list marks the row of the loco the form shows, whichever way it came there (a row
// clicked, browsing, a sort), and none for a cleared form; the position beside the count follows.
TEST_F(Durmalet, TheListsMarkedRowAndThePositionFollowTheShownLoco) {
    start({loco("Alpha", 3), loco("Beta", 1), loco("Gamma", 2)});
    click(1065);
    clickRow(1188, "Alpha");
    plat::menuItemAction(kLokDbMenue, 12)->trigger();  // next
    loop();
    ASSERT_EQ(plat::gadgetText(1000), "Beta");
    EXPECT_EQ(plat::gadgetState(1188), 1);
    EXPECT_EQ(plat::gadgetText(1281), "2");
    clickHeader(1188, 3);  // by SX1 address: Beta, Gamma, Alpha
    EXPECT_EQ(plat::gadgetState(1188), 0);
    EXPECT_EQ(plat::gadgetText(1281), "1");
    click(1063);
    EXPECT_EQ(plat::gadgetState(1188), -1);
    EXPECT_EQ(plat::gadgetText(1281), "");
}

// Delete acts only on the loco the form shows and names it; after New, or a typed name that
// was not found, it refuses instead of erasing the list's current element.
TEST_F(Durmalet, DeleteActsOnlyOnTheShownLocoAndNamesIt) {
    start({loco("Alpha", 1), loco("Beta", 2)}, "Alpha");
    const std::string before = readFile(locodb::kFileName);
    const std::string refused = lokDbText(151) + "|" + lokDbText(153);
    click(1063);
    type(1000, "Neu");
    asked.clear();
    click(1064);
    EXPECT_EQ(asked, std::vector<std::string>{refused}) << "after New";
    plat::setGadgetText(1000, "");
    type(1000, "Alpha");
    type(1000, "x");  // "Alphax" is no loco
    asked.clear();
    click(1064);
    EXPECT_EQ(asked, std::vector<std::string>{refused}) << "after a name that was not found";
    EXPECT_EQ(readFile(locodb::kFileName), before);

    plat::setGadgetText(1000, "");
    type(1000, "Beta");
    asked.clear();
    answer = plat::IdNo;
    click(1064);
    EXPECT_EQ(asked, std::vector<std::string>{lokDbText(151) + "|" + lokDbText(152) + "\n\nBeta"});
    answer = plat::IdYes;
    click(1064);
    EXPECT_EQ(fileLocos().count("Alpha"), 1u);
    EXPECT_EQ(fileLocos().count("Beta"), 0u);
}

// A write that fails keeps the edits in memory; the new loco of that save is then a loco of the
// list, so the next save updates it instead of refusing its own name.
TEST_F(Durmalet, AfterAFailedWriteTheNewLocoCanBeSavedAgain) {
    start({loco("Alpha", 1), loco("Gamma", 3)}, "Alpha");
    std::filesystem::remove(locodb::kFileName);
    std::filesystem::create_directory(locodb::kFileName);  // the file cannot be replaced
    click(1063);
    type(1000, "Beta");
    plat::setGadgetText(1002, "2");
    plat::setGadgetText(1004, "5");
    asked.clear();
    click(1062);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], "Error|" + lokDbText(476) + locodb::kFileName);
    EXPECT_EQ(LokDbListe.size(), 3u);
    EXPECT_EQ(LokAngezeigt, 1);
    EXPECT_EQ(plat::gadgetText(1281), "2") << "Beta sorts between Alpha and Gamma";
    EXPECT_EQ(plat::countGadgetItems(1000), 3);

    std::filesystem::remove(locodb::kFileName);
    plat::setGadgetText(1008, "zweimal");
    asked.clear();
    click(1062);
    EXPECT_TRUE(asked.empty()) << asked.front();
    const auto locos = fileLocos();
    ASSERT_EQ(locos.size(), 3u);
    EXPECT_EQ(locos.at("Beta"), std::make_pair(2, std::string("zweimal")));
    EXPECT_EQ(locos.at("Gamma").first, 3);
}

// Speed points show the interface language's separator; one typed with a comma in German is
// saved whole and reads back in English with a point.
TEST_F(Durmalet, ASpeedPointTypedWithACommaSurvivesSavingAndAnEnglishStart) {
    std::filesystem::copy_file(std::string(RXV_SOURCE_DIR) + "/data/LokDB_V4.Lang_EN", "LokDB_V4.Lang_EN");
    const auto startIn = [](int language) {
        std::ofstream("LokDB_V3.pref", std::ios::binary) << "[Sprache]\r\nSprache = " << language << "\r\n";
        LokDbListe.clear();
        LokAngezeigt = 0;
        lokDbEnded = false;
        stopInterfaceThread(true);  // a start of its own, as a new process
        ASSERT_TRUE(lokDbStartUp("V 200"));
        guitest::settle();
    };
    std::ofstream(locodb::kFileName, std::ios::binary) << database({loco("V 200", 20)});
    LokDbDateiName = locodb::kFileName;
    startIn(1);
    EXPECT_EQ(plat::gadgetText(1123), "10,5");
    type(1124, "12,5");
    click(1062);
    plat::closeWindow(kLokDbFenster);
    startIn(2);
    EXPECT_EQ(plat::gadgetText(1123), "10.5");
    EXPECT_EQ(plat::gadgetText(1124), "12.5");
    plat::closeWindow(kLokDbFenster);
}

// A second new loco after a failed write gets a speed row of its own.
TEST_F(Durmalet, NewLocosOfFailedWritesKeepTheirOwnSpeedPoints) {
    start({loco("Alpha", 1)});
    std::filesystem::remove(locodb::kFileName);
    std::filesystem::create_directory(locodb::kFileName);
    for (const char* name : {"Neu1", "Neu2"}) {
        click(1063);
        type(1000, name);
        plat::setGadgetText(1002, "7");
        plat::setGadgetText(1004, "5");
        plat::setGadgetText(1123, name[3] == '1' ? "11" : "22");
        click(1062);
    }
    std::filesystem::remove(locodb::kFileName);
    plat::setGadgetText(1000, "");
    type(1000, "Neu1");
    click(1062);
    ASSERT_EQ(LokDbListe.size(), 3u);
    for (const LokDbEintragDaten& e : LokDbListe) {
        const float expected = e.name == "Neu1" ? 11.0f : e.name == "Neu2" ? 22.0f : 10.5f;
        EXPECT_FLOAT_EQ(GeschwindigkeitTabelle[static_cast<size_t>(e.recordNumber)][1], expected) << e.name;
    }
}

// A conversion that fails ends the program at once and leaves the old file as it was: no save
// can write over it.
TEST_F(Durmalet, AFailedConversionEndsTheProgramAndKeepsTheOldFile) {
    const std::string v17 = readFile(std::string(RXV_FIXTURES_DIR) + "/lokdb_v17_two_records.dat");
    std::filesystem::create_directory(locodb::kV17BackupName);  // the backup cannot be written
    std::ofstream(locodb::kFileName, std::ios::binary) << v17;
    LokDbListe.clear();
    lokDbEnded = false;
    EXPECT_FALSE(lokDbStartUp("RXVMenu"));
    EXPECT_EQ(readFile(locodb::kFileName), v17);
    EXPECT_FALSE(writeLokDbFile()) << "nothing may be written after the failure";
    EXPECT_EQ(readFile(locodb::kFileName), v17);
    EXPECT_FALSE(plat::windowExists(kLokDbFenster));

    // A version-3 file whose converted copy cannot be created.
    std::filesystem::remove(locodb::kFileName);
    std::filesystem::create_directory(locodb::kFileName);
    std::ofstream(locodb::kV3FileName, std::ios::binary) << std::string(2 * locodb::kV3RecordSize, '\0');
    asked.clear();
    EXPECT_FALSE(lokDbStartUp("RXVMenu"));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[1].find("kann nicht angelegt werden"), std::string::npos) << asked[1];
    EXPECT_EQ(std::filesystem::file_size(locodb::kV3FileName), 2u * locodb::kV3RecordSize);
}

// The list command offers the data sheet of the loco the form shows; with a typed name that is
// no loco nothing is shown, and the list opens instead of printing another loco's sheet.
TEST_F(Durmalet, TheListCommandPrintsOnlyTheShownLocosSheet) {
    start({loco("Alpha", 1), loco("Beta", 2)}, "Alpha");
    answer = plat::IdNo;
    click(1065);
    EXPECT_EQ(asked, std::vector<std::string>{lokDbText(154) + "|" + lokDbText(155)});
    EXPECT_FALSE(plat::windowExists(kLokListeFenster));
    type(1000, "x");
    asked.clear();
    click(1065);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(plat::windowExists(kLokListeFenster));
}

// A row taken in the category window and chosen again offers its edited name, so that taking
// it once more keeps the edit.
TEST_F(Durmalet, ACategoryRowChosenAgainShowsItsEditedName) {
    start({loco("Alpha", 1)});
    KategorienFensterPr();
    loop();
    clickRow(1242, "   03");
    EXPECT_EQ(plat::gadgetText(1244), "3");
    plat::setGadgetText(1243, "");
    type(1243, "Neue Kategorie");
    click(1245);
    EXPECT_EQ(plat::gadgetText(1243), "");
    clickRow(1242, "   04");
    clickRow(1242, "   03");
    EXPECT_EQ(plat::gadgetText(1243), "Neue Kategorie");
    click(1245);
    plat::windowWidget(kKategorienFenster)->close();  // the close box
    loop();
    EXPECT_FALSE(plat::windowExists(kKategorienFenster));
    EXPECT_EQ(KategorienTabelle[3], "Neue Kategorie");
    EXPECT_EQ(plat::gadgetItemText(1014, 3), "03  Neue Kategorie") << "the form's category box follows";
}

TEST_F(Durmalet, DeletingTheLastLocoWritesAnEmptyFile) {
    start({loco("Einzig", 1)}, "Einzig");
    click(1064);
    EXPECT_EQ(readFile(locodb::kFileName).size(), 0u);
    EXPECT_TRUE(LokDbListe.empty());
}

// The shipped decoder-system files agree with the kinds the program gives the ten systems: an
// "MM 14" loco gets the Motorola layout and 14 speed cells, a long-address DCC system four
// address digits, and every name carries its kind's protocol word.
TEST_F(Durmalet, TheLayoutFollowsTheDecoderSystemAndItsFileLine) {
    std::vector<locodb::LocoEntry> locos;
    for (int s = 0; s <= 9; ++s) locos.push_back(loco("Sys" + std::to_string(s), 3 + s, s));
    start(locos);
    enum Kind { Sx1, Sx2, Dcc, Mm };
    const struct {
        int system;
        Kind kind;
        int steps;   // the highest step: the list's complete-table check and the run's warm-up step
        int digits;  // of the address: SX1 up to 111, short DCC 127, MM 255, the others 9999
    } cases[] = {{0, Sx1, 31, 3}, {1, Sx2, 127, 4}, {2, Dcc, 14, 3}, {3, Dcc, 28, 3}, {4, Dcc, 126, 3},
                 {5, Dcc, 28, 4}, {6, Dcc, 126, 4}, {7, Mm, 14, 3},  {8, Mm, 14, 3},  {9, Dcc, 14, 4}};
    const char* const words[] = {"SX1", "SX2", "DCC", "MM"};
    const int frames[] = {0, 314, 348, 349};
    for (const auto& c : cases) {
        SCOPED_TRACE("system " + std::to_string(c.system));
        plat::setGadgetText(1000, "");
        type(1000, "Sys" + std::to_string(c.system));
        ASSERT_EQ(plat::gadgetState(1003), c.system);
        const std::string name = DecoderSystemTabelle.name[c.system];
        EXPECT_EQ(name.rfind(words[c.kind], 0), 0u) << name;
        EXPECT_EQ(plat::gadgetVisible(1043), c.kind == Sx1);
        EXPECT_EQ(plat::gadgetVisible(1247), c.kind != Sx1);
        if (c.kind != Sx1) {
            EXPECT_EQ(plat::gadgetText(1247), lokDbText(frames[c.kind]));
        }
        EXPECT_EQ(plat::gadgetVisible(1248), c.kind == Sx2 || c.kind == Dcc);
        EXPECT_EQ(plat::gadgetVisible(1249), c.kind == Sx2 || c.kind == Mm || c.system >= 5);
        EXPECT_EQ(DecoderSystemTabelle.zahl[c.system][1], c.steps);
        EXPECT_EQ(plat::stringMaxLength(1002), c.digits);
        // The cells up to the highest step are shown and labelled, the last with that step.
        const int cells = std::min(c.steps, 31);
        EXPECT_TRUE(plat::gadgetVisible(1122 + cells));
        if (cells < 31) {
            EXPECT_FALSE(plat::gadgetVisible(1123 + cells));
        }
        EXPECT_EQ(plat::gadgetText(1153 + cells), std::to_string(c.steps));
        EXPECT_EQ(plat::gadgetText(1154), std::to_string(SystemFahrstufenTabelle[c.system][1]));
        for (int k = 1; k < cells; ++k)
            EXPECT_LE(SystemFahrstufenTabelle[c.system][k], SystemFahrstufenTabelle[c.system][k + 1]) << k;
    }
}

TEST_F(Durmalet, TheListFillsEighteenRowsAndSortsByColumn) {
    std::vector<locodb::LocoEntry> five;
    for (int i = 0; i < 5; ++i) five.push_back(loco("Lok " + std::to_string(i), 50 - i));
    five[2].runningTime = 125 * 60;
    five[2].runningTimeLimit = 120;
    start(five);
    LokDbListeFensterPr(0);
    ASSERT_TRUE(plat::windowExists(kLokListeFenster));
    EXPECT_EQ(plat::countGadgetItems(1188), 18);
    SortierSpalte = 3;
    LokDbListeSortierenPr();
    EXPECT_EQ(plat::gadgetItemText(1188, 0, 0), "Lok 4") << "column 3 sorts by SX1 address";
    auto* list = static_cast<QTreeWidget*>(plat::gadgetWidget(1188));
    QTreeWidgetItem* limited = list->findItems("Lok 2", Qt::MatchExactly, 0).value(0);
    ASSERT_NE(limited, nullptr);
    EXPECT_EQ(limited->foreground(8).color(), QColor(255, 0, 0));
    EXPECT_NE(limited->foreground(0).color(), QColor(255, 0, 0));
    // Every row is 18 pixels high.
    for (int r : {0, 5, 17}) EXPECT_EQ(list->visualItemRect(list->topLevelItem(r)).height(), 18) << r;
    plat::closeWindow(kLokListeFenster);
    plat::closeWindow(kLokDbFenster);

    std::vector<locodb::LocoEntry> many;
    for (int i = 0; i < 17; ++i) many.push_back(loco("L" + std::to_string(i), i));
    start(many);
    LokDbListeFensterPr(0);
    EXPECT_EQ(plat::countGadgetItems(1188), 17);
    plat::closeWindow(kLokListeFenster);
    plat::closeWindow(kLokDbFenster);

    // A click on the name column orders the names as the database is read, case ignored alike
    // ('_' lies between the capitals and the small letters).
    start({loco("a_x", 1), loco("\xc3\x84x", 2), loco("AB", 3), loco("ab", 4)});
    LokDbListeFensterPr(0);
    const auto names = [] {
        std::vector<std::string> shown;
        for (int r = 0; r < 4; ++r) shown.push_back(plat::gadgetItemText(1188, r, 0));
        return shown;
    };
    const std::vector<std::string> read = names();
    EXPECT_EQ(read, (std::vector<std::string>{"AB", "ab", "a_x", "\xc3\x84x"}));
    SortierSpalte = 0;
    LokDbListeSortierenPr();
    EXPECT_EQ(names(), read);
}

// The number of field 169 stands in the list and in its printout as the form shows it: a
// negative one too, none for 0.
TEST_F(Durmalet, TheNumberOfField169ShowsInTheListAndItsPrintoutAsInTheForm) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"-5", "-5"}, {"-128", "-128"}, {"0", ""}, {"7", "7"}};
    std::vector<locodb::LocoEntry> locos;
    for (size_t i = 0; i < cases.size(); ++i) {
        locos.push_back(loco("Lok " + std::to_string(i), 10 + static_cast<int>(i)));
        locos.back().number169 = cases[i].first;
    }
    start(locos);
    openLocoListWindow();
    const std::string pdf = folder_ + "/liste.pdf";
    plat::setPrintToPdf(pdf, 210, 297);
    LokDbListeFensterPr(1);
    ASSERT_EQ(std::system(("pdftotext -layout " + pdf + " " + folder_ + "/out.txt").c_str()), 0);
    const std::string printed = readFile(folder_ + "/out.txt");
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "Lok " + std::to_string(i), want = cases[i].second;
        SCOPED_TRACE(name);
        type(1000, name);
        EXPECT_EQ(plat::gadgetText(1013), want);
        EXPECT_EQ(plat::gadgetItemText(1188, static_cast<int>(i), 2), want);
        std::istringstream in(printed.substr(printed.find(name) + name.size()));
        std::string first, line;
        std::getline(in, line);
        std::istringstream words(line);
        words >> first;
        EXPECT_EQ(first, want.empty() ? std::to_string(10 + i) : want) << line;
        plat::setGadgetText(1000, "");
    }
}

TEST_F(Durmalet, SixtyLocosPrintFiftyTwoOnPageOne) {
    std::vector<locodb::LocoEntry> locos;
    for (int i = 0; i < 60; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Z%02d", i);
        locos.push_back(loco(name, i));
    }
    start(locos);
    const std::string pdf = folder_ + "/liste.pdf";
    plat::setPrintToPdf(pdf, 210, 297);
    LokDbListeFensterPr(1);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string txt = folder_ + "/p1.txt";
    ASSERT_EQ(std::system(("pdftotext -f 1 -l 1 " + pdf + " " + txt).c_str()), 0);
    const std::string page1 = readFile(txt);
    EXPECT_NE(page1.find("Z51"), std::string::npos);
    EXPECT_EQ(page1.find("Z52"), std::string::npos);
    ASSERT_EQ(std::system(("pdftotext -f 2 -l 2 " + pdf + " " + txt).c_str()), 0);
    EXPECT_NE(readFile(txt).find("Z59"), std::string::npos);
}

// The printed list heads each column with its own word and prints nothing for an empty number;
// the data sheet prints no caption without its word. Both printouts stay in the build folder
// (durmalet_list_DE.pdf ...) to be looked at, in German and English.
TEST_F(Durmalet, ThePrintoutsHeadTheirColumnsAndLeaveNoCaptionEmpty) {
    locodb::LocoEntry a = loco("Alpha", 5), b = loco("Beta", 1234, 3);
    a.text119 = "DB";
    a.number169 = "0";
    a.text14 = "Dampflok";
    b.text99 = "III";
    start({a, b});
    for (const char* lang : {"DE", "EN"}) {
        SCOPED_TRACE(lang);
        std::filesystem::copy_file(std::string(RXV_SOURCE_DIR) + "/data/LokDB_V4.Lang_" + lang,
                                   std::string("LokDB_V4.Lang_") + lang,
                                   std::filesystem::copy_options::overwrite_existing);
        Sprache = std::string(lang) == "DE" ? 1 : 2;
        readLanguageTables();
        const auto printed = [&](const std::string& name) {
            // Printed in the test's own folder (copies of the test may run at once), then kept in
            // the build folder to be looked at.
            const std::string file = "/durmalet_" + name + "_" + lang + ".pdf", pdf = folder_ + file;
            EXPECT_EQ(std::system(("pdftotext -layout " + pdf + " " + folder_ + "/out.txt").c_str()), 0);
            std::error_code ec;
            std::filesystem::copy_file(pdf, folder_ + file + ".kept", ec);
            std::filesystem::rename(folder_ + file + ".kept", old_.string() + file, ec);
            std::vector<std::string> lines;
            std::istringstream in(readFile(folder_ + "/out.txt"));
            for (std::string l; std::getline(in, l);) lines.push_back(l);
            return lines;
        };
        const auto words = [](const std::string& line) {
            std::vector<std::string> w;
            std::istringstream in(line);
            for (std::string x; in >> x;) w.push_back(x);
            return w;
        };
        plat::setPrintToPdf(folder_ + "/durmalet_list_" + lang + ".pdf", 210, 297);
        LokDbListeFensterPr(1);
        std::string head, alpha;
        for (const std::string& l : printed("list")) {
            if (l.find(lokDbText(286)) != std::string::npos) head = l;
            if (l.find("Alpha") != std::string::npos) alpha = l;
        }
        // The headings in the order of the columns they stand over, each once.
        size_t at = 0;
        for (int text : {286, 110, 111, 315, 343, 344, 347, 287}) {
            const size_t found = head.find(lokDbText(text), at);
            ASSERT_NE(found, std::string::npos) << text << " in \"" << head << "\"";
            at = found + lokDbText(text).size();
        }
        EXPECT_EQ(head.find(lokDbText(315), head.find(lokDbText(315)) + 1), std::string::npos) << head;
        const std::vector<std::string> row = words(alpha);
        ASSERT_GE(row.size(), 4u) << alpha;
        EXPECT_EQ(row[2], "5") << "no number is printed for an empty one: " << alpha;

        plat::setGadgetText(1000, "Beta");
        ASSERT_EQ(LokDbSuchenPr(), 1);
        plat::setPrintToPdf(folder_ + "/durmalet_datasheet_" + lang + ".pdf", 210, 297);
        ASSERT_EQ(DruckerEinrichtenPr("Lok-DB"), 1);
        datenblattDruckenPr();
        std::string sheet;
        for (const std::string& l : printed("datasheet")) {
            sheet += l + "\n";
            for (const std::string& w : words(l)) EXPECT_NE(w, ":") << "a caption without its word: " << l;
        }
        for (int text : {99, 390, 391, 105, 109})
            EXPECT_NE(sheet.find(lokDbText(text) + ":"), std::string::npos) << text << "\n" << sheet;
    }
    // The next case starts in German, as the installation does.
    Sprache = 1;
}

TEST_F(Durmalet, TheDataSheetPrintsTheShownLocoWithItsPicture) {
    std::filesystem::copy_file(std::string(RXV_FIXTURES_DIR) + "/loco_picture.png", folder_ + "/bild.png");
    locodb::LocoEntry e = loco("Datenlok", 17);
    e.pictureFile = folder_ + "/bild.png";
    start({e}, "Datenlok");
    ASSERT_EQ(plat::gadgetText(1000), "Datenlok");
    const std::string pdf = folder_ + "/blatt.pdf";
    plat::setPrintToPdf(pdf, 210, 297);
    LokDbListeFensterPr(0);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string txt = folder_ + "/blatt.txt";
    ASSERT_EQ(std::system(("pdftotext " + pdf + " " + txt).c_str()), 0);
    const std::string text = readFile(txt);
    EXPECT_NE(text.find("Datenlok"), std::string::npos);
    EXPECT_NE(text.find("17"), std::string::npos);
    const std::string list = folder_ + "/bilder.txt";
    ASSERT_EQ(std::system(("pdfimages -list " + pdf + " > " + list).c_str()), 0);
    const std::string bilder = readFile(list);
    EXPECT_GE(std::count(bilder.begin(), bilder.end(), '\n'), 3) << "header and one picture";
}

// Every picture format the form reads shows at its size; a damaged picture colours its field
// light blue; a sound file that is not there leaves the play button disabled.
TEST_F(Durmalet, ThePictureShowsPerFormatAndAMissingSoundDisablesPlay) {
    const std::string fixtures = std::string(RXV_FIXTURES_DIR) + "/loco_picture.";
    for (const char* ext : {"jpg", "png", "tif"})
        std::filesystem::copy_file(fixtures + ext, folder_ + "/bild." + ext);
    QImage bmp(6, 4, QImage::Format_RGB32);
    bmp.fill(QColor(200, 40, 40));
    ASSERT_TRUE(bmp.save(QString::fromStdString(folder_ + "/bild.bmp"), "BMP"));
    std::ofstream(folder_ + "/kaputt.jpg", std::ios::binary)
        << std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) << std::string(40, '\x5A');
    std::ofstream(folder_ + "/pfiff.wav", std::ios::binary) << "RIFF";

    struct Case {
        const char* picture;
        const char* sound;
        bool shown;        // the picture stands in the form at 6 x 4
        QColor fieldBack;  // of field 1059
        bool playable;     // button 1025
    };
    const QColor white(255, 255, 255), lightBlue(208, 208, 255), lightRed(255, 208, 208);
    const Case cases[] = {
        {"bild.jpg", "pfiff.wav", true, white, true},
        {"bild.png", "pfiff.wav", true, white, true},
        {"bild.tif", "", true, white, false},
        {"bild.bmp", "fehlt.wav", true, white, false},
        {"kaputt.jpg", "pfiff.wav", false, lightBlue, true},
        {"fehlt.jpg", "fehlt.wav", false, lightRed, false},
    };
    std::vector<locodb::LocoEntry> locos;
    for (size_t i = 0; i < std::size(cases); ++i) {
        locodb::LocoEntry e = loco("Bildlok" + std::to_string(i), 10 + static_cast<int>(i));
        e.pictureFile = folder_ + "/" + cases[i].picture;
        if (*cases[i].sound) e.soundFile = folder_ + "/" + cases[i].sound;
        locos.push_back(e);
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.picture);
        if (i == 0)
            start(locos, "Bildlok0");
        else
            click(1070);  // next loco
        ASSERT_EQ(plat::gadgetText(1000), "Bildlok" + std::to_string(i));
        EXPECT_EQ(plat::gadgetText(1061).find("6 x 4") != std::string::npos, c.shown)
            << plat::gadgetText(1061);
        if (c.shown) {
            EXPECT_EQ(plat::imageWidth(1), 6);
            EXPECT_EQ(plat::imageHeight(1), 4);
        }
        EXPECT_EQ(plat::gadgetWidget(1059)->palette().color(QPalette::Base), c.fieldBack);
        EXPECT_EQ(plat::gadgetEnabled(1025), c.playable);
    }
}

TEST_F(Durmalet, AVersion17DatabaseIsConvertedAtStartWhenTheUserAgrees) {
    const std::string old = readFile(std::string(RXV_FIXTURES_DIR) + "/lokdb_v17_two_records.dat");
    ASSERT_EQ(old.size(), 2u * locodb::kV17RecordSize);
    startWithFile(old);
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked[0].find("LokDB der V1.7"), std::string::npos) << asked[0];
    EXPECT_EQ(std::filesystem::file_size(locodb::kFileName), 2u * locodb::kRecordSize);
    EXPECT_EQ(readFile(locodb::kV17BackupName), old);
    EXPECT_EQ(LokDbListe.size(), 2u);
    EXPECT_EQ(plat::countGadgetItems(1000), 2);
}

// A version-1.7 database the user does not convert is not read as records of the current form
// (each would be one old record and part of the next): the user is told, no loco is shown, and
// no save writes over the old file, which the next start offers to convert again.
TEST_F(Durmalet, AVersion17DatabaseLeftUnconvertedIsNeitherReadNorWrittenOver) {
    const std::string old = readFile(std::string(RXV_FIXTURES_DIR) + "/lokdb_v17_two_records.dat");
    answerFor = [](const plat::RequesterCall& c) {
        return c.text.find("1.7") != std::string::npos ? plat::IdNo : plat::IdYes;
    };
    startWithFile(old);
    ASSERT_GE(asked.size(), 2u);
    EXPECT_NE(asked[1].find("LokDB_V4.dat"), std::string::npos) << asked[1];
    EXPECT_TRUE(LokDbListe.empty());
    EXPECT_EQ(plat::countGadgetItems(1000), 0);
    EXPECT_EQ(plat::gadgetText(1068), "0");
    click(1038);  // a new loco
    type(1000, "Neu");
    type(1002, "7");
    type(1004, "5");
    asked.clear();
    click(1062);
    EXPECT_EQ(readFile(locodb::kFileName), old);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), locodb::v17Title() + "|" + lokDbText(576) + "\n\n" + lokDbText(577));
    EXPECT_FALSE(std::filesystem::exists(locodb::kV17BackupName));
}

// The import of a version-1.7 file the user does not convert imports nothing: the database as
// it was stays in the program and in its file.
TEST_F(Durmalet, AnImportOfAVersion17FileLeftUnconvertedKeepsTheDatabase) {
    start({loco("Bisher", 3)}, "Bisher");
    const std::string before = readFile(locodb::kFileName);
    const std::string altDatei = folder_ + "/RX_LokDB.dat";
    const std::string old = readFile(std::string(RXV_FIXTURES_DIR) + "/lokdb_v17_two_records.dat");
    std::ofstream(altDatei, std::ios::binary) << old;
    fileAnswer = altDatei;
    answerFor = [](const plat::RequesterCall& c) {
        return c.text.find("1.7") != std::string::npos ? plat::IdNo : plat::IdYes;
    };
    plat::menuItemAction(kLokDbMenue, 9)->trigger();
    loop();
    ASSERT_EQ(LokDbListe.size(), 1u);
    EXPECT_EQ(LokDbListe[0].name, "Bisher");
    EXPECT_EQ(plat::gadgetText(1000), "Bisher");
    EXPECT_EQ(readFile(locodb::kFileName), before);
    EXPECT_EQ(readFile(altDatei), old);
}

TEST_F(Durmalet, AVersion2DatabaseIsImportedThroughTheMenu) {
    start({loco("Bleibt nicht", 3)});
    // There is no registry of an old installation: the requester asks for its file.
    std::filesystem::create_directories(folder_ + "/alt/Lokdatenbank");
    const std::string altDatei = folder_ + "/alt/Lokdatenbank/RX_LokDB.dat";
    const std::string altBytes = database({loco("Altlok B", 22), loco("Altlok A", 21)});
    std::ofstream(altDatei, std::ios::binary) << altBytes;
    fileAnswer = altDatei;
    asked.clear();
    QAction* importieren = plat::menuItemAction(kLokDbMenue, 9);
    ASSERT_NE(importieren, nullptr);
    importieren->trigger();
    loop();
    // Asked: replace the loaded locos, then save the imported ones.
    EXPECT_EQ(asked.size(), 3u) << (asked.empty() ? "" : asked[0]);
    ASSERT_EQ(LokDbListe.size(), 2u);
    EXPECT_EQ(LokDbListe[0].name, "Altlok A");
    EXPECT_EQ(LokDbListe[1].name, "Altlok B");
    EXPECT_EQ(LokDbListe[0].sxAddress, 21);
    EXPECT_EQ(LokDbDateiName, locodb::kFileName);
    // Saved into this installation's file; the old installation's file stays as it was.
    const std::string neu = readFile(locodb::kFileName);
    EXPECT_EQ(neu.size(), 2u * locodb::kRecordSize);
    EXPECT_NE(neu.find("Altlok A"), std::string::npos);
    EXPECT_EQ(neu.find("Bleibt nicht"), std::string::npos);
    EXPECT_EQ(readFile(altDatei), altBytes);
}

// The form still shows a loco of the list the import replaced: saving it afterwards asks for a
// new loco instead of writing it over the first imported one.
TEST_F(Durmalet, AfterAnImportTheShownLocoIsNoImportedOne) {
    start({loco("Bisher", 3)}, "Bisher");
    const std::string altDatei = folder_ + "/RX_LokDB.dat";
    std::ofstream(altDatei, std::ios::binary) << database({loco("Altlok A", 21), loco("Altlok B", 22)});
    fileAnswer = altDatei;
    int questions = 0;
    plat::setRequesterAnswerHook([&](const plat::RequesterCall& c) {
        asked.push_back(c.title + "|" + c.text);
        plat::RequesterAnswer a;
        a.code = c.kind == plat::RequesterKind::OpenFile ? plat::IdOk
                 : ++questions == 1                      ? plat::IdYes
                                                         : plat::IdNo;
        a.text = fileAnswer;
        return a;
    });
    plat::menuItemAction(kLokDbMenue, 9)->trigger();
    loop();
    ASSERT_EQ(LokDbListe.size(), 2u);
    asked.clear();
    click(1062);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].substr(0, 9), "Neue Lok|");
    EXPECT_EQ(LokDbListe[0].name, "Altlok A");
    EXPECT_EQ(LokDbListe[0].sxAddress, 21);
}

TEST_F(Durmalet, CategoriesAreAllWrittenAtExit) {
    start({loco("Alpha", 1)});
    KategorienTabelle[3] = "Güterzug";
    KategorienTabelle[33] = "Museum";
    ProgrammBeendenPr();
    EXPECT_TRUE(lokDbEnded);
    std::vector<std::string> lines;
    std::ifstream f("LokKategorien.dat");
    for (std::string l; std::getline(f, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines[32], " 33, Museum\r");
    // The two writes of 0 to bus 0, address 106, went out before the thread stopped (here, with
    // no port open, they were dropped as the thread drops every write to a closed port).
    EXPECT_TRUE(BusSchreibListe.empty());
    for (std::string& k : KategorienTabelle) k.clear();
}

// The end asks about a category name typed and not taken, and about interface settings changed
// and not taken: Yes takes them, No drops them, Cancel keeps the program running.
TEST_F(Durmalet, TheEndAsksAboutACategoryNameAndInterfaceSettingsNotTaken) {
    start({loco("Alpha", 1)});
    wincheck::chooseMenuItem(kLokDbMenue, 8);
    loop();
    clickRow(1242, "   07");
    type(1243, "Bauzug");  // not taken with its button
    wincheck::chooseMenuItem(kLokDbMenue, 10);
    loop();
    ASSERT_TRUE(plat::windowExists(13));
    const int used = plat::gadgetState(166);
    click(166);  // port 1 used or not: not taken either
    const std::string prefs = readFile("RX_PREF_Alle_Client_V3.pref");
    std::vector<int> answers = {plat::IdYes, plat::IdCancel};
    answerFor = [&answers](const plat::RequesterCall&) {
        const int a = answers.empty() ? plat::IdNo : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return a;
    };
    asked.clear();
    ProgrammBeendenPr();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0],
              lokDbText(300) + "|" + withHashes(lokDbText(579), {"Bauzug"}) + "\n\n" + lokDbText(581));
    EXPECT_NE(asked[1].find(lokDbText(580)), std::string::npos) << asked[1];
    EXPECT_FALSE(lokDbEnded) << "kept";
    EXPECT_EQ(plat::gadgetItemText(1242, 6, 1), "Bauzug");  // taken by the first answer
    EXPECT_NE(plat::gadgetState(166), used);
    asked.clear();
    ProgrammBeendenPr();  // now dropped
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(lokDbEnded);
    EXPECT_NE(readFile("LokKategorien.dat").find(" 07, Bauzug\r\n"), std::string::npos);
    EXPECT_EQ(readFile("RX_PREF_Alle_Client_V3.pref"), prefs);
    for (std::string& k : KategorienTabelle) k.clear();
}

// An exit through the menu with the category window open keeps what was taken into its list,
// as its close box would.
TEST_F(Durmalet, AnExitWithTheCategoryWindowOpenWritesItsNames) {
    start({loco("Alpha", 1)});
    plat::menuItemAction(kLokDbMenue, 8)->trigger();
    loop();
    ASSERT_TRUE(plat::windowExists(kKategorienFenster));
    clickRow(1242, "   07");
    type(1243, "Bauzug");
    click(1245);
    plat::menuItemAction(kLokDbMenue, 11)->trigger();  // Exit
    loop();
    EXPECT_TRUE(lokDbEnded);
    EXPECT_NE(readFile("LokKategorien.dat").find(" 07, Bauzug\r\n"), std::string::npos);
    BusSchreibListe.clear();
    for (std::string& k : KategorienTabelle) k.clear();
}

// Every text number Durmalet's code can show, through whatever helper or table it passes, is in
// the German and the English file of its kind, and the two files of a kind hold the same numbers.
TEST(DurmaletTexts, EveryTextTheCodeCanShowIsInBothLanguages) {
    langtest::TextScan ui;
    ui.sources = {"loco_db"};
    ui.excluded = {"common/"};
    ui.functions = {
        {"lokDbText"},
        {"tip", 1, {"loco_db/form.cpp"}},
        {"label", 4, {"loco_db/form.cpp"}},
        {"refuse", 1, {"loco_db/form.cpp"}},
        {"stop", 0, {"loco_db/save.cpp"}},
        {"number", 0, {"loco_db/duplicate_window.cpp"}},
        {"texts", 0, {"loco_db/duplicate_window.cpp"}},
        {"values", 0, {"loco_db/duplicate_window.cpp"}},
        {"line", 0, {"loco_db/list_print.cpp"}},
        {"heading", 0, {"loco_db/list_print.cpp"}},
        {"programmingFailure"},
        {"upperTitle"},
        {"statusLine", 0, {"loco_db/sx1_programming.cpp"}},
        {"button", 4, {"loco_db/parameter_windows.cpp"}},
        {"askAtEnd", 2},
    };
    ui.tables = {
        {"loco_db/list_print.cpp", "heads", {1}},
        {"loco_db/speed_measurement.cpp", "tips", {1}},
        {"loco_db/form.cpp", "leftRows", {0}, "", -990},
        {"loco_db/form.cpp", "middle", {}, "", -990},
        {"loco_db/list_print.cpp", "texts", {0}},
        {"loco_db/save.cpp", "ranges", {3}},
        {"loco_db/loco_db_gadgets.h", "kRecordTextFields", {2}},
    };
    ui.ranges = {
        {51, 60, "the extra-byte boxes' captions (odd) and tooltips (even)"},
        {66, 73, "the motor options' captions (even) and tooltips (odd)"},
        {227, 228, "browsing past either end"},
        {264, 266, "interface port states 4, 2, 3"},
    };
    ui.indirect = {
        {"loco_db/form.cpp", "r[0]-990", "leftRows"},
        {"loco_db/form.cpp", "middle[i]-990", "middle"},
        {"loco_db/form.cpp", "51+2*i", "range 51-60"},
        {"loco_db/form.cpp", "52+2*i", "range 51-60"},
        {"loco_db/form.cpp", "66+2*i", "range 66-73"},
        {"loco_db/form.cpp", "67+2*i", "range 66-73"},
        {"loco_db/form.cpp", "text", "the label and tip helpers' callers"},
        {"loco_db/form.cpp", "title", "the refuse helper's callers"},
        {"loco_db/form.cpp", "question", "askAtEnd callers"},
        {"loco_db/duplicate_window.cpp", "51+2*i", "range 51-60"},
        {"loco_db/duplicate_window.cpp", "labelText", "the row helpers' callers"},
        {"loco_db/list_print.cpp", "51+2*i", "range 51-60"},
        {"loco_db/list_print.cpp", "labelText", "the line helper's callers"},
        {"loco_db/list_print.cpp", "text", "the heading helper's callers"},
        {"loco_db/list_print.cpp", "h.second", "heads"},
        {"loco_db/list_print.cpp", "t.first", "texts"},
        {"loco_db/speed_measurement.cpp", "t.second", "tips"},
        {"loco_db/decoder_programming.cpp", "uiText", "programmingFailure and upperTitle callers"},
        {"loco_db/sx1_programming.cpp", "uiText", "statusLine callers"},
        {"loco_db/parameter_windows.cpp", "tip", "button callers"},
        {"loco_db/save.cpp", "title", "stop callers"},
        {"loco_db/save.cpp", "r.title", "ranges"},
        {"loco_db/save.cpp", "f.caption", "kRecordTextFields"},
        {"loco_db/startup.cpp", "m.text", "the number of a text the status bar shows"},
    };
    const langtest::Collected used = langtest::collectTextNumbers(ui);
    langtest::expectIndirectUsesNamed(used, ui);
    langtest::expectTextsPresent(used, {"data/LokDB_V4.Lang_DE", "data/LokDB_V4.Lang_EN"});
    langtest::expectSameNumbers("data/LokDB_V4.Lang_DE", "data/LokDB_V4.Lang_EN");
    EXPECT_GT(used.numbers.size(), 300u);

    langtest::TextScan prog;
    prog.sources = {"loco_db"};
    prog.excluded = {"common/"};
    prog.functions = {{"progText"}};
    prog.ranges = {{201, 309, "the description of parameter N is text N + 200 (N up to 109)"}};
    prog.indirect = {{"loco_db/parameter_windows.cpp", "n+200", "range 201-309"}};
    const langtest::Collected progUsed = langtest::collectTextNumbers(prog);
    langtest::expectIndirectUsesNamed(progUsed, prog);
    langtest::expectTextsPresent(progUsed, {"data/LokDB_Prog_V4.Lang_DE", "data/LokDB_Prog_V4.Lang_EN"});
    langtest::expectSameNumbers("data/LokDB_Prog_V4.Lang_DE", "data/LokDB_Prog_V4.Lang_EN");

    langtest::TextScan setup;
    setup.sources = {"loco_db/com_port_window.cpp", "common/interface_settings.cpp"};
    setup.functions = {{"setupText"}, {"SetupTextTabelle", 0, {}, true}};
    setup.indirect = {{"loco_db/com_port_window.cpp", "n", "the setupText helper's callers"}};
    const langtest::Collected setupUsed = langtest::collectTextNumbers(setup);
    langtest::expectIndirectUsesNamed(setupUsed, setup);
    langtest::expectTextsPresent(setupUsed, {"data/Setup_V4.Lang_DE", "data/Setup_V4.Lang_EN"},
                                 langtest::FileForm::Columns);
}

// Each window's title, list headers and captions, and the boxes it shows, say what they are for,
// in German and in English, through the program's own start-up and procedures.
TEST(DurmaletTexts, WindowTextsMeanWhatTheyAreFor) {
    char tmpl[] = "/tmp/rxv_durmalet_texts_XXXXXX";
    const std::string folder = mkdtemp(tmpl);
    const std::filesystem::path old = std::filesystem::current_path();
    for (const char* f : {"LokDB_V4.Lang_DE", "LokDB_V4.Lang_EN", "LokDB_Prog_V4.Lang_DE",
                          "LokDB_Prog_V4.Lang_EN", "LokDB_DecoderSystem_1.dat", "LokDB_DecoderSystem_2.dat",
                          "Setup_V4.Lang_DE", "Setup_V4.Lang_EN", "RX_PREF_Alle_Client_V3.pref"})
        std::filesystem::copy_file(std::string(RXV_SOURCE_DIR) + "/data/" + f, folder + "/" + f);
    std::filesystem::current_path(folder);
    std::ofstream(locodb::kFileName, std::ios::binary) << database({loco("Alpha", 5), loco("Beta", 6, 1)});
    // Each window as it looks stays in the build folder: durmalet_<window>_<DE|EN>.png.
    std::string lang;
    const auto keep = [&lang, &old](int window, const std::string& name) {
        guitest::settle();
        if (QWidget* w = plat::windowWidget(window))
            w->grab().save(QString::fromStdString(old.string() + "/durmalet_" + name + "_" + lang + ".png"));
    };
    const auto showLoco = [](const std::string& name) {
        plat::setGadgetText(1000, name);
        if (LokDbSuchenPr()) LokZeigenPr(0);
    };

    meaning::Program p;
    p.start = [&lang](int language) {
        lang = language == 1 ? "DE" : "EN";
        std::ofstream("LokDB_V3.pref", std::ios::binary) << "[Sprache]\r\nSprache = " << language << "\r\n";
        LokDbDateiName = locodb::kFileName;
        LokDbListe.clear();
        LokAngezeigt = 0;
        lokDbEnded = false;
        return lokDbStartUp("RXVMenu");
    };
    p.stop = [] {
        for (int w : {13, 21, 22, 24, 25, 26, 27, 29, kDoppeltFenster, kLokDbFenster})
            if (plat::windowExists(w)) plat::closeWindow(w);
        stopInterfaceThread(true);
        guitest::settle();
    };
    p.open["main"] = [&keep] { keep(kLokDbFenster, "form"); };
    p.open["list"] = [&keep] {
        LokDbListeFensterPr(0);
        keep(kLokListeFenster, "list");
    };
    p.open["categories"] = [&keep] {
        KategorienFensterPr();
        keep(kKategorienFenster, "categories");
    };
    p.open["measurement refused"] = [] {
        plat::setGadgetText(1000, "");
        MessFensterPr();
    };
    p.open["measurement"] = [&showLoco, &keep] {
        showLoco("Alpha");
        MessFensterPr();
        keep(22, "measurement");
    };
    p.open["measurement start"] = [] { GeschwindigkeitMessenPr(); };
    p.open["duplicate"] = [&keep] {
        LokDbListe.push_back(LokDbListe[0]);
        showDuplicateWindow(0, LokDbListe.size() - 1);
        keep(kDoppeltFenster, "duplicate");
    };
    p.open["data sheet"] = [&showLoco] {
        if (plat::windowExists(kDoppeltFenster)) plat::closeWindow(kDoppeltFenster);
        LokDbListe.pop_back();
        if (plat::windowExists(21)) plat::closeWindow(21);
        showLoco("Alpha");
        LokDbListeFensterPr(0);
    };
    p.open["test controller"] = [] { ReglerFensterPr(); };
    // The test controller opens only while an interface runs and the central's format suits.
    p.open["controller"] = [&showLoco, &keep] {
        showLoco("Alpha");
        SchnittstelleLaeuft = 1;
        lokDbSetBusValue(0, 110, 11);
        ReglerFensterPr();
        keep(24, "controller");
        SchnittstelleLaeuft = 0;
    };
    p.open["sx1 programming"] = [] { Sx1ProgrammierenPr(0); };
    p.open["decoder programming"] = [] { DecoderProgrammierenPr(0); };
    p.open["parameters"] = [&showLoco, &keep] {
        showLoco("Beta");
        programmingListOperation(DecoderProgParameterFenster, decoderSystemValues(1));
        keep(26, "parameters");
    };
    p.open["cvs"] = [&keep] {
        if (plat::windowExists(26)) plat::closeWindow(26);
        programmingListOperation(DecoderProgCvFenster, decoderSystemValues(3));
        keep(29, "cvs");
    };
    p.open["delete refused"] = [] {
        FormularLeerenPr(0);
        LokLoeschenPr();
    };
    p.open["save refused"] = [] { LokDbSpeichernPr(1); };
    p.open["value refused"] = [&showLoco] {
        showLoco("Alpha");
        plat::setGadgetText(1016, "1001");
        FormularEreignisPr(1016, plat::EtChange);
    };
    p.open["rename"] = [&showLoco] {
        showLoco("Alpha");
        LokNameEingebenPr();
    };
    p.open["import"] = [] { LokDbV2ImportPr(); };
    p.open["com ports"] = [&keep] {
        ComPortFensterPr();
        keep(13, "com_ports");
    };

    using namespace meaning;
    checkMeanings(p, {
                         title("main", 20, "Lokdatenbank", "Loco database"),
                         menuItem("main", kLokDbMenue, 3, "Lokliste", "Loco list"),
                         menuItem("main", kLokDbMenue, 8, "Kategorien", "Categories"),
                         gadget("main", 1078, "Lokdaten", "Loco data"),
                         gadget("main", 1083, "SX1-Decoder", "SX1 decoder"),
                         gadget("main", 1084, "SX1-Optionen", "SX1 options"),
                         gadget("main", 1085, "Geschwindigkeit", "Speed"),
                         gadget("main", 1086, "Lokbild", "picture"),
                         gadget("main", 1093, "Decodersystem", "Decoder system"),
                         gadget("main", 1111, "Funktion 1", "Function 1"),
                         gadget("main", 1018, "Kupplung", "Coupling"),
                         gadget("main", 1046, "Impulsbreite", "Pulse width"),
                         gadget("main", 1099, "Epoche", "Era"),
                         gadget("main", 1185, "Messen", "Measure"),
                         title("list", 21, "Lokliste", "Loco list"),
                         header("list", 1188, 0, "Lokname", "name"),
                         header("list", 1188, 1, "Bahnverwaltung", "Railway"),
                         header("list", 1188, 2, "Nummer", "Number"),
                         header("list", 1188, 3, "Adresse", "Address"),
                         header("list", 1188, 4, "Adresse", "Address"),
                         header("list", 1188, 5, "Decodersystem", "Decoder system"),
                         header("list", 1188, 6, "Lokart", "type"),
                         header("list", 1188, 7, "Verzögerung", "Delay"),
                         header("list", 1188, 8, "Laufzeit", "Running time"),
                         header("list", 1188, 9, "Limit", "limit"),
                         header("list", 1188, 10, "Geschw", "Speed"),
                         gadget("list", 1189, "Drucken", "Print"),
                         title("categories", 25, "Kategorien", "Categories"),
                         header("categories", 1242, 0, "Nummer", "Number"),
                         header("categories", 1242, 1, "Kategorie", "Categor"),
                         box("measurement refused", "Geschwindigkeitsmessung", "Speed measurement"),
                         boxText("measurement refused", "Lokname", "loco name"),
                         title("measurement", 22, "Geschwindigkeitsmessung", "Speed measurement"),
                         gadget("measurement", 1199, "Start", "Start"),
                         gadget("measurement", 1201, "Stopp", "Stop"),
                         header("measurement", 1202, 0, "Fahrstufe", "step"),
                         header("measurement", 1202, 1, "Zeit", "Time"),
                         header("measurement", 1202, 2, "km/h", "km/h"),
                         windowTexts("measurement", 22, "Maßstab", "Scale"),
                         windowTexts("measurement", 22, "RM-Adresse", "Feedback address"),
                         windowTexts("measurement", 22, "Warmlaufzeit", "Warm-up time"),
                         windowTexts("measurement", 22, "Messstrecke", "Measuring track"),
                         windowTexts("measurement", 22, "Radius", "Radius"),
                         box("measurement start", "Geschwindigkeitsmessung", "Speed measurement"),
                         boxText("measurement start", "Schnittstelle", "interface"),
                         title("duplicate", kDoppeltFenster, "Doppelt", "Duplicate"),
                         header("duplicate", 1282, 0, "Feld", "Field"),
                         header("duplicate", 1282, 1, "Lok-Eintrag", "Loco entry"),
                         gadget("duplicate", 1283, "Lösche", "Delete"),
                         box("data sheet", "Drucken", "Print"),
                         boxText("data sheet", "Datenblatt", "data sheet"),
                         box("test controller", "Testregler", "Test controller"),
                         boxText("test controller", "Schnittstelle", "interface"),
                         title("controller", 24, "Testregler", "Test controller"),
                         windowTexts("controller", 24, "Fahrtrichtung", "Direction"),
                         windowTexts("controller", 24, "Gleisspannung", "Track power"),
                         windowTexts("controller", 24, "Funktionen", "Functions"),
                         windowTexts("controller", 24, "Horn", "Horn"),
                         gadget("controller", 1216, "Licht", "Light"),
                         windowTexts("controller", 24, "Fahrstufe", "Speed step"),
                         box("sx1 programming", "SX1-Programmierung", "SX1 programming"),
                         box("decoder programming", "Decoder programmieren", "Decoder programming"),
                         title("parameters", 26, "Parameter", "parameters"),
                         header("parameters", 1264, 1, "Bezeichnung", "Name"),
                         header("parameters", 1264, 2, "Gespeichert", "Stored"),
                         header("parameters", 1264, 4, "Vorgabe", "Default"),
                         title("cvs", 29, "CV", "CV"),
                         header("cvs", 1264, 2, "Wert", "Value"),
                         header("cvs", 1264, 4, "Maximum", "Maximum"),
                         box("delete refused", "löschen", "Delete"),
                         boxText("delete refused", "Keine Lok", "No loco"),
                         box("save refused", "Lokname", "Loco name"),
                         box("value refused", "Timerkorrektur", "Timer correction"),
                         boxText("value refused", "zwischen -16383 und 1000", "between -16383 and 1000"),
                         boxText("save refused", "eingeben", "enter"),
                         box("rename", "umbenennen", "Rename"),
                         box("import", "Import", "import"),
                         title("com ports", 13, "Einstellungen", "Settings"),
                         tab("com ports", 117, 0, "Bus", "Bus"),
                         tab("com ports", 117, 1, "Com-Ports", "COM ports"),
                         gadget("com ports", 168, "Com-Port 3", "COM port 3"),
                     });

    std::filesystem::current_path(old);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// Every window of Durmalet as a user sees it, in German and English, with two locos in the
// database: the form in each decoder system's layout, and the windows its menu and buttons open.
class DurmaletWindows : public Durmalet {
  protected:
    void SetUp() override {
        Durmalet::SetUp();
        for (const char* f : {"LokDB_V4.Lang_EN", "LokDB_Prog_V4.Lang_EN", "Setup_V4.Lang_EN"})
            std::filesystem::copy_file(std::string(RXV_SOURCE_DIR) + "/data/" + f, folder_ + "/" + f);
        plat::setScreenSizeForTests(wincheck::kScreenWidth, wincheck::kScreenHeight);
    }
    void TearDown() override {
        for (int w : {13, 22})  // closed before the form, as the program's own windows
            if (plat::windowExists(w)) plat::closeWindow(w);
        lokdb::KcuVorhanden = 0;
        lokDbSetBusValue(0, 110, 0);
        stopInterfaceThread(true);
        plat::setScreenSizeForTests(0, 0);
        Durmalet::TearDown();
    }
    wincheck::Program program() {
        wincheck::Program p;
        p.name = "loco_db";
        p.mainWindow = kLokDbFenster;
        p.strict = true;
        p.runUntil = wincheck::loopUntil([](int ms) { eventLoopPass(ms); }, [] { return lokDbEnded.load(); });
        p.realRequesters = wincheck::realOr([this] {
            plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
                asked.push_back(c.title + "|" + c.text);
                plat::RequesterAnswer a;
                a.code = c.kind == plat::RequesterKind::OpenFile ? plat::IdCancel : answer;
                return a;
            });
        });
        return p;
    }
    void checkEveryWindow(int language, const std::string& code) {
        std::ofstream("LokDB_V3.pref", std::ios::binary) << "[Sprache]\r\nSprache = " << language << "\r\n";
        start({loco("Alpha", 5), loco("Beta", 6, 1)});
        ASSERT_EQ(Sprache, language);
        const wincheck::Report report = wincheck::checkAllWindows(program(), durmaletWindows(), code);
        EXPECT_TRUE(report.problems.empty()) << report.text();
        if (!report.notes.empty()) std::cout << report.text() << "\n";
    }
};

TEST_F(DurmaletWindows, EveryWindowInGerman) {
    checkEveryWindow(1, "de");
}

TEST_F(DurmaletWindows, EveryWindowInEnglish) {
    checkEveryWindow(2, "en");
}

// The toolkit's own dialogs follow the language the user chooses in the menu.
TEST_F(DurmaletWindows, TheToolkitsDialogsFollowTheLanguageSwitch) {
    std::ofstream("LokDB_V3.pref", std::ios::binary) << "[Sprache]\r\nSprache = 1\r\n";
    start({loco("Alpha", 5)});
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));
    wincheck::chooseMenuItem(kLokDbMenue, 5);  // English
    loop();
    ASSERT_EQ(Sprache, 2);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
}

// After a switch in the menu the form shows what a fresh start in that language shows: the
// record counter, the CV descriptions of a DCC loco and every caption and tooltip.
TEST_F(DurmaletWindows, AfterALanguageSwitchTheFormShowsWhatAFreshStartInThatLanguageShows) {
    const auto startIn = [this](int language) {
        std::ofstream("LokDB_V3.pref", std::ios::binary) << "[Sprache]\r\nSprache = " << language << "\r\n";
        start({loco("Alpha", 5), loco("Beta", 6, 1)});
        ASSERT_EQ(Sprache, language);
    };
    const auto shown = [] {
        SystemFormularPr(2);  // the DCC form, with its list of CVs
        guitest::settle();
        return wincheck::shownTexts(kLokDbFenster);
    };
    startIn(2);
    const std::vector<std::string> fresh = shown();
    plat::closeWindow(kLokDbFenster);
    stopInterfaceThread(true);
    guitest::settle();
    startIn(1);
    const std::vector<std::string> german = shown();
    wincheck::chooseMenuItem(kLokDbMenue, 5);  // English
    loop();
    ASSERT_EQ(Sprache, 2);
    EXPECT_NE(german, fresh);
    const std::vector<std::string> differences = wincheck::textDifferences(shown(), fresh);
    EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
}

// A switch in the menu, which builds the window anew, keeps what the form shows: without a loco
// the decoder system chosen; with one its name, address and decoder system, which saving it
// then keeps in the file.
TEST_F(DurmaletWindows, ALanguageSwitchKeepsTheShownLoco) {
    std::ofstream("LokDB_V3.pref", std::ios::binary) << "[Sprache]\r\nSprache = 1\r\n";
    start({loco("Alpha", 5), loco("Beta", 6, 2)});
    ASSERT_EQ(plat::gadgetState(1003), 0);
    wincheck::chooseMenuItem(kLokDbMenue, 5);  // English
    loop();
    ASSERT_EQ(Sprache, 2);
    EXPECT_EQ(plat::gadgetState(1003), 0);
    EXPECT_EQ(plat::gadgetText(1003), DecoderSystemTabelle.name[0]);

    plat::setGadgetText(1000, "Beta");
    ASSERT_TRUE(LokDbSuchenPr());
    LokZeigenPr(0);
    ASSERT_EQ(plat::gadgetState(1003), 2);
    const std::string address = plat::gadgetText(1002);
    wincheck::chooseMenuItem(kLokDbMenue, 4);  // German
    loop();
    ASSERT_EQ(Sprache, 1);
    EXPECT_EQ(plat::gadgetText(1000), "Beta");
    EXPECT_EQ(plat::gadgetText(1002), address);
    EXPECT_EQ(plat::gadgetState(1003), 2);
    EXPECT_EQ(plat::gadgetText(1003), DecoderSystemTabelle.name[2]);
    wincheck::chooseMenuItem(kLokDbMenue, 0);  // save
    loop();
    const std::string bytes = readFile(locodb::kFileName);
    int system = -1;
    for (size_t i = 0; i + locodb::kRecordSize <= bytes.size(); i += locodb::kRecordSize) {
        const locodb::LocoEntry e =
            locodb::decodeEntry(reinterpret_cast<const uint8_t*>(bytes.data()) + i, 0);
        if (e.name == "Beta") system = e.decoderSystem;
    }
    EXPECT_EQ(system, 2);
}

// The switch builds the window anew: what was typed into the form and not saved yet stays, in the
// same loco, and a save afterwards stores it.
TEST_F(DurmaletWindows, ALanguageSwitchKeepsWhatWasTypedAndNotSaved) {
    std::ofstream("LokDB_V3.pref", std::ios::binary) << "[Sprache]\r\nSprache = 1\r\n";
    start({loco("Alpha", 5), loco("Beta", 6, 2)});
    click(1072);  // first loco
    ASSERT_EQ(plat::gadgetText(1000), "Alpha");
    const auto retype = [this](int gadget, const std::string& text) {
        QWidget* w = plat::gadgetWidget(gadget);
        ASSERT_NE(w, nullptr) << gadget;
        QWidget* edit = w->focusProxy() ? w->focusProxy() : w;
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        type(gadget, text);
    };
    const std::vector<std::pair<int, std::string>> typed = {
        {1002, "17"},    {1004, "9"},      {1005, "Dampf"}, {1008, "Baureihe 1"},
        {1010, "Notiz"}, {1027, "Werk X"}, {1033, "lang"},  {1039, "3"}};
    for (const auto& [gadget, text] : typed) retype(gadget, text);
    retype(1124, "12,5");
    click(1017);
    QTest::keyClick(plat::gadgetWidget(1014), Qt::Key_Down);  // category 1
    loop();
    ASSERT_EQ(plat::gadgetState(1014), 1);

    wincheck::chooseMenuItem(kLokDbMenue, 5);  // English
    loop();
    ASSERT_EQ(Sprache, 2);
    for (const auto& [gadget, text] : typed) EXPECT_EQ(plat::gadgetText(gadget), text) << gadget;
    EXPECT_EQ(plat::gadgetText(1124), "12.5");
    EXPECT_EQ(plat::gadgetState(1017), 1);
    EXPECT_EQ(plat::gadgetState(1014), 1);
    EXPECT_EQ(plat::gadgetText(1000), "Alpha");
    EXPECT_EQ(plat::gadgetText(1281), "1");
    EXPECT_EQ(plat::gadgetText(1068), "2");
    EXPECT_EQ(LokDbAktuell, 0);

    wincheck::chooseMenuItem(kLokDbMenue, 0);  // save
    loop();
    const std::optional<locodb::LocoEntry> alpha = savedLoco("Alpha");
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->sxAddress, 17);
    EXPECT_EQ(alpha->delay, 9);
    EXPECT_EQ(alpha->text14, "Dampf");
    EXPECT_EQ(alpha->text32, "Baureihe 1");
    EXPECT_EQ(alpha->text99, "Notiz");
    EXPECT_EQ(alpha->text380, "Werk X");
    EXPECT_EQ(alpha->text841, "lang");
    EXPECT_EQ(alpha->sx1Values[0], "3");
    EXPECT_EQ(alpha->flag1017, 1);
    EXPECT_EQ(alpha->category, 1);
    // The saved loco is shown again as read back from the file.
    EXPECT_EQ(plat::gadgetText(1124), "12.5");
    EXPECT_EQ(plat::gadgetText(1123), "10.5");
}

// A new loco typed in, with another decoder system than the form's first, is still the new loco
// after a switch: its system's layout and address stay, and saving stores it as typed.
TEST_F(DurmaletWindows, ALanguageSwitchKeepsANewLocoBeingTypedIn) {
    std::ofstream("LokDB_V3.pref", std::ios::binary) << "[Sprache]\r\nSprache = 1\r\n";
    start({loco("Alpha", 5)});
    type(1000, "Gamma");
    QTest::keyClick(plat::gadgetWidget(1003), Qt::Key_Down);
    QTest::keyClick(plat::gadgetWidget(1003), Qt::Key_Down);
    loop();
    ASSERT_EQ(plat::gadgetState(1003), 2);
    type(1002, "100");
    type(1004, "4");
    wincheck::chooseMenuItem(kLokDbMenue, 5);  // English
    loop();
    ASSERT_EQ(Sprache, 2);
    EXPECT_EQ(LokAngezeigt, 0);
    EXPECT_EQ(plat::gadgetText(1000), "Gamma");
    EXPECT_EQ(plat::gadgetState(1003), 2);
    EXPECT_EQ(plat::gadgetText(1003), DecoderSystemTabelle.name[2]);
    EXPECT_EQ(plat::gadgetText(1002), "100");
    EXPECT_FALSE(plat::gadgetVisible(1039));  // the SX1 values belong to the first system only
    EXPECT_TRUE(plat::gadgetVisible(1248));

    wincheck::chooseMenuItem(kLokDbMenue, 0);  // save, the new loco confirmed
    loop();
    const std::optional<locodb::LocoEntry> gamma = savedLoco("Gamma");
    ASSERT_TRUE(gamma);
    EXPECT_EQ(gamma->decoderSystem, 2);
    EXPECT_EQ(gamma->secondAddress, 100);
    EXPECT_EQ(gamma->delay, 4);
}

// Where the window's outer top-left stands; moved there as the user drags it.
QPoint standsAt(int window) {
    return {plat::windowX(window), plat::windowY(window)};
}
QPoint dragWindow(int window, int x, int y) {
    plat::moveWindow(window, x, y);
    guitest::settle();
    return standsAt(window);
}

// Category names edited in this run survive a switch and the exit writes them, not the file's
// names read at start; a category window left open comes back where it stood, with the row
// and name taken into its fields, and its applied edits are in the table.
TEST_F(DurmaletWindows, ALanguageSwitchKeepsThisRunsCategoryEdits) {
    std::ofstream("LokDB_V3.pref", std::ios::binary) << "[Sprache]\r\nSprache = 1\r\n";
    std::ofstream("LokKategorien.dat", std::ios::binary) << " 03, Alt drei\r\n 04, Alt vier\r\n";
    start({loco("Alpha", 1)});
    ASSERT_EQ(KategorienTabelle[3], "Alt drei");
    const auto edit = [this](const std::string& row, const std::string& name) {
        clickRow(1242, row);
        QWidget* field = plat::gadgetWidget(1243);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        type(1243, name);
    };
    wincheck::chooseMenuItem(kLokDbMenue, 8);
    loop();
    edit("   03", "Neu drei");
    click(1245);
    plat::windowWidget(kKategorienFenster)->close();  // the close box
    loop();
    ASSERT_EQ(KategorienTabelle[3], "Neu drei");

    wincheck::chooseMenuItem(kLokDbMenue, 8);
    loop();
    edit("   04", "Neu vier");
    click(1245);
    edit("   05", "Halb getippt");  // taken, not applied
    const QPoint where = dragWindow(kKategorienFenster, 40, 50);
    wincheck::chooseMenuItem(kLokDbMenue, 5);  // English
    loop();
    ASSERT_EQ(Sprache, 2);
    EXPECT_EQ(KategorienTabelle[3], "Neu drei");
    EXPECT_EQ(KategorienTabelle[4], "Neu vier");
    ASSERT_TRUE(plat::windowExists(kKategorienFenster));
    EXPECT_EQ(standsAt(kKategorienFenster), where);
    EXPECT_EQ(plat::windowTitle(kKategorienFenster), lokDbText(300));
    EXPECT_EQ(plat::gadgetItemText(1242, 3, 1), "Neu vier");
    EXPECT_EQ(plat::gadgetText(1244), "5");
    EXPECT_EQ(plat::gadgetText(1243), "Halb getippt");

    ProgrammBeendenPr();
    const std::string file = readFile("LokKategorien.dat");
    EXPECT_NE(file.find(" 03, Neu drei\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find(" 04, Neu vier\r\n"), std::string::npos) << file;
    for (std::string& k : KategorienTabelle) k.clear();
}

// The windows the main window owns end through their own close routines at a switch (the
// measurement's writes the preferences) and open again in the new language: the loco list where
// it stood, the measurement and the interface settings too.
TEST_F(DurmaletWindows, ALanguageSwitchEndsTheOwnedWindowsAsTheirCloseDoes) {
    std::ofstream("LokDB_V3.pref", std::ios::binary) << "[Sprache]\r\nSprache = 1\r\n";
    start({loco("Alpha", 5), loco("Beta", 6)});
    wincheck::chooseMenuItem(kLokDbMenue, 3);  // before a loco is shown, whose sheet it would print
    loop();
    ASSERT_TRUE(plat::windowExists(kLokListeFenster));
    wincheck::chooseMenuItem(kLokDbMenue, 14);  // the first loco, which a measurement is for
    loop();
    click(1185);
    ASSERT_TRUE(plat::windowExists(22));
    ASSERT_EQ(messFensterOffen, 1);
    wincheck::chooseMenuItem(kLokDbMenue, 10);
    loop();
    ASSERT_TRUE(plat::windowExists(13));
    ASSERT_EQ(comPortWindowOpen, 1);
    const QPoint where = dragWindow(kLokListeFenster, 30, 60);
    std::filesystem::remove("LokDB_V3.pref");

    wincheck::chooseMenuItem(kLokDbMenue, 5);  // English
    loop();
    ASSERT_EQ(Sprache, 2);
    EXPECT_TRUE(std::filesystem::exists("LokDB_V3.pref")) << "written by the measurement's close";
    EXPECT_TRUE(plat::windowExists(22));
    EXPECT_EQ(messFensterOffen, 1);
    EXPECT_TRUE(plat::windowExists(13));
    EXPECT_EQ(comPortWindowOpen, 1);
    ASSERT_TRUE(plat::windowExists(kLokListeFenster));
    EXPECT_EQ(standsAt(kLokListeFenster), where);
    EXPECT_EQ(plat::windowTitle(kLokListeFenster), lokDbText(156));
    EXPECT_EQ(plat::gadgetItemText(1188, 1, 0), "Beta");
}

// The test controller ends at a switch as its close ends it and opens again over the loco it
// drove, where it stood, with its function keys shown: the loco runs on under a controller.
TEST_F(DurmaletWindows, ALanguageSwitchReopensTheTestControllerOverItsLoco) {
    std::ofstream("LokDB_V3.pref", std::ios::binary) << "[Sprache]\r\nSprache = 1\r\n";
    locodb::LocoEntry alpha = loco("Alpha", 5);
    alpha.functions1 = 1;  // its SX1 function keys F1-F8
    start({alpha, loco("Beta", 6)}, "Alpha");
    SchnittstelleLaeuft = 1;
    lokDbSetBusValue(0, 110, 11);
    click(1211);
    ASSERT_TRUE(plat::windowExists(24));
    QWidget* slider = plat::gadgetWidget(1212);
    slider->setFocus();
    for (int i = 0; i < 5; ++i) QTest::keyClick(slider, Qt::Key_Right);
    loop();
    click(1214);
    ASSERT_TRUE(plat::gadgetExists(1223));
    ASSERT_EQ(lokDbBusValue(0, 5) & 0x1F, 5);
    const QPoint where = dragWindow(24, 40, 20);

    wincheck::chooseMenuItem(kLokDbMenue, 5);  // English
    loop();
    ASSERT_EQ(Sprache, 2);
    ASSERT_TRUE(plat::windowExists(24));
    EXPECT_EQ(standsAt(24), where);
    EXPECT_EQ(plat::windowTitle(24).rfind(plat::utf8Left(lokDbText(236), 20), 0), 0u)
        << plat::windowTitle(24);
    EXPECT_EQ(plat::gadgetText(1213), "Alpha");
    EXPECT_EQ(plat::gadgetState(1212), 5);
    EXPECT_EQ(plat::gadgetText(1215), "5");
    EXPECT_EQ(plat::gadgetState(1214), 1);
    EXPECT_TRUE(plat::gadgetExists(1223));
    EXPECT_EQ(lokDbBusValue(0, 5) & 0x1F, 5) << "the loco runs on";
    plat::closeWindow(24);
    SchnittstelleLaeuft = 0;
}

// The rebuilt window stands where the user left it and shows what a start shows: with a KCU its
// mode button and mode; without one, the message of the first status field in the new language.
TEST_F(DurmaletWindows, TheRebuiltWindowShowsWhatAStartShowsWhereItStood) {
    std::ofstream("LokDB_V3.pref", std::ios::binary) << "[Sprache]\r\nSprache = 1\r\n";
    lokdb::KcuVorhanden = 1;
    lokDbSetBusValue(0, 110, 0x03);
    start({loco("Alpha", 5), loco("Beta", 6)});
    ASSERT_TRUE(plat::gadgetExists(1222));
    const QPoint where = dragWindow(kLokDbFenster, 60, 30);
    wincheck::chooseMenuItem(kLokDbMenue, 5);  // English
    loop();
    ASSERT_EQ(Sprache, 2);
    EXPECT_EQ(standsAt(kLokDbFenster), where);
    EXPECT_TRUE(plat::gadgetExists(1222));
    EXPECT_EQ(plat::gadgetText(1222), lokDbText(342) + "  v");
    EXPECT_EQ(plat::statusBarText(kLokDbStatusBar, 0), lokDbText(386) + ": " + kcuModeName(0x03));
    lokDbSetBusValue(0, 110, 0);
    lokdb::KcuVorhanden = 0;
    QTest::keyClick(plat::windowWidget(kLokDbFenster), Qt::Key_End);  // the last loco, as at start
    loop();
    EXPECT_EQ(plat::gadgetText(1000), "Beta");

    click(1072);  // first loco
    click(1071);  // no loco before the first: the message says so
    ASSERT_EQ(plat::statusBarText(kLokDbStatusBar, 0), lokDbText(227));
    wincheck::chooseMenuItem(kLokDbMenue, 4);  // German
    loop();
    ASSERT_EQ(Sprache, 1);
    EXPECT_FALSE(plat::gadgetExists(1222));
    EXPECT_EQ(plat::statusBarText(kLokDbStatusBar, 0), lokDbText(227));
}

// A language is offered only with all its files: without the English programming texts the
// switch would leave the programming windows in German.
TEST_F(DurmaletWindows, ALanguageWithoutItsProgrammingTextsIsNotOffered) {
    std::filesystem::remove("LokDB_Prog_V4.Lang_EN");
    std::ofstream("LokDB_V3.pref", std::ios::binary) << "[Sprache]\r\nSprache = 1\r\n";
    start({loco("Alpha", 5)});
    QAction* english = plat::menuItemAction(kLokDbMenue, 5);
    ASSERT_NE(english, nullptr);
    EXPECT_FALSE(english->isEnabled());
    wincheck::chooseMenuItem(kLokDbMenue, 5);
    loop();
    EXPECT_EQ(Sprache, 1);
}

}  // namespace

RXV_GUI_TEST_MAIN
