// Editing routes on the diagram: the hit test, the state dialog in element and row mode, the
// click lock, the turnout markers of a block and removing elements.
#include <QImage>
#include <QRect>
#include <QTimer>
#include <algorithm>

#include "layout/draw_settings.h"
#include "platform/clock.h"
#include "platform/gui_test_access.h"
#include "platform/text.h"
#include "tests/route_editor/route_editor_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/held_clock.h"

using routetest::RouteEditorTest;

namespace {

class RouteEditing : public RouteEditorTest {
  protected:
    static std::vector<std::string> elements(int route, int tab) {
        std::vector<std::string> out;
        for (auto it : routeElements(route, tab))
            out.push_back(std::to_string(it->art) + ":" + std::to_string(it->nummer) + "=" + it->wert);
        return out;
    }
    static QImage region(int x, int y, int w, int h) {
        return plat::imageCopyRect(kDiagramImage, QRect(x, y, w, h));
    }
};

TEST_F(RouteEditing, SignalAddedByClickRemovedAgainAndClickLock) {
    // The clock stands still but for the half seconds the test lets pass, however busy the machine.
    const testclock::HeldClock held;
    ASSERT_TRUE(start());
    chooseRoute(7);
    loop();
    const SignalCell& c = SignalZellenListe[static_cast<size_t>(SignalTabelle[2].ersteZelle) - 1];
    ASSERT_EQ(GleisbildZellenTabelle[c.x / 5][c.y / 5].art, ObjektTypSignal);
    const QImage before = region(c.x - 20, c.y - 20, 40, 40);
    dialog = [](int window) {
        ASSERT_EQ(window, kZustandFenster);
        EXPECT_EQ(plat::windowTitle(kZustandFenster), fsText(118));
        EXPECT_EQ(plat::gadgetText(kGadFeld1), "2");
        EXPECT_FALSE(plat::gadgetEnabled(kGadFeld1));
        EXPECT_EQ(plat::gadgetText(kGadFeld2), "S2");
        clickWidget(kGadOption1 + 2);
        clickWidget(kGadOk);
    };
    clickDiagram(c.x, c.y);
    EXPECT_EQ(elements(7, 0), std::vector<std::string>{"7:2=2"});
    EXPECT_EQ(row(kGadListeAkt, 0), "Signal|   002\\S2|Hp2|       007/01");
    EXPECT_FALSE(plat::windowExists(kZustandFenster));
    const QImage marked = region(c.x - 20, c.y - 20, 40, 40);
    // Within 500 ms a second click does nothing.
    clickDiagram(c.x, c.y);
    EXPECT_EQ(dialogs_.size(), 1u);
    EXPECT_TRUE(calls_.empty());
    // Later it asks to remove the signal; No keeps it, Yes removes it.
    plat::advanceManualClock(520);
    yesNo = [](const plat::RequesterCall&) { return plat::IdNo; };
    clickDiagram(c.x, c.y);
    ASSERT_EQ(messagesContaining(messageText(336, "002", "007     ")), 1);
    EXPECT_EQ(elements(7, 0).size(), 1u);
    plat::advanceManualClock(520);
    yesNo = [](const plat::RequesterCall&) { return plat::IdYes; };
    clickDiagram(c.x, c.y);
    EXPECT_TRUE(elements(7, 0).empty());
    EXPECT_EQ(plat::gadgetText(kGadAnzahl), "0");
    const QImage unmarked = region(c.x - 20, c.y - 20, 40, 40);
    EXPECT_NE(unmarked, marked);
    // The unmarked drawing: the signal in aspect 6.
    SignalTabelle[2].bild = 0;
    ElementNormalZeichnenPr(ObjektTypSignal, 2);
    EXPECT_EQ(region(c.x - 20, c.y - 20, 40, 40), unmarked);
    (void)before;
}

// The half second after an element was added holds clicks off wherever the millisecond counter
// stands: a program that ran past the counter's half or its wrap takes its first click, and the
// hold after it lasts 500 ms across the wrap.
TEST_F(RouteEditing, TheClickLockHoldsHalfASecondAtAnyCounterValue) {
    for (const uint64_t at : {(1ull << 31) + 5000, (1ull << 32) - 200, (1ull << 32) + 60000}) {
        SCOPED_TRACE(at);
        plat::setManualClock(true, at);
        ASSERT_TRUE(start());
        chooseRoute(7);
        loop();
        const SignalCell& c = SignalZellenListe[static_cast<size_t>(SignalTabelle[2].ersteZelle) - 1];
        dialogs_.clear();
        clickDiagram(c.x, c.y);  // the dialog closes: nothing added, the hold starts
        EXPECT_EQ(dialogs_.size(), 1u);
        plat::advanceManualClock(499);
        clickDiagram(c.x, c.y);
        EXPECT_EQ(dialogs_.size(), 1u);
        plat::advanceManualClock(1);
        clickDiagram(c.x, c.y);
        EXPECT_EQ(dialogs_.size(), 2u);
        plat::setManualClock(false);
        for (int w : {kDiagrammFenster, kFahrstrasseFenster}) plat::closeWindow(w);
        plat::freeImage(kDiagramImage);
    }
}

TEST_F(RouteEditing, BlockOffersItsTurnoutsAndRestoresTheDiagramUnderTheMarkers) {
    const testclock::HeldClock held;
    ASSERT_TRUE(start());
    chooseRoute(7);
    loop();
    // A point on the first segment of turnout 1's block.
    const int block = WeicheTabelle[1].block;
    ASSERT_GT(block, 0);
    const BlockSegmentEntry& s = BlockSegmentListe[static_cast<size_t>(BlockTabelle[block].ersterSegment)];
    const int bx = (s.x1 + s.x2) / 2, by = (s.y1 + s.y2) / 2;
    ASSERT_EQ(FahrstrasseObjektSuchenPr(bx, by), 1);
    ASSERT_EQ(FsGefundenesObjekt, block);
    std::vector<std::string> turnoutElements;
    for (int t = 1; t <= 3; ++t)
        if (WeicheTabelle[t].block == block) turnoutElements.push_back("4:" + std::to_string(t) + "=1");
    const int turnout = 1;
    const TurnoutCell& tc = WeicheZellenListe[static_cast<size_t>(WeicheTabelle[turnout].ersteZelle) - 1];
    const QImage before = region(tc.x - 25, tc.y - 25, 50, 50);
    ASSERT_GE(turnoutElements.size(), 2u);
    QImage ringed, atSecondQuestion;
    yesNo = [&](const plat::RequesterCall& c) {
        if (c.text.find(messageText(334, "002", "007     ")) != std::string::npos)
            atSecondQuestion = region(tc.x - 25, tc.y - 25, 50, 50);
        if (c.text.find(messageText(334, threeDigits(turnout), "007     ")) != std::string::npos)
            ringed = region(tc.x - 25, tc.y - 25, 50, 50);
        if (c.text.find(messageText(334, "", "").substr(0, 6)) == 0) return plat::IdNo;
        return plat::IdYes;
    };
    clickDiagram(bx, by);
    EXPECT_NE(ringed, before);
    int red = 0;  // the rings around the turnout cell
    for (int y = 0; y < ringed.height(); ++y)
        for (int x = 0; x < ringed.width(); ++x) red += ringed.pixel(x, y) == 0xFFFF0000u;
    EXPECT_GT(red, 100);
    // Declined: only the block; the patch under the rings came back exactly.
    EXPECT_EQ(elements(7, 0), std::vector<std::string>{"1:" + std::to_string(block) + "="});
    EXPECT_EQ(atSecondQuestion, before);

    // Accepted with a state: the turnout follows the block.
    plat::advanceManualClock(520);
    FahrstrassenElementHinzufuegenPr(1);  // the same block again: removal question (Yes)
    EXPECT_TRUE(elements(7, 0).empty());
    yesNo = [](const plat::RequesterCall&) { return plat::IdYes; };
    dialog = [](int) {
        clickWidget(kGadOption1 + 1);
        clickWidget(kGadOk);
    };
    plat::advanceManualClock(520);
    clickDiagram(bx, by);
    std::vector<std::string> expected{"1:" + std::to_string(block) + "="};
    expected.insert(expected.end(), turnoutElements.begin(), turnoutElements.end());
    EXPECT_EQ(elements(7, 0), expected);
    // On tab 1 a block adds nothing: a word says so, and nothing is asked that would be dropped.
    plat::setGadgetState(kGadPanel, 1);
    plat::advanceManualClock(520);
    const size_t asked = calls_.size();
    bool dialogShown = false;
    dialog = [&dialogShown](int window) {
        dialogShown = true;
        plat::postEvent(plat::Event{plat::EventCloseWindow, window, -1, 0, 0, 0});
    };
    clickDiagram(bx, by);
    ASSERT_EQ(calls_.size(), asked + 1);
    EXPECT_EQ(calls_.back().text, fsText(398));
    EXPECT_FALSE(calls_.back().flags & plat::MbYesNo);
    EXPECT_FALSE(dialogShown);
    EXPECT_TRUE(elements(7, 1).empty());
}

TEST_F(RouteEditing, StateRowsByNumberByNameAndCleared) {
    ASSERT_TRUE(start());
    chooseRoute(7);
    loop();
    // A turnout row: the name typed into 838 with 837 left empty gives its number.
    dialog = [](int window) {
        EXPECT_EQ(plat::windowTitle(window), fsText(97));
        type(kGadFeld2, "w2");
        clickWidget(kGadOk);
    };
    chooseRowItem(kGadZeileAktErste + 1, 88);
    loop();
    ASSERT_EQ(AktivierungsZustandsListe.back().fahrstrasse, 7);
    EXPECT_EQ(AktivierungsZustandsListe.back().objekt, 2);
    EXPECT_EQ(AktivierungsZustandsListe.back().zeile, 2);
    EXPECT_EQ(AktivierungsZustandsListe.back().zustand, 2);
    // The row shows as the route shown again shows it: a blank before text 224.
    EXPECT_EQ(plat::gadgetText(kGadZeileAktErste + 1), fsText(203) + "002" + fsText(204) + " " + fsText(224));
    // A name typed into 837, where the number belongs, is refused with a word: the combo is
    // emptied. Refused or closed on a row that has one stored, the combo shows that row again.
    dialog = [](int) {
        type(kGadFeld1, "W2");
        clickWidget(kGadOk);
    };
    chooseRowItem(kGadZeileAktErste + 2, 88);
    loop();
    EXPECT_EQ(plat::gadgetText(kGadZeileAktErste + 2), "");
    const std::string stored = stateRowText(AktivierungsZustandsListe.back(), 0);
    chooseRowItem(kGadZeileAktErste + 1, 88);
    loop();
    EXPECT_EQ(plat::gadgetText(kGadZeileAktErste + 1), stored);
    EXPECT_EQ(messagesContaining(fsText(391) + " W2"), 2);
    calls_.clear();
    dialog = {};  // closed by its close box
    chooseRowItem(kGadZeileAktErste + 1, 87);
    loop();
    EXPECT_EQ(plat::gadgetText(kGadZeileAktErste + 1), stored);
    EXPECT_EQ(AktivierungsZustandsListe.back().objekt, 2);
    // A block row with 841 is "occupied" (state 2).
    dialog = [](int) {
        type(kGadFeld1, "3");
        clickWidget(kGadOk);
    };
    chooseRowItem(kGadZeileAktErste, 87);
    loop();
    EXPECT_EQ(AktivierungsZustandsListe.back().art, 1);
    EXPECT_EQ(AktivierungsZustandsListe.back().zustand, 2);
    // Text 96 clears the row.
    chooseRowItem(kGadZeileAktErste + 1, 96);
    loop();
    int rows7 = 0;
    for (const auto& z : AktivierungsZustandsListe) rows7 += z.fahrstrasse == 7;
    EXPECT_EQ(rows7, 1);
    EXPECT_EQ(plat::gadgetText(kGadZeileAktErste + 1), "");
    // A loco name too long for its row, or one with "%", is refused with a message.
    dialog = [](int) {
        type(kGadFeld1, "Lokomotive1234");
        type(kGadFeld2, "3");
        clickWidget(kGadOk);
    };
    chooseRowItem(kGadZeileAktErste + 11, 92);
    loop();
    EXPECT_EQ(plat::gadgetText(kGadZeileAktErste + 11), "");
    EXPECT_EQ(messagesContaining(fsText(391)), 1);
    // The refusal is captioned in the language the editor shows.
    for (const auto& c : calls_)
        if (c.text.find(fsText(391)) != std::string::npos)
            EXPECT_EQ(c.title, Sprache == 2 ? "Error" : "Fehler");
}

TEST_F(RouteEditing, OutOfRangeEntriesAreRefusedAtEntry) {
    ASSERT_TRUE(start());
    chooseRoute(7);
    loop();
    struct Case {
        int menu;
        std::string field1, field2;
        bool accepted;
        std::string sxWert;  // the SX value's field, when typed into
    };
    const Case cases[] = {
        {kMenuFahrstrasse, "1000", "", false, ""},
        {kMenuFahrstrasse, "0", "", false, ""},
        {kMenuFahrstrasse, "12", "", true, ""},
        // Number fields take digits alone: letters or nothing are refused with a word, never 0.
        {kMenuFahrstrasse, "ab", "", false, ""},
        {kMenuLok, "ICE", "ab", false, ""},
        {kMenuLok, "ICE", " ", false, ""},
        {kMenuSxAdresse, "12", "b", false, ""},
        {kMenuSxAdresse, "12", "1", false, "y"},
        {kMenuSxAdresse, "12", "8", true, "1"},
        {kMenuPause, "99.9", "", true, ""},
        {kMenuPause, "100", "", false, ""},
        {kMenuPause, "-1", "", false, ""},
        // A pause is a number of seconds and nothing else: no pause of 0 seconds from other text.
        {kMenuPause, "ab2!.5", "", false, ""},
        {kMenuPause, "", "", false, ""},
        {kMenuPause, "2.5s", "", false, ""},
        {kMenuPause, "1.2.3", "", false, ""},
        {kMenuPause, "0", "", true, ""},
        {kMenuLok, "ICE%1", "5", true, ""},
        {kMenuLok, "ICE", "5", true, ""},
        {kMenuSound, "../x.wav", "", false, ""},
        {kMenuSound, "pfiff.wav", "", true, ""},
        {kMenuSxAdresse, "112", "0", false, ""},
        {kMenuSxAdresse, "12", "9", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.menu) + " " + c.field1);
        const size_t before = elements(7, 0).size();
        const size_t messages = calls_.size();
        dialog = [&](int window) {
            type(kGadFeld1, c.field1);
            if (!c.field2.empty()) type(kGadFeld2, c.field2);
            if (!c.sxWert.empty()) type(kGadSxWert, c.sxWert);
            clickWidget(kGadOk);
            // A refused entry keeps the dialog open: closing it afterwards adds nothing.
            plat::postEvent(plat::Event{plat::EventCloseWindow, window, -1, 0, 0, 0});
        };
        chooseMenu(c.menu);
        EXPECT_EQ(elements(7, 0).size(), before + (c.accepted ? 1 : 0));
        EXPECT_EQ(calls_.size() > messages, !c.accepted);
        EXPECT_FALSE(plat::windowExists(kZustandFenster));
    }
    // The file's separator is refused where it is typed: "ICE%1" came in as "ICE1".
    const std::vector<std::string> taken = elements(7, 0);
    EXPECT_NE(std::find(taken.begin(), taken.end(), "20:5=ICE1"), taken.end());
    // A pause typed with the German comma keeps its fraction.
    dialog = [&](int) {
        type(kGadFeld1, "2,5");
        clickWidget(kGadOk);
    };
    chooseMenu(kMenuPause);
    const std::vector<std::string> now = elements(7, 0);
    EXPECT_NE(std::find(now.begin(), now.end(), std::to_string(ObjektTypPause) + ":2500="), now.end());
}

