// The editor's editable grid: the grid gadget of the platform under the procedures the
// editor calls it by, with its owner events, cell kinds and move directions.
#pragma once
#include <cstdint>

#include "platform/edit_grid.h"

using EingabeGitterEreignisDaten = plat::EditGridEvent;

// The values are the platform's own, because the event number reaches the callback unconverted. A
// new event needs its platform constant first; a number chosen here would match nothing.
enum EingabeGitterEreignis : int {
    EingabeGitterEreignisZeichen = plat::EditGridCharacter,
    EingabeGitterEreignisLoeschen = plat::EditGridDelete,
    EingabeGitterEreignisPruefen = plat::EditGridValidate,
    EingabeGitterEreignisWechsel = plat::EditGridMove,
    EingabeGitterEreignisSpaltenbreite = plat::EditGridColumnWidth,
    EingabeGitterEreignisArt = plat::EditGridKind,
    EingabeGitterEreignisStil = plat::EditGridStyle,
    EingabeGitterEreignisTaste = plat::EditGridKey,
};

// Text and check box each have a separate read-only kind, so a cell is locked by its kind and not
// by an extra flag.
enum EingabeGitterZellenArt : int {
    EingabeGitterText = plat::EditGridText,
    EingabeGitterNurLesen = plat::EditGridReadOnlyText,
    EingabeGitterAuswahl = plat::EditGridDropDown,
    EingabeGitterKombi = plat::EditGridEditableCombo,
    EingabeGitterKontrollkaestchen = plat::EditGridCheckBox,
    EingabeGitterKontrollkaestchenNurLesen = plat::EditGridReadOnlyCheckBox,
    EingabeGitterBild = plat::EditGridImage,
};

// Tells a mouse click from the keyboard-style moves, with the platform's values, so a callback can
// compare them directly.
enum EingabeGitterRichtung : int {
    EingabeGitterRichtungKlick = plat::EditGridByClick,
    EingabeGitterRichtungWeiter = plat::EditGridNext,
    EingabeGitterRichtungLinks = plat::EditGridLeft,
    EingabeGitterRichtungRechts = plat::EditGridRight,
    EingabeGitterRichtungHoch = plat::EditGridUp,
    EingabeGitterRichtungRunter = plat::EditGridDown,
    EingabeGitterRichtungSeiteRunter = plat::EditGridPageDown,
    EingabeGitterRichtungSeiteHoch = plat::EditGridPageUp,
    EingabeGitterRichtungAnfang = plat::EditGridFirst,
    EingabeGitterRichtungEnde = plat::EditGridLast,
};

// The owner procedure: (grid, event, block) -> answer.
using EingabeGitterCallback = int (*)(int gadget, int ereignis, EingabeGitterEreignisDaten* block);

// The virtual-key code of the last key press the grid's list passed on unhandled.
int EingabeGitterLetzteTasteHolen();

// Any nonzero spalten_veraenderbar lets the user change column widths. The result is whatever the
// platform returns for the new gadget.
int EingabeGitterErstellenPr(int gadget, int x, int y, int breite, int hoehe, int zeilenhoehe,
                             int listenflags, uint8_t spalten_veraenderbar);
// The callback is a plain function pointer and can carry no state, so one procedure serving
// several grids has to tell them apart by the gadget number it receives.
int EingabeGitterCallbackSetzenPr(int gadget, EingabeGitterCallback callback);
int EingabeGitterZeileHolenPr(int gadget);
int EingabeGitterSpalteHolenPr(int gadget);
int EingabeGitterZeilenAnzahlPr(int gadget);
int EingabeGitterSpaltenAnzahlPr(int gadget);
// Returns 0 whether or not the gadget was a grid, so the result says nothing about success.
int EingabeGitterGroesseSetzenPr(int gadget, int x, int y, int breite, int hoehe);
// Any nonzero fokus counts as a request for the focus.
int EingabeGitterZelleSetzenPr(int gadget, int zeile, int spalte, int fokus);
int EingabeGitterZelleZeigenPr(int gadget, int zeile, int spalte);
