// Displays, turntables and barriers: shaped with the mouse and keys, picked, edited in their
// dialogs and deleted, as the user does it.
#include <algorithm>

#include "diagram_editor/editor_calls_ahead.h"
#include "layout/diagram_reader.h"
#include "layout/diagram_writer.h"
#include "layout/operation_state.h"
#include "platform/files.h"
#include "platform/gui_test_access.h"
#include "platform/paths.h"
#include "tests/diagram_editor/index_read_again.h"
#include "tests/diagram_editor/object_tools_test_util.h"
#include "tests/support/gui_test_main.h"

using objecttest::ObjectToolTest;

namespace {

// Steps are queued with whenWindow, then or fillAndOk before the call under test, because that
// call itself runs the placement or dialog and hands back its result only when the steps have
// ended it. Queued afterwards, they would come too late. The numbers passed to type, press and
// whenWindow are gadget and window numbers, and each test has to match the dialog it drives.
class DecorTools : public ObjectToolTest {
  protected:
    void keyOnMain(Qt::Key k) { QTest::keyClick(plat::windowWidget(kEditorFenster), k); }
    // Gives the queued steps at most 50 turns to run out. It reports nothing when they do not, so
    // the expectations after it have to show what was left undone.
    void finish() {
        for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
    }
};

// Cells are pushed straight into the list here, so each size starts one pixel short of its limit:
// width 41 next to the lower limit 40, width 199 next to the upper limit 200.
TEST_F(DecorTools, DisplayCellWidthAndHeightKeepTheirLimits) {
    DisplayCell c;
    c.anzeige = 3, c.x = 100, c.y = 100, c.breite = 41, c.hoehe = 12;
    VAnzeigeZellenListe.push_back(c);
    // The same variable is reused, so the second cell takes over display 3, y 100 and height 12
    // and differs only in x and width.
    c.x = 300, c.breite = 199;
    VAnzeigeZellenListe.push_back(c);
    // The cells bypassed the editor, so the count per display has to be worked out from the list
    // before anything relies on VAnzeigeTabelle.
    displayCountsFromCells();
    EXPECT_EQ(VAnzeigeTabelle[3].zellenAnzahl, 2);

    // The condition holds at once, so the keys go out as soon as the placement below runs its
    // event loop. Two Lefts take the width from 41 to 40 and leave it there; three Downs and one
    // Up take the height from 12 to 16.
    then([] { return true; },
         [this] {
             for (Qt::Key k :
                  {Qt::Key_Left, Qt::Key_Left, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up})
                 keyOnMain(k);
             keyOnMain(Qt::Key_Escape);
         });
    // The placement works on the cell this index names, so it has to be set before the call.
    VAnzeigeZelleAktuell = 0;
    EXPECT_EQ(VAnzeigePlatzierenPr(3, 1), 1);  // Esc: cancelled, the place stays
    // Cancelling gives up only the place: the size the keys have set stays in the cell.
    EXPECT_EQ(VAnzeigeZellenListe[0].breite, 40);
    EXPECT_EQ(VAnzeigeZellenListe[0].hoehe, 16);
    EXPECT_EQ(VAnzeigeZellenListe[0].x, 100);

    then([] { return true; },
         [this] {
             keyOnMain(Qt::Key_Right);
             keyOnMain(Qt::Key_Right);
             moveOnArea(400, 200);
             // The click follows 60 ms after the move, from a timer, so that the event loop can
             // run in between and the placement handles the move first.
             QTimer::singleShot(60, [this] { clickOnArea(400, 200); });
         });
    VAnzeigeZelleAktuell = 1;
    // A finished placement answers 0, a cancelled one 1. The two Rights took the width from 199 to
    // 200 and no further.
    EXPECT_EQ(VAnzeigePlatzierenPr(3, 1), 0);
    EXPECT_EQ(VAnzeigeZellenListe[1].breite, 200);
    EXPECT_EQ(VAnzeigeZellenListe[1].x, 400);
    EXPECT_EQ(VAnzeigeZellenListe[1].y, 200);
}

// The cell starts at y 100 and is 12 high, so its bottom would be y 112. The pick is one row lower
// than that: y 100 misses and y 113 still hits.
TEST_F(DecorTools, DisplayPickMissesTheTopRowAndHitsBelowTheBottom) {
    DisplayCell c;
    c.anzeige = 4, c.x = 100, c.y = 100, c.breite = 60, c.hoehe = 12;
    VAnzeigeZellenListe.push_back(c);
    displayCountsFromCells();
    then([] { return true; },
         [this] {
             clickOnArea(120, 100);  // the top pixel row: no hit, the pick waits on
             QTimer::singleShot(60, [this] { clickOnArea(120, 113); });
         });
    // The pick returns the display's number and leaves the cell's list index in
    // VAnzeigeZelleAktuell; callers need both, since a display can have several cells.
    EXPECT_EQ(VAnzeigeAnklickenPr("x"), 4);
    EXPECT_EQ(VAnzeigeZelleAktuell, 0);
}

// The dialog edits one cell, the one in VAnzeigeZelleAktuell, not the display as a whole. A new
// number therefore splits the display: the cell goes over to 9 and the other cell stays with 3.
TEST_F(DecorTools, DisplayDialogMovesTheCellToANewNumberAndDeletionTakesEveryCell) {
    DisplayCell c;
    c.anzeige = 3, c.x = 100, c.y = 100, c.breite = 60, c.hoehe = 12;
    VAnzeigeZellenListe.push_back(c);
    c.x = 300;
    VAnzeigeZellenListe.push_back(c);
    displayCountsFromCells();
    VAnzeigeTabelle[3].name = "Old";
    VAnzeigeZelleAktuell = 1;
    // Emptied so that the message count further down holds only what this dialog raises.
    calls_.clear();
    whenWindow(48, [this] {
        type(797, "200");
        press(829);  // beyond 127: refused
    });
    // The refused 200 leaves the dialog open, so this next step finds the same window, types a
    // number within the limit and presses OK again.
    then([] { return true; },
         [this] {
             type(797, "9");
             type(798, "New");
             press(829);
         });
    EXPECT_EQ(VAnzeigeEigenschaftenPr(3, 0), 9);
    // The one message is the refusal of 200; the accepted 9 raises none.
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(VAnzeigeZellenListe[1].anzeige, 9);
    // Both counts have to follow the move: display 3 goes from two cells to one, display 9 from
    // none to one. The old name stays with the cell left at 3 and the typed name goes to 9.
    EXPECT_EQ(VAnzeigeTabelle[9].zellenAnzahl, 1);
    EXPECT_EQ(VAnzeigeTabelle[3].zellenAnzahl, 1);
    EXPECT_EQ(VAnzeigeTabelle[3].name, "Old");
    EXPECT_EQ(VAnzeigeTabelle[9].name, "New");

    // A copied cell counts; deleting the display removes all its cells.
    VAnzeigeZelleAktuell = 0;
    // Copying goes straight on to placing the copy, so an Esc has to be waiting or the call would
    // not come back. The copy stays in the list even so.
    then([] { return true; }, [this] { keyOnMain(Qt::Key_Escape); });
    VAnzeigeZelleKopierenPr(3);
    EXPECT_EQ(VAnzeigeTabelle[3].zellenAnzahl, 2);
    VAnzeigeLoeschenPr(3);
    EXPECT_EQ(VAnzeigeTabelle[3].zellenAnzahl, 0);
    for (const DisplayCell& z : VAnzeigeZellenListe) EXPECT_NE(z.anzeige, 3);
    // Three cells were in the list, two of display 3 and one of display 9; only the last one is
    // left.
    EXPECT_EQ(VAnzeigeZellenListe.size(), 1u);
}

// A comma is the diagram file's separator: the display's text field refuses it as it is typed,
// with the refusal word, and the text saved and read again is the text shown.
TEST_F(DecorTools, TheDisplayTextRefusesTheFilesSeparatorAsTyped) {
    DisplayCell c;
    c.anzeige = 3, c.x = 100, c.y = 100, c.breite = 60, c.hoehe = 12;
    VAnzeigeZellenListe.push_back(c);
    displayCountsFromCells();
    VAnzeigeZelleAktuell = 0;
    // The counter runs on across tests, so the test compares with its value before typing rather
    // than with a fixed number.
    const int refusals = plat::refusedCharacterCount();
    std::string shown;
    // The local string can be captured by reference because the dialog call below returns only
    // after this step has pressed OK.
    whenWindow(48, [this, &shown] {
        type(799, "Gleis 1, West");
        shown = plat::gadgetText(799);
        press(829);
    });
    EXPECT_EQ(VAnzeigeEigenschaftenPr(3, 0), 3);
    // Only the comma is dropped; the blank after it is kept, so the words stay apart. One refused
    // character raises the counter by one.
    EXPECT_EQ(shown, "Gleis 1 West");
    EXPECT_EQ(plat::refusedCharacterCount(), refusals + 1);
    EXPECT_EQ(VAnzeigeTabelle[3].zweiterText, "Gleis 1 West");
    const std::string file = plat::currentFolder() + "/Stellwerk/Anzeige.bws";
    GleisbildDateiName = file;
    ASSERT_EQ(GleisbildDateiSchreibenPr(), DiagramWriteResult::Written);
    // Emptied before reading, so that the text found afterwards can only have come from the file.
    VAnzeigeTabelle[3] = VAnzeigeDaten{};
    ASSERT_TRUE(GleisbildDateiLesenPr());
    EXPECT_EQ(VAnzeigeTabelle[3].zweiterText, "Gleis 1 West");
}

// A diagram written before the field refused the comma holds it in a display's text. The timer is
// the record's last field, so the text is read whole and the timer kept; the dialog shows what
// the file holds, and OK without a change writes the file back as it was.
TEST_F(DecorTools, ADisplayTextWithTheFilesSeparatorFromAFileStaysWholeThroughTheDialog) {
    const std::string file = plat::currentFolder() + "/Stellwerk/AnzeigeKomma.bws";
    // The text itself holds a comma, so splitting at every comma would cut it to "Gleis 1" and
    // take " West" for the timer. The reader has to take the timer from the end and leave the rest
    // to the text.
    const std::string record = "1243, 3,Nm,Gleis 1, West,5,";
    ASSERT_EQ(plat::writeLines(file, {"RXV-GB-V3", record, " 106, 102, 60, 12, 0, 0, 0, 0, 0;"}),
              plat::FileStatus::Ok);
    GleisbildDateiName = file;
    ASSERT_TRUE(GleisbildDateiLesenPr());
    EXPECT_EQ(VAnzeigeTabelle[3].zweiterText, "Gleis 1, West");
    EXPECT_EQ(VAnzeigeTabelle[3].timer, 5);
    // The timer table points back to its display, and reading has to fill that direction too.
    EXPECT_EQ(TimerTabelle[5].anzeige, 3);
    VAnzeigeZelleAktuell = 0;
    std::string shownText, shownTimer;
    whenWindow(48, [this, &shownText, &shownTimer] {
        shownText = plat::gadgetText(799);
        shownTimer = plat::gadgetText(800);
        press(829);
    });
    EXPECT_EQ(VAnzeigeEigenschaftenPr(3, 1), 3);
    EXPECT_EQ(shownText, "Gleis 1, West");
    EXPECT_EQ(shownTimer, "5");
    ASSERT_EQ(GleisbildDateiSchreibenPr(), DiagramWriteResult::Written);
    std::vector<std::string> written;
    ASSERT_EQ(plat::readLines(file, written), plat::FileStatus::Ok);
    // The whole line is compared, blanks and closing comma included, so a rewrite that only means
    // the same would fail here.
    EXPECT_NE(std::find(written.begin(), written.end(), record), written.end());
    // Cleared once more, so that the second reading proves the written file and not the values
    // still in memory.
    VAnzeigeTabelle[3] = VAnzeigeDaten{};
    ASSERT_TRUE(GleisbildDateiLesenPr());
    EXPECT_EQ(VAnzeigeTabelle[3].zweiterText, "Gleis 1, West");
    EXPECT_EQ(VAnzeigeTabelle[3].timer, 5);
}

TEST_F(DecorTools, TurntableRadiusMoveAndDeletion) {
    DrehscheibeDaten& d = DrehscheibeTabelle[1];
    d.mitteX = 300, d.mitteY = 300, d.zeichenWert1 = 99, d.zeichenWert2 = 0x909090;
    d.zeichenWert3 = 289, d.zeichenWert4 = 250, d.adresse = 5;
    // Turntable 1 owns push-buttons 9501 to 9505. Their cells are created, then sorted, then the
    // grid is rebuilt, in this order, since the checks find a cell through its button's ersteZelle
    // and a button through the grid.
    DrehscheibeTasterAnlegenPr(1, 1);
    TasterZellenSortierenPr();
    GleisbildZellenAufbauenPr();
    ASSERT_EQ(TasterTabelle[9501].zellenAnzahl, 1);
    // Taken by value: the move changes the list, and the old place is needed for the comparison
    // afterwards.
    const ButtonCell vorher = TasterZellenListe[TasterTabelle[9501].ersteZelle];

    then([] { return true; },
         [this] {
             // The radius starts at 99; the first Up brings it to 100 and the second leaves it
             // there.
             keyOnMain(Qt::Key_Up);
             keyOnMain(Qt::Key_Up);
             moveOnArea(403, 402);
             QTimer::singleShot(60, [this] { clickOnArea(403, 402); });
         });
    EXPECT_EQ(DrehscheibePlatzierenPr(1, 1), 0);
    EXPECT_EQ(d.zeichenWert1, 100);
    // The click at 403, 402 snaps down to 400, 400. The centre has thus moved by 100 each way, and
    // the label and the control buttons have to move by the same amount: 289 becomes 389 and 250
    // becomes 350.
    EXPECT_EQ(d.mitteX, 400);
    EXPECT_EQ(d.mitteY, 400);
    EXPECT_EQ(d.zeichenWert3, 389);
    EXPECT_EQ(d.zeichenWert4, 350);
    const ButtonCell nachher = TasterZellenListe[TasterTabelle[9501].ersteZelle];
    EXPECT_EQ(nachher.x - vorher.x, 100);
    EXPECT_EQ(nachher.y - vorher.y, 100);

    // The lower limit: 41 goes to 40 and stays there. Esc then answers 1 and keeps the centre, but
    // the changed radius remains.
    d.zeichenWert1 = 41;
    then([] { return true; },
         [this] {
             keyOnMain(Qt::Key_Down);
             keyOnMain(Qt::Key_Down);
             keyOnMain(Qt::Key_Escape);
         });
    EXPECT_EQ(DrehscheibePlatzierenPr(1, 1), 1);
    EXPECT_EQ(d.zeichenWert1, 40);
    EXPECT_EQ(d.mitteX, 400);

    // A centre of 0 marks the slot as empty. Deletion also has to take all five control buttons
    // out of the table and off the grid, or a click at the old place would still find one.
    DrehscheibeLoeschenPr(1);
    EXPECT_EQ(d.mitteX, 0);
    for (int t = 9501; t <= 9505; ++t) EXPECT_EQ(TasterTabelle[t].zellenAnzahl, 0);
    // Grid cells are 5 pixels wide and high, so dividing a pixel place by 5 gives the cell.
    EXPECT_NE(gridCell(nachher.x / 5, nachher.y / 5)->art, ObjektTypTaster);
}

// Dragged to the left or top edge, or grown there with the Up arrow, the turntable stays whole
// inside the drawing area, its control buttons too.
TEST_F(DecorTools, ATurntableStaysWholeInsideTheDrawingArea) {
    DrehscheibeDaten& d = DrehscheibeTabelle[1];
    d.mitteX = 300, d.mitteY = 300, d.adresse = 5;
    d.setRadius(50);
    d.setLabelX(289), d.setLabelY(250);
    DrehscheibeTasterAnlegenPr(1, 1);
    TasterZellenSortierenPr();
    GleisbildZellenAufbauenPr();
    // Checks the left and top sides only, the ones this test pushes against. The circle's edge has
    // to stay above 0, and each of the five buttons has to start at pixel 1 or later.
    auto whole = [&d] {
        EXPECT_GT(d.mitteX - d.radius(), 0);
        EXPECT_GT(d.mitteY - d.radius(), 0);
        for (int t = 9501; t <= 9505; ++t) {
            const ButtonCell& c = TasterZellenListe[TasterTabelle[t].ersteZelle];
            EXPECT_GE(c.x, 1) << t;
            EXPECT_GE(c.y, 1) << t;
        }
    };
    then([] { return true; },
         [this] {
             // The first move is a place where the turntable fits. At x 5 a radius of 50 would put
             // the left edge at -45, so the turntable stays at the last fitting place and the
             // click sets it at 200.
             moveOnArea(200, 300);
             moveOnArea(5, 300);
             QTimer::singleShot(60, [this] { clickOnArea(5, 300); });
         });
    EXPECT_EQ(DrehscheibePlatzierenPr(1, 1), 0);
    EXPECT_EQ(d.mitteX, 200);
    whole();

    then([] { return true; },
         [this] {
             // At 60, 60 with radius 50 the edge is only 10 pixels from the border, so the circle
             // can grow to 59 at most. The 15 Ups press on well past that, and the centre must not
             // give way to make room.
             moveOnArea(60, 60);
             for (int i = 0; i < 15; ++i) keyOnMain(Qt::Key_Up);
             QTimer::singleShot(60, [this] { clickOnArea(60, 60); });
         });
    EXPECT_EQ(DrehscheibePlatzierenPr(1, 1), 0);
    EXPECT_EQ(d.mitteX, 60);
    EXPECT_EQ(d.mitteY, 60);
    whole();
}

TEST_F(DecorTools, ANewTurntableClosedByItsCloseBoxFreesItsSlot) {
    // Stands for a turntable just placed: it has a centre, a radius and a label, but no address
    // yet.
    DrehscheibeDaten& d = DrehscheibeTabelle[2];
    d.mitteX = 300, d.mitteY = 300, d.zeichenWert1 = 50, d.zeichenWert3 = 491, d.zeichenWert4 = 154;
    // The address is typed, but the window is closed without OK, so the 9 must not reach the
    // table.
    whenWindow(49, [this] {
        type(803, "9");
        plat::windowWidget(49)->close();
    });
    DrehscheibeEigenschaftenPr(2, 0);
    finish();
    EXPECT_EQ(d.adresse, 0);
    EXPECT_FALSE(plat::windowExists(49));
    // Nothing half-made stays on the diagram: no circle that the file would drop, and the slot
    // is free for the next turntable.
    EXPECT_EQ(d.mitteX, 0);
    EXPECT_EQ(d.labelX(), 0);
    EXPECT_EQ(d.labelY(), 0);
}

// A turntable left without an address (a fresh slot never given positions, or the slot of a
// deleted one) is made whole when its properties give it one.
TEST_F(DecorTools, AnAddressGivenLaterCompletesTheTurntable) {
    // Covers both ways to get there: 0 positions has to become the default of 48, while 24 is a
    // value already given and has to be kept.
    struct Case {
        int slot;
        int16_t positions;
    };
    for (const Case c : {Case{1, 0}, Case{2, 24}}) {
        SCOPED_TRACE(c.slot);
        DrehscheibeDaten& d = DrehscheibeTabelle[c.slot];
        d.mitteX = 300, d.mitteY = 300, d.adresse = 0;
        d.setRadius(50);
        d.setPositionCount(c.positions);
        // A label place that does not belong to this circle, so that the expected 289, 256 shows
        // it was set anew.
        d.setLabelX(491), d.setLabelY(154);
        runDialog(49, 832, 833, {{803, "7"}}, [&c] { return DrehscheibeEigenschaftenPr(c.slot, 1); });
        EXPECT_FALSE(plat::windowExists(49));
        EXPECT_EQ(d.adresse, 7);
        EXPECT_EQ(d.positionCount(), c.positions ? c.positions : 48);
        EXPECT_TRUE(messages().empty());
        // The label sits at the circle, and each control button has its cell on the grid.
        EXPECT_EQ(d.labelX(), 289);
        EXPECT_EQ(d.labelY(), 256);
        for (int i = 0; i < 5; ++i) {
            // Each slot owns five push-buttons in a row: slot 1 has 9501 to 9505, slot 2 has 9506
            // to 9510.
            const int taster = 9496 + 5 * c.slot + i;
            ASSERT_EQ(TasterTabelle[taster].zellenAnzahl, 1) << taster;
            const ButtonCell& z = TasterZellenListe[TasterTabelle[taster].ersteZelle];
            EXPECT_EQ(z.taster, taster);
            // Checks the way back as well: the cell names its button, and the grid at the cell's
            // place has to name the same button.
            const GridCell* g = gridCell(z.x / 5, z.y / 5);
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->nummer, taster);
        }
    }
}

