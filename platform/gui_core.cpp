// The GUI layer's core: application, GUI-thread marshalling, the event queue, timers, keyboard
// shortcuts, key state and screen metrics.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDropEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QTranslator>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>

#include "platform/gui_internal.h"
#include "platform/text.h"
#include "platform/threads.h"

namespace plat {
namespace gui {

State& state() {
    static State s;
    return s;
}

GadgetPtr findGadget(int nr) {
    auto& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    auto it = s.gadgets.find(nr);
    return it == s.gadgets.end() ? nullptr : it->second;
}

WindowPtr findWindow(int nr) {
    auto& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    auto it = s.windows.find(nr);
    return it == s.windows.end() ? nullptr : it->second;
}

namespace {
int g_applyDepth = 0;  // GUI thread only
}
bool applying() {
    return g_applyDepth > 0;
}
ApplyGuard::ApplyGuard() {
    ++g_applyDepth;
}
ApplyGuard::~ApplyGuard() {
    --g_applyDepth;
}

QColor toQColor(Colour c) {
    return QColor(red(c), green(c), blue(c));
}
QString qs(const std::string& s) {
    return QString::fromUtf8(s.data(), int(s.size()));
}
std::string us(const QString& s) {
    return s.toUtf8().toStdString();
}

// ---- Key and mouse state kept for every thread ------------------------------------------

namespace {
std::atomic<bool> g_ctrlDown{false}, g_ctrlSince{false}, g_shiftDown{false}, g_altDown{false};
std::atomic<int> g_mouseX{0}, g_mouseY{0};

void noteModifiers(Qt::KeyboardModifiers m) {
    bool ctrl = m & Qt::ControlModifier;
    g_ctrlDown = ctrl;
    if (ctrl) g_ctrlSince = true;
    g_shiftDown = bool(m & Qt::ShiftModifier);
    g_altDown = bool(m & Qt::AltModifier);
}

int modifierBits(Qt::KeyboardModifiers m) {
    int bits = 0;
    if (m & Qt::ShiftModifier) bits |= ModShift;
    if (m & Qt::ControlModifier) bits |= ModControl;
    if (m & Qt::AltModifier) bits |= ModAlt;
    return bits;
}

bool handleKey(QObject* receiver, QKeyEvent* ke);
bool typedText(const QKeyEvent* ke);
void noteInput(QObject* receiver, QEvent* e);
void noteShortcutOverride(QKeyEvent* ke);

// Key events are seen once, in notify(), before Qt passes them up the parent chain.
class App : public QApplication {
  public:
    App(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* e) override {
        noteInput(receiver, e);
        if (e->type() == QEvent::ShortcutOverride) noteShortcutOverride(static_cast<QKeyEvent*>(e));
        if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && receiver->isWidgetType())
            if (handleKey(receiver, static_cast<QKeyEvent*>(e))) return true;
        if (refuseUnstorableInput(receiver, e) || boundTypedInput(receiver, e)) return true;
        return QApplication::notify(receiver, e);
    }
};

// When the QApplication was made by someone else, an application-wide filter does the same;
// the pointer of the last key event keeps it from counting one event once per parent.
class AppFilter : public QObject {
  public:
    bool eventFilter(QObject* receiver, QEvent* e) override {
        noteInput(receiver, e);
        if (e->type() == QEvent::ShortcutOverride) noteShortcutOverride(static_cast<QKeyEvent*>(e));
        if (refuseUnstorableInput(receiver, e) || boundTypedInput(receiver, e)) return true;
        if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && receiver->isWidgetType()) {
            if (e == last_ && e->type() == lastType_) return false;
            last_ = e;
            lastType_ = e->type();
            return handleKey(receiver, static_cast<QKeyEvent*>(e));
        }
        return false;
    }

  private:
    QEvent* last_ = nullptr;
    QEvent::Type lastType_ = QEvent::None;
};

constexpr int kDialogFontPixels = 11;
constexpr int kTabVerticalSpace = 8;  // a tab 20 pixels high in that font, as the original's tabs

// The toolkit's style with the original platform's measures where a window's layout counts on
// them: the panels' tabs leave their pages the height the windows were laid out for, and a check
// box or option given less room than the style's box draws its box in that room, not cut.
class DialogStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
        if (m == PM_TabBarTabVSpace) return kTabVerticalSpace;
        const int metric = QProxyStyle::pixelMetric(m, o, w);
        const bool box = m == PM_IndicatorWidth || m == PM_IndicatorHeight ||
                         m == PM_ExclusiveIndicatorWidth || m == PM_ExclusiveIndicatorHeight;
        if (box && qobject_cast<const QAbstractButton*>(w)) {
            const int room = qobject_cast<const QAbstractButton*>(w)->text().isEmpty()
                                 ? std::min(w->width(), w->height())
                                 : w->height();
            if (room > 0) return std::min(metric, room);
        }
        return metric;
    }
};

// Lives on the GUI thread: target of queued calls from other threads.
QObject* g_context = nullptr;
QThread* g_guiThread = nullptr;
AppFilter* g_filter = nullptr;
App* g_app = nullptr;

