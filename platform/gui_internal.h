// Shared state of the GUI layer's source files (not for callers outside platform/).
#pragma once

#include <QClipboard>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gui.h"
#include "platform/gui_test_access.h"  // the widget getters serve the layer itself too

class QAction;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QToolBar;

namespace plat::gui {

// One record per gadget. Fields below `widget` are the copy that getters read from any thread;
// they are guarded by stateLock(). `widget` is touched on the GUI thread only.
struct GadgetRec {
    int nr = -1;
    GadgetKind kind = GadgetKind::None;
    int window = -1;
    int flags = 0;
    QPointer<QWidget> widget;  // GUI thread only
    // Copy for getters.
    std::string text;
    int state = 0;
    int minimum = 0;
    int maximum = 100;
    int x = 0, y = 0, w = 0, h = 0;
    bool enabled = true;
    bool visible = true;
    std::string toolTip;
    std::vector<std::string> items;  // combo items, list rows (columns joined by '\n'), tabs
    std::vector<int> itemStates;     // list view check boxes
    // List view: a check the user changed while setters from other threads were pending, whose
    // row is known only once they are applied; the next sync reads every row's check.
    bool checksStale = false;
    // Sorted combo: an item's text was changed out of order, so inserts scan the items.
    bool itemsOutOfOrder = false;
    int columns = 1;
    int scrollX = 0, scrollY = 0;
    int innerW = 0, innerH = 0;
    int imageNr = -1;
    int typingLimit = 0;  // string, editable combo: setStringMaxLength
    bool mouseMoves = false;
    bool rightUpEvents = false;
    int overlayNr = -1;
    // Writes are numbered as they are made, by whichever thread, and reach the widget in that
    // order: a later write of the window thread is never undone by an earlier one that another
    // thread queued. `applies` holds those made and not yet applied (a number reserved by a copy
    // write whose apply is still to come is missing, and the ones after it wait for it).
    unsigned written = 0;
    unsigned applied = 0;
    std::map<unsigned, std::function<void(GadgetRec&, QWidget*)>> applies;
    bool unapplied() const { return applied != written; }
};
using GadgetPtr = std::shared_ptr<GadgetRec>;

// A numbered top-level window. Its client widget holds the gadgets at absolute positions;
// toolbar and status bar lie over the client area's top and bottom edge.
class WinWidget : public QWidget {
  public:
    WinWidget(int nr, QWidget* parent, Qt::WindowFlags f);
    int nr;
    bool closingByProgram = false;
    // Under a window manager: the outer corner the program placed the window at while its
    // frame was not yet known; it is put there once the window manager has framed it.
    bool framePending = false;
    QPoint pendingCorner;
    QSize pendingSize;
    void placeOuterCorner(QPoint outer);
    // The last activation asked for wins: a window not yet on the screen is activated once it
    // is there, unless another was asked for meanwhile.
    void activateWhenOnScreen();
    QWidget* client = nullptr;
    QMenuBar* menuBar = nullptr;
    QPointer<QWidget> toolBar;
    QPointer<QWidget> statusBar;
    void layoutBars();
    int menuHeight() const;
    void placeChildren();
    // Sizes the window so that the client area gets `inner` below the menu bar.
    void fitToClient(QSize inner);

  protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};

struct WindowRec {
    int nr = -1;
    QPointer<WinWidget> widget;  // GUI thread only
    int flags = 0;
    int parent = -1;      // closes with that window
    int owner = -1;       // transient for that window (the main window, else the parent)
    unsigned serial = 0;  // opening order, the order owned windows are raised in
    std::string title;
    int x = 0, y = 0, w = 0, h = 0;
    int frameLeft = 0, frameTop = 0;
    int frameCaption = 0;  // the caption with its border as the window manager framed it (0: not framed)
    int state = 0;
    bool visible = true;
    std::map<int, int> shortcuts;  // keys -> menu item
    // Writes reach the window in the order they were made, as a gadget's do (GadgetRec).
    unsigned written = 0;
    unsigned applied = 0;
    std::map<unsigned, std::function<void(WinWidget*)>> applies;
    bool unapplied() const { return applied != written; }
};
using WindowPtr = std::shared_ptr<WindowRec>;

// The current gadget list: window plus optional container gadget and tab.
struct GadgetListPos {
    int window = -1;
    int container = -1;
    int tab = -1;
};

struct State {
    std::mutex lock;
    // Looked up at every getter and setter call (thousands per refresh of the desk's views).
    std::unordered_map<int, GadgetPtr> gadgets;
    std::map<int, WindowPtr> windows;
    GadgetListPos current;
    std::vector<GadgetListPos> listStack;
    int lastOptionGroup = 0;  // option gadgets created in a row share this group id
    int optionGroupSerial = 0;
    int lastCreatedKind = 0;
};
State& state();

// Takes the next write of a gadget's or window's record to apply, in the order the writes were
// made; false while it has not come (or none is left).
template <class Rec, class Fn>
bool takeNextApply(Rec& rec, Fn& out) {
    std::lock_guard<std::mutex> l(state().lock);
    auto it = rec.applies.find(rec.applied + 1);
    if (it == rec.applies.end()) return false;
    out = std::move(it->second);
    rec.applies.erase(it);
    ++rec.applied;
    return true;
}

// Finds a record (under the lock); null when absent.
GadgetPtr findGadget(int nr);
WindowPtr findWindow(int nr);

// True while the layer itself changes a widget, so that signals it causes give no events.
bool applying();
class ApplyGuard {
  public:
    ApplyGuard();
    ~ApplyGuard();
};

// Runs `fn` on the GUI thread with the gadget's record and widget (skipped when the gadget
// or its widget is gone), in the order the writes were made; afterwards the getters' copy is
// refreshed from the widget. From another thread the call is queued.
void applyGadget(int nr, std::function<void(GadgetRec&, QWidget*)> fn);
// Numbers the write a setter has just made to the gadget's copy (under state().lock); the
// setter's applyGadget takes that number.
void reserveGadgetWrite(const GadgetPtr& g);
// A reserved write of this thread whose apply never came (the setter changed nothing) is done
// with, so that the writes after it are not held back.
void releaseReservedWrite();
// Always queues `fn` to the GUI thread, also when called there (behind calls queued earlier).
void runQueued(std::function<void()> fn);
// Refreshes the getters' copy of gadget `nr` from its widget (GUI thread; skipped while
// writes made are not yet applied).
void syncGadget(int nr);
// Same for a window's geometry and state.
void syncWindow(int nr);

// Event queue.
void pushEvent(const Event& e);
void pushGadgetEvent(int gadgetNr, int type, std::int64_t wParam = 0, std::int64_t lParam = 0);
// Window messages 5, 78 and 273 go to the window's procedure (its own, else the program's) when
// one is set, else to the queue.
void pushWindowMessage(int kind, int window, int msg, std::int64_t wParam, std::int64_t lParam);
bool windowCallbackSet(int window);
// A closed window's own procedure ends with it.
void forgetOwnWindowCallback(int window);

// Number of the window a widget belongs to (-1 when none of ours).
int windowOfWidget(const QWidget* w);
// A key the focused text field uses itself (typed characters of any case and script, digits,
// space, cursor, selection, deleting, and the Ctrl combinations the toolkit's key bindings give
// the field, clipboard and undo among them): it acts on the field and never reaches the program
// as a key, a shortcut or a hook. Return, Esc, Tab, function keys, Alt combinations and the Ctrl
// combinations the field has no use for keep their window meaning. A widget that handles every key
// of its own fields (the edit grid) carries the property kOwnKeysProperty.
bool textFieldKey(const QWidget* receiver, const QKeyEvent* ke);
// A key of a field that the field's flags give to the window (GfChosenFromOpenList,
// GfWindowArrows): it never acts on the field, and the window sees it.
bool windowKeyOfField(const QWidget* receiver, const QKeyEvent* ke);
// The program's keyboard hook (key_hook.h) is asked first about a key press that is no text
// field's; true when it took the key, which then goes no further.
bool keyTakenByHook(const QWidget* receiver, const QKeyEvent* ke);
// An editable field (line edit, text edit, spin, editable combo).
bool textField(const QWidget* w);
// A key press that would type or paste into an editable field a character no file of the suite
// can store: the field refuses it with the program's word beside it, and the key goes nowhere.
bool refuseUnstorableCharacter(QWidget* receiver, const QKeyEvent* ke);
// The same refusal for every other way text enters an editable field: an input method's commit,
// a drop, the field's context-menu Paste and a middle-button paste. True when the event is taken.
bool refuseUnstorableInput(QObject* receiver, QEvent* e);
void setRefusalWord(std::function<std::string()> word);
int refusalCount();
// A typing limit (setStringMaxLength) bounds what the user puts into a single-line field by keys,
// pasting, a drop or an input method, never what the program sets or reads back (see
// gui_typing_limit.cpp). 0 or less removes it.
inline constexpr const char* kTypingLimitProperty = "rxvTypingLimit";
void setTypingLimit(QWidget* w, int limit);
// A key press that would type or paste beyond the field's limit: what fits is inserted, the key
// goes no further (true).
bool boundTypedKey(QWidget* receiver, const QKeyEvent* ke);
// The same for an input method's commit, a drop and a middle-button paste.
bool boundTypedInput(QObject* receiver, QEvent* e);
// The field's own menu pastes through this: true when it pasted what fits itself.
bool pasteWithinLimit(QWidget* field, QClipboard::Mode mode);
// The separators a field refuses (setRefusedCharacters): set on the field, or on the combo box
// whose line it is; empty for none.
QString refusedSeparators(const QWidget* field);
inline constexpr const char* kOwnKeysProperty = "rxvOwnKeys";
// An editable combo made with GfChosenFromOpenList: its closed list is not browsed.
inline constexpr const char* kChosenFromOpenListProperty = "rxvChosenFromOpenList";
// The characters a field refuses besides those no file can store (setRefusedCharacters).
inline constexpr const char* kRefusedCharactersProperty = "rxvRefusedCharacters";
// A field made with GfWindowArrows: its arrow keys are the window's.
inline constexpr const char* kWindowArrowsProperty = "rxvWindowArrows";
// Number of the gadget a widget (or one of its parents) is, -1 when none.
int gadgetOfWidget(const QWidget* w);

// Window internals used by menus / toolbar / status bar.
QWidget* clientOf(int windowNr);
WinWidget* winWidget(int windowNr);  // GUI thread only
void closeWindowNow(int nr);
void destroyGadgetsOfWindow(int windowNr);
// Drops a list gadget's header pictures and column picture choices (gadget made or freed).
void forgetListHeaderPictures(int nr);

// Fits gadget `w` to its given size (GUI thread): a combo box's closed height (givenHeight,
// when >= 0, is the height the program gave: its open list's), a caption's font size.
void fitGadget(const GadgetRec& g, QWidget* w, int givenHeight);
// A panel gadget's tab widget (gui_panel_tabs.cpp): tabs that do not fit go into further rows,
// and the panel grows by them; fitPanel gives it its given height plus those rows.
QTabWidget* makePanelTabs(QWidget* parent);
void fitPanel(QWidget* w, int givenHeight);
// The program's font for the gadget, from which its caption's font is fitted.
void setBaseFont(const GadgetRec& g, QWidget* w, const QFont& font);

// The primary screen's whole and usable rectangles (the size set for tests, when set).
QRect primaryGeometry();
QRect availableGeometry();

// The parent of a requester or the toolkit's own dialogs: the main window (GUI thread).
QWidget* requesterOwner();

QColor toQColor(Colour c);
QString qs(const std::string& s);
std::string us(const QString& s);

void installImageHook();
void menusForget(int windowNr);  // drops menus / toolbars / status bars of a closed window

}  // namespace plat::gui
