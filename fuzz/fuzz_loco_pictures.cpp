// The loco picture decoders (JPEG, PNG, TIFF) on the fuzz bytes.
#include <QImage>
#include <string>

#include "common/loco_pictures.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (PictureKind k : {PictureKind::Jpeg, PictureKind::Png, PictureKind::Tiff}) decodePicture(bytes, k);
    return 0;
}
