// The cell grid with its chains and separation points, the hit test at known pixels of the
// sample layout, and the page layouts with scrolling.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "layout/pages.h"
#include "layout_test_util.h"

namespace {

class CellGrid : public ::testing::Test {
  protected:
    void SetUp() override {
        resetLayout();
        SeitenLayout = 7;
    }
    // A block with the given segments (pixels), appended the way the reader does it.
    static void addBlock(int n, std::initializer_list<BlockSegmentEntry> segs) {
        BlockTabelle[n].ersterSegment = static_cast<int32_t>(BlockSegmentListe.size());
        BlockTabelle[n].segmentAnzahl = static_cast<int32_t>(segs.size());
        for (const auto& s : segs) BlockSegmentListe.push_back(s);
    }
};

bool chainHas(const std::vector<BlockChainLink>& list, int32_t head, int objekt) {
    for (int32_t i = head - 1, steps = 0; i >= 0 && steps < 100; ++steps) {
        if (list[i].objekt == objekt) return true;
        if (list[i].naechste == 0) break;
        i = list[i].naechste;
    }
    return false;
}

TEST_F(CellGrid, HitTestAtKnownPixelsOfTheSample) {
    ASSERT_TRUE(loadLayout(samplePath()));
    struct Case {
        int x, y, result;
        const int16_t* var;
        int expected;
    };
    const Case cases[] = {
        {100, 202, 1, &GefundenerBlock, 1},  // straight track of block 1
        {100, 197, 1, &GefundenerBlock, 1},  // one cell above: tolerance downwards
        {500, 252, 1, &GefundenerBlock, 3},  // loop
        {300, 200, 4, &GefundeneWeiche, 1},  // turnout on blocks 2 and 3
        {402, 252, 4, &GefundeneWeiche, 3},
        {237, 182, 7, &GefundenesSignal, 1},
        {262, 187, 7, &GefundenesSignal, 1},  // the third square of the kind-3 signal
        {497, 297, 7, &GefundenesSignal, 4},  // signal standing on block 5
        {147, 117, 9, &GefundenerTaster, 1},
        {547, 297, 9, &GefundenerTaster, 6},      // push button on block 5
        {757, 157, 9, &GefundenerTaster, 9523},   // barrier switch
        {827, 387, 23, &GefundenerTaster, 9501},  // turntable control button
        {867, 357, 23, &GefundenerTaster, 9504},
        {397, 167, 12, &GefundeneLed, 1},
        {800, 105, 17, &GefundeneVAnzeige, 1},
        {846, 113, 17, &GefundeneVAnzeige, 1},
        {800, 100, 0, &GefundeneVAnzeige, 0},  // the display's top row is not hit
        {100, 2, 0, &GefundenerBlock, 0},      // topmost 5-pixel row finds nothing
        {1000, 1000, 0, &GefundenerBlock, 0},
        {-3, 200, 0, &GefundenerBlock, 0},
        {7000, 200, 0, &GefundenerBlock, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GleisbildObjektSuchenPr(c.x, c.y, 0, 0), c.result) << c.x << "," << c.y;
        EXPECT_EQ(*c.var, c.expected) << c.x << "," << c.y;
    }
}

TEST_F(CellGrid, ControlButtonNumbersAtTheirBoundary) {
    // Up to 9521 a push-button cell answers as a turntable control button, from 9522 on as a
    // push button again.
    const int cases[][2] = {{9500, 9}, {9501, 23}, {9521, 23}, {9522, 9}, {9555, 9}};
    for (const auto& c : cases) {
        resetLayout();
        TasterTabelle[c[0]].ersteZelle = 0;
        TasterTabelle[c[0]].zellenAnzahl = 1;
        TasterZellenListe.push_back({100, 100, 0, 0, 0, 0, static_cast<int16_t>(c[0])});
        GleisbildZellenAufbauenPr();
        EXPECT_EQ(GleisbildObjektSuchenPr(97, 97, 0, 0), c[1]) << c[0];
        EXPECT_EQ(GefundenerTaster, c[0]);
    }
}

TEST_F(CellGrid, SampleCellsChainsAndSeparation) {
    ASSERT_TRUE(loadLayout(samplePath()));
    EXPECT_EQ(GleisbildBreite, 6400);
    EXPECT_EQ(ZellenSpalten, 6400 / 5 + 20);
    // Block 1 ends where block 2 begins: three shared cells give one separation point.
    ASSERT_EQ(TrennstellenListe.size(), 1u);
    EXPECT_EQ(TrennstellenListe[0].x, 255);
    EXPECT_EQ(TrennstellenListe[0].y, 200);
    ASSERT_EQ(BlockNachbarListe.size(), 2u);
    EXPECT_EQ(BlockNachbarListe[0].block, 1);
    EXPECT_EQ(BlockNachbarListe[0].nachbar, 2);
    EXPECT_EQ(BlockNachbarListe[1].block, 2);
    // The turnout keeps the second block of the cell it covers.
    EXPECT_EQ(GleisbildZellenTabelle[60][40].art, ObjektTypWeiche);
    EXPECT_EQ(GleisbildZellenTabelle[60][40].teil, 3);
    // Signal parts of the kind-3 signal pointing right.
    EXPECT_EQ(GleisbildZellenTabelle[47][36].teil, 1);
    EXPECT_EQ(GleisbildZellenTabelle[50][37].teil, 0);
    EXPECT_EQ(GleisbildZellenTabelle[52][36].teil, 2);
    EXPECT_EQ(GleisbildZellenTabelle[99][60].teil, 5);
    // Objects standing on blocks are chained to them.
    EXPECT_TRUE(chainHas(BlockSignalListe, BlockTabelle[5].signalKette, 4));
    EXPECT_TRUE(chainHas(BlockTasterListe, BlockTabelle[5].tasterKette, 6));
    EXPECT_TRUE(chainHas(BlockLedListe, BlockTabelle[4].ledKette, 3));
    EXPECT_EQ(BlockTabelle[1].tasterKette, 0);
    // Rebuilding gives the same neighbours and the same chains.
    const size_t taster = BlockTasterListe.size(), leds = BlockLedListe.size();
    GleisbildZellenAufbauenPr();
    EXPECT_EQ(BlockNachbarListe.size(), 2u);
    EXPECT_EQ(BlockSignalListe.size(), 1u);  // a pair (signal, block) is linked once
    EXPECT_EQ(BlockTasterListe.size(), taster);
    EXPECT_EQ(BlockLedListe.size(), leds);
}

// The chains as appending one element at a time and searching backwards for its predecessor
// link them: the newest earlier element of the same block.
void expectChainsOfBackwardSearch(const std::vector<BlockChainLink>& list, int32_t BlockDaten::*head,
                                  const char* what) {
    std::vector<BlockChainLink> want;
    std::vector<int32_t> heads(BlockTabelle.size(), 0);
    for (const BlockChainLink& e : list) {
        want.push_back({e.objekt, e.block, 0});
        const int32_t neu = static_cast<int32_t>(want.size()) - 1;
        if (heads[e.block] == 0) heads[e.block] = neu + 1;
        for (int32_t i = neu - 1; i >= 0; --i)
            if (want[i].block == e.block) {
                want[i].naechste = neu;
                break;
            }
    }
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i].naechste, want[i].naechste) << what << " " << i;
    for (size_t b = 1; b < BlockTabelle.size(); ++b)
        EXPECT_EQ(BlockTabelle[b].*head, heads[b]) << what << " " << b;
}

