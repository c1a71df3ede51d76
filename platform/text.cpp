/*
 * Converts text between cp1252 and UTF-8, reads and writes numbers independently of the locale,
 * and cuts, pads and trims strings. Both directions of the conversion use the table kHigh, and
 * utf8ToCp1252 and validUtf8 share decodeUtf8, the latter adding stricter checks. Number readers
 * take the longest usable prefix and do not report errors: text without digits gives 0. The
 * functions work on their arguments alone, except for the shown decimal separator, which is one
 * setting for the whole process.
 */
#include "platform/text.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/utf8_text.h"

namespace plat {

namespace {

// 0x80..0x9F; the five holes map to the C1 code point of the same value so that every
// byte survives a round trip.
const char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes at most three bytes, so cp must be below 0x10000; the cp1252 characters all are. The euro
// sign 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The reverse of the table: ASCII and 0xA0..0xFF keep their value, the rest is searched for in
// kHigh. 0x20AC stands at index 0 and gives byte 0x80.
char encodeCodePoint(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

std::string cp1252ToUtf8(const std::string& bytes) {
    // A text of plain ASCII, nearly every line of the programs' files, is its own conversion.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return bytes;
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    // Taken as unsigned char because plain char may be signed, which would make bytes from 0x80 up
    // negative and break the comparisons and the table index.
    for (unsigned char c : bytes) {
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0xA0)
            appendUtf8(out, kHigh[c - 0x80]);
        else
            appendUtf8(out, c);
    }
    return out;
}

namespace {

// The code point of the UTF-8 sequence at text[i]; its length in bytes, or 0 where the bytes
// there are no whole sequence (a stray continuation byte, an invalid lead byte, a cut end).
size_t decodeUtf8(const std::string& text, size_t i, uint32_t& cp) {
    // Needs i < text.size(). Only the bit pattern is checked here: overlong forms and surrogates
    // pass. When 0 is returned, cp may hold a partial value and must not be used.
    const auto c = static_cast<unsigned char>(text[i]);
    size_t len = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // Tested before the loop, so that a sequence cut off by the end of the text is not read past
    // it.
    if (i + len > text.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: for C3 A9, 0x03 shifted by six is 0xC0, and 0x29
        // makes it 0xE9.
        cp = (cp << 6) | (cc & 0x3F);
    }
    return len;
}

}  // namespace

std::string utf8ToCp1252(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        uint32_t cp = 0;
        const size_t len = decodeUtf8(text, i, cp);
        if (len == 0) {
            out += '?';
            ++i;
        } else {
            out += len == 1 ? static_cast<char>(cp) : encodeCodePoint(cp);
            i += len;
        }
    }
    return out;
}

int64_t parseIntPrefix(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    // One sign at most is skipped; a second one is no digit, so "--5" gives 0.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    // Accumulate negatively so that INT64_MIN is reachable; saturate on overflow.
    int64_t v = 0;
    const int64_t minV = std::numeric_limits<int64_t>::min();
    bool saturated = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        // The remaining digits are passed over without changing the value.
        if (saturated) continue;
        int d = s[i] - '0';
        // Asks whether v * 10 - d would fall below minV without computing it, as signed overflow
        // is undefined. At v = -922337203685477580 a digit 8 just reaches INT64_MIN, while a 9
        // saturates.
        if (v < (minV + d) / 10) {
            saturated = true;
            v = minV;
        } else {
            v = v * 10 - d;
        }
    }
    if (neg) return v;
    // INT64_MIN has no positive counterpart, so negating it would overflow; the largest value
    // stands in.
    if (v == minV) return std::numeric_limits<int64_t>::max();
    return -v;
}

