// Widget classes and helpers shared by the gadget source files (platform/ only).
#pragma once
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui_internal.h"

namespace plat::gui {

inline std::int64_t packXY(QPoint p) {
    return (p.x() & 0xFFFF) | ((p.y() & 0xFFFF) << 16);
}

inline std::vector<std::string> splitColumns(const std::string& row) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t p = row.find('\n', start);
        if (p == std::string::npos) {
            out.push_back(row.substr(start));
            return out;
        }
        out.push_back(row.substr(start, p - start));
        start = p + 1;
    }
}

// Cell `column` of a row whose cells are joined by '\n' (empty past its last cell), found
// without splitting the row: the views read each cell of every shown row at each refresh.
inline std::string cellOf(const std::string& row, int column) {
    size_t start = 0;
    for (int c = 0; c < column; ++c) {
        const size_t p = row.find('\n', start);
        if (p == std::string::npos) return std::string();
        start = p + 1;
    }
    const size_t end = row.find('\n', start);
    return row.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

inline std::string joinColumns(const std::vector<std::string>& cols) {
    std::string s;
    for (size_t i = 0; i < cols.size(); ++i) {
        if (i) s += '\n';
        s += cols[i];
    }
    return s;
}

// Shows a numbered image (or a picture of its own) and turns mouse input into gadget events.
class ImageView : public QWidget {
  public:
    ImageView(int nr, QWidget* parent) : QWidget(parent), nr_(nr) {}
    int imageNr = -1;
    int overlayNr = -1;         // preview layer painted over the picture by XOR, -1 = none
    bool overlayPlain = false;  // the layer's pixels other than black painted as they are
    QImage picture;

  protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        QRect r = e->rect();
        if (!picture.isNull()) {
            p.drawImage(r.topLeft(), picture, r);
        } else if (imageNr >= 0) {
            // Another thread is drawing into the image: this part is painted once it is done.
            if (!withImage(imageNr, [&](const QImage& img) { p.drawImage(r.topLeft(), img, r); }) &&
                imageExists(imageNr))
                QTimer::singleShot(kRepaintRetryMs, this, [this, r] { update(r); });
        }
        if (overlayNr >= 0 && overlayPlain) {
            withImage(overlayNr, [&](const QImage& img) {
                QImage part = img.copy(r).convertToFormat(QImage::Format_ARGB32);
                for (int y = 0; y < part.height(); ++y) {
                    auto* row = reinterpret_cast<QRgb*>(part.scanLine(y));
                    for (int x = 0; x < part.width(); ++x)
                        row[x] = (row[x] & 0x00FFFFFFu) == 0 ? 0u : (row[x] | 0xFF000000u);
                }
                p.drawImage(r.topLeft(), part);
            });
        } else if (overlayNr >= 0) {
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            withImage(overlayNr, [&](const QImage& img) { p.drawImage(r.topLeft(), img, r); });
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::RightButton) return;
        auto g = findGadget(nr_);
        if (g && g->rightUpEvents)
            pushEvent(Event{EventMouse, g->window, nr_, WmRButtonUp, 0, packXY(e->position().toPoint())});
    }
    void mousePressEvent(QMouseEvent* e) override {
        pushGadgetEvent(nr_, e->button() == Qt::RightButton ? EtRightClick : EtLeftClick, 0,
                        packXY(e->position().toPoint()));
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        pushGadgetEvent(nr_, e->button() == Qt::RightButton ? EtRightDoubleClick : EtLeftDoubleClick, 0,
                        packXY(e->position().toPoint()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (hasMouseTracking() || e->buttons()) {
            auto g = findGadget(nr_);
            if (g && g->mouseMoves) pushGadgetEvent(nr_, EtMouseMove, 0, packXY(e->position().toPoint()));
        }
    }

  private:
    static constexpr int kRepaintRetryMs = 5;
    int nr_;
};

// Arrow clicks and arrow keys are up / down events; typing is a text change.
class SpinBox : public QSpinBox {
  public:
    SpinBox(int nr, QWidget* parent) : QSpinBox(parent), nr_(nr) {}
    void stepBy(int steps) override {
        {
            ApplyGuard quiet;  // the value change itself is not a text change
            QSpinBox::stepBy(steps);
        }
        syncGadget(nr_);
        pushGadgetEvent(nr_, steps > 0 ? EtSpinUp : EtSpinDown);
    }
    QLineEdit* edit() const { return lineEdit(); }
    // A text shown apart from the value (setSpinText): kept until the program sets another.
    bool textApart = false;
    QString apartText;
    QString textFromValue(int value) const override {
        return textApart ? apartText : QSpinBox::textFromValue(value);
    }
    int valueFromText(const QString& text) const override {
        return textApart && text == apartText ? value() : QSpinBox::valueFromText(text);
    }
    // As a spin field's edit on the original platform, any number can be typed; keeping it
    // within limits is the program's matter (it sees the text change).
    QValidator::State validate(QString& input, int& pos) const override {
        if (textApart && input == apartText) return QValidator::Acceptable;
        const QValidator::State s = QSpinBox::validate(input, pos);
        if (s != QValidator::Invalid) return s;
        static const QRegularExpression number(QStringLiteral("^-?\\d{0,9}$"));
        return number.match(input).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
    }

  private:
    int nr_;
};

class ListWidget : public QTreeWidget {
  public:
    using QTreeWidget::QTreeWidget;
    std::vector<int> align;  // per column: 0 left, 1 centre, 2 right
    std::vector<int> given;  // per column: the width the program gave it, before its title's need
    bool checkBoxes = false;
    int alignment(int column) const {
        const int a = column >= 0 && column < int(align.size()) ? align[size_t(column)] : 0;
        return int((a == 1 ? Qt::AlignHCenter : a == 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    QTreeWidgetItem* makeRow(const std::string& text);
};

// The width a list view's column `column` shows at when made `width` wide: at least its title's.
int listColumnWidth(ListWidget* l, int column, int width);
// Column `column` made `width` wide by the program: remembered, and shown at least as wide as its
// title needs.
void giveListColumnWidth(ListWidget* l, int column, int width);
// Runs `change` on column `column`'s header (its title or picture) and sizes the column for the
// new header from the width the program gave it, so that a shorter title (a language switch back)
// narrows it again; a width the user dragged is kept, widened only where the new header needs it.
void reheadListColumn(ListWidget* l, int column, const std::function<void()>& change);

// A list row takes its cells' alignment from its list's columns and its cells' background from
// the row instead of storing one per cell: a list of many thousand rows, each coloured, is
// filled without a stored value per cell.
class ListRow : public QTreeWidgetItem {
  public:
    explicit ListRow(const ListWidget* list) : list_(list) {}
    QVariant data(int column, int role) const override {
        if (role == Qt::TextAlignmentRole && column >= 0 && column < list_->columnCount()) {
            QVariant own = QTreeWidgetItem::data(column, role);
            return own.isValid() ? own : QVariant(list_->alignment(column));
        }
        if (role == Qt::BackgroundRole && back_.style() != Qt::NoBrush && column >= 0 &&
            column < list_->columnCount())
            return QVariant(back_);
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && column >= 0 && column < texts_.size()) {
            QVariant own = QTreeWidgetItem::data(column, role);
            return own.isValid() ? own : QVariant(texts_.at(column));
        }
        return QTreeWidgetItem::data(column, role);
    }
    // The caller tells the model (one notice for the row).
    void setRowBackground(const QBrush& brush) { back_ = brush; }
    // The texts the row was made with, kept whole rather than set cell by cell: a cell's own
    // storage grows with every cell set, which in a list of many thousand rows was most of its
    // fill. A text set on a cell later (setText) is the cell's own and wins.
    QStringList& madeWith() { return texts_; }

  private:
    const ListWidget* list_;
    QBrush back_;
    QStringList texts_;
};

// Draws a list view's rows: a row's own background colour under what the style draws, since a
// style sheet's item rule (the grid lines) would otherwise leave every row white; and, when
// given, one fixed height for every row.
class ListRowDelegate : public QStyledItemDelegate {
  public:
    ListRowDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QVariant back = index.data(Qt::BackgroundRole);
        if (back.canConvert<QBrush>()) painter->fillRect(option.rect, back.value<QBrush>());
        QStyledItemDelegate::paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        if (height_ > 0) s.setHeight(height_);
        return s;
    }

  private:
    int height_;
};

inline QTreeWidgetItem* ListWidget::makeRow(const std::string& text) {
    auto* it = new ListRow(this);
    // The columns are read in place (no copy of each as a string first).
    QStringList& cells = it->madeWith();
    cells.reserve(columnCount());
    for (size_t start = 0; cells.size() < columnCount();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        cells.append(QString::fromUtf8(text.data() + start, qsizetype(end - start)));
        if (end == text.size()) break;
        start = end + 1;
    }
    it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    if (checkBoxes) it->setCheckState(0, Qt::Unchecked);
    return it;
}

// Getters and setters of the copy, under the lock.
// One lock, and the record read where it lies (no reference taken): a refresh of a window of
// hundreds of gadgets reads each of them on every pass.
template <class F>
auto readGadget(int nr, F f) -> decltype(f(std::declval<GadgetRec&>())) {
    auto& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    const auto it = s.gadgets.find(nr);
    if (it == s.gadgets.end()) return {};
    return f(*it->second);
}
// A setter writes the copy here, and its applyGadget follows: the write is numbered now, under
// the lock, so that its apply takes its place among the writes of every thread by when it was
// made.
template <class F>
bool writeGadget(int nr, F f) {
    auto g = findGadget(nr);
    if (!g) return false;
    releaseReservedWrite();
    std::lock_guard<std::mutex> l(state().lock);
    f(*g);
    reserveGadgetWrite(g);
    return true;
}
// A setter whose write changed nothing, so that no apply follows.
inline void noApplyAfterWrite(int) {
    releaseReservedWrite();
}
// The same for a value that no widget shows (no apply follows).
template <class F>
bool writeGadgetValue(int nr, F f) {
    auto g = findGadget(nr);
    if (!g) return false;
    std::lock_guard<std::mutex> l(state().lock);
    f(*g);
    return true;
}

}  // namespace plat::gui
