// Loading the timetable file into the desk's copy of the timetable (layout/operation_state.h),
// and the help texts that the command execution writes to the log.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "desk/server/server_link.h"  // FahrplanGeladen

// Loads a timetable while it is switched off; an empty name asks for one. The worker is
// stopped while the model is replaced.
int FahrplanLadenPr(const std::string& name);
// Reads FahrplanDateiName into the model. Its window-thread callers stop the worker around it.
int FahrplanDateiLesenPr();
// The same for a named file that is known to open (the timetable's reload command); 0 without
// a message when it does not. The name is the one listed and logged.
int readTimetableFile(const std::string& name);
int readTimetableLines(const std::string& name, const std::vector<std::string>& lines);
// One line: parsed into a new current element (nurIndex 0), or only the current element
// entered in the index (nurIndex set).
int FahrplanZeileLesenPr(const std::string& zeile, int nurIndex);
// Resolves an object name into the current action's value-1 number text.
int KommandoObjektNummerPr(const std::string& name);
// After a layout read: every loaded action that names its object is resolved against the new
// layout, as a load of the timetable after that layout resolves it (a name the layout lacks
// gives no number); an action given by number keeps it. The worker is stopped.
void resolveTimetableObjectsAgain();
int HilfeTexteLadenPr();
// The main loop's reload of the timetable the server named, with the worker stopped.
void reloadTimetable();

// The desk's copy of the timetable: FahrplanAktionListe with its current element and
// FahrplanAktionIndex, SequenzTabelle (layout/operation_state.h) and SequenzNamenTabelle
// (desk/base/globals.h).
// Life: a timetable load replaces them whole (the menu, the main loop's load of the timetable
// the server named, the command engine's reload 49); the reload of one sequence (50) replaces
// that sequence's actions. A layout read keeps the timetable loaded (its name, FahrplanGeladen,
// the sequences' next actions, locos and slots, the subroutine returns) and resolves the
// actions' object names against the new layout (resolveTimetableObjectsAgain): a number
// resolved against the layout before would switch another object in the new one.
// Threads: the worker's. Its jobs (the action window's show and change, the take-over of the
// runnable sequences, the jump, the timetable switch, the slot answers, the command engine)
// use them as they run; a load on the window thread runs with the worker stopped. Every other
// window-thread read or write goes through withWorkerStopped (the runnable-sequences and the
// timetable window when they open, the loco-name window's choice, the controllers' slot check,
// the loco-exchange questions): never beside a running worker.
// Views (the main loop's refresh; a load re-shows window 14's action; a language switch writes
// their texts anew): the
// timetable window 7 (title with the file's name, sequence combo 273 with the sequences' names,
// the protocol rows as reported), the action window 14 (the file's folder and name, the action
// shown), the runnable-sequences window 3 (a box is enabled while its sequence has a first
// action; its ticks and its title stay) and the loco-name window 11 (closed at a load with the
// wait it served).
// The number of sequences a timetable has room for.
// Life: a timetable load.
extern int16_t SequenzAnzahl;

// What a reload asks of the command engine (desk/engine): its open reload files and the
// sequences' loco-name cursors start anew; a load of the user or the server also ends what the
// old timetable's commands held.
void resetCommandEngine();
void endTimetableRun();
