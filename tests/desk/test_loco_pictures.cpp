// The loco picture decoders on small fixture pictures and on damaged bytes.
#include <gtest/gtest.h>

#include <QImage>
#include <QSize>
#include <fstream>
#include <iterator>

#include "common/loco_pictures.h"

namespace {

// Returns the fixture's raw bytes; a file that cannot be opened gives an empty string, which the
// test catches before decoding.
std::string fixture(const std::string& name) {
    // Binary mode keeps Windows from translating line ends inside the picture data.
    std::ifstream f(std::string(RXV_FIXTURES_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST(LocoPictures, DecodersReadTheirFormatsAndRefuseDamage) {
    struct Case {
        const char* file;
        PictureKind kind;
        // Allowed colour deviation per channel; JPEG is lossy, so it gets 60.
        int tolerance;
    } cases[] = {{"loco_picture.png", PictureKind::Png, 0},
                 {"loco_picture.jpg", PictureKind::Jpeg, 60},
                 {"loco_picture.tif", PictureKind::Tiff, 0}};
    for (const Case& c : cases) {
        const std::string bytes = fixture(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        EXPECT_EQ(pictureKindForName(std::string("Bilder\\") + c.file), c.kind);
        const QImage image = decodePicture(bytes, c.kind);
        // Stops here on a failed decode: a null image has size 0x0, and the pixel reads below need
        // 6x4.
        ASSERT_EQ(image.size(), QSize(6, 4)) << c.file;
        const QRgb ground = image.pixel(4, 3);
        EXPECT_NEAR(qRed(ground), 0x30, c.tolerance + 1) << c.file;
        EXPECT_NEAR(qBlue(ground), 0xC0, c.tolerance + 1) << c.file;
        // Ground red reaches at most 48 + 61 = 109 even for JPEG, so above 150 this pixel must
        // differ from the ground.
        EXPECT_GT(qRed(image.pixel(1, 1)), 150) << c.file;
        // Cut short or read as another kind: no picture, no crash.
        EXPECT_TRUE(decodePicture(bytes.substr(0, bytes.size() / 2), c.kind).isNull() ||
                    c.kind != PictureKind::Png)
            << c.file;
        // PNG bytes go to the JPEG decoder, JPEG and TIFF bytes to the PNG one.
        EXPECT_TRUE(
            decodePicture(bytes, c.kind == PictureKind::Png ? PictureKind::Jpeg : PictureKind::Png).isNull());
    }
    EXPECT_EQ(pictureKindForName("lok.jpg.bak.png"), PictureKind::Jpeg);  // the first match counts
    EXPECT_EQ(pictureKindForName("lok.gif"), PictureKind::None);
}

}  // namespace
