// Turnouts and signals placed and edited as the user does it: tools, palettes, clicks on the
// diagram, the dialogs typed into; and what the desk's reader finds in the saved file.
#include <QImage>
#include <QSize>
#include <array>

#include "diagram_editor/tools/object_dialogs.h"
#include "diagram_editor/view.h"
#include "layout/diagram_reader.h"
#include "layout/draw_diagram.h"
#include "tests/diagram_editor/object_tools_test_util.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/window_check.h"

using objecttest::ObjectToolTest;

namespace {

// Shared steps for the turnout tests. Steps given to whenWindow, then and fillAndOk are queued
// before the click or call that opens the dialog, because that dialog and the label wait
// afterwards run while the test's own code is held up. After the click a test pumps loop until
// scriptDone reports that the queue has been worked off.
class TurnoutTools : public ObjectToolTest {
  protected:
    // The palette button that chooses turnout symbol `code`.
    static int paletteButton(int code) {
        // Inverts weichenSymbolVonKnopf by trying the palette's buttons in turn. The first match
        // wins, and a code that no button stands for gives 0.
        for (int b = 709; b <= 732; ++b)
            if (weichenSymbolVonKnopf(b) == code) return b;
        return 0;
    }
    // Goes through the real palette button rather than setting GewaehltesSymbol, and the last
    // check proves that the click chose the wanted symbol. A failing ASSERT leaves this helper
    // only, and the calling test carries on.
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
        // The wait for window 39 to close keeps the click from landing while the dialog is still
        // up. The click comes from a timer 60 ms after the move, so this step returns first and
        // the label can follow the pointer before it is put down.
        then([] { return !plat::windowExists(39); },
             [this, x, y] {
                 moveOnArea(x, y);
                 QTimer::singleShot(60, [this, x, y] { clickOnArea(x, y); });
             });
    }
};

// Every palette button chooses its own symbol, so no two may show the same picture; the
// tool tip names the row the picture belongs to.
TEST_F(TurnoutTools, EachPaletteButtonShowsItsOwnSymbol) {
    // One palette to compare: the editor tool that brings it up, its tool bar, the inclusive range
    // of button numbers and the size at which the icons are drawn.
    struct Palette {
        int tool, toolBar, first, last;
        QSize cell;
    };
    for (const Palette& pal : {Palette{17, kWeichenToolbar, 709, 732, {26, 27}},
                               Palette{18, kSignalToolbar, 754, 780, {38, 38}}}) {
        wincheck::clickToolBarButton(kEditorToolbar, pal.tool);
        loop();
        std::vector<std::pair<QImage, QString>> knoepfe;
        for (int b = pal.first; b <= pal.last; ++b) {
            QAction* a = plat::toolBarAction(pal.toolBar, b);
            ASSERT_NE(a, nullptr) << b;
            // The images are brought to one pixel format because QImage also counts a difference
            // in format as unequal, which would let two identical pictures pass the check below.
            knoepfe.emplace_back(a->icon().pixmap(pal.cell).toImage().convertToFormat(QImage::Format_ARGB32),
                                 a->toolTip());
        }
        // Compares each pair once: the 24 turnout buttons 709 to 732 give 276 pairs, the 27 signal
        // buttons 754 to 780 give 351.
        for (size_t i = 0; i < knoepfe.size(); ++i)
            for (size_t j = i + 1; j < knoepfe.size(); ++j)
                EXPECT_NE(knoepfe[i].first, knoepfe[j].first)
                    << "buttons " << pal.first + i << " and " << pal.first + j << " ("
                    << knoepfe[i].second.toStdString() << ", " << knoepfe[j].second.toStdString() << ")";
    }
}

// A round trip: the turnout is placed through the dialog, checked in the tables, saved, wiped from
// memory and read back with the desk's reader, which has to find the same values.
TEST_F(TurnoutTools, PlaceATurnoutAndSaveItForTheDesk) {
    addBlock(3, 100, 100, 300, 100);
    chooseTurnout(2);
    // The checks further down show where the fields go: 694 is the number, 695 the name, 699 the
    // bus, 696 the address, 698 the bit and 697 the feedback address. 702 and 705 switch on
    // antriebsArt and invertiert, 706 accepts the dialog.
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
    // Queued before the click, since the click opens the dialog and the label starts to follow the
    // mouse as soon as the dialog closes.
    placeLabelAt(150, 130);
    clickArea(150, 102);
    // The limit of 50 rounds turns a step that never gets its turn into a failed assertion instead
    // of an endless wait.
    for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
    ASSERT_TRUE(scriptDone());

    ASSERT_EQ(WeicheTabelle[7].zellenAnzahl, 1);
    EXPECT_EQ(WeicheTabelle[7].name, "W7abcd");
    // The address entries count bits from 0 while the dialog and the record count from 1: bit 3
    // typed above is entered as 2 here, yet w.bit is still 3 after reading. The feedback entry
    // shares bus and bit and differs in its address, 40.
    EXPECT_TRUE(addressEntry(ObjektTypWeiche, 7, 2, 12, 2));
    EXPECT_TRUE(addressEntry(ObjektTypWeicheRM, 7, 2, 40, 2));
    // Grid cells are 5 units wide and high, so this is column 30, row 20. The stored position 151,
    // 101 falls into the same cell, which is why the check after reading can use those numbers
    // instead.
    EXPECT_EQ(gridCell(150 / 5, 100 / 5)->art, ObjektTypWeiche);
    // ersteZelle counts from 1, so the index into WeicheZellenListe is one less. The cell is
    // copied because the list is emptied before the values are compared again.
    const TurnoutCell gesetzt = WeicheZellenListe.at(WeicheTabelle[7].ersteZelle - 1);
    EXPECT_EQ(gesetzt.labelX, 150);  // the label was put where the mouse clicked
    // The stored y lies 6 below the clicked 130, while x is kept as clicked.
    EXPECT_EQ(gesetzt.labelY, 136);

    GleisbildDateiName = "Stellwerk/placed.bws";
    QAction* save = plat::menuItemAction(kEditorMenue, 9);
    ASSERT_NE(save, nullptr);
    save->trigger();
    loop();

    // With the tables wiped, and the next line proving it, whatever is found after the reading
    // must come from the file and cannot be left over from the placing.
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
    // Nobody typed the block: it follows from the click at 150, 102, which hit the track of block
    // 3 running along y 100.
    EXPECT_EQ(w.block, 3);
    const TurnoutCell& c = WeicheZellenListe.at(w.ersteZelle - 1);
    EXPECT_EQ(c.symbol, 2);
    // The click at 150, 102 falls into grid cell 30, 20, whose corner is 150, 100. The symbol is
    // stored one unit past that corner, at 151, 101, and not at the clicked point.
    EXPECT_EQ(c.x, 151);
    EXPECT_EQ(c.y, 101);
    EXPECT_EQ(c.weiche, 7);
    EXPECT_EQ(c.labelX, gesetzt.labelX);
    EXPECT_EQ(c.labelY, gesetzt.labelY);
    // The block points at its first turnout cell with the same count from 1 as the turnout does,
    // so the two values can be compared directly.
    EXPECT_EQ(BlockTabelle[3].ersteWeichenZelle, w.ersteZelle);
    EXPECT_EQ(gridCell(151 / 5, 101 / 5)->art, ObjektTypWeiche);
    EXPECT_TRUE(addressEntry(ObjektTypWeiche, 7, 2, 12, 2));
    EXPECT_TRUE(addressEntry(ObjektTypWeicheRM, 7, 2, 40, 2));
}

