// The diagram's fast paths against the direct drawing they stand for: push buttons, LED
// lamps and turnout symbols laid down from recorded drawings must give the very pixels their
// drawers give, on the sample diagram and on a generated maximum diagram, in several states
// and settings.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QRect>
#include <QTemporaryDir>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout_test_util.h"
#include "platform/fonts.h"
#include "platform/image.h"
#include "support/max_layout.h"
#include "tests/support/image_test_main.h"

namespace {

int16_t testBus[9][129];

void fillBus(int pattern) {
    for (int b = 0; b < 9; ++b)
        for (int a = 0; a < 129; ++a)
            testBus[b][a] = static_cast<int16_t>(pattern < 0 ? ((a * 37 + b) & 0x55) : pattern);
}

// The first pixel where two images differ, for the failure message.
std::string firstDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "first at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                       std::to_string(a.pixel(x, y)) + " / " + std::to_string(b.pixel(x, y));
    return "none";
}

class DrawFastPaths : public ::testing::Test {
  protected:
    void SetUp() override {
        resetLayout();
        drawSettingsDefaults();
        clearDrawQueue();
        drawdetail::recordedSymbolsClear();
        fillBus(0);
    }
    void TearDown() override {
        drawdetail::setDirectDrawing(false);
        plat::freeImage(kDiagramImage);
    }

    void load(const std::string& path) {
        ASSERT_TRUE(loadLayout(path));
        services.busValue = [](int bus, int adr) { return int(testBus[bus][adr]); };
        ASSERT_TRUE(
            plat::createImage(kDiagramImage, GleisbildBreite, GleisbildHoehe, diagramColour(ColBackground)));
    }

    // The whole diagram cleared and drawn; `direct` forces every symbol through its drawer.
    // The button and LED states the pass leaves behind are put back, so both runs start alike.
    static void drawWhole(bool direct) {
        std::vector<int8_t> tasterZustand, ledZustand;
        for (const TasterDaten& t : TasterTabelle) tasterZustand.push_back(t.zustand);
        for (const LedDaten& l : LedTabelle) ledZustand.push_back(l.zustand);
        drawdetail::setDirectDrawing(direct);
        BildNeuZeichnenPr();
        drawdetail::setDirectDrawing(false);
        for (size_t i = 0; i < TasterTabelle.size(); ++i) TasterTabelle[i].zustand = tasterZustand[i];
        for (size_t i = 0; i < LedTabelle.size(); ++i) LedTabelle[i].zustand = ledZustand[i];
    }

    // The diagram image as it is now, copied into `into`, whose pixels are reused once it has
    // the size: a fresh copy of the whole diagram for every pass was most of this test's time.
    static void keep(QImage& into) {
        ASSERT_TRUE(plat::withImage(kDiagramImage, [&](const QImage& live) {
            if (into.size() != live.size() || into.format() != live.format())
                into = QImage(live.size(), live.format());
            std::memcpy(into.bits(), live.constBits(), static_cast<size_t>(live.sizeInBytes()));
        }));
    }

    // Whether the diagram image as it is now equals `image`; `difference` tells where not.
    static bool liveEquals(const QImage& image, std::string& difference) {
        bool same = false;
        EXPECT_TRUE(plat::withImage(kDiagramImage, [&](const QImage& live) {
            same = image == live;
            if (!same) difference = firstDifference(image, live);
        }));
        return same;
    }

    // Draws the diagram both ways in each bus state and with changed settings in between.
    void compareStates(const char* what) {
        struct Case {
            int bus;
            int size;
            int32_t background;
            bool ledsOn;
        };
        // A size or background met before with another value of the other: the records
        // must follow every setting, not only the first one they were made with.
        const Case cases[] = {{0, 10, 0xC0C0C0, false},   {0xFF, 10, 0xC0C0C0, true},
                              {-1, 9, 0xC0C0C0, false},   {-1, 10, 0x204060, true},
                              {0x0F, 9, 0xFFFFFF, false}, {0xF0, 15, 0xFFFFFF, true}};
        QImage direct;
        for (const Case& c : cases) {
            fillBus(c.bus);
            buttonSize = c.size;
            FarbTabelle[ColBackground] = c.background;
            for (size_t i = 1; i < LedTabelle.size(); ++i)
                LedTabelle[i].zustand = c.ledsOn ? (i % 3 != 0) : 0;
            for (size_t i = 1; i < TasterTabelle.size(); ++i) TasterTabelle[i].zustand = (i % 5 == 0);
            drawWhole(true);
            keep(direct);
            ASSERT_FALSE(direct.isNull());
            drawWhole(false);
            std::string difference;
            EXPECT_TRUE(liveEquals(direct, difference))
                << what << " bus " << c.bus << " size " << c.size << ": " << difference;
        }
    }
};

TEST_F(DrawFastPaths, RecordedSymbolsMatchTheirDrawersOnTheSampleDiagram) {
    load(samplePath());
    ASSERT_GT(TasterZellenListe.size(), 0u);
    compareStates("sample");
}

