// The help files of the suite's programs, one per program and language, all in the folder
// "Help\". Every program fills the table at its start and opens its own column from it.
#pragma once
#include <string>

// [language 1..3][program 0..7]; language 4 has none.
extern std::string HilfeDateiTabelle[6][21];
// Fills HilfeDateiTabelle (everything else empty).
void fillHelpFileTable();
// "Help\" + the help file of `program` in `language` (just "Help\" for French and for numbers
// outside the table).
std::string helpFile(int program, int language);
// The help page of `program` in `language`: the help file's name with ".html" for ".chm".
std::string helpPage(int program, int language);
// Opens the help file of `program` in `language`, or the help page beside it when the file is
// not installed. When neither is there (or the language has none), a box says so and names
// the page it looked for, as the path lies on this system (settings texts 160 and 216, which
// every program can read). False when nothing was opened.
bool openProgramHelp(int program, int language);
// The help page of `program` in `language` as a full path of this system.
std::string helpFilePath(int program, int language);
