// The editor's view: the hit test on the sample diagram by real clicks in the select tool, the
// marker patches, the editors' drawers by pixels, the arrow glyphs and the dot grid.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <tuple>

#include "diagram_editor/tools/tools.h"
#include "diagram_editor/view.h"
#include "editors/editor_drawers.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/fonts.h"
#include "platform/image.h"
#include "platform/text.h"
#include "tests/diagram_editor/editor_test_install.h"
#include "tests/support/gui_test_main.h"

using editortest::EditorTest;

namespace {

class EditorView : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(start());
        calls_.clear();
        gezeigtePopups.clear();
        HervorgehobenerBlock = 0;
        MausTreffer = MausTrefferDaten{};
    }
    // A click of the select tool at picture pixel (x, y), the view scrolled to the origin.
    void selectAt(int x, int y) {
        plat::setScrollX(kZeichenScrollGadget, 0);
        plat::setScrollY(kZeichenScrollGadget, 0);
        if (EditModus != 15) clickTool(15);
        gezeigtePopups.clear();
        clickArea(x, y);
    }
    // Block 5 alone, one segment from (100, 200) to (200, 200), with an address.
    static void blockFiveAcross() {
        clearLayoutForReading();
        BlockTabelle[5].ersterSegment = 0;
        BlockTabelle[5].segmentAnzahl = 1;
        BlockTabelle[5].adresse = 3;
        BlockSegmentListe = {BlockSegmentEntry{100, 200, 200, 200, 5, 1}};
    }
    int lastPopup() const { return gezeigtePopups.empty() ? -1 : gezeigtePopups.back().popup; }
    // Shift+B with Shift held until the loop has answered the key, as a user types it.
    void shiftB() {
        QWidget* w = plat::windowWidget(kEditorFenster);
        QTest::keyPress(w, Qt::Key_B, Qt::ShiftModifier);
        loop();
        QTest::keyRelease(w, Qt::Key_B, Qt::ShiftModifier);
        loop();
    }
    // Clicks the rubber band through the given picture points, each after a real move there.
    void drawChain(std::initializer_list<QPoint> punkte) {
        for (const QPoint& p : punkte) {
            QTest::mouseMove(drawingArea(), p);
            loop();
            clickArea(p.x(), p.y());
        }
    }
};

// The first cell of kind `art` in the grid, as a picture point inside it.
bool firstCell(int art, int& px, int& py, int& nummer) {
    for (int cy = 1; cy < 1300; ++cy)
        for (int cx = 0; cx < 1300; ++cx)
            if (GleisbildZellenTabelle[cx][cy].art == art) {
                px = cx * 5 + 2;
                py = cy * 5 + 2;
                nummer = GleisbildZellenTabelle[cx][cy].nummer;
                return true;
            }
    return false;
}

TEST_F(EditorView, HitTestOnTheSample) {
    // A turnout label over its cell wins; the cell itself gives the turnout and popup 9.
    ASSERT_FALSE(WeicheZellenListe.empty());
    const TurnoutCell wz = WeicheZellenListe[0];
    if (wz.labelX > 0) {
        selectAt(wz.labelX, wz.labelY);
        EXPECT_EQ(MausTreffer.Art, 5);
        EXPECT_EQ(MausTreffer.WeicheBezeichner, wz.weiche);
        EXPECT_EQ(lastPopup(), 10);
    }
    int x = 0, y = 0, n = 0;
    ASSERT_TRUE(firstCell(4, x, y, n));
    selectAt(x, y);
    EXPECT_EQ(MausTreffer.Art, 4);
    EXPECT_EQ(MausTreffer.Weiche, n);
    ASSERT_EQ(lastPopup(), 9);
    EXPECT_NE(gezeigtePopups.back().titel.find(std::to_string(n)), std::string::npos);

    // The top five pixels find nothing.
    selectAt(x, 3);
    EXPECT_EQ(MausTreffer.Art, 0);
    EXPECT_TRUE(gezeigtePopups.empty());

    // Block track: on the cell, and when it passes one cell right or below the click; the
    // block is drawn red and remembered.
    ASSERT_TRUE(firstCell(1, x, y, n));
    for (const auto& d : {std::pair<int, int>{0, 0}, {-5, 0}, {0, -5}}) {
        int cx = (x + d.first) / 5, cy = (y + d.second) / 5;
        // skip offsets that land on another object
        if (GleisbildZellenTabelle[cx][cy].art != 0 && GleisbildZellenTabelle[cx][cy].art != 1) continue;
        selectAt(x + d.first, y + d.second);
        EXPECT_EQ(MausTreffer.Block, n) << d.first << "," << d.second;
        EXPECT_EQ(MausTreffer.Art, 1);
        EXPECT_EQ(HervorgehobenerBlock, n);
        EXPECT_EQ(lastPopup(), 5);
    }
    const BlockSegmentEntry seg = BlockSegmentListe[BlockTabelle[n].ersterSegment];
    EXPECT_EQ(plat::imagePixel(kDiagrammBild, seg.x1 + (seg.x2 - seg.x1) / 2, seg.y1 + (seg.y2 - seg.y1) / 2),
              0xFF);
}

