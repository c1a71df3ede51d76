/*
 * Maps the state words of timetable commands to their meanings, and the editor's words in its
 * current language to the same table rows. timetableStateOf reads a word as the file holds it and
 * gives its meaning, while shownStateWord and stateWordOfText go from a row to the editor's word
 * and back. Both directions draw on one constant table, filtered by command number. The language
 * texts come from the caller through a function that takes a text number.
 */
#include "layout/timetable_states.h"

#include "layout/timetable_commands.h"
#include "platform/text.h"

namespace {

using S = TimetableState;

// The editor's language texts of the words (the timetable editor's language file).
constexpr int kTextFree = 193;
constexpr int kTextOccupied = 194;
constexpr int kTextReserved = 196;
constexpr int kTextStop = 199;
constexpr int kTextGo = 200;
constexpr int kTextSlow = 201;
constexpr int kTextShunt = 202;
constexpr int kTextStraight = 205;
constexpr int kTextDiverging = 206;
constexpr int kTextGreater = 212;
constexpr int kTextLess = 213;
constexpr int kTextAvailable = 335;
constexpr int kTextWait = 336;
constexpr int kTextTest = 337;

// The words the desk has always read; the turnout commands' "W" and "T" are read by their first
// letter, the counter test's by the first letter of "größer" and "kleiner".
const TimetableStateWord kWords[] = {
    {KommandoTesteBlock, "frei", S::BlockFree, kTextFree, false},
    {KommandoTesteBlock, "belegt", S::BlockOccupied, kTextOccupied, false},
    {KommandoTesteBlock, "angefordert", S::BlockRequested, kTextReserved, false},
    {KommandoTesteBlock, "verfügbar", S::BlockAvailable, kTextAvailable, false},
    {KommandoTesteSignal, "HP0", S::SignalHp0, kTextStop, false},
    {KommandoTesteSignal, "HP1", S::SignalHp1, kTextGo, false},
    {KommandoTesteSignal, "HP2", S::SignalHp2, kTextSlow, false},
    {KommandoTesteSignal, "SH1", S::SignalSh1, kTextShunt, false},
    {KommandoTesteSignal, "angefordert", S::SignalRequested, kTextReserved, false},
    {KommandoTesteWeiche, "gerade", S::TurnoutStraight, kTextStraight, false},
    {KommandoTesteWeiche, "rund", S::TurnoutDiverging, kTextDiverging, false},
    {KommandoTesteWeiche, "angefordert", S::TurnoutRequested, kTextReserved, false},
    {KommandoTesteZaehlerstand, "=", S::CounterEqual, 0, true},
    {KommandoTesteZaehlerstand, "größer", S::CounterGreater, kTextGreater, false},
    {KommandoTesteZaehlerstand, "kleiner", S::CounterLess, kTextLess, false},
    {KommandoWeicheGerade, "", S::SwitchOnly, 0, true},
    {KommandoWeicheGerade, "W", S::SwitchWait, kTextWait, false},
    {KommandoWeicheGerade, "T", S::SwitchTest, kTextTest, false},
    {KommandoWeicheRund, "", S::SwitchOnly, 0, true},
    {KommandoWeicheRund, "W", S::SwitchWait, kTextWait, false},
    {KommandoWeicheRund, "T", S::SwitchTest, kTextTest, false},
    {KommandoWeicheUmschalten, "", S::SwitchOnly, 0, true},
    {KommandoWeicheUmschalten, "W", S::SwitchWait, kTextWait, false},
    {KommandoWeicheUmschalten, "T", S::SwitchTest, kTextTest, false},
};

// Lower case of the letters cp1252 holds (umlauts and the other accented capitals included).
std::string lowerText(const std::string& utf8) {
    // In cp1252 each letter is one byte and the lower case of the ranges tested lies 0x20 higher:
    // Ö is 0xD6, ö is 0xF6. 0xD7 is left out because it is the multiplication sign; ß at 0xDF lies
    // above the range and stays.
    std::string b = plat::utf8ToCp1252(utf8);
    for (char& c : b) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) c = static_cast<char>(u + 0x20);
    }
    return plat::cp1252ToUtf8(b);
}

// Gives 0 for an empty text, which matches no word that has a letter. Only a to z are raised,
// enough for the first letters in the table: W, T, g and k.
char firstLetterUpper(const std::string& text) {
    if (text.empty()) return 0;
    const unsigned char c = static_cast<unsigned char>(text[0]);
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

}  // namespace

bool hasTimetableStateWords(int kommando) {
    for (const TimetableStateWord& w : kWords)
        if (w.kommando == kommando) return true;
    return false;
}

