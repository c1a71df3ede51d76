// The block dialogs: choosing a block, its loco text, the block information fields, the block
// status line of a click, and the block-pair check of the speed-measurement window.
#pragma once
#include <cstdint>
#include <string>

#include "common/views.h"

// Mode 0 and 1 open the block window (0 filled with the block picked last) or close it when
// open; mode 3 clears the pending block requests after all routes were broken off.
int BlockFensterPr(int mode);
// Window 6's texts, when open, in the current language (a language switch); the block shown
// stays.
void setBlockDialogTexts();
// Mode 1 puts the combo's loco on the block, 2 clears it, 3 closes the window.
int BlockLokTextSendenPr(int mode);
// Refreshes the information fields of the block window when it is open.
int BlockInfoAnzeigenPr();
// The block dialog bound to the block its number field names: its state, requesting loco, route
// and address fields follow that block.
views::View blockDialogView();
// The lowest block whose short label is exactly `label`, else 0.
int BlockNummerSuchenPr(const std::string& label);
// Checks the block pair of the speed-measurement window when its switch changes.
int BlockPaarDialogPr();
// Logs one line describing the block and refreshes the block window.
int BlockStatusMeldenPr(int block);

// What the block-pair check takes over into the speed measurement. Life: a layout read forgets it.
struct SpeedMeasurementBlocks {
    int8_t aktiv = 0;
    int16_t ersterBlock = 0;
    int32_t laenge = 0;
    int16_t zweiterBlock = 0;
    int8_t halten = 0;
    int32_t zaehler = 0;
};
extern SpeedMeasurementBlocks speedMeasurementBlocks;

// Gadgets of the block window (6) and of the speed-measurement window (53).
constexpr int kBlockNummerFeld = 312;
constexpr int kBlockKuerzelFeld = 313;
constexpr int kBlockLokSchalter = 318;
constexpr int kBlockAdresseFeld = 667;
constexpr int kBlockZustandFeld = 411;
constexpr int kBlockAnfordererFeld = 412;
constexpr int kBlockFahrstrasseFeld = 413;
constexpr int kMessHaltenSchalter = 666;
