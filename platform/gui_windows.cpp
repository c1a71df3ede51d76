// Numbered windows.
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <atomic>

#include "platform/gui_internal.h"
#include "platform/window_place.h"

namespace plat {
namespace gui {

namespace {
std::atomic<int> g_activeWindow{-1};
std::atomic<int> g_mainWindow{-1};
std::atomic<unsigned> g_windowSerial{0};
int g_inCallback = 0;
// The window the program asked last to be active while the window system had not yet put it on
// the screen (GUI thread only): it becomes active once it is there, unless another window was
// asked for since. Left to the toolkit, such a request waits for the window and then wins over
// every request made meanwhile.
QPointer<WinWidget> g_activationWaiting;

bool onScreen(const QWidget* w) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return true;
    const QWindow* h = w->windowHandle();
    return h && h->isExposed();
}

// Makes `w` transient for `owner` at once, also while either is still hidden: Qt sets the
// transient parent only when the owner's native window exists when `w`'s is made.
void tieToOwner(QWidget* w, QWidget* owner) {
    owner->winId();
    w->winId();
    if (w->windowHandle() && owner->windowHandle())
        w->windowHandle()->setTransientParent(owner->windowHandle());
}

// The visible windows owned by `nr`, in the order they were opened.
std::vector<QPointer<WinWidget>> ownedWindows(int nr) {
    std::vector<std::pair<unsigned, QPointer<WinWidget>>> found;
    {
        auto& s = state();
        std::lock_guard<std::mutex> l(s.lock);
        for (auto& [n, rec] : s.windows)
            if (rec->owner == nr && n != nr) found.emplace_back(rec->serial, rec->widget);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QPointer<WinWidget>> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
}

// Owned windows stay above their owner, also where no window manager keeps them there.
void raiseOwned(int nr) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;  // no stacking there
    for (const QPointer<WinWidget>& w : ownedWindows(nr))
        if (w && w->isVisible()) w->raise();
}

// The client area: gadgets at absolute positions; clicks and the wheel on it are window
// messages, its size changes are WM_SIZE.
class ClientWidget : public QWidget {
  public:
    ClientWidget(int nr, QWidget* parent) : QWidget(parent), nr_(nr) {}

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        int msg = e->button() == Qt::RightButton ? WmRButtonDown : WmLButtonDown;
        QPoint p = e->position().toPoint();
        pushWindowMessage(EventMouse, nr_, msg, 0, pack(p));
    }
    void wheelEvent(QWheelEvent* e) override {
        pushWindowMessage(EventMouse, nr_, WmMouseWheel, e->angleDelta().y(), pack(e->position().toPoint()));
    }
    void resizeEvent(QResizeEvent*) override {
        if (auto* w = winWidget(nr_)) w->layoutBars();
        syncWindow(nr_);
        ++g_inCallback;
        pushWindowMessage(EventSizeWindow, nr_, WmSize, 0, (width() & 0xFFFF) | ((height() & 0xFFFF) << 16));
        --g_inCallback;
    }

  private:
    static std::int64_t pack(QPoint p) { return (p.x() & 0xFFFF) | ((p.y() & 0xFFFF) << 16); }
    int nr_;
};
}  // namespace

WinWidget::WinWidget(int n, QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f), nr(n) {
    client = new ClientWidget(n, this);
    client->setAutoFillBackground(true);
}

int WinWidget::menuHeight() const {
    return menuBar ? menuBar->sizeHint().height() : 0;
}

// Placed by hand, not by a layout: a menu bar that grows must not shrink the client area.
void WinWidget::placeChildren() {
    int mh = menuHeight();
    if (menuBar) menuBar->setGeometry(0, 0, width(), mh);
    client->setGeometry(0, mh, width(), std::max(0, height() - mh));
}

void WinWidget::fitToClient(QSize inner) {
    QSize outer(inner.width(), inner.height() + menuHeight());
    if (minimumSize() == maximumSize())
        setFixedSize(outer);
    else
        resize(outer);
    if (framePending) pendingSize = outer;  // the window manager may answer with the size it mapped
    placeChildren();
}

