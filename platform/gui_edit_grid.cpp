// The editable grid on Qt's model/view: one table model over all rows, one delegate that
// paints every cell by the kind its owner names, and five editors (three text editors by
// alignment, a drop-down list, an editable combo) that the grid moves over the current cell.
#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <cstdlib>

#include "platform/edit_grid.h"
#include "platform/fonts.h"
#include "platform/gui_internal.h"
#include "platform/image.h"

namespace plat {

// Written by keyOnList just before it hands a key back, then read by GridView::keyPressEvent for
// the window message. It is one global for the whole program, so it holds the latest such key of
// whichever grid had it.
int editGridLastKey = 0;

namespace gui {
bool createGadget(int nr, GadgetKind kind, int x, int y, int w, int h, int flags,
                  const std::function<void(GadgetRec&)>& init,
                  std::function<QWidget*(QWidget* parent, GadgetRec& g)> build);
}

namespace {

using namespace gui;

// A Colour keeps red in its lowest byte, then green, then blue: 0xFF8000 becomes red 0, green 128,
// blue 255.
QColor colourOf(Colour c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Splits at line feeds and keeps empty pieces: "a\nb\n" gives "a", "b" and "". An empty string
// still gives one empty piece, so a choice list filled from it has one blank entry.
std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t lf = s.find('\n', start);
        if (lf == std::string::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, lf - start));
        start = lf + 1;
    }
}

class Grid;

// Holds the cell texts as one vector per row. Rows may be shorter than the title list; text()
// reads a cell past the end of its row as empty and setText() lengthens the row when needed.
// Column 0 exists from the start with an empty title, so the columns a caller adds count from 1.
class GridModel : public QAbstractTableModel {
  public:
    explicit GridModel(QObject* parent) : QAbstractTableModel(parent) {}
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> titles{""};

    // Qt asks this of cells too, and a cell of a flat table has no children, so a valid parent
    // must give 0. columnCount follows the same rule.
    int rowCount(const QModelIndex& p = QModelIndex()) const override {
        return p.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex& p = QModelIndex()) const override {
        return p.isValid() ? 0 : int(titles.size());
    }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole || !i.isValid()) return {};
        return QString::fromStdString(text(i.row(), i.column()));
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= int(titles.size()))
            return {};
        return QString::fromStdString(titles[size_t(section)]);
    }
    // Accepts any row and column; whatever lies outside reads as empty. The result is a reference
    // into the row itself, so copy it before anything changes the cell or the row list.
    const std::string& text(int r, int c) const {
        static const std::string empty;
        if (r < 0 || r >= int(rows.size()) || c < 0) return empty;
        const auto& row = rows[size_t(r)];
        return c < int(row.size()) ? row[size_t(c)] : empty;
    }
    // Ignores positions outside the grid. An unchanged text returns before the signal, so writing
    // the same text again causes no repaint. The column is checked against the titles because the
    // row itself may still be short.
    void setText(int r, int c, const std::string& t) {
        if (r < 0 || r >= int(rows.size()) || c < 0 || c >= int(titles.size())) return;
        auto& row = rows[size_t(r)];
        if (int(row.size()) <= c) row.resize(size_t(c) + 1);
        if (row[size_t(c)] == t) return;
        row[size_t(c)] = t;
        emit dataChanged(index(r, c), index(r, c));
    }
    void addColumn(const std::string& title) {
        // First and last are both the old column count, which is the index the new column gets. Qt
        // needs the begin call before the data changes and the end call after it.
        beginInsertColumns({}, int(titles.size()), int(titles.size()));
        titles.push_back(title);
        endInsertColumns();
    }
    void setTitle(int column, const std::string& title) {
        if (column < 0 || column >= int(titles.size())) return;
        titles[size_t(column)] = title;
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
    // A model reset makes the view drop what it knew about the old rows, so this suits a changed
    // row count. editGridSetRows avoids it when the count stays the same.
    void setAll(std::vector<std::vector<std::string>> r) {
        beginResetModel();
        rows = std::move(r);
        endResetModel();
    }
    void append(std::vector<std::string> r) {
        beginInsertRows({}, int(rows.size()), int(rows.size()));
        rows.push_back(std::move(r));
        endInsertRows();
    }
};

// The visible list. It takes keys and clicks first and hands them to the Grid, which decides about
// moves; the base class sees just the keys that Grid::keyOnList passes on. After a scroll or a
// resize it has the Grid put the editor back over its cell.
class GridView : public QTableView {
  public:
    GridView(Grid* g, QWidget* parent) : QTableView(parent), grid(g) {}
    Grid* grid;
    // A key the list takes as if it had the keyboard itself.
    void listKey(QKeyEvent* e) { keyPressEvent(e); }

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    // Release and move are swallowed so that the base class starts no drag handling after a press
    // that it never saw.
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}
    void paintEvent(QPaintEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* e) override;
};

// Has no logic of its own: it passes the cell rectangle and position to Grid::paintCell, which can
// ask the owner for style and kind.
class GridDelegate : public QStyledItemDelegate {
  public:
    GridDelegate(Grid* g, QObject* parent) : QStyledItemDelegate(parent), grid(g) {}
    Grid* grid;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
};

// Ties the list, the model and the five editors to one current cell. The usual path is: commit the
// old cell, park the editors, set curRow and curCol, then beginEdit, which asks the owner for the
// kind and fills the matching editor. Edits go into the model at once; the owner validates them
// later, in commit.
class Grid : public QWidget {
  public:
    Grid(int nr, int rowHeight, int listFlags, bool resizable, QWidget* parent);
    // The editable combo's edit field goes with the grid: the current cell is committed first.
    ~Grid() override { commit(); }

    int nr;
    int rowHeight;
    // Bit 0x10000 turns on the horizontal line that GridView::paintEvent draws under each row.
    int listFlags;
    bool resizable;
    GridView* view;
    GridModel* model;
    // Indexed by align: 0 left, 1 centred, 2 right. Like the two combo boxes they are children of
    // the view's viewport, so cellRect coordinates fit them directly.
    QLineEdit* edits[3];
    QComboBox* drop;
    QComboBox* combo;
    // May be empty. Then ask() answers 1 and allowed() answers true, so a grid without an owner
    // accepts moves and edits.
    EditGridOwner owner;
    // curRow is -1 while there is no current cell, and curCol has no meaning then. kind is the
    // owner's latest answer for the current cell; align is the alignment from its style, kept
    // within 0 to 2.
    int curRow = -1, curCol = 0, kind = 0, align = 0;
    // The text that commit compares against to see whether the cell was edited, and the text it
    // puts back when the owner refuses the edit.
    std::string textAtStart;
    Colour frameColour = 0;
    // Distance from the top of the current cell to its text. paintCell computes it while painting
    // that cell; placeEditor and squareSide reuse it, so the editor and the click area follow what
    // was painted.
    int textOffset = 0;
    bool filling = false;  // the grid itself fills an editor: its signals are no edits