// The label popups of push-buttons and LEDs read "Label of ..." with single blanks.
TEST_F(EditorView, PushButtonAndLedLabelPopupsReadAsOneLine) {
    clearLayoutForReading();
    clearCellTable();
    ButtonCell b;
    b.x = 100, b.y = 100, b.taster = 7, b.labelX = 300, b.labelY = 300;
    TasterZellenListe = {b};
    TasterTabelle[7].zellenAnzahl = 1;
    LedCell l;
    l.x = 100, l.y = 400, l.led = 8, l.labelX = 300, l.labelY = 500;
    LedZellenListe = {l};
    LedTabelle[8].zellenAnzahl = 1;
    for (const auto& [popup, y, kind] : {std::tuple{16, 300, 482}, std::tuple{19, 500, 487}}) {
        SCOPED_TRACE(popup);
        gezeigtePopups.clear();
        for (int dy = -8; dy <= 10 && gezeigtePopups.empty(); ++dy)
            for (int dx = -6; dx <= 6 && gezeigtePopups.empty(); ++dx)
                ObjektUnterMausPr(300 + dx, y + dy, 1, 0);
        ASSERT_EQ(lastPopup(), popup);
        const std::string& titel = gezeigtePopups.back().titel;
        EXPECT_EQ(titel.find("  "), std::string::npos) << titel;
        EXPECT_NE(titel.find(plat::trimBlanks(T(kind))), std::string::npos) << titel;
    }
}

TEST_F(EditorView, BarrierLeavesArtZeroAndTurntablePopupOpensWithoutPopupFlag) {
    clearLayoutForReading();
    clearCellTable();
    BarrierCell c;
    c.x = 100, c.y = 100, c.wert4 = 40, c.wert5 = 10, c.wert3 = 1, c.schranke = 3;
    SchrankeZellenListe = {c};
    struct Fall {
        int x, y, schranke;
    };
    for (const Fall& f : {Fall{110, 100, 3}, Fall{110, 111, 3}, Fall{110, 105, 0}, Fall{145, 100, 0}}) {
        gezeigtePopups.clear();
        ObjektUnterMausPr(f.x, f.y, 1, 0);
        EXPECT_EQ(MausTreffer.Schranke, f.schranke) << f.x << "," << f.y;
        EXPECT_EQ(MausTreffer.Art, 0);
        EXPECT_EQ(lastPopup(), f.schranke ? 34 : -1);
    }
    SchrankeZellenListe.clear();
    DrehscheibeTabelle[2].mitteX = 300;
    DrehscheibeTabelle[2].mitteY = 300;
    DrehscheibeTabelle[2].zeichenWert1 = 20;
    ObjektUnterMausPr(310, 310, 0, 0);
    EXPECT_EQ(MausTreffer.Drehscheibe, 2);
    EXPECT_EQ(lastPopup(), 30);
    // Cell row 0 is outside: not even a turntable is found there.
    DrehscheibeTabelle[2].mitteY = 2;
    gezeigtePopups.clear();
    ObjektUnterMausPr(300, 2, 0, 0);
    EXPECT_EQ(MausTreffer.Drehscheibe, 0);
    EXPECT_TRUE(gezeigtePopups.empty());
}

// A display laid over a block track names the display and then the block beneath.
TEST_F(EditorView, DisplayOverABlockGivesBothPopups) {
    clearLayoutForReading();
    clearCellTable();
    blockCount = 5;
    BlockTabelle[5].ersterSegment = 0;
    BlockTabelle[5].segmentAnzahl = 1;
    BlockSegmentListe = {BlockSegmentEntry{100, 200, 200, 200, 5, 1}};
    for (int cx = 20; cx <= 40; ++cx) {
        GleisbildZellenTabelle[cx][40].art = 1;
        GleisbildZellenTabelle[cx][40].nummer = 5;
    }
    DisplayCell d;
    d.anzeige = 2, d.x = 140, d.y = 190, d.breite = 40, d.hoehe = 20;
    VAnzeigeZellenListe = {d};
    ObjektUnterMausPr(152, 202, 1, 0);
    ASSERT_EQ(gezeigtePopups.size(), 2u);
    EXPECT_EQ(gezeigtePopups[0].popup, 27);
    EXPECT_EQ(gezeigtePopups[1].popup, 5);
    EXPECT_EQ(MausTreffer.VAnzeige, 2);
    EXPECT_EQ(MausTreffer.Block, 5);
    VAnzeigeZellenListe.clear();
}

TEST_F(EditorView, SymbolsAreOutlinedRedOrWhiteByTheirRedComponent) {
    clearLayoutForReading();
    clearCellTable();
    SymbolDaten dunkel;
    dunkel.form = 1, dunkel.x = 100, dunkel.y = 100, dunkel.wert1 = 20, dunkel.wert3 = 20,
    dunkel.farbe = 0x00FF00 + 63;
    SymbolDaten hell = dunkel;
    hell.x = 200, hell.farbe = 64;
    SymbolListe = {dunkel, hell};
    ObjektUnterMausPr(110, 110, 1, 0);
    EXPECT_EQ(MausTreffer.Art, 25);
    EXPECT_EQ(MausTreffer.SymbolGetroffen, 1);
    EXPECT_EQ(plat::imagePixel(kDiagrammBild, 100, 110), 0xFF);
    EXPECT_EQ(lastPopup(), 23);
    ObjektUnterMausPr(210, 110, 0, 0);
    EXPECT_EQ(MausTreffer.ListenIndex, 1);
    EXPECT_EQ(plat::imagePixel(kDiagrammBild, 200, 110), 0xFFFFFF);
    SymbolListe.clear();
}

