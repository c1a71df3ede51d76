// An edit changes the objects it is made on and no other: the diagram shift never turns a placed
// thing into an unplaced one, a block's chains name only what stands on it now, a moved turnout
// belongs to the block it was moved onto, and a cell that joins a display keeps that display.
#include <fstream>
#include <memory>

#include "diagram_editor/editor_calls_ahead.h"
#include "layout/diagram_reader.h"
#include "layout/diagram_writer.h"
#include "tests/diagram_editor/object_tools_test_util.h"
#include "tests/support/gui_test_main.h"

using objecttest::ObjectToolTest;

namespace {

class EditsLeaveOthers : public ObjectToolTest {
  protected:
    void finish() {
        for (int i = 0; i < 50 && !scriptDone(); ++i) loop(2);
    }
    // The diagram saved and read back into empty tables.
    void saveAndReopen() {
        GleisbildDateiName = "Stellwerk/kette.bws";
        plat::setRequesterAnswerHook([](const plat::RequesterCall&) {
            plat::RequesterAnswer a;
            a.code = plat::IdYes;
            return a;
        });
        ASSERT_EQ(GleisbildDateiSchreibenPr(), DiagramWriteResult::Written);
        emptyDiagram();
        ASSERT_TRUE(GleisbildDateiLesenPr());
        GleisbildZellenAufbauenPr();
    }
    // Moves the current cell of the push-button or LED command with the mouse to (x, y).
    void moveWithMouse(int x, int y) {
        then([] { return true; },
             [this, x, y] {
                 moveOnArea(x, y);
                 afterMs(60, [this, x, y] { clickOnArea(x, y); });
             });
    }
    static bool chainHolds(const std::vector<BlockChainLink>& liste, int block, int objekt) {
        for (const BlockChainLink& k : liste)
            if (k.block == block && k.objekt == objekt) return true;
        return false;
    }
    // The blocks marked with the rubber band deleted with the window's boxes as they open.
    void deleteMarkedBlock(int block) {
        MarkierteObjektListe = {{ObjektTypBlock, static_cast<int16_t>(block)}};
        whenWindow(kBlockLoeschenFenster, [this] { press(875); });
        MarkierteBloeckeLoeschenPr();
    }
};

// A push-button, an LED and a signal moved from block 10 onto block 20 survive the deletion of
// block 10 with every box of the marked-block deletion ticked; the chains do not grow when the
// grid is built again.
TEST_F(EditsLeaveOthers, ObjectsMovedOffABlockSurviveItsDeletion) {
    addBlock(10, 100, 100, 400, 100);
    addBlock(20, 100, 300, 400, 300);
    ButtonCell b;
    b.x = 200, b.y = 100, b.taster = 5, b.labelX = b.labelY = 0;
    TasterZellenListe.push_back(b);
    LedCell l;
    l.x = 300, l.y = 100, l.led = 6;
    LedZellenListe.push_back(l);
    SignalCell s;
    s.x = 150, s.y = 100, s.richtung = 5, s.signal = 7;
    SignalZellenListe.push_back(s);
    SignalTabelle[7].art = 1;
    TasterZellenSortierenPr();
    LedZellenSortierenPr();
    SignalZellenSortierenPr();
    GleisbildZellenAufbauenPr();
    ASSERT_TRUE(chainHolds(BlockTasterListe, 10, 5));
    ASSERT_TRUE(chainHolds(BlockLedListe, 10, 6));
    ASSERT_TRUE(chainHolds(BlockSignalListe, 10, 7));
    for (int i = 0; i < 3; ++i) GleisbildZellenAufbauenPr();
    EXPECT_EQ(BlockTasterListe.size(), 1u);
    EXPECT_EQ(BlockLedListe.size(), 1u);
    EXPECT_EQ(BlockSignalListe.size(), 1u);

    // The push-button and the LED move with their tools' mouse move.
    MausTreffer.TasterTeil = 1;
    moveWithMouse(200, 300);
    TasterBefehlPr(2, 5);
    finish();
    MausTreffer.LedTeil = 1;
    moveWithMouse(300, 300);
    LedBefehlPr(2, 6);
    finish();
    // The signal with its own move.
    SignalZelleAktuell = 0;
    MausTreffer.SignalTeil = 0;
    moveWithMouse(150, 300);
    SignalBefehlPr(2, 7);
    finish();
    ASSERT_EQ(TasterZellenListe[0].y, 300);
    ASSERT_EQ(LedZellenListe[0].y, 300);
    ASSERT_EQ(SignalZellenListe[0].y, 300);
    EXPECT_FALSE(chainHolds(BlockTasterListe, 10, 5));
    EXPECT_TRUE(chainHolds(BlockTasterListe, 20, 5));

    deleteMarkedBlock(10);
    EXPECT_EQ(BlockTabelle[10].segmentAnzahl, 0);
    EXPECT_EQ(TasterTabelle[5].zellenAnzahl, 1);
    EXPECT_EQ(LedTabelle[6].zellenAnzahl, 1);
    EXPECT_EQ(SignalTabelle[7].zellenAnzahl, 1);
    EXPECT_EQ(SignalTabelle[7].art, 1);
}

// A push-button deleted whole and its number used again elsewhere: deleting the first place's
// block leaves the new push-button alone.
TEST_F(EditsLeaveOthers, ANumberUsedAgainIsNotCaughtByItsOldBlock) {
    addBlock(10, 100, 100, 400, 100);
    addBlock(20, 100, 300, 400, 300);
    ButtonCell b;
    b.x = 200, b.y = 100, b.taster = 5;
    TasterZellenListe.push_back(b);
    TasterZellenSortierenPr();
    GleisbildZellenAufbauenPr();
    MausTreffer.TasterTeil = 1;
    TasterBefehlPr(1, 5);  // the questions are answered Yes
    ASSERT_EQ(TasterTabelle[5].zellenAnzahl, 0);
    b.y = 300;
    TasterZellenListe.push_back(b);
    TasterZellenSortierenPr();
    GleisbildZellenAufbauenPr();
    deleteMarkedBlock(10);
    EXPECT_EQ(TasterTabelle[5].zellenAnzahl, 1);
    EXPECT_EQ(TasterZellenListe.size(), 1u);
}

// A turnout moved onto another block belongs to it: the file names the new block, and deleting
// the old block through its delete window keeps the turnout. One cell of a turnout with two may
// not leave its block.
TEST_F(EditsLeaveOthers, AMovedTurnoutTakesTheBlockUnderItsNewPlace) {
    addBlock(3, 100, 100, 400, 100);
    addBlock(4, 100, 300, 400, 300);
    for (auto [w, x] : {std::pair{5, 151}, {6, 251}, {6, 301}}) {
        TurnoutCell c;
        c.symbol = 2, c.x = static_cast<int16_t>(x), c.y = 101, c.weiche = static_cast<int16_t>(w);
        c.block = 3;
        WeicheZellenListe.push_back(c);
        WeicheTabelle[w].block = 3;
    }
    WeicheTabelle[5].adresse = 12, WeicheTabelle[5].bit = 1;
    WeicheZellenSortierenPr();
    GleisbildZellenAufbauenPr();
    // The symbol lands 30 pixels above the pointer. A refused place leaves the move waiting: a
    // right click ends it, unless the next move has begun by then.
    auto move = std::make_shared<int>(0);
    const auto moveTo = [this, move](int x, int y) {
        const int mine = ++*move;
        then([] { return true; },
             [this, x, y, move, mine] {
                 moveOnArea(x, y);
                 afterMs(60, [this, x, y] { clickOnArea(x, y); });
                 afterMs(400, [this, move, mine] {
                     if (*move == mine) clickOnArea(10, 10, Qt::RightButton);
                 });
             });
    };
    WeicheZelleAktuell = WeicheTabelle[5].ersteZelle - 1;
    moveTo(200, 330);
    WeicheVerschiebenPr(5);
    finish();
    const TurnoutCell& moved = WeicheZellenListe[WeicheTabelle[5].ersteZelle - 1];
    EXPECT_EQ(moved.y, 301);
    EXPECT_EQ(moved.block, 4);
    EXPECT_EQ(WeicheTabelle[5].block, 4);

    // Turnout 6 has two cells on block 3: its second may not go to block 4.
    calls_.clear();
    WeicheZelleAktuell = WeicheTabelle[6].ersteZelle;
    moveTo(300, 330);
    WeicheVerschiebenPr(6);
    finish();
    EXPECT_EQ(WeicheZellenListe[WeicheTabelle[6].ersteZelle].y, 101);
    ASSERT_FALSE(messages().empty());
    EXPECT_NE(messages().front().find(T(259)), std::string::npos);

    saveAndReopen();
    EXPECT_EQ(WeicheTabelle[5].block, 4);
    BlockEntfernenPr(3, 1, 1, 1, 0, 0, 0);  // the delete window's whole-block button
    EXPECT_EQ(WeicheTabelle[5].zellenAnzahl, 1);
    EXPECT_EQ(WeicheTabelle[5].adresse, 12);
    EXPECT_EQ(WeicheTabelle[6].zellenAnzahl, 0);
}

// A new display cell given an existing display's number joins it: the dialog shows that
// display's name, text and timer, and OK keeps them, also when the number was set without the
// dialog seeing it typed.
TEST_F(EditsLeaveOthers, JoiningADisplayKeepsAndShowsItsData) {
    DisplayCell c;
    c.anzeige = 3, c.x = 100, c.y = 100, c.breite = 60, c.hoehe = 12;
    VAnzeigeZellenListe.push_back(c);
    displayCountsFromCells();
    VAnzeigeDaten& d = VAnzeigeTabelle[3];
    d.name = "Ost", d.zweiterText = "Gleis 1", d.timer = 7;
    for (bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "typed" : "set");
        c.anzeige = 0, c.x = 200 + 100 * typed;
        VAnzeigeZellenListe.push_back(c);
        std::string shown;
        whenWindow(48, [this, typed, &shown] {
            if (typed)
                type(797, "3");
            else
                plat::setGadgetText(797, "3");
            afterMs(100, [this, &shown] {
                shown = plat::gadgetText(798) + "|" + plat::gadgetText(799) + "|" + plat::gadgetText(800);
                press(829);
            });
        });
        EXPECT_EQ(VAnzeigeEigenschaftenPr(0, 0), 3);
        finish();
        if (typed) EXPECT_EQ(shown, "Ost|Gleis 1|7");
        EXPECT_EQ(d.name, "Ost");
        EXPECT_EQ(d.zweiterText, "Gleis 1");
        EXPECT_EQ(d.timer, 7);
    }
    EXPECT_EQ(d.zellenAnzahl, 3);
    saveAndReopen();
    EXPECT_EQ(VAnzeigeTabelle[3].name, "Ost");
    EXPECT_EQ(VAnzeigeTabelle[3].zellenAnzahl, 3);
}

