// Locos from bus values: what the evaluation of a changed bus byte does for controllers' loco
// bytes, their function bytes, coupling bits, database locos and multiple-traction leads.
// Worker thread, inside the evaluation.
#pragma once
#include <cstdint>

// Before the entries of bit z: a changed byte of an active set's lead address on bus 0 (below
// 104, no object on the bit) is followed by the set. True when the evaluation ends.
bool multipleTractionCheck(int bus, int address, int bit, int value);
// The entry of kind 20, 21, 39, 33 or 37 (number, coupling flag) for the changed byte. True
// when the evaluation ends.
bool locoBusEntry(int kind, int number, int flag, int bus, int address, int value, int bit, int diff);
// The automatic run of block b, which just became occupied: every loco on an automatic run over
// the block's route (not starting in b) ramps to the block's speed.
void autoRunStep(int block);