// barrierKey changes only the cell it is given, so this test needs no window or fixture. Length
// moves in steps of 5 between 10 and 255, spacing in steps of 1 between 4 and 201, and thickness
// between 1 and 11.
TEST(BarrierKeys, LimitsAndOrientations) {
    struct Case {
        int orientation, length, spacing, thickness, key;
        int wantLength, wantSpacing, wantThickness, wantOrientation;
    };
    // The arrows depend on the orientation: in 1, Left and Right change the length and Up and Down
    // the spacing, while Up lengthens in 2 and Down lengthens in 3, each from 50 to 55. D turns
    // the barrier by one orientation and goes from 4 back to 1.
    const Case cases[] = {
        {1, 15, 18, 2, plat::VkLeft, 10, 18, 2, 1},
        {1, 10, 18, 2, plat::VkLeft, 10, 18, 2, 1},
        {1, 250, 18, 2, plat::VkRight, 255, 18, 2, 1},
        {1, 255, 18, 2, plat::VkRight, 255, 18, 2, 1},
        {1, 50, 5, 2, plat::VkUp, 50, 4, 2, 1},
        {1, 50, 4, 2, plat::VkUp, 50, 4, 2, 1},
        {1, 50, 200, 2, plat::VkDown, 50, 201, 2, 1},
        {1, 50, 201, 2, plat::VkDown, 50, 201, 2, 1},
        {2, 50, 18, 2, plat::VkUp, 55, 18, 2, 2},
        {3, 50, 18, 2, plat::VkDown, 55, 18, 2, 3},
        {1, 50, 18, 10, plat::VkPlus, 50, 18, 11, 1},
        {1, 50, 18, 11, plat::VkPlus, 50, 18, 11, 1},
        {1, 50, 18, 2, plat::VkMinus, 50, 18, 1, 1},
        {1, 50, 18, 1, plat::VkMinus, 50, 18, 1, 1},
        {1, 50, 18, 2, 'D', 50, 18, 2, 2},
        {4, 50, 18, 2, 'D', 50, 18, 2, 1},
    };
    for (const Case& c : cases) {
        BarrierCell w;
        w.wert3 = static_cast<int8_t>(c.orientation);
        w.wert4 = c.length, w.wert5 = c.spacing, w.wert6 = c.thickness;
        barrierKey(c.key, w);
        EXPECT_EQ(w.wert4, c.wantLength) << c.key;
        EXPECT_EQ(w.wert5, c.wantSpacing) << c.key;
        EXPECT_EQ(w.wert6, c.wantThickness) << c.key;
        EXPECT_EQ(w.wert3, c.wantOrientation) << c.key;
    }
}

