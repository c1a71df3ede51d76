// Text at the boundaries: every file and the server protocol speak cp1252; inside the
// programs text is UTF-8 std::string. Numbers are read and written the way the files
// write them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// cp1252 bytes -> UTF-8. The five bytes cp1252 leaves undefined (0x81 0x8D 0x8F 0x90 0x9D)
// map to U+0081.. so that every byte survives a round trip.
std::string cp1252ToUtf8(const std::string& bytes);
// UTF-8 -> cp1252 bytes; a character cp1252 cannot hold becomes '?'.
std::string utf8ToCp1252(const std::string& text);
// Whether cp1252 holds every character of the UTF-8 text.
bool cp1252Holds(const std::string& text);
// Whether the bytes are well-formed UTF-8.
bool validUtf8(const std::string& bytes);
// The UTF-8 byte-order mark: a text file that begins with it holds UTF-8 (a preference file
// that holds a letter cp1252 cannot); every other text file is cp1252.
inline constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";
// A text file's bytes as UTF-8 text: after a byte-order mark the rest as it is (read as cp1252
// should it not be UTF-8), else converted from cp1252.
std::string textFileToUtf8(const std::string& bytes);

// Decimal text read as the files write it: optional blanks, optional sign, digits up to
// the first non-digit; no digits gives 0. Values beyond the type saturate.
int64_t parseIntPrefix(const std::string& s);
// Same for fractions: sign, digits, optional point and exponent; "+Infinity", "-Infinity", "NaN".
double parseDoublePrefix(const std::string& s);

// The number a typed field holds: blanks and tabs around it ignored, then read as above.
int64_t numberInText(const std::string& s);

// Right-aligned decimal with '0' fill to `width` characters ("007"); a negative sign leads.
std::string zeroPad(int64_t value, int width);
// The three-digit numbers of addresses and object numbers ("007", "1234").
inline std::string threeDigits(int64_t value) {
    return zeroPad(value, 3);
}
// Right-aligned with blanks to `width`.
std::string blankPad(const std::string& s, int width);
// Fraction with a point and `decimals` places ("1.500000"), whatever the locale.
std::string formatFraction(double value, int decimals = 6);
// Fractions as a user reads and types them: on screen with the decimal separator of the
// interface language (set with the toolkit's language), in files always with the point.
void setShownDecimalSeparator(char separator);
char shownDecimalSeparator();
// "2,50" under a German interface, "2.50" under an English one.
std::string formatShownFraction(double value, int decimals);
// Typed text with either separator made ready for the readers above: every ',' becomes '.'.
std::string withDecimalPoint(std::string text);
// Eight binary digits, most significant first ("00010110").
std::string binary8(unsigned value);
// The numbers from..to as decimal texts, for a combo that offers them.
std::vector<std::string> numberTexts(int from, int to);
// Two upper-case hex digits.
std::string hex2(unsigned value);

std::string toUpperAscii(std::string s);
std::string toLowerAscii(std::string s);
bool equalsIgnoreCase(const std::string& a, const std::string& b);
std::string trimBlanks(const std::string& s);  // blanks and tabs at both ends
std::string trimSpaces(const std::string& s);  // blanks at both ends; tabs are kept

// A caption as plain text shows it: "&" marks the access key of a menu or a button and is not
// shown, "&&" shows one "&".
std::string withoutAccessMark(const std::string& caption);
// A label and its value as a page or a line shows them ("Lok: V 200"): the label without its
// access mark and its blanks at both ends, one colon whether or not the label ends in one,
// then `gap` and the value.
std::string labelled(const std::string& label, const std::string& value, const std::string& gap = " ");

}  // namespace plat
