// Moving, sorting, deleting and copying routes, printing a route, and the editor's language,
// help, pages and end.
#include <cstdio>

#include "common/language.h"
#include "layout/pages.h"
#include "layout/route_reader.h"
#include "platform/utf8_text.h"
#include "tests/route_editor/route_editor_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/unreadable_file.h"

using routetest::RouteEditorTest;

namespace {

class RouteOperations : public RouteEditorTest {
  protected:
    static std::vector<std::string> elements(int route, int tab) {
        std::vector<std::string> out;
        for (auto it : routeElements(route, tab))
            out.push_back(std::to_string(it->art) + ":" + std::to_string(it->nummer) + "=" + it->wert);
        return out;
    }
    static void add(int route, int tab, int kind, int number, const std::string& value) {
        std::list<FahrstrassenElementDaten>& list = elementList(tab);
        FahrstrassenElementDaten e;
        e.fahrstrasse = static_cast<int16_t>(route), e.art = static_cast<int16_t>(kind), e.nummer = number,
        e.wert = value;
        const auto els = routeElements(route, tab);
        if (els.empty()) {
            const auto it = list.insert(list.end(), e);
            ListRef<FahrstrassenElementDaten>& first = firstElementRef(route, tab);
            first.it = it;
            first.gesetzt = true;
        } else {
            list.insert(std::next(els.back()), e);
        }
    }
    void select(int rowIndex) {
        QTreeWidget* t = static_cast<QTreeWidget*>(plat::gadgetWidget(kGadListeAkt));
        ASSERT_NE(t, nullptr);
        QTreeWidgetItem* it = t->topLevelItem(rowIndex);
        ASSERT_NE(it, nullptr);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->visualItemRect(it).center());
        loop();
    }
    static std::string run(const std::string& command) {
        std::string out;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
            pclose(p);
        }
        return out;
    }
};

TEST_F(RouteOperations, MoveSortAndDeleteOnTheShownRoute) {
    ASSERT_TRUE(start());
    chooseRoute(8);
    loop();
    add(8, 0, ObjektTypSignal, 3, "1");
    add(8, 0, ObjektTypBlock, 4, "");
    add(8, 0, ObjektTypSound, 0, "pfiff.wav");
    add(8, 0, ObjektTypWeiche, 2, "0");
    chooseRoute(8);
    loop();
    struct Case {
        const char* what;
        int row;     // selected row, -1 none
        int button;  // gadget clicked
        std::vector<std::string> after;
        int selectedAfter;  // -2: not looked at
    };
    const std::vector<std::string> start = {"7:3=1", "1:4=", "34:0=pfiff.wav", "4:2=0"};
    const Case cases[] = {
        {"first up", 0, kGadHoch, start, -1},
        {"last down", 3, kGadRunter, start, 3},
        {"empty row down", 10, kGadRunter, start, -2},
        {"second up", 1, kGadHoch, {"1:4=", "7:3=1", "34:0=pfiff.wav", "4:2=0"}, 0},
        {"first down", 0, kGadRunter, {"7:3=1", "1:4=", "34:0=pfiff.wav", "4:2=0"}, 1},
        {"sort", -1, kGadSortieren, {"1:4=", "4:2=0", "7:3=1", "34:0=pfiff.wav"}, -2},
        {"delete first", 0, kGadElementLoeschen, {"4:2=0", "7:3=1", "34:0=pfiff.wav"}, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.row >= 0) select(c.row);
        FahrstrassenGeaendert = false;
        const std::vector<std::string> before = elements(8, 0);
        clickGadget(c.button);
        EXPECT_EQ(elements(8, 0), c.after);
        if (c.selectedAfter != -2) {
            // The route is shown again with the moved row selected, or none after the first.
            EXPECT_EQ(AusgewaehlteZeile, c.selectedAfter);
            EXPECT_EQ(plat::gadgetState(kGadListeAkt), c.selectedAfter);
            EXPECT_EQ(FahrstrassenGeaendert, elements(8, 0) != before);
        }
    }
    // The first reference follows the deletion; name and delay stay.
    EXPECT_EQ(FahrstrasseTabelle[8].ersteAktivierung->art, ObjektTypWeiche);
    // No row selected: delete says so and deletes nothing.
    AusgewaehlteZeile = -1;
    clickGadget(kGadElementLoeschen);
    EXPECT_EQ(messagesContaining(fsText(122)), 1);
    EXPECT_EQ(elements(8, 0).size(), 3u);
    // The delete dialog: 869 off keeps the deactivation list.
    add(8, 1, ObjektTypSignal, 3, "0");
    dialog = [](int window) {
        EXPECT_EQ(window, kLoeschFenster);
        clickWidget(kGadLoeschAkt + 1);
        clickWidget(kGadLoeschJa);
    };
    FahrstrasseTabelle[8].name = "Acht";
    clickGadget(kGadFahrstrasseLoeschen);
    EXPECT_TRUE(elements(8, 0).empty());
    EXPECT_EQ(elements(8, 1).size(), 1u);
    EXPECT_EQ(FahrstrasseTabelle[8].name, "");
}

