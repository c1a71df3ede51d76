// The table of interface types and the probing of the serial ports.
#pragma once

int SchnittstellenTabelleLesenPr();

// Probes COM1..COM8: opens each port not in use and closes it at once; sets each port's
// present mark to whether the open succeeded.
int ComPortsPruefenPr();
// Closes port `index` (1..8), or every open port for an index below 1.
int ComPortSchliessenPr(int index);
// The rates of interface row `row` (1..7) in list order, up to the list's ending 0; empty for
// any other row.
#include <cstdint>
#include <vector>
std::vector<int32_t> interfaceBaudRates(int row);