    // The event block goes by reference: the owner answers through the return value and also by
    // changing fields such as the kind, the text, the key or the target cell.
    int ask(int event, EditGridEvent& b) { return owner ? owner(nr, event, b) : 1; }
    // Exactly 1 means yes; any other answer of the owner refuses.
    bool allowed(int event, EditGridEvent& b) { return !owner || owner(nr, event, b) == 1; }
    int rows() const { return model->rowCount(); }
    int columns() const { return model->columnCount(); }
    // In viewport coordinates, so the rectangle lies partly or wholly outside the viewport when
    // the cell is scrolled away.
    QRect cellRect(int r, int c) const { return view->visualRect(model->index(r, c)); }
    // The parameter is a font number and hides the grid number of the same name. A negative number
    // means the view's own font.
    QFont fontOf(int nr) const {
        QFont f = view->font();
        if (nr >= 0) fontQFont(nr, f);
        return f;
    }
    EditGridEvent preset(int r, int c) const {
        EditGridEvent b;
        b.row = r;
        b.column = c;
        return b;
    }
    // For kinds without a text field this falls back to one of the three text editors, so callers
    // that act on the result must check the kind or the current cell first.
    QLineEdit* activeEdit() const { return kind == EditGridEditableCombo ? combo->lineEdit() : edits[align]; }

    void paintCell(QPainter* p, const QRect& rect, int r, int c);
    void hideEditors();
    void placeEditor();
    void followEditor();
    // Returns 1 when the cell had to be scrolled into view, otherwise 0. A click position is
    // passed when the user clicks the cell that is already current, which is what lets a check box
    // toggle.
    int beginEdit(const QPoint* click);
    bool toggledByClick = false;  // the last beginEdit toggled a check box by a click
    int commit();
    bool moveTo(int r, int c, int direction, bool focus);
    void next(bool focus);
    void focusEditor();
    void setCurrent(int r, int c, bool focus);
    bool keyOnList(QKeyEvent* e);  // false: passed on
    void clickOnList(QMouseEvent* e, bool doubleClick);
    bool editorKey(QWidget* w, QKeyEvent* e);
    void writeEditorText();
    void deleteOnList();
    // Same formula as in paintCell, so a click is tested against the box that was drawn. A cell 24
    // high with a text offset of 4 gives a side of 16.
    int squareSide(const QRect& cell) const { return cell.height() - 2 * textOffset; }
    QRect squareOf(const QRect& cell) const {
        int side = squareSide(cell);
        // Centres the square in the cell: a side of 16 in a cell 100 wide and 24 high starts 42
        // pixels in and 4 down.
        return QRect(cell.x() + (cell.width() - side) / 2, cell.y() + (cell.height() - side) / 2, side, side);
    }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// Gives null for an unknown number, for a gadget whose widget is gone and for a widget that is no
// Grid. The public functions below rely on this to ignore such numbers or return their default.
Grid* gridOf(int nr) {
    auto g = findGadget(nr);
    if (!g || !g->widget) return nullptr;
    return dynamic_cast<Grid*>(g->widget.data());
}

Grid::Grid(int n, int rh, int lf, bool rs, QWidget* parent)
    : QWidget(parent), nr(n), rowHeight(rh), listFlags(lf), resizable(rs) {
    setProperty(kOwnKeysProperty, true);  // its cell editors' keys are the grid's
    model = new GridModel(this);
    view = new GridView(this, this);
    view->setModel(model);
    view->setItemDelegate(new GridDelegate(this, view));
    // Qt's own selection and cell editing stay off: the current cell is curRow and curCol, its
    // frame comes from paintEvent, and the editors are the grid's own widgets.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false);
    // Tab must not move Qt's current index; GridView::event turns it into a move of the grid's own
    // cell.
    view->setTabKeyNavigation(false);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Without the lowered minimum, Qt would raise small row heights to its style's minimum. The
    // next line also turns a height of 0 or less into 1.
    view->verticalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setDefaultSectionSize(std::max(rh, 1));
    QHeaderView* head = view->horizontalHeader();
    head->setSectionsClickable(false);
    head->setSectionsMovable(false);
    head->setHighlightSections(false);
    head->setMinimumSectionSize(1);
    head->setStretchLastSection(false);
    head->setFixedHeight(20);
    head->setSectionResizeMode(QHeaderView::Fixed);
    // Column 0 is the unused leading column; it shrinks to one pixel, and moves and clicks accept
    // columns from 1 up.
    head->resizeSection(0, 1);
    // Mouse events of a header arrive at its viewport, so the filter has to sit there and not on
    // the header itself.
    head->viewport()->installEventFilter(this);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Item scrolling makes the vertical scroll bar count rows while the horizontal one counts
    // pixels. The scroll arithmetic in beginEdit depends on this difference.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view->setFocusPolicy(Qt::StrongFocus);
    const Qt::Alignment aligns[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = 0; i < 3; ++i) {
        edits[i] = new QLineEdit(QStringLiteral("Test"), view->viewport());
        edits[i]->setAlignment(aligns[i] | Qt::AlignVCenter);
        edits[i]->setTextMargins(5, 0, 5, 0);
        edits[i]->setFrame(false);
        // An unused editor is parked outside the viewport instead of being hidden. This matters
        // for the drop-down list, which holds the keyboard while parked; a hidden widget cannot
        // take the focus.
        edits[i]->setGeometry(-100, -100, 0, 0);
        edits[i]->installEventFilter(this);
    }
    drop = new QComboBox(view->viewport());
    drop->setGeometry(-100, -100, 0, 21);
    drop->installEventFilter(this);
    combo = new QComboBox(view->viewport());
    combo->setEditable(true);
    // Otherwise Enter would add the typed text to the list of choices, and the default completer
    // would alter what the user types.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->setGeometry(-100, -100, 0, 21);
    combo->lineEdit()->setTextMargins(2, 0, 2, 0);
    combo->installEventFilter(this);
    combo->lineEdit()->installEventFilter(this);
    // Every change the user makes to an editor's text reaches the cell at once, also those
    // that come by no typed character: paste, cut and undo (keys or context menu) and text
    // composed by the input method.
    for (QLineEdit* e : {edits[0], edits[1], edits[2], combo->lineEdit()})
        QObject::connect(e, &QLineEdit::textEdited, this, [this, e] {
            // The comparison with the active editor keeps text in one of the other editors from
            // being written into the current cell.
            if (!filling && curRow >= 0 && e == activeEdit()) writeEditorText();
        });
    // A choice in a list writes the cell at once.
    QObject::connect(drop, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) {
        // This signal also fires when code changes the list: clear() and the first addItem() in
        // beginEdit both move the index. Without the filling test, loading the choices would
        // overwrite the cell.
        if (!filling && curRow >= 0 && kind == EditGridDropDown)
            model->setText(curRow, curCol, drop->currentText().toStdString());
    });
    // activated comes from the user's choice alone. Typed text in the same combo takes the
    // textEdited path above.
    QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
        if (!filling && curRow >= 0 && kind == EditGridEditableCombo)
            model->setText(curRow, curCol, combo->itemText(i).toStdString());
    });
    // Runs on every width change, so the editor keeps to its cell while a divider is being
    // dragged.
    QObject::connect(head, &QHeaderView::sectionResized, this, [this] { followEditor(); });
    // A line step of the horizontal scroll bar goes 10 pixels further than the list's own step
    // (the editor follows through scrollContentsBy).
    QScrollBar* hs = view->horizontalScrollBar();
    // Qt emits this after it has moved the slider position but before it takes that position as
    // the value, so a correction here still counts. From 40 with a step of 20 the position is 60,
    // and the bar ends at 70.
    QObject::connect(hs, &QAbstractSlider::actionTriggered, this, [hs](int action) {
        if (action == QAbstractSlider::SliderSingleStepAdd) hs->setSliderPosition(hs->sliderPosition() + 10);
        if (action == QAbstractSlider::SliderSingleStepSub) hs->setSliderPosition(hs->sliderPosition() - 10);
    });
}

