// Signals in operation: aspects from bus values, signals that follow blocks, and putting out
// the aspect a signal's record holds.
#pragma once

// A signal that follows blocks goes to stop when `occupied`, else to proceed.
int SignalAutomatikPr(int signal, int occupied);
int SignalSchaltenPr(int signal, int source);
// The bus value evaluation's handler of a signal's bit (kind 7).
void signalBitChanged(int signal, int bus, int address, int value, int bit);
// Every signal whose relevant block is `block` follows it (only while signals follow blocks).
void signalsFollowBlock(int block, int occupied);
