/*
 * Parses preference text into a flat list of group and key lines, answers lookups within one
 * chosen stretch of that list, and builds such text again for saving. Reader has to be loaded
 * first, then given a group, and only then asked for keys; a failed choice leaves an empty
 * stretch, so lookups fall back to their defaults. Group ties key names to the caller's variables
 * by address, so those variables must outlive the table. readGroup and writeGroup walk the same
 * table in the order its keys were added.
 */
#include "common/preferences.h"

#include <algorithm>
#include <cmath>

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

// Gives s.size() when only blanks are left, which substr still accepts as the start of an empty
// text.
size_t skipBlanks(const std::string& s, size_t pos) {
    while (pos < s.size() && isBlank(s[pos])) ++pos;
    return pos;
}

}  // namespace

bool Reader::open(const std::string& path) {
    // Dropping the old content first means a failed open leaves no keys of an earlier file behind,
    // and isOpen() is false.
    close();
    std::string bytes;
    if (plat::readBytes(path, bytes) != plat::FileStatus::Ok) return false;
    load(bytes);
    return true;
}

void Reader::load(const std::string& bytes) {
    lines_.clear();
    const std::string text = plat::textFileToUtf8(bytes);

    size_t start = 0;
    // With "<=" an empty text still makes one pass, and a text ending in a line feed gets one last
    // empty line; both are skipped below. The loop ends because start moves to text.size() + 1
    // after the last line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();

        size_t p = skipBlanks(line, 0);
        if (p >= line.size() || line[p] == ';') continue;
        if (line[p] == '[') {
            // Without a closing bracket the rest of the line is the name. Blanks inside the
            // brackets stay part of it, so "[ a ]" is not found as "a".
            size_t close = line.find(']', p + 1);
            std::string name =
                line.substr(p + 1, close == std::string::npos ? std::string::npos : close - p - 1);
            lines_.push_back({true, name, std::string()});
            continue;
        }
        // Only the first "=" separates: "Pfad = a=b" gives the name "Pfad" and the value "a=b".
        size_t eq = line.find('=', p);
        Line key{false, std::string(), std::string()};
        // A line without "=" counts as a key with an empty value, so hasKey finds it and the
        // lookups do not use their default.
        if (eq == std::string::npos) {
            key.name = cutTrailingBlanks(line.substr(p));
        } else {
            key.name = cutTrailingBlanks(line.substr(p, eq - p));
            key.value = line.substr(skipBlanks(line, eq + 1));
        }
        lines_.push_back(std::move(key));
    }
    // Even an empty file counts as open, which readGroup tells apart from having no file.
    open_ = true;
    // Before any group is chosen, lookups see the keys ahead of the first group line.
    size_t to = 0;
    while (to < lines_.size() && !lines_[to].group) ++to;
    // Also replaces the index of the previous content, whose positions no longer fit lines_.
    chooseKeys(0, to);
}

void Reader::close() {
    lines_.clear();
    chooseKeys(0, 0);
    open_ = false;
}

// Every change of lines_ must be followed by a call of this, since from_, to_ and index_ are
// positions in that list. An empty index_ tells find to search line by line; 17 or more keys
// always leave it filled.
void Reader::chooseKeys(size_t from, size_t to) {
    from_ = from;
    to_ = to;
    index_.clear();
    // A few keys are found as fast one after the other.
    if (to - from <= 16) return;
    index_.reserve(to - from);
    // emplace leaves an existing entry alone, so a repeated key keeps its first line, just as the
    // search line by line would find it.
    for (size_t i = from; i < to; ++i) index_.emplace(plat::toLowerAscii(lines_[i].name), i);
}

bool Reader::hasGroup(const std::string& name) const {
    for (const Line& l : lines_)
        if (l.group && plat::equalsIgnoreCase(l.name, name)) return true;
    return false;
}