// The state dialog and the delete dialog are modal: the other windows take no input while they
// wait, and what still comes for them (here a posted menu event of the route window) is kept for
// the main loop, which handles it once the dialog has closed.
TEST_F(RouteEditing, TheDialogsAreModalAndKeepOtherEventsForTheMainLoop) {
    ASSERT_TRUE(start());
    chooseRoute(7);
    loop();
    plat::showWindow(kDiagrammFenster, false);
    bool modal = false;
    dialog = [&](int window) {
        modal = plat::windowWidget(window)->isModal();
        plat::postEvent(plat::Event{plat::EventMenu, kFahrstrasseFenster, kMenuGleisbildZeigen, 0, 0, 0});
        plat::postEvent(plat::Event{plat::EventCloseWindow, window, -1, 0, 0, 0});
    };
    chooseMenu(kMenuPause);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(plat::windowExists(kZustandFenster));
    EXPECT_TRUE(plat::windowVisible(kDiagrammFenster));  // the menu event was handled after it
    // The delete dialog opens on a route with elements.
    dialog = [](int) {
        type(kGadFeld1, "2");
        clickWidget(kGadOk);
    };
    chooseMenu(kMenuPause);
    ASSERT_FALSE(elements(7, 0).empty());
    dialog = [&](int window) {
        modal = plat::windowWidget(window)->isModal();
        plat::postEvent(plat::Event{plat::EventMenu, kFahrstrasseFenster, kMenuGleisbildZeigen, 0, 0, 0});
        plat::postEvent(plat::Event{plat::EventCloseWindow, window, -1, 0, 0, 0});
    };
    plat::showWindow(kDiagrammFenster, false);
    modal = false;
    clickGadget(kGadFahrstrasseLoeschen);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(plat::windowExists(kLoeschFenster));
    EXPECT_TRUE(plat::windowVisible(kDiagrammFenster));
}