void WinWidget::layoutBars() {
    if (toolBar) {
        toolBar->setGeometry(0, 0, client->width(), toolBar->height());
        toolBar->raise();
        // The bar spans the window, its buttons only its left part: a gadget the program placed
        // in the bar's row right of the buttons (a chooser, a check box) stays above the bar, so
        // it is seen and takes the pointer.
        const QRect buttons = toolBar->childrenRect().translated(toolBar->pos());
        const QObjectList siblings = client->children();  // raise() reorders the list
        for (QObject* o : siblings) {
            auto* sibling = qobject_cast<QWidget*>(o);
            if (!sibling || sibling == toolBar || sibling == statusBar || sibling->isWindow()) continue;
            if (sibling->geometry().intersects(toolBar->geometry()) && sibling->x() > buttons.right())
                sibling->raise();
        }
    }
    if (statusBar) {
        int h = statusBar->height();
        statusBar->setGeometry(0, client->height() - h, client->width(), h);
        statusBar->raise();
    }
}

void WinWidget::closeEvent(QCloseEvent* e) {
    if (closingByProgram) {
        e->accept();
        return;
    }
    // The close box only asks; the program decides and calls closeWindow.
    e->ignore();
    pushEvent(Event{EventCloseWindow, nr, -1, 0, 0, 0});
}

void WinWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeChildren();
    syncWindow(nr);
}

void WinWidget::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    syncWindow(nr);
    QRect f = frameGeometry();
    if (applying()) return;  // placed by the program itself, not moved by the user
    pushEvent(Event{EventMoveWindow, nr, -1, WmMove, 0, (f.x() & 0xFFFF) | ((f.y() & 0xFFFF) << 16)});
}

FrameSizes frameOf(const QWidget* w) {
    const QRect f = w->frameGeometry(), g = w->geometry();
    return FrameSizes{g.x() - f.x(), g.y() - f.y(), f.right() - g.right(), f.bottom() - g.bottom()};
}

// The window system places a window's own area; before a window manager has framed the window
// its frame is not known, and the own area lands where the outer corner was meant to be. The
// corner is kept and the window put there once its frame is known, when it is first shown.
void WinWidget::placeOuterCorner(QPoint outer) {
    const QWindow* h = windowHandle();
    placeGuard = 0;  // the program's newest place counts
    if (QGuiApplication::platformName() == QLatin1String("offscreen") || (h && h->isExposed())) {
        framePending = false;
        move(outer);  // the frame is known (offscreen: the one the platform gives)
        return;
    }
    // The own area goes to the corner for now: a frame position the window system keeps for a
    // window it has not framed yet would move the window by the frame's size later on.
    setGeometry(outer.x(), outer.y(), width(), height());
    framePending = true;
    pendingCorner = outer;
    pendingSize = size();
    winId();
    windowHandle()->installEventFilter(this);
}

namespace {
// The window manager has framed the window (a borderless one has no frame to wait for).
bool frameKnown(const QWidget* w) {
    const QWindow* h = w->windowHandle();
    return h && h->isExposed() &&
           ((w->windowFlags() & Qt::FramelessWindowHint) || !h->frameMargins().isNull());
}
}  // namespace

void WinWidget::keepPlaceGiven() {
    if (placeGuard == 0 || !frameKnown(this)) return;
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) {
        placeGuard = 0;
        return;
    }
    if (frameGeometry().topLeft() == guardCorner) {
        placeGuard = 0;
        return;
    }
    --placeGuard;
    const ScreenPoint own = ownAreaFor(ScreenPoint{guardCorner.x(), guardCorner.y()}, frameOf(this));
    setGeometry(QRect(QPoint(own.x, own.y), size()));
}