// Only the first group of that name is used; keys under a second group line with the same name are
// not reached.
bool Reader::selectGroup(const std::string& name) {
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].group && plat::equalsIgnoreCase(lines_[i].name, name)) {
            size_t to = i + 1;
            while (to < lines_.size() && !lines_[to].group) ++to;
            chooseKeys(i + 1, to);
            return true;
        }
    }
    // Without this, the keys of the group chosen before would answer for the missing one.
    chooseKeys(0, 0);
    return false;
}

// The pointer leads into lines_ and holds only until the next load or close.
const Reader::Line* Reader::find(const std::string& key) const {
    if (!index_.empty()) {
        const auto it = index_.find(plat::toLowerAscii(key));
        return it == index_.end() ? nullptr : &lines_[it->second];
    }
    for (size_t i = from_; i < to_; ++i)
        if (plat::equalsIgnoreCase(lines_[i].name, key)) return &lines_[i];
    return nullptr;
}

bool Reader::hasKey(const std::string& key) const {
    return find(key) != nullptr;
}

// The default stands in for a missing key only. A key that is present with an empty value gives 0,
// whatever `def` is.
int64_t Reader::readInt(const std::string& key, int64_t def) const {
    const Line* l = find(key);
    return l ? plat::parseIntPrefix(l->value) : def;
}

double Reader::readFloat(const std::string& key, double def) const {
    const Line* l = find(key);
    return l ? plat::parseDoublePrefix(l->value) : def;
}

// A key present with an empty value gives an empty text, not the default.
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

// Blanks at either end of the value do not survive a round trip: load skips the leading ones and
// readText cuts the trailing ones.
void Writer::keyText(const std::string& name, const std::string& value) {
    lines_.push_back(name + " = " + value);
}

bool Writer::save(const std::string& path) const {
    // cp1252, which every reader of the suite and of other programs takes; a value cp1252
    // cannot hold (a folder "Łódź" picked in a requester) would become "?" there, so such a
    // file is written whole as UTF-8 behind the byte-order mark, which every reader takes too.
    const bool cp1252 =
        std::all_of(lines_.begin(), lines_.end(), [](const std::string& l) { return plat::cp1252Holds(l); });
    if (cp1252) return plat::writeLines(path, lines_) == plat::FileStatus::Ok;
    // The stored lines carry no line ends, so CRLF is added here by hand.
    std::string bytes = plat::kUtf8Bom;
    for (const std::string& l : lines_) bytes += l + "\r\n";
    return plat::writeBytes(path, bytes) == plat::FileStatus::Ok;
}

// Returns the group itself so that calls can be chained; the new key is then the last one, which
// leftOutWhenEmpty and writtenWhen change.
Group& Group::add(Key k) {
    keys_.push_back(std::move(k));
    return *this;
}

// The variable's type is lost in the void pointer, so `kind` must name exactly that type:
// readGroup and writeGroup cast back by it alone.
Group& Group::addNumber(std::string name, Kind kind, void* value, int64_t def) {
    Key k(std::move(name), kind, value);
    k.def = def;
    return add(std::move(k));
}

