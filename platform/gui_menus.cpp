// Menu bars with pictures, popup menus, toolbars from a picture strip, status bars with fields.
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "platform/gui_internal.h"
#include "platform/toolbar_geometry.h"

namespace plat {
namespace gui {
namespace {

// A record is shared by its map and by the calls handed to the GUI thread, so one freed meanwhile
// lives until the last of them has run. The widget pointers turn null when the toolkit deletes a
// widget, hence the check in front of each use.
struct MenuRec {
    int nr = -1;
    bool popup = false;
    int window = -1;
    // GUI thread only.
    QPointer<QMenuBar> bar;
    QPointer<QMenu> popupMenu;
    std::vector<QPointer<QMenu>> titles;
    // Stack of the menus being filled; new entries go into the last. A title sets it to {title},
    // openSubMenu makes it {title, sub} and closeSubMenu {title} again. Empty means that a menu
    // bar has no title yet, and items then go onto the bar itself.
    std::vector<QMenu*> building;
    // Keyed by item number: when a number is added twice, both entries stay in the menu, but the
    // setters reach only the later one.
    std::map<int, QPointer<QAction>> items;
    // Copy for getters (under the lock).
    std::map<int, bool> checked;
    // Filled before the action is made, and also the list of known items: setMenuItemState and
    // setMenuItemText ignore a number that is not in it.
    std::map<int, std::string> texts;
};
using MenuPtr = std::shared_ptr<MenuRec>;

struct ToolBarRec {
    int nr = -1;
    int window = -1;
    int cellW = 19, cellH = 19;
    // In a wrapping toolbar this is the row begun last, the one that takes new buttons; the
    // earlier rows are held by rowBox alone.
    QPointer<QToolBar> bar;                  // GUI thread only
    std::map<int, QPointer<QAction>> items;  // GUI thread only
    // Also tells which buttons exist: setToolBarButtonState ignores a number that has no entry
    // here.
    std::map<int, bool> down;                // copy for getters
    std::map<int, int> group;                // radio group of a TbGroup button
    QPointer<QWidget> rowBox;                // wrapping toolbar: the rows' container (GUI thread)
    bool wrap = false;
    int groupSerial = 0;
    bool lastWasGroup = false;
    // Reckoned on the calling thread, apart from the widgets, so that toolBarHeight can answer
    // before the GUI thread has made them. Whatever changes the height of the rows has to change
    // this by the same amount.
    int height = 0;
};
using ToolBarPtr = std::shared_ptr<ToolBarRec>;

class StatusWidget;
// Fields are addressed by their position, so `texts` must grow in the same order as the widget's
// own fields; addStatusBarField extends both.
struct StatusRec {
    int nr = -1;
    int window = -1;
    QPointer<StatusWidget> widget;  // GUI thread only
    std::vector<int> widths;
    std::vector<std::string> texts;
    // Has to agree with the fixed height StatusWidget gives itself, since statusBarHeight reports
    // this value and never asks the widget.
    int height = 22;
};
using StatusPtr = std::shared_ptr<StatusRec>;

// Guards the maps, the current menu number and the getters' copies inside the records. It is not
// recursive: find() and currentMenu() take it themselves and must not be called while it is held.
// Widget calls and events are made after it is released.
std::mutex g_lock;
std::map<int, MenuPtr> g_menus;
std::map<int, ToolBarPtr> g_toolBars;
std::map<int, StatusPtr> g_status;
// The menu that menuTitle, menuItem, menuBar and the submenu calls fill: the one created last. It
// may name a menu that is gone, which currentMenu answers with null.
int g_currentMenu = -1;

// Hands out a shared pointer rather than a reference into the map, so the record stays valid after
// the lock is released even when another thread erases the entry.
template <class M>
typename M::mapped_type find(M& m, int nr) {
    std::lock_guard<std::mutex> l(g_lock);
    auto it = m.find(nr);
    return it == m.end() ? nullptr : it->second;
}

// Converts to a pixmap, which belongs to the GUI thread; callers therefore pass a QImage across
// and call this inside the queued function. A null picture must give a null icon, by which
// showCheck tells a text item from a picture item.
QIcon iconOf(const QImage& picture) {
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

// A picture item's check mark: the toolkit draws a checked item's picture as an unchecked one's,
// so the checked picture is framed, as a checked picture item stands framed on the original.
constexpr const char* kPlainIconProperty = "rxvPlainIcon";

// With a 16 pixel picture the highlight pen covers pixels 0-1 and 14-15 on each side; the shadow
// line then takes 0 and 15, which leaves one highlight pixel inside it. The sizes come from the
// pixmap because an icon may deliver a smaller one than asked for.
QIcon framedIcon(const QIcon& plain, const QPalette& palette) {
    const int size = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    QPixmap framed = plain.pixmap(size, size);
    QPainter p(&framed);
    p.setPen(QPen(palette.color(QPalette::Highlight), 2));
    p.drawRect(QRectF(1, 1, framed.width() - 2, framed.height() - 2));
    p.setPen(palette.color(QPalette::Shadow));
    p.drawRect(QRect(0, 0, framed.width() - 1, framed.height() - 1));
    return QIcon(framed);
}

// The first call on a picture item stores its plain icon in a property, and each later call starts
// from that one. Framing the current icon instead would draw over an already framed picture and
// leave nothing to go back to when the check is removed.
void showCheck(QAction* a, bool checked) {
    // Items are made without a check, and only a checkable action can be checked, so this has to
    // come first.
    a->setCheckable(true);
    a->setChecked(checked);
    QVariant plain = a->property(kPlainIconProperty);
    if (!plain.isValid()) {
        if (a->icon().isNull()) return;  // a text item shows the toolkit's own check mark
        plain = QVariant::fromValue(a->icon());
        a->setProperty(kPlainIconProperty, plain);
    }
    const QIcon icon = plain.value<QIcon>();
    a->setIcon(checked ? framedIcon(icon, QApplication::palette()) : icon);
}

// Fields at fixed widths; a click reports the field under the mouse.
class StatusWidget : public QFrame {
  public:
    StatusWidget(int nr, int window, QWidget* parent) : QFrame(parent), nr_(nr), window_(window) {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setAutoFillBackground(true);
        setFixedHeight(22);
    }
    struct Field {
        QWidget* box;
        QLabel* icon;
        QLabel* text;
    };
    std::vector<Field> fields;
    std::vector<int> widths;
    void addField(int width) {
        auto* box = new QWidget(this);
        auto* lay = new QHBoxLayout(box);
        lay->setContentsMargins(3, 0, 3, 0);
        lay->setSpacing(2);
        auto* icon = new QLabel(box);
        icon->hide();
        auto* text = new QLabel(box);
        // The text's own width does not count in the row: the icon keeps its size and the text
        // gets what is left.
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        lay->addWidget(icon);
        lay->addWidget(text, 1);
        // Presses pass through the box to the status bar, so mousePressEvent gets them in the
        // bar's coordinates, as fieldAt expects.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        fields.push_back({box, icon, text});
        widths.push_back(width);
        relayout();
        // A child made after its parent is on the screen stays hidden until it is shown
        // explicitly.
        box->show();
    }
    // Places the fields from left to right without gaps, so one that grows with its text pushes
    // those after it. Has to run after anything that changes shownWidth.
    void relayout() {
        int x = 0;
        for (size_t i = 0; i < fields.size(); ++i) {
            fields[i].box->setGeometry(x, 0, shownWidth(i), height());
            x += shownWidth(i);
        }
    }
    // Adds up the same shown widths as relayout, so the hit areas match what is drawn. With shown
    // widths 100 and 50, x = 99 gives field 0, x = 100 gives field 1 and x = 150 gives -1.
    int fieldAt(int x) const {
        int left = 0;
        for (size_t i = 0; i < widths.size(); ++i) {
            if (x >= left && x < left + shownWidth(i)) return int(i);
            left += shownWidth(i);
        }
        return -1;
    }
    // A field is as wide as it was made, or wider where its text needs more (the widths were
    // chosen for a narrower face than the one standing in for it here).
    int shownWidth(size_t i) const {
        const Field& f = fields[i];
        const QString text = f.text->text();
        if (text.isEmpty()) return widths[i];
        // The box's two side margins of 3 and 2 pixels to spare. A text 60 wide in a field made 50
        // wide needs 68; a 16 pixel icon with the spacing of 2 makes that 86.
        int need = f.text->fontMetrics().horizontalAdvance(text) + 2 * 3 + 2;
        // isHidden reports whether the icon itself was hidden. isVisible would also be false while
        // the window is not yet on the screen, and the field would come out too narrow.
        if (!f.icon->isHidden()) need += f.icon->sizeHint().width() + 2;
        return std::max(widths[i], need);
    }

  protected:
    void resizeEvent(QResizeEvent*) override { relayout(); }
    void mousePressEvent(QMouseEvent* e) override {
        QPoint p = e->position().toPoint();
        // Every button but the right one is reported as a left press.
        int msg = e->button() == Qt::RightButton ? WmRButtonDown : WmLButtonDown;
        // The last value packs the position, x in the low 16 bits and y in the next 16: a press at
        // (5, 3) gives 5 + 3 * 65536 = 196613.
        pushEvent(Event{EventStatusBar, window_, nr_, msg, fieldAt(p.x()),
                        (p.x() & 0xFFFF) | ((p.y() & 0xFFFF) << 16)});
    }

  private:
    int nr_, window_;
};

// Keeps the client area's inner size when a menu bar comes, goes or changes its height.
void fitWindowToClient(WinWidget* w, QSize client) {
    w->fitToClient(client);
}

// Does nothing for a menu whose bar createMenu has already replaced, since the bar's deletion
// cleared the pointer. The client size is read before the bar goes, because fitting needs the size
// the window had with it.
void dropMenuWidgets(const MenuPtr& m) {
    if (m->bar) {
        WinWidget* w = winWidget(m->window);
        QSize client = w ? w->client->size() : QSize();
        // The window holds a plain pointer, which would dangle after the delete below; it is left
        // alone when it already names another menu's bar.
        if (w && w->menuBar == m->bar) w->menuBar = nullptr;
        delete m->bar.data();
        if (w) fitWindowToClient(w, client);
    }
    if (m->popupMenu) delete m->popupMenu.data();
}

// Adds to the innermost open menu, else to the bar itself. Returns null when the menu has neither,
// as when its window was gone before the bar could be made.
QAction* addItem(const MenuPtr& m, int itemNr, const QString& text, const QIcon& icon) {
    QAction* a = nullptr;
    if (!m->building.empty())
        a = m->building.back()->addAction(icon, text);
    else if (m->bar)
        a = m->bar->addAction(icon, text);
    if (!a) return nullptr;
    // The connection lives as long as the action and must not keep the record alive: once the
    // record is dropped, a late trigger gives no event.
    std::weak_ptr<MenuRec> weak = m;
    QObject::connect(a, &QAction::triggered, a, [weak, itemNr] {
        // The window is read when the item fires, not when it is added, because a popup menu gets
        // its window anew with each display.
        if (auto mm = weak.lock()) pushEvent(Event{EventMenu, mm->window, itemNr, 0, 0, 0});
    });
    m->items[itemNr] = a;
    return a;
}

}  // namespace

// Drops records only. The bars were made as children of the window or its client and go with them.
// Popup menus are kept whatever window they were last shown for, since they have no parent and
// freeMenu is what deletes them.
void menusForget(int windowNr) {
    std::lock_guard<std::mutex> l(g_lock);
    for (auto it = g_menus.begin(); it != g_menus.end();)
        it = !it->second->popup && it->second->window == windowNr ? g_menus.erase(it) : std::next(it);
    for (auto it = g_toolBars.begin(); it != g_toolBars.end();)
        it = it->second->window == windowNr ? g_toolBars.erase(it) : std::next(it);
    for (auto it = g_status.begin(); it != g_status.end();)
        it = it->second->window == windowNr ? g_status.erase(it) : std::next(it);
}

}  // namespace gui

using namespace gui;

// ---- Menus ------------------------------------------------------------------------------

bool createMenu(int menuNr, int windowNr) {
    if (!windowExists(windowNr) || menuNr < 0) return false;
    // A number in use is taken over: its former menu goes first, widgets included.
    freeMenu(menuNr);
    auto m = std::make_shared<MenuRec>();
    m->nr = menuNr;
    m->window = windowNr;
    {
        std::lock_guard<std::mutex> l(g_lock);
        g_menus[menuNr] = m;
        g_currentMenu = menuNr;
    }
    runOnGuiThread([m, windowNr] {
        WinWidget* w = winWidget(windowNr);
        if (!w) return;
        // Measured before the old bar goes and the new one comes, so that the fit at the end gives
        // the gadgets the same room as before.
        QSize client = w->client->size();
        // The window's previous menu bar goes; its record stays without widgets.
        delete w->menuBar;
        auto* bar = new QMenuBar(w);
        // Keeps the bar inside the window on desktops that have a global menu bar too; the
        // window's fit allows for a bar lying above the client.
        bar->setNativeMenuBar(false);
        w->menuBar = bar;
        bar->show();
        m->bar = bar;
        fitWindowToClient(w, client);
    });
    return true;
}

bool createPopupMenu(int menuNr) {
    if (!guiReady() || menuNr < 0) return false;
    freeMenu(menuNr);
    auto m = std::make_shared<MenuRec>();
    m->nr = menuNr;
    m->popup = true;
    {
        std::lock_guard<std::mutex> l(g_lock);
        g_menus[menuNr] = m;
        g_currentMenu = menuNr;
    }
    runOnGuiThread([m] {
        m->popupMenu = new QMenu;
        // A popup has no titles, so its own menu is the bottom of the stack and takes items at
        // once.
        m->building = {m->popupMenu.data()};
    });
    return true;
}

// The record leaves the map first, so later calls no longer find the number; the widgets follow on
// the GUI thread, with the queued function holding the record until then. An unknown number is
// ignored, which lets the create functions call this unconditionally.
void freeMenu(int menuNr) {
    MenuPtr m;
    {
        std::lock_guard<std::mutex> l(g_lock);
        auto it = g_menus.find(menuNr);
        if (it == g_menus.end()) return;
        m = it->second;
        g_menus.erase(it);
        if (g_currentMenu == menuNr) g_currentMenu = -1;
    }
    runOnGuiThread([m] { dropMenuWidgets(m); });
}

bool menuExists(int menuNr) {
    return find(g_menus, menuNr) != nullptr;
}

namespace {
MenuPtr currentMenu() {
    std::lock_guard<std::mutex> l(g_lock);
    auto it = g_menus.find(g_currentMenu);
    return it == g_menus.end() ? nullptr : it->second;
}
}  // namespace

void menuTitle(const std::string& title) {
    auto m = currentMenu();
    if (!m || m->popup) return;
    runOnGuiThread([m, title] {
        if (!m->bar) return;
        WinWidget* w = winWidget(m->window);
        // The first title can change the bar's height, so the client size is kept across adding
        // it.
        QSize client = w ? w->client->size() : QSize();
        QMenu* menu = m->bar->addMenu(qs(title));
        m->titles.push_back(menu);
        // Replaces the whole stack: submenus still open under the previous title end here.
        m->building = {menu};
        if (w && w->menuBar == m->bar) fitWindowToClient(w, client);
    });
}

void menuItem(int itemNr, const std::string& text, const QImage& picture) {
    auto m = currentMenu();
    // Without a current menu the call is dropped, as in the other filling functions.
    if (!m) return;
    {
        std::lock_guard<std::mutex> l(g_lock);
        m->texts[itemNr] = text;
        m->checked[itemNr] = false;
    }
    runOnGuiThread([m, itemNr, text, picture] { addItem(m, itemNr, qs(text), iconOf(picture)); });
}

void menuItem(int itemNr, const std::string& text) {
    menuItem(itemNr, text, QImage());
}

void menuItemImageNr(int itemNr, const std::string& text, int imageNr) {
    menuItem(itemNr, text, imageCopy(imageNr));
}

// Adds a separator line to the innermost open menu. A menu bar without a title has none open, and
// nothing is added.
void menuBar() {
    auto m = currentMenu();
    if (!m) return;
    runOnGuiThread([m] {
        if (!m->building.empty()) m->building.back()->addSeparator();
    });
}

void openSubMenu(const std::string& text) {
    openSubMenu(text, QImage());
}

// The submenu stays open for the items that follow until closeSubMenu or the next title. It has no
// item number, so the item setters cannot reach it.
void openSubMenu(const std::string& text, const QImage& picture) {
    auto m = currentMenu();
    if (!m) return;
    runOnGuiThread([m, text, picture] {
        if (m->building.empty()) return;
        QMenu* sub = m->building.back()->addMenu(iconOf(picture), qs(text));
        m->building.push_back(sub);
    });
}

void closeSubMenu() {
    auto m = currentMenu();
    if (!m) return;
    runOnGuiThread([m] {
        // The bottom entry, the title's or the popup's own menu, is never removed, so one
        // closeSubMenu too many changes nothing.
        if (m->building.size() > 1) m->building.pop_back();
    });
}

// Writes the copy first, so menuItemState gives the new value even while the widget's change is
// still queued.
void setMenuItemState(int menuNr, int itemNr, bool checked) {
    auto m = find(g_menus, menuNr);
    if (!m) return;
    {
        std::lock_guard<std::mutex> l(g_lock);
        if (!m->texts.count(itemNr)) return;
        m->checked[itemNr] = checked;
    }
    runOnGuiThread([m, itemNr, checked] {
        auto it = m->items.find(itemNr);
        if (it == m->items.end() || !it->second) return;
        showCheck(it->second, checked);
    });
}

bool menuItemState(int menuNr, int itemNr) {
    auto m = find(g_menus, menuNr);
    if (!m) return false;
    std::lock_guard<std::mutex> l(g_lock);
    auto it = m->checked.find(itemNr);
    return it != m->checked.end() && it->second;
}

// The enabled state has no copy in the record: when the action is gone, the call leaves no trace.
void disableMenuItem(int menuNr, int itemNr, bool disabled) {
    auto m = find(g_menus, menuNr);
    if (!m) return;
    runOnGuiThread([m, itemNr, disabled] {
        auto it = m->items.find(itemNr);
        if (it != m->items.end() && it->second) it->second->setEnabled(!disabled);
    });
}

void setMenuItemText(int menuNr, int itemNr, const std::string& text) {
    auto m = find(g_menus, menuNr);
    if (!m) return;
    {
        std::lock_guard<std::mutex> l(g_lock);
        if (!m->texts.count(itemNr)) return;
        m->texts[itemNr] = text;
    }
    runOnGuiThread([m, itemNr, text] {
        auto it = m->items.find(itemNr);
        if (it != m->items.end() && it->second) it->second->setText(qs(text));
    });
}

std::string menuItemText(int menuNr, int itemNr) {
    auto m = find(g_menus, menuNr);
    if (!m) return {};
    std::lock_guard<std::mutex> l(g_lock);
    auto it = m->texts.find(itemNr);
    return it == m->texts.end() ? std::string() : it->second;
}

void setMenuTitleText(int menuNr, int titleIndex, const std::string& text) {
    auto m = find(g_menus, menuNr);
    if (!m) return;
    runOnGuiThread([m, titleIndex, text] {
        // Titles count from 0 in the order menuTitle made them; submenus do not count.
        if (titleIndex >= 0 && titleIndex < int(m->titles.size()) && m->titles[size_t(titleIndex)])
            m->titles[size_t(titleIndex)]->setTitle(qs(text));
    });
}

namespace {
void showPopup(int menuNr, int windowNr, int x, int y, bool reportClose) {
    auto m = find(g_menus, menuNr);
    if (!m || !m->popup) return;
    {
        std::lock_guard<std::mutex> l(g_lock);
        // Set ahead of the display, because the chosen item's event reads the window from the
        // record.
        m->window = windowNr;
    }
    runOnGuiThread([m, menuNr, windowNr, x, y, reportClose] {
        if (!m->popupMenu) return;
        // Connected afresh at each display that reports, and for a single closing: a lasting
        // connection would report the third close three times.
        if (reportClose) {
            // The menu hides before its chosen item fires: the message waits one turn of the
            // toolkit so that it follows the item's menu event.
            QObject::connect(
                m->popupMenu.data(), &QMenu::aboutToHide, m->popupMenu.data(),
                [menuNr, windowNr] {
                    QTimer::singleShot(0, [menuNr, windowNr] {
                        pushEvent(Event{EventMessage, windowNr, 0, WmUnInitMenuPopup, menuNr, 0});
                    });
                },
                Qt::SingleShotConnection);
        }
        // A negative x asks for the mouse position, and y is then ignored too.
        QPoint p = x < 0 ? QPoint(mouseScreenX(), mouseScreenY()) : QPoint(x, y);
        // Returns at once while the menu is open; the choice arrives later as a menu event.
        m->popupMenu->popup(p);
    });
}
}  // namespace

void displayPopupMenu(int menuNr, int windowNr, int x, int y) {
    showPopup(menuNr, windowNr, x, y, false);
}

void displayPopupMenuReportingClose(int menuNr, int windowNr, int x, int y) {
    showPopup(menuNr, windowNr, x, y, true);
}

QAction* menuItemAction(int menuNr, int itemNr) {
    // The actions are touched on the GUI thread without the lock, so any other thread gets null
    // instead of reading the map while it changes.
    if (!isGuiThread()) return nullptr;
    auto m = find(g_menus, menuNr);
    if (!m) return nullptr;
    auto it = m->items.find(itemNr);
    return it == m->items.end() ? nullptr : it->second.data();
}

// ---- Toolbar ----------------------------------------------------------------------------

namespace {
constexpr int kWrapRowExtra = 4;  // a wrapped row: the buttons' height and a small margin

// One more row of a wrapping toolbar, set up as the first.
QToolBar* newRow(const ToolBarRec& t, QWidget* parent) {
    auto* bar = new QToolBar(parent);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(t.cellW, t.cellH));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setFixedHeight(t.cellH + kWrapRowExtra);
    if (bar->layout()) bar->layout()->setContentsMargins(0, 0, 0, 0);  // rows sit close
    bar->show();
    return bar;
}
}  // namespace

bool createToolBar(int nr, int windowNr, int buttonW, int buttonH) {
    if (!windowExists(windowNr) || nr < 0) return false;
    freeToolBar(nr);
    auto t = std::make_shared<ToolBarRec>();
    t->nr = nr;
    t->window = windowNr;
    t->cellW = buttonW;
    t->cellH = buttonH;
    // Buttons 19 high give a bar of 29. setToolBarWrap replaces this with the tighter row height.
    t->height = buttonH + 10;
    {
        std::lock_guard<std::mutex> l(g_lock);
        g_toolBars[nr] = t;
    }
    runOnGuiThread([t, windowNr] {
        WinWidget* w = winWidget(windowNr);
        if (!w) return;
        auto* bar = new QToolBar(w->client);
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setIconSize(QSize(t->cellW, t->cellH));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->setFixedHeight(t->height);  // the height callers read back to place gadgets below
        bar->resize(w->client->width(), t->height);
        t->bar = bar;
        w->toolBar = bar;
        w->layoutBars();
        bar->show();
    });
    return true;
}

void freeToolBar(int nr) {
    ToolBarPtr t;
    {
        std::lock_guard<std::mutex> l(g_lock);
        auto it = g_toolBars.find(nr);
        if (it == g_toolBars.end()) return;
        t = it->second;
        g_toolBars.erase(it);
    }
    runOnGuiThread([t] {
        // The container takes all its rows with it; deleting only the current row would leave the
        // container and the earlier rows in the window.
        if (t->rowBox)
            delete t->rowBox.data();
        else if (t->bar)
            delete t->bar.data();
    });
}

bool toolBarExists(int nr) {
    return find(g_toolBars, nr) != nullptr;
}

int toolBarHeight(int nr) {
    auto t = find(g_toolBars, nr);
    if (!t) return 0;
    std::lock_guard<std::mutex> l(g_lock);
    return t->height;
}

namespace {

// A press on a drop-down button's arrow becomes the toolbar's notification; the menu of the
// button stays empty and never opens.
class DropDownArrow : public QObject {
  public:
    DropDownArrow(int window, int item, QObject* parent) : QObject(parent), window_(window), item_(item) {}

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // The second press of a quick pair arrives as a double click; let through, it would reach
        // the button and its empty menu.
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick) return false;
        auto* b = static_cast<QToolButton*>(o);
        auto* me = static_cast<QMouseEvent*>(e);
        const int arrow = b->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, b);
        // Only the strip at the right edge is the arrow: with a button 40 wide and an indicator of
        // 12, x from 28 on. A press left of it stays an ordinary click.
        if (me->button() != Qt::LeftButton || me->position().x() < b->width() - arrow) return false;
        pushWindowMessage(EventMessage, window_, WmNotify, item_, TbnDropDown);
        return true;
    }

  private:
    int window_, item_;
};