// The number of a display's dialog changed to another display and back: the fields show the
// display's own data again, as the user had typed them, and OK stores them for it and leaves the
// other display as it was.
TEST_F(EditsLeaveOthers, TheDisplayDialogsFieldsFollowItsNumberBack) {
    DisplayCell c;
    c.anzeige = 3, c.x = 100, c.y = 100, c.breite = 60, c.hoehe = 12;
    VAnzeigeZellenListe.push_back(c);
    c.anzeige = 5, c.x = 300;
    VAnzeigeZellenListe.push_back(c);
    displayCountsFromCells();
    VAnzeigeTabelle[3].name = "Ost", VAnzeigeTabelle[3].zweiterText = "Gleis 1", VAnzeigeTabelle[3].timer = 7;
    VAnzeigeTabelle[5].name = "West", VAnzeigeTabelle[5].zweiterText = "Gleis 2",
    VAnzeigeTabelle[5].timer = 9;
    const auto felder = [] {
        return plat::gadgetText(798) + "|" + plat::gadgetText(799) + "|" + plat::gadgetText(800);
    };
    auto gezeigt = std::make_shared<std::vector<std::string>>();
    whenWindow(48, [this] {
        type(798, "Ostx");
        type(797, "5");
    });
    then([] { return true; },
         [this, gezeigt, felder] {
             gezeigt->push_back(felder());
             type(797, "3");
         });
    then([] { return true; },
         [this, gezeigt, felder] {
             gezeigt->push_back(felder());
             press(829);
         });
    VAnzeigeZelleAktuell = 0;
    EXPECT_EQ(VAnzeigeEigenschaftenPr(3, 1), 3);
    finish();
    EXPECT_EQ(*gezeigt, (std::vector<std::string>{"West|Gleis 2|9", "Ostx|Gleis 1|7"}));
    EXPECT_EQ(VAnzeigeTabelle[3].name, "Ostx");
    EXPECT_EQ(VAnzeigeTabelle[3].zweiterText, "Gleis 1");
    EXPECT_EQ(VAnzeigeTabelle[3].timer, 7);
    EXPECT_EQ(VAnzeigeTabelle[5].name, "West");
    EXPECT_EQ(VAnzeigeTabelle[5].timer, 9);
    EXPECT_EQ(VAnzeigeZellenListe[0].anzeige, 3);
}

