// Numbered images, drawing passes, primitives and fonts, checked by pixels (offscreen).
#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTemporaryDir>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "platform/fonts.h"
#include "platform/image.h"
#include "platform/sketch.h"
#include "tests/support/font_caches.h"

using namespace plat;

namespace {

constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kBlack = 0x000000;
constexpr Colour kRed = 0x0000FF;  // 0x00BBGGRR
constexpr Colour kBlue = 0xFF0000;
constexpr int kImg = 900;

long long px(int x, int y) {
    return imagePixel(kImg, x, y);
}

int countColour(int nr, Colour c, QRect r = QRect()) {
    if (r.isNull()) r = QRect(0, 0, imageWidth(nr), imageHeight(nr));
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (imagePixel(nr, x, y) == (long long)c) ++n;
    return n;
}

// Bounding box of pixels that are not `bg`.
QRect inkBounds(int nr, Colour bg) {
    QRect r;
    for (int y = 0; y < imageHeight(nr); ++y)
        for (int x = 0; x < imageWidth(nr); ++x)
            if (imagePixel(nr, x, y) != (long long)bg) r |= QRect(x, y, 1, 1);
    return r;
}

class Drawing : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(createImage(kImg, 40, 30, kWhite)); }
    void TearDown() override {
        while (drawingImage() >= 0) stopDrawing();
        freeImage(kImg);
    }
};

TEST(Colours, RgbHelperGivesFileOrder) {
    EXPECT_EQ(rgb(255, 0, 0), 0x0000FFu);
    EXPECT_EQ(rgb(180, 0, 0), 0x0000B4u);
    EXPECT_EQ(rgb(0x12, 0x34, 0x56), 0x563412u);
    EXPECT_EQ(toQRgb(0x563412), 0xFF123456u);
    EXPECT_EQ(fromQRgb(0xFF123456u), 0x563412u);
}

TEST_F(Drawing, ImagesByNumber) {
    EXPECT_TRUE(imageExists(kImg));
    EXPECT_EQ(imageWidth(kImg), 40);
    EXPECT_EQ(imageHeight(kImg), 30);
    EXPECT_EQ(px(0, 0), (long long)kWhite);
    EXPECT_FALSE(createImage(901, 0, 10));
    EXPECT_FALSE(createImage(901, 10, -1));
    EXPECT_FALSE(createImage(901, 100000, 100000));
    EXPECT_FALSE(imageExists(901));
    EXPECT_EQ(imageWidth(901), 0);
    EXPECT_EQ(imagePixel(901, 0, 0), -1);
    EXPECT_EQ(px(40, 0), -1);
    EXPECT_FALSE(startDrawing(901));

    ASSERT_TRUE(resizeImage(kImg, 80, 15));
    EXPECT_EQ(imageWidth(kImg), 80);
    EXPECT_EQ(imageHeight(kImg), 15);
    freeImage(kImg);
    EXPECT_FALSE(imageExists(kImg));
}

// An image of the diagram's order of size lives in memory of its own: it is filled, drawn on,
// copied, replaced and freed like any other, and a copy outlives the freed image.
TEST(LargeImage, BehavesLikeASmallOne) {
    constexpr int kBig = 910, kW = 2100, kH = 1100;  // 9.2 MB
    ASSERT_TRUE(createImage(kBig, kW, kH, kBlue));
    EXPECT_EQ(imagePixel(kBig, 0, 0), (long long)kBlue);
    EXPECT_EQ(imagePixel(kBig, kW - 1, kH - 1), (long long)kBlue);
    ASSERT_TRUE(startDrawing(kBig));
    box(kW - 10, kH - 10, 10, 10, kRed);
    stopDrawing();
    EXPECT_EQ(imagePixel(kBig, kW - 1, kH - 1), (long long)kRed);
    EXPECT_EQ(imagePixel(kBig, kW - 11, kH - 11), (long long)kBlue);
    const QImage copy = imageCopy(kBig);
    ASSERT_TRUE(createImage(kBig, kW, kH, kWhite));  // the old image is released
    EXPECT_EQ(imagePixel(kBig, kW - 1, kH - 1), (long long)kWhite);
    freeImage(kBig);
    EXPECT_FALSE(imageExists(kBig));
    ASSERT_EQ(copy.size(), QSize(kW, kH));
    EXPECT_EQ(copy.pixel(kW - 1, kH - 1) & 0xFFFFFF, 0xFF0000u);  // red as a QRgb
    EXPECT_EQ(copy.pixel(0, 0) & 0xFFFFFF, 0x0000FFu);            // blue as a QRgb
}

TEST_F(Drawing, CallsWithoutPassAreIgnored) {
    line(0, 0, 39, 29, kBlack, 3);
    box(0, 0, 40, 30, kBlack);
    plot(5, 5, kBlack);
    circle(10, 10, 5, kBlack);
    floodFill(1, 1, kBlack, kRed);
    EXPECT_EQ(point(1, 1), -1);
    EXPECT_FALSE(text(0, 0, "x", 1, kBlack));
    EXPECT_EQ(countColour(kImg, kWhite), 40 * 30);
    EXPECT_EQ(drawingImage(), -1);
    stopDrawing();  // nothing open: harmless
}

