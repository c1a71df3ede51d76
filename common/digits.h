// Checking that a number field holds digits only, as every program's dialogs do.
#pragma once
#include <string>

// The characters of the text that are no digit 0..9 (characters, not bytes).
int NichtZiffernZaehlenPr(const std::string& text);
