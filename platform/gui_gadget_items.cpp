// Gadget items (combo entries, list rows and columns, panel tabs), combo helpers, scroll areas
// and image gadgets.
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gui_fill.h"
#include "platform/gui_widgets.h"

namespace plat {

using namespace gui;

// ---- Items ------------------------------------------------------------------------------

namespace {

// Texts that differ only in case are equal here, so neither counts as before the other.
// sortedPosition and the order check in setGadgetItemText both rest on this one ordering and have
// to keep agreeing.
bool itemBefore(const std::string& a, const std::string& b) {
    return QString::compare(qs(a), qs(b), Qt::CaseInsensitive) < 0;
}

// Where a sorted combo takes `text`: behind every item not after it. While the items stand in
// order that is a binary search; an item renamed out of order makes it the scan from the top.
int sortedPosition(const GadgetRec& g, const std::string& text) {
    // upper_bound needs a list ordered by itemBefore. It gives the place after equal texts: in
    // "Ant", "bee", "Cat" a new "BEE" gets 2, behind "bee".
    if (!g.itemsOutOfOrder)
        return int(std::upper_bound(g.items.begin(), g.items.end(), text, itemBefore) - g.items.begin());
    const QString t = qs(text);
    // The scan stops at the first item that sorts after the text, whatever follows it: in "b",
    // "z", "c" a new "d" gets 1. On an ordered list it gives the same place as the binary search,
    // just more slowly.
    int pos = 0;
    const int n = int(g.items.size());
    while (pos < n && QString::compare(qs(g.items[size_t(pos)]), t, Qt::CaseInsensitive) <= 0) ++pos;
    return pos;
}

}  // namespace

// The record is changed first and settles the final position; the widget then gets its item at
// that same position, so the indexes of both stay in step.
void addGadgetItem(int nr, int position, const std::string& text, int imageNr) {
    // Stays -1 when the gadget's kind takes no items; the code after the write tells from this
    // that there is nothing to apply.
    int pos = -1;
    GadgetKind kind = GadgetKind::None;
    if (!writeGadget(nr, [&](GadgetRec& g) {
            kind = g.kind;
            if (g.kind != GadgetKind::Combo && g.kind != GadgetKind::ListView && g.kind != GadgetKind::Panel)
                return;
            int n = int(g.items.size());
            // A position outside 0..n means the end: with 3 items, both -1 and 7 become 3. A
            // sorted combo then overrides whatever the caller asked for.
            pos = position < 0 || position > n ? n : position;
            if (g.kind == GadgetKind::Combo && (g.flags & GfSorted)) pos = sortedPosition(g, text);
            g.items.insert(g.items.begin() + pos, text);
            if (g.kind == GadgetKind::ListView) {
                // A row's check state sits beside it even where the widget's states, read back
                // while rows were still being added from another thread, came up short.
                g.itemStates.resize(size_t(n), 0);
                // The resize before this brings the states to the n rows that existed before the
                // insertion, so pos, at most n, is a valid place to insert at.
                g.itemStates.insert(g.itemStates.begin() + pos, 0);
            }
            // The selection stays with its item, not its index: with item 2 selected, an insertion
            // at 1 makes it 3, while one at 3 leaves it at 2.
            if (g.state >= pos && g.kind != GadgetKind::Panel && g.state >= 0) ++g.state;
            // The first tab put into a panel without a current one becomes current in the record,
            // and its caption becomes the gadget's text.
            if (g.kind == GadgetKind::Panel && g.state < 0) {
                g.state = 0;
                g.text = text;
            }
        }))
        return;
    // A write that no applyGadget follows is closed with noApplyAfterWrite instead; the other
    // setters here keep the same pairing.
    if (pos < 0) return noApplyAfterWrite(nr);
    if (kind == GadgetKind::Panel) {
        // The state's lock is taken once writeGadget has returned and is released at the end of
        // this block, before the image is copied and the widget changed.
        auto& s = state();
        std::lock_guard<std::mutex> l(s.lock);
        if (s.current.container == nr) s.current.tab = pos;
        s.lastCreatedKind = 0;
    }
    // A negative image number gives a null image and so no icon. The closure takes the image,
    // position and text by value and so refers to nothing in this call's stack frame.
    QImage icon = imageNr >= 0 ? imageCopy(imageNr) : QImage();
    applyGadget(nr, [pos, text, icon](GadgetRec& g, QWidget* w) {
        if (g.kind == GadgetKind::Combo) {
            // Adding an item selects nothing: an empty combo stays empty and keeps its edit text.
            auto* c = static_cast<QComboBox*>(w);
            // QComboBox makes the first item put into an empty list current by itself and shows
            // its text. Index and edit text are therefore read before the insertion and put back
            // after it.
            int before = c->currentIndex();
            QString edit = c->currentText();
            c->insertItem(pos, QIcon(QPixmap::fromImage(icon)), qs(text));
            if (before < 0) {
                c->setCurrentIndex(-1);
                if (c->isEditable()) c->setEditText(edit);
            }
        } else if (g.kind == GadgetKind::ListView) {
            auto* l = static_cast<ListWidget*>(w);
            QTreeWidgetItem* it = l->makeRow(text);
            if (!icon.isNull()) it->setIcon(0, QIcon(QPixmap::fromImage(icon)));
            l->insertTopLevelItem(pos, it);
        } else if (g.kind == GadgetKind::Panel) {
            // The tab widget becomes the page's parent, but removing a tab does not delete its
            // page; removeGadgetItem and clearGadgetItems do that themselves.
            auto* page = new QWidget;
            static_cast<QTabWidget*>(w)->insertTab(pos, page, QIcon(QPixmap::fromImage(icon)), qs(text));
        }
    });
}

// Adds rows[first] and what follows it to the end of the list in one write and one widget change.
// The stripe colour goes by a row's index in `rows`, so a list filled in several calls with the
// same vector keeps its alternation.
void appendListRows(int nr, const std::vector<std::string>& rows, size_t first, Colour even, Colour odd) {
    if (first >= rows.size()) return;
    int pos = -1;
    if (!writeGadget(nr, [&](GadgetRec& g) {
            if (g.kind != GadgetKind::ListView) return;
            pos = int(g.items.size());
            g.items.insert(g.items.end(), rows.begin() + std::ptrdiff_t(first), rows.end());
            // New rows start unchecked, and the resize also makes up for states that were missing
            // for earlier rows.
            g.itemStates.resize(g.items.size(), 0);
        }))
        return;
    // No list view: this write is closed first, because addGadgetItem makes a write of its own for
    // each row.
    if (pos < 0) {
        noApplyAfterWrite(nr);
        for (size_t i = first; i < rows.size(); ++i) {
            addGadgetItem(nr, -1, rows[i]);
            setGadgetItemBackColour(nr, int(i), i % 2 == 0 ? even : odd);
        }
        return;
    }
    // Held by a shared pointer, so copying the closure copies a pointer and not the texts of a
    // long list.
    auto added = std::make_shared<std::vector<std::string>>(rows.begin() + std::ptrdiff_t(first), rows.end());
    applyGadget(nr, [pos, added, first, even, odd](GadgetRec&, QWidget* w) {
        auto* l = static_cast<ListWidget*>(w);
        // Two brushes serve the whole batch, picked by parity: with first = 3 the first added row
        // has (3 + 0) % 2 = 1 and gets the odd colour, the next one the even colour.
        const QBrush brushes[2] = {QBrush(toQColor(even)), QBrush(toQColor(odd))};
        QList<QTreeWidgetItem*> items;
        items.reserve(qsizetype(added->size()));
        for (size_t i = 0; i < added->size(); ++i) {
            QTreeWidgetItem* it = l->makeRow((*added)[i]);
            // The cast is unchecked and relies on makeRow building a ListRow.
            static_cast<ListRow*>(it)->setRowBackground(brushes[(first + i) % 2]);
            items.append(it);
        }
        // One insertion: the view takes the rows in one notice instead of one per row.
        l->insertTopLevelItems(pos, items);
    });
}

// Appends a block of entries to an unsorted combo with one write and one insertion; an empty
// vector does nothing, not even a write.
void appendComboItems(int nr, const std::vector<std::string>& texts) {
    if (texts.empty()) return;
    int pos = -1;
    if (!writeGadget(nr, [&](GadgetRec& g) {
            // A sorted combo is left out because a block put at the end would break the order that
            // sortedPosition's binary search needs. pos stays -1 and leads to the one-by-one path.
            if (g.kind != GadgetKind::Combo || (g.flags & GfSorted)) return;
            pos = int(g.items.size());
            g.items.insert(g.items.end(), texts.begin(), texts.end());
            if (g.state >= pos) g.state += int(texts.size());
        }))
        return;
    if (pos < 0) {
        // Sorted combos (each item in its place) and other gadgets take them one by one.
        noApplyAfterWrite(nr);
        for (const std::string& t : texts) addGadgetItem(nr, -1, t);
        return;
    }
    QStringList added;
    added.reserve(qsizetype(texts.size()));
    for (const std::string& t : texts) added.append(qs(t));
    applyGadget(nr, [pos, added](GadgetRec&, QWidget* w) {
        // Adding items selects nothing: an empty combo stays empty and keeps its edit text.
        auto* c = static_cast<QComboBox*>(w);
        // Index and edit text are saved before the insertion for the same reason as in
        // addGadgetItem: filling an empty QComboBox would select its first entry.
        const int before = c->currentIndex();
        const QString edit = c->currentText();
        c->insertItems(pos, added);
        if (before < 0) {
            c->setCurrentIndex(-1);
            if (c->isEditable()) c->setEditText(edit);
        }
    });
}

// The position is checked inside the write, against the items as they are at that moment; `ok`
// carries the result out, and a position out of range leaves record and widget alone.
void removeGadgetItem(int nr, int position) {
    bool ok = false;
    writeGadget(nr, [&](GadgetRec& g) {
        if (position < 0 || position >= int(g.items.size())) return;
        ok = true;
        g.items.erase(g.items.begin() + position);
        // The states are bounded by their own size, since they may be shorter than the items; for
        // a combo or a panel nothing here fills them.
        if (position < int(g.itemStates.size())) g.itemStates.erase(g.itemStates.begin() + position);
        // Removing the selected item leaves no selection in the record. One removed above it moves
        // it up: with item 4 selected, removing item 2 makes it 3.
        if (g.state == position)
            g.state = -1;
        else if (g.state > position)
            --g.state;
    });
    if (!ok) return noApplyAfterWrite(nr);
    applyGadget(nr, [position](GadgetRec& g, QWidget* w) {
        if (g.kind == GadgetKind::Combo) static_cast<QComboBox*>(w)->removeItem(position);
        // takeTopLevelItem hands the row over to the caller, who has to delete it. It gives null
        // for an index the widget does not have, and deleting null does nothing.
        if (g.kind == GadgetKind::ListView) delete static_cast<QTreeWidget*>(w)->takeTopLevelItem(position);
        if (g.kind == GadgetKind::Panel) {
            auto* t = static_cast<QTabWidget*>(w);
            // The page is fetched before its tab is removed, since afterwards the same index means
            // the next page or none.
            QWidget* page = t->widget(position);
            t->removeTab(position);
            delete page;
        }
    });
}

void clearGadgetItems(int nr) {
    if (!writeGadget(nr, [&](GadgetRec& g) {
            g.items.clear();
            g.itemStates.clear();
            // An empty list is in order again, so a sorted combo goes back to the binary search.
            // Renaming items back into order does not reset the flag.
            g.itemsOutOfOrder = false;
            g.state = -1;
            if (g.kind == GadgetKind::Combo && !(g.flags & GfEditable)) g.text.clear();
        }))
        return;
    applyGadget(nr, [](GadgetRec& g, QWidget* w) {
        if (g.kind == GadgetKind::Combo) static_cast<QComboBox*>(w)->clear();
        if (g.kind == GadgetKind::ListView) static_cast<QTreeWidget*>(w)->clear();
        if (g.kind == GadgetKind::Editor) static_cast<QPlainTextEdit*>(w)->clear();
        if (g.kind == GadgetKind::Panel) {
            auto* t = static_cast<QTabWidget*>(w);
            // Tab 0 is taken until none is left, because the pages behind it move down with each
            // removal; each page is deleted by hand, as removeTab leaves it alive.
            while (t->count()) {
                QWidget* page = t->widget(0);
                t->removeTab(0);
                delete page;
            }
        }
    });
}

// Answered from the record and not from the widget, as are the texts, check states and column
// count read below.
int countGadgetItems(int nr) {
    return readGadget(nr, [](GadgetRec& g) { return int(g.items.size()); });
}

// An item or column out of range gives an empty string, which a caller cannot tell from an empty
// cell.
std::string gadgetItemText(int nr, int item, int column) {
    return readGadget(nr, [&](GadgetRec& g) {
        if (item < 0 || item >= int(g.items.size()) || column < 0) return std::string();
        return cellOf(g.items[size_t(item)], column);
    });
}

std::string gadgetItemCells(int nr, int item, int columns) {
    return readGadget(nr, [&](GadgetRec& g) {
        if (item < 0 || item >= int(g.items.size()) || columns < 1) return std::string();
        const std::string& row = g.items[size_t(item)];
        // The row's first `columns` cells: cut after the last one, or padded with empty cells.
        size_t end = 0, from = 0;
        // Cells are separated by line feeds. For "a\nb\nc" and 2 columns the second find ends at
        // 3, and the row is cut to "a\nb". For "a\nb" and 3 columns the find fails at c = 1, so 3
        // - 1 - 1 = 1 line feed is added for the empty third cell.
        for (int c = 0; c < columns; ++c) {
            end = row.find('\n', from);
            if (end == std::string::npos) return row + std::string(size_t(columns - 1 - c), '\n');
            from = end + 1;
        }
        return row.substr(0, end);
    });
}

// In a list view this replaces one cell; in other gadgets the whole item text, whatever the
// column, as long as the column passes the range check.
void setGadgetItemText(int nr, int item, const std::string& text, int column) {
    bool ok = false;
    writeGadget(nr, [&](GadgetRec& g) {
        // The upper limit on the column also bounds the resize below, so a stray number cannot
        // blow a row up to a huge count of cells.
        if (item < 0 || item >= int(g.items.size()) || column < 0 || column > 255) return;
        ok = true;
        if (g.kind == GadgetKind::ListView) {
            auto cols = splitColumns(g.items[size_t(item)]);
            // A short row is padded up to the column: a row with the single cell "a" and column 2
            // becomes "a", an empty cell and the new text.
            if (int(cols.size()) <= column) cols.resize(size_t(column) + 1);
            cols[size_t(column)] = text;
            g.items[size_t(item)] = joinColumns(cols);
        } else {
            g.items[size_t(item)] = text;
            // A renamed entry keeps its place. It is compared with its neighbours on both sides,
            // and if it now stands wrongly, the flag sends later insertions through the scan, as a
            // binary search on an unordered list could land anywhere. An equal neighbour is no
            // breach of the order.
            if (g.kind == GadgetKind::Combo &&
                ((item > 0 && itemBefore(text, g.items[size_t(item) - 1])) ||
                 (item + 1 < int(g.items.size()) && itemBefore(g.items[size_t(item) + 1], text))))
                g.itemsOutOfOrder = true;
            // The gadget's text mirrors the selected item, so renaming that item renames the text
            // as well.
            if (g.state == item && g.kind != GadgetKind::ListView) g.text = text;
        }
    });
    if (!ok) return noApplyAfterWrite(nr);
    applyGadget(nr, [item, text, column](GadgetRec& g, QWidget* w) {
        if (g.kind == GadgetKind::Combo) static_cast<QComboBox*>(w)->setItemText(item, qs(text));
        if (g.kind == GadgetKind::Panel) static_cast<QTabWidget*>(w)->setTabText(item, qs(text));
        if (g.kind == GadgetKind::ListView) {
            auto* l = static_cast<QTreeWidget*>(w);
            if (QTreeWidgetItem* it = l->topLevelItem(item)) it->setText(column, qs(text));
        }
    });
}

// An item without a state, be it out of range or in a gadget that keeps none, reads as 0, the same
// as an unchecked row.
int gadgetItemState(int nr, int item) {
    return readGadget(nr, [item](GadgetRec& g) {
        return item >= 0 && item < int(g.itemStates.size()) ? g.itemStates[size_t(item)] : 0;
    });
}

void setGadgetItemState(int nr, int item, int checked) {
    bool ok = false;
    writeGadget(nr, [&](GadgetRec& g) {
        // Bounded by the states and not by the items, because the write below indexes the states.
        if (g.kind != GadgetKind::ListView || item < 0 || item >= int(g.itemStates.size())) return;
        ok = true;
        g.itemStates[size_t(item)] = checked ? 1 : 0;
    });
    if (!ok) return noApplyAfterWrite(nr);
    applyGadget(nr, [item, checked](GadgetRec&, QWidget* w) {
        if (QTreeWidgetItem* it = static_cast<QTreeWidget*>(w)->topLevelItem(item))
            it->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    });
}

namespace {
// Common part of the colour setters below. Colours go to the widget alone and are not kept in the
// record. A column of -1 means the whole row; combos have no columns and ignore it.
void setItemColour(int nr, int item, Colour colour, bool back, int column = -1) {
    applyGadget(nr, [item, colour, back, column](GadgetRec& g, QWidget* w) {
        if (g.kind == GadgetKind::ListView) {
            auto* l = static_cast<QTreeWidget*>(w);
            QTreeWidgetItem* it = l->topLevelItem(item);
            if (!it) return;
            // A colour is no change of the list's rows or checks: no change event.
            const QSignalBlocker still(l);
            // One brush shared by the row's cells, and one repaint notice for the row instead
            // of one per cell: a filled list sets a colour on every row.
            const QBrush brush(toQColor(colour));
            const int first = column >= 0 ? column : 0;
            const int last = column >= 0 ? column : l->columnCount() - 1;
            // Covers a list without columns, where first is 0 and last is -1, and a column beyond
            // the last one.
            if (first > last || first >= l->columnCount()) return;
            QAbstractItemModel* model = l->model();
            // A background for a whole row is set on the ListRow in one step; single cells, text
            // colours and other item types go through the loop.
            if (auto* row = dynamic_cast<ListRow*>(it); row && back && column < 0) {
                row->setRowBackground(brush);
            } else {
                // Each setBackground or setForeground would make the model report a change. The
                // blocker ends with this block, before the notice below is emitted; if it lived
                // longer, that notice would be swallowed too and the view would not repaint.
                const QSignalBlocker quiet(model);
                for (int c = first; c <= last; ++c) {
                    if (back)
                        it->setBackground(c, brush);
                    else
                        it->setForeground(c, brush);
                }
            }
            emit model->dataChanged(model->index(item, first), model->index(item, last),
                                    {back ? Qt::BackgroundRole : Qt::ForegroundRole});
        } else if (g.kind == GadgetKind::Combo) {
            // QComboBox keeps an item's colours as item data under the same roles that the list's
            // notice names.
            auto* c = static_cast<QComboBox*>(w);
            if (item >= 0 && item < c->count())
                c->setItemData(item, toQColor(colour), back ? Qt::BackgroundRole : Qt::ForegroundRole);
        }
    });
}
}  // namespace

void setGadgetItemBackColour(int nr, int item, Colour colour) {
    setItemColour(nr, item, colour, true);
}
void setGadgetItemFrontColour(int nr, int item, Colour colour) {
    setItemColour(nr, item, colour, false);
}
// A negative column colours the whole row's text, just as setGadgetItemFrontColour does.
void setGadgetItemCellFrontColour(int nr, int item, int column, Colour colour) {
    setItemColour(nr, item, colour, false, column);
}

// The width a list view's column is given: at least what its title needs in the header's font,
// since the stand-in faces measure wider than the widths were chosen for; a column of a few
// pixels is meant to be out of sight and stays so.
int gui::listColumnWidth(ListWidget* l, int column, int width) {
    constexpr int kOutOfSight = 8;
    // For example, a width of 5 stays 5; a width of 40 under a title that needs 62 becomes 62, and
    // without a title it stays 40.
    if (width < kOutOfSight || l->headerItem()->text(column).isEmpty()) return width;
    return std::max(width, l->header()->sectionSizeHint(column));
}

// Remembers the width asked for beside the one shown, which may be larger because of the title.
// reheadListColumn needs both to tell a column still at its given width from one whose width was
// changed since.
void gui::giveListColumnWidth(ListWidget* l, int column, int width) {
    if (column < 0) return;
    // Columns skipped on the way are filled with 0 until they are given a width themselves.
    if (static_cast<int>(l->given.size()) <= column) l->given.resize(static_cast<size_t>(column) + 1, 0);
    l->given[static_cast<size_t>(column)] = width;
    l->setColumnWidth(column, listColumnWidth(l, column, width));
}

// Changes a column's title through `change` and refits the width. A column still as wide as its
// given width leads to is worked out anew from that given width; one that has been resized keeps
// its present width as the base.
void gui::reheadListColumn(ListWidget* l, int column, const std::function<void()>& change) {
    const bool known = column >= 0 && column < static_cast<int>(l->given.size());
    const int given = known ? l->given[static_cast<size_t>(column)] : l->columnWidth(column);
    // Has to be worked out before change() runs, since listColumnWidth depends on the old title.
    // Given 40 and shown at 60 for an old title needing 60, a new title needing 50 brings the
    // column to 50. Had it been dragged to 90, it would stay at 90.
    const bool asGiven = known && l->columnWidth(column) == listColumnWidth(l, column, given);
    change();
    l->setColumnWidth(column, listColumnWidth(l, column, asGiven ? given : l->columnWidth(column)));
}

void addListColumn(int nr, int position, const std::string& title, int width, int align) {
    int pos = -1;
    if (!writeGadget(nr, [&](GadgetRec& g) {
            if (g.kind != GadgetKind::ListView) return;
            // A position outside 0..columns puts the new column at the right end.
            pos = position < 0 || position > g.columns ? g.columns : position;
            ++g.columns;
            for (auto& row : g.items) {
                auto cols = splitColumns(row);
                // Cells from pos on move one to the right: "a\nb" with pos 1 becomes "a\n\nb". A
                // row with fewer cells than pos stays as it is, since its missing cells read as
                // empty anyway.
                if (int(cols.size()) >= pos) {
                    cols.insert(cols.begin() + std::min<int>(pos, int(cols.size())), std::string());
                    row = joinColumns(cols);
                }
            }
        }))
        return;
    if (pos < 0) return noApplyAfterWrite(nr);
    applyGadget(nr, [pos, title, width, align](GadgetRec&, QWidget* w) {
        auto* l = static_cast<ListWidget*>(w);
        int n = l->columnCount();
        l->setColumnCount(n + 1);
        l->align.insert(l->align.begin() + std::min<int>(pos, int(l->align.size())), align);
        // Shift the texts right of the new column (QTreeWidget only appends columns).
        for (int r = 0; r < l->topLevelItemCount(); ++r) {
            QTreeWidgetItem* it = l->topLevelItem(r);
            // Runs from right to left so that each text is read before it is overwritten: with n =
            // 3 and pos = 1, column 3 takes 2, column 2 takes 1, and then 1 is emptied.
            for (int c = n; c > pos; --c) it->setText(c, it->text(c - 1));
            it->setText(pos, QString());
        }
        QTreeWidgetItem* h = l->headerItem();
        for (int c = n; c > pos; --c) {
            h->setText(c, h->text(c - 1));
            // Widths move along with their titles, so a column that was resized keeps its width
            // under its new index.
            l->setColumnWidth(c, l->columnWidth(c - 1));
        }
        // The given widths shift only where they reach past pos; a shorter vector is extended by
        // giveListColumnWidth. That call comes after the title is set, because the width shown
        // depends on the title.
        if (static_cast<int>(l->given.size()) > pos) l->given.insert(l->given.begin() + pos, width);
        h->setText(pos, qs(title));
        giveListColumnWidth(l, pos, width);
    });
}

void setListColumnTitle(int nr, int column, const std::string& title) {
    if (column < 0) return;
    applyGadget(nr, [column, title](GadgetRec& g, QWidget* w) {
        auto* l = static_cast<ListWidget*>(w);
        if (g.kind != GadgetKind::ListView || column >= l->columnCount()) return;
        // The inner closure may hold the title by reference, since reheadListColumn runs it before
        // returning and the outer closure owns the string.
        reheadListColumn(l, column, [l, column, &title] { l->headerItem()->setText(column, qs(title)); });
    });
}

void fitListColumnToItems(int nr, int column) {
    applyGadget(nr, [column](GadgetRec& g, QWidget* w) {
        if (g.kind != GadgetKind::ListView) return;
        auto* l = static_cast<ListWidget*>(w);
        if (column < 0 || column >= l->columnCount()) return;
        // QTreeView redeclares sizeHintForColumn as protected, so it is reached through the base
        // class, where it is public; being virtual, the tree's own version still runs.
        const int need = std::max(static_cast<QAbstractItemView*>(l)->sizeHintForColumn(column),
                                  l->header()->sectionSizeHint(column));
        int extra = need - l->columnWidth(column);
        // The column is only ever widened; one that already holds its items and its title is left
        // alone.
        if (extra <= 0) return;
        // Summed before the column is widened, so that the free room below is measured against the
        // old layout.
        int used = 0;
        for (int c = 0; c < l->columnCount(); ++c) used += l->columnWidth(c);
        giveListColumnWidth(l, column, need);
        // What the list's free width beside the columns does not hold, the columns to the right
        // give, as far as they have room beyond their own titles.
        const int room = l->contentsRect().width() -
                         (l->verticalScrollBar()->isVisibleTo(l) ? l->verticalScrollBar()->width() : 0);
        // Example: the column needs 120 and has 80, so extra is 40. With room 300 and used 290, 10
        // are free and 30 remain to be found. A right neighbour 70 wide whose title needs 50 gives
        // 20, and the next one is asked for the last 10.
        extra -= std::max(0, room - used);
        for (int c = column + 1; c < l->columnCount() && extra > 0; ++c) {
            const int spare = l->columnWidth(c) - l->header()->sectionSizeHint(c);
            // A column narrower than its title has a negative spare and gives nothing. If the
            // columns cannot give enough, the rest of extra stays and the columns run wider than
            // the list.
            const int give = std::min(extra, std::max(0, spare));
            giveListColumnWidth(l, c, l->columnWidth(c) - give);
            extra -= give;
        }
    });
}

int countListColumns(int nr) {
    return readGadget(nr, [](GadgetRec& g) { return g.kind == GadgetKind::ListView ? g.columns : 0; });
}

void selectListRow(int nr, int row) {
    setGadgetState(nr, row);
}

void addPanelTab(int nr, const std::string& caption) {
    addGadgetItem(nr, -1, caption);
}

// ---- Combo helpers ----------------------------------------------------------------------

void showComboDropDown(int nr, bool show) {
    applyGadget(nr, [show](GadgetRec& g, QWidget* w) {
        if (g.kind != GadgetKind::Combo) return;
        auto* c = static_cast<QComboBox*>(w);
        if (show)
            c->showPopup();
        else
            c->hidePopup();
    });
}

// Completes the text of an editable combo to the first item that starts with it and returns that
// item's index, or -1 when none fits. It works on the widget directly, hence the check for the GUI
// thread.
int comboAutoComplete(int nr, bool keepTyped) {
    auto g = findGadget(nr);
    if (!g || g->kind != GadgetKind::Combo || !isGuiThread() || !g->widget) return -1;
    auto* c = static_cast<QComboBox*>(g->widget.data());
    QLineEdit* e = c->lineEdit();
    if (!e) return -1;
    // A rest completed and still selected is not typed: a change reported late (keys typed faster
    // than the program looks) completes what was typed again, not the whole completed name.
    QString typed = e->text();
    // With "beech" in the field and "ech" selected, the selection starts at 2 and is 3 long, which
    // reaches the end at 5, so "be" counts as typed. A selection that ends earlier is left in.
    if (e->hasSelectedText() && e->selectionStart() + e->selectedText().size() == typed.size())
        typed = typed.left(e->selectionStart());
    if (typed.isEmpty()) return -1;
    for (int i = 0; i < c->count(); ++i) {
        const QString item = c->itemText(i);
        // Compared as upper case, character by character, so the typed length is the item's.
        if (item.size() >= typed.size() && item.left(typed.size()).toUpper() == typed.toUpper()) {
            {
                ApplyGuard quiet;
                // Comes before setText, because choosing an index makes the combo write the item's
                // text into its line edit and would undo the text set here.
                c->setCurrentIndex(i);
                // For "be" typed and the item "Beech", keepTyped gives "beech" and otherwise the
                // item's own spelling is shown.
                e->setText(keepTyped ? typed + item.mid(typed.size()) : item);
                // Selects the completed rest, so the next key typed replaces it and the next call
                // recognises it as not typed.
                e->setSelection(int(typed.size()), int(item.size() - typed.size()));
            }
            // Runs after the guard's block has ended, to bring the record up to what the widget
            // now shows.
            syncGadget(nr);
            return i;
        }
    }
    return -1;
}

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).toUpper() == QString::fromStdString(b).toUpper();
}