TEST_F(DecorTools, ABarrierWithItsSwitchKeepsItWhenTheSwitchIsEdited) {
    BarrierCell e;
    // wert3 is the orientation, wert4 the length, wert5 the spacing and wert6 the thickness. No
    // barrier number is set; the dialog gives the element number 1.
    e.x = 200, e.y = 200, e.wert4 = 50, e.wert5 = 18, e.wert6 = 2, e.wert3 = 1;
    SchrankeZellenListe.push_back(e);
    SchrankeAktuellesElement = 0;
    whenWindow(67, [this] {
        type(807, "5");
        press(813);
    });
    // Waits until the barrier's dialog has gone, because only then does the mouse place the
    // switch; window 46 with the switch's own fields follows.
    then([] { return !plat::windowExists(67); },
         [this] {
             moveOnArea(250, 250);
             QTimer::singleShot(60, [this] { clickOnArea(250, 250); });
         });
    fillAndOk(46, {{786, "1"}, {784, "3"}, {785, "2"}}, 823);
    EXPECT_EQ(SchrankeEigenschaftenPr(0, 1), 1);
    finish();
    EXPECT_EQ(SchrankeTabelle[1].elementAnzahl, 1);
    EXPECT_EQ(SchrankeTabelle[1].werte[0], 5);
    ASSERT_EQ(TasterTabelle[9523].zellenAnzahl, 1);
    // The bit is counted from 1 in the dialog and in the button table, but from 0 in the address
    // index: the typed 2 is found here as 1, while the 4 typed later is stored as 4.
    EXPECT_TRUE(addressEntry(ObjektTypTaster, 9523, 1, 3, 1));
    const ButtonCell& s = TasterZellenListe[TasterTabelle[9523].ersteZelle];
    // wert7 and wert8 hold the switch's place and have to equal the place of its button cell. This
    // pair is the link between element and switch.
    EXPECT_EQ(SchrankeZellenListe[0].wert7, s.x);
    EXPECT_EQ(gridCell(s.x / 5, s.y / 5)->nummer, 9523);

    // Editing the switch keeps it push-button 9523; the element's switch position, gone astray,
    // takes the switch cell's place again.
    SchrankeZellenListe[0].wert7 = 400, SchrankeZellenListe[0].wert8 = 400;
    fillAndOk(46, {{785, "4"}}, 823);
    SchrankeTasterEigenschaftenPr(1);
    finish();
    EXPECT_EQ(SchrankeZellenListe[0].wert7, s.x);
    EXPECT_EQ(SchrankeZellenListe[0].wert8, s.y);
    // The repair goes from the button cell to the element. The other way round, the switch would
    // have jumped to the stray 400.
    EXPECT_NE(TasterZellenListe[TasterTabelle[9523].ersteZelle].x, 400);
    EXPECT_EQ(TasterTabelle[9523].zellenAnzahl, 1);
    EXPECT_EQ(TasterTabelle[9523].bit, 4);
    // The barrier's number must not be taken for a push-button number: barrier 1 has its switch at
    // 9523, and button 1 stays without cells.
    EXPECT_EQ(TasterTabelle[1].zellenAnzahl, 0);

    // Switch commands on a barrier without a switch do nothing.
    BarrierCell f = e;
    // Copied from the local e, which never went through the dialog, so barrier 2 has an element
    // but no switch.
    f.schranke = 2;
    SchrankeZellenListe.push_back(f);
    SchrankeZellenSortierenPr();
    // With the number of cells unchanged and no window 46, neither call has created, removed or
    // opened anything.
    const size_t zellen = TasterZellenListe.size();
    SchrankeTasterEigenschaftenPr(2);
    SchrankeTasterLoeschenPr(2);
    EXPECT_FALSE(plat::windowExists(46));
    EXPECT_EQ(TasterZellenListe.size(), zellen);
}

