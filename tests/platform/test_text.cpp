/*
 * Checks the text helpers with short literal inputs: conversion between cp1252 and UTF-8, numbers
 * read from the start of a text, number formatting, trimming, and cuts that count characters. Two
 * settings outlast the call that makes them, the C library's numeric locale and the separator for
 * shown fractions, so the tests that change them set them again before they end.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "platform/text.h"
#include "platform/utf8_text.h"

using namespace plat;

// cp1252 assigns no character to five bytes, 0x81, 0x8D, 0x8F, 0x90 and 0x9D. They must survive
// too, or text that holds them would change on being read and written.
TEST(Cp1252, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = cp1252ToUtf8(all);
    EXPECT_EQ(utf8ToCp1252(utf8), all);
    // Each byte on its own as well, so that no two bytes share one character.
    for (int b = 0; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(one)), one) << "byte " << b;
    }
}

TEST(Cp1252, NamedCharacters) {
    // Between 0x80 and 0x9F cp1252 departs from Latin-1, so byte and code point differ (0x80 is
    // U+20AC); from 0xA0 up they agree (0xE4 is U+00E4).
    struct Case {
        unsigned char byte;
        const char* utf8;
    } cases[] = {{0x80, "\u20AC"}, {0xE4, "\u00E4"}, {0xDF, "\u00DF"}, {0xC4, "\u00C4"},
                 {0x84, "\u201E"}, {0x93, "\u201C"}, {0x96, "\u2013"}, {0x9F, "\u0178"}};
    for (const auto& c : cases) {
        EXPECT_EQ(cp1252ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8);
        EXPECT_EQ(utf8ToCp1252(c.utf8), std::string(1, static_cast<char>(c.byte)));
    }
    // The expected literal is split because a hex escape takes every hex digit that follows:
    // "\xDFe" would be read as one escape, and so would "\x805".
    EXPECT_EQ(utf8ToCp1252("Stra\u00DFe \u20AC5"),
              "Stra\xDF"
              "e \x80"
              "5");
}

TEST(Cp1252, UnencodableAndBrokenInputBecomesQuestionMarks) {
    // One question mark stands for the whole character, although U+4E2D takes three bytes in
    // UTF-8.
    EXPECT_EQ(utf8ToCp1252("a\u4E2Db"), "a?b");           // CJK
    EXPECT_EQ(utf8ToCp1252("a\U0001F600b"), "a?b");       // 4-byte sequence
    // 0xC3 opens a two-byte sequence whose second byte is missing.
    EXPECT_EQ(utf8ToCp1252(std::string("a\xC3")), "a?");  // cut sequence at the end
    EXPECT_EQ(utf8ToCp1252(std::string("\x80x")), "?x");  // stray continuation byte
}

// A text file is cp1252 unless it begins with the UTF-8 byte-order mark; what follows the mark
// is taken as UTF-8 only when it is UTF-8.
TEST(TextFiles, ByteOrderMarkMeansUtf8) {
    // Beyond stray and cut bytes, the invalid cases cover an overlong form of "/" (C0 AF), a
    // surrogate (ED A0 80) and a value above U+10FFFF (F4 90 80 80).
    const std::pair<std::string, bool> utf8[] = {{"", true},
                                                 {"Gr\xC3\xB6\xC3\x9F\x65", true},
                                                 {"\xC5\x81\xC3\xB3"
                                                  "d\xC5\xBA",
                                                  true},
                                                 {"\xF0\x9F\x9A\x82", true},
                                                 {"\xF6", false},
                                                 {"\xC3", false},
                                                 {"\xC0\xAF", false},
                                                 {"\xED\xA0\x80", false},
                                                 {"\xF4\x90\x80\x80", false},
                                                 {"\x80", false}};
    for (const auto& [bytes, valid] : utf8) EXPECT_EQ(validUtf8(bytes), valid) << bytes;
    // Without the mark the bytes are read as cp1252, where 0xF6 is "ö".
    EXPECT_EQ(textFileToUtf8("K\xF6ln"), "Köln");
    EXPECT_EQ(textFileToUtf8(std::string(kUtf8Bom) + "\xC5\x81\xC3\xB3"
                                                     "d\xC5\xBA"),
              "Łódź");
    EXPECT_EQ(textFileToUtf8(std::string(kUtf8Bom) + "K\xF6ln"), "Köln");  // not UTF-8 after all
}

// Leading blanks and tabs are skipped, one sign is taken, and reading stops at the first character
// that is no digit. Without digits right after the sign the result is 0, as for "- 3". Values too
// large for 64 bits stop at the nearest limit and do not wrap.
TEST(ParseNumbers, IntegerPrefix) {
    struct Case {
        const char* text;
        int64_t value;
    } cases[] = {{"123", 123},
                 {"  42abc", 42},
                 {"-17", -17},
                 {"+5", 5},
                 {"\t9;x", 9},
                 {"abc", 0},
                 {"", 0},
                 {"-", 0},
                 {"12 34", 12},
                 {"007", 7},
                 {"3.9", 3},
                 {"- 3", 0},
                 {"99999999999999999999", std::numeric_limits<int64_t>::max()},
                 {"-99999999999999999999", std::numeric_limits<int64_t>::min()},
                 {"-9223372036854775808", std::numeric_limits<int64_t>::min()}};
    for (const auto& c : cases) EXPECT_EQ(parseIntPrefix(c.text), c.value) << c.text;
}

TEST(ParseNumbers, DoublePrefix) {
    EXPECT_DOUBLE_EQ(parseDoublePrefix("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(parseDoublePrefix(" -2.25x"), -2.25);
    EXPECT_DOUBLE_EQ(parseDoublePrefix("3e2"), 300.0);
    // An exponent letter without digits is left out of the number, so "4.e" reads as 4.
    EXPECT_DOUBLE_EQ(parseDoublePrefix("4.e"), 4.0);
    EXPECT_DOUBLE_EQ(parseDoublePrefix(".5"), 0.5);
    EXPECT_DOUBLE_EQ(parseDoublePrefix("1,5"), 1.0);  // the point is the only separator
    EXPECT_DOUBLE_EQ(parseDoublePrefix("abc"), 0.0);
    EXPECT_EQ(parseDoublePrefix("+Infinity"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(parseDoublePrefix("-Infinity"), -std::numeric_limits<double>::infinity());
    // NaN is unequal even to itself, so a comparison could not check it.
    EXPECT_TRUE(std::isnan(parseDoublePrefix("NaN")));
    // The largest double is about 1.8e308; beyond it the result is infinity, unlike the integer
    // parser, which stops at its limit.
    EXPECT_EQ(parseDoublePrefix("1e999"), std::numeric_limits<double>::infinity());
}

TEST(FormatNumbers, PaddingAndFractions) {
    EXPECT_EQ(zeroPad(7, 3), "007");
    EXPECT_EQ(zeroPad(1234, 3), "1234");  // never cut
    // The width includes the sign: one minus and two digits make 3.
    EXPECT_EQ(zeroPad(-7, 3), "-07");
    EXPECT_EQ(zeroPad(0, 2), "00");
    EXPECT_EQ(blankPad("12", 7), "     12");
    EXPECT_EQ(blankPad("12345678", 7), "12345678");
    EXPECT_EQ(formatFraction(1.5), "1.500000");
    EXPECT_EQ(formatFraction(-0.25), "-0.250000");
    EXPECT_EQ(formatFraction(2.5, 2), "2.50");
    // Files take the point whatever the user's locale.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // Null means this locale is not installed, and then the check is skipped.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
        EXPECT_EQ(formatFraction(2.5, 2), "2.50");
        std::setlocale(LC_NUMERIC, before.c_str());
    }
    // 0x16 is 16 + 4 + 2, so bits 4, 2 and 1 are set.
    EXPECT_EQ(binary8(0x16), "00010110");
    EXPECT_EQ(hex2(0xAB), "AB");
    EXPECT_EQ(hex2(5), "05");
}

TEST(FormatNumbers, ShownFractionsTakeTheLanguagesSeparatorAndReadBackEither) {
    setShownDecimalSeparator(',');
    EXPECT_EQ(formatShownFraction(-2.5, 2), "-2,50");
    EXPECT_EQ(formatFraction(2.5, 2), "2.50");  // files keep the point
    setShownDecimalSeparator('.');
    EXPECT_EQ(formatShownFraction(-2.5, 2), "-2.50");
    // parseDoublePrefix stops at a comma and would read "2,75" as 2, so typed text goes through
    // withDecimalPoint first.
    for (const char* typed : {"2,75", "2.75", " 2,75 s"})
        EXPECT_DOUBLE_EQ(parseDoublePrefix(withDecimalPoint(typed)), 2.75) << typed;
}

TEST(TextHelpers, CaseAndBlanks) {
    EXPECT_EQ(toUpperAscii("Stellwerk\\x.drm"), "STELLWERK\\X.DRM");
    // 0xC4 is "Ä" in cp1252, yet it stays as it is.
    EXPECT_EQ(toLowerAscii("ABC\xC4"), "abc\xC4");  // bytes beyond ASCII untouched
    EXPECT_TRUE(equalsIgnoreCase("Server", "SERVER"));
    EXPECT_FALSE(equalsIgnoreCase("Server", "Serve"));
    EXPECT_EQ(trimBlanks(" \t a b \t"), "a b");
    EXPECT_EQ(trimBlanks(" \t "), "");
    EXPECT_EQ(trimSpaces("  \ta b\t  "), "\ta b\t");  // tabs are text here
    EXPECT_EQ(trimSpaces("   "), "");
    EXPECT_EQ(numberInText(" \t-42x"), -42);
    EXPECT_EQ(numberInText("\t"), 0);
    EXPECT_EQ(threeDigits(7), "007");
    EXPECT_EQ(threeDigits(1234), "1234");
}

// Cuts count characters: an umlaut (two bytes) is never split, and widths are columns.
TEST(TextHelpers, Utf8CutsAndWidthsCountCharacters) {
    const std::string name = "B\u00E4r\u00DFen";  // "Bärßen": 6 characters, 8 bytes
    EXPECT_EQ(utf8Length(name), 6u);
    struct Case {
        // Both count characters from 0: {1, 1} is the "ä" held in bytes 1 and 2. A count past the
        // end is cut short, and a start at or past the end gives an empty text.
        size_t from, count;
        const char* expected;
    } cuts[] = {{0, 2, "B\u00E4"}, {1, 1, "\u00E4"}, {2, 3, "r\u00DFe"},
                {4, 99, "en"},     {6, 1, ""},       {9, 2, ""}};
    for (const Case& c : cuts)
        EXPECT_EQ(utf8Mid(name, c.from, c.count), c.expected) << c.from << "," << c.count;
    EXPECT_EQ(utf8Left(name, 2), "B\u00E4");
    // utf8Fit cuts or pads to exactly the width, while utf8Pad only pads.
    EXPECT_EQ(utf8Fit(name, 3), "B\u00E4r");
    // 8 columns less 6 characters leaves 2 blanks; counting the 8 bytes would add none.
    EXPECT_EQ(utf8Fit(name, 8), name + "  ");
    EXPECT_EQ(utf8Pad(name, 8), name + "  ");
    EXPECT_EQ(utf8Pad(name, 4), name);  // a longer text stays whole
}