TEST_F(DrawFastPaths, RecordedSymbolsMatchTheirDrawersOnTheMaximumDiagram) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    load(writeMaxLayout(dir.path().toStdString()));
    ASSERT_GT(TasterZellenListe.size(), 5000u);
    ASSERT_GT(LedZellenListe.size(), 5000u);
    compareStates("maximum");
}

// A whole pass takes each label from where the pass before it found it: a label renamed
// between passes, or a cache dropped, must still give the pixels of the text as it is now.
TEST_F(DrawFastPaths, RenamedLabelsAreDrawnAnewInTheNextPass) {
    load(samplePath());
    ASSERT_GT(TasterZellenListe.size(), 0u);
    fillBus(0);
    QImage before, renamed;
    drawWhole(false);
    keep(before);
    drawWhole(false);  // every label now has its place from the pass before
    for (const ButtonCell& c : TasterZellenListe)
        if (c.taster > 0 && static_cast<size_t>(c.taster) < TasterTabelle.size())
            TasterTabelle[c.taster].name = "W" + std::to_string(c.taster * 3);
    drawWhole(false);
    keep(renamed);
    drawdetail::labelCacheClear();
    drawWhole(false);
    std::string difference;
    EXPECT_FALSE(before == renamed);
    EXPECT_TRUE(liveEquals(renamed, difference)) << difference;
}

// A label font replaced under its number, as the text pass does it when a text's font
// changes: the next pass gives the labels in the new font, also a second time round, while a
// font that held no labels drops nothing.
TEST_F(DrawFastPaths, LabelsFollowTheirFontReplacedUnderItsNumber) {
    load(samplePath());
    ASSERT_GT(TasterZellenListe.size(), 0u);
    QImage before, replaced;
    std::string difference;
    drawWhole(false);
    keep(before);
    drawWhole(false);
    drawdetail::labelCacheClear({77});  // a font no label uses
    drawWhole(false);
    EXPECT_TRUE(liveEquals(before, difference)) << difference;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(plat::loadFont(4, "Arial", round == 0 ? 11 : 7));
        drawdetail::labelCacheClear({4});
        drawWhole(false);
        keep(replaced);
        drawdetail::labelCacheClear();
        drawWhole(false);
        EXPECT_TRUE(liveEquals(replaced, difference)) << round << ": " << difference;
        EXPECT_EQ(round == 1, replaced == before) << round;
    }
}

// Symbols cut off by the image edge, every variant of both symbols, laid down over other
// pixels: the records clip and cover exactly as the drawers do.
TEST_F(DrawFastPaths, RecordedSymbolsClipAtTheImageEdgesAsTheDrawersDo) {
    constexpr int W = 61, H = 47;
    auto drawAll = [&](bool direct) {
        plat::createImage(kDiagramImage, W, H, 0x336699);
        drawdetail::setDirectDrawing(direct);
        {
            plat::DrawPass pass(kDiagramImage);
            ZeichenDc = kDiagramImage;
            plat::line(0, 0, W, H, 0x00FF00, 3);  // something under the symbols
            int n = 0;
            for (int size : {2, 7, 10, 13, 100}) {
                buttonSize = size;
                for (int x : {1, 3, 30, W - 2, W + 3})
                    for (int y : {-3, 2, 20, H - 1, H + 4}) {
                        ++n;
                        TasterSymbolZeichnenPr(x, y, n & 1, 0x112233, 0x445566, n & 2, n & 4, 1);
                        LedLampeZeichnenPr(x + 2, y + 1, n & 1, 0x0000FF, 0x00FF00, n & 8);
                    }
            }
            ZeichenDc = 0;
        }
        drawdetail::setDirectDrawing(false);
        const QRect changed = plat::takeChangedRect(kDiagramImage);
        return std::make_pair(plat::imageCopy(kDiagramImage), changed);
    };
    const auto direct = drawAll(true);
    const auto fast = drawAll(false);
    EXPECT_TRUE(direct.first == fast.first) << firstDifference(direct.first, fast.first);
    EXPECT_EQ(direct.second, fast.second);
}

// In XOR mode a pixel a symbol writes twice cancels: there the symbols are drawn directly.
TEST_F(DrawFastPaths, XorModeDrawsTheSymbolsDirectly) {
    auto draw = [&](bool direct) {
        plat::createImage(kDiagramImage, 40, 40, 0x808080);
        drawdetail::setDirectDrawing(direct);
        {
            plat::DrawPass pass(kDiagramImage);
            ZeichenDc = kDiagramImage;
            plat::setXorMode(true);
            buttonSize = 10;
            TasterSymbolZeichnenPr(20, 20, 0, 0x112233, 0x445566, 1, 1, 1);
            LedLampeZeichnenPr(10, 10, 1, 0x0000FF, 0x00FF00, 0);
            ZeichenDc = 0;
        }
        drawdetail::setDirectDrawing(false);
        return plat::imageCopy(kDiagramImage);
    };
    EXPECT_TRUE(draw(true) == draw(false));
}