// A block's label plate and arrow glyph are found on every cell they cover (the anchor cell
// itself lies outside a plate), by real clicks; the popup opens one pixel up and left of them.
TEST_F(EditorView, BlockLabelsAndArrowsAreHitOnEveryCellTheyCover) {
    clearLayoutForReading();
    clearCellTable();
    BlockTabelle[5].ersterBezeichner = 0;
    BlockTabelle[5].bezeichnerAnzahl = 1;
    BlockTabelle[5].ersterPfeil = 0;
    BlockTabelle[5].pfeilAnzahl = 1;
    BlockBezeichnerListe = {BlockLabel{1, 500, 500, 5}};  // covers cells 98..103 x 97..98
    BlockPfeilListe = {BlockArrow{1, 700, 500, 0, 5}};    // covers cells 137..141 x 98..100
    BlockMarkenZellenAufbauenPr();
    struct Fall {
        int x, y, art;
    };
    const Fall faelle[] = {{98 * 5, 97 * 5, 2},  {103 * 5 + 4, 98 * 5 + 4, 2},  {101 * 5, 98 * 5, 2},
                           {137 * 5, 98 * 5, 3}, {141 * 5 + 4, 100 * 5 + 4, 3}, {500, 500, 0},
                           {104 * 5, 97 * 5, 0}, {142 * 5, 100 * 5, 0}};
    for (const Fall& f : faelle) {
        selectAt(f.x, f.y);
        EXPECT_EQ(MausTreffer.Art, f.art) << f.x << "," << f.y;
        EXPECT_EQ(MausTreffer.Block, f.art ? 5 : 0) << f.x << "," << f.y;
        EXPECT_EQ(lastPopup(), f.art == 2 ? 7 : f.art == 3 ? 8 : -1) << f.x << "," << f.y;
        if (f.art == 0) continue;
        EXPECT_EQ(MausTreffer.ListenIndex, 0);
        const QPoint maus = drawingArea()->mapToGlobal(QPoint(f.x, f.y));
        EXPECT_EQ(gezeigtePopups.back().x, maus.x() - 1);
        EXPECT_EQ(gezeigtePopups.back().y, maus.y() - 1);
    }
    BlockBezeichnerListe.clear();
    BlockPfeilListe.clear();
    BlockMarkenZellenAufbauenPr();
}

// A signal label marked vertical is hit in the vertical box, as a turnout's, and the editor's
// redraw shows it vertically.
TEST_F(EditorView, SignalLabelBoxAndDrawingFollowItsOrientation) {
    clearLayoutForReading();
    clearCellTable();
    ASSERT_TRUE(signalInUse(4));
    SignalTabelle[4].art = 1;
    SignalTabelle[4].name = "SIGNAL";
    SignalTabelle[4].ersteZelle = 1;
    SignalTabelle[4].zellenAnzahl = 1;
    SignalCell c;
    c.x = 800, c.y = 800, c.labelX = 300, c.labelY = 300, c.richtung = 1, c.signal = 4;
    const int breite = plat::textWidth(4, "SIGNAL");
    ASSERT_GT(breite, 10);
    struct Fall {
        int senkrecht, x, y;
        bool treffer;
    };
    const Fall faelle[] = {
        {0, 300 + breite, 305, true}, {0, 302, 318, false}, {1, 302, 318, true},
        {1, 306, 295, true},          {1, 307, 300, false}, {1, 302, 321, false},
    };
    for (const Fall& f : faelle) {
        c.wert1 = static_cast<int8_t>(f.senkrecht);
        SignalZellenListe = {c};
        gezeigtePopups.clear();
        ObjektUnterMausPr(f.x, f.y, 1, 0);
        EXPECT_EQ(MausTreffer.Art, f.treffer ? 8 : 0) << f.senkrecht << " " << f.x << "," << f.y;
        EXPECT_EQ(MausTreffer.SignalBezeichner, f.treffer ? 4 : 0);
        EXPECT_EQ(lastPopup(), f.treffer ? 13 : -1);
    }
    // Drawn: the label's pixels stand taller than wide only when it is vertical.
    const uint32_t grund = static_cast<uint32_t>(FarbTabelle[ColBackground]) & 0xFFFFFF;
    for (int senkrecht = 0; senkrecht <= 1; ++senkrecht) {
        SignalZellenListe[0].wert1 = static_cast<int8_t>(senkrecht);
        BildNeuZeichnenPr();
        QRect r;
        for (int y = 250; y < 420; ++y)
            for (int x = 280; x < 420; ++x) {
                const uint32_t p = plat::imagePixel(kDiagrammBild, x, y) & 0xFFFFFF;
                if (p != grund && p != 0) r |= QRect(x, y, 1, 1);  // not the grid's dots
            }
        ASSERT_FALSE(r.isEmpty()) << senkrecht;
        EXPECT_EQ(r.height() > r.width(), senkrecht == 1) << r.width() << " x " << r.height();
    }
    SignalZellenListe.clear();
}

TEST_F(EditorView, CollectModeGathersEachBlockOnceAndAcceptsRowZero) {
    clearCellTable();
    GleisbildZellenTabelle[3][0] = GridCell{7, 0, 1, 1};
    GleisbildZellenTabelle[4][0] = GridCell{7, 0, 1, 2};
    GleisbildZellenTabelle[5][0] = GridCell{8, 0, 4, 0};
    MarkierteObjektListe.clear();
    for (int cx = 0; cx < 6; ++cx) ObjektUnterMausPr(cx, 0, 0, 1);
    ASSERT_EQ(MarkierteObjektListe.size(), 1u);
    EXPECT_EQ(MarkierteObjektListe[0].nummer, 7);
    EXPECT_EQ(MarkierteObjektListe[0].art, 1);
    MarkierteObjekteAufhebenPr();
    EXPECT_TRUE(MarkierteObjektListe.empty());
    clearCellTable();
}

