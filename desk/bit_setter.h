// The bit-setter window (Steller): rows of bus bits set by hand.
#pragma once

int StellerFensterPr();
int StellerFensterSchliessenPr(int mode);