void setGadgetCursorToEnd(int nr) {
    applyGadget(nr, [](GadgetRec&, QWidget* w) {
        QLineEdit* e = qobject_cast<QLineEdit*>(w);
        // A combo that is not editable has no line edit; e is then null and nothing happens.
        if (auto* c = qobject_cast<QComboBox*>(w)) e = c->lineEdit();
        if (e) e->end(false);
    });
}

void setComboListWidth(int nr, int width) {
    applyGadget(nr, [width](GadgetRec& g, QWidget* w) {
        if (g.kind == GadgetKind::Combo) static_cast<QComboBox*>(w)->view()->setMinimumWidth(width);
    });
}

int comboWidestItemWidth(int nr) {
    auto g = findGadget(nr);
    if (!g || g->kind != GadgetKind::Combo || !isGuiThread() || !g->widget) return 0;
    auto* c = static_cast<QComboBox*>(g->widget.data());
    QFontMetrics fm(c->font());
    int widest = 0;
    for (int i = 0; i < c->count(); ++i) widest = std::max(widest, fm.horizontalAdvance(c->itemText(i)));
    // Room for the text, a vertical scroll bar, both window edges and 10 pixels more: a text of
    // 120 with a bar of 16 and edges of 1 gives 120 + 16 + 2 + 10 = 148. An empty combo gives the
    // extras alone.
    return widest + scrollBarWidth() + 2 * windowEdgeWidth() + 10;
}

