// Multiple traction: sets of locos driven together, their window and their check at start.
#pragma once

int DoppeltraktionFensterPr();
// Mode 1 reads the window back and validates it, 2 closes it.
int DoppeltraktionUebernehmenPr(int mode);
int DoppeltraktionPruefenPr(int mode);
