// Inside the platform layer: a per-thread copy of a numbered font with its metrics, refreshed
// only when the font was reloaded, so drawing text does not lock or rebuild metrics per call.
#pragma once
#include <QFont>
#include <QFontMetrics>
#include <array>
#include <optional>
#include <string>
#include <unordered_map>

namespace plat::detail {

struct FontUse {
    int nr = -1;
    unsigned long long generation = 0;
    QFont font;
    std::optional<QFontMetrics> metrics;
    int ascent = 0;
    int height = 0;
    // Advances of the characters 0..127 measured alone, -1 until measured.
    std::array<int, 128> asciiAdvance;
    // Widths measured with this copy: the same text in the same font always has the same
    // width, and shaping a text costs microseconds, against a lookup here.
    std::unordered_map<std::string, int> widths;
};

// Brings `use` up to date with font `nr`; false when the font does not exist.
bool fontForUse(int nr, FontUse& use);
// The calling thread's own copy of font `nr` (bring it up to date with fontForUse).
FontUse& threadFontUse(int nr);
// Width of `utf8` in the up-to-date copy `use`, measured once per text.
int widthIn(FontUse& use, const std::string& utf8);

}  // namespace plat::detail
