/*
 * Forwards the editor's grid procedures to the platform's edit grid, turning integer flags into
 * booleans on the way. Nothing is stored here: cell position, counts and the last key are read
 * from the platform at each call. Events run the other way, from the platform through the callback
 * set for a grid.
 */
#include "timetable_editor/edit_grid.h"

#include "platform/gui.h"

int EingabeGitterLetzteTasteHolen() {
    return plat::editGridLastKey;
}

int EingabeGitterErstellenPr(int gadget, int x, int y, int breite, int hoehe, int zeilenhoehe,
                             int listenflags, uint8_t spalten_veraenderbar) {
    return plat::editGridGadget(gadget, x, y, breite, hoehe, zeilenhoehe, listenflags,
                                spalten_veraenderbar != 0);
}

// A null callback removes the owner. The callback gets the address of the platform's own event
// block, so what it writes there reaches the platform. The result is 0 even for a gadget that is
// no edit grid.
int EingabeGitterCallbackSetzenPr(int gadget, EingabeGitterCallback callback) {
    if (!plat::isEditGrid(gadget)) return 0;
    if (!callback) {
        plat::setEditGridOwner(gadget, {});
        return 0;
    }
    plat::setEditGridOwner(gadget,
                           [callback](int g, int e, plat::EditGridEvent& b) { return callback(g, e, &b); });
    return 0;
}

int EingabeGitterZeileHolenPr(int gadget) {
    return plat::editGridRow(gadget);
}
int EingabeGitterSpalteHolenPr(int gadget) {
    return plat::editGridColumn(gadget);
}
int EingabeGitterZeilenAnzahlPr(int gadget) {
    return plat::editGridRowCount(gadget);
}
int EingabeGitterSpaltenAnzahlPr(int gadget) {
    return plat::editGridColumnCount(gadget);
}

int EingabeGitterGroesseSetzenPr(int gadget, int x, int y, int breite, int hoehe) {
    if (!plat::isEditGrid(gadget)) return 0;
    plat::editGridResize(gadget, x, y, breite, hoehe);
    return 0;
}

int EingabeGitterZelleSetzenPr(int gadget, int zeile, int spalte, int fokus) {
    return plat::editGridSetCell(gadget, zeile, spalte, fokus != 0);
}

int EingabeGitterZelleZeigenPr(int gadget, int zeile, int spalte) {
    return plat::editGridShowCell(gadget, zeile, spalte);
}
