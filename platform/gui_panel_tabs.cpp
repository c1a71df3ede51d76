// A panel gadget whose tabs do not fit its width lays them out in as many rows as they need,
// as a multi-line tab control does, and grows itself, the gadgets below it and its window by
// the added rows, so that its pages keep the size the window was laid out for and no tab
// caption is cut. A panel whose tabs fit is the toolkit's own tab widget, unchanged.
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <vector>

#include "platform/gui_internal.h"

namespace plat::gui {

namespace {

class PanelTabBar : public QTabBar {
  public:
    explicit PanelTabBar(QWidget* parent) : QTabBar(parent) {
        // Tabs that do not fit go into further rows, never behind scroll arrows or cut short.
        setUsesScrollButtons(false);
        setElideMode(Qt::ElideNone);
        setExpanding(false);
        connect(this, &QTabBar::currentChanged, this, [this] {
            placeTabs();  // the current tab's row moves next to the page
            update();
        });
    }

    int rowCount() const { return int(rowsOf_.empty() ? 1 : rowCount_); }
    int rowHeight() const { return count() > 0 ? tabSizeHint(0).height() : 0; }
    bool multiRow() const { return rowCount() > 1; }

    // Where tab `i` shows, in the bar's coordinates.
    QRect shownRect(int i) const {
        if (!multiRow()) return tabRect(i);
        return i >= 0 && i < int(rects_.size()) ? rects_[size_t(i)] : QRect();
    }

    // Fills the rows for `width` pixels; true when the bar's size changes with them.
    bool arrange(int width) {
        const int before = rowCount();
        const int widthBefore = width_;
        rowsOf_.assign(size_t(count()), 0);
        std::vector<int> widths(static_cast<size_t>(count()));
        int row = 0, used = 0;
        for (int i = 0; i < count(); ++i) {
            widths[size_t(i)] = tabSizeHint(i).width();
            if (used > 0 && used + widths[size_t(i)] > width) {
                ++row;
                used = 0;
            }
            rowsOf_[size_t(i)] = row;
            used += widths[size_t(i)];
        }
        rowCount_ = count() > 0 ? row + 1 : 1;
        width_ = width;
        widths_ = std::move(widths);
        placeTabs();
        return rowCount() != before || (multiRow() && width_ != widthBefore);
    }

    QSize sizeHint() const override {
        if (!multiRow()) return QTabBar::sizeHint();
        return {width_, rowCount() * rowHeight()};
    }
    QSize minimumSizeHint() const override { return multiRow() ? sizeHint() : QTabBar::minimumSizeHint(); }

  protected:
    void tabLayoutChange() override {
        QTabBar::tabLayoutChange();
        if (auto* p = parentWidget()) QCoreApplication::postEvent(p, new QEvent(QEvent::LayoutRequest));
    }

    void paintEvent(QPaintEvent* e) override {
        if (!multiRow()) {
            QTabBar::paintEvent(e);
            return;
        }
        QStylePainter p(this);
        const QPoint mouse = underMouse() ? mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
        // The current tab last: its shape reaches over its neighbours'.
        std::vector<int> order;
        for (int i = 0; i < count(); ++i)
            if (i != currentIndex()) order.push_back(i);
        if (currentIndex() >= 0) order.push_back(currentIndex());
        for (int i : order) {
            QStyleOptionTab opt;
            initStyleOption(&opt, i);
            opt.rect = rects_[size_t(i)];
            opt.position = positionInRow(i);
            opt.selectedPosition = QStyleOptionTab::NotAdjacent;
            if (i + 1 < count() && rowsOf_[size_t(i + 1)] == rowsOf_[size_t(i)] && i + 1 == currentIndex())
                opt.selectedPosition = QStyleOptionTab::NextIsSelected;
            if (i > 0 && rowsOf_[size_t(i - 1)] == rowsOf_[size_t(i)] && i - 1 == currentIndex())
                opt.selectedPosition = QStyleOptionTab::PreviousIsSelected;
            opt.state.setFlag(QStyle::State_MouseOver, opt.rect.contains(mouse));
            p.drawControl(QStyle::CE_TabBarTab, opt);
        }
    }

    // The toolkit's own handling finds tabs where it would lay them out in one row.
    void mousePressEvent(QMouseEvent* e) override {
        if (!multiRow()) {
            QTabBar::mousePressEvent(e);
            return;
        }
        if (e->button() != Qt::LeftButton) {
            e->ignore();
            return;
        }
        for (int i = 0; i < count(); ++i)
            if (rects_[size_t(i)].contains(e->position().toPoint()) && isTabEnabled(i)) {
                setCurrentIndex(i);
                break;
            }
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!multiRow()) return QTabBar::mouseMoveEvent(e);
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!multiRow()) return QTabBar::mouseReleaseEvent(e);
        e->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (!multiRow()) return QTabBar::mouseDoubleClickEvent(e);
        e->accept();
    }
    bool event(QEvent* e) override {
        const bool handled = QTabBar::event(e);
        if (multiRow() && (e->type() == QEvent::HoverMove || e->type() == QEvent::HoverLeave)) update();
        return handled;
    }