// A route chosen without activation elements shows the empty form, on the deactivation tab too:
// its empty rows move and delete nothing, though the route has deactivation elements (deleting
// says that no element is chosen).
TEST_F(RouteOperations, TheEmptyFormsRowsTakeNoElement) {
    ASSERT_TRUE(start());
    add(7, 1, ObjektTypSignal, 3, "0");
    add(7, 1, ObjektTypSignal, 4, "1");
    chooseTab(1);
    chooseRoute(7);
    loop();
    ASSERT_EQ(plat::gadgetText(kGadAnzahl), "");
    for (const int button : {kGadRunter, kGadElementLoeschen}) {
        QTreeWidget* t = static_cast<QTreeWidget*>(plat::gadgetWidget(kGadListeDeakt));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier,
                          t->visualItemRect(t->topLevelItem(0)).center());
        loop();
        clickGadget(button);
        EXPECT_EQ(elements(7, 1), (std::vector<std::string>{"7:3=0", "7:4=1"})) << button;
    }
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].text, fsText(122));
}

// A row chosen, then the language switched or the other tab looked at: the row moved is the
// one the list shows chosen, and with none shown nothing moves and the route stays unchanged.
TEST_F(RouteOperations, MoveTakesOnlyTheRowTheListShowsChosen) {
    ASSERT_TRUE(start());
    add(8, 0, ObjektTypSignal, 3, "1");
    add(8, 0, ObjektTypBlock, 4, "");
    add(8, 0, ObjektTypWeiche, 2, "0");
    chooseRoute(8);
    loop();
    struct Case {
        const char* what;
        std::function<void()> act;
        int shownAfter;  // the row the list shows chosen afterwards, -1 none
    };
    const Case cases[] = {
        {"language switch", [this] { chooseMenu(kMenuSpracheErste + 1); }, 1},
        {"other tab and back",
         [this] {
             chooseTab(1);
             chooseTab(0);
         },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        select(1);
        ASSERT_EQ(plat::gadgetState(kGadListeAkt), 1);
        c.act();
        ASSERT_EQ(aktuelleFahrstrasse(), 8);
        ASSERT_EQ(aktuellerTab(), 0);
        EXPECT_EQ(plat::gadgetState(kGadListeAkt), c.shownAfter);
        const std::vector<std::string> before = elements(8, 0);
        FahrstrassenGeaendert = false;
        clickGadget(kGadRunter);
        std::vector<std::string> expected = before;
        if (c.shownAfter >= 0) std::swap(expected[c.shownAfter], expected[c.shownAfter + 1]);
        EXPECT_EQ(elements(8, 0), expected);
        EXPECT_EQ(FahrstrassenGeaendert, c.shownAfter >= 0);
        // Back to the start's order and language for the next case.
        if (c.shownAfter >= 0) std::swap(*routeElements(8, 0)[1], *routeElements(8, 0)[2]);
        if (Sprache != 1) chooseMenu(kMenuSpracheErste);
        chooseRoute(8);
        loop();
    }
}

// Deleting every route first gives a display shown with the route's value its own text back.
TEST_F(RouteOperations, DeletingAllRoutesKeepsADisplaysOwnText) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(displayInCapacity(3));
    VAnzeigeTabelle[3].zweiterText = "Eigen";
    add(8, 0, ObjektTypVAnzeige, 3, "Route");
    chooseRoute(8);
    loop();
    ASSERT_EQ(VAnzeigeTabelle[3].zweiterText, "Route");
    chooseMenu(kGadFahrstrasseLoeschen);
    EXPECT_TRUE(AktivierungsListe.empty());
    EXPECT_EQ(VAnzeigeTabelle[3].zweiterText, "Eigen");
    // A route shown again after that stores the display's own text anew.
    add(8, 0, ObjektTypVAnzeige, 3, "Neu");
    chooseRoute(8);
    loop();
    EXPECT_EQ(VAnzeigeTabelle[3].zweiterText, "Neu");
    ElementNormalZeichnenPr(ObjektTypVAnzeige, 3);
    EXPECT_EQ(VAnzeigeTabelle[3].zweiterText, "Eigen");
}

