// Durmalet's language files, its preference file "LokDB_V3.pref" and the two decoder-system
// tables.
#include "common/language.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "common/preferences.h"
#include "loco_db/loco_db.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/text.h"

// Entry n holds the text with number n for 0..599. The selection tables that follow take the
// higher numbers, each less its block's start, as storeUiText deals them out.
std::string LokDbTextTabelle[kLokDbTextCount];
std::string AuswahlTabelle1005[101];
std::string AuswahlTabelle1246[21];
std::string AuswahlTabelle1009[51];
std::string AuswahlTabelle1011[51];
std::string ProgTextTabelle[kProgTextCount];
// The second index is a text column. DecoderTexteZerlegenPr sets columns 0, 1, 2 and 4 here and in
// CvTextTabelle, and only 0 to 2 in ParTextTabelle9 and ParTextTabelle3.
std::string ParTextTabelle[1025][5];
std::string ParTextTabelle9[1025][5];
std::string ParTextTabelle3[401][5];
std::string CvTextTabelle[1025][5];
DecoderSystemTabelleDaten DecoderSystemTabelle;
// decoderSystemStepsRead fills rows 0..9, columns 1..31.
uint8_t SystemFahrstufenTabelle[21][32];
std::string KcuBetriebsartTabelle[13];

MessEinstellungenDaten MessEinstellungen;

namespace {

// Indexed by the language number 1..4; entry 0 only pads the array so that no subtraction is
// needed.
const char* const kSuffix[] = {"DE", "DE", "EN", "IT", "FR"};
const char* const kPrefFile = "LokDB_V3.pref";
const char* const kDecoderFile1 = "LokDB_DecoderSystem_1.dat";
const char* const kDecoderFile2 = "LokDB_DecoderSystem_2.dat";

// A number outside 1..4 becomes 1, so the result can index kSuffix directly.
int languageSlot(int language) {
    return language >= 1 && language <= 4 ? language : 1;
}

void notFound(const std::string& text) {
    plat::messageRequester("Error", text, plat::MbOk | plat::MbIconError);
}

// A language-file line: the number before the first ",", the text from the sixth character.
bool splitLanguageLine(const std::string& line, int& number, std::string& text) {
    // A blank line leaves number and text as the line before set them, so callers must test the
    // result first.
    if (plat::trimBlanks(line).empty()) return false;
    // In code page 1252 a character is one byte, so offset 5 is the sixth character even after an
    // umlaut. "0012,Lok" gives number 12 and text "Lok".
    const std::string bytes = plat::utf8ToCp1252(line);
    // A number beyond 16 bits names no text: cut to them it would wrap onto one (2^16 + 1 onto 1).
    const int64_t n = plat::parseIntPrefix(bytes.substr(0, bytes.find(',')));
    // Both readers drop -1: storeUiText has no block for it, and the program texts start at 1.
    number = n >= INT16_MIN && n <= INT16_MAX ? static_cast<int>(n) : -1;
    // A line of five bytes or fewer yields an empty text, which still overwrites the stored entry.
    text = bytes.size() > 5 ? plat::cp1252ToUtf8(bytes.substr(5)) : std::string();
    return true;
}

// Splits at every comma and keeps empty fields, so positions stay fixed: "7,,x" gives "7", "" and
// "x". There is no quoting, so a text in such a line cannot contain a comma.
std::vector<std::string> fields(const std::string& text) {
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(',', from);
        out.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) return out;
        from = comma + 1;
    }
}

// Counts fields from 1. A field the line lacks reads as empty, so short lines need no check in the
// callers.
std::string field(const std::vector<std::string>& f, size_t k) {
    return k >= 1 && k <= f.size() ? f[k - 1] : std::string();
}

