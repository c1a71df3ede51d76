/*
 * Decodes a picture file into a QImage and passes it to the platform layer under an image number.
 * loadLocoPicture reads the bytes, pictureKindForName chooses the format from the name alone, and
 * decodePicture hands over to libjpeg, libpng or libtiff. The decoders share one contract: a
 * picture they cannot decode, or one with a side of 0 or above kMaxSide, gives a null QImage, and
 * a decoded one is Format_RGB32.
 */
#include "common/loco_pictures.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <QImage>
#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/image.h"
#include "platform/text.h"

namespace {

// Pictures beyond this size are refused before any pixel memory is taken.
constexpr uint32_t kMaxSide = 8192;

// `mgr` has to stay the first member: libjpeg knows only its address, and jpegFail casts that back
// to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit never returns, and its default ends the process. The jump lands
// at the setjmp in decodeJpeg.
void jpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
// Warnings and trace messages are dropped, so data that libjpeg can recover from still yields a
// picture.
void jpegQuiet(j_common_ptr, int) {}
void jpegQuietOutput(j_common_ptr) {}

QImage decodeJpeg(const std::string& bytes) {
    jpeg_decompress_struct info;
    JpegError err;
    // The handlers must be in place before jpeg_create_decompress, which can already report an
    // error.
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegQuiet;
    err.mgr.output_message = jpegQuietOutput;
    // Everything the decoder fills lives before the jump point, so a failed read leaves nothing behind.
    QImage image;
    std::vector<unsigned char> zeile;
    // setjmp returns 0 on the direct pass and 1 after jpegFail, so this branch cleans up for every
    // later libjpeg error.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return QImage();
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Has to stand between jpeg_read_header, which sets a default, and jpeg_start_decompress. It
    // makes grey pictures arrive with three components too, as the pixel loop expects.
    info.out_color_space = JCS_RGB;
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxSide ||
        info.image_height > kMaxSide) {
        jpeg_destroy_decompress(&info);
        return QImage();
    }
    // Large working memory is taken from here on, hence the size check above; at the limit the
    // image alone needs 8192 x 8192 x 4 bytes, 256 MiB.
    jpeg_start_decompress(&info);
    image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                   QImage::Format_RGB32);
    zeile.resize(static_cast<size_t>(info.output_width) * static_cast<size_t>(info.output_components));
    while (info.output_scanline < info.output_height) {
        unsigned char* p = zeile.data();
        // The row number is taken before the read, because jpeg_read_scanlines advances
        // output_scanline.
        const int y = static_cast<int>(info.output_scanline);
        jpeg_read_scanlines(&info, &p, 1);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (unsigned x = 0; x < info.output_width; ++x)
            out[x] = qRgb(zeile[3 * x], zeile[3 * x + 1], zeile[3 * x + 2]);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}

QImage decodePng(const std::string& bytes) {
    png_image png;
    // libpng's simplified interface requires a zeroed structure with its version set.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return QImage();
    if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide) {
        png_image_free(&png);
        return QImage();
    }
    // BGRA byte order is how a 32-bit ARGB pixel lies in memory on a little-endian machine, so
    // libpng can write straight into the QImage using its row length.
    png.format = PNG_FORMAT_BGRA;
    QImage image(static_cast<int>(png.width), static_cast<int>(png.height), QImage::Format_ARGB32);
    if (!png_image_finish_read(&png, nullptr, image.bits(), static_cast<png_int_32>(image.bytesPerLine()),
                               nullptr)) {
        png_image_free(&png);
        return QImage();
    }
    // Drops the transparency without blending: a transparent pixel shows its stored colour.
    return image.convertToFormat(QImage::Format_RGB32);
}

// The read position over borrowed bytes; the string must outlive the TIFF handle.
struct TiffMemory {
    const std::string* bytes;
    toff_t pos;
};

tsize_t tiffRead(thandle_t h, tdata_t buf, tsize_t size) {
    auto* m = static_cast<TiffMemory*>(h);
    // A position at or past the end reads as 0 bytes, and a request across the end gets only what
    // is left.
    if (m->pos >= m->bytes->size() || size <= 0) return 0;
    const size_t n = std::min(static_cast<size_t>(size), static_cast<size_t>(m->bytes->size() - m->pos));
    std::memcpy(buf, m->bytes->data() + m->pos, n);
    m->pos += n;
    return static_cast<tsize_t>(n);
}
tsize_t tiffWrite(thandle_t, tdata_t, tsize_t) {
    return 0;
}
// A position past the end is accepted here; the next tiffRead then returns 0.
toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<TiffMemory*>(h);
    toff_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->bytes->size() : 0;
    m->pos = base + off;
    return m->pos;
}
int tiffClose(thandle_t) {
    return 0;
}
toff_t tiffSize(thandle_t h) {
    return static_cast<TiffMemory*>(h)->bytes->size();
}
// 0 tells libtiff that no mapping is available, so it goes through tiffRead and tiffSeek.
int tiffMap(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void tiffUnmap(thandle_t, tdata_t, toff_t) {}
void tiffQuiet(const char*, const char*, va_list) {}

QImage decodeTiff(const std::string& bytes) {
    // Both handlers apply to the whole process and stay set after this function returns.
    TIFFSetErrorHandler(tiffQuiet);
    TIFFSetWarningHandler(tiffQuiet);
    TiffMemory m{&bytes, 0};
    TIFF* tif = TIFFClientOpen("picture", "rm", &m, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                               tiffMap, tiffUnmap);
    if (tif == nullptr) return QImage();
    // A missing size tag leaves its 0 in place, and the check below then refuses the picture.
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    QImage image;
    if (w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide) {
        std::vector<uint32_t> raster(static_cast<size_t>(w) * h);
        // With the origin at the top left, raster row y is image row y.
        if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
            image = QImage(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
            for (uint32_t y = 0; y < h; ++y) {
                auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
                for (uint32_t x = 0; x < w; ++x) {
                    const uint32_t p = raster[static_cast<size_t>(y) * w + x];
                    // libtiff packs red into the lowest byte and QRgb packs blue there, so the
                    // channels are taken apart and reassembled.
                    out[x] = qRgb(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p));
                }
            }
        }
    }
    TIFFClose(tif);
    return image;
}

}  // namespace

// The ending may stand anywhere in the name, folders included, and the first match in this order
// wins: "A.png.jpg" is Jpeg. ".tiff" matches through ".TIF", but ".jpeg" matches nothing and gives
// None.
PictureKind pictureKindForName(const std::string& name) {
    const std::string upper = plat::toUpperAscii(name);
    if (upper.find(".JPG") != std::string::npos) return PictureKind::Jpeg;
    if (upper.find(".PNG") != std::string::npos) return PictureKind::Png;
    if (upper.find(".TIF") != std::string::npos) return PictureKind::Tiff;
    return PictureKind::None;
}

QImage decodePicture(const std::string& bytes, PictureKind kind) {
    switch (kind) {
        case PictureKind::Jpeg:
            return decodeJpeg(bytes);
        case PictureKind::Png:
            return decodePng(bytes);
        case PictureKind::Tiff:
            return decodeTiff(bytes);
        default:
            return QImage();
    }
}

bool loadLocoPicture(int imageNr, const std::string& path) {
    std::string bytes;
    if (plat::readBytes(path, bytes) != plat::FileStatus::Ok || bytes.empty()) return false;
    const QImage image = decodePicture(bytes, pictureKindForName(path));
    // setImage is reached only with a decoded picture, so a failed load never passes a null image
    // on.
    return !image.isNull() && plat::setImage(imageNr, image);
}