TEST_F(RouteOperations, CopyingARoute) {
    ASSERT_TRUE(start());
    struct Case {
        const char* what;
        std::string source, target;
        bool copied;
    };
    const Case cases[] = {
        {"source out of range", "0", "7", false},
        {"target out of range", "5", "0", false},
        {"same route", "5", "5", false},
        {"empty source", "9", "7", false},
        // The user types the target only: the source is the route shown, by its number.
        {"5 onto 7", "", "7", true},
    };
    add(7, 1, ObjektTypSignal, 2, "0");  // route 7 has only a deactivation element
    // Route 7 has a state row, put into the list without its first-row reference, of the number
    // route 5's row has: after the copy that number is there once.
    int zeile5 = 0;
    for (const auto& z : AktivierungsZustandsListe)
        if (z.fahrstrasse == 5) zeile5 = z.zeile;
    ASSERT_GT(zeile5, 0);
    FahrstrassenZustandDaten eigene;
    eigene.fahrstrasse = 7, eigene.zeile = static_cast<int16_t>(zeile5), eigene.art = ObjektTypBlock,
    eigene.objekt = 3;
    AktivierungsZustandsListe.push_back(eigene);
    chooseRoute(5);
    loop();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chooseMenu(kMenuKopieren);
        ASSERT_TRUE(plat::windowExists(kKopierFenster));
        if (c.source.empty())
            EXPECT_EQ(plat::gadgetText(kGadQuelle), "5");
        else
            plat::setGadgetText(kGadQuelle, c.source);
        plat::setGadgetText(kGadZiel, c.target);
        clickWidget(460);  // keep route 7's deactivation elements
        clickGadget(kGadKopieren);
        EXPECT_EQ(plat::windowExists(kKopierFenster), !c.copied);
        if (!c.copied) clickGadget(kGadKopierenSchliessen);
        EXPECT_FALSE(plat::windowExists(kKopierFenster));
    }
    EXPECT_EQ(elements(7, 0), elements(5, 0));
    EXPECT_EQ(elements(7, 1), std::vector<std::string>{"7:2=0"});
    EXPECT_EQ(FahrstrasseTabelle[7].name, "Rangieren Ladegleis");
    EXPECT_EQ(FahrstrasseTabelle[7].rangierFlag, 0);
    // Route 5's activation row came along.
    int rows7 = 0;
    for (const auto& z : AktivierungsZustandsListe) rows7 += z.fahrstrasse == 7;
    EXPECT_EQ(rows7, 1);
    EXPECT_EQ(plat::gadgetText(kGadGrosseNummer), "7");
    // The close box of the copy window closes that window only.
    chooseMenu(kMenuKopieren);
    plat::postEvent(plat::Event{plat::EventCloseWindow, kKopierFenster, -1, 0, 0, 0});
    loop();
    EXPECT_FALSE(plat::windowExists(kKopierFenster));
    EXPECT_FALSE(fahrstrasseEnded.load());
}

