// Cell helpers of the editor's object tools: the block-mark grid and the push-button and LED
// cells ordered by owner.
#include <algorithm>
#include <vector>

#include "diagram_editor/editor_calls_ahead.h"
#include "layout/tables.h"

namespace {

// Sorts the cells by owner (stable, so each owner keeps its cells' order) and gives every
// object 1..last its first cell (0-based) and its count.
template <class Cell, class Record, class Owner>
void sortCellsByOwner(std::vector<Cell>& zellen, std::vector<Record>& tabelle, int last, Owner owner) {
    std::stable_sort(zellen.begin(), zellen.end(),
                     [&](const Cell& a, const Cell& b) { return owner(a) < owner(b); });
    for (int n = 1; n <= last && n < static_cast<int>(tabelle.size()); ++n) {
        tabelle[n].ersteZelle = 0;
        tabelle[n].zellenAnzahl = 0;
    }
    for (size_t i = 0; i < zellen.size(); ++i) {
        const int n = owner(zellen[i]);
        if (n < 1 || n > last || n >= static_cast<int>(tabelle.size())) continue;
        if (tabelle[n].zellenAnzahl == 0) tabelle[n].ersteZelle = static_cast<int32_t>(i);
        ++tabelle[n].zellenAnzahl;
    }
}

}  // namespace

void TasterZellenSortierenPr() {
    sortCellsByOwner(TasterZellenListe, TasterTabelle, kMaxButton,
                     [](const ButtonCell& c) { return int(c.taster); });
}

void LedZellenSortierenPr() {
    sortCellsByOwner(LedZellenListe, LedTabelle, kLedMax, [](const LedCell& c) { return int(c.led); });
}