void noteInput(QObject*, QEvent* e) {
    switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* ke = static_cast<QKeyEvent*>(e);
            Qt::KeyboardModifiers m = ke->modifiers();
            // The modifier key itself is reported before Qt folds it into modifiers().
            if (ke->key() == Qt::Key_Control) m.setFlag(Qt::ControlModifier, e->type() == QEvent::KeyPress);
            if (ke->key() == Qt::Key_Shift) m.setFlag(Qt::ShiftModifier, e->type() == QEvent::KeyPress);
            if (ke->key() == Qt::Key_Alt) m.setFlag(Qt::AltModifier, e->type() == QEvent::KeyPress);
            noteModifiers(m);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            QPoint g = me->globalPosition().toPoint();
            g_mouseX = g.x();
            g_mouseY = g.y();
            noteModifiers(me->modifiers());
            break;
        }
        default:
            break;
    }
}

// Keys an open menu or drop-down list takes (all of them) or a list closes with (Esc, Alt) never
// reach the program, nor do their releases: a menu runs a loop of its own on the original platform.
std::set<int> g_menuKeys;  // GUI thread only

bool closesPopup(const QKeyEvent* ke) {
    return ke->key() == Qt::Key_Escape || ke->key() == Qt::Key_Alt || ke->key() == Qt::Key_Return ||
           ke->key() == Qt::Key_Enter;
}

// The toolkit asks the list about a key before it delivers it, and the list closes at that
// question (Return and Enter taking the item chosen): the key then arrives with no list open.
// The question marks the key as the list's.
void noteShortcutOverride(QKeyEvent* ke) {
    if (QApplication::activePopupWidget() && closesPopup(ke)) g_menuKeys.insert(ke->key());
}

bool keyForMenu(QObject* receiver, QKeyEvent* ke) {
    const bool press = ke->type() == QEvent::KeyPress;
    if (!press) {
        if (ke->isAutoRepeat()) return g_menuKeys.count(ke->key()) > 0;
        return g_menuKeys.erase(ke->key()) > 0;
    }
    QWidget* popup = QApplication::activePopupWidget();
    if (g_menuKeys.count(ke->key()) > 0 && closesPopup(ke)) return true;
    // A menu bar takes the keys while one of its titles is chosen; left by Esc, it keeps the
    // keyboard of a window that has nothing else to take it, and the keys are the window's again.
    const auto* bar = qobject_cast<QMenuBar*>(receiver);
    // A combo box's open drop-down list takes every key as a menu does: Home, End and the arrows
    // move in the list, never a shortcut of the window behind it.
    const bool dropDownList = popup && qobject_cast<const QComboBox*>(popup->parentWidget());
    if (qobject_cast<QMenu*>(popup) || dropDownList || (bar && bar->activeAction()) ||
        (popup && closesPopup(ke))) {
        g_menuKeys.insert(ke->key());
        return true;
    }
    return false;
}

// Keys pressed in a requester (a dialog of its own). A requester that closes at the press
// (Return, Enter, Esc) leaves the release to the program's window that gets the keyboard back;
// the release is the requester's, as on the original platform a dialog's loop takes the key: a
// window that acts on a released Return (the settings window) would otherwise act on it too.
std::set<int> g_requesterKeys;  // GUI thread only

bool handleKey(QObject* receiver, QKeyEvent* ke) {
    if (keyForMenu(receiver, ke)) return false;
    if (refuseUnstorableCharacter(static_cast<QWidget*>(receiver), ke)) return true;
    if (boundTypedKey(static_cast<QWidget*>(receiver), ke)) return true;
    // A field's key that is the window's never acts on the field as well.
    const bool windowKey = windowKeyOfField(static_cast<QWidget*>(receiver), ke);
    if (textFieldKey(static_cast<QWidget*>(receiver), ke)) return false;
    if (keyTakenByHook(static_cast<QWidget*>(receiver), ke)) return true;
    int win = windowOfWidget(static_cast<QWidget*>(receiver));
    // Alt with a letter is a menu key: it never types its letter into a field, also not in a
    // requester's field (a requester's own letters are its buttons', taken before the key comes).
    const Qt::KeyboardModifiers held = ke->modifiers();
    const bool altLetter = (held & Qt::AltModifier) && !(held & Qt::ControlModifier) &&
                           textField(static_cast<QWidget*>(receiver)) && typedText(ke);
    if (win < 0) {
        if (!ke->isAutoRepeat()) {
            if (ke->type() == QEvent::KeyPress)
                g_requesterKeys.insert(ke->key());
            else
                g_requesterKeys.erase(ke->key());
        }
        return windowKey || (altLetter && ke->type() == QEvent::KeyPress);
    }
    if (ke->type() == QEvent::KeyRelease && !ke->isAutoRepeat() && g_requesterKeys.erase(ke->key()) > 0)
        return true;
    int vk = keyEventToVk(*ke);
    if (vk == 0) return windowKey;
    int mods = modifierBits(ke->modifiers());
    const bool systemKey = (mods & ModAlt) && !(mods & ModControl);
    if (ke->type() == QEvent::KeyPress) {
        int item = -1;
        if (auto w = findWindow(win)) {
            std::lock_guard<std::mutex> l(state().lock);
            auto it = w->shortcuts.find(vk | mods);
            if (it != w->shortcuts.end()) item = it->second;
        }
        if (item >= 0) {
            pushEvent(Event{EventMenu, win, item, 0, 0, 0});
            return true;  // the shortcut takes the key, as an accelerator does
        }
        pushEvent(Event{EventKey, win, -1, systemKey ? WmSysKeyDown : WmKeyDown, vk, mods});
        if (altLetter) return true;
    } else {
        if (ke->isAutoRepeat()) return windowKey;
        pushEvent(Event{EventKey, win, -1, systemKey ? WmSysKeyUp : WmKeyUp, vk, mods});
    }
    return windowKey;
}

}  // namespace