TEST_F(EditorView, OverlappingMarkersComeBackLeavingThePictureAsItWas) {
    const QImage vorher = plat::imageCopy(kDiagrammBild);
    // Two overlapping rings of a turnout and two of a push button, one at the picture's edge.
    auto ring = [](std::vector<MarkierungsFleckDaten>& liste, int x, int y) {
        markierungsFleckMerken(liste, x, y, 0);
        plat::DrawPass pass(kDiagrammBild);
        plat::circleOutline(x, y, 12, 0xFF);
    };
    ring(WeicheMarkierungListe, 100, 100);
    ring(WeicheMarkierungListe, 110, 100);
    ring(TasterMarkierungListe, 300, 300);
    ring(TasterMarkierungListe, 305, 305);
    ring(LedMarkierungListe, 3, 3);
    EXPECT_NE(plat::imageCopy(kDiagrammBild), vorher);
    WeicheMarkierungEntfernenPr();
    TasterMarkierungEntfernenPr();
    LedMarkierungEntfernenPr();
    EXPECT_EQ(plat::imageCopy(kDiagrammBild), vorher);
    EXPECT_TRUE(WeicheMarkierungListe.empty());
    EXPECT_TRUE(TasterMarkierungListe.empty());
}

TEST_F(EditorView, BlockDrawerThinsOccupiedAndRequestedColours) {
    blockFiveAcross();
    BlockDicke = 6;
    auto dicke = [] {
        int n = 0;
        for (int y = 190; y <= 210; ++y)
            if (plat::imagePixel(kDiagrammBild, 150, y) != FarbTabelle[ColBackground]) ++n;
        return n;
    };
    auto leeren = [] {
        plat::DrawPass pass(kDiagrammBild);
        plat::box(0, 150, 400, 100, static_cast<plat::Colour>(FarbTabelle[ColBackground]));
    };
    leeren();
    GleisbildBlockZeichnenPr(5, 0x00FF00, 1);
    const int normal = dicke();
    leeren();
    GleisbildBlockZeichnenPr(5, FarbTabelle[ColBlockOccupied], 1);
    EXPECT_EQ(dicke(), normal - 2);
    leeren();
    GleisbildBlockZeichnenPr(5, FarbTabelle[ColBlockRequested], 1);
    EXPECT_EQ(dicke(), normal - 2);
    // Without segments nothing is drawn.
    BlockTabelle[5].segmentAnzahl = 0;
    leeren();
    GleisbildBlockZeichnenPr(5, 0x00FF00, 1);
    EXPECT_EQ(dicke(), 0);
}

// Leaving a highlight or a marking draws a block in its own colour, never in black.
TEST_F(EditorView, AHighlightOrMarkingLeftDrawsTheBlockInItsOwnColour) {
    blockFiveAcross();
    auto farbe = [] { return plat::imagePixel(kDiagrammBild, 150, 200) & 0xFFFFFF; };
    const std::vector<std::pair<const char*, std::function<void()>>> wege = {
        {"highlight left", [] { BlockFarbigZeichnenPr(5, 1, 1); }},
        {"marking undone",
         [] {
             MarkierteObjektListe = {{1, 5}};
             MarkierteObjekteAufhebenPr();
         }},
    };
    for (const auto& [name, weg] : wege) {
        SCOPED_TRACE(name);
        GleisbildBlockZeichnenPr(5, 0xFF, 1);  // red, as the hit test draws it
        weg();
        EXPECT_EQ(farbe(), static_cast<std::int64_t>(FarbTabelle[ColBlockFree]) & 0xFFFFFF);
    }
}

// Pixels inside each glyph (filled) and the seed left empty with the outline-only switch.
TEST_F(EditorView, ArrowGlyphsFillTheirTrianglesUnlessOutlineOnly) {
    struct Fall {
        int art, sx, sy;
    };
    const Fall faelle[] = {{1, -8, -5}, {2, -8, -5}, {3, 1, -5},  {4, -7, 3},    {5, -7, -4},  {6, -7, 3},
                           {7, -2, -4}, {8, -5, -1}, {9, -4, -1}, {10, -8, -10}, {11, -7, -9}, {12, 0, -3}};
    const int ax = 200, ay = 200;
    for (const Fall& f : faelle) {
        for (int umriss = 0; umriss <= 1; ++umriss) {
            {
                plat::DrawPass pass(kDiagrammBild);
                plat::box(150, 150, 100, 100, 0);
                PfeilNurUmriss = static_cast<int8_t>(umriss);
                BlockPfeilZeichnenPr(0, ax, ay, f.art, 0, 0);
                PfeilNurUmriss = 0;
            }
            EXPECT_EQ(plat::imagePixel(kDiagrammBild, ax + f.sx, ay + f.sy), umriss ? 0 : 0xFFFFFF)
                << "kind " << f.art << " outline " << umriss;
        }
    }
    // Out of the picture or an unknown kind: nothing.
    {
        plat::DrawPass pass(kDiagrammBild);
        plat::box(0, 0, 40, 40, 0);
        BlockPfeilZeichnenPr(0, 0, 20, 1, 0, 0);
        BlockPfeilZeichnenPr(0, 20, 20, 13, 0, 0);
    }
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 40; ++y) ASSERT_EQ(plat::imagePixel(kDiagrammBild, x, y), 0);
}

TEST_F(EditorView, DotGridEndsAtTheLastFullStepOfTheWidth) {
    const QImage bild = plat::imageCopy(kDiagrammBild);
    ASSERT_TRUE(plat::createImage(kDiagrammBild, 1280, 100, 0xFFFFFF));
    RasterAn = 1;
    RasterZeichnenPr();
    EXPECT_EQ(plat::imagePixel(kDiagrammBild, 1275, 95), 0);
    EXPECT_EQ(plat::imagePixel(kDiagrammBild, 5, 5), 0);
    EXPECT_EQ(plat::imagePixel(kDiagrammBild, 10, 5), 0xFFFFFF);
    EXPECT_EQ(plat::imagePixel(kDiagrammBild, 1279, 95), 0xFFFFFF);
    plat::setImage(kDiagrammBild, bild);
}