// Releases the other buttons of `item`'s radio group (lock held by the caller for `down`).
std::vector<int> groupMates(const ToolBarRec& t, int item) {
    std::vector<int> mates;
    auto it = t.group.find(item);
    if (it == t.group.end()) return mates;
    for (auto& [other, g] : t.group)
        if (g == it->second && other != item) mates.push_back(other);
    return mates;
}

// setChecked does not emit `triggered`, so the released buttons send no menu events.
void uncheckOnGui(const ToolBarPtr& t, const std::vector<int>& items) {
    for (int other : items) {
        auto a = t->items.find(other);
        if (a != t->items.end() && a->second) a->second->setChecked(false);
    }
}

void addToolButton(const ToolBarPtr& t, int itemNr, const QImage& picture, int mode) {
    {
        std::lock_guard<std::mutex> l(g_lock);
        t->down[itemNr] = false;
        if (mode & TbGroup) {
            // Radio buttons added in a row share a group, and a button of another mode ends the
            // run: radio, radio, plain, radio gives groups 1, 1, none, 2. A separator does not end
            // it.
            if (!t->lastWasGroup) ++t->groupSerial;
            t->group[itemNr] = t->groupSerial;
            t->lastWasGroup = true;
        } else {
            t->lastWasGroup = false;
        }
    }
    runOnGuiThread([t, itemNr, picture, mode] {
        if (!t->bar) return;
        QAction* a = t->bar->addAction(iconOf(picture), QString());
        a->setCheckable((mode & (TbToggle | TbGroup)) != 0);
        std::weak_ptr<ToolBarRec> weak = t;
        QObject::connect(a, &QAction::triggered, a, [weak, itemNr, mode, a](bool checked) {
            auto tt = weak.lock();
            if (!tt) return;
            std::vector<int> mates;
            if (mode & TbGroup) {
                // The toolkit has already switched a checked button off when it is clicked again,
                // so it is put back on.
                checked = true;  // a click never releases a radio button
                a->setChecked(true);
            }
            {
                std::lock_guard<std::mutex> l(g_lock);
                tt->down[itemNr] = checked;
                if (mode & TbGroup) {
                    // The mates are found and released in the copy under the lock, but their
                    // widgets are changed after it, like all widget calls here.
                    mates = groupMates(*tt, itemNr);
                    for (int other : mates) tt->down[other] = false;
                }
            }
            uncheckOnGui(tt, mates);
            pushEvent(Event{EventMenu, tt->window, itemNr, 0, 0, 0});
        });
        if (mode & TbDropDown) {
            if (auto* b = qobject_cast<QToolButton*>(t->bar->widgetForAction(a))) {
                b->setMenu(new QMenu(b));
                b->setPopupMode(QToolButton::MenuButtonPopup);
                // The button owns the filter, which goes with it.
                b->installEventFilter(new DropDownArrow(t->window, itemNr, b));
            }
        }
        t->items[itemNr] = a;
    });
}
}  // namespace