// Paints one cell from two questions to the owner: the style event gives font, colours and
// alignment, the kind event says what to draw. The questions are repeated on each paint, so a
// changed answer shows as soon as the viewport is updated.
void Grid::paintCell(QPainter* p, const QRect& rect, int r, int c) {
    if (!rect.intersects(view->viewport()->rect())) return;
    EditGridEvent b = preset(r, c);
    b.text = model->text(r, c);
    std::string itemList;
    int k = EditGridText;
    if (c == 0) {
        // Column 0 borrows the style of column 1, and the owner is not asked for its kind; it is
        // painted as plain text.
        b.column = 1;
        ask(EditGridStyle, b);
        b.column = 0;
    } else {
        ask(EditGridStyle, b);
        EditGridEvent kb = preset(r, c);
        kb.kind = 0;
        ask(EditGridKind, kb);
        k = kb.kind;
        // For a check box the kind's text is a pair such as "yes/no": the part before the slash
        // means checked.
        itemList = kb.text;
        // The image number may come with either answer. The style's number wins when it is above
        // 0; otherwise one from the kind event is taken.
        if (kb.key >= 0 && b.key <= 0) b.key = kb.key;
    }
    const QFont f = fontOf(b.font);
    const int fh = QFontMetrics(f).height();
    // Centres the font height in the cell, rounds down to an even number and stops at 0 when the
    // font is taller than the row. With top 0, bottom 23 and a font height of 13, (23 - 13) / 2 is
    // 5, which becomes 4.
    int offset = (rect.top() + rect.bottom() - fh) / 2 - rect.top();
    offset -= offset & 1;
    if (offset < 0) offset = 0;
    if (r == curRow && c == curCol) textOffset = offset;
    const QRect fill = rect.adjusted(0, 0, 1, 1);
    p->fillRect(fill, colourOf(b.background));
    p->setFont(f);
    switch (k) {
        case EditGridCheckBox:
        case EditGridReadOnlyCheckBox: {
            int side = rect.height() - 2 * offset;
            // With no room for the square, the cell shows just its background.
            if (side <= 0 || side > rect.width()) break;
            QRect sq(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
            p->setPen(Qt::black);
            p->setBrush(Qt::white);
            // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the
            // size is reduced to keep the outline within the square.
            p->drawRect(sq.adjusted(0, 0, -1, -1));
            // Without a slash the whole text is the checked value, since substr then runs to the
            // end.
            const std::string first = itemList.substr(0, itemList.find('/'));
            // Any text other than the checked value, an empty one included, shows as an empty box.
            if (b.text == first) {
                QPen pen(colourOf(b.textColour), 2);
                p->setPen(pen);
                // The cross keeps a quarter of the side free all round: 4 pixels for a side of 16.
                QRect in = sq.adjusted(side / 4, side / 4, -side / 4, -side / 4);
                p->drawLine(in.topLeft(), in.bottomRight());
                p->drawLine(in.topRight(), in.bottomLeft());
            }
            p->setBrush(Qt::NoBrush);
            break;
        }
        case EditGridImage: {
            withImage(b.key, [&](const QImage& img) {
                // An image wider than the cell is left out entirely. The height is not tested; a
                // taller image is still centred.
                if (img.width() > rect.width()) return;
                QImage shown = img;
                // When the transparent colour equals the background, those pixels already look
                // right and the pixel loop can be skipped.
                if (b.background != b.transparent) {
                    shown = img.convertToFormat(QImage::Format_ARGB32);
                    const QRgb t = colourOf(b.transparent).rgb();
                    for (int y = 0; y < shown.height(); ++y) {
                        // scanLine detaches the copy from the image it shares data with, so
                        // clearing pixels here leaves the stored image unchanged.
                        auto* line = reinterpret_cast<QRgb*>(shown.scanLine(y));
                        for (int x = 0; x < shown.width(); ++x)
                            if ((line[x] | 0xFF000000u) == (t | 0xFF000000u)) line[x] = 0;
                    }
                }
                p->drawImage(rect.x() + (rect.width() - img.width()) / 2,
                             rect.y() + (rect.height() - img.height()) / 2, shown);
            });
            break;
        }
        default: {
            // The side margins of 5 match the text margins of the three text editors, so the text
            // does not jump sideways when an editor opens.
            QRect tr = rect.adjusted(5, 0, -5, 0);
            Qt::Alignment a = Qt::AlignLeft;
            // Alignment applies to the two text kinds. Drop-down and combo cells are drawn to the
            // left whatever the style says.
            if (k == EditGridText || k == EditGridReadOnlyText) {
                if (b.alignment == 1) a = Qt::AlignHCenter;
                if (b.alignment == 2) {
                    a = Qt::AlignRight;
                    tr.adjust(0, 0, -1, 0);
                }
            }
            p->setPen(colourOf(b.textColour));
            const QString t =
                QFontMetrics(f).elidedText(QString::fromStdString(b.text), Qt::ElideRight, tr.width());
            p->drawText(tr, int(a | Qt::AlignVCenter), t);
            break;
        }
    }
}

void GridDelegate::paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const {
    // paintCell changes the font, pen and brush of the painter that Qt goes on to use for the next
    // cell.
    p->save();
    grid->paintCell(p, o.rect, i.row(), i.column());
    p->restore();
}

// The base class paints the cells first, then the empty area, the row lines and the frame go over
// them in that order. The frame has to come last, as it lies on pixels of the neighbouring cells.
void GridView::paintEvent(QPaintEvent* e) {
    QTableView::paintEvent(e);
    QPainter p(viewport());
    const QColor face = colourOf(systemColourButtonFace());
    // The area beyond the last column and below the last row.
    const int rows = grid->rows(), cols = grid->columns();
    int right = cols > 0 ? columnViewportPosition(cols - 1) + columnWidth(cols - 1) : 0;
    int bottom = rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : 0;
    if (rows > 0 && rowViewportPosition(rows - 1) < 0) bottom = 0;
    const QRect vp = viewport()->rect();
    if (right < vp.right()) p.fillRect(QRect(right, 0, vp.width() - right, vp.height()), face);
    if (bottom < vp.bottom() && rows > 0 && rowViewportPosition(rows - 1) >= 0)
        p.fillRect(QRect(0, bottom, right, vp.height() - bottom), face);
    if (grid->listFlags & 0x10000) {
        p.setPen(face);
        // Starts at the first visible row; with no row there, rowAt gives -1 and the loop does not
        // run. The line lies on the row's own last pixel: a row at 24 with height 24 gets it at
        // 47.
        for (int r = rowAt(0); r >= 0 && r < rows; ++r) {
            int y = rowViewportPosition(r) + rowHeight(r) - 1;
            if (y > vp.bottom()) break;
            p.drawLine(0, y, right - 1, y);
        }
    }
    if (grid->curRow >= 0) {
        QRect r = grid->cellRect(grid->curRow, grid->curCol);
        if (r.isValid()) {
            p.setPen(colourOf(grid->frameColour));
            p.setBrush(Qt::NoBrush);
            // The frame runs one pixel outside the cell on all four sides. For a cell covering 50
            // to 149 across and 48 to 71 down, the lines stand at 49 and 150, and at 47 and 72.
            p.drawRect(r.adjusted(-1, -1, 0, 0));
        }
    }
}

void GridView::scrollContentsBy(int dx, int dy) {
    // The base class must scroll first, because followEditor reads the cell's new position from
    // the view.
    QTableView::scrollContentsBy(dx, dy);
    grid->followEditor();
}

void GridView::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    grid->followEditor();
}