TEST_F(EditorView, RubberBandByMouseAndKeys) {
    plat::setScrollX(kZeichenScrollGadget, 0);
    plat::setScrollY(kZeichenScrollGadget, 0);
    clickTool(16);
    GummibandListe.clear();
    clickArea(102, 101);  // snapped to (100, 100)
    ASSERT_EQ(GummibandAktiv, 1);
    ASSERT_EQ(GummibandListe.size(), 1u);
    EXPECT_EQ(GummibandRichtungPr(100, 100), 1);  // the start itself counts as horizontal
    EXPECT_EQ(GummibandRichtungPr(130, 130), 3);
    EXPECT_EQ(GummibandRichtungPr(70, 130), 4);
    EXPECT_EQ(GummibandRichtungPr(120, 130), 0);
    QTest::mouseMove(drawingArea(), QPoint(150, 100));
    loop();
    clickArea(150, 100);
    ASSERT_EQ(GummibandListe.size(), 2u);
    EXPECT_EQ(GummibandListe[0].fest, 1);
    EXPECT_EQ(GummibandListe[0].x2, 150);
    EXPECT_EQ(plat::imagePixel(kDiagrammBild, 125, 100), 0xFF);  // the fixed segment in red
    EXPECT_EQ(plat::imagePixel(kVorschauBild, 125, 100), 0);     // its inverted preview wiped
    // A click off the allowed directions is ignored.
    clickArea(170, 112);
    EXPECT_EQ(GummibandListe.size(), 2u);
    // Backspace and Delete with a segment open are refused with text 172.
    calls_.clear();
    key(Qt::Key_Backspace);
    key(Qt::Key_Delete);
    EXPECT_EQ(requesters(plat::RequesterKind::Message), 2);
    for (const auto& c : calls_) EXPECT_EQ(c.text, T(172));
    EXPECT_EQ(GummibandListe.size(), 2u);
    // The diagonal lock: a pointer below-left of the start ends at (S.x - d, S.y + d).
    key(Qt::Key_D);
    EXPECT_EQ(RichtungsSperre, 3);
    QTest::mouseMove(drawingArea(), QPoint(140, 120));
    loop();
    EXPECT_NE(plat::imagePixel(kVorschauBild, 140, 110), 0);  // on the line to (130, 120)
    EXPECT_EQ(plat::imagePixel(kVorschauBild, 145, 110), 0);
    // The click fixes the segment that was shown, not the pointer's own point.
    clickArea(140, 120);
    ASSERT_EQ(GummibandListe.size(), 3u);
    EXPECT_EQ(GummibandListe[1].x2, 130);
    EXPECT_EQ(GummibandListe[1].y2, 120);
    // A whole redraw while a segment is open draws the fixed segments only: nothing runs from the
    // open one's start to the picture's corner.
    editorRedraw();
    EXPECT_EQ(plat::imagePixel(kDiagrammBild, 140, 110), 0xFF);
    EXPECT_NE(plat::imagePixel(kDiagrammBild, 65, 60), 0xFF);
    EXPECT_NE(plat::imagePixel(kDiagrammBild, 5, 5), 0xFF);
    clickArea(140, 120, Qt::RightButton);
    key(Qt::Key_Backspace);
    key(Qt::Key_D);
    EXPECT_EQ(RichtungsSperre, 0);
    // Right click takes the open segment back; Backspace then drops the last fixed one.
    clickArea(150, 100, Qt::RightButton);
    EXPECT_EQ(GummibandAktiv, 0);
    ASSERT_EQ(GummibandListe.size(), 1u);
    // B resumes from the end of the last element.
    key(Qt::Key_B);
    EXPECT_EQ(GummibandAktiv, 1);
    ASSERT_EQ(GummibandListe.size(), 2u);
    EXPECT_EQ(GummibandListe.back().x1, 150);
    // Esc takes the open one back, a second Esc discards the whole chain.
    key(Qt::Key_Escape);
    EXPECT_EQ(GummibandAktiv, 0);
    EXPECT_EQ(GummibandListe.size(), 1u);
    key(Qt::Key_Left);
    EXPECT_EQ(GummibandListe[0].x1, 95);
    EXPECT_EQ(GummibandVerschoben, 1);
    key(Qt::Key_Escape);
    EXPECT_TRUE(GummibandListe.empty());
}

