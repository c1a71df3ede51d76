/*
 * Parses a preference file into a flat list of group and key lines, and builds such a file from
 * lines for writing. Lookups scan only the index range that selectGroup set last, so a group has
 * to be chosen before its keys are read. The writer keeps finished text lines and touches the disk
 * only in save.
 */
#include "desk/shared/preferences.h"

#include <cmath>
#include <cstdio>

#include "platform/files.h"
#include "platform/text.h"

namespace prefs {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string cutTrailingBlanks(std::string s) {
    while (!s.empty() && isBlank(s.back())) s.pop_back();
    return s;
}

size_t skipBlanks(const std::string& s, size_t pos) {
    while (pos < s.size() && isBlank(s[pos])) ++pos;
    return pos;
}

}  // namespace

bool Reader::open(const std::string& path) {
    close();
    std::string bytes;
    if (plat::readBytes(path, bytes) != plat::FileStatus::Ok) return false;
    load(bytes);
    return true;
}

// Input shorter than the byte-order mark compares unequal and is taken as cp1252.
void Reader::load(const std::string& bytes) {
    lines_.clear();
    static const std::string bom = "\xEF\xBB\xBF";
    std::string text;
    if (bytes.compare(0, bom.size(), bom) == 0)
        text = bytes.substr(bom.size());
    else
        text = plat::cp1252ToUtf8(bytes);

    size_t start = 0;
    // The "<=" lets an empty last piece through when the text ends in a line feed; it is skipped
    // as blank. Without a final line feed, start becomes size + 1 and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();

        size_t p = skipBlanks(line, 0);
        if (p >= line.size() || line[p] == ';') continue;
        if (line[p] == '[') {
            size_t close = line.find(']', p + 1);
            // Without a closing bracket the rest of the line is the name; text after the bracket
            // is dropped.
            std::string name =
                line.substr(p + 1, close == std::string::npos ? std::string::npos : close - p - 1);
            lines_.push_back({true, name, std::string()});
            continue;
        }
        size_t eq = line.find('=', p);
        Line key{false, std::string(), std::string()};
        // A line without "=" still counts as a key with an empty value, so hasKey finds it and
        // readInt gives 0, not the default.
        if (eq == std::string::npos) {
            key.name = cutTrailingBlanks(line.substr(p));
        } else {
            key.name = cutTrailingBlanks(line.substr(p, eq - p));
            // Only the first "=" splits, so a value may contain more of them. Trailing blanks stay
            // here and are cut in readText.
            key.value = line.substr(skipBlanks(line, eq + 1));
        }
        lines_.push_back(std::move(key));
    }
    open_ = true;
    // Before any group is chosen, lookups see the keys ahead of the first group line.
    from_ = 0;
    to_ = 0;
    while (to_ < lines_.size() && !lines_[to_].group) ++to_;
}

void Reader::close() {
    lines_.clear();
    from_ = to_ = 0;
    open_ = false;
}

bool Reader::hasGroup(const std::string& name) const {
    for (const Line& l : lines_)
        if (l.group && plat::equalsIgnoreCase(l.name, name)) return true;
    return false;
}

// With two groups of the same name only the first is searched.
bool Reader::selectGroup(const std::string& name) {
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].group && plat::equalsIgnoreCase(lines_[i].name, name)) {
            from_ = i + 1;
            to_ = from_;
            while (to_ < lines_.size() && !lines_[to_].group) ++to_;
            return true;
        }
    }
    // Emptying the range keeps lookups after a failed choice from finding keys of the group chosen
    // before.
    from_ = to_ = 0;
    return false;
}

// The range holds no group lines, so a name match is always a key.
const Reader::Line* Reader::find(const std::string& key) const {
    for (size_t i = from_; i < to_; ++i)
        if (plat::equalsIgnoreCase(lines_[i].name, key)) return &lines_[i];
    return nullptr;
}

bool Reader::hasKey(const std::string& key) const {
    return find(key) != nullptr;
}

int64_t Reader::readInt(const std::string& key, int64_t def) const {
    const Line* l = find(key);
    return l ? plat::parseIntPrefix(l->value) : def;
}

double Reader::readFloat(const std::string& key, double def) const {
    const Line* l = find(key);
    return l ? plat::parseDoublePrefix(l->value) : def;
}

std::string Reader::readText(const std::string& key, const std::string& def) const {
    const Line* l = find(key);
    return l ? cutTrailingBlanks(l->value) : def;
}

void Writer::comment(const std::string& text) {
    lines_.push_back("; " + text);
}

void Writer::group(const std::string& name) {
    lines_.push_back("[" + name + "]");
}

void Writer::key(const std::string& name, int64_t value) {
    lines_.push_back(name + " = " + std::to_string(value));
}

void Writer::keyFloat(const std::string& name, double value) {
    lines_.push_back(name + " = " + formatFloat(value));
}

void Writer::keyText(const std::string& name, const std::string& value) {
    lines_.push_back(name + " = " + value);
}

bool Writer::save(const std::string& path) const {
    return plat::writeLines(path, lines_) == plat::FileStatus::Ok;
}

std::string formatFloat(double value) {
    // printf spells these values differently, so they are written out by hand.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "+Infinity" : "-Infinity";
    // Large enough for the longest finite double: 309 digits before the point, the point, six
    // decimals and a sign.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%f", value);
    return buf;
}

}  // namespace prefs