// A switch placed with the mouse sits where the saved file puts it back: read again, its cell and
// the element's switch position are where they were, and still name each other.
TEST_F(DecorTools, APlacedSwitchIsWhereTheFileReadAgainPutsIt) {
    BarrierCell e;
    e.x = 200, e.y = 200, e.wert4 = 50, e.wert5 = 18, e.wert6 = 2, e.wert3 = 1;
    SchrankeZellenListe.push_back(e);
    SchrankeAktuellesElement = 0;
    // Accepts the barrier's dialog as it opens, since only the switch matters here.
    fillAndOk(67, {}, 813);
    then([] { return !plat::windowExists(67); },
         [this] {
             // A place that is not a multiple of 5. Had the placement kept a pixel position the
             // file does not give back, the places compared after reading would differ.
             moveOnArea(252, 253);
             QTimer::singleShot(60, [this] { clickOnArea(252, 253); });
         });
    fillAndOk(46, {{786, "1"}, {784, "3"}, {785, "2"}}, 823);
    EXPECT_EQ(SchrankeEigenschaftenPr(0, 1), 1);
    finish();
    ASSERT_EQ(TasterTabelle[9523].zellenAnzahl, 1);
    // Both are copies, because reading the file fills the lists they come from anew.
    const ButtonCell s = TasterZellenListe[TasterTabelle[9523].ersteZelle];
    const BarrierCell z = SchrankeZellenListe[0];
    EXPECT_EQ(z.wert7, s.x);
    EXPECT_EQ(z.wert8, s.y);

    const std::string bws = folder_ + "/SwitchProbe.bws";
    plat::writeLines(bws, diagramFileLines());
    // The hook is set aside for the reading and put back afterwards, so that later tests find it
    // as it was.
    const auto schritte = diagramIndexLastSteps;
    diagramIndexLastSteps = nullptr;
    {
        // The braces bound the lifetime of this object: it is destroyed before the hook is put
        // back.
        indextest::TablesAside aside;
        GleisbildDateiName = bws;
        ASSERT_TRUE(GleisbildDateiLesenPr());
        ASSERT_EQ(TasterTabelle[9523].zellenAnzahl, 1);
        const ButtonCell& gelesen = TasterZellenListe[TasterTabelle[9523].ersteZelle];
        EXPECT_EQ(gelesen.x, s.x);
        EXPECT_EQ(gelesen.y, s.y);
        ASSERT_EQ(SchrankeZellenListe.size(), 1u);
        EXPECT_EQ(SchrankeZellenListe[0].wert7, gelesen.x);
        EXPECT_EQ(SchrankeZellenListe[0].wert8, gelesen.y);
    }
    diagramIndexLastSteps = schritte;
}