TEST_F(Drawing, OnePixelLinesLeaveOutTheEndPointAndLineXYKeepsIt) {
    {
        DrawPass pass(kImg);
        ASSERT_TRUE(pass);
        line(2, 2, 10, 2, kBlack, 1);
        line(2, 5, 10, 5, kBlack, 0);   // width 0 is one pixel too
        line(2, 8, 10, 8, kBlack, -1);  // so is a negative width
        lineXY(2, 11, 10, 11, kBlack);
        line(20, 20, 20, 20, kBlack);  // a pen line to its own start draws nothing
        lineXY(25, 20, 25, 20, kBlack);
        line(0, 14, 8, 18, kBlack);  // shallow diagonal: one pixel per column
    }
    for (int y : {2, 5, 8}) {
        EXPECT_EQ(countColour(kImg, kBlack, QRect(0, y - 1, 40, 3)), 8) << y;
        EXPECT_EQ(px(2, y), (long long)kBlack);
        EXPECT_EQ(px(10, y), (long long)kWhite);
    }
    EXPECT_EQ(countColour(kImg, kBlack, QRect(0, 10, 40, 3)), 9);
    EXPECT_EQ(px(10, 11), (long long)kBlack);
    EXPECT_EQ(px(20, 20), (long long)kWhite);
    EXPECT_EQ(px(25, 20), (long long)kBlack);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(countColour(kImg, kBlack, QRect(x, 13, 1, 7)), 1) << x;
    EXPECT_EQ(px(0, 14), (long long)kBlack);
    EXPECT_EQ(px(4, 16), (long long)kBlack);
}

TEST_F(Drawing, WideLinesAreCentredWithRoundCaps) {
    {
        DrawPass pass(kImg);
        line(5, 10, 25, 10, kBlack, 3);
        line(5, 20, 25, 20, kRed, 7);
        line(32, 2, 32, 12, kBlue, 2);
    }
    // Width 3: rows 9..11, both ends covered by the round caps.
    for (int y = 9; y <= 11; ++y) EXPECT_EQ(px(15, y), (long long)kBlack) << y;
    EXPECT_EQ(px(15, 8), (long long)kWhite);
    EXPECT_EQ(px(15, 12), (long long)kWhite);
    EXPECT_EQ(px(25, 10), (long long)kBlack);
    EXPECT_EQ(px(26, 10), (long long)kBlack);
    EXPECT_EQ(px(27, 10), (long long)kWhite);
    EXPECT_EQ(px(28, 20), (long long)kRed);    // width 7 cap reaches 3 pixels beyond the end
    EXPECT_EQ(px(28, 22), (long long)kWhite);  // and is round, not square
    EXPECT_EQ(px(27, 22), (long long)kRed);
    // Width 7: rows 17..23.
    EXPECT_EQ(countColour(kImg, kRed, QRect(15, 0, 1, 30)), 7);
    EXPECT_EQ(px(15, 17), (long long)kRed);
    EXPECT_EQ(px(15, 23), (long long)kRed);
    // Width 2: two columns, the extra one to the left.
    EXPECT_EQ(countColour(kImg, kBlue, QRect(0, 7, 40, 1)), 2);
    EXPECT_EQ(px(31, 7), (long long)kBlue);
    EXPECT_EQ(px(32, 7), (long long)kBlue);
}

// Lines against the pixel rules worked out independently: one-pixel lines step by step with
// exact integer rounding, wide lines by testing every pixel centre against the segment in
// whole numbers (coordinates doubled). Ends far outside the image, lines along the edges and
// through the image, every direction.
TEST_F(Drawing, LinesFollowTheirPixelRulesExactly) {
    struct L {
        int x1, y1, x2, y2, width;
    };
    const L lines[] = {
        {3, 4, 30, 4, 1},       {30, 7, 3, 7, 1},    {5, 2, 5, 25, 1},     {8, 25, 8, 2, 1},
        {2, 3, 29, 17, 1},      {29, 17, 2, 3, 1},   {4, 26, 11, 1, 1},    {-70, -9, 90, 41, 1},
        {35, -400, 12, 900, 1}, {0, 0, 39, 29, 1},   {-5, 12, 60, 12, 1},  {20, -3, 20, 40, 1},
        {6, 5, 30, 5, 3},       {30, 9, 6, 9, 4},    {5, 14, 33, 14, 7},   {10, 3, 10, 26, 3},
        {14, 26, 14, 3, 2},     {20, 8, 20, 20, 6},  {-30, 15, 70, 15, 5}, {37, -50, 37, 80, 5},
        {3, 3, 20, 20, 3},      {25, 2, 8, 19, 4},   {0, 29, 29, 0, 2},    {12, 12, 12, 12, 5},
        {-3, 0, -3, 29, 4},     {22, 28, 34, 28, 3},
    };
    for (const L& l : lines) {
        ASSERT_TRUE(createImage(kImg, 40, 30, kWhite));
        {
            DrawPass pass(kImg);
            line(l.x1, l.y1, l.x2, l.y2, kBlack, l.width);
        }
        std::vector<bool> want(40 * 30, false);
        if (l.width <= 1) {
            const long long dx = l.x2 - l.x1, dy = l.y2 - l.y1;
            const long long n = std::max(std::llabs(dx), std::llabs(dy));
            const bool xMajor = std::llabs(dx) >= std::llabs(dy);
            const long long amd = xMajor ? std::llabs(dy) : std::llabs(dx);
            for (long long i = 0; i < n; ++i) {  // the last point is left out
                const long long off = (2 * i * amd + n) / (2 * n);
                const long long x = xMajor ? l.x1 + (dx > 0 ? i : -i) : l.x1 + (dx >= 0 ? off : -off);
                const long long y = xMajor ? l.y1 + (dy >= 0 ? off : -off) : l.y1 + (dy > 0 ? i : -i);
                if (x >= 0 && x < 40 && y >= 0 && y < 30) want[size_t(y * 40 + x)] = true;
            }
        } else {
            // Doubled: an even width moves the segment half a pixel up and left.
            const long long s = l.width % 2 == 0 ? -1 : 0;
            const long long ax = 2 * l.x1 + s, ay = 2 * l.y1 + s, bx = 2 * l.x2 + s, by = 2 * l.y2 + s;
            const long long r = l.width, dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
            for (long long y = 0; y < 30; ++y)
                for (long long x = 0; x < 40; ++x) {
                    const long long px2 = 2 * x - ax, py2 = 2 * y - ay, along = px2 * dx + py2 * dy;
                    bool in;
                    if (along <= 0)
                        in = px2 * px2 + py2 * py2 <= r * r;
                    else if (along >= len2)
                        in = (2 * x - bx) * (2 * x - bx) + (2 * y - by) * (2 * y - by) <= r * r;
                    else {
                        const long long cross = px2 * dy - py2 * dx;
                        in = cross * cross <= r * r * len2;
                    }
                    want[size_t(y * 40 + x)] = in;
                }
        }
        int wrong = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                if ((px(x, y) == (long long)kBlack) != want[size_t(y * 40 + x)]) ++wrong;
        EXPECT_EQ(wrong, 0) << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2 << " width " << l.width;
    }
}

