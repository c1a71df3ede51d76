// The mechanics every object tool shares: message texts with values, picks, markers, the
// step-through, cell sorting with the block chains of turnouts, and the block-mark grid.

#include <QGuiApplication>
#include <QImage>
#include <QPoint>
#include <QTimer>
#include <set>

#include "diagram_editor/tools/tools.h"
#include "diagram_editor/view.h"
#include "layout/cell_grid.h"
#include "platform/image.h"
#include "platform/text.h"
#include "tests/diagram_editor/editor_test_install.h"
#include "tests/diagram_editor/object_tools_test_util.h"
#include "tests/support/gui_test_main.h"

using editortest::EditorTest;

namespace {

// Fills the global layout lists, tables and cell grid by hand, calls the routines that every
// object tool shares, and reads the same globals back. Routines that wait for the user are
// blocking calls, so their mouse and key steps are queued with script() first and run from inside
// the wait. Turnout cells appended to the list take effect in the turnout and block tables only
// after a sort, and block marks reach their grid only after a rebuild. The dialog tests at the end
// drive real windows the same way and check which answer comes back and what a refusal says.
class Mechanics : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(start());
        // Drops what the start recorded, so that a test sees only the calls it causes itself.
        calls_.clear();
        // An empty layout: the start diagram's objects would stand in the way.
        clearLayoutForReading();
        // The grid is a table of its own beside the layout lists, and picks are tested by writing
        // to it directly.
        clearCellTable();
    }

    // Runs the steps one after another from the event loop of the tool under test.

    void press(Qt::Key k) { QTest::keyClick(plat::windowWidget(kEditorFenster), k); }
    void clickAt(int x, int y, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseClick(drawingArea(), b, Qt::NoModifier, QPoint(x, y));
    }

    // Only appends: counts, first cells and chains stay stale until WeicheZellenSortierenPr runs.
    // The values are narrowed to 16 bits and must fit.
    void addTurnoutCell(int weiche, int x, int y, int block = 0) {
        TurnoutCell c;
        c.symbol = 1;
        c.x = static_cast<int16_t>(x);
        c.y = static_cast<int16_t>(y);
        c.weiche = static_cast<int16_t>(weiche);
        c.block = static_cast<int16_t>(block);
        WeicheZellenListe.push_back(c);
    }
};

// Each # takes the next value in order and each @ becomes a line break. A value without a slot is
// dropped, and a slot without a value becomes empty text.
TEST_F(Mechanics, MessageTemplatesBreakLinesAndFillSlots) {
    EXPECT_EQ(meldungText("Block # in use@Add?", {"12"}), "Block 12 in use\nAdd?");
    EXPECT_EQ(meldungText("# / # end", {"a", "b"}), "a / b end");
    EXPECT_EQ(meldungText("no slot", {"x"}), "no slot");
    EXPECT_EQ(meldungText("#", {}), "");
}

TEST_F(Mechanics, TurnoutSortingChainsTheCellsOfEachBlock) {
    // Owners 1..7 in reverse, so sorting reorders them; turnouts 3 and 7 lie on block 4.
    for (int w = 7; w >= 1; --w) addTurnoutCell(w, 100 + 10 * w, 100, (w == 3 || w == 7) ? 4 : 0);
    // Appended last, so the sort has to bring it next to the other cell of turnout 2. The owners
    // then read 1, 2, 2, 3, 4, 5, 6, 7.
    addTurnoutCell(2, 300, 300);  // a second cell of turnout 2
    WeicheZellenSortierenPr();
    EXPECT_EQ(WeicheZellenListe[2].weiche, 2);
    EXPECT_EQ(WeicheTabelle[2].zellenAnzahl, 2);
    // First cells are counted from 1: turnout 2 starts at list index 1, which is stored as 2, and
    // turnout 3 at index 3, stored as 4.
    EXPECT_EQ(WeicheTabelle[2].ersteZelle, 2);
    EXPECT_EQ(WeicheTabelle[3].ersteZelle, 4);
    // Turnout 3 is the 4th element, turnout 7 the 8th.
    EXPECT_EQ(BlockTabelle[4].ersteWeichenZelle, 4);
    // Unlike the first cell, the link to the next one is a plain list index: turnout 7 sits at
    // index 7. Index 0 is free to mark the end, because a successor in the sorted list has at
    // least one cell before it.
    EXPECT_EQ(WeicheZellenListe[3].naechste, 7);
    EXPECT_EQ(WeicheZellenListe[7].naechste, 0);

    // One of three cells removed: count 2, first cell at its first remaining cell.
    WeicheZellenListe.clear();
    addTurnoutCell(5, 10, 10);
    addTurnoutCell(1, 50, 50);
    addTurnoutCell(5, 20, 20);
    addTurnoutCell(5, 30, 30);
    WeicheZellenSortierenPr();
    EXPECT_EQ(WeicheTabelle[5].zellenAnzahl, 3);
    // After the first sort the x values are 50, 10, 20, 30, so this removes the cell of turnout 5
    // at x 10. The table still says three cells until the next sort.
    WeicheZellenListe.erase(WeicheZellenListe.begin() + 1);
    WeicheZellenSortierenPr();
    // The count is worked out afresh from the list at each sort, not added to the old 3.
    EXPECT_EQ(WeicheTabelle[5].zellenAnzahl, 2);
    EXPECT_EQ(WeicheTabelle[5].ersteZelle, 2);
    // Cells of one turnout keep their order among themselves, so 20 still comes before 30.
    EXPECT_EQ(WeicheZellenListe[1].x, 20);
}