// Labels rendered in batches when the cells are built give the pixels of each text rendered
// on its own: texts of several widths and reaches, side by side on the batch sheet, laid out
// by their characters' widths before they are drawn (joined letters, accents, characters from
// another font, slanted letters reaching past their advance).
TEST_F(DrawFastPaths, LabelsMadeReadyInBatchesGiveTheFontEnginePixels) {
    plat::createImage(kDiagramImage, 900, 200, 0xC0C0C0);
    loadDiagramFonts();
    constexpr int kSlanted = 91, kSerif = 92;
    ASSERT_TRUE(plat::loadFont(kSlanted, "Arial", 12, plat::FontItalic | plat::FontBold));
    ASSERT_TRUE(plat::loadFont(kSerif, "times new roman", 10));
    std::vector<std::pair<int, std::string>> labels;
    for (int i = 0; i < 3000; ++i) labels.emplace_back(4, "T" + std::to_string(i * 7));
    const std::string texts[] = {"Wgj|",
                                 "\xc3\x84q",
                                 "Ausfahrt Gleis 12",
                                 "1",
                                 "MMMMMMMM",
                                 "office ffi fl",
                                 "e\xcc\x81"
                                 "a\xcc\x88",
                                 "\xe6\xbc\xa2\xe5\xad\x97 Bf",
                                 "fff///VVV",
                                 std::string(20, 'W')};
    for (int font : {4, kSlanted, kSerif})
        for (const std::string& t : texts) labels.emplace_back(font, t);
    drawdetail::labelCacheClear();
    drawdetail::prepareLabels(labels);
    for (size_t i = 0; i<labels.size(); i += labels.size()> 3000 && i < 2990 ? 499 : 1) {
        const auto& [font, t] = labels[i];
        {
            plat::DrawPass pass(kDiagramImage);
            plat::box(0, 0, 900, 200, 0xC0C0C0);
            plat::text(30, 60, t, font, 0x123456);
            drawdetail::labelText(480, 60, t, font, 0x123456);  // from the batch
        }
        const QImage direct = plat::imageCopyRect(kDiagramImage, QRect(0, 0, 450, 200));
        const QImage batch = plat::imageCopyRect(kDiagramImage, QRect(450, 0, 450, 200));
        EXPECT_TRUE(direct == batch) << font << " " << t << ": " << firstDifference(direct, batch);
    }
    plat::freeFont(kSlanted);
    plat::freeFont(kSerif);
}

// Free texts share a font wherever face, size and style agree: each text keeps the pixels of
// its own font rendered directly, also when texts change font between passes, take a font
// another text had, or go back to one used before.
TEST_F(DrawFastPaths, FreeTextsKeepTheirOwnFontsWhenTheyShareOrChangeThem) {
    constexpr int W = 420, H = 140;
    auto text = [](int x, int y, const char* face, float size, int32_t stil, int32_t farbe, const char* t) {
        TextDaten d;
        d.x = x, d.y = y, d.schrift = face, d.groesse = size, d.stil = stil, d.farbe = farbe, d.text = t;
        return d;
    };
    TextListe = {text(10, 10, "Arial", 10, 0, 0x0000FF, "Gleis 1 West"),
                 text(10, 50, "Arial", 10, 0, 0x00AA00, "Gleis 1 West"),
                 text(200, 10, "times new roman", 12, kTextBold, 0x333333, "Bahnhof fi"),
                 text(200, 50, "Courier New", 9, kTextItalic, 0x990000, "Abzweig 7")};
    auto passes = [&]() {
        plat::createImage(kDiagramImage, W, H, 0xFFFFFF);
        TexteZeichnenPr();
        return plat::imageCopy(kDiagramImage);
    };
    auto direct = [&]() {
        plat::createImage(kDiagramImage, W, H, 0xFFFFFF);
        plat::DrawPass pass(kDiagramImage);
        for (const TextDaten& d : TextListe) {
            EXPECT_TRUE(plat::loadFont(99, d.schrift, static_cast<int>(d.groesse), d.stil));
            plat::text(d.x, d.y, d.text, 99, static_cast<uint32_t>(d.farbe) & 0xFFFFFFu);
        }
        return plat::imageCopy(kDiagramImage);
    };
    for (int round = 0; round < 4; ++round) {
        TextDaten& a = TextListe[0];
        TextDaten& d = TextListe[3];
        if (round == 1) a.groesse = 12, a.stil = kTextItalic;  // a font of its own
        if (round == 2) d.schrift = "times new roman", d.groesse = 12, d.stil = kTextBold;  // text 2's font
        if (round == 3) a.groesse = 10, a.stil = 0;  // back to the first one
        passes();                                    // every text rendered and kept
        const QImage cached = passes();
        const QImage expected = direct();
        EXPECT_TRUE(cached == expected) << round << ": " << firstDifference(cached, expected);
    }
    plat::freeFont(99);
    TextListe.clear();
}

}  // namespace

RXV_IMAGE_TEST_MAIN
