// Loco-number detectors and the occupied-block list (window 23): a detector reports on its
// base address + 1 which block a loco entered or left, and on + 2 the loco's decoder number;
// the block shows the loco, and list 628 the blocks that hold a known loco.
#pragma once
#include <cstdint>
#include <string>

#include "common/views.h"

// Handlers of the evaluation for a status byte (kind 31) and a loco byte (kind 32). The
// status handler returns true when the whole evaluation ends (the first status since start).
bool evaluateDetectorStatus(int bus, int address, int value, int old);
void evaluateDetectorLoco(int bus, int address, int value);

// The time since the last block or detector event, restarted on reading; the block
// occupancy restarts it too.
uint32_t detectorStopwatchRead();
void detectorStopwatchRestart();

// Mode 1 writes the block's line of list 628, 2 clears it; nothing while window 23 is closed.
void BelegtListeZeilePr(int block, const std::string& loco, int mode, int decoder);
// The occupied-blocks list as a view: a row for every block whose detector knows its loco
// (detector state 2), showing that loco and decoder number; a block keeps its row while it
// holds one, a new one takes the first empty row.
views::View occupiedBlocksView();

constexpr int kBelegtListe = 628;