namespace {

// A key that puts text into a field: its text holds a printable character (space included).
bool typedText(const QKeyEvent* ke) {
    const QString t = ke->text();
    if (t.isEmpty()) return ke->key() == Qt::Key_Space;
    for (const QChar c : t)
        if (!c.isPrint()) return false;
    return true;
}

// A field with keys of its own for paging: a spin box steps by its page, an editable combo box
// moves in its list as with the arrows, a multi-line editor moves its caret a page.
bool pagedField(const QWidget* w) {
    const QWidget* p = w->parentWidget();
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractSpinBox*>(p) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QComboBox*>(p) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

bool comboField(const QWidget* w) {
    return qobject_cast<const QComboBox*>(w) ||
           (w->parentWidget() && qobject_cast<const QComboBox*>(w->parentWidget()));
}

bool multiLineField(const QWidget* w) {
    return qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

bool readOnlyField(const QWidget* w) {
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) return e->isReadOnly();
    if (const auto* e = qobject_cast<const QTextEdit*>(w)) return e->isReadOnly();
    if (const auto* e = qobject_cast<const QPlainTextEdit*>(w)) return e->isReadOnly();
    if (const auto* e = qobject_cast<const QAbstractSpinBox*>(w)) return e->isReadOnly();
    return false;
}

}  // namespace

bool textField(const QWidget* w) {
    if (!w) return false;
    const auto* combo = qobject_cast<const QComboBox*>(w);
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           (combo && combo->isEditable());
}

// The separator characters the field refuses (set on the field, or on the combo box whose line
// it is).
QString refusedSeparators(const QWidget* field) {
    for (const QWidget* w = field; w; w = qobject_cast<const QComboBox*>(w->parentWidget()))
        if (const QVariant v = w->property(kRefusedCharactersProperty); v.isValid()) return v.toString();
    return {};
}

namespace {

std::function<std::string()> g_refusalWord;  // GUI thread only
int g_refusals = 0;                          // GUI thread only

// Every file of the suite and the server protocol store cp1252: a character outside it would be
// shown now and come back as "?" after a save.
bool storable(const QString& text) {
    return cp1252Holds(text.toStdString());
}

QString refusedText(const QKeyEvent* ke) {
    const Qt::KeyboardModifiers mods = ke->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    const bool paste = (ke->key() == Qt::Key_V && mods == Qt::ControlModifier) ||
                       (ke->key() == Qt::Key_Insert && mods == Qt::ShiftModifier);
    if (paste) return QApplication::clipboard() ? QApplication::clipboard()->text() : QString();
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
    return ke->text();
}

// The editable field a widget's input reaches: the widget itself, or the text editor whose
// viewport takes the mouse, drags and drops for it.
QWidget* editableFieldOf(QWidget* w) {
    if (!w) return nullptr;
    QWidget* field = w;
    if (!textField(w)) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
        if (!area || area->viewport() != w) return nullptr;
        field = area;
    }
    return textField(field) && !readOnlyField(field) ? field : nullptr;
}

// Refuses `text` for `field` when a file could not store it, or it holds a separator the field's
// file could not keep: the characters in question beside the field with the program's word, and
// a beep. True when refused.
bool refuseText(QWidget* field, const QString& text) {
    const QString separators = refusedSeparators(field);
    const auto refused = [&separators](QChar c) { return !storable(QString(c)) || separators.contains(c); };
    if (text.isEmpty() || std::none_of(text.begin(), text.end(), refused)) return false;
    QString shown;
    for (const QChar c : text)
        if (refused(c) && !shown.contains(c)) shown += c;
    const QString word = g_refusalWord ? QString::fromStdString(g_refusalWord()) : QString();
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), word + " \"" + shown + "\"", field);
    QApplication::beep();
    ++g_refusals;
    return true;
}

// The Paste of a field's own context menu asks the same question before it pastes.
void guardContextMenuPaste(QMenu* menu) {
    QWidget* field = editableFieldOf(menu->parentWidget());
    if (!field) return;
    const QString pasteKey =
        QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* a : menu->actions()) {
        const bool paste = a->objectName() == QLatin1String("edit-paste") || a->text().endsWith(pasteKey);
        if (!paste || a->property("rxvGuarded").toBool()) continue;
        a->setProperty("rxvGuarded", true);
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        QPointer<QWidget> target(field);
        QObject::connect(a, &QAction::triggered, field, [target] {
            if (!target || refuseText(target, QApplication::clipboard()->text())) return;
            if (pasteWithinLimit(target, QClipboard::Clipboard)) return;
            QMetaObject::invokeMethod(target, "paste");
        });
    }
}

}  // namespace

void setRefusalWord(std::function<std::string()> word) {
    g_refusalWord = std::move(word);
}

bool refuseUnstorableCharacter(QWidget* w, const QKeyEvent* ke) {
    if (ke->type() != QEvent::KeyPress || !textField(w) || readOnlyField(w)) return false;
    return refuseText(w, refusedText(ke));
}

