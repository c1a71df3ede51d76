// The editor's side of the timetable file: writing with the save-as choice, reading with the
// line parser (also for the sequence import), and the state file "Cadelvin.dat".
#pragma once
#include <cstdint>
#include <map>
#include <string>

constexpr const char* kSequenzZeilenDatei = "Cadelvin.dat";

// Writes the timetable to FahrplanDateiName (with `mit_abfrage` after the save-as choice).
// 1 when the file was written; 0 when the choice was cancelled or writing failed (the
// failure is shown), so that the caller keeps FahrplanGeaendert.
int FahrplanDateiSchreibenPr(uint8_t mit_abfrage);

// Asks for the name to save under (`neu`: the name of a new timetable). The answer is
// normalised first (file name upper-cased, ".FP3" added when missing), then tested: a folder
// is refused, an existing file (in any letter case) is replaced only after the question.
// 1 when the name was taken as FahrplanDateiName.
int FahrplanSpeichernUnterPr(uint8_t neu);
// The normalised form of an answer: the folder kept as typed, the file name upper-cased and
// ".FP3" appended unless it ends in it.
std::string normalisedTimetableName(const std::string& path);

// The file named is the one the timetable in memory belongs to (read from it, written to it):
// a later Save replaces it without a question. Any other existing file of the name the save
// replaces only after the question "file exists" (an import names the timetable after the
// older file, and a file of that name may be another timetable). "" forgets the file.
void timetableFileKnown(const std::string& name);
// What the next save will not keep, as the user is told: per sequence outside 1..99 its number
// of lines, and the lines whose numbers fit nowhere.
std::string linesNotKeptText(const std::map<int32_t, int>& bySequence, int other);

// Reads FahrplanDateiName into the model; the caller redraws the grid.
int FahrplanDateiLesenPr();
// Parses one action line into a new record: `importmodus` 0 into FahrplanAktionListe and the
// index, otherwise into SequenzImportListe when the line belongs to ImportSequenz.
int FahrplanZeileLesenPr(const std::string& zeile, uint8_t importmodus);
// Lines the last read passed over because their sequence or action lay outside 0..99 /
// 0..2999.
int skippedTimetableLines();

int SequenzZeilenLesenPr();
int SequenzZeilenSchreibenPr();