TEST_F(DecorTools, CtrlCarriesTheSwitchAlongWhenAnElementIsMoved) {
    for (const bool ctrl : {true, false}) {
        SCOPED_TRACE(ctrl ? "with Ctrl" : "without Ctrl");
        // Both rounds share the lists, so they are emptied first; otherwise the second round would
        // start with the moved cells of the first.
        SchrankeZellenListe.clear();
        TasterZellenListe.clear();
        BarrierCell e;
        e.x = 200, e.y = 200, e.schranke = 1, e.wert3 = 1, e.wert4 = 50, e.wert5 = 18, e.wert6 = 2;
        e.wert7 = 250, e.wert8 = 250;
        SchrankeZellenListe.push_back(e);
        SchrankeZellenSortierenPr();
        ButtonCell s;
        s.x = 250, s.y = 250, s.taster = 9523;
        TasterZellenListe.push_back(s);
        // The barrier cells and the button cells are sorted before the grid is built from them, as
        // the lookups below go through both the table and the grid.
        TasterZellenSortierenPr();
        GleisbildZellenAufbauenPr();
        MausTreffer.Schranke = 1;
        then([] { return true; },
             [this, ctrl] {
                 moveOnArea(303, 222);
                 QTimer::singleShot(60, [this, ctrl] {
                     // Sent directly, because the click has to carry the Ctrl key or explicitly
                     // none.
                     QTest::mouseClick(drawingArea(), Qt::LeftButton,
                                       ctrl ? Qt::ControlModifier : Qt::NoModifier, QPoint(303, 222));
                 });
             });
        EXPECT_EQ(SchrankePlatzierenPr(0), 1);
        const BarrierCell& z = SchrankeZellenListe[0];
        // The element itself takes the exact pixel of the click; only the switch is put on
        // multiples of 5.
        EXPECT_EQ(z.x, 303);
        EXPECT_EQ(z.y, 222);
        // The switch moves by the element's offset, each coordinate down to a multiple of 5.
        const int sx = ctrl ? 350 : 250, sy = ctrl ? 270 : 250;
        // The element moves from 200, 200 to 303, 222, an offset of 103 and 22. The switch at 250,
        // 250 would come to 353, 272, which goes down to 350, 270. Without Ctrl it stays, and so
        // does the place noted in the element.
        const ButtonCell& c = TasterZellenListe[TasterTabelle[9523].ersteZelle];
        EXPECT_EQ(c.x, sx);
        EXPECT_EQ(c.y, sy);
        EXPECT_EQ(z.wert7, sx);
        EXPECT_EQ(z.wert8, sy);
        EXPECT_EQ(gridCell(sx / 5, sy / 5)->nummer, 9523);
        // Only a switch that moved has to leave its old grid cell; without Ctrl it still stands
        // there.
        if (ctrl) {
            EXPECT_NE(gridCell(250 / 5, 250 / 5)->nummer, 9523);
        }
    }
}

