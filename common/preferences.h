// The common folder holds what every program links: preference files (this header), the shared
// and desk preferences, language files, window geometry, the shared settings window, icons,
// the message log, the dispatch tables, the loco-database codec, the interface table and settings, program
// services, help files, tooltips, the start notice and loco-picture decoding.
//
// The preference file form every program of the suite reads and writes: group lines
// "[name]", key lines "name = value", comment lines "; text", cp1252 with CRLF. A file
// starting with the UTF-8 byte-order mark is read as UTF-8, and a file holding a value that
// cp1252 cannot hold is written so.
//
// Reading: group and key names match without regard to case; a key is looked up only in the
// group chosen last (from its line to the next group line) and the first match wins. A
// missing group or key gives the caller's default. Numbers are read up to the first
// character that does not belong to them; no digits give 0.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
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
    // Makes lines [from, to) the keys the lookups search.
    void chooseKeys(size_t from, size_t to);

    std::vector<Line> lines_;
    size_t from_ = 0;  // the chosen group's key lines: [from_, to_)
    size_t to_ = 0;
    // A large group's keys by their lower-case name, each at its first line (a group read key
    // by key is otherwise searched through once per key).
    std::unordered_map<std::string, size_t> index_;
    bool open_ = false;
};

// Builds a file in memory; save() replaces the file whole (temporary file and rename), so
// groups, keys and comments not written are gone afterwards. The file is cp1252, or UTF-8
// behind the byte-order mark when a line holds a letter cp1252 cannot.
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

// One group of a preference file as a table of its keys, in the order they are written.
// The reader and the writer of a file walk the same tables, so each key's text, the
// variable it fills, its width (the variable's type) and its default are given once.
class Group {
  public:
    explicit Group(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    // Numbers and texts; `def` is what the reader passes when the key is missing.
    Group& key(std::string name, int8_t& value, int64_t def);
    Group& key(std::string name, int16_t& value, int64_t def);
    // Values that another thread also uses; stored like plain ones.
    Group& key(std::string name, std::atomic<int8_t>& value, int64_t def);
    Group& key(std::string name, std::atomic<int16_t>& value, int64_t def);
    Group& key(std::string name, std::atomic<int32_t>& value, int64_t def);
    Group& key(std::string name, int32_t& value, int64_t def);
    Group& key(std::string name, float& value, double def);
    Group& key(std::string name, std::string& value, std::string def);
    // An 8-bit value kept as 0 or 1: any number other than 0 reads as 1.
    Group& flag(std::string name, int8_t& value, int64_t def);
    // A whole number written as a fraction and read as one, rounded.
    Group& roundedFraction(std::string name, int32_t& value, double def);
    // An 8-bit value whose default is worked out when it is read (from a key read before it).
    Group& derived(std::string name, int8_t& value, std::function<int64_t()> def);
    // A list of texts as the keys "1" to "max": the reader appends each value that is not
    // blank (blanks cut), the writer writes the first `max` entries that are not empty under
    // their position.
    Group& textList(std::vector<std::string>& list, int max);

    // For the key added last (a whole number or a text): the writer leaves it out while it
    // is 0 or empty ...
    Group& leftOutWhenEmpty();
    // ... or writes it only while `condition` is not 0.
    Group& writtenWhen(const int8_t& condition);

    // The reader leaves the values as they are when the file has no such group ...
    Group& keptWhenAbsent();
    // ... or when there is no file at all (without these every key gets its default).
    Group& keptWithoutFile();

  private:
    friend bool readGroup(Reader&, const Group&);
    friend void writeGroup(Writer&, const Group&);
    enum class Kind : uint8_t {
        I8,
        AtomicI8,
        I16,
        AtomicI16,
        I32,
        AtomicI32,
        Float,
        Text,
        Flag,
        RoundedFraction,
        TextList
    };
    struct Key {
        Key(std::string n, Kind k, void* v) : name(std::move(n)), kind(k), value(v) {}
        std::string name;
        Kind kind;
        void* value;  // of the type the kind names; set only through the typed adders above
        int64_t def = 0;
        double floatDef = 0;
        std::string textDef;
        std::function<int64_t()> derivedDef;
        int listMax = 0;
        bool leftOutWhenEmpty = false;
        const int8_t* writtenWhen = nullptr;
    };
    Group& add(Key k);
    Group& addNumber(std::string name, Kind kind, void* value, int64_t def);

    std::string name_;
    std::vector<Key> keys_;
    bool keptWhenAbsent_ = false;
    bool keptWithoutFile_ = false;
};

// Reads the group's keys into their variables; returns whether the file has the group.
bool readGroup(Reader& r, const Group& g);
// Writes the group line, its keys and one empty comment line.
void writeGroup(Writer& w, const Group& g);

}  // namespace prefs
