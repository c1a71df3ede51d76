// Signals in operation: aspects from bus values, signals that follow blocks, and putting out
// the aspect a signal's record holds.
#pragma once

// A signal that follows blocks goes to stop when `occupied`, else to proceed.
int SignalAutomatikPr(int signal, int occupied);
int SignalSchaltenPr(int signal, int source);
