// The preference file form every program of the suite reads and writes: group lines
// "[name]", key lines "name = value", comment lines "; text", cp1252 with CRLF (a file
// starting with the UTF-8 byte-order mark is read as UTF-8).
//
// Reading: group and key names match without regard to case; a key is looked up only in the
// group chosen last (from its line to the next group line) and the first match wins. A
// missing group or key gives the caller's default. Numbers are read up to the first
// character that does not belong to them; no digits give 0.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace prefs {

// The value read is cut to the width of the variable it goes into: an 8-bit value keeps the
// low byte, read as signed (300 -> 44), and so on.
inline int8_t cutI8(int64_t v) {
    return static_cast<int8_t>(static_cast<uint8_t>(v & 0xFF));
}
inline int16_t cutI16(int64_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}
inline int32_t cutI32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v & 0xFFFFFFFF));
}

class Reader {
  public:
    // Reads the whole file; false when it is missing or unreadable (every lookup then gives
    // its default).
    bool open(const std::string& path);
    // Takes the file's bytes directly (used by open and by tests).
    void load(const std::string& bytes);
    bool isOpen() const { return open_; }
    void close();

    // True when the file has a group of that name.
    bool hasGroup(const std::string& name) const;
    // Chooses the group the following lookups search; false (and an empty range) when the
    // file has no such group.
    bool selectGroup(const std::string& name);

    bool hasKey(const std::string& key) const;
    int64_t readInt(const std::string& key, int64_t def) const;
    double readFloat(const std::string& key, double def) const;
    // Text value with trailing blanks and tabs cut.
    std::string readText(const std::string& key, const std::string& def) const;

    int8_t readI8(const std::string& key, int64_t def) const { return cutI8(readInt(key, def)); }
    int16_t readI16(const std::string& key, int64_t def) const { return cutI16(readInt(key, def)); }
    int32_t readI32(const std::string& key, int64_t def) const { return cutI32(readInt(key, def)); }

  private:
    struct Line {
        bool group;         // group line, else key line
        std::string name;   // group name, or key name with trailing blanks cut
        std::string value;  // key value with leading blanks skipped
    };
    const Line* find(const std::string& key) const;

    std::vector<Line> lines_;
    size_t from_ = 0;  // the chosen group's key lines: [from_, to_)
    size_t to_ = 0;
    bool open_ = false;
};

// Builds a file in memory; save() replaces the file whole (temporary file and rename), so
// groups, keys and comments not written are gone afterwards.
class Writer {
  public:
    void comment(const std::string& text);                 // "; " + text
    void group(const std::string& name);                   // "[" + name + "]"
    void key(const std::string& name, int64_t value);      // decimal
    void keyFloat(const std::string& name, double value);  // six decimals
    void keyText(const std::string& name, const std::string& value);
    // False when the file cannot be written; the old file then stays as it was.
    bool save(const std::string& path) const;
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
};

// "%f" form with six decimals; infinities and NaN as the reader accepts them back.
std::string formatFloat(double value);

}  // namespace prefs