// While the new label waits for the pointer, closing the main window still reaches the end.
TEST_F(TurnoutTools, ACloseRequestWhileTheNewLabelWaitsEndsTheEditor) {
    addBlock(3, 100, 100, 300, 100);
    chooseTurnout(2);
    // The number is left as offered. Address and bit are enough here for the dialog to accept the
    // turnout and go on to the label.
    whenWindow(39, [this] {
        type(696, "12");
        type(698, "3");
        press(706);
    });
    // The close request is posted once window 39 has gone, so it meets the wait for the label and
    // not the dialog.
    then([] { return !plat::windowExists(39); },
         [] {
             plat::postEvent({plat::EventCloseWindow, kEditorFenster, -1, 0, 0, 0});
         });
    // Should the request be lost, a move and a click end the wait all the same.
    then([] { return true; },
         [this] {
             moveOnArea(150, 130);
             QTimer::singleShot(60, [this] { clickOnArea(150, 130); });
         });
    clickArea(150, 102);
    for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
    // One entry shows that the editor's end was reached, and reached once, although the fallback
    // move and click may still arrive afterwards.
    EXPECT_EQ(exits_.size(), 1u);
    EXPECT_EQ(messagesContaining(T(18)), 1);  // the end asked about the unsaved turnout
}

TEST_F(TurnoutTools, ASecondCellJoinsOnItsBlockAndIsRefusedElsewhere) {
    addBlock(3, 100, 100, 300, 100);
    addBlock(4, 100, 200, 300, 200);
    chooseTurnout(2);
    // The pairs are control number and text, the last argument is the button pressed afterwards.
    // Bus and feedback address stay as the dialog offers them.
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
    // The 77 typed for the second cell is dropped: a joining cell brings no address of its own,
    // and turnout 5 keeps the 9 from its first placing.
    EXPECT_EQ(WeicheTabelle[5].adresse, 9);
    // messages() gives title and text joined by a bar, and withNumbers puts the 5 into text 293.
    // The question comes last, after whatever was shown for the first cell.
    EXPECT_EQ(messages().back(), T(221) + "|" + objtools::withNumbers(293, 5));

    // On another block: the error, the dialog stays open until cancelled.
    calls_.clear();
    // The refusal has been shown by the time press(706) returns, so the window can be checked at
    // once. Without the 707 the dialog would stay open and the click that opened it would never
    // finish.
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
    // y 150 lies midway between block 3 at y 100 and block 4 at y 200, so neither track is hit and
    // no dialog is expected.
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
    // The links are written straight into the tables, since this test is about renumbering and not
    // about coupling. Turnout 8 has no cell; it is there to show that the partner's back link is
    // corrected too.
    WeicheTabelle[5].gekoppelteWeiche = 8;
    WeicheTabelle[8].gekoppelteWeiche = 5;
    SignalTabelle[4].weiche = 5;

    fillAndOk(39, {{694, "9"}}, 706);
    // Called directly with 5, the dialog works on the existing turnout and returns the number it
    // ends up with. A cancelled dialog returns 0.
    EXPECT_EQ(WeicheEigenschaftenPr(5, 0), 9);
    EXPECT_EQ(WeicheTabelle[5].zellenAnzahl, 0);
    EXPECT_EQ(WeicheTabelle[9].zellenAnzahl, 1);
    EXPECT_EQ(WeicheZellenListe[0].weiche, 9);
    EXPECT_EQ(WeicheTabelle[8].gekoppelteWeiche, 9);
    EXPECT_EQ(SignalTabelle[4].weiche, 9);
    // Two nines meet here: the new number is 9 and the switching address is 9 as well. The entry
    // for number 5 must go and one for number 9 must appear with address, bus 0 and bit index 1
    // unchanged.
    EXPECT_FALSE(addressEntry(ObjektTypWeiche, 5, 0, 9, 1));
    EXPECT_TRUE(addressEntry(ObjektTypWeiche, 9, 0, 9, 1));
    EXPECT_TRUE(addressEntry(ObjektTypWeicheRM, 9, 0, 30, 1));
    EXPECT_EQ(gridCell(151 / 5, 101 / 5)->nummer, 9);
}

TEST_F(TurnoutTools, NewTurnoutsTakeTheDefaultsOfThePreviousOne) {
    addBlock(3, 100, 100, 300, 100);
    chooseTurnout(2);
    // No number is typed, so this turnout takes the offered 1. Bus 4 and the two switches are the
    // values the next dialog is expected to offer again.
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
        // Bus and switches are carried over, but the number is not: 1 is taken by now, so the next
        // free one is offered.
        EXPECT_EQ(plat::gadgetText(694), "2");
        press(707);
    });
    clickArea(230, 102);
    for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
    // The second dialog was cancelled, so the number it offered stays unused.
    EXPECT_EQ(WeicheTabelle[2].zellenAnzahl, 0);
}