// A large image is created in its colour and cleared to another in every pixel, also where
// rows do not start on a 16-byte boundary; boxes that are not the whole image fill rows.
TEST(LargeImage, WholeImageBoxFillsEveryPixel) {
    constexpr int nr = 901, w = 2051, h = 1100;  // odd width: rows start at every alignment
    ASSERT_TRUE(createImage(nr, w, h, kBlue));
    {
        const QImage fresh = imageCopy(nr);
        int blue = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) blue += fromQRgb(fresh.pixel(x, y)) == kBlue;
        EXPECT_EQ(blue, w * h);  // created in its colour, every pixel
    }
    {
        DrawPass pass(nr);
        box(0, 0, w, h, kRed);
        box(0, 3, w, h - 5, kBlue);  // whole rows, not the whole image
        box(1, 0, w - 1, 1, kBlack);
    }
    const QImage img = imageCopy(nr);
    int red = 0, blue = 0, black = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Colour c = fromQRgb(img.pixel(x, y));
            red += c == kRed, blue += c == kBlue, black += c == kBlack;
        }
    EXPECT_EQ(black, w - 1);
    EXPECT_EQ(blue, w * (h - 5));
    EXPECT_EQ(red, w * 5 - (w - 1));
    EXPECT_EQ(takeChangedRect(nr), QRect(0, 0, w, h));
    freeImage(nr);
}

// A copy of a large image has its pixels as they were when copied, row by row also at an odd
// width, and is its own: drawing into the image later leaves it as it was.
TEST(LargeImage, ACopyIsTheImageAsItWasAndItsOwn) {
    constexpr int nr = 905, w = 2051, h = 1100;
    ASSERT_TRUE(createImage(nr, w, h, kWhite));
    {
        DrawPass pass(nr);
        box(7, 3, 900, 1000, kRed);
        line(0, h - 1, w - 1, 0, kBlue);
    }
    const QImage copy = imageCopy(nr);
    EXPECT_EQ(copy, imageCopyRect(nr, QRect(0, 0, w, h)));
    const QImage before = copy.copy();
    {
        DrawPass pass(nr);
        box(0, 0, w, h, kBlack);
    }
    EXPECT_EQ(copy, before);
    EXPECT_EQ(fromQRgb(copy.pixel(7, 3)), kRed);
    QImage sharp(w, h, QImage::Format_RGB32);  // a picture for a screen of twice the density
    sharp.fill(Qt::green);
    sharp.setDevicePixelRatio(2);
    ASSERT_TRUE(setImage(nr, sharp));
    EXPECT_EQ(imageCopy(nr).devicePixelRatio(), 2.0);
    freeImage(nr);
}

// Dots laid over a large image's fill are shown: the screen repaints where they lie.
TEST(LargeImage, ADotGridOverTheFillIsRepainted) {
    constexpr int nr = 904, w = 2051, h = 1100;
    ASSERT_TRUE(createImage(nr, w, h, kWhite));
    takeChangedRect(nr);
    {
        DrawPass pass(nr);
        dotGrid(5, 10, kBlack);
    }
    EXPECT_EQ(takeChangedRect(nr), QRect(QPoint(5, 5), QPoint(2045, 1095)));
    EXPECT_EQ(fromQRgb(imageCopy(nr).pixel(2045, 1095)), kBlack);
    freeImage(nr);
}