void setGadgetRedraw(int nr, bool on) {
    applyGadget(nr, [on](GadgetRec&, QWidget* w) {
        // A plain switch and not a counter: one call with `on` ends the pause, however many calls
        // turned repainting off.
        w->setUpdatesEnabled(on);
        if (on) w->update();
    });
}

void setListRowHeight(int nr, int pixels) {
    applyGadget(nr, [pixels](GadgetRec& g, QWidget* w) {
        if (g.kind != GadgetKind::ListView || pixels <= 0) return;
        auto* l = static_cast<ListWidget*>(w);
        // The view does not take ownership of a delegate set on it, so the list is made its
        // parent. The delegate replaced is not deleted by this and lives as long as its own
        // parent.
        l->setItemDelegate(new ListRowDelegate(pixels, l));  // the view owns both delegates
    });
}

// ---- Scroll area ------------------------------------------------------------------------

void setScrollAreaInnerSize(int nr, int innerW, int innerH) {
    // setScrollX and setScrollY clamp the recorded position against this size, so it has to be set
    // before scrolling.
    if (!writeGadget(nr, [&](GadgetRec& g) {
            g.innerW = innerW;
            g.innerH = innerH;
        }))
        return;
    applyGadget(nr, [innerW, innerH](GadgetRec& g, QWidget* w) {
        if (g.kind == GadgetKind::ScrollArea) static_cast<QScrollArea*>(w)->widget()->resize(innerW, innerH);
    });
}
int scrollAreaInnerWidth(int nr) {
    return readGadget(nr, [](GadgetRec& g) { return g.innerW; });
}
int scrollAreaInnerHeight(int nr) {
    return readGadget(nr, [](GadgetRec& g) { return g.innerH; });
}

