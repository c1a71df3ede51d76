// The bit-setter window (Steller): rows of bus bits set by hand.
#pragma once

#include "common/views.h"

int StellerFensterPr();
// Window 16's texts, when open, in the current language (a language switch).
void setBitSetterTexts();
int StellerFensterSchliessenPr(int mode);
// A layout read starts from an empty address index: the rows shown switched on are registered
// on their addresses again, so their buttons follow the bus. Worker stopped.
void registerShownBitSetterRows();
// Worker commands 31, 32 and 30, each with what the user set at the moment of input: the row's
// bus and address in its lists, its on switch, the bit button's state.
int StellerZeileLoeschenPr(int gadget, int bus, int address);
int StellerAktivPr(int gadget, int on, int bus, int address);
int StellerBitSendenPr(int gadget, int row, int on);
// Whether row `row` (1..4) is switched on (the worker's: its commands switch it).
bool bitSetterRowOn(int row);
// The commands of the window's gadget events, carrying what the gadgets show now.
void queueBitSetterRowChange(int gadget);
void queueBitSetterSwitch(int gadget);
void queueBitSetterBit(int gadget, int row);
int StellerBitsAnzeigenPr(int row, int bus, int address);
// The bus evaluation's kind-29 step: bit `bit` of row `row`'s address changed to `on`.
void StellerBitFolgenPr(int row, int bit, int on);
// The boxes of every row show the bus image of the address the row names: a row switched on
// follows its address through the evaluation, one switched off shows it too.
views::View bitSetterView();