bool WinWidget::eventFilter(QObject* watched, QEvent* e) {
    QWindow* h = windowHandle();
    if (watched == h && (e->type() == QEvent::Move || e->type() == QEvent::Expose) && placeGuard > 0)
        keepPlaceGiven();
    if (watched == h && e->type() == QEvent::Expose && h->isExposed()) {
        if (framePending) {
            framePending = false;
            placeGuard = 3;
            guardCorner = pendingCorner;
            const ScreenPoint own =
                ownAreaFor(ScreenPoint{pendingCorner.x(), pendingCorner.y()}, frameOf(this));
            if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) &&
                geometry() != QRect(QPoint(own.x, own.y), pendingSize))
                setGeometry(QRect(QPoint(own.x, own.y), pendingSize));
            keepPlaceGiven();
        }
        if (g_activationWaiting == this) {
            g_activationWaiting = nullptr;
            activateWindow();
            raiseOwned(nr);
        }
    }
    return QWidget::eventFilter(watched, e);
}

// Activates the window now, or once the window system has put it on the screen.
void WinWidget::activateWhenOnScreen() {
    if (onScreen(this)) {
        g_activationWaiting = nullptr;
        activateWindow();
        raiseOwned(nr);
        return;
    }
    g_activationWaiting = this;
    winId();
    windowHandle()->installEventFilter(this);  // once only, however often installed
}

void WinWidget::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            g_activeWindow = nr;
            pushEvent(Event{EventActivateWindow, nr, -1, 0, 0, 0});
        } else if (g_activeWindow == nr) {
            g_activeWindow = -1;
        }
    }
    if (e->type() == QEvent::WindowStateChange) syncWindow(nr);
}

WinWidget* winWidget(int windowNr) {
    auto w = findWindow(windowNr);
    return w ? w->widget.data() : nullptr;
}

QWidget* clientOf(int windowNr) {
    WinWidget* w = winWidget(windowNr);
    return w ? w->client : nullptr;
}

int windowOfWidget(const QWidget* w) {
    if (!w) return -1;
    const QWidget* top = w->window();
    while (top) {
        if (auto* ww = dynamic_cast<const WinWidget*>(top)) return ww->nr;
        // A drop-down list or menu counts for the window it opened from; a dialog (message box,
        // requester) is a window of its own, so its keys never reach the program's windows.
        if (top->windowType() != Qt::Popup) return -1;
        top = top->parentWidget() ? top->parentWidget()->window() : nullptr;
    }
    return -1;
}

namespace {
// Applies the window's writes in the order they were made, as far as they have come (GUI thread).
void drainWindow(const WindowPtr& rec) {
    std::function<void(WinWidget*)> fn;
    while (takeNextApply(*rec, fn))
        if (fn && rec->widget) fn(rec->widget);
    if (findWindow(rec->nr) == rec) syncWindow(rec->nr);
}

// A setter of window `nr`: `copy` writes the getters' copy now, under the lock, and `fn` changes
// the window after every write made before it, whichever thread made that one.
template <class C>
void applyWindow(int nr, C copy, std::function<void(WinWidget*)> fn) {
    auto rec = findWindow(nr);
    if (!rec) return;
    {
        std::lock_guard<std::mutex> l(state().lock);
        copy(*rec);
        rec->applies[++rec->written] = std::move(fn);
    }
    if (isGuiThread() && rec->widget)
        drainWindow(rec);
    else
        runQueued([rec] { drainWindow(rec); });
}
void applyWindow(int nr, std::function<void(WinWidget*)> fn) {
    applyWindow(
        nr, [](WindowRec&) {}, std::move(fn));
}
}  // namespace

void syncWindow(int nr) {
    auto rec = findWindow(nr);
    if (!rec || !rec->widget) return;
    {
        // Writes made are on their way to the window, and already in the copy.
        std::lock_guard<std::mutex> l(state().lock);
        if (rec->unapplied()) return;
    }
    WinWidget* w = rec->widget;
    const QRect g = w->geometry();
    const FrameSizes frame = frameOf(w);
    ScreenPoint outer = outerCornerOf(ScreenPoint{g.x(), g.y()}, frame);
    if (w->framePending) outer = ScreenPoint{w->pendingCorner.x(), w->pendingCorner.y()};
    int st = WindowStateNormal;
    if (w->windowState() & Qt::WindowMinimized)
        st = WindowStateMinimized;
    else if (w->windowState() & Qt::WindowMaximized)
        st = WindowStateMaximized;
    std::lock_guard<std::mutex> l(state().lock);
    rec->x = outer.x;
    rec->y = outer.y;
    rec->w = w->client->width();
    rec->h = w->client->height();
    rec->frameLeft = frame.left;
    rec->frameCaption = frame.top;
    // The top frame reaches down to the client area, below the menu bar. Until a window manager
    // frames the window with a caption (and without one) it is taken as a common caption with
    // its border, so that layouts computed from it come out as on a framed window.
    constexpr int kCommonCaption = 27;
    int top = frame.top;
    if (rec->flags & WinTitleBar) top = std::max(top, kCommonCaption);
    rec->frameTop = top + w->menuHeight();
    rec->state = st;
    rec->visible = w->isVisible();
}