void setScrollX(int nr, int x) {
    // With an inner width of 800 in a gadget 300 wide, x is held to 0..500. The inner max keeps
    // the upper bound from falling below 0 when the content is narrower than the gadget, which
    // std::clamp does not allow.
    writeGadget(nr, [&](GadgetRec& g) { g.scrollX = std::clamp(x, 0, std::max(0, g.innerW - g.w)); });
    applyGadget(nr, [x](GadgetRec& g, QWidget* w) {
        // The widget gets x unclamped, as a scroll bar holds its value within its own range.
        if (g.kind == GadgetKind::ScrollArea)
            static_cast<QScrollArea*>(w)->horizontalScrollBar()->setValue(x);
    });
}
void setScrollY(int nr, int y) {
    writeGadget(nr, [&](GadgetRec& g) { g.scrollY = std::clamp(y, 0, std::max(0, g.innerH - g.h)); });
    applyGadget(nr, [y](GadgetRec& g, QWidget* w) {
        if (g.kind == GadgetKind::ScrollArea) static_cast<QScrollArea*>(w)->verticalScrollBar()->setValue(y);
    });
}
int scrollX(int nr) {
    return readGadget(nr, [](GadgetRec& g) { return g.scrollX; });
}
int scrollY(int nr) {
    return readGadget(nr, [](GadgetRec& g) { return g.scrollY; });
}
void setScrollStep(int nr, int step) {
    applyGadget(nr, [step](GadgetRec& g, QWidget* w) {
        if (g.kind != GadgetKind::ScrollArea) return;
        static_cast<QScrollArea*>(w)->horizontalScrollBar()->setSingleStep(step);
        static_cast<QScrollArea*>(w)->verticalScrollBar()->setSingleStep(step);
    });
}