double parseDoublePrefix(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const std::string rest = s.substr(i);
    // compare() clips to the length of rest, so a shorter text is simply unequal. Whatever follows
    // the word is ignored.
    if (rest.compare(0, 9, "+Infinity") == 0 || rest.compare(0, 8, "Infinity") == 0)
        return std::numeric_limits<double>::infinity();
    if (rest.compare(0, 9, "-Infinity") == 0) return -std::numeric_limits<double>::infinity();
    if (rest.compare(0, 3, "NaN") == 0) return std::numeric_limits<double>::quiet_NaN();

    // Cut the longest prefix of the form [sign]digits[.digits][e[sign]digits] and read it
    // locale-independently (a Qt program runs with the user's LC_NUMERIC).
    size_t j = 0;
    bool neg = false;
    if (j < rest.size() && (rest[j] == '+' || rest[j] == '-')) neg = rest[j++] == '-';
    // The digits start after the sign, because from_chars does not accept a leading '+'. The sign
    // is applied to the result at the end.
    const size_t numStart = j;
    auto digits = [&](size_t& p) {
        size_t b = p;
        while (p < rest.size() && rest[p] >= '0' && rest[p] <= '9') ++p;
        return p - b;
    };
    size_t intDigits = digits(j);
    size_t fracDigits = 0;
    if (j < rest.size() && rest[j] == '.') {
        size_t p = j + 1;
        fracDigits = digits(p);
        // The point belongs to the number when digits stand on at least one side: "5." and ".5"
        // are read, a lone "." gives 0.
        if (intDigits || fracDigits) j = p;
    }
    if (!intDigits && !fracDigits) return 0.0;
    if (j < rest.size() && (rest[j] == 'e' || rest[j] == 'E')) {
        size_t p = j + 1;
        if (p < rest.size() && (rest[p] == '+' || rest[p] == '-')) ++p;
        // An exponent counts only if it has digits. Otherwise j stays before the 'e', and "2e+"
        // reads as 2.
        if (digits(p)) j = p;
    }
    double v = 0.0;
    auto r = std::from_chars(rest.data() + numStart, rest.data() + j, v);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves v untouched on range errors: decide by the exponent's sign.
        size_t e = rest.find_first_of("eE", numStart);
        bool tiny = e != std::string::npos && e < j && e + 1 < j && rest[e + 1] == '-';
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return neg ? -v : v;
}

int64_t numberInText(const std::string& s) {
    return parseIntPrefix(trimBlanks(s));
}

std::string zeroPad(int64_t value, int width) {
    std::string digits;
    // Negated as unsigned, because the magnitude of INT64_MIN does not fit int64_t.
    uint64_t mag = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // Runs at least once, so that 0 yields the digit "0".
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + mag % 10));
        mag /= 10;
    } while (mag);
    // Never cut: a value wider than the field keeps all its digits.
    int fill = width - static_cast<int>(digits.size()) - (value < 0 ? 1 : 0);
    std::string out = value < 0 ? "-" : "";
    // The sign takes one place of the width: -7 in width 3 has one '0' of fill and gives "-07".
    if (fill > 0) out.append(static_cast<size_t>(fill), '0');
    return out + digits;
}

std::string blankPad(const std::string& s, int width) {
    // Compared as int, so a negative width returns the text unchanged instead of turning into a
    // huge size. The width counts bytes, not characters.
    if (static_cast<int>(s.size()) >= width) return s;
    return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

std::string formatFraction(double value, int decimals) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // The largest double has 309 digits before the point; with sign and point that leaves room for
    // 89 decimals.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return formatFraction(0.0, decimals);
    return std::string(buf, r.ptr);
}

namespace {
// Atomic, so that one thread may set it while another formats.
std::atomic<char> g_shownSeparator{'.'};
}

void setShownDecimalSeparator(char separator) {
    g_shownSeparator = separator;
}

char shownDecimalSeparator() {
    return g_shownSeparator;
}

std::string formatShownFraction(double value, int decimals) {
    std::string s = formatFraction(value, decimals);
    const char separator = g_shownSeparator;
    for (char& c : s)
        if (c == '.') c = separator;
    return s;
}

// Grouping is not recognised: "1,234" becomes "1.234" and is then read as a fraction.
std::string withDecimalPoint(std::string text) {
    for (char& c : text)
        if (c == ',') c = '.';
    return text;
}

std::vector<std::string> numberTexts(int from, int to) {
    std::vector<std::string> out;
    // An empty range skips the reserve, where the negative difference would turn into a huge size;
    // the loop then adds nothing.
    if (to >= from) out.reserve(size_t(to - from) + 1);
    for (int n = from; n <= to; ++n) out.push_back(std::to_string(n));
    return out;
}