// A whole-image fill in the colour the image was last filled with writes only what was drawn
// since, and a dot grid laid over it again only the dots in what was drawn since; whatever was
// drawn, in any pass, with any primitive (dot grids too), the image must be that colour (with
// that grid) everywhere afterwards, and the screen is told the whole image changed.
TEST(LargeImage, FillingWholeAgainLeavesNothingOfWhatWasDrawn) {
    constexpr int nr = 902, w = 2100, h = 1100, stamp = 903;
    ASSERT_TRUE(loadFont(1, "times new roman", 8, 0));
    ASSERT_TRUE(loadFont(2, "Arial", 14, FontItalic));  // italic: its glyphs lean past their cell
    ASSERT_TRUE(createImage(stamp, 30, 20, kBlack));
    ASSERT_TRUE(createImage(nr, w, h, kWhite));
    std::mt19937 rng(20261217);
    auto any = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    const Colour colours[] = {kWhite, kBlack, kRed, kBlue};
    Colour base = kWhite;
    struct Grid {
        int offset, step;
        Colour colour;
    };
    const Grid grids[] = {{5, 10, kBlack}, {5, 10, kRed}, {0, 7, kBlack}};
    QImage want(w, h, QImage::Format_RGB32);
    auto drawSome = [&] {
        for (int n = any(1, 6); n > 0; --n) {
            const int x = any(-50, w + 20), y = any(-50, h + 20);
            const Colour c = colours[any(0, 3)];
            switch (any(0, 8)) {
                case 0:
                    line(x, y, any(-50, w + 50), any(-50, h + 50), c, any(1, 9));
                    break;
                case 1:
                    box(x, y, any(-40, 300), any(-40, 300), c);
                    break;
                case 2:
                    circle(x, y, any(0, 60), c);
                    break;
                case 3:
                    text(x, y, "Weiche Ägyptenäöü 12", any(1, 2), c, kRed, any(0, 1),
                         90 * any(0, 3) + any(0, 1) * 45);
                    break;
                case 4:
                    textUnmeasured(x, y, "Hg fj", 2, c);
                    break;
                case 5:
                    drawImage(stamp, x, y);
                    break;
                case 6:
                    box(0, y, w, any(1, 200), c);
                    break;  // whole rows, not the whole image
                case 7: {
                    const Grid& g = grids[any(0, 2)];
                    const bool xorPen = any(0, 3) == 0;
                    if (xorPen) setXorMode(true);
                    dotGrid(g.offset, g.step, g.colour);
                    if (xorPen) setXorMode(false);
                    break;
                }
                default: {
                    setXorMode(true);
                    box(x, y, 80, 40, c);
                    setXorMode(false);
                }
            }
        }
    };
    for (int round = 0; round < 24; ++round) {
        {
            DrawPass outer(nr);
            drawSome();
            {
                DrawPass inner(nr);
                drawSome();
                if (any(0, 2) == 0) {
                    base = colours[any(0, 3)];
                    box(0, 0, w, h, base);  // the whole image, inside a pass that drew before
                    drawSome();
                }
            }
            drawSome();
        }
        {
            DrawPass pass(nr);
            drawSome();
        }
        takeChangedRect(nr);
        const Colour fill = any(0, 3) == 0 ? colours[any(0, 3)] : base;
        // Mostly the same grid over the fill, as a redraw lays it, at times another or none.
        const int gridNr = any(0, 5) < 4 ? 0 : any(-1, 2);
        {
            DrawPass pass(nr);
            box(0, 0, w, h, fill);
            if (gridNr >= 0) dotGrid(grids[gridNr].offset, grids[gridNr].step, grids[gridNr].colour);
        }
        base = fill;
        EXPECT_EQ(takeChangedRect(nr), QRect(0, 0, w, h)) << round;
        // The fill with its grid everywhere but in `drawn`, which holds `over` with the grid on it.
        // The image is compared whole, the first wrong pixel looked for only when it differs.
        auto expectImage = [&](const QRect& drawn, Colour over) {
            want.fill(toQRgb(fill));
            for (int y = drawn.top(); y <= drawn.bottom(); ++y)
                for (int x = drawn.left(); x <= drawn.right(); ++x) want.setPixel(x, y, toQRgb(over));
            if (gridNr >= 0) {
                const Grid& g = grids[gridNr];
                for (int y = g.offset; y < h; y += g.step)
                    for (int x = g.offset; x < w; x += g.step) want.setPixel(x, y, toQRgb(g.colour));
            }
            bool same = false;
            withImage(nr, [&](const QImage& img) { same = img == want; });
            if (same) return testing::AssertionSuccess();
            const QImage img = imageCopy(nr);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (img.pixel(x, y) != want.pixel(x, y))
                        return testing::AssertionFailure() << "first wrong at " << x << "," << y;
            return testing::AssertionFailure() << "the images differ";
        };
        ASSERT_TRUE(expectImage(QRect(), fill)) << "round " << round;
        if (gridNr < 0) continue;
        // Drawn over, the same grid laid again puts its dots on what was drawn.
        const QRect drawn(any(0, w - 100), any(0, h - 100), any(1, 100), any(1, 100));
        const Colour over = colours[any(0, 3)];
        {
            DrawPass pass(nr);
            box(drawn.x(), drawn.y(), drawn.width(), drawn.height(), over);
            dotGrid(grids[gridNr].offset, grids[gridNr].step, grids[gridNr].colour);
        }
        ASSERT_TRUE(expectImage(drawn, over)) << "round " << round;
    }
    freeImage(nr);
    freeImage(stamp);
}

TEST_F(Drawing, BoxesCirclesTrianglesAndPoints) {
    {
        DrawPass pass(kImg);
        box(2, 2, 4, 3, kBlack);
        boxOutline(10, 2, 5, 4, kRed);
        circle(25, 8, 2, kBlue);
        circleOutline(25, 22, 4, kBlack);
        triangle(2, 20, 10, 20, 2, 28, kRed);
        plot(39, 29, kBlue);
        EXPECT_EQ(point(39, 29), (long long)kBlue);
        EXPECT_EQ(point(40, 29), -1);
        EXPECT_EQ(drawingWidth(), 40);
        EXPECT_EQ(drawingHeight(), 30);
    }
    EXPECT_EQ(countColour(kImg, kBlack, QRect(0, 0, 8, 8)), 12);
    EXPECT_EQ(px(5, 4), (long long)kBlack);
    EXPECT_EQ(px(6, 4), (long long)kWhite);
    // Outline: border of a 5x4 box, inside untouched.
    EXPECT_EQ(countColour(kImg, kRed, QRect(9, 1, 8, 7)), 14);
    EXPECT_EQ(px(12, 3), (long long)kWhite);
    EXPECT_EQ(px(14, 5), (long long)kRed);
    // Disc of radius 2: 5 pixels across, no corners.
    EXPECT_EQ(countColour(kImg, kBlue, QRect(25, 0, 1, 30)), 5);
    EXPECT_EQ(countColour(kImg, kBlue, QRect(0, 8, 40, 1)), 5);
    EXPECT_EQ(px(27, 10), (long long)kWhite);
    // Circle outline of radius 4: ring with the centre and the inside empty.
    EXPECT_EQ(px(25, 18), (long long)kBlack);
    EXPECT_EQ(px(21, 22), (long long)kBlack);
    EXPECT_EQ(px(29, 22), (long long)kBlack);
    EXPECT_EQ(px(25, 22), (long long)kWhite);
    EXPECT_EQ(px(24, 21), (long long)kWhite);
    // Triangle: filled, edges included.
    EXPECT_EQ(px(2, 20), (long long)kRed);
    EXPECT_EQ(px(10, 20), (long long)kRed);
    EXPECT_EQ(px(2, 28), (long long)kRed);
    EXPECT_EQ(px(4, 23), (long long)kRed);
    EXPECT_EQ(px(8, 26), (long long)kWhite);
}