// Each block is shifted to start at 0: 705 goes to AuswahlTabelle1009[5]. Numbers in the gaps,
// such as 691..699, are dropped.
void storeUiText(int number, const std::string& text) {
    if (number >= 0 && number <= 599)
        LokDbTextTabelle[number] = text;
    else if (number >= 600 && number <= 679)
        AuswahlTabelle1005[number - 600] = text;
    else if (number >= 680 && number <= 690)
        AuswahlTabelle1246[number - 680] = text;
    else if (number >= 700 && number <= 750)
        AuswahlTabelle1009[number - 700] = text;
    else if (number >= 800 && number <= 850)
        AuswahlTabelle1011[number - 800] = text;
}

// Reading and writing both use this group, so key name and default cannot drift apart.
prefs::Group languageGroup() {
    return prefs::Group("Sprache").key("Sprache", Sprache, 1);
}

// The narrow settings go through the file wide: a hand-edited value their type cannot carry
// leaves the setting at its default instead of wrapping onto another one (257 onto bit 1).
struct WideSettings {
    int32_t bmAdresse, bit1, bit2, warmZeit, startFs, endFs, bus;
};

// Scale, radius and track length are tied to MessEinstellungen itself, the other seven to w. After
// a read those seven take effect only through takeWideSettings, and w has to outlive the use of
// the group.
prefs::Group measurementGroup(WideSettings& w) {
    MessEinstellungenDaten& m = MessEinstellungen;
    prefs::Group g("Messen");
    g.key("Maßstab", m.massstab, "")
        .key("Radius", m.radius, 0)
        .key("BM-Adr", w.bmAdresse, 0)
        .key("Bit1", w.bit1, 0)
        .key("Bit2", w.bit2, 0)
        .key("WarmZeit", w.warmZeit, 0)
        .key("StartFs", w.startFs, 0)
        .key("EndFs", w.endFs, 0)
        .key("Bus", w.bus, 0)
        .key("Strecke", m.strecke, 0);
    return g;
}

WideSettings wideSettings() {
    const MessEinstellungenDaten& m = MessEinstellungen;
    return {m.bmAdresse, m.bit1, m.bit2, m.warmZeit, m.startFs, m.endFs, m.bus};
}

void takeWideSettings(const WideSettings& w) {
    MessEinstellungenDaten& m = MessEinstellungen;
    // The target's own type sets the permitted range; a value outside it becomes 0, which is also
    // the default of these seven keys.
    auto narrow = [](int32_t v, auto& into) {
        using T = std::remove_reference_t<decltype(into)>;
        into = v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max() ? static_cast<T>(v)
                                                                                        : T{0};
    };
    narrow(w.bmAdresse, m.bmAdresse);
    narrow(w.bit1, m.bit1);
    narrow(w.bit2, m.bit2);
    narrow(w.warmZeit, m.warmZeit);
    narrow(w.startFs, m.startFs);
    narrow(w.endFs, m.endFs);
    // The bus is held to the int8_t range whatever the field's type: 200 becomes 0.
    int8_t bus = 0;
    narrow(w.bus, bus);
    m.bus = bus;
}

}  // namespace

std::string lokDbLanguageFile(int language) {
    return std::string("LokDB_V4.Lang_") + kSuffix[languageSlot(language)];
}

std::string lokDbProgLanguageFile(int language) {
    return std::string("LokDB_Prog_V4.Lang_") + kSuffix[languageSlot(language)];
}

// Unlike the file name functions, this does not fall back to language 1. The range test comes
// first because kSuffix is indexed with the raw number at the end.
bool lokDbLanguageInstalled(int language) {
    return language >= 1 && language <= 4 && languageFileInstalled(lokDbLanguageFile(language)) &&
           languageFileInstalled(lokDbProgLanguageFile(language)) &&
           languageFileInstalled(std::string("Setup_V4.Lang_") + kSuffix[language]);
}

// Returns a reference, so an unknown number needs an empty string that outlives the call.
const std::string& lokDbText(int number) {
    static const std::string none;
    return number >= 0 && number < kLokDbTextCount ? LokDbTextTabelle[number] : none;
}