TEST_F(EditorView, RubberBandWalksToTheOtherEndAndDropsSegmentsByKeys) {
    plat::setScrollX(kZeichenScrollGadget, 0);
    plat::setScrollY(kZeichenScrollGadget, 0);
    clickTool(16);
    GummibandListe.clear();
    GummibandAktiv = 0;
    RichtungsSperre = 0;
    drawChain({{100, 100}, {150, 100}, {150, 150}});
    ASSERT_EQ(GummibandListe.size(), 3u);  // two fixed and the open one
    // The first B goes to the other end: the open segment starts again at the chain's start.
    key(Qt::Key_B);
    EXPECT_EQ(GummibandAktiv, 1);
    ASSERT_EQ(GummibandListe.size(), 3u);
    EXPECT_EQ(GummibandListe[1].fest, 0);
    EXPECT_EQ(GummibandListe[1].x1, 100);
    EXPECT_EQ(GummibandListe[1].y1, 100);
    drawChain({{50, 100}});
    ASSERT_EQ(GummibandListe.size(), 4u);
    EXPECT_EQ(GummibandListe[1].x2, 50);
    // The second B stops drawing; a third resumes at the end of the last element, with the
    // pointer beside where it fixed that end.
    key(Qt::Key_B);
    EXPECT_EQ(GummibandAktiv, 0);
    ASSERT_EQ(GummibandListe.size(), 3u);
    key(Qt::Key_B);
    EXPECT_EQ(GummibandAktiv, 1);
    ASSERT_EQ(GummibandListe.size(), 4u);
    EXPECT_EQ(GummibandListe.back().x1, 150);
    EXPECT_EQ(GummibandListe.back().y1, 150);
    const QPoint ende = drawingArea()->mapToGlobal(QPoint(150, 150));
    EXPECT_EQ(plat::mouseScreenX(), ende.x() + 15);
    EXPECT_EQ(plat::mouseScreenY(), ende.y() + 15);
    // With no segment open Backspace drops the last element and Delete the first.
    clickArea(150, 150, Qt::RightButton);
    ASSERT_EQ(GummibandAktiv, 0);
    ASSERT_EQ(GummibandListe.size(), 3u);
    key(Qt::Key_Backspace);
    ASSERT_EQ(GummibandListe.size(), 2u);
    EXPECT_EQ(GummibandListe.back().x2, 50);
    key(Qt::Key_Delete);
    ASSERT_EQ(GummibandListe.size(), 1u);
    EXPECT_EQ(GummibandListe[0].x1, 100);
    EXPECT_EQ(GummibandListe[0].x2, 50);
    key(Qt::Key_Escape);
    EXPECT_TRUE(GummibandListe.empty());
}

// Shift+B with no segment open starts a chain at a block corner next to the cell under the mouse,
// wherever the last rubber band ended.
TEST_F(EditorView, ShiftBStartsAtTheBlockCornerUnderTheMouse) {
    plat::setScrollX(kZeichenScrollGadget, 0);
    plat::setScrollY(kZeichenScrollGadget, 0);
    clickTool(16);
    GummibandListe.clear();
    GummibandAktiv = 0;
    int qx = -1, qy = -1;
    for (int n = 1; n < static_cast<int>(BlockTabelle.size()) && qx < 0; ++n) {
        const BlockDaten& b = BlockTabelle[n];
        if (b.segmentAnzahl < 1 || b.ersterSegment >= static_cast<int>(BlockSegmentListe.size())) continue;
        const BlockSegmentEntry& s = BlockSegmentListe[b.ersterSegment];
        const GridCell& c = GleisbildZellenTabelle[s.x1 / 5][s.y1 / 5];
        if (c.art == 1 && c.nummer == n && s.x1 > 20 && s.y1 > 20) qx = s.x1, qy = s.y1;
    }
    ASSERT_GE(qx, 0) << "the sample has a block whose first segment starts on its own cell";
    // Empty ground: nothing starts.
    QTest::mouseMove(drawingArea(), QPoint(qx > 400 ? 20 : 1200, 20));
    loop();
    shiftB();
    EXPECT_EQ(GummibandAktiv, 0);
    QTest::mouseMove(drawingArea(), QPoint(qx + 2, qy + 2));
    loop();
    shiftB();
    ASSERT_EQ(GummibandAktiv, 1);
    ASSERT_EQ(GummibandListe.size(), 1u);
    EXPECT_LE(std::abs(GummibandListe[0].x1 - qx), 5);
    EXPECT_LE(std::abs(GummibandListe[0].y1 - qy), 5);
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    EXPECT_TRUE(GummibandListe.empty());
}

// The arrow keys nudge the open segment's start down until it comes within the status bar, the
// horizontal scroll bar, the tool bar and 30 pixels of the window's inner bottom.
TEST_F(EditorView, NudgingDownStopsAtTheWindowsInnerBottom) {
    plat::setScrollX(kZeichenScrollGadget, 0);
    plat::setScrollY(kZeichenScrollGadget, 0);
    clickTool(16);
    GummibandListe.clear();
    GummibandAktiv = 0;
    RichtungsSperre = 0;
    const int grenze = plat::windowHeight(kEditorFenster) - plat::statusBarHeight(kEditorStatus) -
                       plat::scrollBarWidth() - WerkzeugLeisteHoehe - 30;
    const int y = (grenze - 1) / 5 * 5;  // the last grid row the start may leave downwards
    ASSERT_GT(y, 20);
    drawChain({{100, y - 5}});
    QTest::mouseMove(drawingArea(), QPoint(140, y - 5));
    loop();
    ASSERT_EQ(GummibandAktiv, 1);
    key(Qt::Key_Down);
    EXPECT_EQ(GummibandListe.back().y1, y);
    key(Qt::Key_Down);
    EXPECT_EQ(GummibandListe.back().y1, y + 5);
    key(Qt::Key_Down);  // now at or past the limit
    EXPECT_EQ(GummibandListe.back().y1, y + 5);
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
}

// After a lock key the cell fields are written again on the next move, even within the same
// cell, so they show the lock.
TEST_F(EditorView, LockKeysRewriteTheCellFieldsOnTheNextMove) {
    plat::setScrollX(kZeichenScrollGadget, 0);
    plat::setScrollY(kZeichenScrollGadget, 0);
    RichtungsSperre = 0;
    QTest::mouseMove(drawingArea(), QPoint(303, 452));
    loop();
    ASSERT_EQ(plat::statusBarText(kEditorStatus, kFeldZelleX), "60");
    struct Fall {
        Qt::Key taste;
        const char* text;
    } faelle[] = {{Qt::Key_V, "60 V|"}, {Qt::Key_V, "60"}, {Qt::Key_H, "60 H-"}, {Qt::Key_D, "60 D\\"}};
    int x = 303;
    for (const Fall& f : faelle) {
        key(f.taste);
        x = x == 303 ? 304 : 303;  // a move within the same cell
        QTest::mouseMove(drawingArea(), QPoint(x, 452));
        loop();
        EXPECT_EQ(plat::statusBarText(kEditorStatus, kFeldZelleX), f.text);
    }
    key(Qt::Key_D);
    EXPECT_EQ(RichtungsSperre, 0);
}