bool refuseUnstorableInput(QObject* receiver, QEvent* e) {
    if (!receiver->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(receiver);
    switch (e->type()) {
        case QEvent::InputMethod: {
            auto* im = static_cast<QInputMethodEvent*>(e);
            QWidget* field = editableFieldOf(w);
            if (!field || !refuseText(field, im->commitString())) return false;
            // The composition the input method showed goes, and nothing is committed.
            QInputMethodEvent cleared;
            QCoreApplication::sendEvent(receiver, &cleared);
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(e);
            // The drop goes to the first widget up from the one under the mouse that takes drops.
            QWidget* field = nullptr;
            for (QWidget* p = w; p && !field; p = p->isWindow() ? nullptr : p->parentWidget()) {
                field = editableFieldOf(p);
                if (p->acceptDrops()) break;
            }
            if (!field || !drop->mimeData() || !refuseText(field, drop->mimeData()->text())) return false;
            drop->setDropAction(Qt::IgnoreAction);
            drop->ignore();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            // Where the system has a selection, the middle button pastes it.
            auto* me = static_cast<QMouseEvent*>(e);
            QClipboard* clip = QApplication::clipboard();
            if (me->button() != Qt::MiddleButton || !clip || !clip->supportsSelection()) return false;
            QWidget* field = editableFieldOf(w);
            return field && refuseText(field, clip->text(QClipboard::Selection));
        }
        case QEvent::Show:
            if (auto* menu = qobject_cast<QMenu*>(w)) guardContextMenuPaste(menu);
            return false;
        default:
            return false;
    }
}

int refusalCount() {
    return g_refusals;
}

namespace {

// A Ctrl combination the field uses, as the toolkit knows it: one of the desktop's clipboard and
// undo keys, which a user aims at the field even where they find nothing to do; a key the field
// accepts when the toolkit asks it before any shortcut may take the key; or, in a field that can
// be edited, one of the desktop's deleting keys, which the field carries out without claiming them
// there (Ctrl+K to the end of the line and Ctrl+D on X11 desktops).
bool fieldUsesCombination(const QWidget* w, const QKeyEvent* ke) {
    const auto matches = [ke](std::initializer_list<QKeySequence::StandardKey> keys) {
        return std::any_of(keys.begin(), keys.end(),
                           [ke](QKeySequence::StandardKey k) { return ke->matches(k); });
    };
    if (matches({QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo,
                 QKeySequence::Redo, QKeySequence::SelectAll}))
        return true;
    QKeyEvent question(QEvent::ShortcutOverride, ke->key(), ke->modifiers(), ke->nativeScanCode(),
                       ke->nativeVirtualKey(), ke->nativeModifiers(), ke->text(), ke->isAutoRepeat(),
                       ke->count());
    question.ignore();
    QCoreApplication::sendEvent(const_cast<QWidget*>(w), &question);
    if (question.isAccepted()) return true;
    return !readOnlyField(w) && matches({QKeySequence::Delete, QKeySequence::DeleteEndOfLine,
                                         QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
                                         QKeySequence::DeleteCompleteLine, QKeySequence::Backspace});
}

}  // namespace

bool windowKeyOfField(const QWidget* w, const QKeyEvent* ke) {
    if (!w || (ke->modifiers() & Qt::AltModifier)) return false;
    const QWidget* p = w->parentWidget();
    // A combo whose entries are chosen from the open list only: browsing is not choosing, and the
    // keys that browse the closed list are the window's.
    const auto* combo = qobject_cast<const QComboBox*>(w);
    if (!combo) combo = qobject_cast<const QComboBox*>(p);
    const bool listKeys = combo && combo->property(kChosenFromOpenListProperty).toBool();
    const bool arrows = w->property(kWindowArrowsProperty).toBool() ||
                        (p && textField(p) && p->property(kWindowArrowsProperty).toBool());
    switch (ke->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            return listKeys || arrows;
        case Qt::Key_Left:
        case Qt::Key_Right:
            return arrows;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return listKeys;
        default:
            return false;
    }
}

bool textFieldKey(const QWidget* w, const QKeyEvent* ke) {
    if (!textField(w) || windowKeyOfField(w, ke)) return false;
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p->property(kOwnKeysProperty).toBool()) return false;
    const Qt::KeyboardModifiers mods = ke->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    // Whatever the user types is the field's: letters of either case and any script, digits,
    // space and punctuation never fire a plain shortcut or reach the program's key handler.
    // A field that cannot be edited takes no typing, and the keys keep their window meaning.
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && typedText(ke))
        return !readOnlyField(w);
    switch (ke->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Alt+Up/Down open and close a combo box's list; Ctrl+Up/Down scroll a multi-line
            // editor, and a single-line field has no use for them.
            if (mods & Qt::AltModifier) return !(mods & Qt::ControlModifier) && comboField(w);
            if (mods & Qt::ControlModifier) return multiLineField(w);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            return !(mods & Qt::AltModifier);
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return pagedField(w) && !(mods & Qt::AltModifier);
        case Qt::Key_Insert:  // Ctrl+Insert copies, Shift+Insert pastes
            return mods == Qt::ControlModifier || mods == Qt::ShiftModifier;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return false;
        default:
            if ((ke->key() >= Qt::Key_F1 && ke->key() <= Qt::Key_F35) || !(mods & Qt::ControlModifier) ||
                (mods & Qt::AltModifier))
                return false;
            return fieldUsesCombination(w, ke);
    }
}

namespace {

// ---- Event queue ------------------------------------------------------------------------

std::mutex g_qLock;
std::condition_variable g_qCond;
std::deque<Event> g_queue;
QEventLoop* g_waitLoop = nullptr;  // GUI thread only
WindowCallback g_windowCallback;   // GUI thread only
// Windows with a procedure of their own (GUI thread only); it ends with its window.
std::map<int, WindowCallback> g_ownWindowCallbacks;
thread_local Event t_current;

std::function<void(const Event&)> g_eventSeen;  // GUI thread only (tests)

bool popEvent(Event& out) {
    {
        std::lock_guard<std::mutex> l(g_qLock);
        if (g_queue.empty()) return false;
        out = g_queue.front();
        g_queue.pop_front();
    }
    if (g_eventSeen) g_eventSeen(out);
    return true;
}

}  // namespace