// Parks all five editors and closes open lists without changing the current cell or its text.
// Callers run it before they change curRow and curCol.
void Grid::hideEditors() {
    for (QLineEdit* e : edits) e->setGeometry(-100, -100, 0, 0);
    drop->hidePopup();
    drop->setGeometry(-100, -100, 0, 21);
    combo->hidePopup();
    combo->setGeometry(-100, -100, 0, 21);
    // Repaints the cell that is still current, one pixel larger on each side because its frame
    // lies outside it.
    if (curRow >= 0) view->viewport()->update(cellRect(curRow, curCol).adjusted(-1, -1, 1, 1));
}

// Puts the editor for the current kind over the current cell and parks the others. It asks for the
// style afresh but takes kind as it stands, so beginEdit must have set that. For kinds without an
// editor it just refreshes align and repaints.
void Grid::placeEditor() {
    if (curRow < 0) return;
    EditGridEvent b = preset(curRow, curCol);
    ask(EditGridStyle, b);
    // The value comes from the owner and is used as an index into the three text editors.
    align = std::clamp(int(b.alignment), 0, 2);
    const QRect r = cellRect(curRow, curCol);
    const QFont f = fontOf(b.font);
    QPalette pal;
    pal.setColor(QPalette::Base, colourOf(b.background));
    pal.setColor(QPalette::Text, colourOf(b.textColour));
    if (kind == EditGridText) {
        for (int i = 0; i < 3; ++i)
            if (i != align) edits[i]->setGeometry(-100, -100, 0, 0);
        drop->setGeometry(-100, -100, 0, 21);
        combo->setGeometry(-100, -100, 0, 21);
        QLineEdit* e = edits[align];
        if (e->font() != f) {
            e->setFont(f);
            e->setTextMargins(5, 0, 5, 0);
        }
        e->setPalette(pal);
        // Starts at the text offset and leaves the cell's last pixel row free, where the row line
        // is drawn. A cell at 48 with height 24 and offset 4 gives an editor from 52 to 70.
        e->setGeometry(r.left(), r.top() + textOffset, r.width(), std::max(r.height() - textOffset - 1, 1));
        e->raise();
    } else if (kind == EditGridDropDown || kind == EditGridEditableCombo) {
        for (QLineEdit* e : edits) e->setGeometry(-100, -100, 0, 0);
        QComboBox* c = kind == EditGridDropDown ? drop : combo;
        QComboBox* other = kind == EditGridDropDown ? combo : drop;
        other->setGeometry(-100, -100, 0, 21);
        if (c->font() != f) {
            c->setFont(f);
            if (c == combo) combo->lineEdit()->setTextMargins(2, 0, 2, 0);
        }
        // Both combo boxes are 6 pixels taller than the cell and start a little above the text
        // offset, so they can reach over the row below; raise() keeps them on top.
        if (c == drop)
            drop->setGeometry(r.left() + 1, r.top() + textOffset - 4, r.width() - 2, r.height() + 6);
        else
            combo->setGeometry(r.left(), r.top() + textOffset - 3, r.width() - 1, r.height() + 6);
        c->raise();
    }
    view->viewport()->update();
}

// Called after anything that may shift the cell: scrolling, resizing, a divider drag or new rows.
// When the cell is out of view the editors are parked, but curRow, kind and the editor's text
// stay, so scrolling back brings the same edit into view.
void Grid::followEditor() {
    if (curRow < 0) return;
    const QRect r = cellRect(curRow, curCol);
    // With item scrolling, a row above the first visible one is off the top, so the row number is
    // compared as well as the rectangle.
    if (curRow < view->rowAt(0) || !r.intersects(view->viewport()->rect())) {
        for (QLineEdit* e : edits) e->setGeometry(-100, -100, 0, 0);
        drop->setGeometry(-100, -100, 0, 21);
        combo->setGeometry(-100, -100, 0, 21);
        return;
    }
    if (kind == EditGridText || kind == EditGridDropDown || kind == EditGridEditableCombo) placeEditor();
    view->viewport()->update();
}

// Opens the current cell: scrolls it into view, asks the owner for its kind, then loads and places
// the matching editor. It expects valid curRow and curCol, and the previous cell to be committed
// already, because it overwrites kind and, for most kinds, textAtStart.
int Grid::beginEdit(const QPoint* click) {
    // No editor follows the scrolling below: the last cell's editor would stand over this cell
    // with the last cell's text until the owner has named this cell's kind.
    kind = EditGridReadOnlyText;
    // Packs both scroll positions into one number, so that a single comparison at the end tells
    // whether the view moved.
    const int before = view->verticalScrollBar()->value() + view->horizontalScrollBar()->value() * 100000;
    const QRect vp = view->viewport()->rect();
    QRect r = cellRect(curRow, curCol);
    QScrollBar* hs = view->horizontalScrollBar();
    // A cell cut off at the left, or as wide as the view, is lined up by its left edge, 2 pixels
    // in: at scroll value 50 with left at -30 the new value is 18. A cell cut off at the right
    // moves just far enough to end before the view's last pixel.
    if (r.left() < 0 || r.width() >= vp.width())
        hs->setValue(hs->value() + r.left() - 2);
    else if (r.right() > vp.right())
        hs->setValue(hs->value() + r.right() - vp.right() + 1);
    // Vertically the list moves by whole rows: a pixel distance is rounded to the nearest row.
    // (Cell positions here are relative to the area below the header.)
    r = cellRect(curRow, curCol);
    QScrollBar* vs = view->verticalScrollBar();
    const int step = std::max(rowHeight, 1);
    const auto scrollRows = [vs, step](int dy) {
        // The sign is taken off before rounding because integer division cuts toward zero. With a
        // step of 24, a distance of 11 moves no row, 12 moves one and 36 moves two.
        const int rowsBy = dy < 0 ? -((-dy + step / 2) / step) : (dy + step / 2) / step;
        vs->setValue(vs->value() + rowsBy);
    };
    const int cellBottom = r.top() + r.height();
    if (r.top() < 0 && !r.isEmpty()) {
        // Up by whole rows until the cell's top is in view: scrolled to the end, the list
        // stands the last row at the bottom, so the rows above are off by part of a row and
        // rounding to the nearest row would leave the cell above the top.
        vs->setValue(vs->value() - (-r.top() + step - 1) / step);
    } else if (cellBottom >= vp.height()) {
        // Down by the overflow and a font height more, so that a row shows below the cell,
        // but never so far that the cell leaves the top.
        const int fontHeight = std::abs(QFontInfo(view->font()).pixelSize());
        // For a cell at top 0 that is taller than the view, the cap is 1 pixel, which rounds to no
        // row at ordinary row heights, so the cell stays put.
        scrollRows(std::min(cellBottom - vp.height() + fontHeight + 1, r.top() + 1));
    }
    const int after = view->verticalScrollBar()->value() + view->horizontalScrollBar()->value() * 100000;
    EditGridEvent b = preset(curRow, curCol);
    // The owner sees kind 0 and no text, so both hold after the call just what it put there.
    b.kind = 0;
    b.text.clear();
    ask(EditGridKind, b);
    kind = b.kind;
    const std::string cell = model->text(curRow, curCol);
    // From here to the reset below, the editors' signals come from loading and must not be written
    // back to the model.
    filling = true;
    switch (kind) {
        case EditGridText:
            textAtStart = cell;
            // All three get the text, since placeEditor settles the alignment afterwards and a
            // later style answer may switch to another of them.
            for (QLineEdit* e : edits) e->setText(QString::fromStdString(cell));
            placeEditor();
            break;
        case EditGridDropDown:
        case EditGridEditableCombo: {
            textAtStart = cell;
            QComboBox* c = kind == EditGridDropDown ? drop : combo;
            c->clear();
            for (const std::string& item : splitLines(b.text)) c->addItem(QString::fromStdString(item));
            // A cell text that is not among the choices gives index -1: the list shows nothing
            // selected and the cell keeps its text.
            if (c == drop)
                drop->setCurrentIndex(drop->findText(QString::fromStdString(cell), Qt::MatchExactly));
            else
                combo->setEditText(QString::fromStdString(cell));
            placeEditor();
            break;
        }
        case EditGridCheckBox:
            // Reaching the cell by key or by a first click passes no position, so it does not
            // toggle; it takes a click on the box of the cell that is already current.
            if (click) {
                const QRect sq = squareOf(cellRect(curRow, curCol));
                if (sq.contains(*click)) {
                    const std::string first = b.text.substr(0, b.text.find('/'));
                    const size_t slash = b.text.find('/');
                    const std::string second = slash == std::string::npos ? "" : b.text.substr(slash + 1);
                    // Any text but the first value counts as unchecked. With "1/0", "1" becomes
                    // "0", while "0" or an empty cell becomes "1".
                    model->setText(curRow, curCol, cell == first ? second : first);
                    // The drop-down list is parked here and just holds the keyboard; editorKey
                    // passes its keys on to the list. The flag tells clickOnList not to take the
                    // focus back.
                    drop->setFocus();
                    toggledByClick = true;
                }
            }
            placeEditor();
            break;
        default:
            textAtStart = cell;
            placeEditor();
            break;
    }
    filling = false;
    view->viewport()->update();
    return before != after ? 1 : 0;
}