// ---- the editor's forms of the diagram drawers ------------------------------------------------

void fillArea(int x, int y, int w, int h, uint32_t farbe) {
    plat::DrawPass pass(kDiagrammBild);
    plat::box(x, y, w, h, farbe);
}
int countColour(int x0, int y0, int w, int h, uint32_t farbe) {
    int n = 0;
    for (int y = std::max(0, y0); y < y0 + h && y < plat::imageHeight(kDiagrammBild); ++y)
        for (int x = std::max(0, x0); x < x0 + w && x < plat::imageWidth(kDiagrammBild); ++x)
            if ((plat::imagePixel(kDiagrammBild, x, y) & 0xFFFFFF) == farbe) ++n;
    return n;
}
// Bounding box of the pixels that are not white.
QRect drawnBox(int x0, int y0, int w, int h) {
    QRect r;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if ((plat::imagePixel(kDiagrammBild, x, y) & 0xFFFFFF) != 0xFFFFFF) r |= QRect(x, y, 1, 1);
    return r;
}

TEST_F(EditorView, TurnoutIsGreyUnlessAskedColouredAndAddressedUpTo128) {
    ASSERT_FALSE(WeicheZellenListe.empty());
    const int t = WeicheZellenListe[0].weiche;
    ASSERT_TRUE(turnoutInUse(t));
    const TurnoutCell c = WeicheZellenListe[static_cast<size_t>(WeicheTabelle[t].ersteZelle) - 1];
    FarbTabelle[ColTurnout] = 0x00FF00;
    struct Fall {
        int adresse, nachAdresse, farbig;
        bool farbe;
    } faelle[] = {
        {0, 1, 1, false}, {1, 1, 1, true}, {128, 1, 1, true}, {129, 1, 1, false},
        {5, 1, 0, false}, {5, 0, 1, true},  // the desk's "moving" colour has no place in the editor
    };
    for (const Fall& f : faelle) {
        WeicheTabelle[t].adresse = static_cast<int16_t>(f.adresse);
        fillArea(c.x - 15, c.y - 15, 30, 30, 0xFFFFFF);
        WeichenZeichnenEinzelnPr(t, 1, f.nachAdresse, f.farbig);
        const int gruen = countColour(c.x - 15, c.y - 15, 30, 30, 0x00FF00);
        const int grau = countColour(c.x - 15, c.y - 15, 30, 30, 0xC0C0C0);
        EXPECT_EQ(gruen > 0, f.farbe) << f.adresse << " " << f.farbig;
        EXPECT_EQ(grau > 0, !f.farbe) << f.adresse << " " << f.farbig;
    }
}

TEST_F(EditorView, PushButtonsLabelledAndTurntableButtonsOffsetAlike) {
    clearLayoutForReading();
    ASSERT_TRUE(buttonInCapacity(9521));
    TasterZellenListe.clear();
    auto taster = [](int n, int x, int y, int lx, int ly, const std::string& name) {
        TasterTabelle[n].name = name;
        TasterTabelle[n].zellenAnzahl = 1;
        TasterTabelle[n].ersteZelle = static_cast<int32_t>(TasterZellenListe.size());
        ButtonCell c;
        c.x = x;
        c.y = y;
        c.labelX = lx;
        c.labelY = ly;
        c.colourOff = 0x0000FF;
        c.colourOn = 0x00FF00;
        c.taster = static_cast<int16_t>(n);
        TasterZellenListe.push_back(c);
    };
    auto zeichnen = [](int n) {
        fillArea(0, 0, 400, 400, 0xFFFFFF);
        TasterZeichnenEinzelnPr(n, 1);
        return plat::imageCopyRect(kDiagrammBild, QRect(0, 0, 400, 400));
    };
    // A name of blanks, or none, is labelled with the number; a name is trimmed.
    taster(7, 100, 100, 120, 100, "   ");
    const QImage blanks = zeichnen(7);
    TasterTabelle[7].name = "";
    EXPECT_EQ(zeichnen(7), blanks);
    TasterTabelle[7].name = "7";
    EXPECT_EQ(zeichnen(7), blanks);
    TasterTabelle[7].name = "  7 ";
    EXPECT_EQ(zeichnen(7), blanks);
    TasterTabelle[7].name = "X";
    EXPECT_NE(zeichnen(7), blanks);
    // Unlabelled, the symbol alone: the reference for the turntable buttons.
    TasterTabelle[7].name = "";
    TasterZellenListe[0].labelX = 0;
    zeichnen(7);
    const QRect bezug = drawnBox(50, 50, 100, 100);
    ASSERT_FALSE(bezug.isEmpty());
    for (int n = 9501; n <= 9520; ++n) {
        taster(n, 100, 100, 0, 0, "");
        zeichnen(n);
        const int i = (n - 9501) % 5;
        const QPoint erwartet(i <= 1 ? -5 : 0, i >= 3 ? -1 : 4);
        EXPECT_EQ(drawnBox(50, 50, 100, 100), bezug.translated(erwartet)) << n;
    }
}