TEST_F(Drawing, FloodFillStopsAtItsBound) {
    {
        DrawPass pass(kImg);
        boxOutline(5, 5, 10, 10, kBlack);
        plot(9, 9, kRed);  // a foreign colour inside is filled over
        floodFill(8, 8, kBlack, kBlue);
        floodFill(5, 5, kBlack, kRed);  // seed on the bound: nothing
    }
    EXPECT_EQ(countColour(kImg, kBlue), 8 * 8);
    EXPECT_EQ(countColour(kImg, kBlack), 36);
    EXPECT_EQ(px(4, 4), (long long)kWhite);
    EXPECT_EQ(px(20, 20), (long long)kWhite);
    // An open area runs to the image edge and stops there.
    {
        DrawPass pass(kImg);
        floodFill(0, 0, kBlack, kRed);
    }
    EXPECT_EQ(countColour(kImg, kRed), 40 * 30 - 36 - 64);
}

TEST_F(Drawing, XorDrawnTwiceRestoresTheImage) {
    {
        DrawPass pass(kImg);
        box(0, 0, 20, 30, kRed);
        circle(20, 15, 6, kBlue);
    }
    const QImage before = imageCopy(kImg);
    auto band = [] {
        line(1, 1, 38, 28, 0xFFFFFF, 1);
        line(1, 28, 38, 1, 0x00FF00, 3);
        boxOutline(3, 3, 30, 20, 0xFFFFFF);
        box(10, 10, 5, 5, 0x123456);
        triangle(20, 2, 30, 2, 25, 12, 0xFFFFFF);
        circleOutline(20, 15, 9, 0xFFFFFF);
        text(2, 2, "Ab", 1, 0xFFFFFF, 0, true, 0);
    };
    ASSERT_TRUE(loadFont(1, "times new roman", 8, 0));
    {
        DrawPass pass(kImg);
        setXorMode(true);
        band();
    }
    EXPECT_NE(imageCopy(kImg), before);
    {
        DrawPass pass(kImg);
        setXorMode(true);
        band();
    }
    EXPECT_EQ(imageCopy(kImg), before);
}

TEST_F(Drawing, DrawingOutsideTheImageIsClipped) {
    {
        DrawPass pass(kImg);
        line(-1000000, -5, 1000000, 5, kBlack, 1);
        line(-50, 15, 100, 15, kRed, 9);
        line(2000000000, -2000000000, -2000000000, 2000000000, kBlue, 1);
        box(-10, -10, 5, 5, kBlack);
        box(35, 25, 100, 100, kBlue);
        boxOutline(-5, -5, 100, 100, kBlack);
        circle(39, 29, 1000, kRed);
        circleOutline(-100, -100, 5, kBlack);
        triangle(-100, -100, 200, 0, 0, 200, kBlue);
        plot(-1, 0, kBlack);
        plot(40, 0, kBlack);
        floodFill(100, 100, kBlack, kBlack);
        text(-20, -20, "clipped text", 1, kBlack, kWhite, false, 90);
    }
    EXPECT_EQ(imageWidth(kImg), 40);  // nothing written beyond: ASan would have said so
}

TEST_F(Drawing, BusyImageRefusesAPassFromAnotherThread) {
    ASSERT_TRUE(startDrawing(kImg));
    std::atomic<int> other{-1};
    std::thread([&] {
        other = startDrawing(kImg) ? 1 : 0;
        if (other == 1) stopDrawing();
    }).join();
    EXPECT_EQ(other, 0);
    // The same thread may nest a pass on the same image.
    ASSERT_TRUE(startDrawing(kImg));
    stopDrawing();
    stopDrawing();
    std::thread([&] {
        other = startDrawing(kImg) ? 1 : 0;
        plot(1, 1, kBlack);
        stopDrawing();
    }).join();
    EXPECT_EQ(other, 1);
    EXPECT_EQ(px(1, 1), (long long)kBlack);

    // A thread that ends with its pass open does not leave the image locked.
    std::thread([&] { startDrawing(kImg); }).join();
    EXPECT_TRUE(startDrawing(kImg));
    stopDrawing();

    // The view cannot resize an image under a pass of another thread.
    std::atomic<bool> open{false}, release{false};
    std::thread t([&] {
        startDrawing(kImg);
        open = true;
        while (!release) std::this_thread::yield();
        stopDrawing();
    });
    while (!open) std::this_thread::yield();
    EXPECT_FALSE(resizeImage(kImg, 10, 10));
    release = true;
    t.join();
    EXPECT_TRUE(resizeImage(kImg, 10, 10));
}

