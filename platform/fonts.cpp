/*
 * Keeps a table of numbered font descriptions shared by all threads under one mutex, and measures
 * text with fonts that each thread builds for itself. Loading a number stores its mapped face,
 * pixel size and style flags with a fresh generation. A measuring call takes the thread's cached
 * entry, compares its generation with the table's, rebuilds the font and metrics when they differ,
 * and then answers from the entry's cached widths. An unknown number measures as 0.
 */
#include "platform/fonts.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/font_use.h"

namespace plat {
namespace {

// The registry keeps what makes a font; each thread builds its own QFont from it, because a
// QFont shared between threads shares an engine cache that Qt does not guard.
struct FontSpec {
    std::string family;
    int pixels = 0;
    int flags = 0;
    // Taken anew from nextGeneration at each load, so a number freed and loaded again never
    // matches a thread's older cached font.
    unsigned long long generation = 0;
};

std::mutex fontsLock;
std::unordered_map<int, FontSpec> fonts;
std::atomic<unsigned long long> nextGeneration{1};

using ThreadFonts = std::unordered_map<int, detail::FontUse>;

ThreadFonts& threadFonts() {
    thread_local ThreadFonts cache;
    return cache;
}

// The main thread's copies must go before the application's font database does.
void clearThreadFonts() {
    threadFonts().clear();
}

QFont makeFont(const std::string& family, int pixels, int flags) {
    QFont f(QString::fromStdString(family));
    f.setPixelSize(std::max(1, pixels));
    f.setBold((flags & FontBold) != 0);
    f.setItalic((flags & FontItalic) != 0);
    f.setUnderline((flags & FontUnderline) != 0);
    f.setStrikeOut((flags & FontStrikeOut) != 0);
    // Pixel-grid text: no smoothing, whole-pixel advances and no kerning, as the layout's
    // measurements were taken that way.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setKerning(false);
    return f;
}

std::string trimmedLower(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) out.push_back(char(std::tolower(c)));
    const auto b = out.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    const auto e = out.find_last_not_of(' ');
    // For " Arial " b is 1 and e is 5, which gives the five characters "arial". Only spaces are
    // cut, not tabs.
    return out.substr(b, e - b + 1);
}

}  // namespace

std::string mapFontFace(const std::string& face) {
    const std::string f = trimmedLower(face);
    if (f == "arial" || f == "verdana" || f == "tahoma" || f == "ms sans serif" ||
        f == "microsoft sans serif" || f == "helvetica")
        return "Liberation Sans";
    if (f == "times new roman" || f == "times") return "Liberation Serif";
    if (f == "courier new" || f == "courier") return "Liberation Mono";
    // The caller's own spelling goes back, with its case and outer spaces, not the folded copy.
    return face;
}

int fontPixelSize(double points) {
    // 9 points give 12 pixels, 10 give 13 (from 13.33) and 11 give 15 (from 14.67).
    return int(std::lround(points * 96.0 / 72.0));
}

bool loadFont(int nr, const std::string& face, int pointSize, int styleFlags) {
    const bool guiApp = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (trimmedLower(face).empty() || pointSize < 1 || pointSize > 500 || !guiApp) {
        // freeFont locks fontsLock itself, so this has to run before the lock below is taken; the
        // mutex is not recursive.
        freeFont(nr);
        return false;
    }
    static std::once_flag cleanupOnce;
    std::call_once(cleanupOnce, [] { qAddPostRoutine(clearThreadFonts); });
    std::lock_guard<std::mutex> g(fontsLock);
    FontSpec& s = fonts[nr];
    s.family = mapFontFace(face);
    s.pixels = fontPixelSize(pointSize);
    s.flags = styleFlags;
    s.generation = nextGeneration++;
    return true;
}

bool fontExists(int nr) {
    std::lock_guard<std::mutex> g(fontsLock);
    return fonts.count(nr) != 0;
}

void freeFont(int nr) {
    std::lock_guard<std::mutex> g(fontsLock);
    fonts.erase(nr);
}

bool fontQFont(int nr, QFont& out) {
    FontSpec s;
    {
        std::lock_guard<std::mutex> g(fontsLock);
        auto it = fonts.find(nr);
        if (it == fonts.end()) return false;
        // Copied out so that the Qt font is built after the lock is released.
        s = it->second;
    }
    out = makeFont(s.family, s.pixels, s.flags);
    return true;
}

namespace detail {

bool fontForUse(int nr, FontUse& use) {
    FontSpec s;
    {
        std::lock_guard<std::mutex> g(fontsLock);
        auto it = fonts.find(nr);
        if (it == fonts.end()) return false;
        // A new entry has no metrics yet, so it falls through to the build below. On a hit the
        // cached widths stay valid.
        if (use.nr == nr && use.generation == it->second.generation && use.metrics) return true;
        s = it->second;
    }
    use.nr = nr;
    use.generation = s.generation;
    use.font = makeFont(s.family, s.pixels, s.flags);
    use.metrics.emplace(use.font);
    use.ascent = use.metrics->ascent();
    use.height = use.metrics->height();
    // -1 marks an advance not measured yet. These and the widths belong to the font just replaced,
    // so both are reset with it.
    use.asciiAdvance.fill(-1);
    use.widths.clear();
    return true;
}

FontUse& threadFontUse(int nr) {
    // Creates an empty entry for a number not seen on this thread; fontForUse must fill it before
    // its metrics are used.
    return threadFonts()[nr];
}

int widthIn(FontUse& use, const std::string& utf8) {
    auto it = use.widths.find(utf8);
    if (it != use.widths.end()) return it->second;
    const int w = use.metrics->horizontalAdvance(QString::fromUtf8(utf8.data(), int(utf8.size())));
    constexpr size_t kMaxWidths = 100000;  // a bound for texts that keep changing
    // The whole cache is dropped at the bound, and the texts still in use are measured again.
    if (use.widths.size() >= kMaxWidths) use.widths.clear();
    use.widths.emplace(utf8, w);
    return w;
}

}  // namespace detail

int textWidth(int fontNr, const std::string& utf8) {
    detail::FontUse& u = detail::threadFontUse(fontNr);
    if (!detail::fontForUse(fontNr, u)) return 0;
    return detail::widthIn(u, utf8);
}

int textHeight(int fontNr) {
    detail::FontUse& u = detail::threadFontUse(fontNr);
    return detail::fontForUse(fontNr, u) ? u.height : 0;
}

int textAscent(int fontNr) {
    detail::FontUse& u = detail::threadFontUse(fontNr);
    return detail::fontForUse(fontNr, u) ? u.ascent : 0;
}

int textRoughWidth(int fontNr, const std::string& utf8) {
    detail::FontUse& u = detail::threadFontUse(fontNr);
    if (!detail::fontForUse(fontNr, u)) return 0;
    int w = 0;
    size_t from = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            int& a = u.asciiAdvance[c];
            if (a < 0) a = u.metrics->horizontalAdvance(QChar(c));
            w += a;
            // For "aé" (bytes 61 C3 A9) the "a" sets from to 1, C3 is passed over because A9
            // continues it, and at A9 the two bytes from 1 on are measured together.
            from = i + 1;
        } else if (i + 1 == utf8.size() || (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) != 0x80) {
            // The last byte of a character beyond ASCII: that character measured alone.
            w += u.metrics->horizontalAdvance(QString::fromUtf8(utf8.data() + from, int(i + 1 - from)));
            from = i + 1;
        }
    }
    return w;
}

}  // namespace plat
