// Cutting UTF-8 texts by characters: the files count cp1252 characters, so a text is cut
// between characters, never inside one.
#pragma once
#include <string>

namespace plat {

// Characters of a UTF-8 text from character `from` (0-based) on, at most `count`.
std::string utf8Mid(const std::string& s, size_t from, size_t count = std::string::npos);
// The first `count` characters of a UTF-8 text.
inline std::string utf8Left(const std::string& s, size_t count) {
    return utf8Mid(s, 0, count);
}
// The number of characters of a UTF-8 text.
size_t utf8Length(const std::string& s);
// Exactly `width` characters: cut after `width`, or filled with blanks (columns of a list).
std::string utf8Fit(std::string s, size_t width);
// Filled with blanks up to `width` characters; a longer text stays whole.
std::string utf8Pad(const std::string& s, size_t width);

}  // namespace plat
