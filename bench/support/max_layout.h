// A layout at the tables' maximum sizes for the benchmarks: 800 blocks, 800 turnouts,
// 800 signals, 9500 push buttons, 9999 LEDs, 127 displays, 4 turntables, 32 barriers, a page
// of texts and symbols, detector flags and 999 routes, spread over a 6400 x 5120 diagram. As in a
// real layout, no two objects are alike: each has its own name and label (of varied length),
// texts use every font, size and style, buttons and LEDs their own colours, many buttons several bits.
#pragma once
#include <string>

// Addresses 1..60 of bus 0 carry no layout object: they are the locos' (one per controller).
constexpr int kMaxLayoutLocoAddresses = 60;

// Writes "<folder>/MAXLAYOUT.bws" with its detector file ".drm" and route file ".fs"
// (cp1252, CRLF) and returns the track-diagram file's path. The folder must exist. With a
// divisor, every table holds its maximum count divided by it: the same layout, smaller.
std::string writeMaxLayout(const std::string& folder, int divisor = 1);

// After the layout is read (track diagram and routes): one line per table with the count read
// against the table's maximum. False when a table with a fixed size falls short of it.
bool maxLayoutCounts(std::string& report);