// Offers an edited cell to the owner. Returns 1 when there was nothing to do and 0 when a change
// was put to the owner, whether it was accepted or refused.
int Grid::commit() {
    if (curRow < 0 || !owner) return 1;
    const std::string now = model->text(curRow, curCol);
    if (now == textAtStart) return 1;
    EditGridEvent b = preset(curRow, curCol);
    b.text = now;
    // The owner may move the current cell during the call, so the cell being validated is
    // remembered by its own row and column.
    const int row = curRow, col = curCol;
    if (ask(EditGridValidate, b) == 1) {
        // The owner may have changed b.text: if "7" was typed and it answers with "7.00", the cell
        // gets "7.00", and that is the new base for later comparisons.
        model->setText(row, col, b.text);
        textAtStart = b.text;
    } else {
        model->setText(row, col, textAtStart);
    }
    // The editors are reloaded only if the owner left the same cell current; otherwise they
    // already belong to another cell.
    if (curRow == row && curCol == col && kind == EditGridText) {
        filling = true;
        for (QLineEdit* e : edits) e->setText(QString::fromStdString(model->text(row, col)));
        filling = false;
    }
    // After the decision the owner gets a kind event that carries the final text. Its answer is
    // not used here.
    EditGridEvent k = preset(row, col);
    k.kind = 0;
    k.text = model->text(row, col);
    ask(EditGridKind, k);
    return 0;
}

// Gives the keyboard to the current cell's editor. A text editor gets its caret at the end with
// nothing selected, so typing appends. Kinds without an editor leave the keyboard with the parked
// drop-down list.
void Grid::focusEditor() {
    if (curRow < 0) return;
    if (kind == EditGridText) {
        QLineEdit* e = edits[align];
        e->deselect();
        e->setCursorPosition(int(e->text().size()));
        e->setFocus();
    } else if (kind == EditGridEditableCombo) {
        combo->setFocus();
    } else {
        drop->setFocus();
    }
}

// The order matters: commit and hideEditors work on the old cell, so both must run before curRow
// and curCol change. It checks no range and asks no permission; moveTo and editGridSetCell check
// the range first.
void Grid::setCurrent(int r, int c, bool focus) {
    commit();
    hideEditors();
    curRow = r;
    curCol = c;
    beginEdit(nullptr);
    if (focus)
        focusEditor();
    else
        view->setFocus();
}

bool Grid::moveTo(int r, int c, int direction, bool focus) {
    EditGridEvent b = preset(r, c);
    b.key = direction;
    if (!allowed(EditGridMove, b)) return false;
    // Checked after the owner's answer and not before, because the owner may have redirected the
    // move by changing the row or column.
    if (b.row < 0 || b.row >= rows() || b.column < 1 || b.column >= columns()) return false;
    setCurrent(b.row, b.column, focus);
    return true;
}

// Goes cell by cell, then to column 1 of the next row, and from the last row back to row 0. With 4
// columns counting column 0, row 2 column 3 is followed by row 3 column 1.
void Grid::next(bool focus) {
    if (curRow < 0) return;
    int r = curRow, c = curCol + 1;
    if (c >= columns()) {
        c = 1;
        ++r;
        if (r >= rows()) r = 0;
    }
    moveTo(r, c, EditGridNext, focus);
}

// Copies the editor's text into the model without asking for validation, which waits for commit.
void Grid::writeEditorText() {
    if (curRow < 0) return;
    model->setText(curRow, curCol, activeEdit()->text().toStdString());
}

// Delete pressed on the list clears the whole cell once the owner agrees. It needs a current cell.
// The editor is cleared along with the model so that the two stay equal.
void Grid::deleteOnList() {
    EditGridEvent b = preset(curRow, curCol);
    b.text = model->text(curRow, curCol);
    // The key tells the owner which deletion it is: 46 for a whole cell, 0 for Delete inside an
    // editor and 8 for Backspace there.
    b.key = 46;
    if (!allowed(EditGridDelete, b)) return;
    filling = true;
    switch (kind) {
        case EditGridText:
            model->setText(curRow, curCol, "");
            edits[align]->clear();
            break;
        case EditGridDropDown:
            model->setText(curRow, curCol, "");
            drop->setCurrentIndex(-1);
            break;
        case EditGridEditableCombo:
            model->setText(curRow, curCol, "");
            combo->setEditText("");
            break;
        case EditGridCheckBox: {
            EditGridEvent k = preset(curRow, curCol);
            k.kind = 0;
            ask(EditGridKind, k);
            const size_t slash = k.text.find('/');
            // A check box goes to its unchecked value, the part after the slash, or to empty if
            // there is none.
            model->setText(curRow, curCol, slash == std::string::npos ? "" : k.text.substr(slash + 1));
            view->viewport()->update();
            break;
        }
        default:
            break;
    }
    filling = false;
}