// The pointers lead into the constant table, so the caller must not free them. Table order is kept
// and sets the order of the choice list and the help line; a command without rows gives an empty
// list.
std::vector<const TimetableStateWord*> timetableStateWords(int kommando) {
    std::vector<const TimetableStateWord*> rows;
    for (const TimetableStateWord& w : kWords)
        if (w.kommando == kommando) rows.push_back(&w);
    return rows;
}

StateReading timetableStateReading(int kommando) {
    switch (kommando) {
        case KommandoTesteBlock:
            return StateReading::Lowercase;
        case KommandoTesteZaehlerstand:
        case KommandoWeicheGerade:
        case KommandoWeicheRund:
        case KommandoWeicheUmschalten:
            return StateReading::FirstLetter;
        // The signal and turnout tests come here, so "hp0" is not read as HP0; so do commands
        // without rows.
        default:
            return StateReading::Exact;
    }
}

TimetableState timetableStateOf(int kommando, const std::string& text) {
    const StateReading how = timetableStateReading(kommando);
    // Only the block test folds case: "Belegt" becomes "belegt". Its words in the table therefore
    // have to be in lower case, or they would never match.
    const std::string lowered = how == StateReading::Lowercase ? lowerText(text) : text;
    TimetableState otherwise = TimetableState::None;
    for (const TimetableStateWord* w : timetableStateWords(kommando)) {
        if (how == StateReading::FirstLetter) {
            // The fallback row is remembered, not returned, because it comes first in its group:
            // returning "=" at once would hide "größer" and "kleiner". For command 90, "warten"
            // gives SwitchWait, while an empty text or "x" ends as SwitchOnly.
            if (w->otherwise) {
                otherwise = w->meaning;
                continue;
            }
            if (firstLetterUpper(text) == firstLetterUpper(w->word)) return w->meaning;
        } else if (lowered == w->word) {
            return w->meaning;
        }
    }
    return otherwise;
}

std::string shownStateWord(const TimetableStateWord& row, const std::function<std::string(int)>& text) {
    // Rows without a language text, "=" and the empty word, are shown as the file has them, and
    // the text function is not called.
    if (row.editorText == 0) return row.word;
    const std::string t = plat::trimBlanks(text(row.editorText));
    // The signal aspects are shown as their texts stand; every other word in lower case.
    const bool aspect = row.meaning >= S::SignalHp0 && row.meaning <= S::SignalSh1;
    // The range test needs the meanings SignalHp0 to SignalSh1 to stay together in the enum, with
    // no other meaning between them.
    return aspect ? t : lowerText(t);
}

// Shown words are tried for every row before file words, and first letters come last, so an exact
// match wins over a looser one. Case is ignored throughout, even for signals. Unlike
// timetableStateOf, an unknown text does not fall back to the otherwise row: "x" for command 90
// gives null here, while an empty text finds the SwitchOnly row.
const TimetableStateWord* stateWordOfText(int kommando, const std::string& given,
                                          const std::function<std::string(int)>& text) {
    const std::string g = lowerText(plat::trimBlanks(given));
    for (const TimetableStateWord* w : timetableStateWords(kommando))
        if (g == lowerText(shownStateWord(*w, text))) return w;
    // A file word, as a timetable read from a file or written in another language holds it.
    for (const TimetableStateWord* w : timetableStateWords(kommando))
        if (g == lowerText(w->word)) return w;
    // A command read by its first letter names a state by any word with that letter, as the
    // desk reads it: "warten" of an imported old timetable, or "G" of the old help line.
    if (timetableStateReading(kommando) == StateReading::FirstLetter && !g.empty())
        for (const TimetableStateWord* w : timetableStateWords(kommando))
            if (!w->otherwise && firstLetterUpper(g) == firstLetterUpper(w->word)) return w;
    return nullptr;
}

std::string stateChoiceList(int kommando, const std::function<std::string(int)>& text) {
    std::string list;
    const std::vector<const TimetableStateWord*> rows = timetableStateWords(kommando);
    // The separator depends on the index, not on whether the list is still empty: the turnout
    // commands begin with an empty word, which has to remain as a first, blank entry so that entry
    // and row positions agree.
    for (size_t i = 0; i < rows.size(); ++i) list += (i ? "\n" : "") + shownStateWord(*rows[i], text);
    return list;
}

std::string stateHelpLine(int kommando, const std::string& prompt,
                          const std::function<std::string(int)>& text) {
    std::string words;
    for (const TimetableStateWord* w : timetableStateWords(kommando)) {
        const std::string shown = shownStateWord(*w, text);
        // The empty word means no addition and would leave a stray slash in the help line, so it
        // is passed over here though the choice list keeps it.
        if (shown.empty()) continue;
        words += (words.empty() ? "" : "   /   ") + shown;
    }
    return plat::trimBlanks(prompt) + "     " + words;
}
