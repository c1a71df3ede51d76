// Pointer confinement and pointer shapes.
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QRect>
#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/gui.h"
#include "platform/gui_internal.h"
#include "platform/gui_test_access.h"

namespace plat {

namespace {

// Guards confineRect, which callers set from their own thread while the event filter reads it on
// the GUI thread.
std::mutex confineMutex;
// A default-constructed QRect is invalid, and that state means the pointer is not confined.
QRect confineRect;
std::atomic<PointerShape> currentShape{PointerShape::Arrow};

// Puts a pointer that left the rectangle back on its nearest edge.
class ConfineFilter : public QObject {
  public:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::MouseMove) {
            // The rectangle is copied under the lock and the lock is gone before the pointer
            // moves, so setPos never runs with confineMutex held.
            QRect r;
            {
                std::lock_guard<std::mutex> lock(confineMutex);
                r = confineRect;
            }
            if (r.isValid()) {
                const QPoint p = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
                if (!r.contains(p)) {
                    // QRect::right() is left + width - 1, so the clamp lands on the last pixel
                    // inside. With x = 100 and w = 200 the range is 100 to 299, and a pointer at
                    // 350 goes back to 299.
                    const QPoint q(std::clamp(p.x(), r.left(), r.right()),
                                   std::clamp(p.y(), r.top(), r.bottom()));
                    QCursor::setPos(q);
                }
            }
        }
        // The base class answers false, so the mouse move still reaches its widget after the
        // correction.
        return QObject::eventFilter(o, e);
    }
};

// Touched only on the GUI thread, so it needs no lock. Once made, the filter stays installed, and
// qApp owns it.
ConfineFilter* filter = nullptr;

bool canWarp() {
    return QGuiApplication::platformName() == "xcb";
}

}  // namespace

void confinePointer(int x, int y, int w, int h) {
    // An empty or negative size lifts the confinement. This must come before the lock, because
    // releasePointer() takes the same non-recursive mutex.
    if (w <= 0 || h <= 0) {
        releasePointer();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(confineMutex);
        confineRect = QRect(x, y, w, h);
    }
    // The rectangle is stored before this step, so pointerConfinement() reports it even on a
    // platform where no filter gets installed. Later calls find the filter in place and only
    // change the rectangle.
    runOnGuiThread([] {
        if (!canWarp() || filter != nullptr || qApp == nullptr) return;
        filter = new ConfineFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    });
}

// Leaves the filter installed; with an invalid rectangle it lets every move pass unchanged.
void releasePointer() {
    std::lock_guard<std::mutex> lock(confineMutex);
    confineRect = QRect();
}

bool pointerConfinement(int& x, int& y, int& w, int& h) {
    std::lock_guard<std::mutex> lock(confineMutex);
    // The four output arguments keep their old values when nothing is confined.
    if (!confineRect.isValid()) return false;
    x = confineRect.x();
    y = confineRect.y();
    w = confineRect.width();
    h = confineRect.height();
    return true;
}

void setPointerShape(PointerShape shape) {
    // The exchange hands each caller exactly the shape it replaced, even when threads race, so the
    // lambda knows whether an override has to come off first.
    const PointerShape before = currentShape.exchange(shape);
    if (before == shape) return;
    runOnGuiThread([before, shape] {
        // Qt keeps override cursors on a stack. Going Arrow, Hidden, UpArrow, Arrow does a push,
        // then a pop and a push, then a pop, which leaves the stack empty again.
        if (before != PointerShape::Arrow) QGuiApplication::restoreOverrideCursor();
        if (shape == PointerShape::Hidden) QGuiApplication::setOverrideCursor(Qt::BlankCursor);
        if (shape == PointerShape::UpArrow) QGuiApplication::setOverrideCursor(Qt::UpArrowCursor);
    });
}

int windowMenuBarHeight(int nr) {
    // Widgets may only be read on the GUI thread, so other threads get 0, the same answer as for
    // an unknown window.
    if (!isGuiThread()) return 0;
    auto* w = gui::winWidget(nr);
    return w ? w->menuHeight() : 0;
}

PointerShape pointerShape() {
    return currentShape.load();
}

}  // namespace plat

// ---- list view header pictures ---------------------------------------------------------------

#include <QHeaderView>
#include <QIcon>
#include <QTreeWidget>
#include <map>
#include <vector>

#include "platform/gui_widgets.h"

namespace plat {

namespace {
std::mutex pictureMutex;
std::map<int, std::vector<QImage>> headerPictures;  // per gadget
std::map<std::pair<int, int>, int> columnPictures;  // (gadget, column) -> index
}  // namespace

namespace gui {
void forgetListHeaderPictures(int nr) {
    std::lock_guard<std::mutex> lock(pictureMutex);
    headerPictures.erase(nr);
    // erase() returns the iterator after the removed entry; stepping from the erased one would be
    // invalid.
    for (auto it = columnPictures.begin(); it != columnPictures.end();)
        it = it->first.first == nr ? columnPictures.erase(it) : std::next(it);
}
}  // namespace gui

int addListHeaderPicture(int nr, int imageNr) {
    if (!gadgetExists(nr) || !imageExists(imageNr)) return -1;
    std::lock_guard<std::mutex> lock(pictureMutex);
    auto& list = headerPictures[nr];
    // scaled() ignores the aspect ratio by default, so a 32 by 16 picture is squeezed to 16 by 16.
    // Pictures are only appended, which keeps earlier indices valid until the gadget's list is
    // forgotten.
    list.push_back(imageCopy(imageNr).scaled(16, 16));
    return static_cast<int>(list.size()) - 1;
}

void setListColumnPicture(int nr, int column, int index) {
    if (!gadgetExists(nr)) return;
    QImage picture;
    {
        std::lock_guard<std::mutex> lock(pictureMutex);
        // The index is recorded even when it names no picture. The image then stays null, and the
        // column's icon is cleared below.
        columnPictures[{nr, column}] = index;
        const auto& list = headerPictures[nr];
        if (index >= 0 && index < static_cast<int>(list.size())) picture = list[index];
    }
    // The image travels by value, and the QPixmap is made only on the GUI thread, where Qt wants
    // pixmaps handled.
    runOnGuiThread([nr, column, picture] {
        auto* tree = qobject_cast<QTreeWidget*>(gadgetWidget(nr));
        if (!tree || column < 0 || column >= tree->columnCount()) return;
        const QIcon icon = picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
        // The title keeps its room beside the picture.
        if (auto* list = dynamic_cast<gui::ListWidget*>(tree))
            gui::reheadListColumn(list, column,
                                  [tree, column, &icon] { tree->headerItem()->setIcon(column, icon); });
        else
            tree->headerItem()->setIcon(column, icon);
    });
}

int listColumnPicture(int nr, int column) {
    if (!gadgetExists(nr)) return -1;
    std::lock_guard<std::mutex> lock(pictureMutex);
    const auto it = columnPictures.find({nr, column});
    // An existing gadget's column that was never set answers 0; -1 is kept for a gadget that does
    // not exist.
    return it == columnPictures.end() ? 0 : it->second;
}

}  // namespace plat
