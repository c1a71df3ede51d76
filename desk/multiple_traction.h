// Multiple traction: sets of locos driven together, their window and their check at start.
#pragma once

int DoppeltraktionFensterPr();
// Mode 1 reads the window back and validates it, 2 closes it.
int DoppeltraktionUebernehmenPr(int mode);
int DoppeltraktionPruefenPr(int mode);
// The evaluation's check for a lead loco of an active set on an address without objects:
// true when the set followed (the evaluation then ends).
bool multipleTractionFollows(int bus, int address, int bit, int value);
