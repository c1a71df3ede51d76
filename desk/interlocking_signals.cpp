#include "desk/interlocking_signals.h"

#include <algorithm>

#include "layout/tables.h"

// Stub: sets the aspect in the record only, writes and draws nothing yet.
int SignalAutomatikPr(int signal, int occupied) {
    if (signalInCapacity(signal)) SignalTabelle[static_cast<size_t>(signal)].bild = occupied ? 0 : 1;
    return 0;
}

// Stub: puts out no aspect yet.
int SignalSchaltenPr(int, int) {
    return 0;
}

// Stub: reads no aspect from the bus yet.
void signalBitChanged(int, int, int, int, int) {}

// The relevant block is the second one behind a diverging turnout, else the first.
void signalsFollowBlock(int block, int occupied) {
    const int n = std::min<int>(signalCount, static_cast<int>(SignalTabelle.size()) - 1);
    for (int s = 1; s <= n; ++s) {
        const SignalDaten& sd = SignalTabelle[static_cast<size_t>(s)];
        const bool abzweig =
            turnoutInCapacity(sd.weiche) && WeicheTabelle[static_cast<size_t>(sd.weiche)].lage == 1;
        if ((abzweig ? sd.zweiterBlock : sd.ersterBlock) == block) SignalAutomatikPr(s, occupied);
    }
}
