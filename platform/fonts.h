// Numbered fonts. Windows face names map to their metric twins from fonts-liberation2 and point
// sizes convert at 96 dpi, so text widths come out as the layout's measurements expect.
// Glyphs are drawn without anti-aliasing. Safe to use from any thread (needs a QGuiApplication).
#pragma once
#include <string>

class QFont;

namespace plat {

enum FontStyle : int {
    FontUnderline = 4,
    FontStrikeOut = 8,
    FontBold = 256,
    FontItalic = 512,
};

// "Arial", "Verdana", "Tahoma", "MS Sans Serif" -> "Liberation Sans"; "Times New Roman" ->
// "Liberation Serif"; "Courier New" -> "Liberation Mono" (any case). Other faces unchanged.
std::string mapFontFace(const std::string& face);
// Pixel size of a point size at 96 dpi: round(points * 96 / 72).
int fontPixelSize(double points);

// Loads (or replaces) font `nr`. False (and font `nr` removed) when the face is empty, the size
// not in 1..500 points, or no QGuiApplication exists; callers then skip what needed the font.
bool loadFont(int nr, const std::string& face, int pointSize, int styleFlags = 0);
bool fontExists(int nr);
void freeFont(int nr);
// A copy of font `nr` for gadgets; false when it does not exist.
bool fontQFont(int nr, QFont& out);

// Width in pixels of `utf8` in font `nr` (0 when the font does not exist).
int textWidth(int fontNr, const std::string& utf8);
// Cell height (ascent + descent) of font `nr`, 0 when it does not exist.
int textHeight(int fontNr);
int textAscent(int fontNr);
// The sum of the advances of the characters of `utf8` in font `nr`, each measured alone (0
// when the font does not exist): without shaping the text, close to its width (for plain text
// in these unkerned fonts the same), for laying texts out before they are drawn.
int textRoughWidth(int fontNr, const std::string& utf8);

}  // namespace plat
