// Turnouts and signals placed and edited as the user does it: tools, palettes, clicks on the
// diagram, the dialogs typed into; and what the desk's reader finds in the saved file.
#include <array>

#include "diagram_editor/tools/object_dialogs.h"
#include "layout/diagram_reader.h"
#include "layout/draw_diagram.h"
#include "tests/diagram_editor/object_tools_test_util.h"
#include "tests/support/gui_test_main.h"

using objecttest::ObjectToolTest;

namespace {

class TurnoutTools : public ObjectToolTest {
  protected:
    // The palette button that chooses turnout symbol `code`.
    static int paletteButton(int code) {
        for (int b = 709; b <= 732; ++b)
            if (weichenSymbolVonKnopf(b) == code) return b;
        return 0;
    }
    void chooseTurnout(int code) {
        clickTool(17);
        QAction* a = plat::toolBarAction(kWeichenToolbar, paletteButton(code));
        ASSERT_NE(a, nullptr);
        a->trigger();
        loop();
        ASSERT_EQ(GewaehltesSymbol, code);
    }
    // After the dialog's OK the label follows the mouse until a click puts it down.
    void placeLabelAt(int x, int y) {
        then([] { return !plat::windowExists(39); },
             [this, x, y] {
                 moveOnArea(x, y);
                 QTimer::singleShot(60, [this, x, y] { clickOnArea(x, y); });
             });
    }
};

TEST_F(TurnoutTools, PlaceATurnoutAndSaveItForTheDesk) {
    addBlock(3, 100, 100, 300, 100);
    chooseTurnout(2);
    whenWindow(39, [this] {
        EXPECT_EQ(plat::gadgetText(694), "1");  // the first free number
        type(694, "7");
        type(695, "W7abcdefg");  // six characters at most
        type(699, "2");
        type(696, "12");
        type(698, "3");
        type(697, "40");
        press(702);
        press(705);
        press(706);
    });
    placeLabelAt(150, 130);
    clickArea(150, 102);
    for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
    ASSERT_TRUE(scriptDone());

    ASSERT_EQ(WeicheTabelle[7].zellenAnzahl, 1);
    EXPECT_EQ(WeicheTabelle[7].name, "W7abcd");
    EXPECT_TRUE(addressEntry(ObjektTypWeiche, 7, 2, 12, 2));
    EXPECT_TRUE(addressEntry(ObjektTypWeicheRM, 7, 2, 40, 2));
    EXPECT_EQ(gridCell(150 / 5, 100 / 5)->art, ObjektTypWeiche);

    GleisbildDateiName = "Stellwerk/placed.bws";
    QAction* save = plat::menuItemAction(kEditorMenue, 9);
    ASSERT_NE(save, nullptr);
    save->trigger();
    loop();

    emptyDiagram();
    EXPECT_EQ(WeicheTabelle[7].zellenAnzahl, 0);
    GleisbildDateiName = "Stellwerk/placed.bws";
    ASSERT_TRUE(GleisbildDateiLesenPr());
    const WeicheDaten& w = WeicheTabelle[7];
    EXPECT_EQ(w.zellenAnzahl, 1);
    EXPECT_EQ(w.bus, 2);
    EXPECT_EQ(w.adresse, 12);
    EXPECT_EQ(w.bit, 3);
    EXPECT_EQ(w.rmAdresse, 40);
    EXPECT_EQ(w.antriebsArt, 1);
    EXPECT_EQ(w.invertiert, 1);
    EXPECT_EQ(w.block, 3);
    const TurnoutCell& c = WeicheZellenListe.at(w.ersteZelle - 1);
    EXPECT_EQ(c.symbol, 2);
    EXPECT_EQ(c.x, 151);
    EXPECT_EQ(c.y, 101);
    EXPECT_EQ(c.weiche, 7);
    EXPECT_EQ(BlockTabelle[3].ersteWeichenZelle, w.ersteZelle);
    EXPECT_EQ(gridCell(151 / 5, 101 / 5)->art, ObjektTypWeiche);
    EXPECT_TRUE(addressEntry(ObjektTypWeiche, 7, 2, 12, 2));
    EXPECT_TRUE(addressEntry(ObjektTypWeicheRM, 7, 2, 40, 2));
}

TEST_F(TurnoutTools, ASecondCellJoinsOnItsBlockAndIsRefusedElsewhere) {
    addBlock(3, 100, 100, 300, 100);
    addBlock(4, 100, 200, 300, 200);
    chooseTurnout(2);
    fillAndOk(39, {{694, "5"}, {696, "9"}, {698, "1"}}, 706);
    placeLabelAt(150, 130);
    clickArea(150, 102);
    for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
    ASSERT_EQ(WeicheTabelle[5].zellenAnzahl, 1);

    // The same number on the same block: another cell of turnout 5 after Yes; its record stays.
    fillAndOk(39, {{694, "5"}, {696, "77"}}, 706);
    placeLabelAt(230, 130);
    clickArea(230, 102);
    for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
    EXPECT_EQ(WeicheTabelle[5].zellenAnzahl, 2);
    EXPECT_EQ(WeicheTabelle[5].adresse, 9);
    EXPECT_EQ(messages().back(), T(221) + "|" + objtools::withNumbers(293, 5));

    // On another block: the error, the dialog stays open until cancelled.
    calls_.clear();
    whenWindow(39, [this] {
        type(694, "5");
        press(706);
        EXPECT_TRUE(plat::windowExists(39));
        press(707);
    });
    clickArea(150, 202);
    for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages()[0],
              T(221) + "|" + objtools::withNumbers(256, 5) + objtools::withNumbers(257, 5) + "\n" + T(259));
    EXPECT_EQ(WeicheTabelle[5].zellenAnzahl, 2);