void toolBarStripButton(int nr, int itemNr, const QImage& strip, int cellIndex, int cellW, int cellH,
                        int mode) {
    toolBarStripButton(nr, itemNr, strip, cellIndex, cellW, cellH, mode, QImage());
}

void toolBarStripButton(int nr, int itemNr, const QImage& strip, int cellIndex, int cellW, int cellH,
                        int mode, const QImage& mask) {
    auto t = find(g_toolBars, nr);
    if (!t || cellW <= 0 || cellH <= 0 || cellIndex < 0) return;
    // Cells lie side by side in one row: index 3 with a width of 16 takes x from 48 to 63. The
    // format has an alpha channel, so that the 0 written for masked pixels means fully
    // transparent.
    QImage cell = strip.copy(cellIndex * cellW, 0, cellW, cellH).convertToFormat(QImage::Format_ARGB32);
    // White in the mask marks the background. The comparison leaves out the top byte, which is not
    // part of the colour.
    if (!mask.isNull()) {
        QImage m = mask.copy(cellIndex * cellW, 0, cellW, cellH).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x)
                if ((m.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) cell.setPixel(x, y, 0);
    }
    addToolButton(t, itemNr, cell, mode);
}

void toolBarImageButton(int nr, int itemNr, const QImage& picture, int mode) {
    auto t = find(g_toolBars, nr);
    if (t) addToolButton(t, itemNr, picture, mode);
}