// Turns a key press into one character code: Ctrl with a letter gives 1 to 26 (Ctrl+V is 22),
// Ctrl+Backspace gives 127, and 0 means no character. Other control codes are dropped, except 8
// and 13.
int typedCharacter(QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (ctrl && e->key() == Qt::Key_Backspace) return 127;
    if (ctrl && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) return e->key() - Qt::Key_A + 1;
    const QString t = e->text();
    if (t.isEmpty()) return 0;
    const int ch = t.at(0).unicode();
    if (ch < 32 && ch != 8 && ch != 13) return 0;
    return ch;
}

// Handles a key while the list has the keyboard. Moves go through moveTo with focus false, so the
// keyboard stays with the list. Keys at an edge of the grid are consumed as well, which keeps the
// base class from scrolling.
bool Grid::keyOnList(QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const int last = columns() - 1, lastRow = rows() - 1;
    const auto emptyAt = [this](int r, int c) { return model->text(r, c).empty(); };
    switch (e->key()) {
        case Qt::Key_Left:
            if (curRow >= 0 && curCol >= 2) {
                int c = curCol - 1;
                // Ctrl skips empty cells up to the next filled one, or to the edge if there is
                // none. From column 5 with 4 and 3 empty and 2 filled, it lands on 2. The other
                // three arrows do the same in their direction.
                if (ctrl)
                    while (c > 1 && emptyAt(curRow, c)) --c;
                moveTo(curRow, c, EditGridLeft, false);
            }
            return true;
        case Qt::Key_Right:
            if (curRow >= 0 && curCol < last) {
                int c = curCol + 1;
                if (ctrl)
                    while (c < last && emptyAt(curRow, c)) ++c;
                moveTo(curRow, c, EditGridRight, false);
            }
            return true;
        case Qt::Key_Up:
            if (curRow >= 1) {
                int r = curRow - 1;
                if (ctrl)
                    while (r > 0 && emptyAt(r, curCol)) --r;
                moveTo(r, curCol, EditGridUp, false);
            }
            return true;
        case Qt::Key_Down:
            if (curRow >= 0 && curRow < lastRow) {
                int r = curRow + 1;
                if (ctrl)
                    while (r < lastRow && emptyAt(r, curCol)) ++r;
                moveTo(r, curCol, EditGridDown, false);
            }
            return true;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            if (curRow < 0 || rows() < 1) return true;
            // Whole rows that fit the view, at least one: 200 pixels at a row height of 24 make a
            // page of 8 rows. The target is then limited to the first or last row.
            const int page = std::max(1, view->viewport()->height() / std::max(rowHeight, 1));
            if (e->key() == Qt::Key_PageUp && curRow >= 1)
                moveTo(std::max(0, curRow - page), curCol, EditGridPageUp, false);
            if (e->key() == Qt::Key_PageDown && curRow < lastRow)
                moveTo(std::min(lastRow, curRow + page), curCol, EditGridPageDown, false);
            return true;
        }
        case Qt::Key_Home:
            if (ctrl && rows() > 0) {
                moveTo(0, 1, EditGridFirst, false);
            } else if (curRow >= 0) {
                // Home alone moves nothing; it brings the current cell back into view when the
                // list was scrolled away from it, so the cursor is never left out of sight.
                view->scrollTo(model->index(curRow, curCol), QAbstractItemView::EnsureVisible);
                followEditor();
            }
            return true;
        case Qt::Key_End:
            if (ctrl && rows() > 0 && columns() >= 2) moveTo(lastRow, last, EditGridLast, false);
            return true;
        case Qt::Key_Delete:
            if (curRow >= 0) deleteOnList();
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return true;  // acts when released
        default:
            break;
    }
    // Typed characters, Enter (13) among them, never reach the list: the owner gets them.
    const int ch = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ? 13 : typedCharacter(e);
    if (ch > 0) {
        // Without a current cell or an owner the character is still consumed, so the list's own
        // search by typing does not start.
        if (curRow >= 0 && owner) {
            EditGridEvent b = preset(curRow, curCol);
            b.text = model->text(curRow, curCol);
            b.key = ch;
            owner(nr, EditGridKey, b);
        }
        return true;
    }
    editGridLastKey = keyEventToVk(*e);
    return false;
}

// A click on another cell makes it current once the owner agrees; a click on the current one
// toggles a check box or gives the list the keyboard. Clicks on column 0 or beside the cells do
// nothing.
void Grid::clickOnList(QMouseEvent* e, bool doubleClick) {
    if (e->button() != Qt::LeftButton) return;
    // Qt reports the second of two quick presses as a double click. Letting it through on a check
    // box makes fast clicking toggle each time.
    if (doubleClick && !(curRow >= 0 && kind == EditGridCheckBox)) return;
    const QPoint pos = e->position().toPoint();
    const QModelIndex idx = view->indexAt(pos);
    if (!idx.isValid() || idx.column() < 1) return;
    EditGridEvent b = preset(idx.row(), idx.column());
    b.key = EditGridByClick;
    if (!allowed(EditGridMove, b)) return;
    if (b.row < 0 || b.row >= rows() || b.column < 1 || b.column >= columns()) return;
    // Compared with the owner's possibly changed target, not with the cell under the pointer.
    if (b.row == curRow && b.column == curCol) {
        toggledByClick = false;
        if (kind == EditGridCheckBox) beginEdit(&pos);
        // A toggled check box leaves the focus with the drop-down list.
        if (!toggledByClick) view->setFocus();
        return;
    }
    commit();
    hideEditors();
    curRow = b.row;
    curCol = b.column;
    beginEdit(nullptr);
    view->setFocus();
}

// Handles a key that arrives at an editor; true means it is consumed and the widget does not see
// it. Deletions and characters are put to the owner first and then carried out here.
bool Grid::editorKey(QWidget* w, QKeyEvent* e) {
    QLineEdit* le = qobject_cast<QLineEdit*>(w);
    const bool isDrop = w == drop;
    if (e->type() == QEvent::KeyRelease) {
        // Tab acts on release, and a held key's repeats are ignored. The press is swallowed
        // further down, since Qt would otherwise move the focus to another widget.
        if (e->key() == Qt::Key_Tab && !e->isAutoRepeat()) {
            next(true);
            return true;
        }
        return false;
    }
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) return true;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        next(true);
        return true;
    }
    // Parked off its cell, the drop-down list only holds the keyboard for the list; on a choice
    // cell, the Ctrl combinations are the list's commands too (undo, cut, paste), not a search.
    if (isDrop && (kind != EditGridDropDown || (e->modifiers() & Qt::ControlModifier))) {
        view->listKey(e);
        return true;
    }
    if (isDrop || !le || curRow < 0) return false;
    if (e->key() == Qt::Key_Delete) {
        EditGridEvent b = preset(curRow, curCol);
        // Tells the owner what would go: the selection, or else the character after the caret. In
        // "abc" with the caret after "a" that is "b"; at the end it is empty.
        b.text = le->hasSelectedText() ? le->selectedText().toStdString()
                                       : le->text().mid(le->cursorPosition(), 1).toStdString();
        b.key = 0;
        if (allowed(EditGridDelete, b)) {
            le->del();
            writeEditorText();
        }
        return true;
    }
    const int ch = typedCharacter(e);
    if (ch == 8 || e->key() == Qt::Key_Backspace) {
        if (ch == 127) {
            // Ctrl+Backspace arrives as character 127.
        } else {
            EditGridEvent b = preset(curRow, curCol);
            const int caret = le->cursorPosition();
            // Backspace names the selection or the character before the caret, and an empty text
            // when the caret stands at the start.
            b.text = le->hasSelectedText() ? le->selectedText().toStdString()
                     : caret > 0           ? le->text().mid(caret - 1, 1).toStdString()
                                           : std::string();
            b.key = 8;
            if (allowed(EditGridDelete, b)) {
                le->backspace();
                writeEditorText();
            }
            return true;
        }
    }
    if (ch <= 0) return false;  // navigation stays with the editor
    EditGridEvent b = preset(curRow, curCol);
    b.text = model->text(curRow, curCol);
    b.key = ch;
    const int row = curRow, col = curCol;
    // The owner may also replace the character by changing b.key: for a typed "a" it can set 65,
    // and "A" is inserted. The tests below therefore look at b.key and not at ch.
    if (!allowed(EditGridCharacter, b)) return true;
    if (curRow != row || curCol != col || curRow < 0) return true;  // the owner moved on
    // A control character (Ctrl+V, Ctrl+X, Ctrl+Z and the like) is the editor's own command;
    // the text it changes reaches the cell through the editor's change signal.
    if (b.key < 32 && b.key != 8 && b.key != 13) return false;
    if (b.key >= 32 && b.key != 127) {
        // insert() puts the character at the caret and replaces a selection, as ordinary typing
        // would.
        le->insert(QString(QChar(char16_t(b.key))));
        writeEditorText();
    }
    return true;
}

