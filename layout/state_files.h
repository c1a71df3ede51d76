// Operating-state files beside the track-diagram file ("<layout>_BlS.dat" and siblings):
// the state the bus does not hold, saved on request and restored at start.
#pragma once
#include <string>
#include <vector>

// Switches of the desk's preference groups [Ende] (write) and [Autoload] (read).
struct StateFileSwitches {
    bool block = false;
    bool blockBelegt = false;  // [Ende] only: save just the blocks requested and occupied
    bool weiche = false;
    bool signal = false;
    bool taster = false;
    bool fahrstrasse = false;
    bool fahrplan = false;
    bool uhr = false;  // [Autoload] only
    bool bus = false;
    bool led = false;
};

extern StateFileSwitches endStateSwitches;
extern StateFileSwitches autoloadStateSwitches;

// Writes the state files whose [Ende] switch is on. Result 0.
int ZustandSpeichernPr();
// Reads the state files whose [Autoload] switch is on and that exist. Result 0.
int ZustandLadenPr();
// ZustandLadenPr in two steps, so that a program can ask the loco-exchange questions while its
// other threads run on and change the tables only while they stand: the questions of
// "_Lok.dat" asked (the exchanges the user agreed to), then every file read into the tables
// with those answers.
struct LocoExchange {
    int sequence = 0;
    std::string savedName;
};
// The questions name each sequence's loco from `sequenceLocos` (sequenceLocoNames, taken while
// the tables stand still), not from the tables, which may change while a question is open.
std::vector<std::string> sequenceLocoNames();
std::vector<LocoExchange> askLocoExchanges(const std::vector<std::string>& sequenceLocos);
void readStateFiles(const std::vector<LocoExchange>& agreed);

// "<layout name without .bws><suffix>", e.g. "Stellwerk\Bahnhof_BlS.dat".
std::string stateFileName(const std::string& suffix);
