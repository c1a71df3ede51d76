#include "desk/interlocking_block_dialogs.h"

// Stub: opens no dialog yet.
int BlockFensterPr(int) {
    return 0;
}

// Stub: sends no loco text yet.
int BlockLokTextSendenPr(int) {
    return 0;
}

// Stub: shows no block yet.
int BlockInfoAnzeigenPr() {
    return 0;
}

// Stub: checks no block pair yet.
int BlockPaarDialogPr() {
    return 0;
}

// Stub: the occupied-blocks list is not filled yet.
int BelegtListeFuellenPr() {
    return 0;
}