// Sees events before their widgets do: the header's mouse presses, to control divider drags, and
// the editors' keys, which go to editorKey. It also writes the combo's text to the cell when its
// field loses the focus.
bool Grid::eventFilter(QObject* o, QEvent* e) {
    QHeaderView* head = view->horizontalHeader();
    if (o == head->viewport()) {
        // Dividers move only where the grid allows it and the owner agrees.
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
            auto* me = static_cast<QMouseEvent*>(e);
            const int x = me->position().toPoint().x();
            // Looking 3 pixels to the left makes a press just right of a divider count for the
            // column that ends there. Column 0 and the area past the last column are refused on
            // the next line.
            const int col = head->logicalIndexAt(x - 3);
            if (!resizable || col <= 0) return true;
            EditGridEvent b = preset(0, col);
            if (!allowed(EditGridColumnWidth, b)) return true;
            // The sections are fixed outside a drag. They become adjustable before the header sees
            // this press, and the release sets them back; column 0 stays fixed throughout.
            head->setSectionResizeMode(QHeaderView::Interactive);
            head->setSectionResizeMode(0, QHeaderView::Fixed);
            view->setFocus();
            return false;
        }
        if (e->type() == QEvent::MouseButtonRelease && resizable) {
            head->setSectionResizeMode(QHeaderView::Fixed);
            followEditor();
        }
        return false;
    }
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && (w == drop || w == combo || w == combo->lineEdit() ||
                  std::find(std::begin(edits), std::end(edits), w) != std::end(edits)))
            return editorKey(w, static_cast<QKeyEvent*>(e));
    }
    if (o == combo->lineEdit() && e->type() == QEvent::FocusOut && curRow >= 0 &&
        kind == EditGridEditableCombo)
        writeEditorText();
    return QWidget::eventFilter(o, e);
}

void GridView::keyPressEvent(QKeyEvent* e) {
    if (grid->keyOnList(e)) return;
    QTableView::keyPressEvent(e);
    // The window learns of every key the list passed on (message 295 with the key).
    pushWindowMessage(EventMessage, gadgetWindow(grid->nr), 295, editGridLastKey, 0);
}

// Tab has to be caught here because Qt uses it for focus changes before keyPressEvent is called.
// The press is swallowed and the release moves on, with the keyboard staying in the list.
bool GridView::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) return true;
    }
    if (e->type() == QEvent::KeyRelease) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Tab && !ke->isAutoRepeat()) {
            grid->next(false);
            return true;
        }
    }
    return QTableView::event(e);
}

// The base class is not called, so Qt's own current index does not follow the click; the grid's
// curRow and curCol do.
void GridView::mousePressEvent(QMouseEvent* e) {
    grid->clickOnList(e, false);
}
void GridView::mouseDoubleClickEvent(QMouseEvent* e) {
    grid->clickOnList(e, true);
}

}  // namespace

// Returns the gadget's number, or -1 when it could not be created. The list fills the grid from
// its top left corner.
int editGridGadget(int nr, int x, int y, int w, int h, int rowHeight, int listFlags, bool columnsResizable) {
    const bool ok =
        createGadget(nr, GadgetKind::None, x, y, w, h, 0, nullptr,
                     [nr, rowHeight, listFlags, columnsResizable, w, h](QWidget* parent, GadgetRec&) {
                         auto* g = new Grid(nr, rowHeight, listFlags, columnsResizable, parent);
                         g->view->setGeometry(0, 0, w, h);
                         return g;
                     });
    return ok ? nr : -1;
}

bool isEditGrid(int nr) {
    return gridOf(nr) != nullptr;
}

void setEditGridOwner(int nr, EditGridOwner owner) {
    if (Grid* g = gridOf(nr)) {
        g->owner = std::move(owner);
        // Colours, fonts and kinds come from the owner, so the cells are painted again as soon as
        // it changes.
        g->view->viewport()->update();
    }
}

void editGridAddColumn(int nr, const std::string& title, int width) {
    Grid* g = gridOf(nr);
    if (!g) return;
    g->model->addColumn(title);
    // The new column is the last one; the first column added to a fresh grid gets index 1. Its
    // width can be set only after the model has announced it.
    const int c = g->columns() - 1;
    g->view->horizontalHeader()->resizeSection(c, width);
}

void editGridSetColumnTitle(int nr, int column, const std::string& title) {
    if (Grid* g = gridOf(nr)) g->model->setTitle(column, title);
}

namespace {
// "a\nb" gives "", "a", "b". The reserved size is the number of line feeds plus 2: one for cell 0
// and one for the piece after the last line feed.
std::vector<std::string> rowCells(const std::string& columns) {
    // Cell 0 is empty, the others are the lines of `columns`; split in place, a grid takes
    // thousands of rows at once.
    std::vector<std::string> cells;
    cells.reserve(static_cast<size_t>(std::count(columns.begin(), columns.end(), '\n')) + 2);
    cells.emplace_back();
    size_t start = 0;
    for (;;) {
        const size_t lf = columns.find('\n', start);
        if (lf == std::string::npos) {
            cells.emplace_back(columns, start);
            return cells;
        }
        cells.emplace_back(columns, start, lf - start);
        start = lf + 1;
    }
}
}  // namespace

void editGridAddRow(int nr, const std::string& columns) {
    if (Grid* g = gridOf(nr)) g->model->append(rowCells(columns));
}

void editGridSetRows(int nr, const std::vector<std::string>& rows) {
    Grid* g = gridOf(nr);
    if (!g) return;
    std::vector<std::vector<std::string>> all;
    all.reserve(rows.size());
    for (const std::string& r : rows) all.push_back(rowCells(r));
    if (int(all.size()) == g->rows()) {
        // Same rows: only the texts change, the view keeps its place.
        g->model->rows = std::move(all);
        emit g->model->dataChanged(g->model->index(0, 0), g->model->index(g->rows() - 1, g->columns() - 1));
    } else {
        g->model->setAll(std::move(all));
        // A current row beyond the new end is given up; one still inside the grid stays current.
        if (g->curRow >= g->rows()) g->curRow = -1;
    }
    g->followEditor();
}

