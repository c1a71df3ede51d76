// Multiple traction: sets of locos driven together, their window and their check at start.
#pragma once
#include <atomic>
#include <string>

int DoppeltraktionFensterPr();
// Mode 1 reads the window back and validates it, 2 closes it.
int DoppeltraktionUebernehmenPr(int mode);
int DoppeltraktionPruefenPr(int mode);
// Copies a lead loco's new SX byte to the coupled locos of every active set.
int DoppeltraktionFolgenPr(int flag, int value);
// Set while multiple traction is active.
extern std::atomic<bool> DoppeltraktionAktiv;
// The loco name multiple traction follows (the exchange looks it up for a held-off address).
extern std::string DoppeltraktionLokName;
// The multiple-traction entry of a sequence's loco confirmed at start: its direction (1 = reverse)
// and three state bytes. False when the loco has none.
bool sequenceTractionEntry(const std::string& locoName, int& direction, int (&state)[3]);
// The evaluation's check for a lead loco of an active set on an address without objects:
// true when the set followed (the evaluation then ends).
bool multipleTractionFollows(int bus, int address, int bit, int value);