// The search needs no sorted list: the owners here are 9, 4, 4. A hit makes the first match
// current by its index counted from 0, and a miss returns 0 without touching the current cell.
TEST_F(Mechanics, HasCellLeavesTheFirstCellCurrent) {
    addTurnoutCell(9, 10, 10);
    addTurnoutCell(4, 20, 20);
    addTurnoutCell(4, 30, 30);
    EXPECT_EQ(WeicheHatZellePr(4), 1);
    EXPECT_EQ(WeicheZelleAktuell, 1);
    EXPECT_EQ(WeicheHatZellePr(5), 0);
    EXPECT_EQ(WeicheZelleAktuell, 1);
}

TEST_F(Mechanics, BlockMarkGridCoversTheCellsOfEachTypeAndKind) {
    // One mark type with sample cells around its position. The flag chooses between label and
    // arrow, and with it the list, the count and the grid slot used below.
    struct Fall {
        bool label;
        int art;
        std::vector<std::pair<int, int>> drin;  // relative cells covered
        std::vector<std::pair<int, int>> frei;  // relative cells not covered
    };
    // Offsets are in grid cells of 5 pixels, counted from the mark's own cell. Free cells are
    // chosen close to covered ones, so that a shape shifted by a cell or two shows up.
    const std::vector<Fall> faelle = {
        {true, 1, {{-2, -3}, {3, -2}}, {{0, -1}, {4, -2}}},
        {true, 3, {{-5, 2}, {-2, 2}, {-6, 3}, {-9, 6}, {-6, 6}}, {{-1, 2}, {-2, 3}}},
        {true, 4, {{-5, -5}, {-2, -4}, {0, -2}}, {{-6, -4}, {-5, -2}}},
        {true, 12, {{-1, -15}, {0, -1}}, {{0, 0}, {1, -5}}},
        {true, 13, {{9, -12}, {12, -12}, {8, -11}, {-1, -2}, {2, -2}}, {{3, -2}, {13, -12}}},
        {true, 14, {{-5, -5}, {5, 5}, {7, 5}}, {{-5, 5}, {4, 5}}},
        {false, 1, {{-3, -2}, {1, 0}}, {{2, 0}, {0, 1}}},
        {false, 6, {{-2, 0}, {0, 1}}, {{0, -1}}},
        {false, 10, {{-3, -3}, {-1, -1}}, {{0, 0}}},
    };
    for (const Fall& f : faelle) {
        // Both lists are emptied, so the grid can hold only the one mark of this case.
        BlockBezeichnerListe.clear();
        BlockPfeilListe.clear();
        BlockDaten& b = BlockTabelle[2];
        b = BlockDaten{};
        b.segmentAnzahl = 1;
        if (f.label) {
            // Pixel 500 divided by 5 gives cell 100, the centre the offsets are added to. The last
            // value is the owning block, whose count has to agree with the list.
            BlockBezeichnerListe.push_back({static_cast<int8_t>(f.art), 500, 500, 2});
            b.bezeichnerAnzahl = 1;
        } else {
            BlockPfeilListe.push_back({static_cast<int8_t>(f.art), 500, 500, 0, 2});
            b.pfeilAnzahl = 1;
        }
        // The rebuild must also wipe the marks of the case before: label type 1 covers (3, -2),
        // which type 13 needs free.
        BlockMarkenZellenAufbauenPr();
        const int slot = f.label ? 0 : 1;
        for (auto [dx, dy] : f.drin)
            EXPECT_EQ(BlockMarkenZellenTabelle[100 + dx][100 + dy][slot], 1)
                << f.art << " " << dx << "," << dy;
        for (auto [dx, dy] : f.frei)
            EXPECT_EQ(BlockMarkenZellenTabelle[100 + dx][100 + dy][slot], 0)
                << f.art << " " << dx << "," << dy;
        // A label must not show up in the arrows' slot, nor an arrow in the labels' slot.
        EXPECT_EQ(BlockMarkenZellenTabelle[100][100][1 - slot], 0);
    }
    BlockTabelle[2] = BlockDaten{};
    // Positions near the edge are clipped, never written outside the grid.
    BlockTabelle[3].bezeichnerAnzahl = 1;
    // x 0 and y 5 give cell (0, 1). Type 14 reaches five cells left and up, so part of it falls at
    // negative indices, while cell (0, 0) is still covered.
    BlockBezeichnerListe.assign(1, {14, 0, 5, 3});
    BlockPfeilListe.clear();
    BlockMarkenZellenAufbauenPr();
    EXPECT_EQ(BlockMarkenZellenTabelle[0][0][0], 1);
    // The table is global, so the block is put back to its default state for whatever runs next.
    BlockTabelle[3] = BlockDaten{};
}

