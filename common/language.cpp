/*
 * Loads the texts of the chosen language into memory and hands them out by number. Sprache selects
 * the row of SprachDateiTabelle, whose columns name the program's and the setup's text files.
 * Reading the program file is split in two: readProgramLanguageFile only collects lines and
 * touches no text table, then takeProgramLanguageFile sets Sprache, fills the tables and switches
 * the toolkit's language. Setup texts have their own file with a fixed-width number, and
 * readLanguageTables serves callers that bring their own tables.
 */
#include "common/language.h"

#include <vector>

#include "layout/services.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/utf8_text.h"

std::string TextTabelle[kTextCount];
std::string MenueTextTabelle[kMenuTextCount];
std::string SetupTextTabelle[kSetupTextCount];
int8_t Sprache = 1;

// Rows are indexed by language. Rows 0 and 5 are empty, so language 0 and out-of-range values lead
// to an empty name, which the readers treat as a missing file.
std::string SprachDateiTabelle[6][3] = {
    {"", "", ""},
    {"Zozuririd_V4.Lang_DE", "Setup_V4.Lang_DE", ""},
    {"Zozuririd_V4.Lang_EN", "Setup_V4.Lang_EN", ""},
    {"Zozuririd_V4.Lang_IT", "Setup_V4.Lang_IT", ""},
    {"Zozuririd_V4.Lang_FR", "Setup_V4.Lang_FR", ""},
    {"", "", ""},
};

namespace {

// Counts lines whose number has no slot. The comma-format readers restart it at 0, while
// SetupSpracheLesenPr adds to the current count.
int skippedLines = 0;
const std::string kEmptyText;

int languageIndex(int language) {
    return (language >= 0 && language <= 5) ? language : 5;  // row 5 holds an empty name
}

int languageIndex() {
    return languageIndex(Sprache);
}

}  // namespace

ProgramLanguageFile readProgramLanguageFile(int8_t language) {
    ProgramLanguageFile f;
    f.language = language;
    // Runs at most twice. If the file of language 3 is missing, an error box appears and language
    // 1 is tried; if that fails too, a second box follows and the result has language 1 with found
    // false. Languages 0 and 1 give up after the first failure.
    for (;;) {
        const std::string& name = SprachDateiTabelle[languageIndex(f.language)][0];
        if (!name.empty() && plat::readLines(name, f.lines) == plat::FileStatus::Ok) {
            f.found = true;
            return f;
        }
        f.lines.clear();
        showErrorBox("Error", "Language file not found: " + name);
        if (f.language > 1 || f.language < 0) {
            f.language = 1;
            continue;
        }
        return f;
    }
}

void takeProgramLanguageFile(const ProgramLanguageFile& f) {
    // The language is taken over even when no file was found; the texts then stay as they were.
    Sprache = f.language;
    if (!f.found) return;
    skippedLines = 0;
    for (const std::string& line : f.lines) {
        size_t comma = line.find(',');
        int64_t number = 0;
        std::string text;
        // A line without a comma keeps number 0, so the whole line becomes text 0.
        if (comma == std::string::npos) {
            text = plat::utf8Left(line, 500);
        } else {
            number = plat::parseIntPrefix(line.substr(0, comma));
            text = plat::utf8Left(line.substr(comma + 1), 500);
        }
        // Numbers 0..800 index TextTabelle directly; menu texts follow from 801, so 805 lands in
        // MenueTextTabelle[4]. A number absent from the file leaves its old text in place.
        if (number >= 0 && number <= 800) {
            TextTabelle[number] = text;
        } else if (number > 800 && number - 801 < kMenuTextCount) {
            MenueTextTabelle[number - 801] = plat::trimBlanks(text);
        } else {
            ++skippedLines;  // no room in the tables
        }
    }
    toolkitLanguage();
}

int SpracheLesenPr() {
    takeProgramLanguageFile(readProgramLanguageFile(Sprache));
    return 0;
}

void toolkitLanguage() {
    // The codes stand in the same order as the rows of SprachDateiTabelle.
    static const char* const kToolkitCode[] = {"", "de", "en", "it", "fr", ""};
    plat::setToolkitLanguage(kToolkitCode[languageIndex()]);
}

bool languageFileInstalled(const std::string& name) {
    return !name.empty() && plat::fileExists(name);
}

