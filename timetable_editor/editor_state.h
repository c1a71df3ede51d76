// The timetable editor's shared state: the shown sequence and row, the current timetable
// file and its flags, the rows last selected per sequence, and the editor's text lookup.
#pragma once
#include <array>
#include <cstdint>
#include <string>

constexpr int kEditorSequences = 99;  // sequences 1..99
// The objects the editor admits (the command table's limits name them).
constexpr int kEditorBlocks = 800, kEditorTurnouts = 800, kEditorSignals = 800;

extern int32_t GewaehlteSequenz;    // the sequence shown in the action grid, 1..99
extern int32_t AktionsGitterZeile;  // the grid's selected row; row r shows action r + 1
extern std::string FahrplanDateiName;
extern int8_t FahrplanGeaendert;  // unsaved changes
extern int8_t FahrplanGeladen;    // a timetable was read or imported in this run
// Counts the timetables the editor has held: a new one each time the whole timetable is emptied
// (a file opened, a new timetable, an old one imported). Windows bound to the timetable shown
// then compare it.
extern int32_t FahrplanSerie;
// Entries 1..99: the grid row last selected in each sequence (entry 0 unused).
extern std::array<int32_t, kEditorSequences + 1> SequenzZeilenTabelle;
// The sequence the sequence import takes from another file.
extern int32_t ImportSequenz;

// Text n of the editor's language file: lines 1..99 from MenueTextTabelle, 100..800 from
// TextTabelle; empty otherwise.
const std::string& fahrplanText(int n);

// Where the file requesters start: the current timetable, or without one the timetable
// folder "Fahrplan\", where the timetables are.
std::string timetableRequesterStart();

// The program title: " RX-VELON Client  ", text 55, ten blanks and the version.
std::string fahrplanFensterTitel();
// The main window's title: three blanks and the program title, then nine blanks and the
// timetable's file name when it has one (the title view's fill).
std::string editorTitle();