void closeWindowNow(int nr) {
    WindowPtr rec;
    std::vector<int> owned;
    {
        auto& s = state();
        std::lock_guard<std::mutex> l(s.lock);
        auto it = s.windows.find(nr);
        if (it == s.windows.end()) return;
        for (auto& [n, w] : s.windows)
            if (n != nr && (w->owner == nr || w->parent == nr)) owned.push_back(n);
    }
    // Owned windows go first, as the owner's destruction takes them along.
    for (int n : owned) closeWindowNow(n);
    {
        auto& s = state();
        std::lock_guard<std::mutex> l(s.lock);
        auto it = s.windows.find(nr);
        if (it == s.windows.end()) return;
        rec = it->second;
        s.windows.erase(it);
        for (auto g = s.gadgets.begin(); g != s.gadgets.end();)
            g = g->second->window == nr ? s.gadgets.erase(g) : std::next(g);
        if (s.current.window == nr) s.current = GadgetListPos{};
        s.listStack.clear();
    }
    if (g_activeWindow == nr) g_activeWindow = -1;
    runOnGuiThread([rec] {
        menusForget(rec->nr);
        forgetOwnWindowCallback(rec->nr);
        if (!rec->widget) return;
        WinWidget* w = rec->widget;
        w->closingByProgram = true;
        // A modal window gives the keyboard back to its owner, as the window system does when the
        // user closes it.
        const bool giveBack = (rec->flags & WinModal) != 0;
        w->hide();
        if (giveBack)
            if (WinWidget* owner = winWidget(rec->owner)) owner->activateWhenOnScreen();
        if (g_inCallback)
            w->deleteLater();
        else
            delete w;
    });
}

}  // namespace gui

using namespace gui;