TEST_F(DecorTools, NoToTheSecondDeleteQuestionRemovesOnlyThePickedElement) {
    for (int x : {100, 200, 300}) {
        BarrierCell e;
        e.x = x, e.y = 100, e.schranke = 3, e.wert3 = 1, e.wert4 = 50, e.wert5 = 18, e.wert6 = 2;
        SchrankeZellenListe.push_back(e);
    }
    SchrankeZellenSortierenPr();
    ASSERT_EQ(SchrankeTabelle[3].elementAnzahl, 3);
    int frage = 0;
    // Says Yes to the first question and No to the second, which turns deleting the whole barrier
    // into deleting one element. Requesters without Yes and No get OK.
    answer = [&frage](const plat::RequesterCall& c) {
        if ((c.flags & plat::MbYesNo) == plat::MbYesNo) return ++frage == 1 ? plat::IdYes : plat::IdNo;
        return plat::IdOk;
    };
    // Index 1 is the element at x 200, so those at 100 and 300 have to be left, in that order.
    SchrankeAktuellesElement = 1;
    SchrankeLoeschenPr(3);
    EXPECT_EQ(frage, 2);
    ASSERT_EQ(SchrankeTabelle[3].elementAnzahl, 2);
    EXPECT_EQ(SchrankeZellenListe[0].x, 100);
    EXPECT_EQ(SchrankeZellenListe[1].x, 300);
}

