// Writing the route file: its lines in their order, the backup, the refusal to look done
// when it cannot be written, and reading it back with the desk's reader.
#include "editors/diagram_open.h"
#include "platform/text.h"
#include "tests/route_editor/route_editor_test_install.h"
#include "tests/support/gui_test_main.h"

using routetest::RouteEditorTest;

namespace {

class RouteFile : public RouteEditorTest {
  protected:
    static std::string crlf(const std::vector<std::string>& lines) {
        std::string s;
        for (const auto& l : lines) s += l + "\r\n";
        return s;
    }
};

struct Snapshot {
    std::vector<std::string> act, deact, actRows, deactRows, heads;
};

Snapshot snapshot(int delayFactor) {
    Snapshot s;
    for (const auto& e : AktivierungsListe)
        s.act.push_back(std::to_string(e.fahrstrasse) + "/" + std::to_string(e.art) + "/" +
                        std::to_string(e.nummer) + "/" + e.wert);
    for (const auto& e : DeaktivierungsListe)
        s.deact.push_back(std::to_string(e.fahrstrasse) + "/" + std::to_string(e.art) + "/" +
                          std::to_string(e.nummer) + "/" + e.wert);
    auto rows = [](const std::list<FahrstrassenZustandDaten>& l, std::vector<std::string>& out) {
        for (const auto& z : l)
            out.push_back(std::to_string(z.fahrstrasse) + "/" + std::to_string(z.zeile) + "/" +
                          std::to_string(z.objekt) + "/" + std::to_string(z.art) + "/" +
                          std::to_string(z.zustand) + "/" + std::to_string(z.sxBit) + "/" +
                          std::to_string(z.sxBus) + "/" + z.lokName);
    };
    rows(AktivierungsZustandsListe, s.actRows);
    rows(DeaktivierungsZustandsListe, s.deactRows);
    for (int r = 1; r <= 999; ++r) {
        const FahrstrasseDaten& f = FahrstrasseTabelle[r];
        s.heads.push_back(f.name + "/" + std::to_string(f.verzoegerung * delayFactor) + "/" +
                          std::to_string(f.rangierFlag) + "/" + std::to_string(f.aktivierungsMaske) + "/" +
                          std::to_string(f.deaktivierungsMaske));
    }
    return s;
}

TEST_F(RouteFile, WrittenInOrderWithBackupAndReadBackByTheDesk) {
    const std::string original = routetest::readFile("Stellwerk/Bahnhof.fs");
    ASSERT_TRUE(start());
    // Unchanged routes write the file as it was read.
    clickGadget(kGadSchreiben);
    EXPECT_EQ(routetest::readFile("Stellwerk/Bahnhof.fs"), original);
    EXPECT_EQ(routetest::readFile("Stellwerk/Bahnhof_Sicherung.FS"), original);

    // Route 5 gets an SX element, route 2 a delay and two rows entered out of order, route 6
    // a route element in its deactivation list.
    chooseRoute(5);
    loop();
    dialog = [](int) {
        type(kGadFeld1, "12");
        type(kGadSxBit, "3");
        type(kGadFeld2, "0");
        type(kGadSxWert, "1");
        clickWidget(kGadOk);
    };
    chooseMenu(kMenuSxAdresse);
    chooseRoute(2);
    loop();
    QTest::keyClick(static_cast<QSpinBox*>(plat::gadgetWidget(kGadVerzoegerung)), Qt::Key_Up);
    loop();
    // The spin runs from 1 to 99 tenths: route 2 has no delay, one step up gives 0.2 s.
    EXPECT_EQ(plat::gadgetText(kGadVerzoegerung), "0,2");  // German separator; the file keeps the point
    FahrstrassenZustandDaten z;
    z.fahrstrasse = 2, z.zeile = 3, z.objekt = 4, z.art = ObjektTypTaster, z.zustand = 2;
    AktivierungsZustandsListe.push_front(z);
    dialog = [](int) {
        type(kGadFeld1, "1");
        clickWidget(kGadOk);
    };
    auto* rowCombo = static_cast<QComboBox*>(plat::gadgetWidget(kGadZeileAktErste));
    rowCombo->setCurrentIndex(0);
    emit rowCombo->activated(0);
    loop();
    plat::setGadgetState(kGadPanel, 1);
    chooseRoute(6);
    loop();
    dialog = [](int) {
        type(kGadFeld1, "5");
        clickWidget(kGadOk);  // option 841: request
    };
    chooseMenu(kMenuFahrstrasse);
    for (auto& e : DeaktivierungsListe)
        if (e.art == ObjektTypPause) e.nummer = 2500;  // a deactivation pause keeps whole seconds
    clickGadget(kGadSchreiben);

    const std::string expected = crlf({
        "001%1250%Einfahrt Gleis 1",
        "002%1250%Einfahrt Gleis 2",
        "002%1251%  0.2",
        "003%1250%Ausfahrt Gleis 1",
        "003%1251%  0.2",
        "004%1250%Ausfahrt Gleis 2",
        "005%1250%Rangieren Ladegleis",
        "005%1253%Wahr",
        "006%1250%Drehscheibe",
        "002%2000%001%belegt%  1",
        "002%2003%004%ein%  3",
        "004%2000%004%frei%  1",
        "005%2001%003%abbiedend%  1",
        "006%2004%080%3%1%0%  2",
        "001%3000%002%belegt%  1",
        "001%1234%001",
        "001%1234%002",
        "001%1235%001%g",
        "001%1236%001%Hp1",
        "002%1234%001",
        "002%1234%003",
        "002%1235%001%a",
        "002%1236%001%Hp2",
        "002%1255%002%2.5",
        "003%1234%002",
        "003%1234%004",
        "003%1235%002%g",
        "003%1236%002%Hp1",
        "004%1234%003",
        "004%1234%004",
        "004%1235%002%a",
        "004%1236%003%Hp1",
        "004%1248%001%ein",
        "005%1234%003",
        "005%1234%005",
        "005%1235%003%a",
        "005%1236%004%Sh1",
        "005%1249%001%zu",
        "005%1245%012%3%0%1",
        "006%1234%005",
        "006%1234%006",
        "006%1247%001%12",
        "006%1237%004%ein",
        "006%1245%080%3%0%1",
        "006%1238%005%frei",
        "006%1240%0%0%pfiff.wav",
        "001%2236%001%Hp0",
        "002%2236%001%Hp0",
        "002%2255%002%02",
        "005%2249%001%auf",
        "005%2236%004%Hp0",
        "006%2238%005%frei",
        "000%2009%006",
    });
    EXPECT_EQ(routetest::readFile("Stellwerk/Bahnhof.fs"), expected);
    EXPECT_EQ(routetest::readFile("Stellwerk/Bahnhof_Sicherung.FS"), original);
    EXPECT_FALSE(FahrstrassenGeaendert);

    // The editor's deactivation route element reads back as a release; the pause of 2.5 s
    // (deactivation: whole seconds) as 2000 ms.
    for (auto& e : DeaktivierungsListe)
        if (e.art == ObjektTypFahrstrasse) e.wert = "0";
    for (auto& e : DeaktivierungsListe)
        if (e.art == ObjektTypPause) e.nummer = 2000;
    const Snapshot written = snapshot(100);
    routeReaderEditorForm = false;
    FahrstrassenDateiLesenPr();
    const Snapshot read = snapshot(1);
    EXPECT_EQ(read.act, written.act);
    EXPECT_EQ(read.deact, written.deact);
    EXPECT_EQ(read.actRows, written.actRows);
    EXPECT_EQ(read.deactRows, written.deactRows);
    for (int r = 0; r < 999; ++r) {
        // The masks are the reader's; compare names, delays and flags.
        auto cut = [](const std::string& h) { return h.substr(0, h.rfind('/', h.rfind('/') - 1)); };
        EXPECT_EQ(cut(read.heads[r]), cut(written.heads[r])) << r + 1;
    }
    EXPECT_EQ(FahrstrasseTabelle[2].aktivierungsMaske, 0b101);
}

// A file whose lines of one route stand apart (written by hand or by another tool): the route
// shows and keeps every element in the order read, and writing puts them together.
TEST_F(RouteFile, ARouteWhoseLinesStandApartKeepsThemAll) {
    routetest::writeFile("Stellwerk/Bahnhof.fs",
                         crlf({"001%1234%001", "002%1234%003", "001%1235%001%a", "002%2236%001%Hp0",
                               "001%2236%001%Hp1", "002%1234%004", "001%1234%002", "000%2009%001"}));
    ASSERT_TRUE(start());
    loop();
    EXPECT_EQ(plat::gadgetText(kGadAnzahl), "3");
    std::vector<std::string> shown;
    for (auto it : routeElements(1, 0))
        shown.push_back(std::to_string(it->art) + ":" + std::to_string(it->nummer));
    EXPECT_EQ(shown, (std::vector<std::string>{"1:1", "4:1", "1:2"}));
    chooseRoute(2);
    loop();
    EXPECT_EQ(plat::gadgetText(kGadAnzahl), "2");
    clickGadget(kGadSchreiben);
    EXPECT_EQ(routetest::readFile("Stellwerk/Bahnhof.fs"),
              crlf({"001%1234%001", "001%1235%001%a", "001%1234%002", "002%1234%003", "002%1234%004",
                    "001%2236%001%Hp1", "002%2236%001%Hp0", "000%2009%002"}));
}

// A damaged or hand-made file: what the first write makes of it comes back unchanged at every
// later reopen and write, nothing drifts.
TEST_F(RouteFile, WhatIsWrittenReadsBackUnchanged) {
    routetest::writeFile("Stellwerk/Bahnhof.fs", crlf({"001%1255%001%-1.55",
                                                       "001%1255%001%0.25",
                                                       "001%2255%001%-2",
                                                       "002%1251%  -0.35",
                                                       "003%2008%001%7%  1",
                                                       "004%2000%001%frei",
                                                       "004%2000%002%%  2",
                                                       "005%1236%001%Hp9",
                                                       "006%2004%012%x%1%9%  3",
                                                       "007%1250%  blanks around  ",
                                                       "008%1234%0a1",
                                                       "009%1241%005%A%B",
                                                       "009%2238%002%ange",
                                                       "010%2005%004%Lok%  -3",
                                                       plat::utf8ToCp1252("011%1245%012%Ä%ö%1"),
                                                       "012%2001%009%abbiegend2%2001",
                                                       "012%2000%001%frei%  17",
                                                       "012%3000%002%belegt%  16",
                                                       "013%1245%020%",
                                                       "013%1245%021%3",
                                                       "013%1245%022%3%x% 1",
                                                       "014%2005%004%ABCDEFGHIJKL%3",
                                                       "015%2005%000%Lokname_zu_lang%  4",
                                                       "000%2009%004"}));
    ASSERT_TRUE(start());
    clickGadget(kGadSchreiben);
    const std::string first = routetest::readFile("Stellwerk/Bahnhof.fs");
    EXPECT_NE(first.find("001%1255%001%-1.6\r\n001%1255%001%0.3\r\n"), std::string::npos) << first;
    // A loco row's name, "%", blanks and row share 15 characters: a long name keeps its row.
    EXPECT_NE(first.find("014%2005%004%ABCDEFGHIJKL% 3\r\n"), std::string::npos) << first;
    // A name that fills the 15 characters keeps its row after it, as the line gave it.
    EXPECT_NE(first.find("015%2005%000%Lokname_zu_lang%  4\r\n"), std::string::npos) << first;
    // Rows outside 1 to 16, which no program shows or uses, are not written; row 16 is.
    EXPECT_EQ(first.find("012%200"), std::string::npos) << first;
    EXPECT_NE(first.find("012%3000%002%belegt%  16\r\n"), std::string::npos) << first;
    // An SX value whose bus is no digit gets bus 1, its letters counted as letters.
    EXPECT_NE(first.find(plat::utf8ToCp1252("011%1245%012%Ä%1%1\r\n")), std::string::npos) << first;
    EXPECT_NE(first.find("013%1245%020%0%1\r\n013%1245%021%3%1\r\n013%1245%022%3%1%\r\n"), std::string::npos)
        << first;
    for (int round = 0; round < 2; ++round) {
        discardAllRoutes();
        FahrstrassenDateiLesenPr();
        clickGadget(kGadSchreiben);
        EXPECT_EQ(routetest::readFile("Stellwerk/Bahnhof.fs"), first) << round;
    }
}

// A route file that is there but does not open is said when the layout is opened: the editor
// shows no routes that are not the file's without a word. A layout without one has none yet.
TEST_F(RouteFile, ARouteFileThatDoesNotOpenIsSaidAMissingOneIsNot) {
    std::filesystem::remove("Stellwerk/Bahnhof.fs");
    std::filesystem::create_directory("Stellwerk/Bahnhof.fs");
    ASSERT_TRUE(start());
    ASSERT_FALSE(fsText(400).empty());
    EXPECT_EQ(messagesContaining(fsText(400)), 1);
    EXPECT_TRUE(AktivierungsListe.empty());
    std::filesystem::copy_file("Stellwerk/Bahnhof.bws", "Stellwerk/Zweit.bws");
    openFile_ = folder_ + "/Stellwerk/Zweit.bws";
    chooseMenu(kMenuOeffnen);
    EXPECT_EQ(GleisbildDateiName, "Stellwerk\\Zweit.bws");
    EXPECT_EQ(messagesContaining(fsText(400)), 1);
}

// A route of more than the list's 64 rows (a file can hold one) is said, and its form is still
// its own: its name and count stand in their fields, so typing changes its name, no other's.
TEST_F(RouteFile, ARouteBeyondTheListsRowsKeepsItsOwnForm) {
    std::vector<std::string> lines = {"001%1250%Lang", "002%1250%Zwei", "002%1234%001"};
    for (int i = 0; i < 65; ++i) lines.push_back("001%1236%001%Hp1");
    lines.push_back("000%2009%001");
    routetest::writeFile("Stellwerk/Bahnhof.fs", crlf(lines));
    ASSERT_TRUE(start());
    // Shown at start, then again after another route.
    for (const int route : {1, 2, 1}) {
        if (route != AngezeigteFahrstrasse) {
            chooseRoute(route);
            loop();
        }
        EXPECT_EQ(plat::gadgetText(kGadName), route == 1 ? "Lang" : "Zwei") << route;
        EXPECT_EQ(plat::gadgetText(kGadAnzahl), route == 1 ? "65" : "1") << route;
    }
    EXPECT_GE(messagesContaining("64"), 2);
    QWidget* name = plat::gadgetWidget(kGadName);
    name->setFocus();
    static_cast<QLineEdit*>(name)->end(false);
    typeInto(name, "e");
    loop();
    EXPECT_EQ(FahrstrasseTabelle[1].name, "Lange");
    EXPECT_EQ(FahrstrasseTabelle[2].name, "Zwei");
}

// What the user edits in the route window - a name with letters of the file's code page, a
// delay, the Rangierblock switch, an element, a state row - is what the window shows again once
// the file is written and the layout opened anew.
TEST_F(RouteFile, EditsSurviveWritingAndReopening) {
    ASSERT_TRUE(start());
    chooseRoute(7);
    loop();
    type(kGadName, "Ärger über Gleis ß");
    loop();
    QTest::keyClick(static_cast<QSpinBox*>(plat::gadgetWidget(kGadVerzoegerung)), Qt::Key_Up);
    loop();
    clickGadget(kGadRangierblock);
    dialog = [](int) {
        type(kGadFeld1, "3,5");
        clickWidget(kGadOk);
    };
    chooseMenu(kMenuPause);
    dialog = [](int) {
        type(kGadFeld1, "2");
        clickWidget(kGadOk);
    };
    auto* rowCombo = static_cast<QComboBox*>(plat::gadgetWidget(kGadZeileAktErste + 4));
    rowCombo->setCurrentIndex(0);
    emit rowCombo->activated(0);
    loop();
    // The form as showing the route fills it (a row just entered reads a blank shorter).
    chooseRoute(6);
    loop();
    chooseRoute(7);
    loop();
    auto form = [] {
        std::vector<std::string> f = {plat::gadgetText(kGadName), plat::gadgetText(kGadVerzoegerung),
                                      std::to_string(plat::gadgetState(kGadRangierblock)),
                                      plat::gadgetText(kGadAnzahl)};
        for (int i = 0; i < plat::countGadgetItems(kGadListeAkt); ++i)
            for (int c = 0; c < 3; ++c) f.push_back(plat::gadgetItemText(kGadListeAkt, i, c));
        for (int i = 0; i < 16; ++i) f.push_back(plat::gadgetText(kGadZeileAktErste + i));
        return f;
    };
    const std::vector<std::string> edited = form();
    ASSERT_EQ(edited[0], "Ärger über Gleis ß");
    ASSERT_EQ(edited[3], "1");
    ASSERT_FALSE(edited[edited.size() - 12].empty());  // row 5
    clickGadget(kGadSchreiben);
    openFile_ = folder_ + "/Stellwerk/Bahnhof.bws";
    chooseMenu(kMenuOeffnen);
    chooseRoute(7);
    loop();
    EXPECT_EQ(form(), edited);
}

TEST_F(RouteFile, AFileThatCannotBeWrittenIsReportedAndNothingLooksDone) {
    ASSERT_TRUE(start());
    // A folder where the route file should be: no file can replace it.
    std::filesystem::remove("Stellwerk/Bahnhof.fs");
    std::filesystem::create_directory("Stellwerk/Bahnhof.fs");
    routetest::writeFile("Stellwerk/Bahnhof.fs/inhalt", "x");
    FahrstrasseTabelle[1].name = "Neu";
    FahrstrassenGeaendert = true;
    EXPECT_FALSE(FahrstrassenDateiSchreibenPr());
    EXPECT_EQ(messagesContaining(fsText(392)), 1);
    EXPECT_TRUE(FahrstrassenGeaendert);
    EXPECT_EQ(routetest::readFile("Stellwerk/Bahnhof.fs/inhalt"), "x");
}

// With no layout loaded there is no route file to write: the write button says so.
TEST_F(RouteFile, WritingWithoutALayoutIsReported) {
    std::filesystem::remove("Stellwerk/Bahnhof.bws");
    ASSERT_TRUE(start());
    ASSERT_EQ(plat::trimBlanks(GleisbildDateiName), "");
    FahrstrassenGeaendert = true;
    clickGadget(kGadSchreiben);
    EXPECT_EQ(messagesContaining(fsText(394)), 1);
    EXPECT_TRUE(FahrstrassenGeaendert);
}

TEST_F(RouteFile, ANewRouteFileGoesIntoTheLayoutFolderAndAnOldOneKeepsItsName) {
    std::filesystem::rename("Stellwerk/Bahnhof.fs", "Stellwerk/bahnhof.Fs");
    ASSERT_TRUE(start());
    EXPECT_EQ(FahrstrasseTabelle[1].name, "Einfahrt Gleis 1");
    ASSERT_TRUE(FahrstrassenDateiSchreibenPr());
    EXPECT_TRUE(std::filesystem::exists("Stellwerk/bahnhof.Fs"));
    EXPECT_FALSE(std::filesystem::exists("Stellwerk/BAHNHOF.FS"));
    EXPECT_TRUE(std::filesystem::exists("Stellwerk/bahnhof_Sicherung.FS"));
    std::filesystem::remove("Stellwerk/bahnhof.Fs");
    ASSERT_TRUE(FahrstrassenDateiSchreibenPr());
    EXPECT_TRUE(std::filesystem::exists("Stellwerk/BAHNHOF.FS"));
    EXPECT_FALSE(std::filesystem::exists("STELLWERK"));
}

// The route file beside a diagram is named from the diagram's file name alone: a folder whose
// name holds ".bws" stays as it is.
TEST_F(RouteFile, TheRouteFileBesideADiagramInAFolderNamedLikeOneIsFound) {
    ASSERT_TRUE(start());
    const std::string ordner = folder_ + "/Stellwerk/hall.bws-files/";
    std::filesystem::create_directory(ordner);
    std::filesystem::copy_file("Stellwerk/Bahnhof.bws", ordner + "Hall.bws");
    std::filesystem::copy_file("Stellwerk/Bahnhof.drm", ordner + "Hall.drm");
    std::filesystem::rename("Stellwerk/Bahnhof.fs", ordner + "Hall.fs");
    openFile_ = ordner + "Hall.bws";
    ASSERT_EQ(GleisbildOeffnenPr(1), 1);
    EXPECT_EQ(FahrstrasseTabelle[1].name, "Einfahrt Gleis 1");
    FahrstrassenGeaendert = true;
    ASSERT_TRUE(FahrstrassenDateiSchreibenPr());
    EXPECT_TRUE(std::filesystem::exists(ordner + "Hall_Sicherung.FS"));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/Stellwerk/Bahnhof.fs"));
}

}  // namespace

RXV_GUI_TEST_MAIN
