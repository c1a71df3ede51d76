// Drawing the diagram: the sample layout in several operating states checked at known pixels,
// redraws queued while the other thread holds the image, and damaged drawing data.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout_test_util.h"
#include "platform/clock.h"
#include "platform/image.h"
#include "tests/support/image_test_main.h"

namespace {

constexpr uint32_t kBlack = 0x000000, kRed = 0x0000FF, kBlue = 0xEE0000, kYellow = 0x00FFFF, kGrey = 0xC0C0C0;
constexpr int kW = 1000, kH = 450;

int16_t testBus[9][129];

uint32_t px(int x, int y) {
    return static_cast<uint32_t>(plat::imagePixel(kDiagramImage, x, y));
}

void setBit(int bus, int adr, int bit, bool on) {
    if (on)
        testBus[bus][adr] = static_cast<int16_t>(testBus[bus][adr] | (1 << (bit - 1)));
    else
        testBus[bus][adr] = static_cast<int16_t>(testBus[bus][adr] & ~(1 << (bit - 1)));
}

// Holds a pass on image 1 in a thread of its own until released.
class OtherThreadDraws {
  public:
    OtherThreadDraws() {
        t_ = std::thread([this] {
            const bool ok = plat::startDrawing(kDiagramImage);
            {
                std::lock_guard<std::mutex> g(m_);
                holding_ = ok;
                started_ = true;
            }
            cv_.notify_all();
            std::unique_lock<std::mutex> l(m_);
            cv_.wait(l, [this] { return release_; });
            if (ok) plat::stopDrawing();
        });
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [this] { return started_; });
    }
    ~OtherThreadDraws() { release(); }
    bool holding() const { return holding_; }
    void release() {
        {
            std::lock_guard<std::mutex> g(m_);
            release_ = true;
        }
        cv_.notify_all();
        if (t_.joinable()) t_.join();
    }

  private:
    std::thread t_;
    std::mutex m_;
    std::condition_variable cv_;
    bool started_ = false, holding_ = false, release_ = false;
};

class DrawDiagram : public ::testing::Test {
  protected:
    void SetUp() override {
        resetLayout();
        drawSettingsDefaults();
        clearDrawQueue();
        for (auto& b : testBus)
            for (auto& a : b) a = 0;
        services.busValue = [](int bus, int adr) { return int(testBus[bus][adr]); };
        ASSERT_TRUE(plat::createImage(kDiagramImage, kW, kH, diagramColour(ColBackground)));
    }
    void TearDown() override { plat::freeImage(kDiagramImage); }

    void loadSample() {
        ASSERT_TRUE(loadLayout(samplePath()));
        services.busValue = [](int bus, int adr) { return int(testBus[bus][adr]); };
    }
};

