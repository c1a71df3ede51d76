// Which text numbers a program's code can show, and whether its language files hold them.
//
// The collector reads the program's sources (comments and string contents blanked out) and
// gathers every number that reaches one of the program's text functions:
//  - literal calls, "t(12)", with choices "t(on ? 220 : 221)" taken both ways;
//  - named constants, "t(kTextSaved)" with "constexpr int kTextSaved = 17;" anywhere in the sources;
//  - loop variables, "for (int n = 702; n <= 710; ++n) t(n)" and "for (int n : {411, 233}) t(n)";
//  - the numbers held in the tables the test names (TextTable), row by row and field by field.
// Any other argument ("t(row.caption)") is an indirect use: the test must name each one
// (IndirectUse), saying which table or caller feeds it, so that a new table cannot slip past.
//
// Typical use in a program's test:
//   langtest::TextScan scan;
//   scan.sources = {"desk", "layout/pages.cpp"};
//   scan.functions = {{"languageFileText"}, {"t", 0, {"desk/locos/controller_windows.cpp"}}};
//   scan.tables = {{"desk/shell/menus.cpp", "kTooltips", {1}}};
//   scan.indirect = {{"desk/shell/menus.cpp", "t.text", "kTooltips"}};
//   const langtest::Collected used = langtest::collectTextNumbers(scan);
//   langtest::expectIndirectUsesNamed(used, scan);
//   langtest::expectTextsPresent(used, {"data/Zozuririd_V4.Lang_DE", "data/Zozuririd_V4.Lang_EN"});
//   langtest::expectSameNumbers("data/Zozuririd_V4.Lang_DE", "data/Zozuririd_V4.Lang_EN");
// Paths are relative to the source tree's root.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

namespace langtest {

// How a program reads its language file: "number,text" lines, or the settings form with the
// number in columns 1 to 3 and the text from column 5.
enum class FileForm { NumberComma, Columns };

// The texts of a language file (cp1252 bytes as they are) by number; lines without a number
// are left out. `path` is relative to the source root unless it starts with '/'.
std::map<int, std::string> readLanguageFile(const std::string& path, FileForm form = FileForm::NumberComma);
// True when the text holds something other than blanks.
bool hasText(const std::string& text);

// A function (or, with `subscript`, an array: "TextTabelle[12]") whose argument is a text
// number. `argument` counts from 0; `files`, when given, limits the name to sources whose path
// contains one of them (for short names such as "t" that mean a text only in some files).
// `offset` is added to the argument to give the number in the language file.
struct TextFunction {
    std::string name;
    int argument = 0;
    std::vector<std::string> files = {};
    bool subscript = false;
    int offset = 0;
};

// A table whose rows hold text numbers: the initializer that follows `name` in `file` (the
// first after the text `after` when given, for a name that several functions use).
// `fields` picks the fields of each braced row (from 0); empty takes every number of a flat
// list. Numbers of 0 and below mean "no text" everywhere and are skipped.
struct TextTable {
    std::string file;
    std::string name;
    std::vector<int> fields = {};
    std::string after = {};
    int offset = 0;
};

// A use whose argument the collector cannot read, accepted because `fedBy` (a table of the
// scan, the callers of a helper, a computed range) is covered otherwise. `expression` is the
// argument as written, blanks removed.
struct IndirectUse {
    std::string file;
    std::string expression;
    std::string fedBy;
};

// Numbers that the code computes (a base plus an offset) and the test gives by hand.
struct TextRange {
    int first = 0;
    int last = 0;
    std::string why;
};

struct TextScan {
    std::vector<std::string> sources;        // folders (recursively) or single files
    std::vector<std::string> excluded = {};  // paths containing one of these are not read
    std::vector<TextFunction> functions;
    std::vector<TextTable> tables = {};
    std::vector<IndirectUse> indirect = {};
    std::vector<TextRange> ranges = {};
};

struct Site {
    std::string file;
    int line = 0;
    std::string expression;
    std::string where() const { return file + ":" + std::to_string(line); }
};

struct Collected {
    std::map<int, std::string> numbers;  // number -> where it was first seen
    std::vector<Site> indirect;          // arguments that are not literal
    std::vector<std::string> problems;   // tables not found, table fields that are not numbers
};

Collected collectTextNumbers(const TextScan& scan);

// Each check reports its failures through GoogleTest, one line per fault.
// Every indirect use is named in scan.indirect, and every named one still exists.
void expectIndirectUsesNamed(const Collected& used, const TextScan& scan);
// Every collected number is present and not blank in each file (`allowedBlank` may be blank).
void expectTextsPresent(const Collected& used, const std::vector<std::string>& files,
                        FileForm form = FileForm::NumberComma, const std::set<int>& allowedBlank = {});
// Both files hold the same numbers.
void expectSameNumbers(const std::string& fileA, const std::string& fileB,
                       FileForm form = FileForm::NumberComma);

}  // namespace langtest