// ---- Image gadget -----------------------------------------------------------------------

void setGadgetImage(int nr, int imageNr) {
    // The kind is checked because setGadgetState means something else in other gadgets: in a list
    // the image number would be taken for a row.
    if (gadgetKind(nr) == GadgetKind::Image) setGadgetState(nr, imageNr);
}

void setGadgetPicture(int nr, const QImage& picture) {
    applyGadget(nr, [picture](GadgetRec& g, QWidget* w) {
        if (g.kind == GadgetKind::Image) {
            auto* v = static_cast<ImageView*>(w);
            // While a picture is set, installImageHook passes this view over, so changes to its
            // numbered image no longer resize or repaint it. A null picture ends that and leaves
            // the view at its present size.
            v->picture = picture;
            if (!picture.isNull()) v->resize(picture.size());
            v->update();
        } else if (g.kind == GadgetKind::Button) {
            auto* b = static_cast<QPushButton*>(w);
            b->setIcon(QIcon(QPixmap::fromImage(picture)));
            b->setIconSize(picture.size());
        }
    });
}

void updateImageRect(int nr, int x, int y, int w, int h) {
    applyGadget(nr, [x, y, w, h](GadgetRec& g, QWidget* wd) {
        if (g.kind == GadgetKind::Image) wd->update(QRect(x, y, w, h));
    });
}

