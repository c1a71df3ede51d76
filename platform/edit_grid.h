// The editable grid: a list of rows and columns whose cells are edited in place. One model
// holds every row; the grid paints each cell by the kind and style its owner answers and lays
// one editor of that kind over the current cell. Everything that depends on the content is
// asked of the owner through numbered events. GUI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/image.h"

class QRect;
class QWidget;

namespace plat {

// Owner events.
enum EditGridEventCode : int {
    EditGridCharacter = 0,    // a character typed into an editor
    EditGridDelete = 1,       // Backspace or Delete removes text
    EditGridValidate = 2,     // a changed text is committed
    EditGridMove = 3,         // the current cell is to move
    EditGridColumnWidth = 4,  // a column's width is to change
    EditGridKind = 5,         // the cell's kind (and item list)
    EditGridStyle = 6,        // font, colours, alignment, image
    EditGridKey = 7,          // a character typed on the list itself
};

// Cell kinds.
enum EditGridCellKind : int {
    EditGridText = 0,
    EditGridReadOnlyText = 1,
    EditGridDropDown = 2,
    EditGridEditableCombo = 3,
    EditGridCheckBox = 4,
    EditGridReadOnlyCheckBox = 5,
    EditGridImage = 6,
};

// Directions of a move (the key field of EditGridMove).
enum EditGridDirection : int {
    EditGridByClick = 0,
    EditGridNext = 1,  // Tab or Enter
    EditGridLeft = 2,
    EditGridRight = 3,
    EditGridUp = 4,
    EditGridDown = 5,
    EditGridPageDown = 6,
    EditGridPageUp = 7,
    EditGridFirst = 8,  // Ctrl+Home
    EditGridLast = 9,   // Ctrl+End
};

// The block the owner gets with every event.
struct EditGridEvent {
    int32_t row = 0;
    int32_t column = 0;
    int32_t kind = 0;
    int32_t font = -1;  // font number; -1 = the grid's own font
    Colour background = 0xFFFFFF;
    Colour textColour = 0;
    int32_t alignment = 0;  // 0 left, 1 centred, 2 right
    Colour transparent = 0xFFFFFF;
    std::string text;
    int32_t key = 0;
};

// (grid gadget, event, block) -> answer; for the permission events only 1 means yes.
using EditGridOwner = std::function<int(int gadget, int event, EditGridEvent& block)>;

// Virtual-key code of the last key press the list passed on without handling it.
extern int editGridLastKey;

// Creates the grid in the current gadget list: the filler column 0 (width 1, no title), rows
// of `rowHeight` pixels. `listFlags` 0x10000 draws a line at each row boundary. Returns the
// gadget number, -1 when it cannot be made.
int editGridGadget(int nr, int x, int y, int w, int h, int rowHeight, int listFlags, bool columnsResizable);
bool isEditGrid(int nr);
void setEditGridOwner(int nr, EditGridOwner owner);

// Content: columns are appended after the filler; a row is one text of line-feed-separated
// columns, starting at column 1 (the filler stays empty).
void editGridAddColumn(int nr, const std::string& title, int width);
// Gives column `column` (1 = the first added) a new title; its width stays.
void editGridSetColumnTitle(int nr, int column, const std::string& title);
void editGridAddRow(int nr, const std::string& columns);
// Replaces every row at once (each a text as for editGridAddRow).
void editGridSetRows(int nr, const std::vector<std::string>& rows);
void editGridClear(int nr);
void editGridSetText(int nr, int row, int column, const std::string& text);
std::string editGridText(int nr, int row, int column);
int editGridColumnWidth(int nr, int column);

// Focuses the current text cell's editor and types `character` into it as the user would
// (the owner is asked as for every typed character); a control character 1..26 is that letter
// with Ctrl pressed in the editor (22: Ctrl+V pastes). Nothing for other cells.
void editGridTypeIntoEditor(int nr, int character);

// The current cell holds a text other than the one its editing began with (or that was last
// taken), which the next move or commit takes: typed by the user, or set there by the program.
bool editGridCellTyped(int nr);
// Current cell, -1 when there is none (the column reads -1 without a current row too).
int editGridRow(int nr);
int editGridColumn(int nr);
int editGridRowCount(int nr);
int editGridColumnCount(int nr);  // the filler included
int editGridCellKind(int nr);
// Commits the current cell, makes (row, column) current without asking the owner and begins
// editing it; with `focus` the cell's editor takes the focus, else the list. -1 outside the
// rows or columns (column 0 is never reached).
int editGridSetCell(int nr, int row, int column, bool focus);
// Scrolls the cell into view without changing the current cell.
int editGridShowCell(int nr, int row, int column);
// Moves on to the next cell as a Tab in the cell's editor would, once the event in hand is done.
void editGridQueueNext(int nr);
// Commits the current cell's text (event 2) as a move would, without moving.
void editGridCommit(int nr);
void editGridResize(int nr, int x, int y, int w, int h);
// The widget that has the keyboard focus inside the grid: 0 none, 1 the list, 2 a text
// editor, 3 the drop-down list, 4 the editable combo.
int editGridFocusPart(int nr);

// For tests: the list (key events go to it, mouse events to its viewport), the viewport, the
// editor of the current cell's kind (nullptr for kinds without one) and a cell's rectangle
// in viewport coordinates.
QWidget* editGridList(int nr);
QWidget* editGridViewport(int nr);
QWidget* editGridEditor(int nr);
QRect editGridCellRect(int nr, int row, int column);

}  // namespace plat