void pushEvent(const Event& e) {
    {
        std::lock_guard<std::mutex> l(g_qLock);
        g_queue.push_back(e);
    }
    g_qCond.notify_all();
    if (g_waitLoop && isGuiThread()) g_waitLoop->quit();
}

void pushGadgetEvent(int gadgetNr, int type, std::int64_t wParam, std::int64_t lParam) {
    if (applying()) return;
    auto g = findGadget(gadgetNr);
    if (!g) return;
    pushEvent(Event{EventGadget, g->window, gadgetNr, type, wParam, lParam});
}

namespace {
// The procedure that takes window `window`'s messages: its own, else the program's.
WindowCallback callbackFor(int window) {
    auto own = g_ownWindowCallbacks.find(window);
    return own != g_ownWindowCallbacks.end() ? own->second : g_windowCallback;
}
}  // namespace

bool windowCallbackSet(int window) {
    return static_cast<bool>(callbackFor(window));
}

void forgetOwnWindowCallback(int window) {
    g_ownWindowCallbacks.erase(window);
}

void pushWindowMessage(int kind, int window, int msg, std::int64_t wParam, std::int64_t lParam) {
    if (msg == WmSize || msg == WmCommand || msg == WmNotify) {
        // A copy: the callback may replace itself.
        if (WindowCallback cb = callbackFor(window)) {
            cb(window, msg, wParam, lParam);
            return;
        }
    }
    pushEvent(Event{kind, window, -1, msg, wParam, lParam});
}

namespace {

// The write this thread numbered last whose apply has not come yet.
struct ReservedWrite {
    std::weak_ptr<GadgetRec> gadget;
    unsigned serial = 0;
};
thread_local ReservedWrite t_reserved;

// Applies the gadget's writes in the order they were made, as far as they have come (GUI thread).
void drainGadget(const GadgetPtr& g) {
    std::function<void(GadgetRec&, QWidget*)> fn;
    while (takeNextApply(*g, fn)) {
        if (fn && g->widget) {
            ApplyGuard guard;
            fn(*g, g->widget);
        }
    }
    if (findGadget(g->nr) == g) syncGadget(g->nr);
}

// Puts `fn` at its number among the gadget's writes and has them applied: at once on the GUI
// thread (behind the earlier writes of other threads), else queued.
void placeApply(const GadgetPtr& g, unsigned serial, std::function<void(GadgetRec&, QWidget*)> fn) {
    {
        std::lock_guard<std::mutex> l(state().lock);
        g->applies[serial] = std::move(fn);
    }
    if (!guiReady()) return;
    if (isGuiThread() && g->widget)
        drainGadget(g);
    else
        runQueued([g] { drainGadget(g); });
}

}  // namespace

void reserveGadgetWrite(const GadgetPtr& g) {
    t_reserved = ReservedWrite{g, ++g->written};
}

void releaseReservedWrite() {
    const ReservedWrite r = t_reserved;
    t_reserved = ReservedWrite{};
    if (auto g = r.gadget.lock()) placeApply(g, r.serial, nullptr);
}

void applyGadget(int nr, std::function<void(GadgetRec&, QWidget*)> fn) {
    auto g = findGadget(nr);
    if (!g) return releaseReservedWrite();
    if (t_reserved.gadget.lock() != g) releaseReservedWrite();
    unsigned serial = t_reserved.serial;
    t_reserved = ReservedWrite{};
    if (serial == 0) {
        std::lock_guard<std::mutex> l(state().lock);
        serial = ++g->written;
    }
    placeApply(g, serial, std::move(fn));
}

}  // namespace gui

void setRefusedCharacterWord(std::function<std::string()> word) {
    gui::setRefusalWord(std::move(word));
}

using namespace gui;

// ---- Application ------------------------------------------------------------------------

bool initGui(int& argc, char** argv) {
    if (g_context) return false;
    if (!QApplication::instance()) {
        g_app = new App(argc, argv);
    } else {
        g_filter = new AppFilter;
        QApplication::instance()->installEventFilter(g_filter);
    }
    g_guiThread = QApplication::instance()->thread();
    // The gadgets' face where a program chooses none: the stand-in of the original platform's
    // dialog font (8 points at 96 dpi), whose widths the windows' layouts were made for.
    QFont dialogFont(QStringLiteral("Liberation Sans"));
    dialogFont.setPixelSize(kDialogFontPixels);
    QApplication::setFont(dialogFont);
    QApplication::setStyle(new DialogStyle(QApplication::style()->name()));
    g_context = new QObject;
    installImageHook();
    return true;
}

void shutdownGui() {
    if (!g_context || !isGuiThread()) return;
    std::vector<int> wins;
    {
        std::lock_guard<std::mutex> l(state().lock);
        for (auto& [nr, w] : state().windows) wins.push_back(nr);
    }
    for (int nr : wins) closeWindowNow(nr);
    setMainWindow(-1);
    {
        std::lock_guard<std::mutex> l(state().lock);
        state().gadgets.clear();
        state().current = GadgetListPos{};
        state().listStack.clear();
    }
    flushEvents();
    g_windowCallback = nullptr;
    g_ownWindowCallbacks.clear();
}

