// Loading a timetable file and the help texts, and the number of sequences it holds.
#pragma once
#include <cstdint>
#include <string>

// Loads a timetable file; an empty name asks for one.
int FahrplanLadenPr(const std::string& name);
// Reads the current timetable file.
int FahrplanDateiLesenPr();
int HilfeTexteLadenPr();
// Number of sequences in use (at most 99); 0 while no timetable is read.
extern int16_t SequenzAnzahl;