TEST_F(Mechanics, PickEndsWithZeroOnRightClickEscAndASecondStart) {
    // A turnout cell in the grid at (200, 200).
    GleisbildZellenTabelle[40][40] = GridCell{6, 0, ObjektTypWeiche, 2};
    StatusMeldungPr("before");
    // The first click hits an empty cell and the pick waits on. The second lands in cell (40, 40),
    // since 202 and 203 both divide down to 40.
    script({[&] { clickAt(50, 50); }, [&] { clickAt(202, 203); }});
    EXPECT_EQ(WeicheAnklickenPr("Pick"), 6);
    EXPECT_EQ(WeicheAbschnitt, 2);
    EXPECT_EQ(AktuelleMeldung, "before");
    EXPECT_EQ(plat::pointerShape(), plat::PointerShape::Arrow);

    // The same spot as the successful pick, so only the button makes the difference.
    script({[&] { clickAt(202, 203, Qt::RightButton); }});
    EXPECT_EQ(WeicheAnklickenPr("Pick"), 0);
    script({[&] { press(Qt::Key_Escape); }});
    EXPECT_EQ(WeicheAnklickenPr("Pick"), 0);
    EXPECT_EQ(AktuelleMeldung, "before");

    // A second start while the first waits gives 0 at once.
    int zweiter = -1;
    // The inner call runs while the outer one waits. Starting from -1 tells a returned 0 from a
    // step that never ran, and Esc then ends the outer pick.
    script({[&] { zweiter = WeicheAnklickenPr("again"); }, [&] { press(Qt::Key_Escape); }});
    EXPECT_EQ(WeicheAnklickenPr("Pick"), 0);
    EXPECT_EQ(zweiter, 0);
    EXPECT_EQ(plat::pointerShape(), plat::PointerShape::Arrow);
    GleisbildZellenTabelle[40][40] = GridCell{0, 0, 0, 0};
}

TEST_F(Mechanics, PickOnACellWithoutAUsableNumberEndsWithZero) {
    // The cell has the turnout type but number 0, which is also the answer for no pick. The click
    // must therefore end the wait instead of being passed over.
    GleisbildZellenTabelle[40][40] = GridCell{0, 0, ObjektTypWeiche, 2};
    StatusMeldungPr("before");
    // A pick still waiting after the click shows its own status text when the second step looks;
    // a pick the click ended has put "before" back (or the step comes after the test's end).
    std::string waehrend = "before";
    // Esc is there only for a pick that waits on after the click, so that the test fails instead
    // of hanging.
    script({[&] { clickAt(202, 203); }, [&] { waehrend = AktuelleMeldung; }, [&] { press(Qt::Key_Escape); }});
    EXPECT_EQ(WeicheAnklickenPr("Pick"), 0);
    // The steps hold waehrend by reference, so those still queued have to run before it goes out
    // of scope.
    settle(600);
    EXPECT_EQ(waehrend, "before") << "the click ended the pick";
    GleisbildZellenTabelle[40][40] = GridCell{0, 0, 0, 0};
}