// A layout opened offers its turnouts' bus to the next new turnout, as the signal dialog offers
// its signals' bus, whatever bus a turnout placed before the opening had.
TEST_F(TurnoutTools, AnOpenedLayoutOffersItsTurnoutsBus) {
    addBlock(3, 100, 100, 300, 100);
    // Places one complete turnout with the given number and bus on the track at y 100 and waits
    // until its label is down. It can be called again without choosing the symbol anew, as the
    // second turnout below shows.
    const auto placeOn = [this](const char* nummer, const char* bus, int x) {
        whenWindow(39, [this, nummer, bus] {
            type(694, nummer);
            type(699, bus);
            type(696, "12");
            type(698, "1");
            press(706);
        });
        placeLabelAt(x, 130);
        clickArea(x, 102);
        for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
        ASSERT_TRUE(scriptDone());
    };
    chooseTurnout(2);
    placeOn("7", "3", 150);
    GleisbildDateiName = "Stellwerk/bus3.bws";
    plat::menuItemAction(kEditorMenue, 9)->trigger();
    loop();
    // Placed after the save, so the bus used last is 5 while the file holds a turnout on bus 3.
    // The 3 offered at the end can therefore come only from opening the file.
    placeOn("8", "5", 250);
    emptyDiagram();
    GleisbildDateiName = "Stellwerk/bus3.bws";
    ASSERT_TRUE(GleisbildDateiLesenPr());
    ASSERT_EQ(WeicheTabelle[7].bus, 3);
    whenWindow(39, [this] {
        EXPECT_EQ(plat::gadgetText(699), "3");
        press(707);
    });
    clickArea(230, 102);
    for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
    EXPECT_TRUE(scriptDone());
}

TEST_F(TurnoutTools, DeletingCellsAndCoupledTurnouts) {
    addBlock(3, 100, 100, 300, 100);
    // Puts a bare cell into the list without going through the tool. Count and first cell are not
    // set here; they come from the sorting below.
    auto cell = [](int w, int x) {
        TurnoutCell c;
        c.symbol = 2, c.x = static_cast<int16_t>(x), c.y = 101, c.weiche = static_cast<int16_t>(w),
        c.block = 3;
        WeicheZellenListe.push_back(c);
    };
    cell(5, 151), cell(5, 201), cell(6, 251);
    WeicheTabelle[5] = WeicheDaten{};
    WeicheTabelle[5].bus = 1, WeicheTabelle[5].adresse = 8, WeicheTabelle[5].bit = 2,
    WeicheTabelle[5].rmAdresse = 30;
    WeicheTabelle[5].gekoppelteWeiche = 6;
    WeicheTabelle[6].gekoppelteWeiche = 5;
    // Entries made by hand have to use the bit index from 0, so the record's bit 2 becomes 1. With
    // any other value the deletion would be checked against entries that do not belong to the
    // turnout.
    AdressEintragHinzufuegenPr(ObjektTypWeiche, 5, 1, 8, 1);
    AdressEintragHinzufuegenPr(ObjektTypWeicheRM, 5, 1, 30, 1);
    // Sorting ties the cells to their turnouts by setting zellenAnzahl and ersteZelle, which this
    // test never writes itself. Only then are the cells entered in the grid.
    WeicheZellenSortierenPr();
    WeicheZellenEintragenPr();

    // Yes, then No: only the hovered second cell goes; the turnout keeps its address.
    int frage = 0;
    // Counts the Yes/No questions, answering the first with Yes and later ones with No. Plain
    // messages get OK and are not counted. Setting frage back to 0 makes the next question a first
    // one again.
    answer = [&frage](const plat::RequesterCall& c) {
        if ((c.flags & plat::MbYesNo) == plat::MbYesNo) return ++frage == 1 ? plat::IdYes : plat::IdNo;
        return plat::IdOk;
    };
    // WeicheTeil is the hovered cell's place within its turnout, counted from 0. The 1 means the
    // cell at x 201, so the one at 151 must be left.
    MausTreffer.WeicheTeil = 1;
    // Command 2 deletes the turnout named last. With two cells it asks twice here, and the No to
    // the second question limits the deletion to the hovered cell.
    WeicheBefehlPr(0, 2, 5);
    EXPECT_EQ(frage, 2);
    EXPECT_EQ(WeicheTabelle[5].zellenAnzahl, 1);
    EXPECT_EQ(WeicheZellenListe[WeicheTabelle[5].ersteZelle - 1].x, 151);
    EXPECT_NE(gridCell(201 / 5, 101 / 5)->art, ObjektTypWeiche);
    EXPECT_TRUE(addressEntry(ObjektTypWeiche, 5, 1, 8, 1));

    // A one-cell turnout goes whole after one question: both entries and the coupling.
    frage = 0;
    MausTreffer.WeicheTeil = 0;
    WeicheBefehlPr(0, 2, 5);
    EXPECT_EQ(frage, 1);
    EXPECT_EQ(WeicheTabelle[5].zellenAnzahl, 0);
    EXPECT_EQ(WeicheTabelle[6].gekoppelteWeiche, 0);
    EXPECT_FALSE(addressEntry(ObjektTypWeiche, 5, 1, 8, 1));
    EXPECT_FALSE(addressEntry(ObjektTypWeicheRM, 5, 1, 30, 1));
}