TEST_F(CellGrid, ChainsLinkAsTheBackwardSearchDoes) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        resetLayout();
        // Four long straight blocks, one per row; objects with a few cells each, mostly on a
        // block, several on the same one and partly over earlier symbols (those stay unlinked).
        for (int b = 1; b <= 4; ++b)
            addBlock(b, {{50, static_cast<int16_t>(100 * b), 600, static_cast<int16_t>(100 * b)}});
        blockCount = 4;
        auto spot = [&](int& x, int& y) {
            x = 50 + static_cast<int>(rng() % 40) * 10;
            y = 100 * (1 + static_cast<int>(rng() % 4)) + (rng() % 5 == 0 ? 20 : 0);
        };
        signalCount = 6;
        for (int s = 1; s <= signalCount; ++s) {
            SignalTabelle[s].art = 1;
            SignalTabelle[s].ersteZelle = static_cast<int32_t>(SignalZellenListe.size()) + 1;
            SignalTabelle[s].zellenAnzahl = 1 + static_cast<int32_t>(rng() % 3);
            for (int32_t i = 0; i < SignalTabelle[s].zellenAnzahl; ++i) {
                int x, y;
                spot(x, y);
                SignalZellenListe.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0, 5, 0, 0,
                                             static_cast<int16_t>(s)});
            }
        }
        for (int t = 1; t <= 25; ++t) {
            TasterTabelle[t].ersteZelle = static_cast<int32_t>(TasterZellenListe.size());
            TasterTabelle[t].zellenAnzahl = 1 + static_cast<int32_t>(rng() % 4);
            for (int32_t i = 0; i < TasterTabelle[t].zellenAnzahl; ++i) {
                int x, y;
                spot(x, y);
                TasterZellenListe.push_back({x, y, 0, 0, 0, 0, static_cast<int16_t>(t)});
            }
        }
        for (int l = 1; l <= 25; ++l) {
            LedTabelle[l].ersteZelle = static_cast<int32_t>(LedZellenListe.size());
            LedTabelle[l].zellenAnzahl = 1 + static_cast<int32_t>(rng() % 4);
            for (int32_t i = 0; i < LedTabelle[l].zellenAnzahl; ++i) {
                int x, y;
                spot(x, y);
                LedZellenListe.push_back(
                    {static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0, 0, 0, static_cast<int16_t>(l)});
            }
        }
        // A second build gives the chains of the first, each pair (object, block) once.
        for (int build = 0; build < 2; ++build) {
            GleisbildZellenAufbauenPr();
            expectChainsOfBackwardSearch(BlockTasterListe, &BlockDaten::tasterKette, "push buttons");
            expectChainsOfBackwardSearch(BlockLedListe, &BlockDaten::ledKette, "LEDs");
            expectChainsOfBackwardSearch(BlockSignalListe, &BlockDaten::signalKette, "signals");
            for (const auto* liste : {&BlockSignalListe, &BlockTasterListe, &BlockLedListe}) {
                std::set<std::pair<int, int>> pairs;
                for (const BlockChainLink& e : *liste)
                    EXPECT_TRUE(pairs.insert({e.objekt, e.block}).second)
                        << "object " << e.objekt << " twice";
            }
            if (HasFailure()) return;
        }
        EXPECT_GT(BlockLedListe.size(), 10u);  // the rounds do link many objects
    }
}