// State rows entered in this run are copied as rows read from the file are, and the same copy
// gives the same rows after the routes were written and the layout opened again.
TEST_F(RouteOperations, CopyTakesTheStateRowsEnteredInThisRun) {
    ASSERT_TRUE(start());
    const auto rows = [](int route, int tab) {
        std::vector<std::string> out;
        for (const auto& z : stateList(tab))
            if (z.fahrstrasse == route)
                out.push_back(std::to_string(z.zeile) + ":" + std::to_string(z.art) + ":" +
                              std::to_string(z.objekt) + "=" + std::to_string(z.zustand) + "/" +
                              std::to_string(z.sxBit) + "/" + std::to_string(z.sxBus) + "/" + z.lokName);
        std::sort(out.begin(), out.end());
        return out;
    };
    // Route 2 has no state rows in the file: a block row on the activation side, an SX row on the
    // deactivation side, each entered through its row combo and the state dialog.
    chooseRoute(2);
    loop();
    ASSERT_TRUE(rows(2, 0).empty());
    ASSERT_TRUE(rows(2, 1).empty());
    dialog = [](int) {
        type(kGadFeld1, "3");
        clickWidget(kGadOk);
    };
    chooseRowItem(kGadZeileAktErste + 2, 87);
    loop();
    chooseTab(1);
    dialog = [](int) {
        type(kGadFeld1, "12");
        clickWidget(kGadOk);
    };
    chooseRowItem(kGadZeileDeaktErste + 4, 93);
    loop();
    chooseTab(0);
    const std::vector<std::string> activation = rows(2, 0), deactivation = rows(2, 1);
    ASSERT_EQ(activation.size(), 1u);
    ASSERT_EQ(deactivation.size(), 1u);
    // The copy runs from its button, or from Return let go in the copy window.
    bool copyByReturn = false;
    const auto copy = [this, &copyByReturn](int target) {
        chooseRoute(2);
        loop();
        chooseMenu(kMenuKopieren);
        ASSERT_TRUE(plat::windowExists(kKopierFenster));
        type(kGadZiel, std::to_string(target));
        if (copyByReturn)
            QTest::keyClick(plat::gadgetWidget(kGadZiel), Qt::Key_Return);
        else
            clickWidget(kGadKopieren);
        loop();
        ASSERT_FALSE(plat::windowExists(kKopierFenster));
    };
    copy(9);
    EXPECT_EQ(rows(9, 0), activation);
    EXPECT_EQ(rows(9, 1), deactivation);
    // The target shows the copied row in its combo.
    EXPECT_EQ(plat::gadgetText(kGadZeileAktErste + 2), fsText(200) + "003" + fsText(201) + " " + fsText(224));
    // Written, the layout opened again: the same copy onto another route.
    clickGadget(kGadSchreiben);
    openFile_ = folder_ + "/Stellwerk/Bahnhof.bws";
    chooseMenu(kMenuOeffnen);
    ASSERT_EQ(rows(2, 0), activation);
    copyByReturn = true;
    copy(10);
    EXPECT_EQ(rows(10, 0), activation);
    EXPECT_EQ(rows(10, 1), deactivation);
    EXPECT_EQ(rows(9, 0), activation);
}

// The delay spin steps on from the delay it shows, a step at a time; its taking the keyboard
// changes no route's delay.
TEST_F(RouteOperations, TheDelaySpinStepsFromTheDelayShown) {
    ASSERT_TRUE(start());
    QWidget* spin = plat::gadgetWidget(kGadVerzoegerung);
    ASSERT_NE(spin, nullptr);
    ASSERT_EQ(FahrstrasseTabelle[1].verzoegerung, 0);
    spin->setFocus();
    loop();
    plat::setActiveGadget(kGadName);
    loop();
    EXPECT_EQ(FahrstrasseTabelle[1].verzoegerung, 0);
    chooseRoute(3);
    loop();
    ASSERT_EQ(FahrstrasseTabelle[3].verzoegerung, 2);
    spin->setFocus();
    for (const auto& [key, delay] : std::vector<std::pair<Qt::Key, int>>{
             {Qt::Key_Up, 3}, {Qt::Key_Up, 4}, {Qt::Key_Up, 5}, {Qt::Key_Down, 4}}) {
        QTest::keyClick(spin, key);
        loop();
        EXPECT_EQ(FahrstrasseTabelle[3].verzoegerung, delay);
        EXPECT_EQ(plat::gadgetText(kGadVerzoegerung), shownTenths(delay));
    }
}

// After parts of a route or every route were deleted, the form shows what is left: no name or
// delay that the routes no longer have.
TEST_F(RouteOperations, TheFormShowsWhatIsLeftAfterDeleting) {
    ASSERT_TRUE(start());
    chooseRoute(3);
    loop();
    ASSERT_EQ(plat::gadgetText(kGadName), "Ausfahrt Gleis 1");
    dialog = [](int) {
        clickWidget(kGadLoeschAkt);  // the activation list stays
        clickWidget(kGadLoeschJa);
    };
    clickGadget(kGadFahrstrasseLoeschen);
    EXPECT_EQ(FahrstrasseTabelle[3].name, "");
    EXPECT_FALSE(routeElements(3, 0).empty());
    EXPECT_EQ(plat::gadgetText(kGadName), "");
    EXPECT_EQ(plat::gadgetText(kGadVerzoegerung), shownTenths(0));
    chooseRoute(1);
    loop();
    ASSERT_EQ(plat::gadgetText(kGadName), "Einfahrt Gleis 1");
    chooseMenu(kGadFahrstrasseLoeschen);
    ASSERT_TRUE(AktivierungsListe.empty());
    EXPECT_EQ(plat::gadgetText(kGadName), "");
}