TEST_F(TurnoutTools, ATwentySeventhCellIsRefused) {
    addBlock(3, 100, 100, 300, 100);
    // Fills turnout 5 to the limit. The cells share one position, because it is their number that
    // counts here and not where they lie.
    for (int i = 0; i < kMaxTurnoutCells; ++i) {
        TurnoutCell c;
        c.symbol = 2, c.x = 151, c.y = 101, c.weiche = 5, c.block = 3;
        WeicheZellenListe.push_back(c);
    }
    WeicheZellenSortierenPr();
    WeicheTabelle[5].block = 3;
    // The block being placed on is the turnout's own, so the refusal cannot be the one for a cell
    // on another block.
    WeichePlatzierBlock = 3;
    calls_.clear();
    whenWindow(39, [this] {
        type(694, "5");
        press(706);
    });
    // The refusal leaves the dialog open. This step cancels it, since the call below would not
    // return otherwise.
    then([] { return true; },
         [this] {
             if (plat::windowExists(39)) press(707);
         });
    // Number 0 with a second argument of 1 stands for a new placing, in contrast to the edits of
    // an existing turnout with 5, 0. The result 0 means that nothing was placed.
    EXPECT_EQ(WeicheEigenschaftenPr(0, 1), 0);
    ASSERT_EQ(messages().size(), 1u);  // the refusal, no Yes/No question
    EXPECT_EQ(WeicheTabelle[5].zellenAnzahl, kMaxTurnoutCells);
}

// Cells of turnouts 5 (two cells) and 6 (two cells) on block 3, sorted and in the grid.
class TurnoutCommands : public TurnoutTools {
  protected:
    void SetUp() override {
        TurnoutTools::SetUp();
        addBlock(3, 100, 100, 400, 100);
        for (auto [w, x] : {std::pair{5, 151}, {5, 201}, {6, 251}, {6, 301}}) {
            TurnoutCell c;
            c.symbol = 2, c.x = static_cast<int16_t>(x), c.y = 101, c.weiche = static_cast<int16_t>(w),
            c.block = 3;
            WeicheZellenListe.push_back(c);
        }
        WeicheTabelle[5].block = WeicheTabelle[6].block = 3;
        // The order matters: sorting sets ersteZelle and zellenAnzahl, on which firstCell and the
        // commands rely, then the cells go into the grid, and last the diagram is built from both.
        WeicheZellenSortierenPr();
        WeicheZellenEintragenPr();
        GleisbildZellenAufbauenPr();
        editorViewsFollow();  // the picture shows the turnouts before a command marks one
    }
    // Index into WeicheZellenListe. It holds until the list is sorted anew or changed, so the
    // tests ask for it again instead of keeping it.
    static int firstCell(int w) { return WeicheTabelle[w].ersteZelle - 1; }
};

TEST_F(TurnoutCommands, DialogAndCouplingMarkATurnoutFromItsFirstCell) {
    // The dialog opened while the second cell of 5 is current marks 5 from its first cell.
    WeicheZelleAktuell = firstCell(5) + 1;
    // Filled from within the dialog step, because the marks belong to the open dialog and may be
    // gone once the call has returned.
    std::vector<int> markiert;
    whenWindow(39, [this, &markiert] {
        for (const MarkierungsFleckDaten& m : WeicheMarkierungListe) markiert.push_back(m.position);
        press(707);
    });
    EXPECT_EQ(WeicheEigenschaftenPr(5, 0), 0);
    EXPECT_EQ(markiert, std::vector<int>{firstCell(5)});

    // Coupling from the hovered second cell of 5 with a click on the second cell of 6: the
    // question comes with 5 marked where it was hovered and 6 marked from its first cell.
    markiert.clear();
    // The marks are read at the moment the question is asked, when both turnouts should be marked.
    // The Yes then lets the coupling go through.
    answer = [&markiert](const plat::RequesterCall&) {
        for (const MarkierungsFleckDaten& m : WeicheMarkierungListe) markiert.push_back(m.position);
        return plat::IdYes;
    };
    MausTreffer.WeicheTeil = 1;
    // Queued before the command, which waits for the partner to be clicked and would find nobody
    // to do it otherwise.
    then([] { return true; }, [this] { clickOnArea(301, 101); });
    WeicheBefehlPr(0, 3, 5);
    EXPECT_EQ(markiert, (std::vector<int>{firstCell(5) + 1, firstCell(6)}));
    EXPECT_EQ(WeicheTabelle[5].gekoppelteWeiche, 6);
    EXPECT_EQ(WeicheTabelle[6].gekoppelteWeiche, 5);
}

TEST_F(TurnoutCommands, AFeedbackAddressIsIndexedWithoutASwitchingAddress) {
    // The premise of the test: the turnout has no switching address, and the dialog below leaves
    // that field alone.
    ASSERT_EQ(WeicheTabelle[5].adresse, 0);
    whenWindow(39, [this] {
        type(699, "1");
        type(698, "3");
        type(697, "40");
        press(706);
    });
    EXPECT_EQ(WeicheEigenschaftenPr(5, 0), 5);
    EXPECT_EQ(WeicheTabelle[5].rmAdresse, 40);
    EXPECT_TRUE(addressEntry(ObjektTypWeicheRM, 5, 1, 40, 2));
    // Deleting the turnout takes the feedback entry along.
    MausTreffer.WeicheTeil = 0;
    WeicheBefehlPr(0, 2, 5);
    EXPECT_EQ(WeicheTabelle[5].zellenAnzahl, 0);
    EXPECT_FALSE(addressEntry(ObjektTypWeicheRM, 5, 1, 40, 2));
}

TEST_F(TurnoutCommands, DeleteQuestionNamesTheTurnoutInItsSlot) {
    WeicheTabelle[5].name = "W5";
    answer = [](const plat::RequesterCall&) { return plat::IdNo; };
    // Builds the expected question by putting the turnout in place of the first # in text 295. A
    // named turnout appears as "5 (W5)", one without a name as plain "6". A text without # is used
    // unchanged.
    auto frage = [](const std::string& wer) {
        std::string q = T(295);
        const size_t slot = q.find('#');
        return slot == std::string::npos ? q : q.replace(slot, 1, wer);
    };
    for (auto [w, wer] : {std::pair<int, std::string>{5, "5 (W5)"}, {6, "6"}}) {
        calls_.clear();
        MausTreffer.WeicheTeil = 0;
        WeicheBefehlPr(0, 2, w);
        ASSERT_EQ(messages().size(), 1u) << w;
        EXPECT_EQ(messages()[0], T(277) + "|" + frage(wer));
        EXPECT_EQ(WeicheTabelle[w].zellenAnzahl, 2);  // No keeps it
    }
}