// A turntable has 48 positions at most, numbered 0 to 47: a route element for position 48 would be
// stored and shown but never carried out, so it is refused where it is entered.
TEST_F(RouteEditing, ATurntableElementTakesOnlyAPositionTheTurntableHas) {
    const testclock::HeldClock held;
    ASSERT_TRUE(start());
    chooseRoute(7);
    loop();
    int t = 1;
    while (t <= kMaxTurntable && DrehscheibeTabelle[t].mitteX <= 0) ++t;
    ASSERT_LE(t, kMaxTurntable) << "the test layout has a turntable";
    const std::pair<std::string, bool> cases[] = {{"48", false}, {"ab", false}, {"", false}, {"47", true}};
    for (const auto& c : cases) {
        const std::string position = c.first;
        const bool accepted = c.second;
        SCOPED_TRACE(position);
        const size_t before = elements(7, 0).size();
        const size_t messages = calls_.size();
        dialog = [&](int window) {
            type(kGadFeld2, position);
            clickWidget(kGadOk);
            plat::postEvent(plat::Event{plat::EventCloseWindow, window, -1, 0, 0, 0});
        };
        clickDiagram(DrehscheibeTabelle[t].mitteX, DrehscheibeTabelle[t].mitteY);
        EXPECT_EQ(elements(7, 0).size(), before + (accepted ? 1 : 0));
        EXPECT_EQ(calls_.size() > messages, !accepted);
        plat::advanceManualClock(600);  // past the click lock
    }
}