void setGadgetMouseMoveEvents(int nr, bool on) {
    if (!writeGadget(nr, [&](GadgetRec& g) { g.mouseMoves = on; })) return;
    // Without mouse tracking Qt sends a widget move events only while a button is held down.
    applyGadget(nr, [on](GadgetRec&, QWidget* w) { w->setMouseTracking(on); });
}

void setGadgetRightButtonUpEvents(int nr, bool on) {
    writeGadgetValue(nr, [&](GadgetRec& g) { g.rightUpEvents = on; });
}

void setGadgetOverlay(int nr, int overlayNr) {
    // The number is kept twice: in the record, where clearGadgetOverlay and the image hook look it
    // up, and in the view itself.
    if (!writeGadget(nr, [&](GadgetRec& g) { g.overlayNr = overlayNr; })) return;
    applyGadget(nr, [overlayNr](GadgetRec& g, QWidget* w) {
        if (g.kind != GadgetKind::Image) return;
        static_cast<ImageView*>(w)->overlayNr = overlayNr;
        w->update();
    });
}

void clearGadgetOverlay(int nr) {
    auto g = findGadget(nr);
    if (!g || g->overlayNr < 0) return;
    const int overlay = g->overlayNr;
    // A layer nothing was drawn into since it was last emptied stays as it is: emptying a layer
    // the size of a whole diagram costs milliseconds. The outer pass keeps other threads from
    // drawing between the emptying and reading its version.
    static std::mutex lock;
    // Holds, for each overlay image, its version right after it was last emptied. It is shared by
    // the gadgets and guarded by the mutex above, which is taken inside the drawing pass; keep
    // that order, as taking the two the other way round elsewhere could deadlock.
    static std::unordered_map<int, std::uint64_t> emptied;
    DrawPass pass(overlay);
    // If the pass cannot be had, the layer is not emptied, but the gadget is still repainted
    // below.
    if (pass) {
        std::lock_guard<std::mutex> l(lock);
        std::uint64_t& leer = emptied[overlay];
        // An equal version means nothing was drawn since the last emptying. A layer not met before
        // starts with 0 in the map, so it is emptied unless its version is 0 as well.
        if (imageVersion(overlay) != leer) {
            {
                DrawPass inner(overlay);
                box(0, 0, imageWidth(overlay), imageHeight(overlay), 0);
            }
            // Read after the inner pass has ended, so the version includes the emptying itself,
            // and while the outer pass is still held.
            leer = imageVersion(overlay);
        }
    }
    applyGadget(nr, [](GadgetRec& g, QWidget* w) {
        // Emptying also takes back the mark that setGadgetOverlayPlain sets, so that function has
        // to be called after this one.
        if (g.kind == GadgetKind::Image) static_cast<ImageView*>(w)->overlayPlain = false;
        w->update();
    });
}

