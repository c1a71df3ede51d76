// Loco pictures shown in the controller windows, decoded with libjpeg, libpng and libtiff.
#pragma once
#include <string>

#include "platform/image.h"

enum class PictureKind { None, Jpeg, Png, Tiff };

// The decoder a file name asks for: ".JPG", ".PNG" or ".TIF" found anywhere in the upper-cased
// name, in that order.
PictureKind pictureKindForName(const std::string& name);
// Decodes a picture held in memory; a null image when the bytes are no picture of that kind.
QImage decodePicture(const std::string& bytes, PictureKind kind);
// Loads the loco picture file as image `imageNr`; false when it is missing or undecodable.
bool loadLocoPicture(int imageNr, const std::string& path);