// A letter the route file's code page cannot hold is refused where it is typed, with a word, in
// the route's name and in a dialog's field alike: the field, the table and the file keep what
// can be stored, never a "?" in its place.
TEST_F(RouteEditing, LettersTheRouteFileCannotHoldAreRefusedWhereTyped) {
    ASSERT_TRUE(start());
    chooseRoute(7);
    loop();
    QWidget* name = plat::gadgetWidget(kGadName);
    ASSERT_NE(name, nullptr);
    name->setFocus();
    static_cast<QLineEdit*>(name)->selectAll();
    const QString refusedWord = QString::fromStdString(fsText(391));
    int words = plat::refusedCharacterCount();
    for (const std::string letter : {"Ł", "ó", "d", "ź", " ", "Ä", "ß", "€", "Ω"}) {
        const std::string before = plat::gadgetText(kGadName);
        typeInto(name, letter);
        loop();
        const bool storable = plat::cp1252Holds(letter);
        EXPECT_EQ(plat::gadgetText(kGadName), storable ? before + letter : before) << letter;
        EXPECT_EQ(FahrstrasseTabelle[7].name, plat::gadgetText(kGadName)) << letter;
        EXPECT_EQ(plat::refusedCharacterCount(), storable ? words : words + 1) << letter;
        if (!storable) {
            EXPECT_TRUE(QToolTip::text().startsWith(refusedWord)) << QToolTip::text().toStdString();
        }
        words = plat::refusedCharacterCount();
    }
    EXPECT_EQ(FahrstrasseTabelle[7].name, "ód Äß€");
    dialog = [&](int window) {
        type(kGadFeld1, "Łokomotywa");
        type(kGadFeld2, "5");
        clickWidget(kGadOk);
        plat::postEvent(plat::Event{plat::EventCloseWindow, window, -1, 0, 0, 0});
    };
    chooseMenu(kMenuLok);
    const std::vector<std::string> now = elements(7, 0);
    EXPECT_NE(std::find(now.begin(), now.end(), "20:5=okomotywa"), now.end());
    clickGadget(kGadSchreiben);
    const std::string written = routetest::readFile("Stellwerk/Bahnhof.fs");
    EXPECT_NE(written.find(plat::utf8ToCp1252("007%1250%ód Äß€")), std::string::npos);
    EXPECT_EQ(written.find('?'), std::string::npos);
}

