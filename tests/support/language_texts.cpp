#include "tests/support/language_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace langtest {
namespace {

namespace fs = std::filesystem;

std::string rootPath(const std::string& path) {
    return !path.empty() && path[0] == '/' ? path : std::string(RXV_SOURCE_DIR) + "/" + path;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The source with comments and the contents of string and character literals turned into
// blanks, newlines kept, so that neither a number in a comment nor a "(12)" in a text counts.
std::string codeOnly(const std::string& s) {
    std::string out = s;
    size_t i = 0;
    const auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < out.size(); ++k)
            if (out[k] != '\n') out[k] = ' ';
    };
    while (i < s.size()) {
        if (s.compare(i, 2, "//") == 0) {
            const size_t end = s.find('\n', i);
            blank(i, end == std::string::npos ? s.size() : end);
            i = end == std::string::npos ? s.size() : end;
        } else if (s.compare(i, 2, "/*") == 0) {
            const size_t end = s.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? s.size() : end + 2;
            blank(i, stop);
            i = stop;
        } else if (s[i] == 'R' && i + 1 < s.size() && s[i + 1] == '"' &&
                   (i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_'))) {
            const size_t open = s.find('(', i + 2);
            if (open == std::string::npos) break;
            const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
            const size_t end = s.find(close, open);
            const size_t stop = end == std::string::npos ? s.size() : end + close.size();
            blank(i + 2, stop - 1);
            i = stop;
        } else if (s[i] == '"' || s[i] == '\'') {
            const char quote = s[i];
            size_t k = i + 1;
            while (k < s.size() && s[k] != quote && s[k] != '\n') k += s[k] == '\\' ? 2 : 1;
            blank(i + 1, k);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

std::string noBlanks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    return out;
}

// Splits at the commas (or the character `sep`) that lie outside brackets of any kind.
std::vector<std::string> topLevelSplit(const std::string& s, char sep = ',') {
    std::vector<std::string> parts;
    int depth = 0;
    std::string cur;
    for (char c : s) {
        if (c == '(' || c == '{' || c == '[') ++depth;
        if (c == ')' || c == '}' || c == ']') --depth;
        if (c == sep && depth == 0) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!noBlanks(cur).empty() || !parts.empty()) parts.push_back(cur);
    return parts;
}

// The text between the bracket at `open` and its partner; npos in `end` when unbalanced.
std::string bracketed(const std::string& s, size_t open, size_t& end) {
    const char o = s[open], c = o == '(' ? ')' : o == '[' ? ']' : '}';
    int depth = 0;
    for (size_t i = open; i < s.size(); ++i) {
        if (s[i] == o) ++depth;
        if (s[i] == c && --depth == 0) {
            end = i;
            return s.substr(open + 1, i - open - 1);
        }
    }
    end = std::string::npos;
    return std::string();
}

int lineOf(const std::string& s, size_t pos) {
    return 1 + static_cast<int>(std::count(s.begin(), s.begin() + static_cast<long>(pos), '\n'));
}

bool wordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool spaceChar(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool digitChar(char c) {
    return c >= '0' && c <= '9';
}

// A cursor over `s` up to `end` that reads one fixed shape of code token by token, each step
// moving on only when it matched. Plain scanning: regular expressions over every source were
// most of the language-text tests' time in an instrumented build.
struct Reader {
    const std::string& s;
    size_t i;
    size_t end;
    Reader(const std::string& text, size_t at, size_t stop = std::string::npos)
        : s(text), i(at), end(std::min(stop, text.size())) {}

    bool more() const { return i < end; }
    char peek() const { return i < end ? s[i] : '\0'; }
    size_t spaces() {
        const size_t start = i;
        while (i < end && spaceChar(s[i])) ++i;
        return i - start;
    }
    bool character(char c) {
        if (i >= end || s[i] != c) return false;
        ++i;
        return true;
    }
    bool literal(const std::string& text) {
        if (end - i < text.size() || s.compare(i, text.size(), text) != 0) return false;
        i += text.size();
        return true;
    }
    // A literal followed by at least one blank, all taken; nothing taken otherwise.
    bool keyword(const std::string& text) {
        const size_t start = i;
        if (literal(text) && spaces() > 0) return true;
        i = start;
        return false;
    }
    // [A-Za-z_]\w*
    bool identifier(std::string* out = nullptr) {
        if (i >= end || !(std::isalpha(static_cast<unsigned char>(s[i])) || s[i] == '_')) return false;
        const size_t start = i;
        while (i < end && wordChar(s[i])) ++i;
        if (out) *out = s.substr(start, i - start);
        return true;
    }
    // -?\d+
    bool integer(std::string* out = nullptr) {
        const size_t start = i;
        character('-');
        const size_t digits = i;
        while (i < end && digitChar(s[i])) ++i;
        if (i == digits) {
            i = start;
            return false;
        }
        if (out) *out = s.substr(start, i - start);
        return true;
    }
    // The characters up to the next blank (or the end).
    std::string word() const {
        size_t k = i;
        while (k < end && !spaceChar(s[k])) ++k;
        return s.substr(i, k - i);
    }
};

// "int32_t" for prefix "int": the prefix, one or more digits, then "_t", nothing else.
bool sizedType(const std::string& t, const std::string& prefix) {
    if (t.compare(0, prefix.size(), prefix) != 0 || t.size() < prefix.size() + 3) return false;
    if (t.compare(t.size() - 2, 2, "_t") != 0) return false;
    return std::all_of(t.begin() + static_cast<long>(prefix.size()), t.end() - 2, digitChar);
}

// The whole of `e` is an integer.
bool isInteger(const std::string& e) {
    Reader r(e, 0);
    return r.integer() && !r.more();
}

// The whole of `e` is a name, maybe qualified ("Texts::kSaved"); `last` gets its last part.
bool isName(const std::string& e, std::string& last) {
    Reader r(e, 0);
    while (r.identifier(&last)) {
        if (!r.more()) return true;
        if (!r.literal("::")) return false;
    }
    return false;
}

// The whole of `e` is a name and then a bracketed part that closes at the end: "f(...)" or
// "Table[...]"; `name` gets the name.
bool isNameThen(const std::string& e, char open, std::string& name) {
    Reader r(e, 0);
    if (!r.identifier(&name) || !r.character(open)) return false;
    if (open == '(') return e.size() > r.i && e.back() == ')';
    return e.find(']', r.i) == e.size() - 1;
}

// The whole of `e` is "a+b" or "a-b", each side a number or a (qualified) name.
bool isSum(const std::string& e, std::string& a, char& op, std::string& b) {
    const auto operand = [&](size_t from, bool toEnd, size_t& stop) {
        size_t k = from;
        if (k < e.size() && (std::isalpha(static_cast<unsigned char>(e[k])) || e[k] == '_')) {
            while (k < e.size() && (wordChar(e[k]) || e[k] == ':')) ++k;
        } else {
            while (k < e.size() && digitChar(e[k])) ++k;
        }
        stop = k;
        return k > from && (!toEnd || k == e.size());
    };
    size_t split = 0, stop = 0;
    if (!operand(0, false, split) || split >= e.size() || (e[split] != '+' && e[split] != '-')) return false;
    if (!operand(split + 1, true, stop)) return false;
    a = e.substr(0, split);
    op = e[split];
    b = e.substr(split + 1);
    return true;
}

// The end of the name at `at` borders no other word character on its left.
bool startsWord(const std::string& s, size_t at, size_t from = 0) {
    return at == from || !wordChar(s[at - 1]);
}

struct SourceFile {
    std::string path;  // relative to the source root
    std::string code;  // codeOnly
};

class Collector {
  public:
    explicit Collector(const TextScan& scan) : scan_(scan) {
        for (const std::string& src : scan.sources) {
            const fs::path p = rootPath(src);
            if (fs::is_directory(p)) {
                for (const auto& e : fs::recursive_directory_iterator(p)) addFile(e.path());
            } else if (fs::exists(p)) {
                addFile(p);
            } else {
                result_.problems.push_back("source " + src + " not found");
            }
        }
        std::sort(files_.begin(), files_.end(),
                  [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
        files_.erase(std::unique(files_.begin(), files_.end(),
                                 [](const SourceFile& a, const SourceFile& b) { return a.path == b.path; }),
                     files_.end());
        gatherConstants();
    }

    Collected run() {
        for (const SourceFile& f : files_)
            for (const TextFunction& fn : scan_.functions)
                if (applies(fn, f.path)) scanCalls(f, fn);
        for (const TextTable& t : scan_.tables) scanTable(t);
        for (const TextRange& r : scan_.ranges)
            for (int n = r.first; n <= r.last; ++n) add(n, "range: " + r.why);
        return result_;
    }

  private:
    void addFile(const fs::path& p) {
        const std::string ext = p.extension().string();
        if (ext != ".cpp" && ext != ".h") return;
        const std::string rel = fs::relative(p, RXV_SOURCE_DIR).generic_string();
        for (const std::string& x : scan_.excluded)
            if (rel.find(x) != std::string::npos) return;
        files_.push_back({rel, codeOnly(readAll(p.string()))});
    }

    static bool applies(const TextFunction& fn, const std::string& path) {
        if (fn.files.empty()) return true;
        return std::any_of(fn.files.begin(), fn.files.end(),
                           [&](const std::string& f) { return path.find(f) != std::string::npos; });
    }

    // Named integer constants and enumerators of every file read; a name given several values
    // (in different files) stands for all of them.
    void gatherConstants() {
        for (const SourceFile& f : files_) {
            const std::string& code = f.code;
            // "constexpr int kName = 12;", "const static unsigned short kName{12};"
            for (size_t at = code.find("const"); at != std::string::npos;) {
                Reader r(code, at);
                std::string name, value;
                if (startsWord(code, at) && readConstant(r, name, value)) {
                    constants_[name].insert(std::stoi(value));
                    at = code.find("const", r.i);
                } else {
                    at = code.find("const", at + 1);
                }
            }
            for (size_t at = code.find("enum"); at != std::string::npos; at = code.find("enum", at + 4)) {
                if (!startsWord(code, at) || (at + 4 < code.size() && wordChar(code[at + 4]))) continue;
                const size_t open = code.find_first_of("{;", at + 4);
                if (open == std::string::npos || code[open] != '{') continue;
                const size_t close = code.find('}', open);
                if (close == std::string::npos) continue;
                const std::string body = code.substr(open + 1, close - open - 1);
                // "kName = 12" with the number ending at a word's end.
                for (size_t k = 0; k < body.size();) {
                    Reader r(body, k);
                    std::string name, value;
                    if (startsWord(body, k) && r.identifier(&name) && (r.spaces(), r.character('=')) &&
                        (r.spaces(), r.integer(&value)) && !(r.more() && wordChar(r.peek()))) {
                        constants_[name].insert(std::stoi(value));
                        k = r.i;
                    } else {
                        ++k;
                    }
                }
                at = close;
            }
        }
    }

    // A constant's declaration from "const" or "constexpr" on: its name and value.
    static bool readConstant(Reader& r, std::string& name, std::string& value) {
        static const std::set<std::string> types = {"int",      "short",    "long",    "int8_t",
                                                    "int16_t",  "int32_t",  "int64_t", "uint8_t",
                                                    "uint16_t", "uint32_t", "size_t"};
        if (!r.keyword("constexpr") && !r.keyword("const")) return false;
        r.keyword("static");
        r.keyword("unsigned");
        const std::string type = r.word();
        if (!types.count(type) && !sizedType(type, "std::int") && !sizedType(type, "std::uint")) return false;
        if (!r.keyword(type) || !r.identifier(&name)) return false;
        r.spaces();
        if (!r.character('=') && !r.character('{')) return false;
        r.spaces();
        if (!r.integer(&value)) return false;
        r.spaces();
        r.character('}');
        r.spaces();
        return r.character(';');
    }

    // The header of a counting loop over `name` from "for" on:
    // "for (int n = first; n <= last;" with `op` "<=" or "<".
    static bool readCountingLoop(Reader& r, const std::string& name, std::string& first, std::string& op,
                                 std::string& last) {
        const auto bound = [&](std::string& out) { return r.identifier(&out) || r.integer(&out); };
        if (!r.literal("for") || (r.spaces(), !r.character('('))) return false;
        r.spaces();
        const std::string type = r.word();
        if ((type != "int" && type != "auto" && type != "size_t") || !r.keyword(type)) return false;
        if (!r.literal(name) || (r.spaces(), !r.character('=')) || (r.spaces(), !bound(first))) return false;
        if ((r.spaces(), !r.character(';')) || (r.spaces(), !r.literal(name))) return false;
        r.spaces();
        if (r.literal("<="))
            op = "<=";
        else if (r.character('<'))
            op = "<";
        else
            return false;
        r.spaces();
        return bound(last) && (r.spaces(), r.character(';'));
    }

    // The header of a loop over a braced list from "for" on: "for (const int n : {411, 233})";
    // `items` gets what the braces hold.
    static bool readListLoop(Reader& r, const std::string& name, std::string& items) {
        if (!r.literal("for") || (r.spaces(), !r.character('('))) return false;
        r.spaces();
        r.keyword("const");
        if (!r.literal("int") && !r.literal("auto")) return false;
        r.spaces();
        r.character('&');
        r.spaces();
        if (!r.literal(name) || (r.spaces(), !r.character(':')) || (r.spaces(), !r.character('{')))
            return false;
        const size_t open = r.i;
        while (r.more() && r.peek() != '}') ++r.i;
        if (!r.character('}')) return false;
        items = r.s.substr(open, r.i - 1 - open);
        r.spaces();
        return r.character(')');
    }

    // The loop that gives `name` its values: the innermost loop over `name` whose header or
    // body holds `pos`, searched backwards within 6000 characters.
    bool loopValues(const std::string& code, size_t pos, const std::string& name, std::set<int>& out) const {
        const size_t from = pos > 6000 ? pos - 6000 : 0;
        // Where the statement of the loop starting at `at` ends.
        const auto scopeEnd = [&](size_t at) {
            size_t headerEnd = 0;
            bracketed(code, code.find('(', at), headerEnd);
            if (headerEnd == std::string::npos) return size_t(0);
            size_t k = code.find_first_not_of(" \t\r\n", headerEnd + 1);
            if (k == std::string::npos) return size_t(0);
            if (code[k] == '{') {
                size_t close = 0;
                bracketed(code, k, close);
                return close;
            }
            return code.find(';', k);
        };
        size_t best = std::string::npos;
        std::string first, op, last, items;
        bool chosenIsList = false;
        for (const bool isList : {false, true}) {
            // Loop headers that lie wholly before `pos`, each read from its end on.
            for (size_t at = code.find("for", from); at != std::string::npos && at < pos;) {
                Reader r(code, at, pos);
                std::string a, o, b, list;
                if (!(isList ? readListLoop(r, name, list) : readCountingLoop(r, name, a, o, b))) {
                    at = code.find("for", at + 1);
                    continue;
                }
                const size_t end = scopeEnd(at);
                if (end != std::string::npos && end >= pos && (best == std::string::npos || at > best)) {
                    best = at;
                    first = a;
                    op = o;
                    last = b;
                    items = list;
                    chosenIsList = isList;
                }
                at = code.find("for", r.i);
            }
        }
        if (best == std::string::npos) return false;
        if (chosenIsList) {
            for (const std::string& item : topLevelSplit(items)) {
                std::set<int> v;
                if (!evaluate(noBlanks(item), code, best, v)) return false;
                out.insert(v.begin(), v.end());
            }
            return true;
        }
        std::set<int> lo, hi;
        if (!evaluate(first, code, best, lo) || !evaluate(last, code, best, hi) || lo.size() != 1 ||
            hi.size() != 1)
            return false;
        const int top = *hi.begin() - (op == "<" ? 1 : 0);
        if (top - *lo.begin() > 2000) return false;
        for (int n = *lo.begin(); n <= top; ++n) out.insert(n);
        return true;
    }

    // The numbers an argument can stand for; false when it cannot be read.
    bool evaluate(std::string e, const std::string& code, size_t pos, std::set<int>& out) const {
        e = noBlanks(e);
        while (e.size() >= 2 && e.front() == '(') {
            size_t end = 0;
            bracketed(e, 0, end);
            if (end != e.size() - 1) break;
            e = e.substr(1, e.size() - 2);
        }
        if (e.empty()) return false;
        // A choice: both sides count.
        int depth = 0;
        for (size_t i = 0; i < e.size(); ++i) {
            const char c = e[i];
            if (c == '(' || c == '[' || c == '{') ++depth;
            if (c == ')' || c == ']' || c == '}') --depth;
            if (c == '?' && depth == 0) {
                int nested = 0;
                for (size_t k = i + 1; k < e.size(); ++k) {
                    const char d = e[k];
                    if (d == '(' || d == '[' || d == '{') ++depth;
                    if (d == ')' || d == ']' || d == '}') --depth;
                    if (depth != 0) continue;
                    if (d == '?') ++nested;
                    if (d == ':' && (k + 1 >= e.size() || e[k + 1] != ':') && (k == 0 || e[k - 1] != ':')) {
                        if (nested > 0) {
                            --nested;
                            continue;
                        }
                        return evaluate(e.substr(i + 1, k - i - 1), code, pos, out) &&
                               evaluate(e.substr(k + 1), code, pos, out);
                    }
                }
                return false;
            }
        }
        if (isInteger(e)) {
            out.insert(std::stoi(e));
            return true;
        }
        if (e.front() == '{' && e.back() == '}') {
            for (const std::string& item : topLevelSplit(e.substr(1, e.size() - 2)))
                if (!evaluate(item, code, pos, out)) return false;
            return true;
        }
        std::string name;
        if (isName(e, name)) {
            if (loopValues(code, pos, name, out)) return true;
            if (name == e && assignedValues(code, pos, e, out)) return true;
            const auto c = constants_.find(name);
            if (c == constants_.end()) return false;
            out.insert(c->second.begin(), c->second.end());
            return true;
        }
        // A call of a function of the sources that returns text numbers: every number it returns.
        if (isNameThen(e, '(', name) && returnedValues(name, out)) return true;
        // An element of a flat array of this file: every number it holds.
        if (isNameThen(e, '[', name)) return flatTable(code, name, out);
        std::string left, right;
        char op = 0;
        if (isSum(e, left, op, right)) {
            std::set<int> a, b;
            if (!evaluate(left, code, pos, a) || !evaluate(right, code, pos, b)) return false;
            for (int x : a)
                for (int y : b) out.insert(op == '+' ? x + y : x - y);
            return true;
        }
        return false;
    }

    // The values the function `name` returns, when its definition is among the sources and
    // every return statement can be read.
    bool returnedValues(const std::string& name, std::set<int>& out) const {
        if (++depth_ > 8) {
            --depth_;
            return false;
        }
        bool found = false, ok = true;
        std::set<int> values;
        for (const SourceFile& f : files_) {
            const size_t open = definitionBody(f.code, name);
            if (open == std::string::npos) continue;
            size_t end = 0;
            const std::string body = bracketed(f.code, open, end);
            if (end == std::string::npos) break;
            // Every "return value;" of the body.
            for (size_t at = body.find("return"); at != std::string::npos;) {
                Reader r(body, at + 6);
                const size_t blanks = r.spaces();
                const size_t semicolon = body.find(';', r.i);
                if (!startsWord(body, at) || blanks == 0 || semicolon == std::string::npos ||
                    (semicolon == r.i && blanks < 2)) {
                    at = body.find("return", at + 1);
                    continue;
                }
                // With nothing before the ';', the last of two blanks is the value.
                const size_t valueStart = semicolon == r.i ? r.i - 1 : r.i;
                found = true;
                if (!evaluate(body.substr(valueStart, semicolon - valueStart), f.code, open + 1 + at, values))
                    ok = false;
                at = body.find("return", semicolon + 1);
            }
            break;
        }
        --depth_;
        if (!found || !ok) return false;
        for (int v : values) out.insert(v);
        return true;
    }

    // The opening brace of the first definition of function `name` in `code` that returns an
    // integer: "int name(...) const {"; npos when there is none.
    static size_t definitionBody(const std::string& code, const std::string& name) {
        for (size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1)) {
            size_t typeEnd = at;
            while (typeEnd > 0 && spaceChar(code[typeEnd - 1])) --typeEnd;
            if (typeEnd == at) continue;
            size_t typeStart = typeEnd;
            while (typeStart > 0 && wordChar(code[typeStart - 1])) --typeStart;
            const std::string type = code.substr(typeStart, typeEnd - typeStart);
            if (type != "int" && type != "auto" && type != "short" && !sizedType(type, "int") &&
                !sizedType(type, "uint"))
                continue;
            Reader r(code, at + name.size());
            r.spaces();
            if (!r.character('(')) continue;
            while (r.more() && r.peek() != ';' && r.peek() != '{' && r.peek() != ')') ++r.i;
            if (!r.character(')')) continue;
            r.spaces();
            if (r.literal("const")) r.spaces();
            if (r.peek() == '{') return r.i;
        }
        return std::string::npos;
    }

    // A local variable given its values by assignments in the function that holds `pos` (from
    // the end of the function before it): every assigned value, when each can be read.
    bool assignedValues(const std::string& code, size_t pos, const std::string& name,
                        std::set<int>& out) const {
        const size_t start = code.rfind("\n}", pos);
        const size_t from = start == std::string::npos ? 0 : start;
        const std::string body = code.substr(from, pos - from);
        std::set<int> values;
        bool any = false;
        // Every "name = value;" that is no comparison.
        for (size_t at = body.find(name); at != std::string::npos;) {
            Reader r(body, at + name.size());
            r.spaces();
            const bool assigns = startsWord(body, at) && r.character('=');
            const size_t afterSign = r.i;
            r.spaces();
            // The value starts at its first character that is no blank, or, when that is '='
            // or ';', at the blank before it.
            size_t valueStart = npos_;
            if (r.more() && r.peek() != '=' && r.peek() != ';')
                valueStart = r.i;
            else if (r.i > afterSign)
                valueStart = r.i - 1;
            const size_t semicolon = valueStart == npos_ ? npos_ : body.find(';', valueStart + 1);
            if (!assigns || semicolon == npos_) {
                at = body.find(name, at + 1);
                continue;
            }
            const std::vector<std::string> parts =
                topLevelSplit(body.substr(valueStart, semicolon - valueStart));  // "int a = 0, b = 1;"
            if (parts.empty() || !evaluate(parts[0], code, pos, values)) return false;
            any = true;
            at = body.find(name, semicolon + 1);
        }
        if (!any) return false;
        for (int v : values) out.insert(v);
        return true;
    }

    // The numbers of array `name`'s initializer when it is a flat list of numbers.
    bool flatTable(const std::string& code, const std::string& name, std::set<int>& out) const {
        size_t open = npos_;
        // The first "name[...] = {".
        for (size_t at = code.find(name); at != std::string::npos && open == npos_;
             at = code.find(name, at + 1)) {
            Reader r(code, at + name.size());
            r.spaces();
            if (!startsWord(code, at) || !r.character('[')) continue;
            while (r.more() && r.peek() != ']') ++r.i;
            if (!r.character(']')) continue;
            r.spaces();
            r.character('=');
            r.spaces();
            if (r.peek() == '{') open = r.i;
        }
        if (open == npos_) return false;
        size_t end = 0;
        std::set<int> values;
        for (const std::string& item : topLevelSplit(bracketed(code, open, end))) {
            const std::string x = noBlanks(item);
            if (x.empty() || x.front() == '{' || !evaluate(x, code, open, values)) return false;
        }
        for (int v : values)
            if (v > 0) out.insert(v);
        return true;
    }

    void add(int n, const std::string& where) { result_.numbers.emplace(n, where); }

    // True when the name at `at` follows a type on its line: "std::string Texts[kCount]" declares.
    static bool declaredHere(const std::string& code, size_t at) {
        const size_t lineStart = code.rfind('\n', at);
        const std::string before = code.substr(lineStart == std::string::npos ? 0 : lineStart + 1,
                                               at - (lineStart == std::string::npos ? 0 : lineStart + 1) + 1);
        size_t k = before.size();
        while (k > 0 && spaceChar(before[k - 1])) --k;
        if (k > 0 && (before[k - 1] == '&' || before[k - 1] == '*')) --k;
        while (k > 0 && spaceChar(before[k - 1])) --k;
        for (const std::string type : {"std::string", "string", "extern", "static", "const", "int", "auto"}) {
            if (k < type.size() || before.compare(k - type.size(), type.size(), type) != 0) continue;
            const size_t start = k - type.size();
            if (start == 0 || spaceChar(before[start - 1]) || before[start - 1] == ';' ||
                before[start - 1] == '{' || before[start - 1] == '(')
                return true;
        }
        return false;
    }

    // The next call of `name` at or after `from`: the name not preceded by a word character, '.',
    // '>' or ':' (a character the previous call took does not count), then blanks and `open`.
    // Returns where the match starts (its preceding character, or 0 at the file's start) and sets
    // `bracket` to the opening bracket; npos when none is left. A hand search: a regular
    // expression tried at every position of every source was most of the collector's time.
    static size_t nextCall(const std::string& code, const std::string& name, char open, size_t from,
                           size_t& bracket) {
        const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        for (size_t at = code.find(name, from); at != std::string::npos; at = code.find(name, at + 1)) {
            if (at == 0 ? from != 0 : at - 1 < from) continue;
            const char before = at == 0 ? ' ' : code[at - 1];
            if (word(before) || before == '.' || before == '>' || before == ':') continue;
            size_t after = at + name.size();
            while (after < code.size() && std::isspace(static_cast<unsigned char>(code[after]))) ++after;
            if (after == code.size() || code[after] != open) continue;
            bracket = after;
            return at == 0 ? 0 : at - 1;
        }
        return std::string::npos;
    }

    // The whole of `raw` declares a parameter or variable of an integer type: "const int n",
    // "unsigned short &n = 3", "auto".
    static bool isDeclaration(const std::string& raw) {
        // After the type: an optional name (set off by a blank or '&'), then an optional
        // "= default" on one line.
        const auto rest = [&](size_t from) {
            const auto ending = [&](Reader r) {
                r.spaces();
                if (!r.more()) return true;
                if (!r.character('=')) return false;
                return raw.find_first_of("\n\r", r.i) == std::string::npos;
            };
            Reader r(raw, from);
            if (ending(r)) return true;
            const size_t blanks = r.spaces();
            const bool reference = r.character('&');
            r.spaces();
            return (blanks > 0 || reference) && r.identifier() && ending(r);
        };
        Reader r(raw, 0);
        r.spaces();
        r.keyword("const");
        r.keyword("unsigned");
        for (const std::string type : {"int", "short", "long", "size_t", "auto"}) {
            Reader t = r;
            if (t.literal(type) && rest(t.i)) return true;
        }
        // int\d+_t, uint\d+_t, std::int\d+_t: the prefix, digits, "_t".
        for (const std::string prefix : {"int", "uint", "std::int"}) {
            Reader t = r;
            if (!t.literal(prefix)) continue;
            const size_t digits = t.i;
            while (t.more() && digitChar(t.peek())) ++t.i;
            if (t.i > digits && t.literal("_t") && rest(t.i)) return true;
        }
        return false;
    }

    void scanCalls(const SourceFile& f, const TextFunction& fn) {
        const std::string& code = f.code;
        size_t open = 0;
        for (size_t at = nextCall(code, fn.name, fn.subscript ? '[' : '(', 0, open); at != std::string::npos;
             at = nextCall(code, fn.name, fn.subscript ? '[' : '(', open + 1, open)) {
            if (fn.subscript && declaredHere(code, at)) continue;
            size_t end = 0;
            const std::string inside = bracketed(code, open, end);
            if (end == std::string::npos) continue;
            const std::vector<std::string> args = topLevelSplit(inside);
            if (static_cast<int>(args.size()) <= fn.argument) continue;
            const std::string& raw = args[static_cast<size_t>(fn.argument)];
            const std::string arg = noBlanks(raw);
            // A declaration or definition names a type, not a value.
            if (arg.empty() || isDeclaration(raw)) continue;
            std::set<int> values;
            const int line = lineOf(code, open);
            if (evaluate(arg, code, open, values)) {
                for (int v : values)
                    if (v > 0) add(v + fn.offset, f.path + ":" + std::to_string(line));
            } else {
                result_.indirect.push_back({f.path, line, arg});
            }
        }
    }

    void scanTable(const TextTable& t) {
        const auto f =
            std::find_if(files_.begin(), files_.end(), [&](const SourceFile& s) { return s.path == t.file; });
        if (f == files_.end()) {
            result_.problems.push_back("table " + t.name + ": file " + t.file + " is not among the sources");
            return;
        }
        const std::string& code = f->code;
        const size_t from = t.after.empty() ? 0 : code.find(t.after);
        size_t open = npos_;
        // The first "name[...][...] = {" at or after `from`, the name a whole word.
        for (size_t at = from == npos_ ? npos_ : code.find(t.name, from); at != npos_ && open == npos_;
             at = code.find(t.name, at + 1)) {
            Reader r(code, at + t.name.size());
            if (!startsWord(code, at, from) || (r.more() && wordChar(r.peek()))) continue;
            r.spaces();
            bool closed = true;
            while (closed && r.character('[')) {
                while (r.more() && r.peek() != ']') ++r.i;
                closed = r.character(']');
                r.spaces();
            }
            if (!closed) continue;
            if (r.character('=')) r.spaces();
            if (r.peek() == '{') open = r.i;
        }
        if (open == npos_) {
            result_.problems.push_back("table " + t.name + " not found in " + t.file);
            return;
        }
        size_t end = 0;
        const std::string body = bracketed(f->code, open, end);
        const std::string where = t.file + ":" + std::to_string(lineOf(f->code, open)) + " " + t.name;
        int row = 0;
        for (const std::string& item : topLevelSplit(body)) {
            const std::string entry = noBlanks(item);
            if (entry.empty()) continue;
            ++row;
            std::vector<std::string> fields;
            if (entry.front() == '{') {
                size_t close = 0;
                fields = topLevelSplit(bracketed(entry, 0, close));
            } else {
                fields = {entry};
            }
            const std::vector<int> picked = t.fields.empty() ? std::vector<int>{0} : t.fields;
            for (int k : picked) {
                if (k >= static_cast<int>(fields.size())) {
                    result_.problems.push_back(where + " row " + std::to_string(row) + " has no field " +
                                               std::to_string(k));
                    continue;
                }
                std::string field = noBlanks(fields[static_cast<size_t>(k)]);
                std::set<int> values;
                if (!field.empty() && field.front() == '{') {
                    size_t close = 0;
                    for (const std::string& x : topLevelSplit(bracketed(field, 0, close)))
                        if (!evaluate(x, f->code, open, values))
                            result_.problems.push_back(where + " row " + std::to_string(row) + ": \"" + x +
                                                       "\" is not a number");
                } else if (!evaluate(field, f->code, open, values)) {
                    result_.problems.push_back(where + " row " + std::to_string(row) + ": \"" + field +
                                               "\" is not a number");
                }
                for (int v : values)
                    if (v > 0) add(v + t.offset, where);
            }
        }
    }

    static constexpr size_t npos_ = std::string::npos;
    const TextScan& scan_;
    std::vector<SourceFile> files_;
    std::map<std::string, std::set<int>> constants_;
    mutable int depth_ = 0;
    Collected result_;
};

}  // namespace

std::map<int, std::string> readLanguageFile(const std::string& path, FileForm form) {
    std::map<int, std::string> texts;
    std::ifstream in(rootPath(path), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string number, text;
        if (form == FileForm::Columns) {
            number = line.substr(0, std::min<size_t>(3, line.size()));
            text = line.size() > 4 ? line.substr(4) : std::string();
        } else {
            const size_t comma = line.find(',');
            if (comma == std::string::npos) continue;
            number = line.substr(0, comma);
            text = line.substr(comma + 1);
        }
        const std::string digits = noBlanks(number);
        if (digits.empty() ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        texts[std::stoi(digits)] = text;
    }
    return texts;
}

bool hasText(const std::string& text) {
    return text.find_first_not_of(" \t") != std::string::npos;
}

Collected collectTextNumbers(const TextScan& scan) {
    return Collector(scan).run();
}

void expectIndirectUsesNamed(const Collected& used, const TextScan& scan) {
    for (const std::string& p : used.problems) ADD_FAILURE() << p;
    std::vector<bool> seen(scan.indirect.size(), false);
    for (const Site& s : used.indirect) {
        bool named = false;
        for (size_t i = 0; i < scan.indirect.size(); ++i) {
            const IndirectUse& u = scan.indirect[i];
            if (s.file.find(u.file) != std::string::npos && noBlanks(u.expression) == s.expression) {
                named = true;
                seen[i] = true;
            }
        }
        if (!named)
            ADD_FAILURE() << s.where() << ": text number \"" << s.expression
                          << "\" comes from elsewhere: add its table (or its callers' numbers) to the test "
                             "and name the use";
    }
    for (size_t i = 0; i < scan.indirect.size(); ++i)
        if (!seen[i])
            ADD_FAILURE() << "named use \"" << scan.indirect[i].expression << "\" in "
                          << scan.indirect[i].file << " is no longer in the code";
}

void expectTextsPresent(const Collected& used, const std::vector<std::string>& files, FileForm form,
                        const std::set<int>& allowedBlank) {
    for (const std::string& file : files) {
        const std::map<int, std::string> texts = readLanguageFile(file, form);
        if (texts.empty()) {
            ADD_FAILURE() << file << " holds no texts";
            continue;
        }
        for (const auto& [n, where] : used.numbers) {
            const auto it = texts.find(n);
            if (it == texts.end())
                ADD_FAILURE() << file << ": text " << n << " is missing (used at " << where << ")";
            else if (!hasText(it->second) && !allowedBlank.count(n))
                ADD_FAILURE() << file << ": text " << n << " is blank (used at " << where << ")";
        }
    }
}

void expectSameNumbers(const std::string& fileA, const std::string& fileB, FileForm form) {
    const std::map<int, std::string> a = readLanguageFile(fileA, form), b = readLanguageFile(fileB, form);
    EXPECT_FALSE(a.empty()) << fileA;
    for (const auto& [n, text] : a)
        if (!b.count(n)) ADD_FAILURE() << fileB << " lacks text " << n << " of " << fileA;
    for (const auto& [n, text] : b)
        if (!a.count(n)) ADD_FAILURE() << fileA << " lacks text " << n << " of " << fileB;
}

}  // namespace langtest