// Shifted left or up until it stops, nothing placed reads as unplaced: a track end in the corner
// keeps its segment's shape, and a turnout label, a push-button and an LED label stop the shift
// before they would reach 0; all of it survives saving and reading.
TEST_F(EditsLeaveOthers, TheShiftNeverTurnsAPlacedThingIntoAnUnplacedOne) {
    const auto stepsUntilStop = [](int dx, int dy) {
        int n = 0;
        while (n < 100 && diagramShiftStep(dx, dy)) ++n;
        return n;
    };
    // A track end reaches the corner and goes on with its segment.
    addBlock(1, 20, 20, 100, 20);
    EXPECT_EQ(stepsUntilStop(-5, 0), 4);
    EXPECT_EQ(stepsUntilStop(0, -5), 4);
    ASSERT_EQ(BlockSegmentListe[0].x1, 0);
    ASSERT_EQ(BlockSegmentListe[0].y1, 0);
    ASSERT_TRUE(diagramShiftStep(5, 0));
    ASSERT_TRUE(diagramShiftStep(0, 5));
    EXPECT_EQ(BlockSegmentListe[0].x1, 5);
    EXPECT_EQ(BlockSegmentListe[0].y1, 5);
    EXPECT_EQ(BlockSegmentListe[0].x2, 85);
    EXPECT_EQ(BlockSegmentListe[0].y2, 5);
    emptyDiagram();

    // A turnout label stops a shift to the left at x 5.
    addBlock(1, 100, 100, 300, 100);
    TurnoutCell w;
    w.symbol = 2, w.x = 151, w.y = 101, w.weiche = 4, w.block = 1, w.labelX = 30, w.labelY = 90;
    WeicheZellenListe.push_back(w);
    WeicheTabelle[4].block = 1;
    WeicheZellenSortierenPr();
    // A push-button cell stops a shift upwards at y 5, an LED label at y 5.
    ButtonCell b;
    b.x = 300, b.y = 25, b.taster = 5;
    TasterZellenListe.push_back(b);
    LedCell l;
    l.x = 400, l.y = 80, l.led = 6, l.labelX = 380, l.labelY = 20;
    LedZellenListe.push_back(l);
    TasterZellenSortierenPr();
    LedZellenSortierenPr();
    GleisbildZellenAufbauenPr();
    EXPECT_EQ(stepsUntilStop(-5, 0), 5);
    EXPECT_EQ(WeicheZellenListe[0].labelX, 5);
    EXPECT_EQ(stepsUntilStop(0, -5), 3);
    EXPECT_EQ(TasterZellenListe[0].y, 10);
    EXPECT_EQ(LedZellenListe[0].labelY, 5);
    saveAndReopen();
    ASSERT_EQ(WeicheZellenListe.size(), 1u);
    EXPECT_EQ(WeicheZellenListe[0].labelX, 5);
    EXPECT_EQ(TasterTabelle[5].zellenAnzahl, 1);
    ASSERT_EQ(LedZellenListe.size(), 1u);
    EXPECT_EQ(LedZellenListe[0].labelY, 5);
}