// What the route file cannot keep as entered is refused or given the form it keeps: a pause finer
// than tenths (activation) or whole seconds (deactivation) is refused, blanks around a name go, and
// a deactivation list offers only the release of another route. Written and read back, the
// elements are those entered.
TEST_F(RouteEditing, EntriesTakeTheFormTheRouteFileKeeps) {
    ASSERT_TRUE(start());
    chooseRoute(7);
    loop();
    struct Case {
        int tab;
        int menu;
        std::string field1, field2;
        int option;           // clicked, -1 none
        std::string element;  // added, "" refused
    };
    const Case cases[] = {
        {0, kMenuPause, "2,55", "", -1, ""},
        {0, kMenuPause, "2,5", "", -1, "19:2500="},
        {1, kMenuPause, "2,5", "", -1, ""},
        {1, kMenuPause, "3", "", -1, "19:3000="},
        {0, kMenuLok, "  ICE ", "5", -1, "20:5=ICE"},
        {0, kMenuSound, " pfiff.wav", "", -1, "34:0=pfiff.wav"},
        {0, kMenuFahrstrasse, "12", "", -1, "16:12=1"},
        {1, kMenuFahrstrasse, "12", "", 0, "16:12=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field1 + " on tab " + std::to_string(c.tab));
        if (aktuellerTab() != c.tab) chooseTab(c.tab);
        const std::vector<std::string> before = elements(7, c.tab);
        dialog = [&](int window) {
            type(kGadFeld1, c.field1);
            if (!c.field2.empty()) type(kGadFeld2, c.field2);
            if (c.option >= 0) {
                // A deactivation list's route element has the request switched off.
                EXPECT_EQ(plat::gadgetEnabled(kGadOption1 + c.option), c.tab == 0);
                clickWidget(kGadOption1 + c.option);
            }
            clickWidget(kGadOk);
            plat::postEvent(plat::Event{plat::EventCloseWindow, window, -1, 0, 0, 0});
        };
        chooseMenu(c.menu);
        std::vector<std::string> expected = before;
        if (!c.element.empty()) expected.push_back(c.element);
        EXPECT_EQ(elements(7, c.tab), expected);
    }
    const std::vector<std::string> activation = elements(7, 0), deactivation = elements(7, 1);
    clickGadget(kGadSchreiben);
    FahrstrassenDateiLesenPr();
    EXPECT_EQ(elements(7, 0), activation);
    EXPECT_EQ(elements(7, 1), deactivation);
}

// In row mode what the route file's fixed fields cannot hold is refused with the same message
// as in element mode; the row combo is emptied and no row is stored.
TEST_F(RouteEditing, OutOfRangeRowsAreRefusedWithAMessage) {
    ASSERT_TRUE(start());
    chooseRoute(7);
    loop();
    struct Case {
        int item;  // the row combo's text choosing the kind
        std::string field1, field2, bit;
        bool accepted;
    };
    const Case cases[] = {
        {90, "1000", "", "", false},
        {90, "12", "", "", true},
        {91, "9999", "", "", false},
        {94, "1000", "", "", false},
        {95, "5", "3", "", false},
        {95, "2", "49", "", false},
        {95, "2", "", "", false},
        {95, "2", "48", "", true},
        {93, "12", "9", "", false},
        {93, "12", "1", "9", false},
        {93, "112", "1", "", false},
        {93, "12", "8", "8", true},
        // Letters where digits belong are refused with a word, never taken as 0.
        {95, "2", "ab", "", false},
        {93, "12", "b", "", false},
        {93, "1a", "1", "", false},
        {92, "ICE", "ab", "", false},
        {92, "ICE", "7", "", true},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " " + c.field1 + " " + c.field2 + " " + c.bit);
        const int gadget = kGadZeileAktErste + (row++ % 16);
        const size_t rows = AktivierungsZustandsListe.size();
        const int messages = messagesContaining(fsText(391));
        dialog = [&c](int) {
            type(kGadFeld1, c.field1);
            if (!c.field2.empty()) type(kGadFeld2, c.field2);
            if (!c.bit.empty()) type(kGadSxBit, c.bit);
            clickWidget(kGadOk);
        };
        chooseRowItem(gadget, c.item);
        loop();
        EXPECT_EQ(messagesContaining(fsText(391)), messages + (c.accepted ? 0 : 1));
        EXPECT_EQ(plat::gadgetText(gadget).empty(), !c.accepted);
        EXPECT_EQ(AktivierungsZustandsListe.size(), rows + (c.accepted ? 1 : 0));
        EXPECT_FALSE(plat::windowExists(kZustandFenster));
    }
}