bool openWindow(int nr, int x, int y, int innerW, int innerH, const std::string& title, int flags,
                int parentNr) {
    if (!guiReady() || nr < 0 || innerW <= 0 || innerH <= 0) return false;
    if (windowExists(nr)) closeWindowNow(nr);
    auto rec = std::make_shared<WindowRec>();
    rec->nr = nr;
    rec->flags = flags;
    rec->parent = parentNr;
    const int mainNr = g_mainWindow.load();
    rec->owner = mainNr >= 0 && mainNr != nr && windowExists(mainNr) ? mainNr : parentNr;
    rec->serial = ++g_windowSerial;
    rec->title = title;
    rec->x = x;
    rec->y = y;
    rec->w = innerW;
    rec->h = innerH;
    rec->visible = !(flags & WinInvisible);
    {
        auto& s = state();
        std::lock_guard<std::mutex> l(s.lock);
        s.windows[nr] = rec;
        s.current = GadgetListPos{nr, -1, -1};
        s.listStack.clear();
        s.lastCreatedKind = 0;
    }
    runOnGuiThread([rec, nr, x, y, innerW, innerH, title, flags, parentNr] {
        if (findWindow(nr) != rec) return;  // closed again before it was built
        QWidget* parent = rec->owner >= 0 ? winWidget(rec->owner) : nullptr;
        QWidget* centreOn = parentNr >= 0 && winWidget(parentNr) ? winWidget(parentNr) : parent;
        // An owned window is a dialog to the window system: only then does X learn its owner
        // (WM_TRANSIENT_FOR), and a window manager keeps it above that owner.
        Qt::WindowFlags f = (flags & WinTool) ? Qt::Tool : parent ? Qt::Dialog : Qt::Window;
        if (flags & WinBorderless) {
            f |= Qt::FramelessWindowHint;
        } else {
            f |= Qt::CustomizeWindowHint;
            if (flags & (WinTitleBar | WinSystemMenu | WinMinimizeGadget | WinMaximizeGadget))
                f |= Qt::WindowTitleHint;
            if (flags & WinSystemMenu) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (flags & WinMinimizeGadget) f |= Qt::WindowMinimizeButtonHint;
            if (flags & WinMaximizeGadget) f |= Qt::WindowMaximizeButtonHint;
        }
        if (flags & WinStayOnTop) f |= Qt::WindowStaysOnTopHint;
        auto* w = new WinWidget(nr, parent, f);
        if (flags & WinModal) w->setWindowModality(Qt::ApplicationModal);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->setWindowTitle(qs(title));
        w->resize(innerW, innerH);
        if (!(flags & WinSizeGadget)) w->setFixedSize(innerW, innerH);
        w->placeChildren();
        QPoint pos(x, y);
        if (flags & WinScreenCentered) {
            QRect r = availableGeometry();
            pos = QPoint(r.x() + (r.width() - innerW) / 2, r.y() + (r.height() - innerH) / 2);
        } else if ((flags & WinWindowCentered) && centreOn) {
            QRect r = centreOn->frameGeometry();
            pos = QPoint(r.x() + (r.width() - innerW) / 2, r.y() + (r.height() - innerH) / 2);
        }
        w->placeOuterCorner(pos);
        QObject::connect(w, &QObject::destroyed, [nr, weak = std::weak_ptr<WindowRec>(rec)] {
            auto& s = state();
            std::lock_guard<std::mutex> l(s.lock);
            auto it = s.windows.find(nr);
            if (it != s.windows.end() && it->second == weak.lock()) s.windows.erase(it);
        });
        rec->widget = w;
        if (parent) tieToOwner(w, parent);
        if (flags & WinMaximize)
            w->setWindowState(Qt::WindowMaximized);
        else if (flags & WinMinimize)
            w->setWindowState(Qt::WindowMinimized);
        if (flags & WinModal) w->setWindowModality(Qt::ApplicationModal);
        if (!(flags & WinInvisible)) w->show();
        syncWindow(nr);
    });
    return true;
}

void setMainWindow(int nr) {
    g_mainWindow = nr;
}

int mainWindow() {
    return g_mainWindow.load();
}

int windowOwner(int nr) {
    auto rec = findWindow(nr);
    if (!rec) return -1;
    std::lock_guard<std::mutex> l(state().lock);
    return rec->owner;
}

void closeWindow(int nr) {
    closeWindowNow(nr);
}

bool windowExists(int nr) {
    return findWindow(nr) != nullptr;
}

void setWindowTitle(int nr, const std::string& title) {
    applyWindow(
        nr, [&](WindowRec& r) { r.title = title; }, [title](WinWidget* w) { w->setWindowTitle(qs(title)); });
}

namespace {
template <class F>
auto readWindow(int nr, F f) -> decltype(f(std::declval<WindowRec&>())) {
    auto rec = findWindow(nr);
    if (!rec) return {};
    std::lock_guard<std::mutex> l(state().lock);
    return f(*rec);
}
}  // namespace

std::string windowTitle(int nr) {
    return readWindow(nr, [](WindowRec& r) { return r.title; });
}
int windowX(int nr) {
    return readWindow(nr, [](WindowRec& r) { return r.x; });
}
int windowY(int nr) {
    return readWindow(nr, [](WindowRec& r) { return r.y; });
}
int windowWidth(int nr) {
    return readWindow(nr, [](WindowRec& r) { return r.w; });
}
int windowHeight(int nr) {
    return readWindow(nr, [](WindowRec& r) { return r.h; });
}
int windowFrameLeft(int nr) {
    return readWindow(nr, [](WindowRec& r) { return r.frameLeft; });
}
int windowFrameTop(int nr) {
    if (isGuiThread()) syncWindow(nr);  // a menu bar made since the last move counts
    return readWindow(nr, [](WindowRec& r) { return r.frameTop; });
}
int windowFrameCaption(int nr) {
    return readWindow(nr, [](WindowRec& r) { return r.frameCaption; });
}
int windowState(int nr) {
    return readWindow(nr, [](WindowRec& r) { return r.state; });
}
bool windowVisible(int nr) {
    return readWindow(nr, [](WindowRec& r) { return r.visible; });
}

