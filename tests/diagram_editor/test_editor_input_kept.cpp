// Nothing the user entered is lost on its way: a field the editor fills shows the whole value it
// holds and gives it back whole on OK, and the detector list keeps the ticks the user set and has
// not confirmed when the end's question opens it again, or the end asks about them.
#include <QTest>

#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/tools/tools.h"
#include "diagram_editor/view.h"
#include "tests/diagram_editor/object_tools_test_util.h"
#include "tests/support/gui_test_main.h"

namespace {

class EditorInputKept : public objecttest::ObjectToolTest {
  protected:
    void SetUp() override {
        ObjectToolTest::SetUp();
        addBlockOn(1, 50, 100, 600, 100, 1, 12, 2);
        addBlockOn(2, 50, 200, 600, 200, 1, 13, 1);
        editorViewsFollow();
    }
    void TearDown() override {
        if (plat::windowExists(kDrmListeFenster)) plat::closeWindow(kDrmListeFenster);
        ObjectToolTest::TearDown();
    }
};

// Every field with a maximum length that a dialog fills from what the editor holds shows the
// longest value the editor stores there whole, and OK with nothing typed keeps it.
TEST_F(EditorInputKept, EveryLimitedFieldShowsTheLongestStoredValueWholeAndOkKeepsIt) {
    const std::string lang(40, 'N');
    // A one-cell object of each kind with a dialog, at (300, 300).
    WeicheTabelle[5].block = 1;
    TurnoutCell w;
    w.symbol = 1, w.x = 201, w.y = 101, w.weiche = 5, w.block = 1;
    WeicheZellenListe.push_back(w);
    WeicheZellenSortierenPr();
    SignalTabelle[6].art = 1;
    SignalCell s;
    s.x = 300, s.y = 300, s.richtung = 1, s.signal = 6;
    SignalZellenListe.push_back(s);
    SignalZellenSortierenPr();
    ButtonCell t;
    t.x = 350, t.y = 350, t.taster = 7;
    TasterZellenListe.push_back(t);
    TasterZellenSortierenPr();
    LedCell l;
    l.x = 400, l.y = 350, l.led = 8;
    LedZellenListe.push_back(l);
    LedZellenSortierenPr();
    DisplayCell a;
    a.anzeige = 9, a.x = 100, a.y = 350, a.breite = 60, a.hoehe = 12;
    VAnzeigeZellenListe.push_back(a);
    displayCountsFromCells();
    GleisbildZellenAufbauenPr();

    struct Case {
        const char* name;
        int window, ok, gadget;
        std::function<void()> store;         // the longest value the editor holds
        std::function<std::string()> value;  // that value as the record holds it
        std::string shown;                   // as the field must show it
        std::function<int()> open;
    };
    const std::vector<Case> cases = {
        {"turnout name", 39, 706, 695, [&] { WeicheTabelle[5].name = lang; },
         [] { return WeicheTabelle[5].name; }, lang, [] { return WeicheEigenschaftenPr(5, 0); }},
        {"signal name", 40, 751, 735, [&] { SignalTabelle[6].name = lang; },
         [] { return SignalTabelle[6].name; }, lang, [] { return SignalEigenschaftenPr(6, 0); }},
        {"push-button name", 46, 823, 783, [&] { TasterTabelle[7].name = lang; },
         [] { return TasterTabelle[7].name; }, lang, [] { return TasterEigenschaftenPr(7, 0, 0); }},
        {"LED name", 47, 826, 793, [&] { LedTabelle[8].name = lang; }, [] { return LedTabelle[8].name; },
         lang, [] { return LedEigenschaftenPr(8, 0); }},
        {"block short label", 29, 668, 656, [] { BlockTabelle[1].kuerzel = "ABC"; },
         [] { return BlockTabelle[1].kuerzel; }, "ABC", [] { return BlockEigenschaftenPr(1); }},
        {"block name", 29, 668, 662, [&] { BlockTabelle[1].name = lang; },
         [] { return BlockTabelle[1].name; }, lang, [] { return BlockEigenschaftenPr(1); }},
        {"block value", 29, 668, 660, [] { BlockTabelle[1].setLength(32767); },
         [] { return std::to_string(BlockTabelle[1].length()); }, "32767",
         [] { return BlockEigenschaftenPr(1); }},
        {"block speed", 29, 668, 661, [] { BlockTabelle[1].automatikGeschwindigkeit = 32767; },
         [] { return std::to_string(BlockTabelle[1].automatikGeschwindigkeit); }, "32767",
         [] { return BlockEigenschaftenPr(1); }},
        {"display name", 48, 829, 798, [&] { VAnzeigeTabelle[9].name = lang; },
         [] { return VAnzeigeTabelle[9].name; }, lang, [] { return VAnzeigeEigenschaftenPr(9, 0); }},
        {"display text", 48, 829, 799, [&] { VAnzeigeTabelle[9].zweiterText = lang + lang; },
         [] { return VAnzeigeTabelle[9].zweiterText; }, lang + lang,
         [] { return VAnzeigeEigenschaftenPr(9, 0); }},
        {"display timer", 48, 829, 800, [] { VAnzeigeTabelle[9].timer = 32767; },
         [] { return std::to_string(VAnzeigeTabelle[9].timer); }, "32767",
         [] { return VAnzeigeEigenschaftenPr(9, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.store();
        const std::string vorher = c.value();
        std::string gezeigt;
        whenWindow(c.window, [this, &c, &gezeigt] {
            gezeigt = plat::gadgetText(c.gadget);
            press(c.ok);
        });
        // A dialog the OK left open (a label to place) is ended as the user ends it.
        then([] { return true; },
             [] { QTest::keyClick(plat::windowWidget(kEditorFenster), Qt::Key_Escape); });
        MausTreffer.WeicheTeil = MausTreffer.SignalTeil = 0;
        MausTreffer.TasterTeil = MausTreffer.LedTeil = 1;
        VAnzeigeZelleAktuell = 0;
        c.open();
        for (int i = 0; i < 20 && !scriptDone(); ++i) loop(2);
        EXPECT_EQ(gezeigt, c.shown);
        EXPECT_EQ(c.value(), vorher);
    }
    // A stored pattern is shown whole; one longer than a pattern may be is refused at OK, and so
    // never cut.
    TasterTabelle[7].adresse = 20, TasterTabelle[7].bit = 0, TasterTabelle[7].muster1 = "1010101011";
    std::string muster;
    whenWindow(46, [this, &muster] {
        muster = plat::gadgetText(787);
        press(823);
    });
    then([] { return true; },
         [this] {
             if (plat::windowExists(46)) press(824);
         });
    TasterEigenschaftenPr(7, 0, 0);
    for (int i = 0; i < 20 && !scriptDone(); ++i) loop(2);
    EXPECT_EQ(muster, "1010101011");
    EXPECT_EQ(TasterTabelle[7].muster1, "1010101011");
}

// The end's question about a watched block without a detector flag, answered Yes, shows the open
// detector list with the ticks the user set and has not confirmed; the end itself asks whether
// they are taken over.
TEST_F(EditorInputKept, TheEndsDetectorQuestionKeepsTheTicksNotYetConfirmed) {
    BlockTabelle[1].drmOption = 1;
    GleisbildMenueAuswertenPr(468);
    loop();
    ASSERT_TRUE(plat::windowExists(kDrmListeFenster));
    ASSERT_EQ(plat::countGadgetItems(843), 2);
    plat::setGadgetItemState(843, 1, 1);  // address 13, block 2: not confirmed
    // Not taken over now; the detector question opens the list again.
    answer = [](const plat::RequesterCall& c) {
        if (c.text.find(meldungText(1061, {})) != std::string::npos) return plat::IdNo;
        return (c.flags & plat::MbYesNo) == plat::MbYesNo ? plat::IdYes : plat::IdOk;
    };
    GleisbildMenueAuswertenPr(84);
    loop();
    EXPECT_TRUE(exits_.empty());
    ASSERT_TRUE(plat::windowExists(kDrmListeFenster));
    ASSERT_EQ(plat::countGadgetItems(843), 2);
    EXPECT_EQ(plat::gadgetItemState(843, 1), 1);
    EXPECT_EQ(Drm1Tabelle[1][13][0], 0);

    // Ended with the ticks still open: Yes takes them over before the end goes on.
    plat::setGadgetItemState(843, 0, 1);  // address 12, block 1: the watched one
    answer = [](const plat::RequesterCall& c) {
        if (c.text.find(meldungText(1061, {})) != std::string::npos) return plat::IdYes;
        return (c.flags & plat::MbYesNo) == plat::MbYesNo ? plat::IdYes : plat::IdOk;
    };
    calls_.clear();
    GleisbildMenueAuswertenPr(84);
    loop();
    EXPECT_EQ(Drm1Tabelle[1][12][0], 1);
    EXPECT_EQ(Drm1Tabelle[1][13][0], 1);
    EXPECT_FALSE(exits_.empty());
}

// A diagram made new while the detector list holds ticks not yet confirmed asks first: No keeps the
// diagram and the ticks, Yes lets them go with it.
TEST_F(EditorInputKept, ANewDiagramAsksBeforeTheTicksNotYetConfirmedGo) {
    GleisbildMenueAuswertenPr(468);
    loop();
    ASSERT_EQ(plat::countGadgetItems(843), 2);
    plat::setGadgetItemState(843, 1, 1);
    bool behalten = true;
    answer = [&behalten](const plat::RequesterCall& c) {
        if (c.text.find(meldungText(1060, {})) != std::string::npos)
            return behalten ? plat::IdNo : plat::IdYes;
        return (c.flags & plat::MbYesNo) == plat::MbYesNo ? plat::IdYes : plat::IdOk;
    };
    GleisbildNeuPr();
    loop();
    EXPECT_GT(BlockTabelle[1].segmentAnzahl, 0);
    ASSERT_EQ(plat::countGadgetItems(843), 2);
    EXPECT_EQ(plat::gadgetItemState(843, 1), 1);
    behalten = false;
    GleisbildNeuPr();
    loop();
    EXPECT_EQ(BlockTabelle[1].segmentAnzahl, 0);
    EXPECT_EQ(plat::countGadgetItems(843), 0);
}

}  // namespace

RXV_GUI_TEST_MAIN
