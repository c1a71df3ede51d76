// Signal labels: the orientation a signal cell keeps for its label, and whether the whole
// drawing of the signals honours it.
#pragma once
#include "layout/tables.h"

// The cell's first free byte holds its label orientation: 0 horizontal, other vertical.
inline bool signalLabelVertical(const SignalCell& c) {
    return c.labelOrientation() != 0;
}

// Set by the track-diagram editor: SignaleZeichnenPr draws a label its cell marks vertical
// vertically, as that editor moves and hit-tests it. The desk leaves it off (all horizontal).
extern bool signalLabelsByOrientation;