// Moved with the mouse onto the drawing area's first pixels, nothing reads as unplaced: a
// push-button lands in the grid's second column and row, its label with it stays at 1, and the
// labels of an LED and a signal put there stay at 1; after saving and reading all of it is there.
TEST_F(EditsLeaveOthers, NothingMovedOntoTheAreasFirstPixelsReadsAsUnplaced) {
    ButtonCell b;
    b.x = 200, b.y = 100, b.taster = 5, b.labelX = 190, b.labelY = 120;
    TasterZellenListe.push_back(b);
    LedCell l;
    l.x = 300, l.y = 100, l.led = 6, l.labelX = 310, l.labelY = 120;
    LedZellenListe.push_back(l);
    SignalCell s;
    s.x = 150, s.y = 200, s.richtung = 5, s.signal = 7, s.labelX = 160, s.labelY = 220;
    SignalZellenListe.push_back(s);
    SignalTabelle[7].art = 1;
    TasterZellenSortierenPr();
    LedZellenSortierenPr();
    SignalZellenSortierenPr();
    GleisbildZellenAufbauenPr();

    MausTreffer.TasterTeil = 1;
    moveWithMouse(2, 2);
    TasterBefehlPr(2, 5);
    finish();
    EXPECT_EQ(TasterZellenListe[0].x, 5);
    EXPECT_EQ(TasterZellenListe[0].y, 5);
    EXPECT_EQ(TasterZellenListe[0].labelX, 1);
    EXPECT_GE(TasterZellenListe[0].labelY, 1);

    // (0, 0) would be the area's centre to the test's mouse.
    LedZelleAktuell = 0;
    moveWithMouse(0, 1);
    LedBezeichnerVerschiebenPr(6);
    finish();
    EXPECT_EQ(LedZellenListe[0].labelX, 1);
    EXPECT_EQ(LedZellenListe[0].labelY, 1);

    SignalZelleAktuell = 0;
    moveWithMouse(0, 40);
    SignalBezeichnerVerschiebenPr(7);
    finish();
    EXPECT_EQ(SignalZellenListe[0].labelX, 1);

    // A display moved into the corner with its label above it: the label stops at 1.
    DisplayCell d;
    d.anzeige = 2, d.x = 300, d.y = 200, d.breite = 60, d.hoehe = 12, d.labelX = 300, d.labelY = 180;
    VAnzeigeZellenListe.push_back(d);
    displayCountsFromCells();
    VAnzeigeZelleAktuell = 0;
    moveWithMouse(10, 2);
    VAnzeigePlatzierenPr(2, 1);
    finish();
    EXPECT_EQ(VAnzeigeZellenListe[0].y, 2);
    EXPECT_EQ(VAnzeigeZellenListe[0].labelX, 10);
    EXPECT_EQ(VAnzeigeZellenListe[0].labelY, 1);

    saveAndReopen();
    EXPECT_EQ(TasterTabelle[5].zellenAnzahl, 1);
    ASSERT_EQ(TasterZellenListe.size(), 1u);
    EXPECT_GE(TasterZellenListe[0].labelX, 1);
    ASSERT_EQ(LedZellenListe.size(), 1u);
    EXPECT_GE(LedZellenListe[0].labelX, 1);
    EXPECT_GE(LedZellenListe[0].labelY, 1);
    ASSERT_EQ(SignalZellenListe.size(), 1u);
    EXPECT_NE(SignalZellenListe[0].labelX, 0);
    ASSERT_EQ(VAnzeigeZellenListe.size(), 1u);
    EXPECT_GE(VAnzeigeZellenListe[0].labelY, 1);
}

