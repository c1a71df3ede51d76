#include "tests/support/language_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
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
        static const std::regex constant(
            R"(\b(?:constexpr|const)\s+(?:static\s+)?(?:unsigned\s+)?(?:int|short|long|int8_t|int16_t|int32_t|int64_t|uint8_t|uint16_t|uint32_t|size_t|std::int\d+_t|std::uint\d+_t)\s+([A-Za-z_]\w*)\s*(?:=|\{)\s*(-?\d+)\s*\}?\s*;)");
        static const std::regex enumerator(R"(\b([A-Za-z_]\w*)\s*=\s*(-?\d+)\b)");
        for (const SourceFile& f : files_) {
            for (auto it = std::sregex_iterator(f.code.begin(), f.code.end(), constant);
                 it != std::sregex_iterator(); ++it)
                constants_[(*it)[1]].insert(std::stoi((*it)[2]));
            // Enum bodies are found by hand: a regex over a long body recurses once per character
            // and runs out of stack in an instrumented build.
            const std::string& code = f.code;
            const auto wordChar = [&](size_t k) {
                return k < code.size() &&
                       (std::isalnum(static_cast<unsigned char>(code[k])) || code[k] == '_');
            };
            for (size_t at = code.find("enum"); at != std::string::npos; at = code.find("enum", at + 4)) {
                if ((at > 0 && wordChar(at - 1)) || wordChar(at + 4)) continue;
                const size_t open = code.find_first_of("{;", at + 4);
                if (open == std::string::npos || code[open] != '{') continue;
                const size_t close = code.find('}', open);
                if (close == std::string::npos) continue;
                const std::string body = code.substr(open + 1, close - open - 1);
                for (auto e = std::sregex_iterator(body.begin(), body.end(), enumerator);
                     e != std::sregex_iterator(); ++e)
                    constants_[(*e)[1]].insert(std::stoi((*e)[2]));
                at = close;
            }
        }
    }

    // The loop that gives `name` its values: the innermost loop over `name` whose header or
    // body holds `pos`, searched backwards within 6000 characters.
    bool loopValues(const std::string& code, size_t pos, const std::string& name, std::set<int>& out) const {
        const size_t from = pos > 6000 ? pos - 6000 : 0;
        const std::regex counting("for\\s*\\(\\s*(?:int|auto|size_t)\\s+" + name +
                                  R"(\s*=\s*([A-Za-z_]\w*|-?\d+)\s*;\s*)" + name +
                                  R"(\s*(<=|<)\s*([A-Za-z_]\w*|-?\d+)\s*;)");
        const std::regex listed("for\\s*\\(\\s*(?:const\\s+)?(?:int|auto)\\s*&?\\s*" + name +
                                R"(\s*:\s*\{([^}]*)\}\s*\))");
        const auto begin = code.begin() + static_cast<long>(from),
                   stop = code.begin() + static_cast<long>(pos);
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
        std::smatch chosen;
        bool chosenIsList = false;
        for (const bool isList : {false, true}) {
            const std::regex& re = isList ? listed : counting;
            for (auto it = std::sregex_iterator(begin, stop, re); it != std::sregex_iterator(); ++it) {
                const size_t at = from + static_cast<size_t>(it->position(0));
                const size_t end = scopeEnd(at);
                if (end == std::string::npos || end < pos) continue;
                if (best == std::string::npos || at > best) {
                    best = at;
                    chosen = *it;
                    chosenIsList = isList;
                }
            }
        }
        if (best == std::string::npos) return false;
        if (chosenIsList) {
            for (const std::string& item : topLevelSplit(chosen[1])) {
                std::set<int> v;
                if (!evaluate(noBlanks(item), code, best, v)) return false;
                out.insert(v.begin(), v.end());
            }
            return true;
        }
        std::set<int> lo, hi;
        if (!evaluate(chosen[1], code, best, lo) || !evaluate(chosen[3], code, best, hi) || lo.size() != 1 ||
            hi.size() != 1)
            return false;
        const int top = *hi.begin() - (chosen[2] == "<" ? 1 : 0);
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
        static const std::regex number(R"(-?\d+)");
        static const std::regex identifier(R"((?:[A-Za-z_]\w*::)*([A-Za-z_]\w*))");
        static const std::regex sum(R"(([A-Za-z_][\w:]*|\d+)([+-])(\d+|[A-Za-z_][\w:]*))");
        std::smatch m;
        if (std::regex_match(e, number)) {
            out.insert(std::stoi(e));
            return true;
        }
        if (e.front() == '{' && e.back() == '}') {
            for (const std::string& item : topLevelSplit(e.substr(1, e.size() - 2)))
                if (!evaluate(item, code, pos, out)) return false;
            return true;
        }
        if (std::regex_match(e, m, identifier)) {
            if (loopValues(code, pos, m[1], out)) return true;
            if (m[1] == e && assignedValues(code, pos, e, out)) return true;
            const auto c = constants_.find(m[1]);
            if (c == constants_.end()) return false;
            out.insert(c->second.begin(), c->second.end());
            return true;
        }
        // A call of a function of the sources that returns text numbers: every number it returns.
        static const std::regex call(R"(([A-Za-z_]\w*)\(.*\))");
        if (std::regex_match(e, m, call) && returnedValues(m[1], out)) return true;
        // An element of a flat array of this file: every number it holds.
        static const std::regex element(R"(([A-Za-z_]\w*)\[[^\]]*\])");
        if (std::regex_match(e, m, element)) return flatTable(code, m[1], out);
        if (std::regex_match(e, m, sum)) {
            std::set<int> a, b;
            if (!evaluate(m[1], code, pos, a) || !evaluate(m[3], code, pos, b)) return false;
            for (int x : a)
                for (int y : b) out.insert(m[2] == "+" ? x + y : x - y);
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
        const std::regex definition(R"(\b(?:int|int\d+_t|uint\d+_t|auto|short)\s+)" + name +
                                    R"(\s*\([^;{)]*\)\s*(?:const\s*)?\{)");
        bool found = false, ok = true;
        std::set<int> values;
        for (const SourceFile& f : files_) {
            std::smatch m;
            // A file without the name cannot define it: the search is spared there.
            if (f.code.find(name) == std::string::npos || !std::regex_search(f.code, m, definition)) continue;
            const size_t open = static_cast<size_t>(m.position(0) + m.length(0) - 1);
            size_t end = 0;
            const std::string body = bracketed(f.code, open, end);
            if (end == std::string::npos) break;
            static const std::regex ret(R"(\breturn\s+([^;]+);)");
            for (auto it = std::sregex_iterator(body.begin(), body.end(), ret); it != std::sregex_iterator();
                 ++it) {
                found = true;
                const size_t at = open + 1 + static_cast<size_t>(it->position(0));
                if (!evaluate((*it)[1], f.code, at, values)) ok = false;
            }
            break;
        }
        --depth_;
        if (!found || !ok) return false;
        for (int v : values) out.insert(v);
        return true;
    }

    // A local variable given its values by assignments in the function that holds `pos` (from
    // the end of the function before it): every assigned value, when each can be read.
    bool assignedValues(const std::string& code, size_t pos, const std::string& name,
                        std::set<int>& out) const {
        const size_t start = code.rfind("\n}", pos);
        const size_t from = start == std::string::npos ? 0 : start;
        const std::string body = code.substr(from, pos - from);
        const std::regex assignment("\\b" + name + R"(\s*=\s*([^=;][^;]*);)");
        std::set<int> values;
        bool any = false;
        for (auto it = std::sregex_iterator(body.begin(), body.end(), assignment);
             it != std::sregex_iterator(); ++it) {
            const std::vector<std::string> parts = topLevelSplit((*it)[1]);  // "int a = 0, b = 1;"
            if (parts.empty() || !evaluate(parts[0], code, pos, values)) return false;
            any = true;
        }
        if (!any) return false;
        for (int v : values) out.insert(v);
        return true;
    }

    // The numbers of array `name`'s initializer when it is a flat list of numbers.
    bool flatTable(const std::string& code, const std::string& name, std::set<int>& out) const {
        const std::regex start("\\b" + name + R"(\s*\[[^\]]*\]\s*=?\s*\{)");
        std::smatch m;
        if (!std::regex_search(code, m, start)) return false;
        const size_t open = static_cast<size_t>(m.position(0) + m.length(0) - 1);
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
        static const std::regex type(
            R"((^|[\s;{(])(std::string|string|extern|static|const|int|auto)\s*[&*]?\s*$)");
        return std::regex_search(before, type);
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
            static const std::regex declaration(
                R"(\s*(const\s+)?(unsigned\s+)?(int|short|long|int\d+_t|uint\d+_t|std::int\d+_t|size_t|auto)((\s+&?|\s*&)\s*[A-Za-z_]\w*)?\s*(=.*)?)");
            if (arg.empty() || std::regex_match(raw, declaration)) continue;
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
        const std::regex start("\\b" + t.name + R"(\b\s*(\[[^\]]*\]\s*)*(=\s*)?\{)");
        const size_t from = t.after.empty() ? 0 : f->code.find(t.after);
        std::smatch m;
        if (from == std::string::npos ||
            !std::regex_search(f->code.cbegin() + static_cast<long>(from), f->code.cend(), m, start)) {
            result_.problems.push_back("table " + t.name + " not found in " + t.file);
            return;
        }
        const size_t open = from + static_cast<size_t>(m.position(0) + m.length(0) - 1);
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