std::string binary8(unsigned value) {
    std::string out(8, '0');
    // Position i shows bit 7 - i: for 0x16, positions 3, 5 and 6 become '1'. Higher bits are
    // ignored, so 256 gives all zeros.
    for (int i = 0; i < 8; ++i)
        if (value & (1u << (7 - i))) out[static_cast<size_t>(i)] = '1';
    return out;
}

std::string hex2(unsigned value) {
    static const char* digits = "0123456789ABCDEF";
    std::string out(2, '0');
    // Only the low eight bits are shown: 0x1AB gives "AB".
    out[0] = digits[(value >> 4) & 0xF];
    out[1] = digits[value & 0xF];
    return out;
}

// Changes a..z only. Bytes of multi-byte UTF-8 characters lie at 0x80 and above and pass through
// intact, whatever the locale.
std::string toUpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string toLowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Only ASCII letters are folded, so two texts that differ in the case of an umlaut are unequal.
bool equalsIgnoreCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Counts the bytes that are not continuation bytes (10xxxxxx), one for each character of
// well-formed text.
size_t utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string utf8Fit(std::string s, size_t width) {
    // Counted by lead bytes, as utf8Length counts.
    size_t n = 0, i = 0;
    for (; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Stops at the first byte of the character after the last one kept, so that one keeps
            // all its continuation bytes. Three two-byte letters cut to width 2 end at byte 4.
            if (n == width) break;
            ++n;
        }
    }
    s.resize(i);
    // n never exceeds width, so the subtraction cannot wrap.
    return s + std::string(width - n, ' ');
}

std::string utf8Pad(const std::string& s, size_t width) {
    const size_t n = utf8Length(s);
    return n >= width ? s : s + std::string(width - n, ' ');
}

std::string utf8Mid(const std::string& s, size_t from, size_t count) {
    const auto next = [&s](size_t i) {
        // Steps at least one byte, so the loops below advance even on a stray continuation byte.
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        return i;
    };
    size_t i = 0;
    for (size_t ch = 0; i < s.size() && ch < from; ++ch) i = next(i);
    // A `from` beyond the text leaves i at s.size(), where substr still is valid and gives an
    // empty string.
    const size_t start = i;
    for (size_t ch = 0; i < s.size() && ch < count; ++ch) i = next(i);
    return s.substr(start, i - start);
}

std::string trimBlanks(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

std::string withoutAccessMark(const std::string& caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            // A single "&" at the end marks nothing and is dropped.
            if (i + 1 >= caption.size()) break;
            // The character after the mark is copied without being looked at, which is how "&&"
            // leaves one "&".
            ++i;
        }
        out += caption[i];
    }
    return out;
}

std::string labelled(const std::string& label, const std::string& value, const std::string& gap) {
    std::string l = trimBlanks(withoutAccessMark(label));
    // Trimmed again because blanks may stand before the colon: "&Lok :" becomes "Lok :" and then
    // "Lok".
    if (!l.empty() && l.back() == ':') l = trimBlanks(l.substr(0, l.size() - 1));
    return l + ":" + gap + value;
}

std::string trimSpaces(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    // A text of blanks only must leave here, since substr from npos would throw.
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

bool cp1252Holds(const std::string& text) {
    // A round trip decides: a character cp1252 lacks comes back as '?' and no longer matches, and
    // so do malformed bytes. A genuine '?' survives.
    return cp1252ToUtf8(utf8ToCp1252(text)) == text;
}

bool validUtf8(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        uint32_t cp = 0;
        const size_t len = decodeUtf8(bytes, i, cp);
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8 either.
        static const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
        // kLeast holds the smallest code point that needs `len` bytes. C0 80 decodes to 0 with
        // length 2, below 0x80, and is refused. The test for length 0 comes first because cp is
        // not usable then.
        if (len == 0 || cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

std::string textFileToUtf8(const std::string& bytes) {
    const std::string bom = kUtf8Bom;
    // A file shorter than the mark compares unequal and is read as cp1252.
    if (bytes.compare(0, bom.size(), bom) != 0) return cp1252ToUtf8(bytes);
    std::string rest = bytes.substr(bom.size());
    return validUtf8(rest) ? rest : cp1252ToUtf8(rest);
}

}  // namespace plat