// Must run before DecoderTexteZerlegenPr, which takes the program texts apart. Numbers a file does
// not name keep their earlier text.
void readLanguageTables() {
    std::vector<std::string> lines;
    const std::string ui = lokDbLanguageFile(Sprache);
    // Without the interface file the program texts are not read either, and all tables stay as
    // they were.
    if (plat::readLines(ui, lines) != plat::FileStatus::Ok) {
        notFound("Language file not found: " + ui);
        return;
    }
    int number;
    std::string text;
    for (const std::string& line : lines)
        if (splitLanguageLine(line, number, text)) storeUiText(number, text);
    toolkitLanguage();
    lines.clear();
    // A missing program text file is passed over without a message; ProgTextTabelle then keeps its
    // contents.
    if (plat::readLines(lokDbProgLanguageFile(Sprache), lines) == plat::FileStatus::Ok)
        for (const std::string& line : lines)
            if (splitLanguageLine(line, number, text) && number >= 1 && number <= 1100)
                ProgTextTabelle[number] = text;
}

// Only the low four bits count: 0x14 gives entry 4, "SX1+SX2+DCC". The values 13..15 lie beyond
// the table and give an empty name.
std::string kcuModeName(int value) {
    const int f = value & 0x0F;
    return f < 13 ? KcuBetriebsartTabelle[f] : std::string();
}

namespace {

// How many systems the last reading of the first decoder-system file named.
size_t decoderSystemsRead = 0;

}  // namespace

// Copies just the names of the last reading, at most ten; empty before the first reading and after
// a failed one.
std::vector<std::string> decoderSystemNames() {
    return std::vector<std::string>(DecoderSystemTabelle.name,
                                    DecoderSystemTabelle.name + decoderSystemsRead);
}

void DecoderSystemeLesenPr() {
    // Emptied first, as the loop below appends and a second reading would otherwise list every
    // system twice.
    if (plat::windowExists(20)) plat::clearGadgetItems(1003);
    std::vector<std::string> lines;
    // Reset before the file is tried, so that after a failure decoderSystemNames does not offer
    // names from an earlier reading.
    decoderSystemsRead = 0;
    if (plat::readLines(kDecoderFile1, lines) != plat::FileStatus::Ok) {
        notFound(std::string("Language file not found:   ") + kDecoderFile1 + "      ");
        return;
    }
    decoderSystemsRead = std::min<size_t>(10, lines.size());
    for (size_t s = 0; s < 10 && s < lines.size(); ++s) {
        const std::vector<std::string> f = fields(lines[s]);
        DecoderSystemTabelle.name[s] = field(f, 1);
        if (plat::gadgetExists(1003)) plat::addGadgetItem(1003, -1, DecoderSystemTabelle.name[s]);
        // Fields 2 to 4 of the line become columns 0 to 2.
        for (size_t c = 0; c < 3; ++c)
            DecoderSystemTabelle.zahl[s][c] = static_cast<int16_t>(plat::parseIntPrefix(field(f, c + 2)));
    }
}

void decoderSystemStepsRead() {
    std::vector<std::string> lines;
    if (plat::readLines(kDecoderFile2, lines) != plat::FileStatus::Ok) {
        notFound(std::string("Language file not found:   ") + kDecoderFile2 + "      ");
        return;
    }
    for (size_t s = 0; s < 10 && s < lines.size(); ++s) {
        const std::vector<std::string> f = fields(lines[s]);
        // Field k goes to column k - 1, so the step number is the column; field 1 is not read.
        // Only the low byte is kept: 300 would be stored as 44.
        for (size_t k = 2; k <= 32; ++k)
            SystemFahrstufenTabelle[s][k - 1] =
                static_cast<uint8_t>(plat::parseIntPrefix(field(f, k)) & 0xFF);
    }
}