TEST_F(RouteOperations, PrintsTheShownRouteToPdf) {
    if (run("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ASSERT_TRUE(start());
    // Route 9: 64 signals and one more, a pause of 1.5 s, a delay of 1.2 s; a deactivation list.
    for (int i = 0; i < 64; ++i) add(9, 0, ObjektTypSignal, 1 + i % 6, std::to_string(i % 4));
    add(9, 0, ObjektTypPause, 1500, "");
    add(9, 1, ObjektTypPause, 1500, "");
    FahrstrasseTabelle[9].verzoegerung = 12;
    FahrstrasseTabelle[9].name = "Neun";
    chooseRoute(9);
    loop();
    const std::string pdf = folder_ + "/route.pdf";
    plat::setPrintToPdf(pdf);
    clickGadget(kGadDrucken);
    ASSERT_EQ(messagesContaining(messageText(331, "009")), 1);
    const std::string text = run("pdftotext -layout '" + pdf + "' -");
    const std::string info = run("pdfinfo '" + pdf + "'");
    EXPECT_NE(text.find("Fahrstraße: 009"), std::string::npos) << text;
    EXPECT_NE(text.find("Neun"), std::string::npos);
    EXPECT_NE(text.find("Verzögerung: 1,2 s"), std::string::npos);
    EXPECT_NE(text.find("Fahrstraße 009/01"), std::string::npos);
    EXPECT_NE(text.find("Fahrstraße 009/64"), std::string::npos);
    EXPECT_EQ(text.find("Fahrstraße 009/65"), std::string::npos);
    EXPECT_NE(text.find("Deaktivierung"), std::string::npos);
    EXPECT_NE(text.find("1,5"), std::string::npos);
    // The activation lines fill more than one page; the deactivation part starts a new one.
    const size_t pages = std::stoul(info.substr(info.find("Pages:") + 6));
    EXPECT_GE(pages, 3u);
    const std::string lastPage = text.substr(text.rfind('\f', text.size() - 2) + 1);
    EXPECT_NE(lastPage.find("Deaktivierung"), std::string::npos);
    EXPECT_EQ(lastPage.find("009/02"), std::string::npos);
    // Ctrl+P prints as well; No to the question prints nothing.
    std::filesystem::remove(pdf);
    yesNo = [](const plat::RequesterCall&) { return plat::IdNo; };
    QTest::keyClick(plat::windowWidget(kFahrstrasseFenster), Qt::Key_P, Qt::ControlModifier);
    loop();
    EXPECT_EQ(messagesContaining(messageText(331, "009")), 2);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// A route with a deactivation list only: its part starts below the page title, not over it.
TEST_F(RouteOperations, ADeactivationPartAloneStartsBelowThePageTitle) {
    if (run("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ASSERT_TRUE(start());
    add(12, 1, ObjektTypPause, 1500, "");
    chooseRoute(12);
    loop();
    const std::string pdf = folder_ + "/route.pdf";
    plat::setPrintToPdf(pdf);
    clickGadget(kGadDrucken);
    // The top of the first word `word` on the page, and its bottom.
    const std::string boxes = run("pdftotext -bbox '" + pdf + "' -");
    auto span = [&boxes](const std::string& word) {
        const size_t end = boxes.find(">" + word + "</word>");
        if (end == std::string::npos) return std::pair<double, double>{-1, -1};
        const size_t start = boxes.rfind("<word", end);
        const std::string tag = boxes.substr(start, end - start);
        auto value = [&tag](const std::string& key) {
            const size_t p = tag.find(key + "=\"");
            return p == std::string::npos ? -1.0 : std::stod(tag.substr(p + key.size() + 2));
        };
        return std::pair<double, double>{value("yMin"), value("yMax")};
    };
    const auto titel = span("Stellwerk:");
    const auto teil = span("Deaktivierung");
    ASSERT_GE(titel.first, 0) << boxes;
    ASSERT_GE(teil.first, 0) << boxes;
    EXPECT_GT(teil.first, titel.second);
}

TEST_F(RouteOperations, TheLanguageSwitchReachesThePageFieldOfTheDiagramWindow) {
    ASSERT_TRUE(start());
    QTest::keyClick(plat::windowWidget(kDiagrammFenster), Qt::Key_3, Qt::AltModifier);
    loop();
    EXPECT_EQ(plat::statusBarText(kDiagrammStatus, 0), "Seite 3 von 25");
    chooseMenu(kMenuSpracheErste + 1);
    EXPECT_EQ(plat::statusBarText(kDiagrammStatus, 0), "Page 3 of 25");
}

TEST_F(RouteOperations, LanguageHelpPagesAndEnd) {
    ASSERT_TRUE(start());
    EXPECT_EQ(fsText(17), "Fahrstraße");
    // F1 opens the help file of the language; English rebuilds window 61 on the route shown.
    std::filesystem::create_directory("Help");
    routetest::writeFile("Help/ElvorantV3.chm", "chm");
    QTest::keyClick(plat::windowWidget(kFahrstrasseFenster), Qt::Key_F1);
    loop();
    ASSERT_EQ(helpOpened_.size(), 1u);
    EXPECT_NE(helpOpened_[0].find("ElvorantV3.chm"), std::string::npos);
    chooseMenu(kMenuSpracheErste + 1);
    EXPECT_EQ(fsText(17), "Route");
    EXPECT_EQ(plat::gadgetText(kGadSchreiben), "Write");
    EXPECT_TRUE(plat::menuItemState(kHauptMenue, kMenuSpracheErste + 1));
    // Alt+3 shows page 3.
    QTest::keyClick(plat::windowWidget(kDiagrammFenster), Qt::Key_3, Qt::AltModifier);
    loop();
    EXPECT_EQ(plat::statusBarText(kDiagrammStatus, 0), "Page 3 of 25");
    // Ending with unwritten changes asks; No stays, Yes ends, writes the preferences and
    // starts the launcher.
    FahrstrassenGeaendert = true;
    yesNo = [](const plat::RequesterCall&) { return plat::IdNo; };
    clickGadget(kGadEnde);
    EXPECT_EQ(ends_, 0);
    EXPECT_EQ(messagesContaining(fsText(390)), 1);
    yesNo = [](const plat::RequesterCall&) { return plat::IdYes; };
    clickGadget(kGadEnde);
    EXPECT_EQ(ends_, 1);
    EXPECT_TRUE(fahrstrasseEnded.load());
    EXPECT_NE(routetest::readFile("RX_PREF_Elvorant_Client_V3.pref").find("Sprache = 2"), std::string::npos);
    // Numbers only: the file stays cp1252, without the byte-order mark.
    EXPECT_EQ(routetest::readFile("RX_PREF_Elvorant_Client_V3.pref").rfind("[Sprache]\r\n", 0), 0u);
}

// A language chosen whose file is there but cannot be read: the error is shown and the editor
// keeps the language it had, its texts, and that language stored at the end.
TEST_F(RouteOperations, AnUnreadableLanguageFileKeepsTheLanguage) {
    ASSERT_TRUE(start());
    ASSERT_EQ(Sprache, 1);
    const std::string schreiben = plat::gadgetText(kGadSchreiben);
    testfiles::makeUnreadable(FsSprachDateien[2]);
    chooseMenu(kMenuSpracheErste + 1);
    EXPECT_EQ(messagesContaining("Language file not found: " + FsSprachDateien[2]), 1);
    EXPECT_EQ(Sprache, 1);
    EXPECT_EQ(fsText(17), "Fahrstraße");
    EXPECT_EQ(plat::gadgetText(kGadSchreiben), schreiben);
    EXPECT_TRUE(plat::menuItemState(kHauptMenue, kMenuSpracheErste));
    EXPECT_FALSE(plat::menuItemState(kHauptMenue, kMenuSpracheErste + 1));
    clickGadget(kGadEnde);
    ASSERT_EQ(ends_, 1);
    EXPECT_NE(routetest::readFile("RX_PREF_Elvorant_Client_V3.pref").find("Sprache = 1\r\n"),
              std::string::npos);
}

TEST_F(RouteOperations, BadInputIsSkipped) {
    // Language lines outside 0..400 and short lines, a damaged route file: skipped.
    routetest::writeFile("Elvorant_V4.Lang_DE",
                         "0017,Fahrstra\xDF"
                         "e\r\n0401,zu hoch\r\n-001,negativ\r\n99999999999,riesig\r\n"
                         "12\r\n\r\n,\r\n");
    std::filesystem::copy_file(std::string(RXV_FIXTURES_DIR) + "/route_file_short_lines.fs",
                               "Stellwerk/Bahnhof.fs", std::filesystem::copy_options::overwrite_existing);
    routetest::writeFile("Stellwerk/Bahnhof.fs",
                         routetest::readFile("Stellwerk/Bahnhof.fs") +
                             "001%9999%001%x\r\n001%1236%001%Hp7\r\n001%2002%001%hp9%  99\r\n");
    ASSERT_TRUE(start());
    EXPECT_EQ(fsText(17), "Fahrstraße");
    EXPECT_EQ(fsText(400), "");
    EXPECT_TRUE(plat::windowExists(kFahrstrasseFenster));
    for (int r = 1; r <= 9; ++r) {
        chooseRoute(r);
        loop();
    }
    clickGadget(kGadSchreiben);
    EXPECT_FALSE(fahrstrasseEnded.load());
}

TEST_F(RouteOperations, MenuThreeOpensAnotherLayoutAndDropsTheOldRoutes) {
    ASSERT_TRUE(start());
    std::filesystem::copy_file("Stellwerk/Bahnhof.bws", "Stellwerk/Zweit.bws");
    openFile_ = folder_ + "/Stellwerk/Zweit.bws";
    chooseMenu(kMenuOeffnen);
    EXPECT_EQ(GleisbildDateiName, "Stellwerk\\Zweit.bws");
    EXPECT_TRUE(AktivierungsListe.empty());
    EXPECT_EQ(FahrstrasseTabelle[1].name, "");
    EXPECT_EQ(plat::gadgetText(kGadAnzahl), "0");
}

// A cancelled requester keeps the layout, its routes and the question before they are lost.
TEST_F(RouteOperations, MenuThreeCancelledKeepsTheLayoutAndItsRoutes) {
    ASSERT_TRUE(start());
    const std::string name = FahrstrasseTabelle[1].name;
    const size_t elemente = AktivierungsListe.size();
    ASSERT_GT(elemente, 0u);
    FahrstrassenGeaendert = true;
    openFile_ = "";
    chooseMenu(kMenuOeffnen);
    EXPECT_EQ(GleisbildDateiName, "Stellwerk\\Bahnhof.bws");
    EXPECT_EQ(AktivierungsListe.size(), elemente);
    EXPECT_EQ(FahrstrasseTabelle[1].name, name);
    EXPECT_TRUE(FahrstrassenGeaendert);
}

// The close boxes of the copy window and the diagram window close only that window; the
// route window's close box ends the program, asking first while routes are unwritten.
TEST_F(RouteOperations, CloseBoxesOfTheCopyAndDiagramWindowsCloseOnlyThem) {
    ASSERT_TRUE(start());
    FahrstrassenGeaendert = true;
    chooseMenu(kMenuKopieren);
    ASSERT_TRUE(plat::windowExists(kKopierFenster));
    plat::windowWidget(kKopierFenster)->close();
    loop();
    EXPECT_FALSE(plat::windowExists(kKopierFenster));
    plat::windowWidget(kDiagrammFenster)->close();
    loop();
    EXPECT_FALSE(plat::windowVisible(kDiagrammFenster));
    EXPECT_TRUE(plat::windowVisible(kFahrstrasseFenster));
    EXPECT_EQ(ends_, 0);
    EXPECT_TRUE(calls_.empty());
    // The menu shows the diagram again, so objects can be clicked once more.
    chooseMenu(kMenuGleisbildZeigen);
    EXPECT_TRUE(plat::windowVisible(kDiagrammFenster));
    yesNo = [](const plat::RequesterCall&) { return plat::IdNo; };
    plat::windowWidget(kFahrstrasseFenster)->close();
    loop();
    EXPECT_EQ(ends_, 0);
    EXPECT_EQ(messagesContaining(fsText(390)), 1);
    yesNo = [](const plat::RequesterCall&) { return plat::IdYes; };
    plat::windowWidget(kFahrstrasseFenster)->close();
    loop();
    EXPECT_EQ(ends_, 1);
}

// A name longer than the file keeps is not taken; writing says in the status line what it wrote,
// and the name reads back whole.
TEST_F(RouteOperations, NameFieldHoldsWhatTheFileKeepsAndWritingIsSaid) {
    ASSERT_TRUE(start());
    const int r = aktuelleFahrstrasse();
    ASSERT_GE(r, 1);
    QLineEdit* edit = qobject_cast<QLineEdit*>(plat::gadgetWidget(kGadName));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString(60, QChar('N')));
    loop();
    EXPECT_EQ(FahrstrasseTabelle[r].name, std::string(50, 'N'));
    chooseMenu(kGadSchreiben);
    const std::string status = plat::statusBarText(kDiagrammStatus, 1);
    EXPECT_EQ(status.rfind(fsText(kTextGeschrieben) + " Bahnhof.fs, ", 0), 0u) << status;
    EXPECT_NE(status.find(" " + fsText(kTextFahrstrassen)), std::string::npos) << status;
    EXPECT_TRUE(calls_.empty());
    // With the diagram window closed by its close box, the route window says it.
    plat::windowWidget(kDiagrammFenster)->close();
    loop();
    ASSERT_FALSE(plat::windowVisible(kDiagrammFenster));
    chooseMenu(kGadSchreiben);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].text, status);
    EXPECT_EQ(calls_[0].title, fsText(55));
    FahrstrassenDateiLesenPr();
    EXPECT_EQ(FahrstrasseTabelle[r].name, std::string(50, 'N'));
}

// A diagram image that cannot be made is reported; the editor runs on without it and the
// routes can still be shown, edited and written.
TEST_F(RouteOperations, WithoutADiagramImageTheEditorRunsOn) {
    ASSERT_TRUE(start());
    plat::freeImage(kDiagramImage);
    SeitenLayoutTabelle[SeitenLayout].breite = 0;
    openFile_ = folder_ + "/Stellwerk/Bahnhof.bws";
    chooseMenu(kMenuOeffnen);
    EXPECT_EQ(messagesContaining("Error-LE: "), 1);
    EXPECT_FALSE(plat::imageExists(kDiagramImage));
    EXPECT_FALSE(fahrstrasseEnded.load());
    chooseRoute(1);
    loop();
    EXPECT_EQ(plat::gadgetText(kGadAnzahl), std::to_string(routeElements(1, 0).size()));
    add(1, 0, ObjektTypPause, 1500, "");
    FahrstrasseAnzeigenPr(1);
    ElementNormalZeichnenPr(ObjektTypWeiche, 1);
    BildNeuZeichnenPr();
    clickGadget(kGadSchreiben);
    EXPECT_NE(routetest::readFile("Stellwerk/Bahnhof.fs").find("001%1255%001%1.5"), std::string::npos);
}

// Route 3 chosen in the route list and renamed, then chosen again and the box entered with the
// keys: the route box shows the route's number, never the end of the list item's name.
TEST_F(RouteOperations, RouteChosenFromTheListAndRenamedShowsItsNumber) {
    ASSERT_TRUE(start());
    auto* combo = static_cast<QComboBox*>(plat::gadgetWidget(kGadFahrstrasse));
    ASSERT_NE(combo, nullptr);
    QLineEdit* box = combo->lineEdit();
    QLineEdit* name = qobject_cast<QLineEdit*>(plat::gadgetWidget(kGadName));
    ASSERT_NE(name, nullptr);
    const auto chooseThird = [this, combo] {
        QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView* view = combo->view();
        ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }, 30000));
        QTest::keyClick(view, Qt::Key_Home);
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }, 30000));
        loop();
        ASSERT_EQ(aktuelleFahrstrasse(), 3);
    };
    // What the box shows starts with the number: its whole text fits, or it is shown from its start.
    const auto showsNumber = [box] {
        const bool fits = box->fontMetrics().horizontalAdvance(box->text()) <= box->width();
        return box->text().startsWith("3") && (fits || box->cursorPosition() == 0);
    };
    chooseThird();
    EXPECT_TRUE(showsNumber()) << box->text().toStdString();
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, " neu");
    loop();
    EXPECT_EQ(FahrstrasseTabelle[3].name, "Ausfahrt Gleis 1 neu");
    EXPECT_EQ(plat::gadgetText(kGadGrosseNummer), "3");
    EXPECT_TRUE(showsNumber()) << box->text().toStdString();
    chooseThird();
    EXPECT_TRUE(showsNumber()) << box->text().toStdString();
    // Back from the name field into the box with Shift+Tab.
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Backtab, Qt::ShiftModifier);
    loop();
    EXPECT_TRUE(showsNumber()) << box->text().toStdString();
    EXPECT_EQ(plat::gadgetText(kGadGrosseNummer), "3");
}

}  // namespace

RXV_GUI_TEST_MAIN

namespace {

// The sweep of the fields with a maximum length that the route editor fills: each, filled with
// the longest value the editor keeps for it, reads back whole: the name field with a name of the
// 50 characters the route file keeps, the copy window's source with the route shown (999).
TEST_F(RouteOperations, FieldsTheEditorFillsReadBackWhole) {
    ASSERT_TRUE(start());
    const std::string longest =
        std::string(44, 'N') + "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xE2\x82\xAC" + "Ende!";
    ASSERT_EQ(plat::utf8Length(longest), 54u);
    const std::string name = plat::utf8Left(longest, 50);
    add(999, 0, ObjektTypBlock, 4, "");
    FahrstrasseTabelle[999].name = name;
    chooseRoute(999);
    loop();
    EXPECT_EQ(plat::gadgetText(kGadName), name);
    chooseMenu(kMenuKopieren);
    ASSERT_TRUE(plat::windowExists(kKopierFenster));
    EXPECT_EQ(plat::gadgetText(kGadQuelle), "999");
    clickGadget(kGadKopierenSchliessen);
}

}  // namespace
