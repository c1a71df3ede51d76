// The command station's track power (bit 7 of bus 0, address 127), switched from toolbar
// button 5, and the command station's data format.
#pragma once
#include <atomic>
#include <cstdint>

#include "desk/base/globals.h"  // ZentraleStatus

// The data format the format menu wants (0, 2, 4, 5, 6, 7 or 11).
// Life: a new run; the command-station settings change it.
extern std::atomic<int32_t> ZentraleFormatGewuenscht;

// Makes the desk's track power agree with button 5; tell: report it to the server. Any
// thread. Returns 0.
int ZentraleEinAusPr(int tell);
// Programs the command station's data format through its system addresses 104..110 (worker
// command 58). Returns 110 when the format already matched, else 0.
int ZentraleEinstellenPr();