// The index in ProgTextTabelle decides the target table, the number at the start of the entry the
// row. Entry 325 with "005,a,b,c,d" sets row 5 of ParTextTabelle: column 0 "d", 1 "a", 2 "b", 4
// "c".
void DecoderTexteZerlegenPr() {
    for (int i = 300; i <= 1100; ++i) {
        const std::string& entry = ProgTextTabelle[i];
        if (plat::trimBlanks(entry).empty()) continue;
        const int m = static_cast<int>(plat::parseIntPrefix(entry.substr(0, 3)));
        if (m < 1) continue;
        const std::vector<std::string> f = fields(entry);
        if (i >= 320 && i <= 427 && m <= 1024) {
            ParTextTabelle[m][0] = field(f, 5);
            ParTextTabelle[m][1] = field(f, 2);
            ParTextTabelle[m][2] = field(f, 3);
            ParTextTabelle[m][4] = field(f, 4);
        } else if (i >= 800 && i <= 865 && m <= 1024) {
            ParTextTabelle9[m][0] = field(f, 4);
            ParTextTabelle9[m][1] = field(f, 2);
            ParTextTabelle9[m][2] = field(f, 3);
        } else if (i >= 881 && i <= 947) {
            // The row is the whole first field here, bounded by the table's 401 rows.
            const int64_t row = plat::parseIntPrefix(field(f, 1));
            if (row < 0 || row > 400) continue;
            ParTextTabelle3[row][0] = field(f, 2);
            ParTextTabelle3[row][1] = field(f, 3);
            ParTextTabelle3[row][2] = field(f, 4);
        }
    }
    // Row 0 is accepted here, unlike above, and fields 2 and 3 change places: "029,a,b,c,d" sets
    // row 29 to column 0 "d", 1 "b", 2 "a", 4 "c".
    for (int j = 601; j <= 740; ++j) {
        const std::string& entry = ProgTextTabelle[j];
        if (plat::trimBlanks(entry).empty()) continue;
        const int64_t row = plat::parseIntPrefix(entry.substr(0, 3));
        if (row < 0 || row > 1024) continue;
        const std::vector<std::string> f = fields(entry);
        CvTextTabelle[row][0] = field(f, 5);
        CvTextTabelle[row][1] = field(f, 3);
        CvTextTabelle[row][2] = field(f, 2);
        CvTextTabelle[row][4] = field(f, 4);
    }
}

void fillKcuModes() {
    const std::pair<int, const char*> modes[] = {
        {0, "SX1"}, {2, "SX1+SX2"}, {4, "SX1+SX2+DCC"},    {5, "SX1+SX2+MM"},
        {6, "DCC"}, {7, "MM"},      {11, "SX1+SX2+DCC+MM"}};
    // Modes missing from the list, such as 1 or 3, thus give an empty name in kcuModeName.
    for (std::string& t : KcuBetriebsartTabelle) t.clear();
    for (const auto& m : modes) KcuBetriebsartTabelle[m.first] = m.second;
}

void EinstellungenLesenPr() {
    prefs::Reader r;
    // Without a preference file every setting keeps its present value.
    if (!r.open(kPrefFile)) return;
    prefs::readGroup(r, languageGroup());
    // The order matters: wide is filled, read into, then narrowed back into MessEinstellungen.
    WideSettings wide = wideSettings();
    prefs::readGroup(r, measurementGroup(wide));
    takeWideSettings(wide);
    // A stored language outside 1..4 would index past the language tables.
    if (Sprache < 1 || Sprache > 4) Sprache = 1;
}

void EinstellungenSchreibenPr() {
    prefs::Writer w;
    prefs::writeGroup(w, languageGroup());
    // The group writes the seven narrow settings from wide, so it must hold their current values
    // by then.
    WideSettings wide = wideSettings();
    prefs::writeGroup(w, measurementGroup(wide));
    w.save(kPrefFile);
}