    // Beside the track: text 270, nothing placed.
    calls_.clear();
    clickArea(150, 150);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], T(269) + "|" + T(270));
    EXPECT_FALSE(plat::windowExists(39));
}

TEST_F(TurnoutTools, RenumberingMovesCellsLinksAddressesAndSignalsNamingIt) {
    addBlock(3, 100, 100, 300, 100);
    chooseTurnout(2);
    fillAndOk(39, {{694, "5"}, {696, "9"}, {698, "2"}, {697, "30"}}, 706);
    placeLabelAt(150, 130);
    clickArea(150, 102);
    for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
    WeicheTabelle[5].gekoppelteWeiche = 8;
    WeicheTabelle[8].gekoppelteWeiche = 5;
    SignalTabelle[4].weiche = 5;

    fillAndOk(39, {{694, "9"}}, 706);
    EXPECT_EQ(WeicheEigenschaftenPr(5, 0), 9);
    EXPECT_EQ(WeicheTabelle[5].zellenAnzahl, 0);
    EXPECT_EQ(WeicheTabelle[9].zellenAnzahl, 1);
    EXPECT_EQ(WeicheZellenListe[0].weiche, 9);
    EXPECT_EQ(WeicheTabelle[8].gekoppelteWeiche, 9);
    EXPECT_EQ(SignalTabelle[4].weiche, 9);
    EXPECT_FALSE(addressEntry(ObjektTypWeiche, 5, 0, 9, 1));
    EXPECT_TRUE(addressEntry(ObjektTypWeiche, 9, 0, 9, 1));
    EXPECT_TRUE(addressEntry(ObjektTypWeicheRM, 9, 0, 30, 1));
    EXPECT_EQ(gridCell(151 / 5, 101 / 5)->nummer, 9);
}

TEST_F(TurnoutTools, NewTurnoutsTakeTheDefaultsOfThePreviousOne) {
    addBlock(3, 100, 100, 300, 100);
    chooseTurnout(2);
    whenWindow(39, [this] {
        type(699, "4");
        press(702);
        press(705);
        press(706);
    });
    placeLabelAt(150, 130);
    clickArea(150, 102);
    for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
    whenWindow(39, [this] {
        EXPECT_EQ(plat::gadgetText(699), "4");
        EXPECT_EQ(plat::gadgetState(702), 1);
        EXPECT_EQ(plat::gadgetState(705), 1);
        EXPECT_EQ(plat::gadgetText(694), "2");
        press(707);
    });
    clickArea(230, 102);
    for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
    EXPECT_EQ(WeicheTabelle[2].zellenAnzahl, 0);
}

// ---- turnout search -------------------------------------------------------------------------

struct SearchCase {
    const char* name;
    std::vector<std::array<int, 3>> cells;  // column, row, block (kind 1)
    int column, row, code;
};

TEST(TurnoutSearch, PatternsOnHandMadeGrids) {
    clearCellTable();
    auto h = [](int b, int c0, int c1, int r) {
        std::vector<std::array<int, 3>> v;
        for (int c = c0; c <= c1; ++c) v.push_back({c, r, b});
        return v;
    };
    auto join = [](std::vector<std::array<int, 3>> a, const std::vector<std::array<int, 3>>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<SearchCase> cases = {
        {"two-cell branch up-right", join(h(1, 8, 12, 10), {{11, 9, 1}, {12, 8, 1}}), 10, 10, 2},
        {"one-cell branch up-right", join(h(1, 8, 12, 10), {{11, 9, 1}}), 10, 10, 0},
        {"vertical with branches up-left and down-left",
         {{10, 8, 1},
          {10, 9, 1},
          {10, 10, 1},
          {10, 11, 1},
          {10, 12, 1},
          {9, 9, 1},
          {8, 8, 1},
          {9, 11, 1},
          {8, 12, 1}},
         10,
         10,
         0},
        {"crossing of the same block",
         join(h(1, 8, 12, 10), {{9, 9, 1}, {8, 8, 1}, {11, 11, 1}, {12, 12, 1}}), 10, 10, 20},
        {"crossing of another block", join(h(1, 8, 12, 10), {{9, 9, 2}, {8, 8, 2}, {11, 11, 2}, {12, 12, 2}}),
         10, 10, 0},
        {"edge of the grid counts as empty", h(1, 0, 2, 0), 0, 0, 0},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        clearCellTable();
        for (const auto& z : c.cells) {
            GridCell* g = gridCell(z[0], z[1]);
            g->art = ObjektTypBlock;
            g->nummer = static_cast<int16_t>(z[2]);
        }
        EXPECT_EQ(weichenSuchMuster(c.column, c.row), c.code);
    }
    clearCellTable();
}

TEST_F(TurnoutTools, SearchProposesEachBranchAndACancelledOneIsSkipped) {
    // Block 1 horizontal at y 100 with a branch up-right from x 150.
    addBlock(1, 100, 100, 300, 100);
    BlockSegmentEntry s;
    s.x1 = 150, s.y1 = 100, s.x2 = 200, s.y2 = 50, s.block = 1, s.teil = 2;
    BlockSegmentListe.push_back(s);
    BlockTabelle[1].segmentAnzahl = 2;
    GleisbildZellenAufbauenPr();
    int dialoge = 0;
    then([] { return plat::windowExists(39) && plat::windowVisible(39); },
         [this, &dialoge] {
             ++dialoge;
             press(707);
         });
    WeichenSuchenPr();
    EXPECT_EQ(dialoge, 1);
    EXPECT_EQ(GewaehltesSymbol, 0);
    EXPECT_EQ(WeicheZellenListe.size(), 0u);
    EXPECT_EQ(messages().back(), T(221) + "|" + T(291));
}

}  // namespace

RXV_GUI_TEST_MAIN
