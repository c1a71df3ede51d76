// The commands of a controller that reach its loco: speed, direction, light, functions.
#pragma once

int ReglerKommandoPr(int value, int controller, int command);
// Non-zero when controller n's loco may use its function address (kind 20, 21 or 39).
int ReglerAdresskonfliktPruefenPr(int controller, int kind);
int ReglerFahrstufeEingabePr(int a1, int a2, int a3, int a4);
// The bus value evaluation's handlers of locos: the byte of a loco on a controller (kind 20),
// its function bytes (21, 39), its coupling bit (33), a database loco (37); and the automatic
// run of a block that became occupied.
void locoByteChanged(int controller, int bus, int address, int value, int bit, int coupling, int diff);
void locoFunctionsChanged(int controller, int bus, int address, int value);
void locoFunctions2Changed(int controller, int bus, int address, int value);
void couplingBitChanged(int controller, int bus, int address, int value, int bit);
void databaseLocoChanged(int loco, int bus, int address, int value, int bit, int diff);
void autoRunStep(int block);