Group& Group::key(std::string name, int8_t& value, int64_t def) {
    return addNumber(std::move(name), Kind::I8, &value, def);
}
Group& Group::key(std::string name, int16_t& value, int64_t def) {
    return addNumber(std::move(name), Kind::I16, &value, def);
}
// Atomics need kinds of their own because they are reached through store and load, not as plain
// integers.
Group& Group::key(std::string name, std::atomic<int8_t>& value, int64_t def) {
    return addNumber(std::move(name), Kind::AtomicI8, &value, def);
}
Group& Group::key(std::string name, std::atomic<int16_t>& value, int64_t def) {
    return addNumber(std::move(name), Kind::AtomicI16, &value, def);
}
Group& Group::key(std::string name, std::atomic<int32_t>& value, int64_t def) {
    return addNumber(std::move(name), Kind::AtomicI32, &value, def);
}
Group& Group::key(std::string name, int32_t& value, int64_t def) {
    return addNumber(std::move(name), Kind::I32, &value, def);
}
Group& Group::key(std::string name, float& value, double def) {
    Key k(std::move(name), Kind::Float, &value);
    k.floatDef = def;
    return add(std::move(k));
}
Group& Group::key(std::string name, std::string& value, std::string def) {
    Key k(std::move(name), Kind::Text, &value);
    k.textDef = std::move(def);
    return add(std::move(k));
}
Group& Group::flag(std::string name, int8_t& value, int64_t def) {
    return addNumber(std::move(name), Kind::Flag, &value, def);
}
Group& Group::roundedFraction(std::string name, int32_t& value, double def) {
    Key k(std::move(name), Kind::RoundedFraction, &value);
    k.floatDef = def;
    return add(std::move(k));
}
// The function is only stored here and called by readGroup when this key's turn comes. A key it
// depends on must therefore be added earlier in the table.
Group& Group::derived(std::string name, int8_t& value, std::function<int64_t()> def) {
    Key k(std::move(name), Kind::I8, &value);
    k.derivedDef = std::move(def);
    return add(std::move(k));
}
// The key has no name of its own, since its entries are named by their numbers.
Group& Group::textList(std::vector<std::string>& list, int max) {
    Key k(std::string(), Kind::TextList, &list);
    k.listMax = max;
    return add(std::move(k));
}

// Needs a key added before it. Fractions are written regardless of this mark, and text lists skip
// their empty entries anyway.
Group& Group::leftOutWhenEmpty() {
    keys_.back().leftOutWhenEmpty = true;
    return *this;
}
// Keeps the address, so the condition is judged at each writing and its variable must live as long
// as the table. Reading ignores it.
Group& Group::writtenWhen(const int8_t& condition) {
    keys_.back().writtenWhen = &condition;
    return *this;
}
// Holds for the whole group, unlike the two marks above, so its place in the chain does not
// matter.
Group& Group::keptWhenAbsent() {
    keptWhenAbsent_ = true;
    return *this;
}
Group& Group::keptWithoutFile() {
    keptWithoutFile_ = true;
    return *this;
}

bool readGroup(Reader& r, const Group& g) {
    const bool present = r.selectGroup(g.name_);
    // Two cases of a missing group are told apart: an open file without it asks keptWhenAbsent_,
    // no open file asks keptWithoutFile_. If the mark in question is not set, the loop runs over
    // an empty range and gives the variables their defaults.
    if (!present && (r.isOpen() ? g.keptWhenAbsent_ : g.keptWithoutFile_)) return false;
    using Kind = Group::Kind;
    for (const Group::Key& k : g.keys_) {
        // Worked out inside the loop, after the keys before it have been stored, so a derived
        // default sees their new values.
        const int64_t def = k.derivedDef ? k.derivedDef() : k.def;
        switch (k.kind) {
            case Kind::I8:
                *static_cast<int8_t*>(k.value) = r.readI8(k.name, def);
                break;
            case Kind::I16:
                *static_cast<int16_t*>(k.value) = r.readI16(k.name, def);
                break;
            case Kind::AtomicI8:
                static_cast<std::atomic<int8_t>*>(k.value)->store(r.readI8(k.name, def));
                break;
            case Kind::AtomicI16:
                static_cast<std::atomic<int16_t>*>(k.value)->store(r.readI16(k.name, def));
                break;
            case Kind::I32:
                *static_cast<int32_t*>(k.value) = r.readI32(k.name, def);
                break;
            case Kind::AtomicI32:
                static_cast<std::atomic<int32_t>*>(k.value)->store(r.readI32(k.name, def));
                break;
            case Kind::Float:
                *static_cast<float*>(k.value) = static_cast<float>(r.readFloat(k.name, k.floatDef));
                break;
            case Kind::Text:
                *static_cast<std::string*>(k.value) = r.readText(k.name, k.textDef);
                break;
            case Kind::Flag:
                *static_cast<int8_t*>(k.value) = r.readI8(k.name, def) != 0 ? 1 : 0;
                break;
            // llround takes halves away from zero: "2.5" becomes 3 and "-2.5" becomes -3. The
            // default is rounded the same way.
            case Kind::RoundedFraction:
                *static_cast<int32_t*>(k.value) =
                    cutI32(static_cast<int64_t>(std::llround(r.readFloat(k.name, k.floatDef))));
                break;
            // Entries are appended and the list is not cleared, so a caller reading anew must
            // empty it first. Gaps close up: with only keys "1" and "3" present, their values land
            // at positions 0 and 1.
            case Kind::TextList: {
                auto& list = *static_cast<std::vector<std::string>*>(k.value);
                for (int n = 1; n <= k.listMax; ++n) {
                    std::string v = plat::trimBlanks(r.readText(std::to_string(n), ""));
                    if (!v.empty()) list.push_back(std::move(v));
                }
                break;
            }
        }
    }
    return present;
}