void setGadgetOverlayPlain(int nr) {
    applyGadget(nr, [](GadgetRec& g, QWidget* w) {
        if (g.kind != GadgetKind::Image) return;
        static_cast<ImageView*>(w)->overlayPlain = true;
        w->update();
    });
}

void addEditorLine(int nr, const std::string& line) {
    // The line feed goes between lines, so the first line gets none in front. The widget is given
    // the bare line, because appendPlainText starts a new paragraph by itself.
    if (!writeGadget(nr, [&](GadgetRec& g) { g.text += (g.text.empty() ? "" : "\n") + line; })) return;
    applyGadget(nr, [line](GadgetRec& g, QWidget* w) {
        if (g.kind == GadgetKind::Editor) static_cast<QPlainTextEdit*>(w)->appendPlainText(qs(line));
    });
}

namespace gui {
// Images drawn by any thread come to the screen here: the changed rectangle of each image
// is repainted in every image gadget that shows it.
void installImageHook() {
    // The hook may be called on a drawing thread; the work is passed to the GUI thread, as widgets
    // may be touched only there.
    setImageChangedHook([](int imageNr) {
        runOnGuiThread([imageNr] {
            // Taken once, ahead of the loop, so that several gadgets showing the same image
            // repaint the same rectangle.
            QRect r = takeChangedRect(imageNr);
            std::vector<GadgetPtr> shown;
            {
                // The gadgets are collected under the lock and repainted after its release, so
                // resizing or updating a view does not run with the state locked.
                std::lock_guard<std::mutex> l(state().lock);
                for (auto& [n, g] : state().gadgets)
                    if (g->kind == GadgetKind::Image && (g->imageNr == imageNr || g->overlayNr == imageNr))
                        shown.push_back(g);
            }
            for (auto& g : shown) {
                auto* v = static_cast<ImageView*>(g->widget.data());
                // Passes over a gadget whose widget is gone and one that shows a picture of its
                // own.
                if (!v || !v->picture.isNull()) continue;
                if (g->imageNr != imageNr) {  // its preview layer changed
                    // An empty rectangle says nothing about where the change lies, so the whole
                    // view is repainted.
                    r.isEmpty() ? v->update() : v->update(r);
                    continue;
                }
                QSize sz(imageWidth(imageNr), imageHeight(imageNr));
                // A view follows its image's size, and after a resize the changed rectangle is not
                // enough, so the whole view is repainted. An image without a size leaves the view
                // as large as it is.
                if (sz != v->size() && !sz.isEmpty()) {
                    v->resize(sz);
                    v->update();
                } else if (r.isEmpty()) {
                    v->update();
                } else {
                    v->update(r);
                }
            }
        });
    });
}
}  // namespace gui

}  // namespace plat