// In a wrapping toolbar a separator draws no line but starts the next row. The copy's height grows
// at once and the container's on the GUI thread, by the same amount: with cells 16 high, from 20
// to 40 at the second row.
void toolBarSeparator(int nr) {
    auto t = find(g_toolBars, nr);
    if (!t) return;
    bool wrap;
    {
        std::lock_guard<std::mutex> l(g_lock);
        wrap = t->wrap;
        if (wrap) t->height += t->cellH + kWrapRowExtra;
    }
    if (!wrap) {
        runOnGuiThread([t] {
            if (t->bar) t->bar->addSeparator();
        });
        return;
    }
    runOnGuiThread([t] {
        if (!t->rowBox) return;
        QToolBar* previous = t->bar;
        // From here on buttons, spaces and gadgets go into the new row.
        t->bar = newRow(*t, t->rowBox);
        if (previous) {  // the rows look alike (a tight toolbar stays tight)
            t->bar->setStyleSheet(previous->styleSheet());
            if (previous->layout() && t->bar->layout())
                t->bar->layout()->setSpacing(previous->layout()->spacing());
        }
        t->rowBox->layout()->addWidget(t->bar);
        t->rowBox->setFixedHeight(t->rowBox->height() + t->cellH + kWrapRowExtra);
        if (WinWidget* w = winWidget(t->window)) w->layoutBars();
    });
}