// A push-button and an LED placed with their tools by a click on the area's first pixels
// (x below 5) stand in the grid's second column: drawn, found by a click, and kept at saving.
TEST_F(EditsLeaveOthers, APushButtonOrLedPlacedOnTheFirstPixelsStaysPlaced) {
    struct Case {
        int tool, window, numberField, ok, cancel, y;
    };
    for (const Case c : {Case{19, 46, 782, 823, 824, 52}, Case{20, 47, 792, 826, 827, 152}}) {
        SCOPED_TRACE(c.tool);
        clickTool(c.tool);
        fillAndOk(c.window, {{c.numberField, "8"}}, c.ok);
        then([] { return true; },
             [this, c] {
                 if (plat::windowExists(c.window)) press(c.cancel);
             });
        // Then its label follows the pointer until a click puts it down.
        moveWithMouse(40, c.y + 20);
        clickArea(2, c.y);
        finish();
        EXPECT_FALSE(plat::windowExists(c.window));
    }
    ASSERT_EQ(TasterZellenListe.size(), 1u);
    ASSERT_EQ(LedZellenListe.size(), 1u);
    EXPECT_EQ(TasterZellenListe[0].x, 5);
    EXPECT_EQ(LedZellenListe[0].x, 5);
    EXPECT_EQ(gridCell(1, 52 / 5)->art, ObjektTypTaster);
    EXPECT_EQ(gridCell(1, 152 / 5)->art, ObjektTypLed);
    saveAndReopen();
    ASSERT_EQ(TasterZellenListe.size(), 1u);
    ASSERT_EQ(LedZellenListe.size(), 1u);
    EXPECT_EQ(TasterZellenListe[0].x, 5);
    EXPECT_EQ(LedZellenListe[0].x, 5);
}

}  // namespace

RXV_GUI_TEST_MAIN
