// The state words of the timetable's commands: what a command's state column (parameter 2)
// may hold, one table for the timetable editor (its choice lists, its row check, its help line)
// and for the desk's command executor. The file holds the word the desk reads, whatever language
// the editor shows: the editor shows each word in its own language and stores the file word.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What a state word means to the command that reads it.
enum class TimetableState : int8_t {
    None = 0,
    // TB: the block's detector bit, or its state.
    BlockOccupied,
    BlockFree,
    BlockRequested,
    BlockAvailable,  // free and not requested
    // TS: the signal's aspect, or its requesting loco.
    SignalHp0,
    SignalHp1,
    SignalHp2,
    SignalSh1,
    SignalRequested,
    // TW: the turnout's position, or its requesting loco.
    TurnoutStraight,
    TurnoutDiverging,
    TurnoutRequested,
    // TZ: the counter against parameter 3.
    CounterEqual,
    CounterGreater,
    CounterLess,
    // WG, WR, WU: after switching, nothing more, a wait, or a wait for the position report.
    SwitchOnly,
    SwitchWait,
    SwitchTest,
};

// How the desk reads a command's word: as given in lower case (TB), exactly (TS, TW), or by
// its first letter in upper case (TZ, and the turnout commands' mode).
enum class StateReading : int8_t { Lowercase, Exact, FirstLetter };

struct TimetableStateWord {
    int16_t kommando;  // KommandoNummer
    const char* word;  // as the file holds it and the desk reads it
    TimetableState meaning;
    // The timetable editor's language text that shows the word; 0: the word shows as it is.
    int editorText;
    // FirstLetter: the meaning of every word whose first letter names no other row.
    bool otherwise;
};

// True when the command's parameter 2 is a state word of this table.
bool hasTimetableStateWords(int kommando);
// The rows of one command, in the order the editor offers them; empty for other commands.
std::vector<const TimetableStateWord*> timetableStateWords(int kommando);
// The command's reading rule (Exact for a command without state words).
StateReading timetableStateReading(int kommando);
// What the desk reads from parameter 2 of the command: None when the text names none of its
// states (a FirstLetter command always names one).
TimetableState timetableStateOf(int kommando, const std::string& text);

// The editor's side. `text` gives the editor's language text of a number.
// The word the editor shows for a row: its language text in lower case, the signal aspects as
// the text stands; a row without a text shows its file word.
std::string shownStateWord(const TimetableStateWord& row, const std::function<std::string(int)>& text);
// The row a typed or chosen text names: one of the words the editor shows (letter case
// ignored), or a row's file word; nullptr when none does.
const TimetableStateWord* stateWordOfText(int kommando, const std::string& given,
                                          const std::function<std::string(int)>& text);
// The choice list of the command's state column: the shown words, one item each, separated by
// line feeds.
std::string stateChoiceList(int kommando, const std::function<std::string(int)>& text);
// The help line of the state column: the command's prompt and the words it offers.
std::string stateHelpLine(int kommando, const std::string& prompt,
                          const std::function<std::string(int)>& text);