TEST_F(Mechanics, MarkersLeaveThePictureAsBeforeWhenRemoved) {
    addTurnoutCell(3, 200, 200);
    addTurnoutCell(3, 205, 200);  // two cells side by side: overlapping markers
    WeicheZellenSortierenPr();
    // Copied after the sort and before any marking, as the reference for the comparison at the
    // end.
    const QImage vorher = plat::imageCopy(kDiagrammBild);
    WeicheMarkiert = 1;
    // Besides answering, this makes cell 0 current, and marking must leave it so.
    ASSERT_EQ(WeicheHatZellePr(3), 1);
    WeicheMarkierenPr(3);
    EXPECT_EQ(WeicheMarkierungListe.size(), 2u);
    EXPECT_EQ(WeicheZelleAktuell, 0);
    EXPECT_NE(plat::imageCopy(kDiagrammBild), vorher);
    EXPECT_EQ(plat::imagePixel(kDiagrammBild, 200 + 12, 199), static_cast<int64_t>(plat::rgb(255, 0, 0)));
    WeicheMarkierungEntfernenPr();
    EXPECT_TRUE(WeicheMarkierungListe.empty());
    EXPECT_EQ(WeicheMarkiert, 0);
    // Compares the whole picture: where the two markers overlap, the pixels under both have to
    // come back, not those of the other marker.
    EXPECT_EQ(plat::imageCopy(kDiagrammBild), vorher);
}

TEST_F(Mechanics, StepThroughShowsEachCellAndEscEndsIt) {
    for (int i = 0; i < 3; ++i) addTurnoutCell(2, 100 + 20 * i, 100);
    addTurnoutCell(5, 300, 300);
    WeicheTabelle[2].name = "W2";
    WeicheZellenSortierenPr();
    std::vector<std::string> gesehen;
    auto merken = [&] { gesehen.push_back(AktuelleMeldung); };
    // Return and a left click both go one cell on. The four looks therefore see cells 1, 2 and 3
    // of turnout 2 and then the only cell of turnout 5.
    script({merken, [&] { press(Qt::Key_Return); }, merken, [&] { clickAt(10, 10); }, merken,
            [&] { press(Qt::Key_Return); }, merken, [&] { press(Qt::Key_Escape); }});
    WeichenDurchgehenPr();
    // Stops here on a wrong number, since the lines below index the list directly.
    ASSERT_EQ(gesehen.size(), 4u);
    EXPECT_NE(gesehen[0].find("002 / W2"), std::string::npos);
    EXPECT_NE(gesehen[0].find("  (1 von 3)"), std::string::npos);
    EXPECT_NE(gesehen[2].find("  (3 von 3)"), std::string::npos);
    EXPECT_NE(gesehen[3].find("005"), std::string::npos);
    // A turnout with a single cell shows no position count.
    EXPECT_EQ(gesehen[3].find(" von "), std::string::npos);
    EXPECT_EQ(AktuelleMeldung, T(31));
}

TEST_F(Mechanics, StepThroughStopsOnTheAKey) {
    addTurnoutCell(1, 100, 100);
    addTurnoutCell(2, 200, 100);
    WeicheZellenSortierenPr();
    int gezeigt = 0;
    // A is pressed while the second turnout is still to come, so the walk ends early and not for
    // lack of cells.
    script({[&] { ++gezeigt; }, [&] { press(Qt::Key_A); }});
    WeichenDurchgehenPr();
    EXPECT_EQ(gezeigt, 1);
    EXPECT_EQ(AktuelleMeldung, T(31));
}