// Moves the existing bar into a container as its first row; buttons already on it stay. Separators
// added earlier remain lines within that row, so this belongs before the first row break. A second
// call changes nothing.
void setToolBarWrap(int nr) {
    auto t = find(g_toolBars, nr);
    if (!t) return;
    {
        std::lock_guard<std::mutex> l(g_lock);
        if (t->wrap) return;
        t->wrap = true;
        t->height = t->cellH + kWrapRowExtra;
    }
    runOnGuiThread([t] {
        WinWidget* w = winWidget(t->window);
        if (!w || !t->bar) return;
        auto* box = new QWidget(w->client);
        auto* rows = new QVBoxLayout(box);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        rows->setAlignment(Qt::AlignTop);
        t->bar->setParent(box);
        t->bar->setFixedHeight(t->cellH + kWrapRowExtra);
        if (t->bar->layout()) t->bar->layout()->setContentsMargins(0, 0, 0, 0);
        rows->addWidget(t->bar);
        box->setFixedHeight(t->cellH + kWrapRowExtra);
        t->rowBox = box;
        // The window lays out the container from now on, so that all rows are placed as one
        // toolbar.
        w->toolBar = box;
        w->layoutBars();
        box->show();
        // Changing a widget's parent hides it, so the bar has to be shown again.
        t->bar->show();
    });
}