TEST_F(Drawing, ChangedRectangleAndHook) {
    EXPECT_EQ(takeChangedRect(kImg), QRect(0, 0, 40, 30));  // a new image is all changed
    EXPECT_TRUE(takeChangedRect(kImg).isEmpty());
    std::atomic<int> calls{0}, lastNr{0};
    setImageChangedHook([&](int nr) {
        ++calls;
        lastNr = nr;
    });
    const std::uint64_t version = imageVersion(kImg);
    { DrawPass pass(kImg); }
    EXPECT_EQ(calls, 0);  // a pass that changed nothing
    EXPECT_EQ(imageVersion(kImg), version);
    {
        DrawPass pass(kImg);
        plot(3, 4, kBlack);
        {
            DrawPass inner(kImg);
            line(10, 10, 20, 12, kBlack, 1);
        }
        EXPECT_EQ(calls, 0);  // only the outermost pass reports
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastNr, kImg);
    EXPECT_EQ(takeChangedRect(kImg), QRect(QPoint(3, 4), QPoint(19, 12)));
    setImageChangedHook({});
    // Every change of the pixels gives a version no state of any image had.
    const std::uint64_t drawn = imageVersion(kImg);
    EXPECT_NE(drawn, version);
    ASSERT_TRUE(createImage(kImg, 40, 30, kWhite));
    EXPECT_NE(imageVersion(kImg), drawn);
    EXPECT_NE(imageVersion(kImg), version);
    EXPECT_EQ(imageVersion(kImg + 1000), 0u);
}

TEST_F(Drawing, TransparentPictureLeavesTheBackground) {
    ASSERT_TRUE(createImage(902, 5, 5, 0x00FF00));  // green = transparent
    {
        DrawPass pass(902);
        box(1, 1, 3, 3, kRed);
    }
    {
        DrawPass pass(kImg);
        box(0, 0, 40, 30, kBlue);
        drawImageTransparent(902, 10, 10, 0x00FF00);
        drawImage(902, 20, 10);
        drawImageTransparent(902, 37, 27, 0x00FF00);  // clipped at the corner
        drawImage(kImg, 0, 0);                        // into itself: ignored
    }
    EXPECT_EQ(px(10, 10), (long long)kBlue);
    EXPECT_EQ(px(11, 11), (long long)kRed);
    EXPECT_EQ(px(14, 14), (long long)kBlue);
    EXPECT_EQ(countColour(kImg, kRed, QRect(10, 10, 5, 5)), 9);
    EXPECT_EQ(px(20, 10), 0x00FF00);
    EXPECT_EQ(px(38, 28), (long long)kRed);
    EXPECT_EQ(px(37, 27), (long long)kBlue);
    // Drawn again after the picture changed, and with another transparent colour: the new
    // pixels, never those of the earlier draw.
    {
        DrawPass pass(902);
        plot(1, 1, 0x00FF00);
        plot(0, 4, kBlack);
    }
    {
        DrawPass pass(kImg);
        box(0, 0, 40, 30, kBlue);
        drawImageTransparent(902, 10, 10, 0x00FF00);
        drawImageTransparent(902, 20, 10, kRed);
    }
    EXPECT_EQ(px(11, 11), (long long)kBlue);
    EXPECT_EQ(px(12, 12), (long long)kRed);
    EXPECT_EQ(px(10, 14), (long long)kBlack);
    EXPECT_EQ(countColour(kImg, kRed, QRect(10, 10, 5, 5)), 8);
    EXPECT_EQ(countColour(kImg, 0x00FF00, QRect(20, 10, 5, 5)), 25 - 9);
    EXPECT_EQ(countColour(kImg, kRed, QRect(20, 10, 5, 5)), 0);
    EXPECT_EQ(takeChangedRect(kImg), QRect(0, 0, 40, 30));
    freeImage(902);
}

TEST_F(Drawing, PicturesLoadSaveAndGrab) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        DrawPass pass(kImg);
        box(4, 4, 6, 6, kRed);
    }
    const std::string file = dir.filePath("x.png").toStdString();
    ASSERT_TRUE(saveImagePng(kImg, file));
    ASSERT_TRUE(loadImageFile(903, file));
    EXPECT_EQ(imageCopy(903), imageCopy(kImg));
    EXPECT_FALSE(loadImageFile(904, dir.filePath("missing.png").toStdString()));
    // A picture with transparent parts (the icons' files): they take the face it is shown on,
    // not black.
    {
        QImage icon(4, 4, QImage::Format_ARGB32);
        icon.fill(Qt::transparent);
        icon.setPixel(1, 1, qRgba(255, 0, 0, 255));
        const std::string iconFile = dir.filePath("icon.png").toStdString();
        ASSERT_TRUE(icon.save(QString::fromStdString(iconFile)));
        const Colour face = rgb(240, 240, 240);
        ASSERT_TRUE(loadImageFile(906, iconFile, face));
        EXPECT_EQ(imagePixel(906, 0, 0), (long long)face);
        EXPECT_EQ(imagePixel(906, 1, 1), (long long)kRed);
        freeImage(906);
    }
    EXPECT_FALSE(imageExists(904));
    EXPECT_FALSE(saveImagePng(904, file));
    EXPECT_FALSE(saveImagePng(kImg, dir.filePath("no/such/folder/x.png").toStdString()));
    ASSERT_TRUE(grabImage(905, kImg, 3, 3, 8, 8));
    EXPECT_EQ(imageWidth(905), 8);
    EXPECT_EQ(imagePixel(905, 1, 1), (long long)kRed);
    EXPECT_EQ(imagePixel(905, 0, 0), (long long)kWhite);
    // A view that kept a shallow copy does not get later drawing through it.
    QImage kept;
    withImage(kImg, [&](const QImage& img) { kept = img; });
    {
        DrawPass pass(kImg);
        plot(0, 0, kBlack);
    }
    EXPECT_EQ(px(0, 0), (long long)kBlack);
    EXPECT_EQ(kept.pixel(0, 0), toQRgb(kWhite));
    for (int n : {903, 905}) freeImage(n);
}

// ---- fonts and text ---------------------------------------------------------------------