  private:
    QStyleOptionTab::TabPosition positionInRow(int i) const {
        const bool first = i == 0 || rowsOf_[size_t(i - 1)] != rowsOf_[size_t(i)];
        const bool last = i + 1 == count() || rowsOf_[size_t(i + 1)] != rowsOf_[size_t(i)];
        if (first && last) return QStyleOptionTab::OnlyOneTab;
        if (first) return QStyleOptionTab::Beginning;
        return last ? QStyleOptionTab::End : QStyleOptionTab::Middle;
    }

    // Each row is stretched over the width; the rows are shown in turn from the one after the
    // current tab's, so that the current tab's row comes last, at the page.
    void placeTabs() {
        rects_.assign(size_t(count()), QRect());
        if (!multiRow()) return;
        const int h = rowHeight();
        const int cur = currentIndex() >= 0 ? rowsOf_[size_t(currentIndex())] : rowCount() - 1;
        for (int row = 0; row < rowCount(); ++row) {
            int natural = 0, n = 0;
            for (int i = 0; i < count(); ++i)
                if (rowsOf_[size_t(i)] == row) natural += widths_[size_t(i)], ++n;
            const int shownAt = (row - cur - 1 + 2 * rowCount()) % rowCount();
            const int spare = std::max(0, width_ - natural);
            int x = 0, k = 0;
            for (int i = 0; i < count(); ++i) {
                if (rowsOf_[size_t(i)] != row) continue;
                ++k;
                // The spare pixels go to the row's tabs in turn; the last tab ends at the edge.
                const int w = widths_[size_t(i)] + spare * k / n - spare * (k - 1) / n;
                rects_[size_t(i)] = QRect(x, shownAt * h, w, h);
                x += w;
            }
        }
    }

    std::vector<int> rowsOf_;
    std::vector<int> widths_;
    std::vector<QRect> rects_;
    int rowCount_ = 1;
    int width_ = 0;
};

class PanelTabs : public QTabWidget {
  public:
    explicit PanelTabs(QWidget* parent) : QTabWidget(parent), bar_(new PanelTabBar(this)) { setTabBar(bar_); }

    PanelTabBar* bar() const { return bar_; }
    int added() const { return added_; }

    // Lays the tabs out again and, once the panel shows, grows by the added rows.
    void arrange() {
        // Only a change asks for a new layout: each request comes back here.
        if (bar_->arrange(width())) bar_->updateGeometry();
        if (isVisible()) grow();
    }

  protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::LayoutRequest) arrange();
        return QTabWidget::event(e);
    }
    void resizeEvent(QResizeEvent* e) override {
        if (e->size().width() != e->oldSize().width()) arrange();
        QTabWidget::resizeEvent(e);
    }
    void showEvent(QShowEvent* e) override {
        arrange();  // visible now: the panel grows by its rows before the window maps
        QTabWidget::showEvent(e);
    }

  private:
    // The panel takes its added rows' height; the gadgets below it and the window move down
    // by as much (or up, when rows went).
    void grow() {
        const int want = (bar_->rowCount() - 1) * bar_->rowHeight();
        const int delta = want - added_;
        if (delta == 0) return;
        added_ = want;
        QWidget* parent = parentWidget();
        const int bottom = y() + height();
        if (parent)
            for (QObject* o : parent->children()) {
                auto* w = qobject_cast<QWidget*>(o);
                if (w && w != this && !w->isWindow() && w->y() >= bottom) w->move(w->x(), w->y() + delta);
            }
        resize(width(), height() + delta);
        for (QWidget* p = parent; p; p = p->parentWidget())
            if (auto* win = dynamic_cast<WinWidget*>(p)) {
                if (win->client == parent) {
                    win->fitToClient(QSize(parent->width(), parent->height() + delta));
                    syncWindow(win->nr);
                }
                break;
            }
    }

    PanelTabBar* bar_;
    int added_ = 0;
};

}  // namespace

QTabWidget* makePanelTabs(QWidget* parent) {
    return new PanelTabs(parent);
}

void fitPanel(QWidget* w, int givenHeight) {
    auto* tabs = dynamic_cast<PanelTabs*>(w);
    if (tabs && givenHeight >= 0) tabs->resize(tabs->width(), givenHeight + tabs->added());
}

}  // namespace plat::gui

namespace plat {

QRect panelTabRect(int panelNr, int index) {
    auto* tabs = dynamic_cast<gui::PanelTabs*>(gadgetWidget(panelNr));
    return tabs ? tabs->bar()->shownRect(index) : QRect();
}

}  // namespace plat
