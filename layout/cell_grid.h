// The cell grid of the diagram: 1301 x 1301 cells of 5 x 5 pixels answer "what lies at
// this point" in constant time. Built after every reading of a layout; read by the hit
// test, the drawing of blocks and the click handling.
#pragma once
#include <cstdint>

constexpr int kMaxCell = 1300;  // cells 0..1300 in both directions
constexpr int kCellGridSize = kMaxCell + 1;

struct GridCell {
    int16_t nummer;  // value 0: object number
    int16_t teil;    // value 1: second block of a block cell, or the part of a signal cell
    int16_t art;     // value 2: ObjektTyp (1, 4, 7, 9, 12), 0 = empty
    int16_t index;   // value 3: a block's segment (from 1), a turnout's or signal's cell
                     // (from 0), a push-button's or LED's cell (from 1), within its object
};

// [cx][cy]; cell (cx, cy) covers pixels 5cx..5cx+4, 5cy..5cy+4.
extern GridCell GleisbildZellenTabelle[kCellGridSize][kCellGridSize];

extern int32_t GleisbildBreite;  // pixels of the current page layout
extern int32_t GleisbildHoehe;
extern int32_t ZellenSpalten;  // GleisbildBreite / 5 + 20
extern int32_t ZellenZeilen;   // GleisbildHoehe / 5 + 20
// GleisbildBreite and GleisbildHoehe := the size of the page layout in effect (its pages
// computed by SeitenLayoutBerechnenPr); the grid build starts with it.
void takePageLayoutSize();

// Hit-test results (also set by the keypad).
extern int16_t GefundenerBlock;
extern int16_t GefundeneWeiche;
extern int16_t GefundenesSignal;
extern int16_t GefundenerTaster;
extern int16_t GefundeneLed;
extern int16_t GefundeneVAnzeige;

// Push-button size (preference [Taster] Size, default 10): above 10 a button covers 4 x 4 cells.
extern int32_t buttonSize;

// Grid cell, or nullptr outside 0..1300.
inline GridCell* gridCell(int cx, int cy) {
    if (cx < 0 || cy < 0 || cx > kMaxCell || cy > kMaxCell) return nullptr;
    return &GleisbildZellenTabelle[cx][cy];
}

void clearCellTable();
// Builds the grid anew from the blocks' segments and the objects' cells, and with it the block
// chains of signals, push-buttons and LEDs: each chain holds every object that stands on its
// block now, once.
int GleisbildZellenAufbauenPr();
void BlockZelleEintragenPr(int cx, int cy, int block, int segment);
// The block whose track runs through grid cell (cx, cy), the lowest number where blocks meet
// (the grid's first slot), also under the symbols the grid holds there; 0 for none.
int blockUnderCell(int cx, int cy);
void WeicheZellenEintragenPr();
// Removes every signal entry from the grid and enters every cell of every signal again,
// each grid cell with the index of its signal cell; near the edges the footprint is clipped.
// Called alone, it and the push-button and LED entries leave the block chains as they are:
// the block cells under earlier entries are covered, so only the whole build links them.
void SignalZellenEintragenPr();
// The editor's name of the same entry (its hit test reads word 3).
inline void GleisbildSignalZellenEintragenPr() {
    SignalZellenEintragenPr();
}
void TasterZellenEintragenPr();
void LedZellenEintragenPr();
void DrehscheibeTasterAnlegenPr(int n, int anlegen);
// Hit test at pixel (x, y): 0 nothing, 1 block, 4 turnout, 7 signal, 9 push button,
// 12 LED, 17 display, 23 turntable control button.
int GleisbildObjektSuchenPr(int x, int y, int unbenutzt, int markieren);