namespace {

// A 0 that was left out comes back as the key's default, so the mark suits keys whose default is
// 0.
void writeNumber(Writer& w, const std::string& name, int64_t value, bool leftOutWhenEmpty) {
    if (!leftOutWhenEmpty || value != 0) w.key(name, value);
}

}  // namespace

void writeGroup(Writer& w, const Group& g) {
    using Kind = Group::Kind;
    w.group(g.name_);
    for (const Group::Key& k : g.keys_) {
        // A key skipped here is missing from the new file, and the next reading gives it its
        // default.
        if (k.writtenWhen && *k.writtenWhen == 0) continue;
        switch (k.kind) {
            case Kind::I8:
            case Kind::Flag:
                writeNumber(w, k.name, *static_cast<const int8_t*>(k.value), k.leftOutWhenEmpty);
                break;
            case Kind::I16:
                writeNumber(w, k.name, *static_cast<const int16_t*>(k.value), k.leftOutWhenEmpty);
                break;
            case Kind::AtomicI8:
                writeNumber(w, k.name, static_cast<const std::atomic<int8_t>*>(k.value)->load(),
                            k.leftOutWhenEmpty);
                break;
            case Kind::AtomicI16:
                writeNumber(w, k.name, static_cast<const std::atomic<int16_t>*>(k.value)->load(),
                            k.leftOutWhenEmpty);
                break;
            case Kind::I32:
                writeNumber(w, k.name, *static_cast<const int32_t*>(k.value), k.leftOutWhenEmpty);
                break;
            case Kind::AtomicI32:
                writeNumber(w, k.name, static_cast<const std::atomic<int32_t>*>(k.value)->load(),
                            k.leftOutWhenEmpty);
                break;
            case Kind::Float:
                w.keyFloat(k.name, *static_cast<const float*>(k.value));
                break;
            case Kind::RoundedFraction:
                // The whole number is widened to a fraction, so 7 is written as "7.000000".
                w.keyFloat(k.name, *static_cast<const int32_t*>(k.value));
                break;
            case Kind::Text: {
                const auto& text = *static_cast<const std::string*>(k.value);
                if (!k.leftOutWhenEmpty || !text.empty()) w.keyText(k.name, text);
                break;
            }
            case Kind::TextList: {
                const auto& list = *static_cast<const std::vector<std::string>*>(k.value);
                // Numbers follow the position in the list, so {"a", "", "c"} writes "1 = a" and "3
                // = c". Entries beyond listMax are not written.
                for (size_t n = 0; n < list.size() && n < static_cast<size_t>(k.listMax); ++n)
                    if (!list[n].empty()) w.keyText(std::to_string(n + 1), list[n]);
                break;
            }
        }
    }
    // Gives a line "; " that sets the groups apart; load skips it.
    w.comment("");
}

std::string formatFloat(double value) {
    // Values that are not finite have no decimal digits, so they leave as words before
    // formatFraction is reached.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "+Infinity" : "-Infinity";
    // Always with a point: a Qt program runs with the user's LC_NUMERIC, and "%f" would
    // write "10,000000" under a German locale, which reads back as 10.
    return plat::formatFraction(value);
}

}  // namespace prefs