void toolBarSpace(int nr, int width) {
    auto t = find(g_toolBars, nr);
    if (!t) return;
    runOnGuiThread([t, width] {
        if (!t->bar) return;
        auto* space = new QWidget;
        space->setFixedSize(std::max(width, 0), 1);
        t->bar->addWidget(space);
    });
}

void toolBarToolTip(int nr, int itemNr, const std::string& text) {
    auto t = find(g_toolBars, nr);
    if (!t) return;
    runOnGuiThread([t, itemNr, text] {
        auto it = t->items.find(itemNr);
        if (it != t->items.end() && it->second) it->second->setToolTip(qs(text));
    });
}

void setToolBarButtonState(int nr, int itemNr, bool down) {
    auto t = find(g_toolBars, nr);
    if (!t) return;
    std::vector<int> mates;
    {
        std::lock_guard<std::mutex> l(g_lock);
        if (!t->down.count(itemNr)) return;
        t->down[itemNr] = down;
        // Pressing a button releases its group; releasing one presses no other, so the program can
        // leave a group with none down.
        if (down) {
            mates = groupMates(*t, itemNr);
            for (int other : mates) t->down[other] = false;
        }
    }
    runOnGuiThread([t, itemNr, down, mates] {
        auto it = t->items.find(itemNr);
        if (it != t->items.end() && it->second) it->second->setChecked(down);
        uncheckOnGui(t, mates);
    });
}