// Midpoint of block b's first segment.
QPoint blockMid(int b) {
    const BlockSegmentEntry& s = BlockSegmentListe[BlockTabelle[b].ersterSegment];
    return {(s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2};
}

TEST_F(DrawDiagram, BlocksByStateAndOccupancy) {
    loadSample();
    BlockTabelle[2].zustand = BlockZustandAngefordert;
    BlockTabelle[3].zustand = BlockZustandAngefBelegt;  // its bit is clear: drawn as requested
    BildNeuZeichnenPr();
    const QPoint b1 = blockMid(1), b2 = blockMid(2), b3 = QPoint(500, 250);
    EXPECT_EQ(px(b1.x(), b1.y()), kBlack);  // free
    EXPECT_EQ(px(b2.x(), b2.y()), kBlue);   // requested, with a black border
    EXPECT_EQ(px(b2.x(), b2.y() - 3), kBlack);
    EXPECT_EQ(px(b2.x(), b2.y() - 2), kBlue);
    EXPECT_EQ(px(b3.x(), b3.y()), kBlue);
    EXPECT_EQ(BlockTabelle[3].zustand, BlockZustandAngefBelegt);

    // Occupied: free -> occupied, requested -> requested and occupied; 5 red pixels inside a
    // one-pixel black border with "Dicke" 7, and a thin blue line along a requested one.
    setBit(0, 10, 1, true);
    setBit(0, 10, 2, true);
    BildZeichnenPr();
    EXPECT_EQ(BlockTabelle[1].zustand, BlockZustandBelegt);
    EXPECT_EQ(BlockTabelle[2].zustand, BlockZustandAngefBelegt);
    for (int dy = -2; dy <= 2; ++dy) EXPECT_EQ(px(b1.x(), b1.y() + dy), kRed) << dy;
    EXPECT_EQ(px(b1.x(), b1.y() - 3), kBlack);
    EXPECT_EQ(px(b1.x(), b1.y() + 3), kBlack);
    EXPECT_EQ(px(b1.x(), b1.y() + 4), diagramColour(ColBackground));
    EXPECT_EQ(px(b2.x(), b2.y()), kBlue);  // the thin centre line of requested-and-occupied
    EXPECT_EQ(px(b2.x(), b2.y() - 1), kRed);

    // Block 6 has its own detector on bus 1; block without address: "BlockOAdr".
    BlockTabelle[5].adresse = 0;
    BildZeichnenPr();
    const QPoint b5 = blockMid(5);
    EXPECT_EQ(px(b5.x(), b5.y()), diagramColour(ColBlockNoAddress));
}

TEST_F(DrawDiagram, NarrowLineWidths) {
    loadSample();
    const QPoint m = blockMid(1);
    BlockDicke = 4;  // red drawn 2 wide, no blue line
    BlockTabelle[1].zustand = BlockZustandAngefBelegt;
    BlockZeichnenPr(1, FarbTabelle[ColBlockFree], 1);
    BlockZeichnenPr(1, FarbTabelle[ColBlockOccupied], 1);
    EXPECT_EQ(px(m.x(), m.y()), kRed);
    EXPECT_EQ(px(m.x(), m.y() - 1), kRed);
    EXPECT_EQ(px(m.x(), m.y() + 1), kBlack);
    BlockDicke = 2;  // the narrower pen has width 0: one pixel
    BlockTabelle[1].zustand = BlockZustandBelegt;
    BildNeuZeichnenPr();
    BlockZeichnenPr(1, FarbTabelle[ColBlockOccupied], 1);
    EXPECT_EQ(px(m.x(), m.y()), kRed);
    EXPECT_EQ(px(m.x(), m.y() - 1), kBlack);
}

TEST_F(DrawDiagram, TurnoutsStraightAndDiverging) {
    loadSample();
    // W1: cell code 4 at (301, 201), drawn one pixel higher: common leg to the left, straight
    // leg to the right, diverging leg down-right onto the loop.
    BildNeuZeichnenPr();
    EXPECT_EQ(WeicheTabelle[1].lage, 0);
    EXPECT_EQ(px(304, 199), kYellow);
    EXPECT_EQ(px(305, 205), kBlack);
    setBit(0, 20, 1, true);
    BildZeichnenPr();
    EXPECT_EQ(WeicheTabelle[1].lage, 1);
    EXPECT_EQ(px(304, 199), kBlack);
    EXPECT_EQ(px(305, 205), kYellow);

    // "Drehen" reverses every bit; the inverted W3 with "Drehen" shows its bit unchanged.
    WeicheDrehen = 1;
    BildZeichnenPr();
    EXPECT_EQ(WeicheTabelle[1].lage, 0);
    setBit(0, 20, 3, true);
    BildZeichnenPr();
    EXPECT_EQ(WeicheTabelle[3].lage, 1);
    WeicheDrehen = 0;

    // W2 reports through its feedback address 21: the inverted feedback bit counts, unless
    // feedback is switched off.
    setBit(0, 21, 2, false);
    BildZeichnenPr();
    EXPECT_EQ(WeicheTabelle[2].lage, 1);
    WeicheRMAus = 1;
    BildZeichnenPr();
    EXPECT_EQ(WeicheTabelle[2].lage, 0);
    WeicheRMAus = 0;

    // Switching (not settled): "WeicheSchalt"; a turnout without address has grey legs and
    // keeps its position in the whole pass.
    ASSERT_EQ(WeicheTabelle[1].lage, 1);
    WeichenZeichnenEinzelnPr(1, 1, 0, 1);
    EXPECT_EQ(px(305, 205), diagramColour(ColTurnoutMoving));
    WeicheTabelle[1].adresse = 0;
    WeicheTabelle[1].lage = 1;
    BildZeichnenPr();
    EXPECT_EQ(WeicheTabelle[1].lage, 1);
    EXPECT_EQ(px(305, 205), kGrey);
}

// Lamp disc centres of signal S1 (kind 3, direction 4 at (240, 185)): green, red, third.
TEST_F(DrawDiagram, SignalAspectsLightTheirLamps) {
    loadSample();
    const uint32_t redOn = plat::rgb(255, 85, 85), redOff = plat::rgb(120, 0, 0),
                   greenOn = plat::rgb(0, 255, 0), greenOff = plat::rgb(0, 80, 0),
                   yellowOn = plat::rgb(255, 255, 0), yellowOff = plat::rgb(88, 88, 0);
    struct Case {
        int b0, b1, aspect;
        uint32_t green, red, third;
    };
    const Case cases[] = {
        {0, 0, 0, greenOff, redOn, yellowOff},
        {1, 0, 1, greenOn, redOff, yellowOff},
        {1, 1, 2, greenOn, redOff, yellowOn},
        {0, 1, 3, kBlack, kBlack, kBlack},  // kind 3 shows no lamps for aspect 3: the head alone
    };
    for (const Case& c : cases) {
        setBit(0, 30, 1, c.b0);
        setBit(0, 30, 2, c.b1);
        BildNeuZeichnenPr();
        EXPECT_EQ(SignalTabelle[1].bild, c.aspect);
        EXPECT_EQ(px(240, 185), c.green) << c.aspect;
        EXPECT_EQ(px(250, 185), c.red) << c.aspect;
        EXPECT_EQ(px(260, 185), c.third) << c.aspect;
    }
    // Aspect 6 (set by the interlocking) darkens every lamp; an unknown aspect shows none.
    SignalTabelle[1].bild = 6;
    SignalZeichnenEinzelnPr(1, 1);
    EXPECT_EQ(px(240, 185), greenOff);
    EXPECT_EQ(px(250, 185), redOff);
    // S3 is inverted: kind 2 with its bit set shows red; as a kind-4 signal with bits 1, 0
    // (aspect 1) green and white.
    setBit(0, 30, 4, true);
    BildZeichnenPr();
    EXPECT_EQ(SignalTabelle[3].bild, 1);
    const SignalCell& s3 = SignalZellenListe[SignalTabelle[3].ersteZelle - 1];
    EXPECT_EQ(px(s3.x, s3.y), greenOff);
    EXPECT_EQ(px(s3.x + 10, s3.y), redOn);
    SignalTabelle[3].art = 4;
    BildNeuZeichnenPr();
    EXPECT_EQ(SignalTabelle[3].bild, 1);
    EXPECT_EQ(px(s3.x, s3.y), greenOn);
    EXPECT_EQ(px(s3.x + 10, s3.y), redOff);
    EXPECT_EQ(px(s3.x + 20, s3.y), plat::rgb(255, 255, 255));
    // A signal without an address of its own and without partner has aspect 0 and a grey head.
    SignalTabelle[1].adresse = 0;
    setBit(0, 30, 1, true);
    BildNeuZeichnenPr();
    EXPECT_EQ(SignalTabelle[1].bild, 0);
    EXPECT_EQ(px(245, 185), plat::rgb(128, 128, 128));
}

TEST_F(DrawDiagram, SignalWithoutAddressReportsItsAspect) {
    loadSample();
    std::vector<std::pair<int, int>> reports;
    services.reportSignal = [&](int s, int a) { reports.push_back({s, a}); };
    SignalTabelle[1].adresse = 0;
    SignalTabelle[1].bild = 1;
    SignalTabelle[1].bildMeldeZeit = plat::DueTime::after(200);  // just came from the server
    SignalZeichnenEinzelnPr(1, 1);
    EXPECT_TRUE(reports.empty());
    SignalTabelle[1].bildMeldeZeit = plat::DueTime::at(0);
    SignalZeichnenEinzelnPr(1, 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_pair(1, 1));
    // However long the desk runs: a signal that never had an aspect from the server, and one whose
    // last came more than 24.8 days ago, report theirs past 2^31 and 2^32 ms of the counter.
    for (const uint64_t at : {(uint64_t{1} << 31) + 10, (uint64_t{1} << 32) + 10}) {
        plat::setManualClock(true, at);
        SignalTabelle[1].bildMeldeZeit.clear();
        reports.clear();
        SignalZeichnenEinzelnPr(1, 1);
        EXPECT_EQ(reports.size(), 1u) << at;
        SignalTabelle[1].bildMeldeZeit = plat::DueTime::after(200);
        plat::advanceManualClock((uint64_t{1} << 31) + 1000);
        SignalZeichnenEinzelnPr(1, 1);
        EXPECT_EQ(reports.size(), 2u) << at;
    }
    plat::setManualClock(false);
}

TEST_F(DrawDiagram, ButtonsAndLedsOnAndOff) {
    loadSample();
    std::vector<std::pair<int, int>> ledReports;
    services.reportLed = [&](int l, int s) {
        ledReports.push_back({l, s});
        return true;
    };
    const ButtonCell& t1 = TasterZellenListe[TasterTabelle[1].ersteZelle];
    const LedCell& l1 = LedZellenListe[LedTabelle[1].ersteZelle];
    BildNeuZeichnenPr();
    // Button 1 off: raised face in its off colour, red dot for its address.
    EXPECT_EQ(px(t1.x, t1.y), static_cast<uint32_t>(t1.colourOff) & 0xFFFFFF);
    EXPECT_EQ(px(t1.x - 4, t1.y - 4), 0x0000FFu);
    EXPECT_EQ(px(t1.x + 5, t1.y + 5), kBlack);
    EXPECT_EQ(px(l1.x + 1, l1.y + 1), static_cast<uint32_t>(l1.colourOff) & 0xFFFFFF);
    EXPECT_EQ(px(l1.x - 5, l1.y - 5), kBlack);
    EXPECT_TRUE(ledReports.empty());

    setBit(0, 40, 1, true);
    LedTabelle[1].zustand = 1;
    BildZeichnenPr();
    EXPECT_EQ(TasterTabelle[1].zustand, 1);
    EXPECT_EQ(px(t1.x, t1.y), static_cast<uint32_t>(t1.colourOn) & 0xFFFFFF);
    EXPECT_EQ(px(t1.x + 5, t1.y + 5), 0xFFFFFFu);  // sunken: white outer bottom edge
    EXPECT_EQ(px(l1.x + 1, l1.y + 1), static_cast<uint32_t>(l1.colourOn) & 0xFFFFFF);
    EXPECT_EQ(px(l1.x - 3, l1.y - 1), 0xFFFFFFu);
    ASSERT_EQ(ledReports.size(), 1u);
    EXPECT_EQ(ledReports[0], std::make_pair(1, 1));
    // A clear bit leaves a single-bit button on; drawing again reports nothing new.
    setBit(0, 40, 1, false);
    BildZeichnenPr();
    EXPECT_EQ(TasterTabelle[1].zustand, 1);
    EXPECT_EQ(ledReports.size(), 1u);
}

TEST_F(DrawDiagram, MultiBitButtonPatterns) {
    loadSample();
    TasterDaten& t = TasterTabelle[5];
    struct Case {
        const char *p2, *p3;
        int value, state;
    };
    const Case cases[] = {{"", "1XXXXXX0", 0x80, 1},
                          {"", "1XXXXXX0", 0x81, 0},
                          {"", "1XXXXXX0", 0x00, 0},
                          {"00000101", "XXXXXXXX", 5, 1},
                          {"00000101", "XXXXXXXX", 4, 0}};
    for (const Case& c : cases) {
        t.muster2 = c.p2;
        t.muster3 = c.p3;
        testBus[t.bus][t.adresse] = static_cast<int16_t>(c.value);
        BildZeichnenPr();
        EXPECT_EQ(t.zustand, c.state) << c.p3 << " " << c.value;
    }
}

TEST_F(DrawDiagram, LocoArrowsShowDirection) {
    loadSample();
    LokDaten lok;
    lok.name = "V200";
    lok.adresse = 3;
    LokListe.push_back(lok);
    BlockDaten& b2 = BlockTabelle[2];  // arrow option on; one arrow, kind 2, value 1, at (600, 210)
    const BlockArrow& a = BlockPfeilListe[b2.ersterPfeil];
    b2.zustand = BlockZustandBelegt;
    b2.angezeigteLok = "V200";
    BlockZeichnenPr(2, FarbTabelle[ColBlockOccupied], 1);
    EXPECT_EQ(px(a.x - 8, a.y - 5), 0xFF0099u);  // pointing against the loco: purple
    testBus[0][3] = 0x20;
    BlockZeichnenPr(2, FarbTabelle[ColBlockOccupied], 1);
    EXPECT_EQ(px(a.x - 8, a.y - 5), kYellow);
    b2.richtungsByte = 1;  // the detector turns the class round: the arrow points the loco's way
    BlockZeichnenPr(2, FarbTabelle[ColBlockOccupied], 1);
    EXPECT_EQ(px(a.x - 8, a.y - 5), 0xFFFF00u);
    b2.pfeilOption = 0;
    BlockZeichnenPr(2, FarbTabelle[ColBlockOccupied], 1);
    EXPECT_EQ(px(a.x - 8, a.y - 5), 0xFFFFFFu);
    EXPECT_EQ(foundLocoIndex, -1);  // the lookup leaves the list where it was
}

TEST_F(DrawDiagram, LabelPlatesAndBlockInfo) {
    loadSample();
    std::vector<int64_t> infos;
    services.postMainWindowMessage = [&](int code, int64_t v) {
        if (code == FensterMeldungBlockInfo) infos.push_back(v);
    };
    BildNeuZeichnenPr();
    const BlockLabel& l = BlockBezeichnerListe[BlockTabelle[1].ersterBezeichner];  // kind 1
    EXPECT_EQ(px(l.x - 7, l.y - 15), diagramColour(ColPlate));
    // A plate with a loco shown turns pale blue.
    BlockTabelle[1].angezeigteLok = "V200";
    BlockTabelle[1].zustand = BlockZustandBelegt;
    BlockZeichnenPr(1, FarbTabelle[ColBlockOccupied], 1);
    EXPECT_EQ(px(l.x - 7, l.y - 15), 0xFFFBBBu);
    EXPECT_EQ(infos.back(), BlockZustandBelegt);
    EXPECT_GE(infos.size(), 7u);  // every block drawn posts one, also in the whole pass
}

TEST_F(DrawDiagram, SamplePictureWritten) {
    loadSample();
    setBit(0, 10, 1, true);
    BlockTabelle[2].zustand = BlockZustandAngefordert;
    BlockTabelle[2].anforderndeLok = "BR 218";
    setBit(0, 20, 1, true);
    setBit(0, 30, 1, true);
    setBit(0, 30, 3, true);
    setBit(0, 31, 1, true);
    setBit(0, 40, 1, true);
    LedTabelle[1].zustand = 1;
    VAnzeigeTabelle[1].zweiterText = "12:05";
    BildNeuZeichnenPr();
    EXPECT_TRUE(plat::saveImagePng(kDiagramImage, "sample-diagram.png"));
    // The separation points lie on the diagram in "Trenn".
    ASSERT_FALSE(TrennstellenListe.empty());
    int shown = 0;
    for (const SeparationPoint& t : TrennstellenListe) shown += px(t.x, t.y) == diagramColour(ColSeparation);
    EXPECT_GT(shown, 0);
}

TEST_F(DrawDiagram, BusyImageQueuesAndTheWorkerDrawsIt) {
    loadSample();
    BildNeuZeichnenPr();
    const QPoint m = blockMid(4);
    ASSERT_EQ(px(m.x(), m.y()), kBlack);
    {
        OtherThreadDraws other;
        ASSERT_TRUE(other.holding());
        BlockZeichnenPr(4, FarbTabelle[ColBlockOccupied], 1);
        WeichenZeichnenEinzelnPr(1, 1, 0, 1);
        SignalZeichnenEinzelnPr(2, 1);
        TasterZeichnenEinzelnPr(1, 1);
        LedZeichnenPr(1, 1, 0);
        LedZellenZeichnenPr(3);
        ASSERT_EQ(drawQueueLength(), 6u);
        std::lock_guard<std::mutex> g(drawQueueMutex);
        const ZeichnenAuftragDaten& b = ZeichnenAuftragListe.front();
        EXPECT_EQ(b.art, ObjektTypBlock);
        EXPECT_EQ(b.nummer, 4);
        EXPECT_EQ(b.wert1, FarbTabelle[ColBlockOccupied]);
        EXPECT_EQ(b.wert2, 1);
        const ZeichnenAuftragDaten& w = ZeichnenAuftragListe[1];
        EXPECT_EQ(w.art, ObjektTypWeiche);
        EXPECT_EQ(w.wert1, 1);
        EXPECT_EQ(w.wert2, 0);
        EXPECT_EQ(w.wert3, 1);
        EXPECT_EQ(ZeichnenAuftragListe[4].wert1, 0);  // LedZeichnenPr
        EXPECT_EQ(ZeichnenAuftragListe[5].wert1, 1);  // LedZellenZeichnenPr
    }
    // Nothing was drawn meanwhile (pixels are read between passes, so only now).
    EXPECT_EQ(px(m.x(), m.y()), kBlack);
    // The worker's redraw step, from a thread of its own, one request per call.
    std::thread worker([] { EXPECT_TRUE(runNextDrawRequest()); });
    worker.join();
    EXPECT_EQ(px(m.x(), m.y()), kRed);
    EXPECT_EQ(drawQueueLength(), 5u);
    while (runNextDrawRequest()) {
    }
    EXPECT_EQ(px(295, 200), diagramColour(ColTurnoutMoving));
    EXPECT_FALSE(runNextDrawRequest());
}

TEST_F(DrawDiagram, WholePassThatCannotStartIsQueued) {
    loadSample();
    {
        OtherThreadDraws other;
        BildNeuZeichnenPr();
        ASSERT_EQ(drawQueueLength(), 1u);
    }
    EXPECT_EQ(px(blockMid(1).x(), blockMid(1).y()), diagramColour(ColBackground));
    EXPECT_TRUE(runNextDrawRequest());
    EXPECT_EQ(px(blockMid(1).x(), blockMid(1).y()), kBlack);
}

TEST_F(DrawDiagram, DamagedDrawingDataIsSkipped) {
    loadSample();
    BildNeuZeichnenPr();
    BlockTabelle[1].ersterSegment = 100000;  // beyond the segment list
    BlockTabelle[2].ersterBezeichner = -5;
    BlockTabelle[2].bezeichnerAnzahl = 3;
    BlockTabelle[3].pfeilAnzahl = 50;
    BlockTabelle[3].ersterPfeil = static_cast<int32_t>(BlockPfeilListe.size()) - 1;
    WeicheTabelle[1].ersteZelle = 99999;
    WeicheTabelle[2].zellenAnzahl = 1000;
    WeicheZellenListe[0].weiche = 30000;
    SignalTabelle[1].ersteZelle = 99999;
    SignalZellenListe[0].signal = -3;
    SignalTabelle[2].art = 99;
    TasterTabelle[1].ersteZelle = -1;
    TasterZellenListe[0].taster = 20000;
    LedTabelle[1].ersteZelle = 1 << 30;
    LedZellenListe.back().led = -7;
    VAnzeigeZellenListe[0].anzeige = 0;
    SchrankeTabelle[1].elementAnzahl = 10000;
    SchrankeZellenListe[0].wert6 = 1 << 30;  // thickness
    SymbolListe[0].form = 2;
    SymbolListe[0].wert2 = 127;
    TextListe[0].groesse = 1e9f;
    BlockTabelle[3].angezeigteLok = std::string(300, 'x');
    BlockTabelle[3].zustand = BlockZustandBelegt;

    BildNeuZeichnenPr();
    for (int n : {0, -1, 1, 801, 32767}) {
        BlockZeichnenPr(n, 0, 1);
        WeichenZeichnenEinzelnPr(n, 1, 1, 1);
        SignalZeichnenEinzelnPr(n, 1);
        TasterZeichnenEinzelnPr(n, 1);
        LedZeichnenPr(n, 1, 0);
        LedZellenZeichnenPr(n);
        DrehscheibeAnzeigeZeichnenPr(n, 48, 1, 0);
        VAnzeigeTextEingebenPr(std::to_string(n), "", "x");
    }
    EXPECT_EQ(drawQueueLength(), 0u);
    // Every pass was closed: another thread can draw, and a good block still draws.
    std::atomic<bool> opened{false};
    std::thread t([&] {
        opened = plat::startDrawing(kDiagramImage);
        if (opened) plat::stopDrawing();
    });
    t.join();
    EXPECT_TRUE(opened);
    BlockZeichnenPr(4, FarbTabelle[ColBlockOccupied], 1);
    EXPECT_EQ(px(blockMid(4).x(), blockMid(4).y()), kRed);
    EXPECT_EQ(drawQueueLength(), 0u);
}

TEST_F(DrawDiagram, OneRedrawChangesOnlyItsRectangle) {
    loadSample();
    BildNeuZeichnenPr();
    EXPECT_EQ(plat::takeChangedRect(kDiagramImage), QRect(0, 0, kW, kH));
    int changed = 0;
    plat::setImageChangedHook([&](int nr) { changed += nr == kDiagramImage; });
    BlockZeichnenPr(4, FarbTabelle[ColBlockOccupied], 1);
    plat::setImageChangedHook({});
    EXPECT_EQ(changed, 1);
    const QRect r = plat::takeChangedRect(kDiagramImage);
    EXPECT_TRUE(r.contains(blockMid(4)));
    // The block and what stands on it, its separation points included; not the whole image.
    EXPECT_LT(r.width() * r.height(), kW * kH / 4);
}

TEST_F(DrawDiagram, DisplaysTextsAndTheDisplayDialog) {
    loadSample();
    std::vector<std::string> sent;
    services.reportDisplayText = [&](int, const std::string& t) {
        sent.push_back(t);
        return true;
    };
    BildNeuZeichnenPr();
    const DisplayCell& c = VAnzeigeZellenListe[VAnzeigeTabelle[1].ersteZelle];
    EXPECT_EQ(px(c.x + c.breite - 2, c.y + c.hoehe - 2), static_cast<uint32_t>(c.farbe1) & 0xFFFFFF);
    EXPECT_EQ(px(c.x, c.y), 0x808080u);  // bevel
    VAnzeigeTextEingebenPr("0", "Uhr", "12:34");
    EXPECT_EQ(VAnzeigeTabelle[1].zweiterText, "12:34");
    VAnzeigeTextEingebenPr("1", "", "12:34");
    ASSERT_EQ(sent.size(), 1u);  // the same text again sends nothing
    VAnzeigeTextEingebenPr("0", "Nirgends", "zz");
    EXPECT_EQ(VAnzeigeTabelle[1].zweiterText, "12:34");
    // The turntable's state box shows "48" in red after a whole pass.
    const DrehscheibeDaten& d = DrehscheibeTabelle[1];
    bool red = false;
    for (int x = d.mitteX - 15; x < d.mitteX; ++x)
        for (int y = d.mitteY - 19; y < d.mitteY - 4; ++y) red = red || px(x, y) == kRed;
    EXPECT_TRUE(red);
}

TEST_F(DrawDiagram, PartnersDistantSignalsAndMixedPairs) {
    loadSample();
    const uint32_t greenOn = plat::rgb(0, 255, 0), yellowOn = plat::rgb(255, 255, 0),
                   yellowOff = plat::rgb(104, 104, 0);
    // S6 loses its address: it shows the aspect of its partner S5 with a grey head.
    SignalTabelle[6].adresse = 0;
    SignalTabelle[6].ersterPartner = 5;
    setBit(0, 31, 1, true);
    BildNeuZeichnenPr();
    EXPECT_EQ(SignalTabelle[5].bild, 1);
    EXPECT_EQ(SignalTabelle[6].bild, 1);
    EXPECT_EQ(px(894, 215), plat::rgb(128, 128, 128));
    // S5 (kind 6, direction 2) inverted with aspect 0: the mixed pair, green near, yellow far.
    SignalTabelle[5].invertiert = static_cast<int8_t>(128);
    setBit(0, 31, 1, false);
    BildNeuZeichnenPr();
    EXPECT_EQ(px(900, 187), greenOn);
    EXPECT_EQ(px(887, 182), yellowOn);
    EXPECT_EQ(px(890, 187), yellowOff);
}

TEST_F(DrawDiagram, BarriersAndObjectLabelsAtTheirEdges) {
    const uint32_t bg = diagramColour(ColBackground);
    {
        plat::DrawPass pass(kDiagramImage);
        ZeichenDc = kDiagramImage;
        SchrankenBalkenZeichnenPr(100, 100, 40, 20, 1, 3, 0);  // pieces of 8: red, white, red ...
        SchrankenBalkenZeichnenPr(300, 100, 40, 20, 5, 3, 0);  // no such orientation
        loadDiagramFonts();
        TextZeichnenPr(500, 100, "IIIIIIIIII", 1, 9, 0, 0);  // steps 4 right, 4 down, 6 characters
        ZeichenDc = 0;
    }
    EXPECT_EQ(px(101, 100), kRed);
    EXPECT_EQ(px(109, 102), 0xFFFFFFu);
    EXPECT_EQ(px(101, 103), bg);
    EXPECT_EQ(px(117, 121), kRed);  // the second boom
    for (int x = 295; x < 360; ++x)
        for (int y = 95; y < 135; ++y) ASSERT_EQ(px(x, y), bg);
    int beyondSix = 0;
    for (int x = 523; x < 560; ++x)
        for (int y = 124; y < 160; ++y) beyondSix += px(x, y) != bg;
    EXPECT_EQ(beyondSix, 0);
    int written = 0;
    for (int x = 500; x < 523; ++x)
        for (int y = 100; y < 133; ++y) written += px(x, y) != bg;
    EXPECT_GT(written, 0);
}

TEST_F(DrawDiagram, CachedLabelsGiveTheFontEnginePixels) {
    loadDiagramFonts();
    const std::string texts[] = {"W12", "Ausfahrt frei", "jgq|", "\xc3\x84rger \xc3\x9f"};
    int y = 20;
    for (const std::string& t : texts) {
        for (int font : {1, 4, 7}) {
            {
                plat::DrawPass pass(kDiagramImage);
                plat::text(30, y, t, font, 0x123456);
                drawdetail::labelText(530, y, t, font, 0x123456);
                drawdetail::labelText(530, y, t, font, 0x123456);  // from the cache the second time
            }
            const QImage direct = plat::imageCopyRect(kDiagramImage, QRect(20, y - 10, 200, 40));
            const QImage cached = plat::imageCopyRect(kDiagramImage, QRect(520, y - 10, 200, 40));
            EXPECT_EQ(direct, cached) << t << " font " << font;
            y += 40;
        }
    }
}

}  // namespace

RXV_IMAGE_TEST_MAIN
