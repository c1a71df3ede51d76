// Language files: every caption, menu text and message comes from a language file by
// number. A program language file has lines "number,text"; the settings language file has
// the number in columns 1-3 and the text from column 5.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kTextCount = 1001;      // texts 0..1000 (filled from numbers 0..800)
constexpr int kMenuTextCount = 201;   // menu texts: numbers 801..1001 at number - 801
constexpr int kSetupTextCount = 301;  // settings texts 0..300

extern std::string TextTabelle[kTextCount];
extern std::string MenueTextTabelle[kMenuTextCount];
extern std::string SetupTextTabelle[kSetupTextCount];

// Current language: 1 German, 2 English, 3 Italian, 4 French.
extern int8_t Sprache;

// Per language row 1..4: column 0 the program's language file, column 1 the settings
// language file. Rows 0 and 5 hold empty names. Set for the control desk; another program
// puts its own names into column 0.
extern std::string SprachDateiTabelle[6][3];

// Loads the program's language file of the current language into TextTabelle and
// MenueTextTabelle. A missing file shows "Language file not found: " + name and falls back
// to German (Sprache becomes 1); lines whose number lies outside the tables are skipped.
int SpracheLesenPr();
// SpracheLesenPr in two steps, so that a program can show the box of a missing file while its
// other threads run on and rewrite the tables only while they stand: the file of `language`
// read (a missing one reported, German tried instead), then taken into the tables.
struct ProgramLanguageFile {
    int8_t language = 1;  // the language the lines are of, Sprache once taken
    bool found = false;   // false: no file could be read, the tables stay as they are
    std::vector<std::string> lines;
};
ProgramLanguageFile readProgramLanguageFile(int8_t language);
void takeProgramLanguageFile(const ProgramLanguageFile& f);
// The toolkit's own texts (requester buttons, file and print dialogs) in the language of
// `Sprache`, as every program's language switch wants them.
void toolkitLanguage();
// True when language file `name` is installed: a program offers a language only then.
bool languageFileInstalled(const std::string& name);
// True when every file of language row `row` (1..4) of SprachDateiTabelle is installed: the
// program's own and those beside it (settings, commands), so that a switch finds them all.
bool languageInstalled(int row);
// A table that a program files its language texts into: numbers first..last go to
// texts[number - offset], with leading and trailing blanks removed when `trim`.
struct LanguageTable {
    int first = 0;
    int last = 0;
    std::string* texts = nullptr;
    int offset = 0;
    bool trim = false;
};
// Reads the "number,text" lines of language file `name` (texts of at most 500 characters)
// into the tables. A line without a comma, a number of 0 or below and a number that no table
// takes change nothing; texts whose lines are missing keep what they held. False when the
// file cannot be read (nothing changes then).
bool readLanguageTables(const std::string& name, const std::vector<LanguageTable>& tables);
// Loads the settings language file of the current language into SetupTextTabelle.
void SetupSpracheLesenPr();
// One text of the settings language file of the current language, read from the file without
// touching SetupTextTabelle; empty when the file or the line is missing.
std::string settingsLanguageText(int number);
// Settings text: what a field says when it refuses a character no file can store.
constexpr int kRefusedCharacterText = 230;
// Settings text: the answer logged for a question asked off the window thread, which is not shown.
constexpr int kNotAskedOffWindowThreadText = 231;

// Every occurrence of `search` in `text` replaced by `replacement`; with ignoreCase the search
// ignores letter case while the unreplaced parts keep theirs.
std::string TextErsetzenPr(const std::string& text, const std::string& search, const std::string& replacement,
                           int8_t ignoreCase);

// A language text by number; empty for numbers outside the table.
const std::string& languageFileText(int number);
// A menu text by language number (801..1001); empty outside.
const std::string& menueText(int number);

// Number of language-file lines skipped because their number lay outside the tables at the
// last load (for tests and the log).
int skippedLanguageLines();
