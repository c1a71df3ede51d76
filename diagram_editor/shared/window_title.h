// The main window's title and the pictures of its menus, tool bar and status bar, as the
// editor builds them; the other programs carry their own variants beside it.
#pragma once
#include <string>

// Image numbers of the seven icon files, 0 while an icon could not be loaded.
extern int IconDrucker, IconEnde, IconHilfe, IconNeu, IconZahnraeder, IconOpen, IconDiskette;

// "RX-VELON Client  " + text 40 of the editor's language file + ten blanks + "V4.22".
std::string FensterTitelPr();
// The route and timetable editors' form: one more blank in front.
std::string FensterTitelMitBlankPr(const std::string& programName);
void WerkzeugBilderLadenPr();