TEST_F(CellGrid, SegmentRasterRules) {
    addBlock(1, {{0, 0, 50, 20}});      // diagonal: one cell per row
    addBlock(2, {{-5, 100, 50, 100}});  // first end point left of the image
    addBlock(3, {{100, 200, 150, 200}});
    addBlock(4, {{125, 180, 125, 230}});  // crosses block 3
    addBlock(5, {{100, 200, 100, 210}});  // third block in cell (20, 40)
    addBlock(6, {{300, 300, 320, 300}});
    addBlock(7, {{320, 300, 340, 300}});  // touches block 6 end to end
    GleisbildZellenAufbauenPr();
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(GleisbildZellenTabelle[i][i].nummer, 1) << i;
    EXPECT_EQ(GleisbildZellenTabelle[5][4].art, 0);
    EXPECT_EQ(GleisbildZellenTabelle[10][4].art, 0);
    EXPECT_EQ(GleisbildZellenTabelle[5][20].art, 0);
    EXPECT_EQ(GleisbildZellenTabelle[20][40].nummer, 3);
    EXPECT_EQ(GleisbildZellenTabelle[20][40].teil, 5);
    EXPECT_EQ(GleisbildZellenTabelle[20][41].nummer, 5);
    // The crossing gives a separation point at the shared cell; the touching pair none.
    ASSERT_EQ(TrennstellenListe.size(), 1u);
    EXPECT_EQ(TrennstellenListe[0].x, 125);
    EXPECT_EQ(TrennstellenListe[0].y, 200);
}

TEST_F(CellGrid, PushButtonSize) {
    ASSERT_TRUE(loadLayout(samplePath()));
    // Push button 1 stands at (150, 120): size 10 covers the 2 x 2 cells above and left of it.
    EXPECT_EQ(GleisbildObjektSuchenPr(152, 122, 0, 0), 9);
    EXPECT_EQ(GleisbildObjektSuchenPr(157, 127, 0, 0), 0);
    EXPECT_EQ(GleisbildObjektSuchenPr(140, 110, 0, 0), 0);
    buttonSize = 11;
    GleisbildZellenAufbauenPr();
    EXPECT_EQ(GleisbildObjektSuchenPr(157, 127, 0, 0), 9);
    EXPECT_EQ(GefundenerTaster, 1);
    EXPECT_EQ(GleisbildObjektSuchenPr(140, 110, 0, 0), 9);
}

