// Signals in operation: aspects from bus values, signals that follow blocks, the aspect chosen
// by a click and putting out the aspect a signal's record holds.
#pragma once

// A click at diagram pixel (x, y) on the signal: the new aspect by the part of the symbol hit,
// handed to the worker in `AuftragSignal` (stored when the worker accepts it). Returns 0.
int SignalKlickPr(int signal, int x, int y);
// Puts the aspect stored in the record on the layout (source 6 click, 123 automatic, 3 route,
// 2 timetable). Returns 0.
int SignalSchaltenPr(int signal, int source);
// Writes the signal's aspect to `address` on its bus and evaluates it. Returns 0.
int SignalAusgebenPr(int signal, int address, int source);
// Logs the signal's message line. Returns 0.
int SignalProtokollPr(int signal);
// A signal that follows blocks goes to HP0 when `occupied`, else to HP1.
int SignalAutomatikPr(int signal, int occupied);
// Every signal whose relevant block (the second one behind a diverging turnout) is `block`
// follows its occupancy.
void signalsFollowBlock(int block, int occupied);
// The evaluation's handler for a signal registered on bit `z` of the changed byte.
void evaluateSignalBit(int signal, int bus, int address, int value, int z);