TEST_F(DecorTools, NoToTheSecondQuestionAfterAPickRemovesTheClickedElement) {
    for (int x : {100, 200, 300}) {
        BarrierCell e;
        e.x = x, e.y = 100, e.schranke = 3, e.wert3 = 1, e.wert4 = 50, e.wert5 = 18, e.wert6 = 2;
        SchrankeZellenListe.push_back(e);
    }
    SchrankeZellenSortierenPr();
    // Left over from earlier hovering: the first element.
    SchrankeAktuellesElement = 0;
    // With no hit under the mouse and number 0 in the call, the barrier and its element have to
    // come from the click that follows.
    MausTreffer.Schranke = 0;
    MausTreffer.SchrankeElement = 0;
    int frage = 0;
    answer = [&frage](const plat::RequesterCall& c) {
        if ((c.flags & plat::MbYesNo) == plat::MbYesNo) return ++frage == 1 ? plat::IdYes : plat::IdNo;
        return plat::IdOk;
    };
    then([] { return true; },
         [this] {
             // x 320 lies on the third element, which starts at 300 and is 50 long. Going by the
             // leftover index 0 would remove the one at 100 instead.
             moveOnArea(320, 100);
             QTimer::singleShot(60, [this] { clickOnArea(320, 100); });
         });
    SchrankeLoeschenPr(0);
    EXPECT_EQ(frage, 2);
    ASSERT_EQ(SchrankeTabelle[3].elementAnzahl, 2);
    EXPECT_EQ(SchrankeZellenListe[0].x, 100);
    EXPECT_EQ(SchrankeZellenListe[1].x, 200);
}

// A label clicked on the drawing area's first pixel still reads as placed (0 means none).
TEST_F(DecorTools, ADisplayLabelAtTheTopEdgeReadsAsPlaced) {
    then([] { return true; },
         [this] {
             moveOnArea(200, 200);
             QTimer::singleShot(60, [this] { clickOnArea(200, 200); });
         });
    fillAndOk(48, {{797, "5"}}, 829);
    // The second click is held back until the dialog has closed, since the label is placed only
    // after OK. A click sent earlier would miss that step.
    then([] { return !plat::windowExists(48); },
         [this] {
             moveOnArea(1, 1);
             QTimer::singleShot(60, [this] { clickOnArea(1, 1); });
         });
    // This one call runs the whole course of place, dialog and label, so all three steps had to be
    // queued in that order beforehand.
    VAnzeigeModusStartenPr();
    finish();
    ASSERT_EQ(VAnzeigeZellenListe.size(), 1u);
    EXPECT_GE(VAnzeigeZellenListe[0].labelX, 1);
    EXPECT_GE(VAnzeigeZellenListe[0].labelY, 1);
}

TEST_F(DecorTools, ANewDisplayCellTakesTheLabelAndTextColoursInTheirOwnSlots) {
    // Three different values, so that a mix-up of background, label and text shows in the cell.
    FarbTabelle[ColDisplayBack] = 0x333333;
    FarbTabelle[ColDisplayLabel] = 0x111111;
    FarbTabelle[ColDisplayText] = 0x222222;
    then([] { return true; },
         [this] {
             moveOnArea(200, 200);
             QTimer::singleShot(60, [this] { clickOnArea(200, 200); });
         });
    fillAndOk(48, {{797, "5"}}, 829);
    then([] { return !plat::windowExists(48); },
         [this] {
             moveOnArea(200, 240);
             QTimer::singleShot(60, [this] { clickOnArea(200, 240); });
         });
    VAnzeigeModusStartenPr();
    finish();
    ASSERT_EQ(VAnzeigeZellenListe.size(), 1u);
    const DisplayCell& c = VAnzeigeZellenListe[0];
    EXPECT_EQ(c.anzeige, 5);
    EXPECT_EQ(c.farbe1, 0x333333);
    EXPECT_EQ(c.farbe2, 0x111111);  // label
    EXPECT_EQ(c.farbe3, 0x222222);  // text
    // The dialog's OK keeps the colour slots as they were.
    EXPECT_EQ(FarbTabelle[ColDisplayLabel], 0x111111);
    EXPECT_EQ(FarbTabelle[ColDisplayText], 0x222222);
}

// The colour buttons colour the cell for the preview; Cancel and the close box give the cell
// its old colours back.
TEST_F(DecorTools, TheDisplayDialogsCancelAndCloseBoxKeepTheOldColours) {
    // Each colour dialog is accepted with black, which differs from all three old colours; a
    // colour not given back would therefore be noticed.
    answer = [](const plat::RequesterCall& c) {
        return c.kind == plat::RequesterKind::Colour ? plat::IdOk : plat::IdCancel;  // black
    };
    for (const bool schliessfeld : {false, true}) {
        SCOPED_TRACE(schliessfeld);
        VAnzeigeZellenListe.clear();
        DisplayCell c;
        c.anzeige = 3, c.x = 100, c.y = 100, c.breite = 60, c.hoehe = 12;
        c.farbe1 = 0x333333, c.farbe2 = 0x111111, c.farbe3 = 0x222222;
        VAnzeigeZellenListe.push_back(c);
        displayCountsFromCells();
        VAnzeigeZelleAktuell = 0;
        whenWindow(48, [this, schliessfeld] {
            for (int knopf : {820, 821, 822}) press(knopf);
            // Queued as a step of its own, so that the dialog is left only after the three colour
            // buttons have been dealt with.
            then([] { return true; },
                 [this, schliessfeld] {
                     if (schliessfeld)
                         plat::windowWidget(48)->close();
                     else
                         press(830);
                 });
        });
        VAnzeigeEigenschaftenPr(3, 0);
        for (int i = 0; i < 20 && !scriptDone(); ++i) loop(2);
        // The requester record is not emptied between the rounds: three after Cancel, six after
        // the close box.
        EXPECT_EQ(requesters(plat::RequesterKind::Colour), 3 * (schliessfeld ? 2 : 1));
        const DisplayCell& z = VAnzeigeZellenListe[0];
        EXPECT_EQ(z.farbe1, 0x333333);
        EXPECT_EQ(z.farbe2, 0x111111);
        EXPECT_EQ(z.farbe3, 0x222222);
    }
}

