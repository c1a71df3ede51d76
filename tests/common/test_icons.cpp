// The menu and toolbar pictures: an icon file of the installation replaces the drawn picture,
// every picture is there without files, and the toolbar strip's mask follows the pictures.
#include <gtest/gtest.h>

#include <QImage>
#include <QSize>
#include <filesystem>
#include <set>

#include "common/icons.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "temp_folder.h"
#include "tests/support/image_test_main.h"

namespace {

int opaquePixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += qAlpha(img.pixel(x, y)) == 255;
    return n;
}

TEST(Icons, FilesReplaceDrawnPicturesAndEveryPictureIsThere) {
    TempFolder t;
    plat::setBaseFolder(t.path());
    std::filesystem::create_directories("Common/ICONS");
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(red.save("Common/ICONS/Lupe.ico", "ICO"));

    IconsLadenPr();
    EXPECT_EQ(icons::iconPicture("Lupe.ico").pixel(8, 8), qRgb(255, 0, 0));
    for (const char* drawn : {"GPEoeffnen.ico", "FPLoeffnen.ico", "Hilfe.ico", "Ende.ico", "SignalUm.ico",
                              "Zaehler.ico", "FPAendern.ico", "Liste_CLI.ico"}) {
        const QImage pic = icons::iconPicture(drawn);
        EXPECT_EQ(pic.size(), QSize(16, 16)) << drawn;
        EXPECT_GT(opaquePixels(pic), 20) << drawn;
        EXPECT_EQ(pic, icons::drawSymbol(icons::symbolForFile(drawn), 16)) << drawn;
    }
    EXPECT_TRUE(icons::iconPicture("Fehlt.ico").isNull());
    EXPECT_EQ(icons::symbolForFile("Fehlt.ico"), icons::Symbol::None);
    EXPECT_EQ(plat::imageWidth(278), 16);  // the help item
    for (int l = 1; l <= 4; ++l) EXPECT_EQ(plat::imageCopy(132 + l), icons::languagePicture(l)) << l;
    // The status bar's lamps exist, each of a colour of its own at its centre.
    std::set<QRgb> centres;
    for (int nr = 128; nr <= 132; ++nr) {
        EXPECT_EQ(plat::imageWidth(nr), 16) << nr;
        centres.insert(plat::imageCopy(nr).pixel(8, 8));
    }
    EXPECT_EQ(centres.size(), 5u);
    plat::setBaseFolder("");
}

// The flags' bands cover the whole picture: a column or row left out would show whatever
// the memory held.
TEST(Icons, LanguageFlagsAreBandsOverTheWholePicture) {
    struct Band {
        int language, x, y;
        QRgb colour;
    };
    const Band bands[] = {
        {1, 0, 0, qRgb(0, 0, 0)},       {1, 15, 11, qRgb(255, 255, 0)}, {3, 0, 6, qRgb(0, 255, 0)},
        {3, 9, 6, qRgb(255, 255, 255)}, {3, 10, 6, qRgb(255, 0, 0)},    {3, 15, 11, qRgb(255, 0, 0)},
        {4, 10, 0, qRgb(255, 0, 0)},    {2, 8, 6, qRgb(200, 20, 40)},   {2, 0, 11, qRgb(255, 255, 255)},
    };
    for (const Band& b : bands) {
        const QImage pic = icons::languagePicture(b.language);
        ASSERT_EQ(pic.size(), QSize(16, 12));
        EXPECT_EQ(pic.pixel(b.x, b.y), b.colour) << b.language << " at " << b.x << "," << b.y;
    }
}

TEST(Icons, ToolbarStripAndMaskFollowThePictures) {
    const plat::Colour face = plat::rgb(240, 240, 240);
    QImage strip, mask;
    icons::toolbarStrip(40, 19, face, strip, mask);
    ASSERT_EQ(strip.size(), QSize(40 * 19, 19));
    ASSERT_EQ(mask.size(), strip.size());
    for (int cell : {0, 3, 10, 38}) {
        const int left = cell * 19;
        EXPECT_EQ(mask.pixel(left, 0), qRgb(255, 255, 255)) << cell;  // the inset stays transparent
        EXPECT_EQ(strip.pixel(left, 0), plat::toQRgb(face)) << cell;
    }
    // A cell without a picture of its own shows a numbered plate, opaque all over.
    EXPECT_EQ(mask.pixel(0 * 19 + 8, 8), qRgb(0, 0, 0));
    // A picture's opaque pixels are black in the mask; the strip shows the picture there.
    const QImage help = icons::drawSymbol(icons::symbolForStripCell(8), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool opaque = qAlpha(help.pixel(x, y)) >= 40;
            ASSERT_EQ(mask.pixel(8 * 19 + 1 + x, 1 + y), opaque ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    const QImage button = icons::toolbarButtonPicture(icons::Symbol::PowerOn, 19);
    EXPECT_EQ(button.copy(1, 1, 16, 16), icons::drawSymbol(icons::Symbol::PowerOn, 16));
    EXPECT_EQ(qAlpha(button.pixel(0, 0)), 0);
}

}  // namespace

RXV_IMAGE_TEST_MAIN