void setWindowState(int nr, int st) {
    applyWindow(
        nr,
        [st](WindowRec& r) {
            r.state = st == WindowStateMaximized || st == WindowStateMinimized ? st : WindowStateNormal;
            r.visible = true;
        },
        [st](WinWidget* w) {
            if (st == WindowStateMaximized)
                w->showMaximized();
            else if (st == WindowStateMinimized)
                w->showMinimized();
            else
                w->showNormal();
        });
}

void showWindow(int nr, bool visible) {
    applyWindow(
        nr, [visible](WindowRec& r) { r.visible = visible; },
        [nr, visible](WinWidget* w) {
            w->setVisible(visible);
            if (visible) raiseOwned(nr);
        });
}

void maximizeWindow(int nr) {
    setWindowState(nr, WindowStateMaximized);
}

void activateWindow(int nr) {
    runOnGuiThread([nr] {
        WinWidget* w = winWidget(nr);
        if (!w) return;
        w->raise();
        w->activateWhenOnScreen();
    });
}

int activeWindow() {
    if (isGuiThread()) {
        int nr = windowOfWidget(QApplication::activeWindow());
        if (nr >= 0) return nr;
    }
    return g_activeWindow.load();
}

void setWindowTopmost(int nr, bool onTop) {
    applyWindow(nr, [nr, onTop](WinWidget* w) {
        Qt::WindowFlags f = w->windowFlags();
        if (bool(f & Qt::WindowStaysOnTopHint) == onTop) return;
        // Told to the native window alone: QWidget::setWindowFlags would make a new native
        // window, and the windows this one owns would lose it as their owner.
        f.setFlag(Qt::WindowStaysOnTopHint, onTop);
        w->overrideWindowFlags(f);
        if (QWindow* h = w->windowHandle()) h->setFlags(f);
        raiseOwned(nr);
    });
}

void resizeWindow(int nr, int innerW, int innerH) {
    applyWindow(
        nr,
        [innerW, innerH](WindowRec& r) {
            if (innerW >= 0) r.w = innerW;
            if (innerH >= 0) r.h = innerH;
        },
        [innerW, innerH](WinWidget* w) {
            w->fitToClient(
                QSize(innerW >= 0 ? innerW : w->client->width(), innerH >= 0 ? innerH : w->client->height()));
        });
}

void moveWindow(int nr, int x, int y) {
    applyWindow(
        nr,
        [x, y](WindowRec& r) {
            r.x = x;
            r.y = y;
        },
        [x, y](WinWidget* w) { w->placeOuterCorner(QPoint(x, y)); });
}

void setWindowBackground(int nr, Colour colour) {
    applyWindow(nr, [colour](WinWidget* w) {
        QPalette p = w->client->palette();
        p.setColor(QPalette::Window, toQColor(colour));
        w->client->setPalette(p);
    });
}

bool useGadgetList(int windowNr) {
    if (!windowExists(windowNr)) return false;
    auto& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    s.current = GadgetListPos{windowNr, -1, -1};
    s.listStack.clear();
    s.lastCreatedKind = 0;
    return true;
}

int currentGadgetListWindow() {
    auto& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    return s.current.window;
}

void redrawWindow(int nr) {
    runOnGuiThread([nr] {
        if (auto* w = winWidget(nr)) w->update();
    });
}

QWidget* windowWidget(int nr) {
    return isGuiThread() ? winWidget(nr) : nullptr;
}
QWidget* windowClientWidget(int nr) {
    return isGuiThread() ? clientOf(nr) : nullptr;
}

}  // namespace plat