bool guiReady() {
    return g_context != nullptr;
}

bool isGuiThread() {
    return g_guiThread && QThread::currentThread() == g_guiThread;
}

void runOnGuiThread(std::function<void()> fn) {
    if (!g_context) return;
    if (isGuiThread()) {
        fn();
        return;
    }
    runQueued(std::move(fn));
}

namespace gui {
void runQueued(std::function<void()> fn) {
    queuedCall(g_context, std::move(fn));
}
}  // namespace gui

// ---- Events -----------------------------------------------------------------------------

int refusedCharacterCount() {
    return gui::refusalCount();
}

QString refusedSeparatorsOf(const QWidget* field) {
    return gui::refusedSeparators(field);
}

void setEventSeenHook(std::function<void(const Event&)> hook) {
    g_eventSeen = std::move(hook);
}

int waitWindowEvent(int timeoutMs) {
    Event e;
    if (!isGuiThread()) {
        std::unique_lock<std::mutex> l(g_qLock);
        auto ready = [] { return !g_queue.empty(); };
        if (timeoutMs < 0)
            g_qCond.wait(l, ready);
        else
            g_qCond.wait_for(l, std::chrono::milliseconds(timeoutMs), ready);
        if (g_queue.empty()) {
            t_current = Event{};
            return EventNone;
        }
        t_current = g_queue.front();
        g_queue.pop_front();
        return t_current.kind;
    }
    if (popEvent(e)) {
        t_current = e;
        return e.kind;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!popEvent(e) && timeoutMs != 0) {
        QEventLoop loop;
        QEventLoop* outer = g_waitLoop;
        g_waitLoop = &loop;
        QTimer timer;
        timer.setSingleShot(true);
        if (timeoutMs > 0) {
            QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
            timer.start(timeoutMs);
        }
        loop.exec();
        g_waitLoop = outer;
        if (!popEvent(e)) e = Event{};
    }
    t_current = e;
    return e.kind;
}

int windowEvent() {
    return waitWindowEvent(0);
}

namespace {
// Takes the first queued event `wanted` accepts; the others keep their places.
bool takeWanted(Event& out, const std::function<bool(const Event&)>& wanted) {
    {
        std::lock_guard<std::mutex> l(g_qLock);
        auto it =
            std::find_if(g_queue.begin(), g_queue.end(), [&](const Event& e) { return wanted && wanted(e); });
        if (it == g_queue.end()) return false;
        out = *it;
        g_queue.erase(it);
    }
    if (g_eventSeen) g_eventSeen(out);
    return true;
}
}  // namespace

int waitWindowEventFor(const std::function<bool(const Event&)>& wanted, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    Event e;
    if (!isGuiThread()) {
        std::unique_lock<std::mutex> l(g_qLock);
        auto ready = [&] {
            return std::any_of(g_queue.begin(), g_queue.end(),
                               [&](const Event& q) { return wanted && wanted(q); });
        };
        if (timeoutMs < 0)
            g_qCond.wait(l, ready);
        else
            g_qCond.wait_until(l, deadline, ready);
        l.unlock();
        if (!takeWanted(e, wanted)) e = Event{};
        t_current = e;
        return e.kind;
    }
    for (;;) {
        // A wanted event already queued is taken first, as waitWindowEvent takes its next one:
        // what the toolkit does meanwhile (a timer's step) comes after it.
        if (takeWanted(e, wanted)) break;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (takeWanted(e, wanted)) break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (timeoutMs == 0 || (timeoutMs > 0 && left <= 0)) {
            e = Event{};
            break;
        }
        // Any new event (wanted or not) and the time-out end this pass; unwanted ones stay queued.
        QEventLoop loop;
        QEventLoop* outer = g_waitLoop;
        g_waitLoop = &loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeoutMs > 0 ? int(left) : 50);
        loop.exec();
        g_waitLoop = outer;
    }
    t_current = e;
    return e.kind;
}

void pauseKeepingEvents(int ms) {
    const Event current = t_current;
    waitWindowEventFor(nullptr, std::max(0, ms));
    t_current = current;
}

const Event& currentEvent() {
    return t_current;
}

void setCurrentEvent(const Event& e) {
    t_current = e;
}
int eventWindow() {
    return t_current.window;
}
int eventGadget() {
    return t_current.gadget;
}
int eventMenu() {
    return t_current.gadget;
}
int eventTimer() {
    return t_current.gadget;
}
int eventType() {
    return t_current.type;
}
std::int64_t eventwParam() {
    return t_current.wParam;
}
std::int64_t eventlParam() {
    return t_current.lParam;
}

int pendingEvents() {
    std::lock_guard<std::mutex> l(g_qLock);
    return int(g_queue.size());
}

