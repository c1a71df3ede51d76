// Loading the timetable file into the desk's copy of the timetable (layout/operation_state.h),
// and the help texts that the command execution writes to the log.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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
int HilfeTexteLadenPr();
// The main loop's reload of the timetable the server named, with the worker stopped.
void reloadTimetable();

// The number of sequences a timetable has room for.
// Life: a timetable load.
extern int16_t SequenzAnzahl;
// 1 once a load has read an action line; never set back.
extern int8_t FahrplanGeladen;

// What a reload asks of the command engine (desk/engine): its open reload files and the
// sequences' loco-name cursors start anew.
void resetCommandEngine();