// The loop of every object dialog: events of other windows are passed over, Return and the OK
// gadget answer OK, and the cancel gadget and the close box come back with the window closed.
TEST_F(Mechanics, DialogStepsTakeTheirOwnWindowAndCloseItOnCancelAndCloseBox) {
    constexpr int kFenster = 95, kFeld = 990, kOk = 991, kAbbruch = 992;
    // Exactly one of the three flags is expected for each input.
    struct Fall {
        const char* was;
        std::function<void()> eingabe;
        bool ok, cancelled, closed;
    };
    auto click = [](int g) {
        QTest::mouseClick(plat::gadgetWidget(g), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    };
    const std::vector<Fall> faelle = {
        {"Return", [] { QTest::keyClick(plat::gadgetWidget(kFeld), Qt::Key_Return); }, true, false, false},
        {"OK", [&] { click(kOk); }, true, false, false},
        {"cancel", [&] { click(kAbbruch); }, false, true, false},
        {"close box", [] { plat::windowWidget(kFenster)->close(); }, false, false, true},
    };
    for (const Fall& f : faelle) {
        plat::openWindow(kFenster, 100, 100, 200, 90, "dialog", plat::WinSystemMenu | plat::WinTitleBar,
                         kEditorFenster);
        plat::stringGadget(kFeld, 10, 10, 100, 20, "");
        plat::buttonGadget(kOk, 10, 50, 80, 24, "OK");
        plat::buttonGadget(kAbbruch, 100, 50, 80, 24, "Cancel");
        // The click goes to the editor's window first, so the loop has a foreign event to pass
        // over before the real input arrives.
        script({[&] { clickAt(50, 50); }, f.eingabe});
        DialogStep step;
        // A step may come back without an answer, so several are taken. The bound of 20 keeps a
        // missing answer from looping for ever.
        for (int i = 0; i < 20 && !(step.ok || step.cancelled || step.closed); ++i) {
            step = nextDialogStep(kFenster, kOk, kAbbruch);
            EXPECT_EQ(step.event.window, kFenster) << f.was;
        }
        EXPECT_EQ(step.ok, f.ok) << f.was;
        EXPECT_EQ(step.cancelled, f.cancelled) << f.was;
        EXPECT_EQ(step.closed, f.closed) << f.was;
        // Only OK leaves the window open, so that the caller can still read its fields.
        EXPECT_EQ(plat::windowExists(kFenster), f.ok) << f.was;
        // After OK the window is still there and has to go before the next case opens one with the
        // same number.
        plat::closeWindow(kFenster);
        settle();
    }
}

class DialogRefusals : public objecttest::ObjectToolTest {};

// Every object dialog refuses a value its record cannot hold by naming the field with the
// dialog's own label and the range, and stays open for the user to mend it.
TEST_F(DialogRefusals, OutOfRangeValuesAreNamedWithTheirField) {
    // The block and turntable dialogs below open existing objects, block 1 and turntable 2, so
    // these are set up first.
    addBlock(1, 100, 100, 300, 100);
    DrehscheibeTabelle[2].mitteX = 300, DrehscheibeTabelle[2].mitteY = 300,
    DrehscheibeTabelle[2].zeichenWert1 = 50;
    // Pairs in fields are a gadget number and the text typed into it. The label is the number of
    // the text that the message must contain, next to the highest value allowed.
    struct Fall {
        const char* dialog;
        int window, ok, cancel;
        std::vector<std::pair<int, QString>> fields;
        int label;
        const char* highest;
        std::function<int()> open;
    };
    // The values lie above the limit named in the same row: 9 against 8, and 40000 against 32767,
    // the largest signed 16-bit number.
    const std::vector<Fall> faelle = {
        {"block", 29, 668, 669, {{659, "9"}}, 141, "8", [] { return BlockEigenschaftenPr(1); }},
        {"turnout",
         39,
         706,
         707,
         {{694, "3"}, {699, "9"}},
         230,
         "8",
         [] { return WeicheEigenschaftenPr(3, 0); }},
        {"signal",
         40,
         751,
         752,
         {{734, "3"}, {737, "9"}},
         232,
         "8",
         [] { return SignalEigenschaftenPr(3, 0); }},
        {"push-button",
         46,
         823,
         824,
         {{782, "3"}, {786, "9"}},
         424,
         "8",
         [] { return TasterEigenschaftenPr(3, 0, 0); }},
        {"LED", 47, 826, 827, {{792, "3"}, {796, "9"}}, 424, "8", [] { return LedEigenschaftenPr(3, 0); }},
        {"turntable",
         49,
         832,
         833,
         {{803, "9"}, {802, "9"}},
         424,
         "8",
         [] { return DrehscheibeEigenschaftenPr(2, 0); }},
        {"barrier",
         67,
         813,
         814,
         {{807, "40000"}},
         634,
         "32767",
         [] { return SchrankeEigenschaftenPr(0, 1); }},
    };
    for (const Fall& f : faelle) {
        // Without this, the last message could be the one from the dialog before.
        calls_.clear();
        runDialog(f.window, f.ok, f.cancel, f.fields, f.open);
        const std::vector<std::string> m = messages();
        // Ends the test when no message came, because back() on an empty list is undefined.
        ASSERT_FALSE(m.empty()) << f.dialog;
        // The label text may carry blanks at its ends for the dialog's layout, so it is trimmed
        // before the search.
        EXPECT_NE(m.back().find(plat::trimBlanks(T(f.label))), std::string::npos)
            << f.dialog << ": " << m.back();
        EXPECT_NE(m.back().find(f.highest), std::string::npos) << f.dialog << ": " << m.back();
        // A refused OK keeps the dialog open, so the cancel gadget is passed along as the way to
        // close it.
        EXPECT_FALSE(plat::windowExists(f.window)) << f.dialog;
    }
}

}  // namespace

RXV_GUI_TEST_MAIN
