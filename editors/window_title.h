// The main window's title and the pictures of its menus, tool bar and status bar, as the
// editors build them; gleisbildOeffnenVariante says which editor asks.
#pragma once
#include <string>

// Image numbers of the seven icon files, 0 while an icon could not be loaded.
extern int IconDrucker, IconEnde, IconHilfe, IconNeu, IconZahnraeder, IconOpen, IconDiskette;

// "RX-VELON Client  " + text 40 of the editor's language file + ten blanks + "V4.22"; the
// route and timetable editors: " RX-VELON Client  " + text 55 of theirs + ten blanks + "V4.22".
std::string FensterTitelPr();
// The route and timetable editors' form: one more blank in front.
std::string FensterTitelMitBlankPr(const std::string& programName);
// Whose pictures WerkzeugBilderLadenPr loads: the editors follow gleisbildOeffnenVariante; the
// launcher loads those of the route and timetable editors.
enum class IconProgram { DiagramEditors, Launcher };
extern IconProgram werkzeugBilderProgramm;

// The seven icon files, the language flags, the help picture, the status lamps and the signal
// pictures; the track-diagram editor also gets its palette marks and direction icons 122..126.
void WerkzeugBilderLadenPr();
