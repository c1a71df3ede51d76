// Shared by the tools that move cells: for push-buttons and LEDs a cell moved with the mouse, a
// cell's label moved with the mouse (one picked label after the other, or the label of a given
// object) and the first label of a cell just placed; for turnouts and signals the arrow keys
// that nudge the pointer while a symbol moves.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "diagram_editor/editor.h"
#include "diagram_editor/tools/object_dialogs.h"
#include "diagram_editor/tools/tools.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "platform/gui.h"

namespace celltools {

// A symbol's label moves with it only when it has one: (0,0) stands for "no label" and
// (-100,-100) for "not placed yet", and both must stay what they are. A placed label stops at 1:
// at 0 it would read as none.
template <class Cell>
void moveLabelWith(Cell& c, int dx, int dy) {
    if ((c.labelX == 0 && c.labelY == 0) || (c.labelX == -100 && c.labelY == -100)) return;
    c.labelX = static_cast<decltype(c.labelX)>(std::max(1, c.labelX + dx));
    c.labelY = static_cast<decltype(c.labelY)>(std::max(1, c.labelY + dy));
}

constexpr int kLabelFont = 1;

// How one kind's labels are moved.
struct LabelMove {
    int statusNr;  // status text, followed by a blank and text 161
    int promptNr;  // prompt of the label pick when no object is given
    int kind;      // colour kind of the label text
    int dx, dy;    // the stored label is the pointer plus (dx, dy); it is drawn at label - (dx, dy)
};

// Moves the labels of the cells: of object `given` once, or with 0 one picked label after the
// other until a pick is cancelled. `pick` asks for a label and leaves its cell current,
// `current` gives the current cell, `valid` tells an object with a record, `text` its label.
template <class Cell, class Pick, class Current, class Valid, class Text>
void moveLabels(int32_t given, const LabelMove& m, Pick pick, Current current, Valid valid, Text text) {
    StatusMeldungPr(objtools::t(m.statusNr) + " " + objtools::t(161));
    const std::string vorher = VorigeMeldung;
    for (;;) {
        int n = given;
        if (n == 0) {
            n = pick(objtools::t(m.promptNr));
            if (n == 0) break;
        }
        Cell* c = current();
        if (!c || !valid(n)) break;
        const std::string label = text(n);
        {
            objtools::ToolDrawing pass(kDiagrammBild);
            if (pass)
                TextZeichnenPr(c->labelX - m.dx, c->labelY - m.dy, label, c->labelVertical != 0 ? 3 : 4,
                               m.kind, 0, kLabelFont);
        }
        refreshDrawingArea();
        hidePointer(true);
        confinePointer(true);
        const WaitHint hinweis(kEscWaitHint);
        bool fertig = false;
        while (!fertig && toolWaitEvent()) {
            const plat::Event e = plat::currentEvent();
            if (e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget) {
                if (e.type == plat::EtMouseMove || e.type == plat::EtRightClick) {
                    // A right click turns the label between horizontal and vertical and shows it so.
                    if (e.type == plat::EtRightClick) c->labelVertical = c->labelVertical != 0 ? 0 : 1;
                    refreshDrawingArea();
                    objtools::ToolDrawing pass(kVorschauBild, true);
                    if (pass)
                        TextZeichnenPr(toolMouseX(), toolMouseY(), label, c->labelVertical != 0 ? 3 : 4,
                                       m.kind, 0, kLabelFont);
                } else if (e.type == plat::EtLeftClick) {
                    // A label at 0 reads as none: one put on the area's first pixels stays at 1.
                    c->labelX = static_cast<decltype(c->labelX)>(std::max(1, toolMouseX() + m.dx));
                    c->labelY = static_cast<decltype(c->labelY)>(std::max(1, toolMouseY() + m.dy));
                    fertig = true;
                }
            } else if (e.kind == plat::EventKey && e.type == plat::WmKeyDown && e.wParam == plat::VkEscape) {
                fertig = true;
            }
        }
        editorRedraw();
        hidePointer(false);
        if (given != 0) break;
    }
    StatusMeldungPr(vorher);
    confinePointer(false);
}

// Moves cell `c` with the mouse: `preview` (x, y) draws the symbol where the cell would land,
// at the pointer rounded down to multiples of 5 plus (1, -2), on the preview layer; a left click
// moves the cell there, its label by the same distance, and the cell grid is built anew, which
// gives the track under the old place back and links the object to the block under the new one.
// Right click or Esc: no change.
template <class Cell, class Preview>
void moveCell(Cell& c, int statusNr, Preview preview) {
    hidePointer(true);
    confinePointer(true);
    StatusMeldungPr(objtools::t(statusNr) + " " + objtools::t(161));
    const std::string vorher = VorigeMeldung;
    int nx = c.x, ny = c.y;
    bool fertig = false;
    while (!fertig && toolWaitEvent()) {
        const plat::Event e = plat::currentEvent();
        if (e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget) {
            if (e.type == plat::EtMouseMove) {
                // A cell at 0 is neither drawn nor found: the first column and row of the grid
                // are not offered.
                nx = std::max(5, toolMouseX() / 5 * 5);
                ny = std::max(5, toolMouseY() / 5 * 5);
                refreshDrawingArea();
                objtools::ToolDrawing pass(kVorschauBild, true);
                if (pass) preview(nx + 1, ny - 2);
            } else if (e.type == plat::EtLeftClick) {
                moveLabelWith(c, nx - c.x, ny - c.y);
                c.x = static_cast<decltype(c.x)>(nx);
                c.y = static_cast<decltype(c.y)>(ny);
                GleisbildZellenAufbauenPr();
                fertig = true;
            } else if (e.type == plat::EtRightClick) {
                fertig = true;
            }
        } else if (e.kind == plat::EventKey && e.type == plat::WmKeyDown && e.wParam == plat::VkEscape) {
            fertig = true;
        }
    }
    editorRedraw();
    hidePointer(false);
    StatusMeldungPr(vorher);
    confinePointer(false);
}

// The delete questions: `frage` (title `titel`) whether to delete at all, then for an object of
// two or more cells `ganzFrage` whether the whole object (Yes) or only the clicked cell (No).
enum class Removal { None, Whole, OneCell };
Removal askRemoval(int titel, const std::string& frage, const std::string& ganzFrage, int zellenAnzahl);

// Takes what the answer says out of the cell list: every cell of object n, or the cell at
// position `zelle`. The current cell is the first one afterwards.
template <class Cell>
void removeCells(std::vector<Cell>& zellen, int32_t& aktuell, int16_t Cell::*besitzer, int n, Removal r,
                 int zelle) {
    if (r == Removal::Whole) {
        std::vector<Cell> rest;
        for (const Cell& c : zellen)
            if (c.*besitzer != n) rest.push_back(c);
        zellen.swap(rest);
    } else if (r == Removal::OneCell && zelle >= 0 && zelle < static_cast<int>(zellen.size())) {
        zellen.erase(zellen.begin() + zelle);
    }
    aktuell = zellen.empty() ? -1 : 0;
}

// Placing the label of cell `c` again: refused with text `schonDa` (title `titel`) when the cell
// has one (label x not 0), else `verschieben` gives it its place.
template <class Cell, class Move>
void placeRemovedLabel(Cell* c, int titel, int schonDa, Move verschieben) {
    if (!c) return;
    if (c->labelX != 0)
        objtools::infoBox(titel, objtools::t(schonDa));
    else
        verschieben();
}

// Removing the label of cell `c` of object n after question `frage` (title `titel`).
template <class Cell>
void removeLabel(Cell* c, int titel, int frage, int n) {
    if (!objtools::askYesNo(titel, objtools::withNumbers(frage, n))) return;
    if (c) c->labelX = c->labelY = 0;
    editorRedraw();
}

// An arrow key moves the pointer by 5 pixels; true when `vk` was one.
bool nudgePointer(int vk);

// After a new cell at (x, y) is placed: the main window takes the focus back (from `palette` too
// when it is open), the pointer goes 10 pixels below the cell and at the first movement the
// label `text` is drawn at the pointer. False when Esc or the editor's end came first: the
// label then stays unplaced.
bool firstLabelAtPointer(int x, int y, const std::string& text, int palette = -1);

}  // namespace celltools