// Esc cancels the state dialog (here a pause's), the delete dialog and the copy window as their
// close boxes do. Were Esc not taken, the dialog would go on to its OK (Yes) once the queue is
// empty, so that the test sees the difference without waiting for a time.
TEST_F(RouteEditing, EscCancelsEveryDialog) {
    ASSERT_TRUE(start());
    chooseRoute(7);
    loop();
    const auto escThen = [](int window, int orElse) {
        QTest::keyClick(plat::windowWidget(window), Qt::Key_Escape);
        QTimer::singleShot(0, [window, orElse] {
            if (plat::windowExists(window)) clickWidget(orElse);
        });
    };
    dialog = [&](int window) {
        type(kGadFeld1, "2");
        escThen(window, kGadOk);
    };
    const std::vector<std::string> before = elements(7, 0);
    chooseMenu(kMenuPause);
    EXPECT_EQ(elements(7, 0), before);
    EXPECT_FALSE(plat::windowExists(kZustandFenster));
    dialog = [](int) {
        type(kGadFeld1, "2");
        clickWidget(kGadOk);
    };
    chooseMenu(kMenuPause);
    const std::vector<std::string> one = elements(7, 0);
    ASSERT_EQ(one.size(), before.size() + 1);
    dialog = [&](int window) { escThen(window, kGadLoeschJa); };
    clickGadget(kGadFahrstrasseLoeschen);
    EXPECT_EQ(elements(7, 0), one);
    EXPECT_FALSE(plat::windowExists(kLoeschFenster));
    chooseMenu(kMenuKopieren);
    ASSERT_TRUE(plat::windowExists(kKopierFenster));
    QTest::keyClick(plat::windowWidget(kKopierFenster), Qt::Key_Escape);
    loop();
    EXPECT_FALSE(plat::windowExists(kKopierFenster));
}

// A state row's kind is the item chosen, in every language: in English "If Turntable" opens the
// turntable's row, although its letters at the German place read as those of "If Turnout".
TEST_F(RouteEditing, ARowsKindIsTheItemChosenInEveryLanguage) {
    ASSERT_TRUE(start());
    chooseMenu(kMenuSpracheErste + 1);
    chooseRoute(7);
    loop();
    std::string label;
    dialog = [&label](int) {
        label = plat::gadgetText(880);
        type(kGadFeld1, "1");
        type(kGadFeld2, "5");
        clickWidget(kGadOk);
    };
    for (const int item : {95, 88}) {
        SCOPED_TRACE(item);
        chooseRowItem(kGadZeileAktErste + 3, item);
        loop();
        EXPECT_EQ(label, fsText(item == 95 ? 186 : 154));
        ASSERT_FALSE(AktivierungsZustandsListe.empty());
        EXPECT_EQ(AktivierungsZustandsListe.back().art, item == 95 ? ObjektTypDrehscheibe : ObjektTypWeiche);
    }
}

}  // namespace

// With box 847 ticked, showing a route centres the diagram window's view on its first element:
// half the window's client size to the left and above, 50 pixels lower down.
TEST_F(RouteEditing, ShowingARouteCentresTheViewOnItsFirstElement) {
    ASSERT_TRUE(start());
    chooseRoute(7);
    loop();
    // The lowest signal of the diagram, so that the view can scroll down to it.
    int s = 0;
    for (int i = 1; i < static_cast<int>(SignalTabelle.size()); ++i) {
        const int z = SignalTabelle[static_cast<size_t>(i)].ersteZelle;
        if (z < 1 || static_cast<size_t>(z) > SignalZellenListe.size()) continue;
        if (s == 0 ||
            SignalZellenListe[static_cast<size_t>(z) - 1].y >
                SignalZellenListe[static_cast<size_t>(SignalTabelle[static_cast<size_t>(s)].ersteZelle) - 1]
                    .y)
            s = i;
    }
    ASSERT_GT(s, 0);
    const SignalCell& c =
        SignalZellenListe[static_cast<size_t>(SignalTabelle[static_cast<size_t>(s)].ersteZelle) - 1];
    dialog = [](int) {
        clickWidget(kGadOption1 + 2);
        clickWidget(kGadOk);
    };
    clickDiagram(c.x, c.y);
    ASSERT_EQ(elements(7, 0).size(), 1u);
    clickGadget(kGadZentrieren);
    ASSERT_EQ(plat::gadgetState(kGadZentrieren), 1);
    // A small window, so that the view can scroll to the signal.
    plat::resizeWindow(kDiagrammFenster, 300, 200);
    loop();
    plat::setScrollX(kDiagrammScroll, 0);
    plat::setScrollY(kDiagrammScroll, 0);
    chooseRoute(7);
    loop();
    const int gotX = plat::scrollX(kDiagrammScroll), gotY = plat::scrollY(kDiagrammScroll);
    const int w = plat::windowWidth(kDiagrammFenster), h = plat::windowHeight(kDiagrammFenster);
    // The scroll area bounds the position; the expected one goes through the same bounds.
    plat::setScrollX(kDiagrammScroll, c.x - w / 2);
    plat::setScrollY(kDiagrammScroll, c.y - h / 2 + 50);
    EXPECT_EQ(gotX, plat::scrollX(kDiagrammScroll));
    EXPECT_EQ(gotY, plat::scrollY(kDiagrammScroll));
    // The position differs from one 50 pixels higher, so the offset's direction is seen.
    plat::setScrollY(kDiagrammScroll, c.y - h / 2 - 50);
    EXPECT_NE(gotY, plat::scrollY(kDiagrammScroll)) << c.y << " " << h;
}