TEST_F(EditorView, LedLabelAtZeroIsLeftOutButTheLampIsDrawn) {
    clearLayoutForReading();
    ASSERT_TRUE(ledInCapacity(3));
    LedZellenListe.clear();
    LedCell c;
    c.x = 300;
    c.y = 100;
    c.colourOff = 0x0000FF;
    c.colourOn = 0x00FF00;
    c.led = 3;
    LedZellenListe.push_back(c);
    LedTabelle[3].zellenAnzahl = 1;
    LedTabelle[3].ersteZelle = 0;
    LedTabelle[3].name = "Lampe";
    struct Fall {
        int lx, ly;
        bool bezeichnet;
    } faelle[] = {{0, 140, false}, {20, 0, false}, {20, 140, true}};
    for (const Fall& f : faelle) {
        LedZellenListe[0].labelX = static_cast<int16_t>(f.lx);
        LedZellenListe[0].labelY = static_cast<int16_t>(f.ly);
        fillArea(0, 0, 400, 200, 0xFFFFFF);
        LedSymbolZeichnenPr(3, 1, 0);
        EXPECT_EQ(drawnBox(0, 120, 200, 40).isEmpty(), !f.bezeichnet) << f.lx << "," << f.ly;
        EXPECT_FALSE(drawnBox(290, 90, 20, 20).isEmpty());
    }
}

TEST_F(EditorView, WholeDiagramLaysTheGridAndShowsNoOccupancy) {
    clearLayoutForReading();
    RasterAn = 1;
    blockCount = 5;
    BlockTabelle[5].ersterSegment = 0;
    BlockTabelle[5].segmentAnzahl = 1;
    BlockTabelle[5].adresse = 3;
    BlockTabelle[5].bit = 1;
    BlockSegmentListe = {BlockSegmentEntry{100, 200, 200, 200, 5, 1}};
    FarbTabelle[ColBlockFree] = 0x000000;
    FarbTabelle[ColBlockOccupied] = 0x0000FF;
    services.busValue = [](int, int) { return 0xFF; };
    BildNeuZeichnenPr();
    EXPECT_EQ(BlockTabelle[5].zustand, 0);
    EXPECT_EQ(plat::imagePixel(kDiagrammBild, 150, 200) & 0xFFFFFF, 0u);
    EXPECT_EQ(countColour(100, 190, 100, 20, 0x0000FF), 0);
    EXPECT_EQ(plat::imagePixel(kDiagrammBild, 5, 5) & 0xFFFFFF, 0u);
    EXPECT_EQ(plat::imagePixel(kDiagrammBild, 15, 25) & 0xFFFFFF, 0u);
    EXPECT_NE(plat::imagePixel(kDiagrammBild, 10, 5) & 0xFFFFFF, 0u);
    services.busValue = nullptr;
}

// Marking every cell of a two-cell turnout and of a push button whose cells overlap it, then
// taking the markers away again, gives back the picture pixel for pixel.
TEST_F(EditorView, MarkingAndUnmarkingOverlappingObjectsRestoresThePicture) {
    clearLayoutForReading();
    turnoutCount = 4;
    TurnoutCell w1;
    w1.symbol = 1;
    w1.x = 200;
    w1.y = 200;
    w1.weiche = 4;
    TurnoutCell w2 = w1;
    w2.x = 210;
    WeicheZellenListe = {w1, w2};
    WeicheTabelle[4].ersteZelle = 1;
    WeicheTabelle[4].zellenAnzahl = 2;
    WeicheTabelle[4].adresse = 9;
    ButtonCell b1;
    b1.x = 215;
    b1.y = 205;
    b1.taster = 8;
    ButtonCell b2 = b1;
    b2.x = 225;
    TasterZellenListe = {b1, b2};
    TasterTabelle[8].ersteZelle = 0;
    TasterTabelle[8].zellenAnzahl = 2;
    editorRedraw();
    const QImage vorher = plat::imageCopy(kDiagrammBild);
    WeicheMarkiert = 1;
    WeicheZelleAktuell = 0;
    WeicheMarkierenPr(4);
    TasterMarkiert = 1;
    TasterZelleAktuell = 0;
    TasterMarkierenPr(8);
    EXPECT_EQ(WeicheMarkierungListe.size(), 2u);
    EXPECT_EQ(TasterMarkierungListe.size(), 2u);
    EXPECT_NE(plat::imageCopy(kDiagrammBild), vorher);
    TasterMarkierungEntfernenPr();
    WeicheMarkierungEntfernenPr();
    EXPECT_EQ(plat::imageCopy(kDiagrammBild), vorher);
}

// A whole drawing takes each label from where the drawing before it found it: labels renamed in
// between are drawn as they are now, as a drawing after the label cache was emptied draws them.
TEST_F(EditorView, AWholeRedrawDrawsRenamedLabelsAsTheyAreNow) {
    ASSERT_FALSE(WeicheZellenListe.empty());
    ASSERT_FALSE(TasterZellenListe.empty());
    editorRedraw();
    editorRedraw();  // every label now has its place from the drawing before
    const QImage vorher = plat::imageCopy(kDiagrammBild);
    for (const TurnoutCell& c : WeicheZellenListe)
        if (turnoutInCapacity(c.weiche)) WeicheTabelle[c.weiche].name = "W" + std::to_string(c.weiche * 3);
    for (const ButtonCell& c : TasterZellenListe)
        if (buttonInCapacity(c.taster)) TasterTabelle[c.taster].name = "T" + std::to_string(c.taster * 3);
    editorRedraw();
    const QImage umbenannt = plat::imageCopy(kDiagrammBild);
    drawdetail::labelCacheClear();
    editorRedraw();
    EXPECT_NE(umbenannt, vorher);
    EXPECT_EQ(plat::imageCopy(kDiagrammBild), umbenannt);
}

}  // namespace
RXV_GUI_TEST_MAIN