TEST_F(TurnoutCommands, MovingASymbolShowsAndFreesThePointerAtEveryEnd) {
    struct Case {
        const char* how;
        int wantX;
    };
    // A click at x 350 puts the symbol at 351, by the same one-unit step as in placing. Right
    // click and Esc must leave it at 151.
    const Case cases[] = {{"click on track", 351}, {"right click", 151}, {"Esc", 151}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        WeicheZelleAktuell = firstCell(5);
        const std::string how = c.how;
        then([] { return true; },
             [this, how] {
                 if (how == "Esc") {
                     QTest::keyClick(plat::windowWidget(kEditorFenster), Qt::Key_Escape);
                 } else if (how == "right click") {
                     clickOnArea(350, 130, Qt::RightButton);
                 } else {
                     moveOnArea(350, 130);
                     QTimer::singleShot(60, [this] { clickOnArea(350, 130); });
                 }
             });
        // Returns only when the move has ended, so the step that ends it is queued beforehand.
        WeicheVerschiebenPr(5);
        EXPECT_EQ(WeicheZellenListe[firstCell(5)].x, c.wantX);
        EXPECT_EQ(plat::pointerShape(), plat::PointerShape::Arrow);
        int x, y, w, h;
        // However the move ends, the pointer must not stay confined. The four coordinates are
        // needed for the call but not looked at.
        EXPECT_FALSE(plat::pointerConfinement(x, y, w, h));
        // Puts the symbol back, so that the next case starts from 151 and its expected place does
        // not depend on this one.
        WeicheZellenListe[firstCell(5)].x = 151;
    }
}

// A symbol without a label ((0,0)) or with one not placed yet ((-100,-100)) keeps that marker.
TEST_F(TurnoutCommands, MovingASymbolMovesOnlyAPlacedLabel) {
    // Label x, label y and the label x expected afterwards. The symbol goes from 151 to 351, so a
    // placed label at 160 moves by the same 200 to 360. The symbol stays in its row, so y does not
    // change. The two markers keep their values.
    const std::array<std::array<int, 3>, 3> cases = {{{0, 0, 0}, {-100, -100, -100}, {160, 130, 360}}};
    for (const auto& [lx, ly, wantX] : cases) {
        SCOPED_TRACE(lx);
        TurnoutCell& c = WeicheZellenListe[firstCell(5)];
        c.x = 151;
        c.labelX = static_cast<int16_t>(lx), c.labelY = static_cast<int16_t>(ly);
        WeicheZelleAktuell = firstCell(5);
        then([] { return true; },
             [this] {
                 moveOnArea(350, 130);
                 QTimer::singleShot(60, [this] { clickOnArea(350, 130); });
             });
        WeicheVerschiebenPr(5);
        // Looked up again rather than read through c, because a reference into the list holds only
        // while the list is not rebuilt.
        const TurnoutCell& m = WeicheZellenListe[firstCell(5)];
        EXPECT_EQ(m.x, 351);
        EXPECT_EQ(m.labelX, wantX);
        EXPECT_EQ(m.labelY, ly);
    }
}

// ---- turnout search -------------------------------------------------------------------------

struct SearchCase {
    const char* name;
    std::vector<std::array<int, 3>> cells;  // column, row, block (kind 1)
    // The grid cell being asked about and the turnout symbol expected there; 0 means that no
    // turnout is proposed.
    int column, row, code;
};