// Push buttons to be switched off and barriers to be opened are crossed out in red by the
// push-button drawer; the unmarked drawing leaves no cross.
TEST_F(RouteEditing, ButtonsToBeSwitchedOffAreCrossedOut) {
    ASSERT_TRUE(start());
    const int h = std::clamp<int>(buttonSize, 2, 100) / 2;
    auto crossed = [h](const ButtonCell& c) {
        int red = 0;
        for (int i = -h; i < h; ++i) {
            red += plat::imagePixel(kDiagramImage, c.x + i, c.y + i) == 0x0000FF;
            red += plat::imagePixel(kDiagramImage, c.x + i, c.y - i) == 0x0000FF;
        }
        return red == 4 * h;
    };
    const ButtonCell& button = TasterZellenListe[static_cast<size_t>(TasterTabelle[4].ersteZelle)];
    const ButtonCell& barrier = TasterZellenListe[static_cast<size_t>(TasterTabelle[9523].ersteZelle)];
    // The file's route 5 opens barrier 1 on deactivation; a push button of route 7 goes off.
    elementList(0).push_back(FahrstrassenElementDaten{7, ObjektTypTaster, 4, "0"});
    refreshFirstElement(7, 0);
    chooseRoute(7);
    loop();
    EXPECT_TRUE(crossed(button));
    EXPECT_EQ(TasterTabelle[4].zustand, 0);
    EXPECT_FALSE(crossed(barrier));
    plat::setGadgetState(kGadPanel, 1);
    chooseRoute(5);
    loop();
    EXPECT_TRUE(crossed(barrier));
    EXPECT_FALSE(crossed(button));  // route 7's marks went with its showing
    // Switched on: no cross.
    elementList(0).back().wert = "1";
    plat::setGadgetState(kGadPanel, 0);
    chooseRoute(7);
    loop();
    EXPECT_FALSE(crossed(button));
    EXPECT_EQ(TasterTabelle[4].zustand, 1);
}

// Deleting all routes redraws the whole diagram without the shown route's marks: its blocks
// in the free colour, its turnout back in the position of the (empty) bus image; the redraw
// clears what was drawn over the picture.
TEST_F(RouteEditing, WholeDiagramRedrawLeavesNoMarks) {
    ASSERT_TRUE(start());
    chooseRoute(2);  // blocks 1 and 3, turnout 1 diverging
    loop();
    ASSERT_EQ(WeicheTabelle[1].lage, 1);
    ASSERT_FALSE(routeElements(2, 0).empty());
    const int block = routeElements(2, 0).front()->nummer;
    const BlockSegmentEntry& s = BlockSegmentListe[static_cast<size_t>(BlockTabelle[block].ersterSegment)];
    const int bx = (s.x1 + s.x2) / 2, by = (s.y1 + s.y2) / 2;
    const int64_t frei =
        FarbTabelle[BlockTabelle[block].adresse == 0 ? ColBlockNoAddress : ColBlockFree] & 0xFFFFFF;
    const int64_t grund = FarbTabelle[ColBackground] & 0xFFFFFF;
    ASSERT_EQ(plat::imagePixel(kDiagramImage, bx, by), FarbTabelle[ColBlockRequested] & 0xFFFFFF);
    const TurnoutCell& tc = WeicheZellenListe[static_cast<size_t>(WeicheTabelle[1].ersteZelle) - 1];
    const QImage diverging = region(tc.x - 10, tc.y - 10, 20, 20);
    chooseMenu(kGadFahrstrasseLoeschen);
    ASSERT_TRUE(AktivierungsListe.empty());
    EXPECT_EQ(plat::imagePixel(kDiagramImage, bx, by), frei);
    EXPECT_EQ(WeicheTabelle[1].lage, (WeicheTabelle[1].invertiert != 0) ^ (WeicheDrehen != 0));
    const QImage drawn = region(tc.x - 10, tc.y - 10, 20, 20);
    EXPECT_NE(drawn, diverging);  // the turnout was drawn anew, not left as the route showed it
    WeichenZeichnenEinzelnPr(1, 1, 1, 1);
    EXPECT_EQ(region(tc.x - 10, tc.y - 10, 20, 20), drawn);
    const int ex = plat::imageWidth(kDiagramImage) - 8, ey = plat::imageHeight(kDiagramImage) - 8;
    {
        plat::DrawPass pass(kDiagramImage);
        ASSERT_TRUE(pass);
        plat::box(ex, ey, 5, 5, 0x0000FF);
    }
    BildZeichnenPr();
    EXPECT_EQ(plat::imagePixel(kDiagramImage, ex + 2, ey + 2), 0x0000FF);
    BildNeuZeichnenPr();
    EXPECT_EQ(plat::imagePixel(kDiagramImage, ex + 2, ey + 2), grund);
    EXPECT_EQ(plat::imagePixel(kDiagramImage, bx, by), frei);
}