void flushEvents() {
    if (isGuiThread()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    std::lock_guard<std::mutex> l(g_qLock);
    g_queue.clear();
}

void flushInputEvents() {
    if (isGuiThread()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    std::lock_guard<std::mutex> l(g_qLock);
    std::deque<Event> kept;
    for (const Event& e : g_queue)
        if (e.kind == EventMessage && e.type == WmFensterMeldung) kept.push_back(e);
    g_queue.swap(kept);
}

bool setToolkitLanguage(const std::string& code) {
    // Fractions on screen take the language's separator; other separators than these two
    // would not be read back, so they show as a point.
    const QLocale spoken = code.empty() ? QLocale::system() : QLocale(qs(code));
    setShownDecimalSeparator(spoken.decimalPoint() == QStringLiteral(",") ? ',' : '.');
    auto loaded = std::make_shared<bool>(false);
    runOnGuiThread([loaded, code] {
        static QTranslator* current = nullptr;
        if (current) {
            QCoreApplication::removeTranslator(current);
            delete current;
            current = nullptr;
        }
        // Dates, numbers and file types in the toolkit's dialogs follow the language too.
        QLocale::setDefault(code.empty() ? QLocale::system() : QLocale(qs(code)));
        auto* t = new QTranslator;
        if (!code.empty() &&
            t->load(qs("qtbase_" + code), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(t);
            current = t;
            *loaded = true;
        } else {
            delete t;
        }
    });
    return *loaded;
}

void postWindowMessage(int windowNr, int msg, std::int64_t wParam, std::int64_t lParam) {
    postEvent(Event{EventMessage, windowNr, -1, msg, wParam, lParam});
}

void postEvent(const Event& e) {
    if (!g_context) {
        pushEvent(e);
        return;
    }
    // Through the GUI thread, so it lands after the layer calls this thread made before.
    runOnGuiThread([e] { pushEvent(e); });
}

WindowCallback windowCallback() {
    return g_windowCallback;
}

void setWindowCallback(WindowCallback cb) {
    runOnGuiThread([cb = std::move(cb)] { g_windowCallback = cb; });
}

void setWindowCallback(int window, WindowCallback cb) {
    runOnGuiThread([window, cb = std::move(cb)] {
        // A procedure for a window that is gone (or not yet built) would outlive it.
        if (!windowExists(window)) return;
        if (cb)
            g_ownWindowCallbacks[window] = cb;
        else
            g_ownWindowCallbacks.erase(window);
    });
}

// ---- Timers -----------------------------------------------------------------------------

namespace {
std::map<std::pair<int, int>, QPointer<QTimer>> g_timers;  // GUI thread only
}

bool addWindowTimer(int windowNr, int timerNr, int ms) {
    if (!windowExists(windowNr) || ms <= 0) return false;
    runOnGuiThread([windowNr, timerNr, ms] {
        QWidget* w = windowWidget(windowNr);
        if (!w) return;
        auto key = std::make_pair(windowNr, timerNr);
        if (auto old = g_timers[key]) old->deleteLater();
        auto* t = new QTimer(w);
        QObject::connect(t, &QTimer::timeout, t, [windowNr, timerNr] {
            pushEvent(Event{EventTimer, windowNr, timerNr, 0, 0, 0});
        });
        t->start(ms);
        g_timers[key] = t;
    });
    return true;
}

void removeWindowTimer(int windowNr, int timerNr) {
    runOnGuiThread([windowNr, timerNr] {
        auto it = g_timers.find({windowNr, timerNr});
        if (it == g_timers.end()) return;
        if (it->second) {
            it->second->stop();
            it->second->deleteLater();
        }
        g_timers.erase(it);
    });
}

// ---- Keyboard ---------------------------------------------------------------------------

void addKeyboardShortcut(int windowNr, int keys, int menuItem) {
    auto w = findWindow(windowNr);
    if (!w) return;
    std::lock_guard<std::mutex> l(state().lock);
    w->shortcuts[keys] = menuItem;
}

void removeKeyboardShortcut(int windowNr, int keys) {
    auto w = findWindow(windowNr);
    if (!w) return;
    std::lock_guard<std::mutex> l(state().lock);
    w->shortcuts.erase(keys);
}

int qtKeyToVk(int k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return VkF1 + (k - Qt::Key_F1);
    switch (k) {
        case Qt::Key_Backspace:
            return VkBack;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return VkTab;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VkReturn;
        case Qt::Key_Shift:
            return VkShift;
        case Qt::Key_Control:
            return VkControl;
        case Qt::Key_Alt:
            return VkAlt;
        case Qt::Key_Pause:
            return VkPause;
        case Qt::Key_CapsLock:
            return VkCapsLock;
        case Qt::Key_Escape:
            return VkEscape;
        case Qt::Key_Space:
            return VkSpace;
        case Qt::Key_PageUp:
            return VkPageUp;
        case Qt::Key_PageDown:
            return VkPageDown;
        case Qt::Key_End:
            return VkEnd;
        case Qt::Key_Home:
            return VkHome;
        case Qt::Key_Left:
            return VkLeft;
        case Qt::Key_Up:
            return VkUp;
        case Qt::Key_Right:
            return VkRight;
        case Qt::Key_Down:
            return VkDown;
        case Qt::Key_Print:
            return VkPrint;
        case Qt::Key_Insert:
            return VkInsert;
        case Qt::Key_Delete:
            return VkDelete;
        case Qt::Key_Plus:
            return VkPlus;
        case Qt::Key_Comma:
            return VkComma;
        case Qt::Key_Minus:
            return VkMinus;
        case Qt::Key_Period:
            return VkPeriod;
        case Qt::Key_Asterisk:
            return VkMultiply;
        case Qt::Key_Slash:
            return VkDivide;
        case Qt::Key_NumLock:
            return VkNumLock;
        case Qt::Key_ScrollLock:
            return VkScrollLock;
        case Qt::Key_Menu:
            return VkApps;
        default:
            return 0;
    }
}

namespace {

// The key's native code where the platform numbers keys as X does (10 for the key of 1 up to 19
// for the key of 0, whatever the layout prints on them); 0 where it gives none.
quint32 xKeyCode(const QKeyEvent& ke) {
    static const bool xCodes = QGuiApplication::platformName() == QLatin1String("xcb") ||
                               QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    return xCodes ? ke.nativeScanCode() : 0;
}

// The symbol Shift gives on a digit key of a US or a German keyboard, back to its digit. Where
// the two layouts give one symbol to different keys, the input language decides.
int digitOfShiftedSymbol(int key) {
    static const bool german = QGuiApplication::inputMethod() &&
                               QGuiApplication::inputMethod()->locale().language() == QLocale::German;
    switch (key) {
        case Qt::Key_Exclam:
            return '1';
        case Qt::Key_At:
        case Qt::Key_QuoteDbl:
            return '2';
        case Qt::Key_NumberSign:
        case Qt::Key_section:
            return '3';
        case Qt::Key_Dollar:
            return '4';
        case Qt::Key_Percent:
            return '5';
        case Qt::Key_AsciiCircum:
            return '6';
        case Qt::Key_Ampersand:
            return german ? '6' : '7';
        case Qt::Key_Slash:
            return '7';
        case Qt::Key_Asterisk:
            return '8';
        case Qt::Key_ParenLeft:
            return german ? '8' : '9';
        case Qt::Key_ParenRight:
            return german ? '9' : '0';
        case Qt::Key_Equal:
            return '0';
        default:
            return 0;
    }
}

}  // namespace

int keyEventToVk(const QKeyEvent& ke) {
    // Where the key itself is known, it alone says whether it is a digit key: a symbol Shift gives
    // elsewhere on some layout (the § of a French keyboard) is no digit.
    if (const quint32 code = xKeyCode(ke)) {
        if (code >= 10 && code <= 19) return code == 19 ? '0' : static_cast<int>('1' + (code - 10));
        return qtKeyToVk(ke.key());
    }
    const Qt::KeyboardModifiers mods = ke.modifiers();
    if ((mods & Qt::ShiftModifier) && !(mods & Qt::KeypadModifier))
        if (const int digit = digitOfShiftedSymbol(ke.key())) return digit;
    return qtKeyToVk(ke.key());
}

bool ctrlKeyState() {
    bool since = g_ctrlSince.exchange(false);
    return g_ctrlDown.load() || since;
}
bool ctrlKeyDown() {
    return g_ctrlDown.load();
}
bool shiftKeyDown() {
    return g_shiftDown.load();
}
bool altKeyDown() {
    return g_altDown.load();
}

namespace {
QPoint mousePos() {
    // Input events keep the position for every thread; the cursor itself is asked only on the
    // GUI thread of a platform that has one.
    if (isGuiThread() && QGuiApplication::platformName() != "offscreen") return QCursor::pos();
    return QPoint(g_mouseX.load(), g_mouseY.load());
}
}  // namespace

int mouseScreenX() {
    return mousePos().x();
}
int mouseScreenY() {
    return mousePos().y();
}

int gadgetMouseX(int nr) {
    if (!isGuiThread()) return 0;
    QWidget* w = gadgetWidget(nr);
    return w ? w->mapFromGlobal(mousePos()).x() : 0;
}

int gadgetMouseY(int nr) {
    if (!isGuiThread()) return 0;
    QWidget* w = gadgetWidget(nr);
    return w ? w->mapFromGlobal(mousePos()).y() : 0;
}

void setMousePosition(int x, int y) {
    g_mouseX = x;
    g_mouseY = y;
    runOnGuiThread([x, y] { QCursor::setPos(x, y); });
}

void setWaitCursor(bool on) {
    runOnGuiThread([on] {
        if (on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
}

// ---- Screen metrics ---------------------------------------------------------------------

namespace {
QSize screenSizeForTests;
}  // namespace

namespace gui {
QRect primaryGeometry() {
    if (screenSizeForTests.isValid() && !screenSizeForTests.isEmpty())
        return QRect(QPoint(0, 0), screenSizeForTests);
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

QRect availableGeometry() {
    if (screenSizeForTests.isValid() && !screenSizeForTests.isEmpty())
        return QRect(QPoint(0, 0), screenSizeForTests);
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}
}  // namespace gui

void setScreenSizeForTests(int width, int height) {
    screenSizeForTests = QSize(width, height);
}

bool screenPresent() {
    return QGuiApplication::primaryScreen() != nullptr;
}
int screenWidth() {
    return primaryGeometry().width();
}
int screenHeight() {
    return primaryGeometry().height();
}
int screenAvailableHeight() {
    return availableGeometry().height();
}
int virtualScreenX() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->virtualGeometry().x() : 0;
}
int virtualScreenY() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->virtualGeometry().y() : 0;
}
int virtualScreenWidth() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->virtualGeometry().width() : 1024;
}
int virtualScreenHeight() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->virtualGeometry().height() : 768;
}
int monitorCount() {
    return std::max<int>(1, int(QGuiApplication::screens().size()));
}
int scrollBarWidth() {
    return QApplication::instance() ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
}
int windowEdgeWidth() {
    return QApplication::instance() ? QApplication::style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 2;
}
Colour systemColourButtonFace() {
    return fromQRgb(QApplication::palette().color(QPalette::Button).rgb());
}
Colour systemColourFrameLine() {
    return fromQRgb(QApplication::palette().color(QPalette::Mid).rgb());
}
Colour systemColourInfoText() {
    return fromQRgb(QApplication::palette().color(QPalette::ToolTipText).rgb());
}
Colour systemColourInfoBackground() {
    return fromQRgb(QApplication::palette().color(QPalette::ToolTipBase).rgb());
}

}  // namespace plat
