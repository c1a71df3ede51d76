// Importing a timetable of the older generation (".fpw"): its lines carry the old group and
// command texts but no command numbers; the import finds each command by its texts.
#pragma once
#include <string>

// Asks for the old file (after the question about unsaved changes), reads it whole and only
// then replaces the timetable; the name becomes the old one with ".fp3". An unreadable file
// leaves timetable and name as they were, with a message. Returns 0.
int FahrplanAltDateiImportierenPr();

// Sets letters, command number and the values the old texts imply on the current record of
// FahrplanAktionListe. Returns 0.
int KommandoAusAltTextPr(const std::string& gruppe, const std::string& kommando);
