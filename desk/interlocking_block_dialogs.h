// The block dialogs: choosing and editing a block, its loco text, the block information window
// and the neighbour check of the speed-measurement window.
#pragma once

// Mode 0 and 1 open the block dialog, 3 refreshes it.
int BlockFensterPr(int mode);
int BlockLokTextSendenPr(int mode);
// Shows the chosen block in the block information window.
int BlockInfoAnzeigenPr();
int BlockPaarDialogPr();
// Fills list 628 of the occupied-blocks window.
int BelegtListeFuellenPr();
