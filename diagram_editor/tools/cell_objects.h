// What the push-button and LED tools do alike, written once: an object of either kind is a
// record with any number of symbols (cells) on the diagram, picked by a click on a cell or on a
// label, placed with its first label at once, deleted whole or cell by cell, its label placed
// and removed, its address kept in the address index, and its dialog's colour swatches. Each
// kind describes itself in a `Kind`; the routines below take it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/tools/cell_tools.h"
#include "diagram_editor/tools/index_follows.h"
#include "diagram_editor/tools/object_dialogs.h"
#include "diagram_editor/tools/tools.h"
#include "layout/address_index.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/tables.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "platform/image.h"

namespace cellobjects {

// Language texts: the kind's word in the status line and that of its labels, the prompts of the
// two picks, the delete questions with their title, the label texts.
struct KindTexts {
    int wort, bezeichnerWort;
    int pickText, bezeichnerPickText;
    int loeschTitel, loeschFrage, ganzFrage;
    int hatBezeichner, bezeichnerWegFrage;
};

template <class Cell, class Record>
struct Kind {
    std::vector<Record>& tabelle;
    std::vector<Cell>& zellen;
    int32_t& aktuell;  // the current cell (list position)
    int32_t& teil;     // the picked part: a clicked cell's ordinal, a hovered label's list position
    int16_t Cell::*besitzer;
    int objektTyp;
    bool (*gueltig)(int n);
    int listenFenster;
    void (*listeFuellen)(int8_t neu);
    KindTexts text;
    // The label pick's rows: label y + von .. label y + bis.
    int labelVon, labelBis;
    // The grid cells a cell covers: (x / 5 + von .. x / 5 + bis) in both directions.
    std::function<std::pair<int, int>()> gitterFlaeche;
    std::function<void(Record& d)> leeren;  // what deleting the whole object leaves of its record
    std::function<void()> sortieren;
    std::function<void(int n)> markieren;
    std::function<void()> markierungEntfernen;
    std::function<void(int n)> bezeichnerVerschieben;
    std::function<void(int n)> zelleVerschieben;
    // The objects the kind's picks take: those its dialog and commands edit (unset: every valid
    // one). A click on another owner's cell or label is ignored, and the pick waits on.
    bool (*waehlbar)(int n) = nullptr;
};

template <class Cell, class Record>
Cell* current(const Kind<Cell, Record>& k) {
    if (k.aktuell < 0 || k.aktuell >= static_cast<int>(k.zellen.size())) return nullptr;
    return &k.zellen[k.aktuell];
}

template <class Cell, class Record>
std::string labelText(const Kind<Cell, Record>& k, int n) {
    return k.tabelle[n].name.empty() ? std::to_string(n) : k.tabelle[n].name;
}

// The pick of a cell by a click: the object and the cell's ordinal, 0 when cancelled.
template <class Cell, class Record>
int pickCell(const Kind<Cell, Record>& k, int8_t& busy, const std::string& prompt) {
    const int n = pickByClick(busy, prompt + ". " + objtools::t(163), [&k](int x, int y) {
        const GridCell* z = gridCell(x / 5, y / 5);
        if (!z || z->art != k.objektTyp || (k.waehlbar && !k.waehlbar(z->nummer))) return 0;
        k.teil = z->index;
        return static_cast<int>(z->nummer);
    });
    return n < 1 ? 0 : n;
}

// The pick of a label: the first cell in list order whose label lies under the click becomes
// current; its owner, 0 when cancelled.
template <class Cell, class Record>
int pickLabel(const Kind<Cell, Record>& k, int8_t& busy, const std::string& prompt) {
    constexpr int kLabelFont = 1;
    const int n = pickByClick(busy, prompt + ". " + objtools::t(163), [&k](int x, int y) {
        for (size_t i = 0; i < k.zellen.size(); ++i) {
            const Cell& c = k.zellen[i];
            const int owner = c.*k.besitzer;
            if (!k.gueltig(owner) || (k.waehlbar && !k.waehlbar(owner))) continue;
            const int w = plat::textWidth(kLabelFont, labelText(k, owner));
            if (x >= c.labelX - 5 && x <= c.labelX - 4 + w && y >= c.labelY + k.labelVon &&
                y <= c.labelY + k.labelBis) {
                k.aktuell = static_cast<int32_t>(i);
                return owner;
            }
        }
        return 0;
    });
    return n < 1 ? 0 : n;
}

// The step-through's view of the kind's list; the caller adds the description and the marking.
template <class Cell, class Record>
DurchgehenArt walkOf(const Kind<Cell, Record>& k, int anzahl) {
    DurchgehenArt art;
    art.anzahl = anzahl;
    art.zellenAnzahl = [&k](int n) { return k.gueltig(n) ? static_cast<int>(k.tabelle[n].zellenAnzahl) : 0; };
    art.ersteZelle = [&k](int n) { return static_cast<int>(k.tabelle[n].ersteZelle); };
    art.listenLaenge = [&k] { return static_cast<int>(k.zellen.size()); };
    art.aktuellSetzen = [&k](int i) { k.aktuell = i; };
    art.zellenPunkt = [&k](int i) { return std::pair<int, int>(k.zellen[i].x, k.zellen[i].y); };
    art.entfernen = k.markierungEntfernen;
    art.rechtsNachObjekt = true;
    return art;
}

// A new cell of object n at (x, y) in the given colours, made current; its label is placed at
// once, starting at the pointer, and the cells are entered into the grid.
template <class Cell, class Record>
void placeCell(const Kind<Cell, Record>& k, int n, int x, int y, int32_t aus, int32_t ein) {
    Cell zelle;
    zelle.x = static_cast<decltype(zelle.x)>(x);
    zelle.y = static_cast<decltype(zelle.y)>(y);
    zelle.labelX = zelle.labelY = -100;  // not placed yet
    zelle.colourOff = aus;
    zelle.colourOn = ein;
    zelle.*k.besitzer = static_cast<int16_t>(n);
    k.zellen.push_back(zelle);
    k.sortieren();
    for (size_t i = 0; i < k.zellen.size(); ++i)
        if (k.zellen[i].*k.besitzer == n && k.zellen[i].x == x && k.zellen[i].y == y)
            k.aktuell = static_cast<int32_t>(i);
    if (celltools::firstLabelAtPointer(x, y, std::to_string(n))) k.bezeichnerVerschieben(n);
    GleisbildZellenAufbauenPr();
}

// Takes the current cell of object n out of the grid: the cells of the footprint that hold it.
template <class Cell, class Record>
void clearFromGrid(const Kind<Cell, Record>& k, int n) {
    const Cell* c = current(k);
    if (!c) return;
    const int cx = c->x / 5, cy = c->y / 5;
    if (!gridCell(cx, cy)) return;
    const auto [von, bis] = k.gitterFlaeche();
    for (int x = cx + von; x <= cx + bis; ++x)
        for (int y = cy + von; y <= cy + bis; ++y)
            if (GridCell* z = gridCell(x, y); z && z->nummer == n && z->art == k.objektTyp)
                z->nummer = z->art = z->index = 0;
}

// Deleting object n after the questions: the whole object, or only its current cell.
template <class Cell, class Record>
void deleteObject(const Kind<Cell, Record>& k, int n) {
    using objtools::t;
    using objtools::withTexts;
    const IndexFollows index(k.objektTyp == ObjektTypLed ? "LED-delete" : "push-button-delete",
                             {k.objektTyp});
    Record& d = k.tabelle[n];
    k.markieren(n);
    StatusMeldungPr(t(k.text.wort) + " " + t(147));
    const std::string vorher = VorigeMeldung;
    const std::string name = objtools::numberAndName(n, d.name);
    const celltools::Removal r = celltools::askRemoval(
        k.text.loeschTitel, withTexts(k.text.loeschFrage, name),
        withTexts(k.text.ganzFrage, name, std::to_string(d.zellenAnzahl)), d.zellenAnzahl);
    if (r == celltools::Removal::None) {
        k.markierungEntfernen();
        StatusMeldungPr(vorher);
        return;
    }
    if (r == celltools::Removal::Whole) {
        k.leeren(d);
    } else {
        clearFromGrid(k, n);
    }
    celltools::removeCells(k.zellen, k.aktuell, k.besitzer, n, r, k.aktuell);
    k.sortieren();
    GleisbildZellenAufbauenPr();
    k.markierungEntfernen();
    editorRedraw();
    StatusMeldungPr(vorher);
}

// One command on object n: 1 delete, 2 move the cell, 5 place a removed label, 6 remove the
// label. The cell it works on: the clicked or hovered symbol's, for 6 the hovered label's; a
// label pick has left its cell current.
template <class Cell, class Record>
void objectAction(const Kind<Cell, Record>& k, int aktion, int n, bool labelPick) {
    using objtools::t;
    if (!k.gueltig(n)) return;
    if (aktion != 6 || !labelPick) {
        const int idx = aktion == 6 ? k.teil : k.tabelle[n].ersteZelle + k.teil - 1;
        if (idx >= 0 && idx < static_cast<int>(k.zellen.size())) k.aktuell = idx;
    }
    switch (aktion) {
        case 1:
            deleteObject(k, n);
            break;
        case 2:
            k.zelleVerschieben(n);
            break;
        case 5: {
            StatusMeldungPr(t(k.text.bezeichnerWort) + " " + t(725));
            const std::string vorher = VorigeMeldung;
            celltools::placeRemovedLabel(current(k), k.text.bezeichnerWort, k.text.hatBezeichner,
                                         [&k, n] { k.bezeichnerVerschieben(n); });
            StatusMeldungPr(vorher);
            break;
        }
        case 6: {
            StatusMeldungPr(t(k.text.bezeichnerWort) + " " + t(147));
            const std::string vorher = VorigeMeldung;
            celltools::removeLabel(current(k), k.text.bezeichnerWort, k.text.bezeichnerWegFrage, n);
            StatusMeldungPr(vorher);
            break;
        }
        default:
            break;
    }
}

// The command of a menu pair: on the given object once, or with 0 on one picked object after the
// other until a pick is cancelled (a label pick for 6).
template <class Cell, class Record, class PickCell, class PickLabel>
void objectCommand(const Kind<Cell, Record>& k, int aktion, int nummer, PickCell pick, PickLabel pickLabel) {
    using objtools::t;
    if (aktion != 1 && aktion != 2 && aktion != 5 && aktion != 6) return;
    if (nummer != 0) {
        objectAction(k, aktion, nummer, false);
    } else {
        for (;;) {
            const int n = aktion == 6 ? pickLabel(t(k.text.bezeichnerPickText)) : pick(t(k.text.pickText));
            if (n == 0) break;
            objectAction(k, aktion, n, aktion == 6);
        }
    }
    StatusMeldungPr(t(31));
    confinePointer(false);
}

// The dialog's values for the object it was opened for (same number): `schreiben` writes the
// fields, the current cell takes the dialog's colours.
template <class Cell, class Record, class Write>
Cell* takeSameNumber(const Kind<Cell, Record>& k, int n, Write schreiben, int32_t aus, int32_t ein) {
    schreiben(n);
    Cell* c = current(k);
    if (c) {
        c->colourOff = aus;
        c->colourOn = ein;
    }
    return c;
}

// Object `alt` gets the free number n: its cells follow, `uebernehmen` (new record, old record)
// takes the fields the kind keeps, the old number becomes free. The result is n, or 0 when `alt`
// has no cells.
template <class Cell, class Record, class TakeOver>
int renumber(const Kind<Cell, Record>& k, int alt, int n, TakeOver uebernehmen) {
    Record& a = k.tabelle[alt];
    Record& d = k.tabelle[n];
    if (a.ersteZelle < 0 || a.ersteZelle >= static_cast<int>(k.zellen.size()) || a.zellenAnzahl < 1) return 0;
    for (Cell& c : k.zellen)
        if (c.*k.besitzer == alt) c.*k.besitzer = static_cast<int16_t>(n);
    uebernehmen(d, a);
    d.ersteZelle = a.ersteZelle;
    d.zellenAnzahl = a.zellenAnzahl;
    k.leeren(a);
    k.sortieren();
    GleisbildZellenAufbauenPr();
    editorRedraw();
    return n;
}

// A colour swatch of the dialogs: a 20 x 20 picture (image `bild`) on 0xC0C0C0 with the
// push-button symbol released or pressed in the two colours, shown on button `gadget`.
void colourSwatch(int bild, int gadget, bool gedrueckt, int32_t aus, int32_t ein, int32_t taster);

// One event of a dialog's colour swatches (aus, ein: their gadgets and colours, redrawn by
// `zeichnen`), its bus, address and bit combos (completed from their lists) or its learn toggle
// on the bus field. True when the event was one of them.
struct DialogGadgets {
    int fenster;
    int swatchAus, swatchEin;
    int32_t& farbeAus;
    int32_t& farbeEin;
    std::function<void()> zeichnen;
    int bus, adresse, bit;
    int lernen;
};
bool dialogGadgetEvent(const DialogGadgets& g, const plat::Event& e);

}  // namespace cellobjects
