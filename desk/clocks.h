// The clock windows and the model clock's run switch.
#pragma once
#include <cstdint>

// Opens the clock window, or closes it when it is open.
int UhrFensterPr();
// The model clock runs.
extern int8_t UhrLaeuft;
