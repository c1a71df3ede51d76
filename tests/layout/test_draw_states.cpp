// Single drawers on small hand-made tables, checked at pixels the drawing rules name.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRect>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout_test_util.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/image.h"
#include "tests/support/image_test_main.h"

namespace {

constexpr int kW = 400, kH = 300;

uint32_t px(int x, int y) {
    return static_cast<uint32_t>(plat::imagePixel(kDiagramImage, x, y));
}

class DrawStates : public ::testing::Test {
  protected:
    void SetUp() override {
        resetLayout();
        drawSettingsDefaults();
        clearDrawQueue();
        ASSERT_TRUE(plat::createImage(kDiagramImage, kW, kH, diagramColour(ColBackground)));
        loadDiagramFonts();
        createSignalPictures();
    }
    void TearDown() override { plat::freeImage(kDiagramImage); }
};

// Runs `f` inside a drawing on image 1, as the whole pass does for its drawers.
template <class F>
void inPass(F f) {
    plat::DrawPass pass(kDiagramImage);
    ZeichenDc = kDiagramImage;
    f();
    ZeichenDc = 0;
}

// Holds a drawing on image 1 in a thread of its own for `ms` milliseconds.
class OtherThreadDraws {
  public:
    explicit OtherThreadDraws(int ms) {
        auto f = started_.get_future();
        t_ = std::thread([this, ms] {
            const bool ok = plat::startDrawing(kDiagramImage);
            started_.set_value();
            plat::sleepMs(ms);
            if (ok) plat::stopDrawing();
        });
        f.wait();
    }
    ~OtherThreadDraws() { t_.join(); }

  private:
    std::promise<void> started_;
    std::thread t_;
};

int countColour(QRect r, uint32_t colour) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += px(x, y) == colour;
    return n;
}

// The text step of the whole pass and a cell text open drawings of their own; a worker
// redrawing one object at that moment delays them, it does not drop them.
TEST_F(DrawStates, TextLabelsWaitForTheOtherThreadsDrawing) {
    TextDaten t;
    t.x = 40, t.y = 40, t.farbe = 0x0000FF, t.groesse = 12, t.schrift = "Arial", t.text = "HHHH";
    TextListe.push_back(t);
    const QRect where(30, 30, 80, 40);
    {
        OtherThreadDraws other(40);
        TexteZeichnenPr();
    }
    EXPECT_GT(countColour(where, 0x0000FF), 20);
    EXPECT_EQ(drawQueueLength(), 0u);
    // A cell text written with a drawing of its own waits the same way.
    const QRect cell(200, 40, 60, 14);
    {
        OtherThreadDraws other(40);
        ZellenTextZeichnenPr(1, cell.x(), cell.y(), "HHHH", 0x0000FF, 0xFFFFFF, cell.width(), cell.height());
    }
    EXPECT_GT(countColour(cell, 0x0000FF), 10);
    EXPECT_GT(countColour(cell, 0xFFFFFF), 100);  // padded with blanks to the cell width

    // Busy beyond the pass's patience: the whole pass is queued, and the worker draws it.
    plat::createImage(kDiagramImage, kW, kH, diagramColour(ColBackground));
    {
        OtherThreadDraws other(600);
        TexteZeichnenPr();
        EXPECT_EQ(drawQueueLength(), 1u);
    }
    EXPECT_EQ(countColour(where, 0x0000FF), 0);
    EXPECT_TRUE(runNextDrawRequest());
    EXPECT_GT(countColour(where, 0x0000FF), 20);
}

// A display text is fitted to its cell as padding with blanks and then dropping the last
// character and measuring the whole text again, one character at a time, fits it: in every
// display font, for empty, short, kerned, accented and long texts and cells of every width.
TEST_F(DrawStates, CellTextFitsAsDroppingOneCharacterAtATime) {
    auto plainFit = [](std::string text, int font, int breite) {
        const int bis = breite <= 0 ? 64 : breite - 1, maxBreite = breite <= 0 ? 65 : breite - 1;
        auto w = [&] { return plat::textWidth(font, text); };
        while (plat::textWidth(font, " ") > 0 && (breite <= 0 ? w() <= bis : w() < bis)) text += ' ';
        while (!text.empty() && w() > maxBreite) {
            size_t n = text.size() - 1;
            while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
            text.erase(n);
        }
        return text;
    };
    const std::vector<std::string> pieces = {"A",      "V",      "To", "Wa", "Ty",     "fi",
                                             "ll",     " ",      ".",  "M",  "\u00e4", "\u00d6",
                                             "\u00df", "\u20ac", "1",  ",",  "Zug 12"};
    std::mt19937 rng(169);
    std::vector<std::string> texts = {"", " ", "AVAVAVAV", "Gleis 3 frei", ""};
    for (int i = 0; i < 40; ++i) texts.back() += "AVTo fi Zug 12 ";  // longer than any cell
    for (int i = 0; i < 40; ++i) {
        std::string t;
        const int n = static_cast<int>(rng() % (i < 36 ? 30 : 120));
        for (int k = 0; k < n; ++k) t += pieces[rng() % pieces.size()];
        texts.push_back(t);
    }
    for (int font : {2, 4, 5})
        for (int breite : {-3, 0, 1, 2, 9, 37, 64, 65, 100, 251, 400})
            for (const std::string& t : texts)
                ASSERT_EQ(drawdetail::fitCellText(t, font, breite), plainFit(t, font, breite))
                    << "font " << font << ", width " << breite << ", text \"" << t << "\"";
}

// Signal labels are written at (label x, label y - 6) in purple, always: one that reaches over
// an edge of the image, also over the top and the left edge at once, shows the part that fits.
TEST_F(DrawStates, SignalLabelsAtTheImageEdges) {
    const uint32_t purple = plat::rgb(200, 0, 200);
    struct Case {
        int labelX, labelY;
        QRect where;
        bool shows;
    };
    const Case cases[] = {
        {100, 60, QRect(95, 50, 40, 20), true},  // clear of the edges
        {100, 8, QRect(95, 0, 40, 12), true},    // text at y 2
        {100, 4, QRect(95, 0, 40, 12), true},    // its top two rows cut off
        {-3, 60, QRect(0, 50, 40, 20), true},    // over the left edge
        {-2, 2, QRect(0, 0, 40, 12), true},      // over the top and the left edge
    };
    signalCount = 1;
    SignalTabelle[1].name = "S12";
    SignalTabelle[1].art = 1;
    SignalTabelle[1].adresse = 1;
    SignalTabelle[1].ersteZelle = 1;
    SignalTabelle[1].zellenAnzahl = 1;
    for (const Case& c : cases) {
        plat::createImage(kDiagramImage, kW, kH, diagramColour(ColBackground));
        SignalZellenListe.clear();
        SignalCell z;
        z.x = 300, z.y = 200, z.richtung = 1, z.signal = 1;
        z.labelX = static_cast<int16_t>(c.labelX), z.labelY = static_cast<int16_t>(c.labelY);
        SignalZellenListe.push_back(z);
        inPass([] { SignaleZeichnenPr(); });
        EXPECT_EQ(countColour(c.where, purple) > 0, c.shows) << c.labelX << "," << c.labelY;
    }
}

}  // namespace

RXV_IMAGE_TEST_MAIN