TEST(TurnoutSearch, PatternsOnHandMadeGrids) {
    clearCellTable();
    // A level run of track of block b in row r from column c0 to c1, both included: h(1, 8, 12,
    // 10) gives five cells with column 10 in the middle.
    auto h = [](int b, int c0, int c1, int r) {
        std::vector<std::array<int, 3>> v;
        for (int c = c0; c <= c1; ++c) v.push_back({c, r, b});
        return v;
    };
    auto join = [](std::vector<std::array<int, 3>> a, const std::vector<std::array<int, 3>>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Rows count downwards, so {11, 9} and {12, 8} lead up and to the right from {10, 10}. That
    // branch of two cells gives symbol 2, while a single cell is too short and gives 0. A crossing
    // counts as symbol 20 when both tracks belong to block 1, and gives 0 when the diagonal
    // belongs to block 2. The last case asks at the corner 0, 0, where the search must cope with
    // neighbours outside the grid.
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
        // Without this the track of the case before would still lie in the grid and could complete
        // or spoil the pattern.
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
    // Rises 50 over a length of 50, a clean diagonal through the cells from column 30, row 20 to
    // column 40, row 10, which is long enough for the search to see a branch.
    s.x1 = 150, s.y1 = 100, s.x2 = 200, s.y2 = 50, s.block = 1, s.teil = 2;
    BlockSegmentListe.push_back(s);
    // The segment was added by hand, so the block's count has to be raised with it.
    BlockTabelle[1].segmentAnzahl = 2;
    GleisbildZellenAufbauenPr();
    int dialoge = 0;
    // Queued once, so it cancels the first proposal. A cancelled branch must not be offered a
    // second time, and no further dialog may be open when the search ends.
    then([] { return plat::windowExists(39) && plat::windowVisible(39); },
         [this, &dialoge] {
             ++dialoge;
             press(707);
         });
    WeichenSuchenPr();
    EXPECT_EQ(dialoge, 1);
    // The search leaves no symbol chosen, so a later click on the diagram does not go on placing
    // what it proposed.
    EXPECT_EQ(GewaehltesSymbol, 0);
    EXPECT_EQ(WeicheZellenListe.size(), 0u);
    EXPECT_EQ(messages().back(), T(221) + "|" + T(291));
}

// ---- signals --------------------------------------------------------------------------------

class SignalTools : public ObjectToolTest {
  protected:
    // Sets the symbol directly instead of through the palette. The code stands for type and facing
    // together, as with 60 for type 1 facing 5 and 40 for type 3 facing 2.
    void chooseSignal(int code) {
        clickTool(18);
        GewaehltesSymbol = static_cast<uint8_t>(code);
    }
    // A signal of type `art` with one cell at x, y facing `richtung`.
    static void addSignal(int s, int art, int x, int y, int richtung) {
        SignalTabelle[s].art = static_cast<int8_t>(art);
        SignalCell c;
        c.x = static_cast<int16_t>(x), c.y = static_cast<int16_t>(y);
        c.richtung = static_cast<int8_t>(richtung);
        c.signal = static_cast<int16_t>(s);
        // A second call with the same s adds another cell to that signal, which is how a signal
        // with two cells is made below. Sorting and entering follow at once, so ersteZelle is
        // right after each call but may differ from an earlier one.
        SignalZellenListe.push_back(c);
        SignalZellenSortierenPr();
        SignalZellenEintragenPr();
    }
    // Fills in the dialog of signal s, accepts it with 751 and returns its result: the number the
    // signal then has, or 0 when the input was refused. Of the fields used below, 734 is the
    // number, 735 the name, 749 the first partner and 750 the second.
    int openDialog(int s, const std::vector<std::pair<int, QString>>& fields) {
        whenWindow(40, [this, fields] {
            for (const auto& f : fields) type(f.first, f.second);
            press(751);
        });
        // After a refusal the dialog is still open; 752 cancels it, or the call below would not
        // return. If it was accepted this step does nothing.
        then([] { return true; },
             [this] {
                 if (plat::windowExists(40)) press(752);
             });
        const int r = SignalEigenschaftenPr(s, 0);
        // Works off what is left of the queue, so that no step of this dialog acts on the next
        // one.
        for (int i = 0; i < 20 && !scriptDone(); ++i) loop(2);
        return r;
    }
};

TEST_F(SignalTools, CodeSixtyStoresTypeOneFacingFiveWithoutPartnerFields) {
    chooseSignal(60);
    fillAndOk(40, {{734, "4"}, {738, "1"}, {736, "5"}, {737, "2"}}, 751);
    then([] { return !plat::windowExists(40); },
         [this] {
             moveOnArea(130, 130);
             QTimer::singleShot(60, [this] { clickOnArea(130, 130); });
         });
    clickArea(100, 100);
    for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
    ASSERT_EQ(SignalTabelle[4].zellenAnzahl, 1);
    EXPECT_EQ(SignalTabelle[4].art, 1);
    EXPECT_EQ(SignalZellenListe[SignalTabelle[4].ersteZelle - 1].richtung, 5);
    // As with turnouts, the entry counts bits from 0: bit 2 typed into 737 is found as 1, with
    // address 5 on bus 1.
    EXPECT_TRUE(addressEntry(ObjektTypSignal, 4, 1, 5, 1));

    // Starts as true so that the test fails if the dialog never appears and the step never runs.
    bool partnerFrei = true;
    whenWindow(40, [this, &partnerFrei] {
        partnerFrei = plat::gadgetEnabled(749) || plat::gadgetEnabled(750);
        press(752);
    });
    SignalEigenschaftenPr(4, 0);
    EXPECT_FALSE(partnerFrei);
}

TEST_F(SignalTools, AClickOnATypeThreeSignalFacingTwoChoosesCodeForty) {
    addSignal(6, 3, 200, 200, 2);
    GleisbildZellenAufbauenPr();
    // With no symbol chosen, a click on an existing signal takes over that signal's symbol instead
    // of placing something.
    GewaehltesSymbol = 0;
    SignalPlatzierenPr(200, 200);
    EXPECT_EQ(GewaehltesSymbol, 40);
}

TEST_F(SignalTools, MovingASymbolKeepsAMissingLabelAndEnterBeforeAnyMoveKeepsThePlace) {
    addSignal(4, 1, 100, 100, 1);
    GleisbildZellenAufbauenPr();
    // Returns a copy found anew through ersteZelle, so it shows the state after the move even if
    // the list was sorted meanwhile.
    auto cell = [] { return SignalZellenListe[SignalTabelle[4].ersteZelle - 1]; };
    // Enter before the pointer moved: the signal stays where it was.
    SignalZelleAktuell = SignalTabelle[4].ersteZelle - 1;
    // Posted before the move begins, so that its waiting loop meets the Enter before the pointer
    // has been anywhere.
    plat::postEvent({plat::EventKey, kEditorFenster, -1, plat::WmKeyDown, plat::VkReturn, 0});
    SignalVerschiebenPr(4);
    EXPECT_EQ(cell().x, 100);
    EXPECT_EQ(cell().y, 100);
    // Moved by a click: the symbol moves, its missing label does not appear.
    SignalZelleAktuell = SignalTabelle[4].ersteZelle - 1;
    then([] { return true; },
         [this] {
             moveOnArea(200, 150);
             QTimer::singleShot(60, [this] { clickOnArea(200, 150); });
         });
    SignalVerschiebenPr(4);
    // Checks only that the symbol has left its old column. What matters here is the label, which
    // must stay at 0, 0 and not be shifted along with the symbol.
    EXPECT_NE(cell().x, 100);
    EXPECT_EQ(cell().labelX, 0);
    EXPECT_EQ(cell().labelY, 0);
}

// The symbol moves and the diagram shift wait in loops of their own: a menu command there is
// named in the status line and not run, and the close request reaches the editor's end.
TEST_F(SignalTools, SymbolMovesSayDroppedMenuCommandsAndTakeTheCloseRequest) {
    addBlock(3, 100, 100, 300, 100);
    TurnoutCell w;
    w.symbol = 2, w.x = 151, w.y = 101, w.weiche = 5, w.block = 3;
    WeicheZellenListe.push_back(w);
    WeicheZellenSortierenPr();
    WeicheZellenEintragenPr();
    addSignal(4, 1, 200, 150, 1);
    GleisbildZellenAufbauenPr();
    // What the status line says ends the wait: a right click ends a symbol's move, not the shift.
    struct Move {
        const char* name;
        std::function<void()> move;
        int hint;
    };
    // Each entry first makes its symbol the current one and then enters the wait. The cell is
    // looked up when the entry runs, so it is right for the list as it is then.
    const std::vector<Move> moves = {
        {"turnout",
         [] {
             WeicheZelleAktuell = WeicheTabelle[5].ersteZelle - 1;
             WeicheVerschiebenPr(5);
         },
         1005},
        {"signal",
         [] {
             SignalZelleAktuell = SignalTabelle[4].ersteZelle - 1;
             SignalVerschiebenPr(4);
         },
         1005},
        {"diagram shift", [] { GleisbildVerschiebenPr(); }, 1009},
    };
    // The shift's own warning is taken with OK. The end asks about the unsaved diagram; No keeps
    // the editor, and the move, running.
    answer = [](const plat::RequesterCall& c) { return c.text.find(T(738)) == 0 ? plat::IdOk : plat::IdNo; };
    for (const auto& [name, move, hint] : moves) {
        SCOPED_TRACE(name);
        // Set for each move, since the end asks its question only about a changed diagram and the
        // check on text 18 counts on that.
        GleisbildGeaendert = true;
        calls_.clear();
        // Shared with the queued step, which holds its own reference and so can write to it
        // whenever its turn comes.
        auto gezeigt = std::make_shared<std::string>();
        then([] { return true; }, [] { plat::postEvent({plat::EventMenu, kEditorFenster, 10, 0, 0, 0}); });
        // An empty event queue means that the menu command has been taken. The status line is
        // copied now, before the close request and the Esc can change it.
        then([] { return plat::pendingEvents() == 0; }, [gezeigt] { *gezeigt = AktuelleMeldung; });
        then([] { return true; },
             [] {
                 plat::postEvent({plat::EventCloseWindow, kEditorFenster, -1, 0, 0, 0});
             });
        // Should the request be lost, Esc ends the move all the same.
        then([] { return plat::pendingEvents() == 0; },
             [] {
                 plat::postEvent({plat::EventKey, kEditorFenster, -1, plat::WmKeyDown, plat::VkEscape, 0});
             });
        move();
        for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
        EXPECT_EQ(*gezeigt, T(hint));
        // A menu command 10 that had been carried out would have asked for a file name. None was
        // asked, so the command was dropped.
        EXPECT_EQ(requesters(plat::RequesterKind::SaveFile), 0);
        EXPECT_EQ(messagesContaining(T(18)), 1);
        EXPECT_TRUE(exits_.empty());
    }
}

TEST_F(SignalTools, PartnersAreSetClearedRenumberedAndDeletedInBothSignals) {
    addSignal(5, 6, 100, 100, 1);
    addSignal(12, 6, 200, 100, 1);
    addSignal(13, 6, 300, 100, 1);
    // Partners are linked in the same place on both sides: 12 as the first partner of 5 gets 5 as
    // its own first partner, while 13 as the second gets 5 as its second.
    EXPECT_EQ(openDialog(5, {{749, "12"}, {750, "13"}}), 5);
    EXPECT_EQ(SignalTabelle[5].ersterPartner, 12);
    EXPECT_EQ(SignalTabelle[12].ersterPartner, 5);
    EXPECT_EQ(SignalTabelle[13].zweiterPartner, 5);

    // Renumbering keeps the pair: the partner names the new number.
    EXPECT_EQ(openDialog(5, {{734, "20"}}), 20);
    EXPECT_EQ(SignalTabelle[12].ersterPartner, 20);
    EXPECT_EQ(SignalTabelle[20].ersterPartner, 12);
    EXPECT_EQ(SignalTabelle[5].zellenAnzahl, 0);

    // A cleared field clears both links.
    EXPECT_EQ(openDialog(20, {{749, ""}}), 20);
    EXPECT_EQ(SignalTabelle[20].ersterPartner, 0);
    EXPECT_EQ(SignalTabelle[12].ersterPartner, 0);

    // Deleting clears the partners' links to it.
    answer = [](const plat::RequesterCall&) { return plat::IdYes; };
    // Points at the signal's first cell. Command 1 deletes, command 3 in the tests below links.
    MausTreffer.SignalTeil = 0;
    SignalBefehlPr(1, 20);
    EXPECT_EQ(SignalTabelle[20].zellenAnzahl, 0);
    EXPECT_EQ(SignalTabelle[13].zweiterPartner, 0);
}

// A signal renumbered in its dialog takes what the dialog shows: a block, the inversion and a
// partner changed with the number are not dropped.
TEST_F(SignalTools, RenumberingTakesTheFieldsChangedWithTheNumber) {
    addBlock(3, 100, 200, 400, 200);
    addSignal(5, 6, 100, 100, 1);
    addSignal(12, 6, 200, 100, 1);
    addSignal(13, 6, 300, 100, 1);
    GleisbildZellenAufbauenPr();
    ASSERT_EQ(openDialog(5, {{749, "12"}}), 5);
    // Number, block, partner and inversion are changed under a single OK. The old partner 12 has
    // to be released and the new partner 13 must name 20, not the 5 that the dialog was opened
    // with.
    whenWindow(40, [this] {
        type(734, "20");
        type(739, "3");
        type(749, "13");
        press(745);
        press(751);
    });
    then([] { return true; },
         [this] {
             if (plat::windowExists(40)) press(752);
         });
    EXPECT_EQ(SignalEigenschaftenPr(5, 0), 20);
    for (int i = 0; i < 20 && !scriptDone(); ++i) loop(2);
    EXPECT_EQ(SignalTabelle[5].zellenAnzahl, 0);
    EXPECT_EQ(SignalTabelle[20].ersterBlock, 3);
    EXPECT_NE(SignalTabelle[20].invertiert, 0);
    EXPECT_EQ(SignalTabelle[20].ersterPartner, 13);
    EXPECT_EQ(SignalTabelle[13].ersterPartner, 20);
    EXPECT_EQ(SignalTabelle[12].ersterPartner, 0);

    // A partner field naming the number left names the signal itself: no link to a free number.
    EXPECT_EQ(openDialog(20, {{734, "21"}, {750, "20"}}), 21);
    EXPECT_EQ(SignalTabelle[21].zweiterPartner, 0);
    EXPECT_EQ(SignalTabelle[20].zweiterPartner, 0);
    EXPECT_EQ(SignalTabelle[13].ersterPartner, 21);
}

// The dialog refuses what the link command refuses, and leaves every link as it was.
TEST_F(SignalTools, DialogPartnersKeepTheLinkCommandsRules) {
    addSignal(5, 6, 100, 100, 1);
    addSignal(12, 7, 200, 100, 1);
    addSignal(13, 6, 300, 100, 1);
    addSignal(14, 6, 400, 100, 1);
    // Makes 13 and 14 a pair by hand, so that 13 is already taken when signal 5 asks for it.
    SignalTabelle[13].ersterPartner = 14;
    SignalTabelle[14].ersterPartner = 13;
    // Counts over everything shown since the test began. Each of the two refusals has its own
    // text, so each must be found exactly once.
    auto refused = [this](const std::string& text) {
        int n = 0;
        for (const std::string& m : messages())
            if (m.find(text) != std::string::npos) ++n;
        return n;
    };
    EXPECT_EQ(openDialog(5, {{749, "13"}}), 0);
    EXPECT_EQ(refused(objtools::withNumbers(372, 13, 14)), 1);
    // Signal 12 is free but of type 7, and type 6 does not link with it. The refusal is therefore
    // about the type and not about a partner already taken.
    EXPECT_EQ(openDialog(5, {{749, "12"}}), 0);
    EXPECT_EQ(refused(T(358)), 1);
    EXPECT_EQ(SignalTabelle[5].ersterPartner, 0);
    EXPECT_EQ(SignalTabelle[12].ersterPartner, 0);
    EXPECT_EQ(SignalTabelle[13].ersterPartner, 14);
    EXPECT_EQ(SignalTabelle[14].ersterPartner, 13);
}

TEST_F(SignalTools, TypeThreeLinksWithFourNotWithOne) {
    addSignal(1, 3, 100, 100, 1);
    addSignal(2, 1, 200, 100, 1);
    addSignal(3, 4, 300, 100, 1);
    GleisbildZellenAufbauenPr();
    answer = [](const plat::RequesterCall&) { return plat::IdYes; };
    // The partner is picked by a click on its cell; then the pick of the next one is cancelled.
    then([] { return true; }, [this] { clickOnArea(200, 100); });
    SignalBefehlPr(3, 1);
    EXPECT_EQ(SignalTabelle[1].ersterPartner, 0);
    ASSERT_FALSE(messages().empty());
    // The refusal comes last. Signal 2 is of type 1, which does not go with type 3, and the link
    // in signal 1 stays 0.
    EXPECT_EQ(messages().back(), T(326) + "|" + T(358) + "\n" + T(359));
    // Signal 3 is of type 4 and goes with type 3, so the same command now links both sides.
    then([] { return true; }, [this] { clickOnArea(300, 100); });
    SignalBefehlPr(3, 1);
    EXPECT_EQ(SignalTabelle[1].ersterPartner, 3);
    EXPECT_EQ(SignalTabelle[3].ersterPartner, 1);
}

TEST_F(SignalTools, EditingASignalWithoutPartnerFieldsKeepsItsLink) {
    addSignal(1, 3, 100, 100, 1);
    addSignal(3, 4, 300, 100, 1);
    GleisbildZellenAufbauenPr();
    answer = [](const plat::RequesterCall&) { return plat::IdYes; };
    then([] { return true; }, [this] { clickOnArea(300, 100); });
    SignalBefehlPr(3, 1);
    ASSERT_EQ(SignalTabelle[1].ersterPartner, 3);
    // Types 3 and 4 show the partner fields disabled and empty: a name change leaves the link.
    EXPECT_EQ(openDialog(1, {{735, "Ab"}}), 1);
    EXPECT_EQ(SignalTabelle[1].name, "Ab");
    EXPECT_EQ(SignalTabelle[1].ersterPartner, 3);
    EXPECT_EQ(SignalTabelle[3].ersterPartner, 1);
}

TEST_F(SignalTools, LinkingMarksThePartnerFromItsFirstCell) {
    addSignal(1, 3, 100, 100, 1);
    addSignal(3, 4, 300, 100, 1);
    // The same number again gives signal 3 a second cell, at x 400.
    addSignal(3, 4, 400, 100, 1);
    GleisbildZellenAufbauenPr();
    ASSERT_EQ(SignalTabelle[3].zellenAnzahl, 2);
    std::vector<int> markiert;
    answer = [&markiert](const plat::RequesterCall&) {
        for (const MarkierungsFleckDaten& m : SignalMarkierungListe) markiert.push_back(m.position);
        return plat::IdYes;
    };
    // The partner is picked by a click on its second cell.
    then([] { return true; }, [this] { clickOnArea(400, 100); });
    SignalBefehlPr(3, 1);
    ASSERT_EQ(SignalTabelle[1].ersterPartner, 3);
    ASSERT_FALSE(markiert.empty());
    // The last mark noted belongs to the partner and must be its first cell, although the click
    // hit the second.
    EXPECT_EQ(markiert.back(), SignalTabelle[3].ersteZelle - 1);
}

TEST_F(SignalTools, TwoBitKindsOfferBitsOneToSeven) {
    addSignal(7, 4, 100, 100, 1);
    int eintraege = 0;
    whenWindow(40, [this, &eintraege] {
        // The choices for the bit can be counted only while the dialog is open. There are seven,
        // so the 8 typed next is not among them.
        eintraege = plat::countGadgetItems(737);
        type(736, "3");
        type(737, "8");
        press(751);
    });
    then([] { return true; },
         [this] {
             if (plat::windowExists(40)) press(752);
         });
    // Bit 8 is refused: the dialog returns 0 after the fallback has cancelled it, and the signal's
    // bit stays at 0.
    EXPECT_EQ(SignalEigenschaftenPr(7, 0), 0);
    EXPECT_EQ(eintraege, 7);
    EXPECT_EQ(SignalTabelle[7].bit, 0);
}

}  // namespace

RXV_GUI_TEST_MAIN