TEST(Fonts, FaceMappingAndSizes) {
    struct Case {
        const char* face;
        const char* mapped;
    } cases[] = {{"Arial", "Liberation Sans"},
                 {"verdana", "Liberation Sans"},
                 {"Tahoma", "Liberation Sans"},
                 {"MS Sans Serif", "Liberation Sans"},
                 {"times new roman", "Liberation Serif"},
                 {"Times New Roman", "Liberation Serif"},
                 {"Courier New", "Liberation Mono"},
                 {"DejaVu Sans", "DejaVu Sans"}};
    for (const Case& c : cases) EXPECT_EQ(mapFontFace(c.face), c.mapped) << c.face;
    EXPECT_EQ(fontPixelSize(7), 9);
    EXPECT_EQ(fontPixelSize(8), 11);
    EXPECT_EQ(fontPixelSize(9), 12);
    EXPECT_EQ(fontPixelSize(10), 13);

    ASSERT_TRUE(loadFont(4, "Arial", 7, 0));
    QFont f;
    ASSERT_TRUE(fontQFont(4, f));
    EXPECT_EQ(f.family(), "Liberation Sans");
    EXPECT_EQ(f.pixelSize(), 9);
    EXPECT_EQ(QFontInfo(f).family(), "Liberation Sans");  // the twin is installed and chosen
    ASSERT_TRUE(loadFont(6, "Arial", 9, FontBold | FontItalic | FontUnderline | FontStrikeOut));
    ASSERT_TRUE(fontQFont(6, f));
    EXPECT_TRUE(f.bold() && f.italic() && f.underline() && f.strikeOut());
    EXPECT_GT(textWidth(6, "Gleis"), textWidth(4, "Gleis"));

    // Failed loads: the caller skips the label.
    EXPECT_FALSE(loadFont(40, "", 8, 0));
    EXPECT_FALSE(loadFont(41, "Arial", 0, 0));
    EXPECT_FALSE(loadFont(4, "Arial", -3, 0));  // a failed reload removes the old font
    EXPECT_FALSE(fontExists(4));
    EXPECT_FALSE(fontExists(40));
    EXPECT_EQ(textWidth(40, "abc"), 0);
    EXPECT_EQ(textHeight(40), 0);
    EXPECT_FALSE(fontQFont(40, f));
}

TEST(Fonts, TextWidthGrowsAndHeightIsTheCell) {
    ASSERT_TRUE(loadFont(2, "Arial", 9, 0));
    EXPECT_EQ(textWidth(2, ""), 0);
    const int w1 = textWidth(2, "W"), w3 = textWidth(2, "WWW");
    EXPECT_GT(w1, 0);
    EXPECT_EQ(w3, 3 * w1);  // whole-pixel advances, no kerning
    // Widths measured before a font is replaced under its number are not given for the new one.
    ASSERT_TRUE(loadFont(2, "Arial", 18, 0));
    EXPECT_GT(textWidth(2, "WWW"), w3);
    ASSERT_TRUE(loadFont(2, "Arial", 9, 0));
    EXPECT_EQ(textWidth(2, "WWW"), w3);
    EXPECT_GT(textWidth(2, "Blockstelle 12"), textWidth(2, "Block"));
    EXPECT_GT(textWidth(2, "Weiche Ä"), textWidth(2, "Weiche "));  // UTF-8 text
    EXPECT_GE(textHeight(2), 12);
    EXPECT_LE(textHeight(2), 16);
    EXPECT_GT(textAscent(2), 0);
    EXPECT_LT(textAscent(2), textHeight(2));
}

TEST_F(Drawing, TextOpaqueAndTransparent) {
    ASSERT_TRUE(loadFont(1, "times new roman", 8, 0));
    ASSERT_TRUE(createImage(906, 60, 40, kBlue));
    const int w = textWidth(1, "Hg"), h = textHeight(1);
    {
        DrawPass pass(906);
        EXPECT_TRUE(text(5, 5, "Hg", 1, kBlack, kWhite, true, 0));
        EXPECT_TRUE(text(30, 5, "Hg", 1, kBlack, kWhite, false, 0));
        EXPECT_FALSE(text(5, 25, "Hg", 77, kBlack, kWhite, false, 0));  // no such font
    }
    // Transparent: only ink and background, no white cell, no smoothing colours.
    const QRect t(5, 5, w, h), o(30, 5, w, h);
    const int ink = countColour(906, kBlack, t);
    EXPECT_GT(ink, 5);
    EXPECT_EQ(countColour(906, kWhite, t), 0);
    EXPECT_EQ(ink + countColour(906, kBlue, t), w * h);
    // Opaque: the whole cell is back colour or ink, and nothing outside the cell changed.
    EXPECT_EQ(countColour(906, kBlack, o), ink);
    EXPECT_EQ(countColour(906, kWhite, o) + ink, w * h);
    EXPECT_EQ(countColour(906, kWhite), w * h - ink);
    EXPECT_EQ(countColour(906, kBlack), 2 * ink);
    freeImage(906);
}