// Requires the program file and each further file the row names; empty columns are passed over.
bool languageInstalled(int row) {
    if (row < 1 || row > 4 || !languageFileInstalled(SprachDateiTabelle[row][0])) return false;
    for (int column = 1; column < 3; ++column) {
        const std::string& name = SprachDateiTabelle[row][column];
        if (!name.empty() && !plat::fileExists(name)) return false;
    }
    return true;
}

bool readLanguageTables(const std::string& name, const std::vector<LanguageTable>& tables) {
    std::vector<std::string> lines;
    if (name.empty() || plat::readLines(name, lines) != plat::FileStatus::Ok) return false;
    skippedLines = 0;
    for (const std::string& line : lines) {
        const size_t comma = line.find(',');
        if (comma == std::string::npos) continue;
        const int64_t number = plat::parseIntPrefix(line.substr(0, comma));
        if (number <= 0) continue;
        const LanguageTable* table = nullptr;
        // The search does not stop at a hit, so where ranges overlap the last matching table gets
        // the text.
        for (const LanguageTable& t : tables)
            if (number >= t.first && number <= t.last) table = &t;
        if (!table || !table->texts) {
            ++skippedLines;  // no slot for it
            continue;
        }
        const std::string text = plat::utf8Left(line.substr(comma + 1), 500);
        // The offset is the number that belongs to element 0: with offset 801, number 805 goes to
        // element 4.
        table->texts[number - table->offset] = table->trim ? plat::trimBlanks(text) : text;
    }
    return true;
}

void SetupSpracheLesenPr() {
    const std::string& name = SprachDateiTabelle[languageIndex()][1];
    std::vector<std::string> lines;
    if (name.empty() || plat::readLines(name, lines) != plat::FileStatus::Ok) {
        showErrorBox("Error", "File   " + name + "   Not found!");
        return;
    }
    for (const std::string& line : lines) {
        // The number is taken from the first three characters and no comma is looked for. Unlike
        // the program file, a missing setup file does not fall back to language 1.
        int64_t number = plat::parseIntPrefix(plat::utf8Left(line, 3));
        if (number < 0 || number >= kSetupTextCount) {
            ++skippedLines;
            continue;
        }
        SetupTextTabelle[number] = plat::utf8Mid(line, 4, 200);
    }
}

// Reads the file anew on each call and leaves SetupTextTabelle alone. The first line with the
// number wins, whereas in SetupSpracheLesenPr a later duplicate overwrites an earlier one.
std::string settingsLanguageText(int number) {
    const std::string& name = SprachDateiTabelle[languageIndex()][1];
    std::vector<std::string> lines;
    if (name.empty() || plat::readLines(name, lines) != plat::FileStatus::Ok) return {};
    for (const std::string& line : lines)
        if (plat::parseIntPrefix(plat::utf8Left(line, 3)) == number) return plat::utf8Mid(line, 4, 200);
    return {};
}

std::string TextErsetzenPr(const std::string& text, const std::string& search, const std::string& replacement,
                           int8_t ignoreCase) {
    // An empty search would match at every position without advancing, and the loop would not end.
    if (search.empty()) return text;
    // Upper-casing ASCII letters keeps the byte length, so a position found in the copy is valid
    // in the original, from which the result is cut.
    const std::string hay = ignoreCase ? plat::toUpperAscii(text) : text;
    const std::string needle = ignoreCase ? plat::toUpperAscii(search) : search;
    std::string result;
    size_t pos = 0;
    for (;;) {
        size_t hit = hay.find(needle, pos);
        if (hit == std::string::npos) break;
        result += text.substr(pos, hit - pos);
        result += replacement;
        // The search resumes behind the hit, so replacements are not searched again: "aaa" with
        // "aa" replaced by "b" gives "ba".
        pos = hit + needle.size();
    }
    result += text.substr(pos);
    return result;
}

// Returns a reference into the table, so loading another language changes the text behind it.
// Numbers outside the table share one constant empty string.
const std::string& languageFileText(int number) {
    return (number >= 0 && number < kTextCount) ? TextTabelle[number] : kEmptyText;
}

const std::string& menueText(int number) {
    int i = number - 801;
    return (i >= 0 && i < kMenuTextCount) ? MenueTextTabelle[i] : kEmptyText;
}

int skippedLanguageLines() {
    return skippedLines;
}