// The display dialog shows a display text of 30 characters and more whole, and its limits on
// one line each, in German and in English.
TEST_F(DecorTools, TheDisplayDialogShowsItsTextAndLimitsWhole) {
    DisplayCell c;
    c.x = 100, c.y = 100, c.breite = 60, c.hoehe = 12;
    VAnzeigeZellenListe.push_back(c);
    for (int sprache : {1, 2}) {
        GleisbildSpracheWechselnPr(sprache);
        SCOPED_TRACE(sprache);
        // Shared pointers keep the results alive for as long as the queued step holds them,
        // whenever it runs.
        auto feld = std::make_shared<int>(0), noetig = std::make_shared<int>(0);
        auto zeilen = std::make_shared<std::vector<std::pair<int, int>>>();
        whenWindow(48, [this, feld, noetig, zeilen] {
            auto* e = qobject_cast<QLineEdit*>(plat::gadgetWidget(799));
            ASSERT_NE(e, nullptr);
            *feld = e->contentsRect().width();
            *noetig = e->fontMetrics().horizontalAdvance("Abfahrt Gleis 3 nach Hauptbahnhof") + 8;
            // Text width and gadget width are measured in each gadget's own font, so the check
            // follows the font in use and the language just chosen.
            for (int g : {682, 691, 692}) {
                QWidget* w = plat::gadgetWidget(g);
                ASSERT_NE(w, nullptr);
                zeilen->push_back(
                    {w->fontMetrics().horizontalAdvance(QString::fromStdString(plat::gadgetText(g))),
                     w->width()});
            }
            press(830);
        });
        VAnzeigeEigenschaftenPr(0, 0);
        for (int i = 0; i < 20 && !scriptDone(); ++i) loop(2);
        EXPECT_GE(*feld, *noetig);
        // Without this check an empty list would pass the loop below without a single comparison.
        ASSERT_EQ(zeilen->size(), 3u);
        for (const auto& [text, breite] : *zeilen) EXPECT_LE(text, breite);
    }
    // The language outlasts the test, so it is set back to 1 for the tests that follow.
    GleisbildSpracheWechselnPr(1);
}

// The timer is a number of at most three digits: letters and signs typed there are refused, so OK
// never stores a timer the field did not show.
TEST_F(DecorTools, TheDisplayDialogsTimerTakesDigitsOnly) {
    DisplayCell c;
    c.x = 100, c.y = 100, c.breite = 60, c.hoehe = 12;
    VAnzeigeZellenListe.push_back(c);
    auto gezeigt = std::make_shared<std::string>();
    whenWindow(48, [this, gezeigt] {
        auto* e = qobject_cast<QLineEdit*>(plat::gadgetWidget(800));
        ASSERT_NE(e, nullptr);
        e->setFocus();
        // Sent key by key, so that the field judges each character: x, the minus sign and b are
        // refused and 7 is left.
        QTest::keyClicks(e, "x-7b");
        *gezeigt = plat::gadgetText(800);
        press(830);
    });
    VAnzeigeEigenschaftenPr(0, 0);
    for (int i = 0; i < 20 && !scriptDone(); ++i) loop(2);
    EXPECT_EQ(*gezeigt, "7");
}

// The address index follows a turntable's new address and its deletion: a push-button given its
// old address is not asked about it, the new address is found.
TEST_F(DecorTools, TheAddressIndexFollowsATurntablesAddressAndDeletion) {
    DrehscheibeDaten& d = DrehscheibeTabelle[1];
    d.mitteX = 300, d.mitteY = 300, d.adresse = 5, d.bus = 0;
    d.setRadius(50);
    d.setPositionCount(24);
    DrehscheibeTasterAnlegenPr(1, 1);
    TasterZellenSortierenPr();
    GleisbildZellenAufbauenPr();
    // The turntable was written straight into the table, so its index entries have to be made by
    // hand: one for each of the eight bits of address 5.
    for (int bit = 0; bit < 8; ++bit) AdressEintragHinzufuegenPr(ObjektTypDrehscheibe, 1, 0, 5, bit);
    // Counts turntable 1 over all eight bits of an address on bus 0: 8 means fully entered, 0
    // fully gone, and a number in between would show a half-done change.
    const auto eingetragen = [](int adresse) {
        int n = 0;
        for (int bit = 0; bit < 8; ++bit)
            forEachAddressEntry(0, adresse, bit, [&n](const AdressEintragDaten& e) {
                if (e.art == ObjektTypDrehscheibe && e.nummer == 1) ++n;
            });
        return n;
    };
    runDialog(49, 832, 833, {{803, "9"}}, [] { return DrehscheibeEigenschaftenPr(1, 1); });
    EXPECT_EQ(d.adresse, 9);
    EXPECT_EQ(eingetragen(5), 0);
    EXPECT_EQ(eingetragen(9), 8);
    // Deletion has to clear the entries at address 9, the one now in force, and not those at the
    // address the turntable began with.
    DrehscheibeLoeschenPr(1);
    EXPECT_EQ(d.mitteX, 0);
    EXPECT_EQ(eingetragen(9), 0);
}

}  // namespace

RXV_GUI_TEST_MAIN
