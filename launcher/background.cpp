// The main window's background picture, decoded with libjpeg.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <QImage>

#include "launcher/launcher.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/paths.h"

namespace {
// Pairs libjpeg's error manager with the jump target. mgr must stay the first member, because
// onError casts libjpeg's pointer to it back to the whole struct.
struct ErrorExit {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit never returns, so this jumps to the setjmp in decode, which
// cleans up and reports false.
void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1);
}

// Decodes the bytes into an RGB32 picture; null on any decoder error. Kept free of C++
// objects with destructors between setjmp and the decoder calls.
bool decode(const std::string& bytes, QImage& out) {
    jpeg_decompress_struct info;
    ErrorExit err;
    // Assigned after setjmp, so it must be volatile to hold its value after the jump; null makes
    // the free harmless before allocation.
    unsigned char* volatile pixels = nullptr;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onError;
    err.mgr.output_message = [](j_common_ptr) {};
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(pixels);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    // Has to come after the header, which sets a default, and before the start, which fixes the
    // output format.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // The limits cap the buffer at 8000 * 8000 * 3 = 192,000,000 bytes.
    if (info.output_width == 0 || info.output_height == 0 || info.output_width > 8000 ||
        info.output_height > 8000 || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const size_t stride = size_t(info.output_width) * 3;
    pixels = static_cast<unsigned char*>(std::malloc(stride * info.output_height));
    if (!pixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    const int w = int(info.output_width), h = int(info.output_height);
    jpeg_destroy_decompress(&info);
    // Rows are packed, so the stride is passed explicitly: width 5 gives 15 bytes, not an aligned
    // 16. The QImage only borrows pixels; the conversion makes its own copy, so the free must
    // follow it.
    out = QImage(pixels, w, h, int(stride), QImage::Format_RGB888).convertToFormat(QImage::Format_RGB32);
    std::free(pixels);
    return true;
}
}  // namespace

// Image nr is set only after a complete decode.
bool loadJpegImage(int nr, const std::string& path) {
    std::string bytes;
    if (plat::readBytes(path, bytes) != plat::FileStatus::Ok || bytes.size() < 4) return false;
    QImage picture;
    if (!decode(bytes, picture)) return false;
    return plat::setImage(nr, picture);
}
