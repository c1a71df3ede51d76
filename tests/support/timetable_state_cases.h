// The state columns of the timetable's commands across the two programs that meet in the
// timetable file: every word the timetable editor offers in a command's state column, in German
// and in English, the word the saved file then holds, and the meaning the desk's command
// executor must give it. The editor's test enters each word and reads the file it saves; the
// desk's test reads a timetable holding the file's word and runs it. The rows are written out
// here, apart from the programs' own table, so that a word either program changes shows.
#pragma once
#include <vector>

#include "layout/timetable_commands.h"
#include "layout/timetable_states.h"

namespace statecases {

struct Case {
    int kommando;
    char letter1, letter2;  // how the editor's user types the command
    int language;           // 1 German, 2 English
    const char* offered;    // the word as the editor's list offers it
    const char* fileWord;   // what the saved timetable holds
    TimetableState meaning;
};

inline const std::vector<Case>& cases() {
    using S = TimetableState;
    static const std::vector<Case> all = {
        {KommandoTesteBlock, 'T', 'B', 1, "frei", "frei", S::BlockFree},
        {KommandoTesteBlock, 'T', 'B', 1, "besetzt", "belegt", S::BlockOccupied},
        {KommandoTesteBlock, 'T', 'B', 1, "reserviert", "angefordert", S::BlockRequested},
        {KommandoTesteBlock, 'T', 'B', 1, "verfügbar", "verfügbar", S::BlockAvailable},
        {KommandoTesteBlock, 'T', 'B', 2, "free", "frei", S::BlockFree},
        {KommandoTesteBlock, 'T', 'B', 2, "occupied", "belegt", S::BlockOccupied},
        {KommandoTesteBlock, 'T', 'B', 2, "reserved", "angefordert", S::BlockRequested},
        {KommandoTesteBlock, 'T', 'B', 2, "available", "verfügbar", S::BlockAvailable},
        {KommandoTesteSignal, 'T', 'S', 1, "Halt", "HP0", S::SignalHp0},
        {KommandoTesteSignal, 'T', 'S', 1, "Fahrt", "HP1", S::SignalHp1},
        {KommandoTesteSignal, 'T', 'S', 1, "Langsamfahrt", "HP2", S::SignalHp2},
        {KommandoTesteSignal, 'T', 'S', 1, "Rangierfahrt", "SH1", S::SignalSh1},
        {KommandoTesteSignal, 'T', 'S', 1, "reserviert", "angefordert", S::SignalRequested},
        {KommandoTesteSignal, 'T', 'S', 2, "Stop", "HP0", S::SignalHp0},
        {KommandoTesteSignal, 'T', 'S', 2, "Go", "HP1", S::SignalHp1},
        {KommandoTesteSignal, 'T', 'S', 2, "Slow", "HP2", S::SignalHp2},
        {KommandoTesteSignal, 'T', 'S', 2, "Shunt", "SH1", S::SignalSh1},
        {KommandoTesteSignal, 'T', 'S', 2, "reserved", "angefordert", S::SignalRequested},
        {KommandoTesteWeiche, 'T', 'W', 1, "gerade", "gerade", S::TurnoutStraight},
        {KommandoTesteWeiche, 'T', 'W', 1, "abzweig", "rund", S::TurnoutDiverging},
        {KommandoTesteWeiche, 'T', 'W', 1, "reserviert", "angefordert", S::TurnoutRequested},
        {KommandoTesteWeiche, 'T', 'W', 2, "straight", "gerade", S::TurnoutStraight},
        {KommandoTesteWeiche, 'T', 'W', 2, "diverging", "rund", S::TurnoutDiverging},
        {KommandoTesteWeiche, 'T', 'W', 2, "reserved", "angefordert", S::TurnoutRequested},
        {KommandoTesteZaehlerstand, 'T', 'Z', 1, "=", "=", S::CounterEqual},
        {KommandoTesteZaehlerstand, 'T', 'Z', 1, "größer", "größer", S::CounterGreater},
        {KommandoTesteZaehlerstand, 'T', 'Z', 1, "kleiner", "kleiner", S::CounterLess},
        {KommandoTesteZaehlerstand, 'T', 'Z', 2, "=", "=", S::CounterEqual},
        {KommandoTesteZaehlerstand, 'T', 'Z', 2, "greater", "größer", S::CounterGreater},
        {KommandoTesteZaehlerstand, 'T', 'Z', 2, "less", "kleiner", S::CounterLess},
    };
    static const std::vector<Case> withTurnouts = [] {
        std::vector<Case> c = all;
        for (const auto& [k, second] : {std::pair<int, char>{KommandoWeicheGerade, 'G'},
                                        {KommandoWeicheRund, 'R'},
                                        {KommandoWeicheUmschalten, 'U'}}) {
            c.push_back({k, 'W', second, 1, "", "", S::SwitchOnly});
            c.push_back({k, 'W', second, 1, "warten", "W", S::SwitchWait});
            c.push_back({k, 'W', second, 1, "testen", "T", S::SwitchTest});
            c.push_back({k, 'W', second, 2, "", "", S::SwitchOnly});
            c.push_back({k, 'W', second, 2, "wait", "W", S::SwitchWait});
            c.push_back({k, 'W', second, 2, "test", "T", S::SwitchTest});
        }
        return c;
    }();
    return withTurnouts;
}

}  // namespace statecases
