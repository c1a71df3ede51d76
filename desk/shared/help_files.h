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
