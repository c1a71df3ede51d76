// Loco-number detectors: the status byte and the loco byte a detector reports beside the
// occupancy bits of its blocks.
#pragma once

// The bus value evaluation's handlers of kinds 31 (status byte) and 32 (loco byte). The status
// handler gives true when the evaluation is to end (the first status after start).
bool detectorStatusChanged(int bus, int address, int value, int old);
void detectorLocoChanged(int bus, int address, int value, int old);