bool toolBarButtonState(int nr, int itemNr) {
    auto t = find(g_toolBars, nr);
    if (!t) return false;
    std::lock_guard<std::mutex> l(g_lock);
    auto it = t->down.find(itemNr);
    return it != t->down.end() && it->second;
}

void disableToolBarButton(int nr, int itemNr, bool disabled) {
    auto t = find(g_toolBars, nr);
    if (!t) return;
    runOnGuiThread([t, itemNr, disabled] {
        auto it = t->items.find(itemNr);
        if (it != t->items.end() && it->second) it->second->setEnabled(!disabled);
    });
}

void setToolBarButtonImage(int nr, int itemNr, const QImage& picture) {
    auto t = find(g_toolBars, nr);
    if (!t) return;
    runOnGuiThread([t, itemNr, picture] {
        auto it = t->items.find(itemNr);
        if (it != t->items.end() && it->second) it->second->setIcon(iconOf(picture));
    });
}

void toolBarEmbedGadget(int nr, int gadgetNr, int x, int y) {
    auto t = find(g_toolBars, nr);
    if (!t || !gadgetExists(gadgetNr)) return;
    runOnGuiThread([t, gadgetNr, x, y] {
        QWidget* g = gadgetWidget(gadgetNr);
        if (!t->bar || !g) return;
        // A plain child over the bar keeps the position the caller chose, outside its layout.
        // A tool bar's gadget takes the keyboard only when clicked: a window never starts with
        // its keys going into a tool bar's text field.
        g->setFocusPolicy(Qt::ClickFocus);
        g->setParent(t->bar);
        g->move(x, y);
        g->show();
        g->raise();
        // The gadget has a new parent and position, which the getters' copy learns only through
        // this.
        syncGadget(gadgetNr);
    });
}

void toolBarAddGadget(int nr, int gadgetNr, int width) {
    auto t = find(g_toolBars, nr);
    if (!t || !gadgetExists(gadgetNr)) return;
    runOnGuiThread([t, gadgetNr, width] {
        QWidget* g = gadgetWidget(gadgetNr);
        if (!t->bar || !g) return;
        // Here the bar's layout chooses the place, in order with the buttons, so only the width is
        // the caller's; toolBarEmbedGadget takes a position instead.
        g->setFixedWidth(std::max(width, 0));
        g->setFocusPolicy(Qt::ClickFocus);
        t->bar->addWidget(g);
    });
}

// Styles the row being filled. Rows begun later copy its style sheet and spacing in
// toolBarSeparator, so a wrapping toolbar is made tight before its first row break.
void setToolBarTight(int nr) {
    auto t = find(g_toolBars, nr);
    if (!t) return;
    runOnGuiThread([t] {
        if (!t->bar) return;
        bool wrap;
        {
            std::lock_guard<std::mutex> l(g_lock);
            wrap = t->wrap;
        }
        t->bar->setIconSize(QSize(t->cellW, t->cellH));
        t->bar->setStyleSheet(
            "QToolButton { padding: 0px; margin: 0px; border: 1px solid transparent; border-radius: 2px; }"
            "QToolButton:hover { border-color: #8a8a8a; background: #e6eef8; }"
            "QToolButton:checked { border-color: #6a6a6a; background: #c8d4e4; }"
            "QToolButton:pressed { background: #b0c0d8; }" +
            // Wrapped rows sit close, so that a palette's block of buttons fits its window.
            QString(wrap ? "QToolBar { padding: 0px; border: none; }" : ""));
        if (t->bar->layout()) t->bar->layout()->setSpacing(1);
    });
}

// Right edge of the rightmost widget in the current row. A QRect's right() is the last pixel
// inside, so a button at x = 40 and 23 wide gives 62 + 1 = 63. Gives 0 off the GUI thread.
int toolBarWidth(int nr) {
    auto t = find(g_toolBars, nr);
    if (!t || !isGuiThread() || !t->bar) return 0;
    int right = 0;
    for (QAction* a : t->bar->actions())
        if (QWidget* w = t->bar->widgetForAction(a)) right = std::max(right, w->geometry().right() + 1);
    return right;
}