// A click on a turnout of the route shown opens the state dialog; however it ends, a turnout
// still in the route is shown marked again, not left in the unmarked grey.
TEST_F(RouteEditing, ATurnoutLeftInTheRouteStaysMarked) {
    const testclock::HeldClock held;
    ASSERT_TRUE(start());
    chooseRoute(2);  // turnout 1 diverging
    loop();
    const TurnoutCell& tc = WeicheZellenListe[static_cast<size_t>(WeicheTabelle[1].ersteZelle) - 1];
    const uint32_t marked = FarbTabelle[ColTurnout] & 0xFFFFFF;
    ASSERT_NE(marked, 0xC0C0C0u);
    auto pixels = [&tc](uint32_t colour) {
        int n = 0;
        for (int y = tc.y - 10; y < tc.y + 10; ++y)
            for (int x = tc.x - 10; x < tc.x + 10; ++x) n += plat::imagePixel(kDiagramImage, x, y) == colour;
        return n;
    };
    const int shown = pixels(marked), grey = pixels(0xC0C0C0);
    ASSERT_GT(shown, 3);
    const std::vector<std::string> route = elements(2, 0);
    ASSERT_NE(std::find(route.begin(), route.end(), "4:1=1"), route.end());
    const struct {
        const char* how;
        std::function<void(int)> answer;
    } endings[] = {
        {"closed",
         [](int window) {
             plat::postEvent(plat::Event{plat::EventCloseWindow, window, -1, 0, 0, 0});
         }},
        {"its state confirmed",
         [](int) {
             EXPECT_EQ(plat::gadgetState(kGadOption1 + 1), 1);  // diverging, as the route has it
             clickWidget(kGadOk);
         }},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(e.how);
        dialog = e.answer;
        plat::advanceManualClock(520);
        const size_t before = dialogs_.size();
        clickDiagram(tc.x, tc.y);
        ASSERT_EQ(dialogs_.size(), before + 1);
        EXPECT_EQ(elements(2, 0), route);
        EXPECT_EQ(pixels(marked), shown);
        EXPECT_EQ(pixels(0xC0C0C0), grey);
    }
}

// The block drawer centres on the route's first block even when other elements come before it.
TEST_F(RouteEditing, CentringPrefersTheRoutesFirstBlock) {
    ASSERT_TRUE(start());
    int block = 0;
    for (int b = 800; b >= 1 && !block; --b)
        if (BlockTabelle[b].segmentAnzahl > 0) block = b;
    ASSERT_GT(block, 0);
    elementList(0).push_back(FahrstrassenElementDaten{7, ObjektTypSignal, 1, "1"});
    elementList(0).push_back(FahrstrassenElementDaten{7, ObjektTypBlock, block, ""});
    refreshFirstElement(7, 0);
    clickGadget(kGadZentrieren);
    // The list goes to its first row without selecting it.
    EXPECT_EQ(plat::gadgetState(kGadListeAkt), -1);
    EXPECT_EQ(AusgewaehlteZeile, -1);
    plat::resizeWindow(kDiagrammFenster, 300, 200);
    loop();
    plat::setScrollX(kDiagrammScroll, 0);
    plat::setScrollY(kDiagrammScroll, 0);
    chooseRoute(7);
    loop();
    const int gotX = plat::scrollX(kDiagrammScroll), gotY = plat::scrollY(kDiagrammScroll);
    const BlockSegmentEntry& seg = BlockSegmentListe[static_cast<size_t>(BlockTabelle[block].ersterSegment)];
    const int w = plat::windowWidth(kDiagrammFenster), h = plat::windowHeight(kDiagrammFenster);
    plat::setScrollX(kDiagrammScroll, seg.x1 - w / 2);
    plat::setScrollY(kDiagrammScroll, seg.y1 - h / 2 + 50);
    EXPECT_EQ(gotX, plat::scrollX(kDiagrammScroll));
    EXPECT_EQ(gotY, plat::scrollY(kDiagrammScroll));
    EXPECT_GT(gotX + gotY, 0);
}

RXV_GUI_TEST_MAIN