void editGridClear(int nr) {
    Grid* g = gridOf(nr);
    if (!g) return;
    // Must come before curRow is reset, since it repaints the current cell. There is no commit: an
    // edit not yet validated goes with the rows, and the owner is not asked.
    g->hideEditors();
    g->curRow = -1;
    g->model->setAll({});
}

void editGridSetText(int nr, int row, int column, const std::string& text) {
    Grid* g = gridOf(nr);
    if (!g) return;
    g->model->setText(row, column, text);
    // The current cell's editor must show the new text too, or its next edit would write the old
    // text back. textAtStart is left alone, so commit treats a different text set here like an
    // edit and has it validated.
    if (row == g->curRow && column == g->curCol) {
        g->filling = true;
        if (g->kind == EditGridText)
            for (QLineEdit* e : g->edits) e->setText(QString::fromStdString(text));
        if (g->kind == EditGridEditableCombo) g->combo->setEditText(QString::fromStdString(text));
        if (g->kind == EditGridDropDown)
            g->drop->setCurrentIndex(g->drop->findText(QString::fromStdString(text)));
        g->filling = false;
    }
}

std::string editGridText(int nr, int row, int column) {
    Grid* g = gridOf(nr);
    return g ? g->model->text(row, column) : std::string();
}

int editGridColumnWidth(int nr, int column) {
    Grid* g = gridOf(nr);
    return g ? g->view->columnWidth(column) : 0;
}

// Compares texts and does not record key presses: typing a change and then typing the old text
// back gives false.
bool editGridCellTyped(int nr) {
    Grid* g = gridOf(nr);
    return g && g->curRow >= 0 && g->model->text(g->curRow, g->curCol) != g->textAtStart;
}

int editGridRow(int nr) {
    Grid* g = gridOf(nr);
    return g ? g->curRow : -1;
}

int editGridColumn(int nr) {
    Grid* g = gridOf(nr);
    return g && g->curRow >= 0 ? g->curCol : -1;
}

int editGridRowCount(int nr) {
    Grid* g = gridOf(nr);
    return g ? g->rows() : -1;
}

// Column 0 is counted, so a grid with three added columns reports 4.
int editGridColumnCount(int nr) {
    Grid* g = gridOf(nr);
    return g ? g->columns() : -1;
}

int editGridCellKind(int nr) {
    Grid* g = gridOf(nr);
    return g ? g->kind : -1;
}

// Makes the cell current without the move event that moveTo sends, so the owner cannot refuse or
// redirect it. The old cell is still committed first. Returns -1 for a cell outside the grid,
// including column 0.
int editGridSetCell(int nr, int row, int column, bool focus) {
    Grid* g = gridOf(nr);
    if (!g) return -1;
    if (row < 0 || row >= g->rows() || column < 1 || column >= g->columns()) return -1;
    g->setCurrent(row, column, focus);
    return 0;
}

// Scrolls the cell into view and leaves the current cell as it is. The editor is repositioned
// afterwards, or parked if its cell went out of view.
int editGridShowCell(int nr, int row, int column) {
    Grid* g = gridOf(nr);
    if (!g) return -1;
    if (row < 0 || row >= g->rows() || column < 1 || column >= g->columns()) return -1;
    g->view->scrollTo(g->model->index(row, column), QAbstractItemView::EnsureVisible);
    g->followEditor();
    if (g->curRow >= 0) g->view->setFocus();
    return 0;
}

// Acts as if the character had been typed in the current cell's editor. It does nothing for kinds
// without a text field.
void editGridTypeIntoEditor(int nr, int character) {
    Grid* g = gridOf(nr);
    if (!g || g->curRow < 0 || !(g->kind == EditGridText || g->kind == EditGridEditableCombo)) return;
    g->focusEditor();
    if (character >= 1 && character <= 26) {
        // Ctrl with a letter (Ctrl+V pastes): the editor's own command, as pressed there.
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_A + character - 1, Qt::ControlModifier,
                        QString(QChar(char16_t(character))));
        // Sent as a real event, so it passes through eventFilter and editorKey, where the owner
        // can refuse it, and then reaches the editor. Code 22 arrives as Ctrl+V, since Key_A plus
        // 21 is Key_V.
        QApplication::sendEvent(g->activeEdit(), &typed);
        return;
    }
    // Key 0 matches none of the special keys, so editorKey takes the character from the text and
    // puts it to the owner like a typed one.
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(char16_t(character))));
    g->editorKey(g->activeEdit(), &typed);
}

void editGridCommit(int nr) {
    if (Grid* g = gridOf(nr)) g->commit();
}

// The move runs later, from the event loop, so a caller inside an owner event finishes with the
// cell it started on. The grid is looked up again by number because it may be gone by then.
void editGridQueueNext(int nr) {
    Grid* g = gridOf(nr);
    if (!g) return;
    QMetaObject::invokeMethod(
        g,
        [nr] {
            if (Grid* grid = gridOf(nr)) grid->next(true);
        },
        Qt::QueuedConnection);
}

void editGridResize(int nr, int x, int y, int w, int h) {
    Grid* g = gridOf(nr);
    if (!g) return;
    resizeGadget(nr, x, y, w, h);
    g->view->setGeometry(0, 0, w, h);
    if (g->curRow >= 0) {
        // beginEdit takes the cell's present text as the starting text. If "10" was changed to
        // "12" and not yet committed, commit would then compare "12" with "12" and skip
        // validation, so the old value is put back.
        const std::string keep = g->textAtStart;
        g->hideEditors();
        g->beginEdit(nullptr);
        g->textAtStart = keep;
    }
}

// Answers 1 for the list, 2 for a text editor, 3 for the drop-down list, 4 for the editable combo
// and 0 for anything else. 3 can also mean that the parked drop-down list is holding the keyboard,
// for a check box for example.
int editGridFocusPart(int nr) {
    Grid* g = gridOf(nr);
    if (!g) return 0;
    QWidget* f = QApplication::focusWidget();
    if (!f) return 0;
    if (f == g->view || f == g->view->viewport()) return 1;
    for (QLineEdit* e : g->edits)
        if (f == e) return 2;
    if (f == g->drop) return 3;
    if (f == g->combo || f == g->combo->lineEdit()) return 4;
    return 0;
}

QWidget* editGridList(int nr) {
    Grid* g = gridOf(nr);
    return g ? g->view : nullptr;
}

QWidget* editGridViewport(int nr) {
    Grid* g = gridOf(nr);
    return g ? g->view->viewport() : nullptr;
}

// The editor that belongs to the current cell's kind, even while it is parked because the cell is
// scrolled out of view. Null when there is no current cell or its kind has no editor.
QWidget* editGridEditor(int nr) {
    Grid* g = gridOf(nr);
    if (!g || g->curRow < 0) return nullptr;
    switch (g->kind) {
        case EditGridText:
            return g->edits[g->align];
        case EditGridDropDown:
            return g->drop;
        case EditGridEditableCombo:
            return g->combo->lineEdit();
        default:
            return nullptr;
    }
}

// Relative to the viewport, as returned by editGridViewport, so the header's height is not
// included.
QRect editGridCellRect(int nr, int row, int column) {
    Grid* g = gridOf(nr);
    return g ? g->cellRect(row, column) : QRect();
}

}  // namespace plat