bool toolBarButtonBottomLeft(int nr, int itemNr, int& screenX, int& screenY) {
    QAction* a = toolBarAction(nr, itemNr);
    if (!a) return false;
    // An action can belong to several widgets, so the first visible tool button is taken. The
    // point lies just below its lower left corner, where a drop-down menu would open; the outputs
    // stay untouched when there is none.
    for (QObject* o : a->associatedObjects()) {
        auto* w = qobject_cast<QToolButton*>(o);
        if (!w || !w->isVisible()) continue;
        const QPoint p = w->mapToGlobal(QPoint(0, w->height()));
        screenX = p.x();
        screenY = p.y();
        return true;
    }
    return false;
}

QAction* toolBarAction(int nr, int itemNr) {
    if (!isGuiThread()) return nullptr;
    auto t = find(g_toolBars, nr);
    if (!t) return nullptr;
    auto it = t->items.find(itemNr);
    return it == t->items.end() ? nullptr : it->second.data();
}

// ---- Status bar -------------------------------------------------------------------------

bool createStatusBar(int nr, int windowNr) {
    if (!windowExists(windowNr) || nr < 0) return false;
    freeStatusBar(nr);
    auto s = std::make_shared<StatusRec>();
    s->nr = nr;
    s->window = windowNr;
    {
        std::lock_guard<std::mutex> l(g_lock);
        g_status[nr] = s;
    }
    runOnGuiThread([s, nr, windowNr] {
        WinWidget* w = winWidget(windowNr);
        if (!w) return;
        auto* sw = new StatusWidget(nr, windowNr, w->client);
        sw->resize(w->client->width(), s->height);
        s->widget = sw;
        w->statusBar = sw;
        w->layoutBars();
        sw->show();
    });
    return true;
}

void freeStatusBar(int nr) {
    StatusPtr s;
    {
        std::lock_guard<std::mutex> l(g_lock);
        auto it = g_status.find(nr);
        if (it == g_status.end()) return;
        s = it->second;
        g_status.erase(it);
    }
    runOnGuiThread([s] {
        if (s->widget) delete s->widget.data();
    });
}

bool statusBarExists(int nr) {
    return find(g_status, nr) != nullptr;
}

int statusBarHeight(int nr) {
    auto s = find(g_status, nr);
    return s ? s->height : 0;
}

void addStatusBarField(int nr, int width) {
    auto s = find(g_status, nr);
    if (!s) return;
    {
        std::lock_guard<std::mutex> l(g_lock);
        s->widths.push_back(width);
        s->texts.emplace_back();
    }
    runOnGuiThread([s, width] {
        // The record keeps the width as given, while the widget gets at least 0.
        if (s->widget) s->widget->addField(std::max(width, 0));
    });
}

void setStatusBarText(int nr, int field, const std::string& text, int flags) {
    auto s = find(g_status, nr);
    if (!s) return;
    {
        std::lock_guard<std::mutex> l(g_lock);
        // Text for a field not yet added is dropped, not kept for later. This check also covers
        // negative numbers for the queued part.
        if (field < 0 || field >= int(s->texts.size())) return;
        s->texts[size_t(field)] = text;
    }
    // The field shows the text written last, whichever thread wrote it: an apply queued by
    // another thread that lands after the window thread's own write shows the latest text,
    // not the one it was queued with.
    runOnGuiThread([s, field, flags] {
        if (!s->widget || field >= int(s->widget->fields.size())) return;
        std::string latest;
        {
            std::lock_guard<std::mutex> l(g_lock);
            if (field >= int(s->texts.size())) return;
            latest = s->texts[size_t(field)];
        }
        QLabel* l = s->widget->fields[size_t(field)].text;
        // Centred wins when both flags are set.
        l->setAlignment(((flags & GfCenter)  ? Qt::AlignHCenter
                         : (flags & GfRight) ? Qt::AlignRight
                                             : Qt::AlignLeft) |
                        Qt::AlignVCenter);
        l->setText(qs(latest));
        // The new text can change the field's shown width, which moves the fields to its right.
        s->widget->relayout();
    });
}

std::string statusBarText(int nr, int field) {
    auto s = find(g_status, nr);
    if (!s) return {};
    std::lock_guard<std::mutex> l(g_lock);
    return field >= 0 && field < int(s->texts.size()) ? s->texts[size_t(field)] : std::string();
}

void setStatusBarImage(int nr, int field, const QImage& picture) {
    auto s = find(g_status, nr);
    if (!s) return;
    runOnGuiThread([s, field, picture] {
        if (!s->widget || field < 0 || field >= int(s->widget->fields.size())) return;
        QLabel* icon = s->widget->fields[size_t(field)].icon;
        icon->setPixmap(QPixmap::fromImage(picture));
        // A null picture takes the icon out of the row again, and shownWidth then stops counting
        // it.
        icon->setVisible(!picture.isNull());
    });
}

void setStatusBarImageNr(int nr, int field, int imageNr) {
    setStatusBarImage(nr, field, imageCopy(imageNr));
}

void setStatusBarFont(int nr, const std::string& face, int pixelSize) {
    auto s = find(g_status, nr);
    if (!s || pixelSize <= 0) return;
    runOnGuiThread([s, face, pixelSize] {
        if (!s->widget) return;
        QFont f(qs(face));
        f.setPixelSize(pixelSize);
        // The fields' labels have no font of their own and inherit the bar's.
        s->widget->setFont(f);
    });
}

QWidget* statusBarWidget(int nr) {
    if (!isGuiThread()) return nullptr;
    auto s = find(g_status, nr);
    return s ? s->widget.data() : nullptr;
}

}  // namespace plat