TEST_F(CellGrid, ObjectsAtTheGridEdgeAreNotWrittenOutside) {
    WeicheZellenListe.push_back({1, -4, -4, 0, 0, 0, 1, 0, 0});
    WeicheTabelle[1].ersteZelle = 1;
    WeicheTabelle[1].zellenAnzahl = 1;
    SignalTabelle[1].art = 3;
    SignalZellenListe.push_back({6500, 6500, 0, 0, 4, 0, 0, 1});
    SignalTabelle[1].ersteZelle = 1;
    SignalTabelle[1].zellenAnzahl = 1;
    LedZellenListe.push_back({0, 0, 0, 0, 0, 0, 1});
    LedTabelle[1].zellenAnzahl = 1;
    GleisbildZellenAufbauenPr();
    EXPECT_EQ(GleisbildZellenTabelle[0][0].art, ObjektTypLed);
    EXPECT_EQ(GleisbildZellenTabelle[1300][1300].nummer, 1);
}

TEST_F(CellGrid, Marking) {
    ASSERT_TRUE(loadLayout(samplePath()));
    GleisbildObjektSuchenPr(20, 40, 0, 1);
    GleisbildObjektSuchenPr(20, 40, 0, 1);
    ASSERT_EQ(MarkierteBloeckeListe.size(), 1u);
    EXPECT_EQ(MarkierteBloeckeListe[0].block, 1);
}

class Pages : public ::testing::Test {
  protected:
    void SetUp() override {
        resetLayout();
        SeitenLayout = 7;
        GleisbildScrollX = GleisbildScrollY = 0;
    }
    void screen(int w, int h) {
        services.screen = [w, h] {
            ScreenMetrics m;
            m.width = w;
            m.height = h;
            return m;
        };
        SeitenLayoutBerechnenPr();
    }
};

TEST_F(Pages, LayoutSizesFollowTheScreen) {
    screen(1920, 1080);
    EXPECT_EQ(SeitenLayoutTabelle[7].breite, 6400);
    EXPECT_EQ(SeitenLayoutTabelle[7].hoehe, 5120);
    EXPECT_EQ(SeitenLayoutTabelle[1].breite, 2560);
    EXPECT_EQ(SeitenAnzahl, 25);
    EXPECT_EQ(SeitenListe[6].x, 1280);  // pages numbered row by row: page 7 is column 2, row 2
    EXPECT_EQ(SeitenListe[6].y, 1024);
    screen(1024, 768);
    EXPECT_EQ(SeitenLayoutTabelle[7].breite, 5120);
    EXPECT_EQ(SeitenLayoutTabelle[7].hoehe, 3840);
    GleisbildZellenAufbauenPr();
    EXPECT_EQ(ZellenZeilen, 3840 / 5 + 20);
}

TEST_F(Pages, PageJumpAndScrolling) {
    screen(1280, 1024);
    std::vector<std::pair<int, int>> scrolls;
    std::vector<std::string> status;
    bool active = true;
    services.setScrollPosition = [&](int x, int y) { scrolls.push_back({x, y}); };
    services.showPageStatus = [&](const std::string& t) {
        status.push_back(t);
        return true;
    };
    services.mainWindowActive = [&] { return active; };
    SeiteWechselnPr(8);
    EXPECT_EQ(GleisbildScrollX, 2560);
    EXPECT_EQ(GleisbildScrollY, 1024);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0], "Seite 8 von 25");
    SeiteWechselnPr(0);
    SeiteWechselnPr(26);
    EXPECT_EQ(status.size(), 1u);
    EXPECT_EQ(GleisbildScrollX, 2560);

    for (int i = 0; i < 1000; ++i) GleisbildScrollenPr(40, 20);
    EXPECT_EQ(GleisbildScrollY, 4 * 1024);
    for (int i = 0; i < 1000; ++i) GleisbildScrollenPr(37, 5);
    EXPECT_EQ(GleisbildScrollX, 0);
    GleisbildScrollenPr(39, 20);
    EXPECT_EQ(scrolls.back(), std::make_pair(20, 4 * 1024));
    active = false;
    GleisbildScrollenPr(39, 20);
    EXPECT_EQ(GleisbildScrollX, 20);
    active = true;
    GleisbildScrollenPr(65, 20);  // not an arrow key
    EXPECT_EQ(GleisbildScrollX, 20);
}

}  // namespace