TEST(Text, RotatedTextAnchors) {
    ASSERT_TRUE(loadFont(1, "times new roman", 8, 0));
    const int w = textWidth(1, "Block 12"), h = textHeight(1);
    struct Case {
        int angle;
        QRect expected;  // where the text's cell lies for the anchor (50, 50)
    } cases[] = {
        {0, QRect(50, 50, w, h)},
        {90, QRect(50, 50 - w, h, w)},  // runs upward, lines to the right of the anchor
        {270, QRect(50 - h, 50, h, w)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(createImage(907, 100, 100, kWhite));
        {
            DrawPass pass(907);
            text(50, 50, "Block 12", 1, kBlack, kWhite, true, c.angle);
        }
        const QRect ink = inkBounds(907, kWhite);
        ASSERT_FALSE(ink.isEmpty()) << c.angle;
        EXPECT_TRUE(c.expected.adjusted(-1, -1, 1, 1).contains(ink))
            << c.angle << " ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
        EXPECT_GT(std::max(ink.width(), ink.height()), w * 2 / 3) << c.angle;
        freeImage(907);
    }
    // 45 degrees: up and to the right of the anchor.
    ASSERT_TRUE(createImage(907, 100, 100, kWhite));
    {
        DrawPass pass(907);
        text(30, 70, "Block 12", 1, kBlack, kWhite, true, 45);
    }
    const QRect ink = inkBounds(907, kWhite);
    EXPECT_GE(ink.left(), 29);
    EXPECT_LE(ink.bottom(), 70 + h);
    EXPECT_LT(ink.top(), 70 - w / 2);
    freeImage(907);
}

TEST(Text, DrawingFromTwoThreadsAtOnce) {
    ASSERT_TRUE(loadFont(2, "Arial", 9, 0));
    ASSERT_TRUE(createImage(908, 200, 50, kWhite));
    ASSERT_TRUE(createImage(909, 200, 50, kWhite));
    auto work = [](int nr) {
        for (int i = 0; i < 200; ++i) {
            DrawPass pass(nr);
            text(i % 100, 10, "Signal 17", 2, kBlack, kWhite, i % 2 == 0, 0);
            textWidth(2, "Signal 17");
        }
    };
    std::thread a(work, 908), b(work, 909);
    a.join();
    b.join();
    EXPECT_EQ(imageCopy(908), imageCopy(909));
    EXPECT_GT(countColour(908, kBlack), 0);
    freeImage(908);
    freeImage(909);
}

// Pen, fill and the whole-pixel forms land where asked; a transparent sketch stays clear
// elsewhere; after finish() nothing more is drawn into the picture handed over.
TEST(Sketch, PenFillAndFinish) {
    Sketch s(10, 10);
    s.pen(kRed, 1, false);
    s.fill(kBlue);
    s.pixelRect(2, 2, 5, 5);
    QImage img = s.finish();
    EXPECT_EQ(img.pixel(2, 2), toQRgb(kRed));
    EXPECT_EQ(img.pixel(4, 4), toQRgb(kBlue));
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    s.fillPixels(0, 0, 10, 10, kBlack);
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);

    Sketch ground(4, 3, kWhite);
    ground.noPen();
    ground.fill(kBlack);
    ground.rect(1, 1, 2, 1);
    const QImage g = ground.finish();
    EXPECT_EQ(g.pixel(0, 0), toQRgb(kWhite));
    EXPECT_EQ(g.pixel(1, 1), toQRgb(kBlack));
}

// Smoothing gives edge pixels between clear and opaque; without it there are none.
TEST(Sketch, SmoothingBlendsEdges) {
    auto partlyCovered = [](bool smooth) {
        Sketch s(16, 16);
        if (smooth) s.smooth();
        s.noPen();
        s.fill(kBlack);
        s.ellipse({8, 8}, 5.3, 5.3);
        const QImage img = s.finish();
        int n = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) n += qAlpha(img.pixel(x, y)) > 0 && qAlpha(img.pixel(x, y)) < 255;
        return n;
    };
    EXPECT_EQ(partlyCovered(false), 0);
    EXPECT_GT(partlyCovered(true), 0);
}

TEST(Sketch, ColoursTurnsMasksAndPictureFiles) {
    EXPECT_EQ(darker(rgb(200, 100, 50), 200), rgb(100, 50, 25));
    EXPECT_EQ(hsvColour(0, 255, 255), rgb(255, 0, 0));
    EXPECT_EQ(hsvColour(120, 255, 255), rgb(0, 255, 0));
    const Point p = turned({0, -8}, {8, 8}, 90);  // straight up turns to the right
    EXPECT_DOUBLE_EQ(p.x, 16);
    EXPECT_DOUBLE_EQ(p.y, 8);

    QImage pic(3, 1, QImage::Format_ARGB32);
    pic.setPixel(0, 0, qRgba(0, 0, 0, 39));
    pic.setPixel(1, 0, qRgba(0, 0, 0, 40));
    pic.setPixel(2, 0, qRgba(255, 255, 255, 255));
    const QImage mask = opaqueMask(pic, 40);
    EXPECT_EQ(mask.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(mask.pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(mask.pixel(2, 0), qRgb(0, 0, 0));

    QTemporaryDir dir;
    const std::string file = dir.filePath("p.ico").toStdString();
    ASSERT_TRUE(pic.save(QString::fromStdString(file), "ICO"));
    EXPECT_EQ(readPicture(file).size(), QSize(3, 1));
    EXPECT_TRUE(readPicture(dir.filePath("missing.ico").toStdString()).isNull());
}

// A picture laid down scaled fills exactly its box, its ends keeping their colours; the
// colour mask is white exactly where the ground shows.
TEST(Sketch, ScaledPictureAndColourMask) {
    QImage pic(2, 1, QImage::Format_RGB32);
    pic.setPixel(0, 0, toQRgb(kRed));
    pic.setPixel(1, 0, toQRgb(kBlue));
    Sketch s(8, 8, kWhite);
    s.picture(2, 1, 4, 6, pic);
    const QImage img = s.finish();
    EXPECT_EQ(img.pixel(2, 1), toQRgb(kRed));
    EXPECT_EQ(img.pixel(5, 6), toQRgb(kBlue));

    const QImage mask = colourMask(img, kWhite);
    ASSERT_EQ(mask.size(), img.size());
    QRect covered;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            if (mask.pixel(x, y) == qRgb(0, 0, 0))
                covered |= QRect(x, y, 1, 1);
            else
                EXPECT_EQ(mask.pixel(x, y), qRgb(255, 255, 255));
        }
    EXPECT_EQ(covered, QRect(2, 1, 4, 6));
    EXPECT_EQ(colourMask(img, kRed).pixel(2, 1), qRgb(255, 255, 255));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testfonts::loadFontCaches();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
