// Numbered gadgets: creation, the getters' copy, setters marshalled to the GUI thread, and the
// gadget events raised from user input.
#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>

#include "platform/fonts.h"
#include "platform/gui_widgets.h"
#include "platform/text.h"

namespace plat {
namespace gui {

namespace {

// Dynamic property that ties a widget to its gadget. It holds the number plus one, so gadget 0 is
// stored as 1, and gadgetOfWidget takes the one off again. Besides a gadget's own widget it is
// also put on inner parts, such as a combo's line edit or a list's viewport.
const char* kGadgetProp = "rxvGadget";
// Number of the gadget that has the keyboard focus, or -1. GadgetFilter writes it on the GUI
// thread and activeGadget reads it from other threads, hence the atomic.
std::atomic<int> g_focusGadget{-1};

// The programs' scroll areas move with their bars and the mouse wheel only: the toolkit's would
// also scroll on the arrow and page keys, which the programs' tools give meanings of their own
// (a symbol's size, the shift of the diagram), so that the view jumped under the object.
class BarScrollArea : public QScrollArea {
  public:
    using QScrollArea::QScrollArea;

  protected:
    // An ignored key goes on to the parent widget, so the window around the scroll area can still
    // act on it; accepting it here would swallow it.
    void keyPressEvent(QKeyEvent* e) override { e->ignore(); }
};

// Focus and mouse input on gadgets that have no widget class of their own.
class GadgetFilter : public QObject {
  public:
    // Finds the gadget through gadgetOfWidget, so an event on an inner part counts for the gadget
    // around it. It watches and reports, then returns false to let the widget handle the event as
    // usual; the exception is the combo wheel case, which returns true and stops the event.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!o->isWidgetType()) return false;
        int nr = gadgetOfWidget(static_cast<QWidget*>(o));
        if (nr < 0) return false;
        // The record can be gone while the widget still gets events, because freeGadget takes the
        // record out of the map before the widget is deleted.
        auto g = findGadget(nr);
        if (!g) return false;
        switch (e->type()) {
            case QEvent::FocusIn:
            case QEvent::FocusOut: {
                auto* fe = static_cast<QFocusEvent*>(e);
                if (fe->reason() == Qt::PopupFocusReason) break;  // a drop-down opening keeps the focus
                bool in = e->type() == QEvent::FocusIn;
                // Losing the focus clears the number if it is still this gadget's own. Should
                // another gadget have entered its number already, a plain reset would wipe out the
                // newer value.
                if (in)
                    g_focusGadget = nr;
                else if (g_focusGadget == nr)
                    g_focusGadget = -1;
                if (g->kind == GadgetKind::String || g->kind == GadgetKind::Combo ||
                    g->kind == GadgetKind::Spin)
                    pushGadgetEvent(nr, in ? EtFocus : EtLostFocus);
                // A combo reports its focus a second time as a window message. The notification
                // code sits above bit 16 and the gadget number in the low 16 bits, so gadget 5
                // gives code * 65536 + 5; the uncut number goes along as the last argument. Focus
                // changes that happen while a program's change is being applied send no such
                // message.
                if (g->kind == GadgetKind::Combo && !applying()) {
                    int code = in ? CbnSetFocus : CbnKillFocus;
                    pushWindowMessage(EventMessage, g->window, WmCommand,
                                      (std::int64_t(code) << 16) | (nr & 0xFFFF), nr);
                }
                break;
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick: {
                // Clicks on other kinds are reported by the signals their creators connect, so
                // handling them here as well would report them twice.
                if (g->kind != GadgetKind::ListView) break;
                auto* me = static_cast<QMouseEvent*>(e);
                bool right = me->button() == Qt::RightButton;
                int type = e->type() == QEvent::MouseButtonPress
                               ? (right ? EtRightClick : EtLeftClick)
                               : (right ? EtRightDoubleClick : EtLeftDoubleClick);
                // The view selects the row first, so the event reports the row under the mouse.
                auto* view = static_cast<QTreeWidget*>(g->widget.data());
                // Both stay -1 where the mouse hits nothing: the row below the last item, the
                // column to the right of the last one.
                std::int64_t row = -1, column = -1;
                if (view) {
                    QTreeWidgetItem* it = view->itemAt(me->position().toPoint());
                    if (it) {
                        // The guard ends with this block, so selecting the row counts as the
                        // program's change while the click pushed further down counts as the
                        // user's.
                        ApplyGuard quiet;
                        view->setCurrentItem(it);
                        row = view->indexOfTopLevelItem(it);
                    }
                    column = view->columnAt(me->position().toPoint().x());
                    // Brings the copy up to date before the event goes out, so that a program that
                    // asks for the state on the click is told the row under the mouse.
                    syncGadget(nr);
                }
                pushGadgetEvent(nr, type, 0, packXY(me->position().toPoint()));
                // The click's place is packed into one 64-bit value: gadget number in bits 0 to
                // 15, column in bits 16 to 31, row in the upper 32. Gadget 5, column 2, row 3
                // gives 5 + 2 * 65536 + 3 * 2^32. A column of -1 becomes 65535 and a row of -1
                // sets all the upper bits. The cast to unsigned keeps the shift of a negative row
                // well defined.
                if (type == EtLeftClick && windowCallbackSet(g->window))
                    pushWindowMessage(EventMessage, g->window, WmNotify, NmClick,
                                      static_cast<std::int64_t>(nr & 0xFFFF) | ((column & 0xFFFF) << 16) |
                                          static_cast<std::int64_t>(static_cast<std::uint64_t>(row) << 32));
                break;
            }
            case QEvent::Wheel:
                // The wheel would browse the closed list of a combo chosen from its open list.
                if (g->kind == GadgetKind::Combo && g->widget &&
                    g->widget->property(kChosenFromOpenListProperty).toBool())
                    return true;
                break;
            default:
                break;
        }
        return false;
    }
};

// One filter serves every gadget and stays for the life of the process. Qt wants an event filter
// to live in the same thread as the objects it watches, so the first call, which creates it, has
// to come from the GUI thread, as it does from the code that builds widgets.
GadgetFilter* filter() {
    static GadgetFilter* f = new GadgetFilter;
    return f;
}

void watch(QWidget* w, int nr) {
    w->setProperty(kGadgetProp, nr + 1);
    w->installEventFilter(filter());
}

// Gives the widget that a new gadget becomes a child of: the window's client area, the inner
// widget of a scroll area, or a page of a panel. A null result means that the container has no
// widget yet or no longer, which createGadget takes as the sign to queue the building. Reads
// widgets, so it belongs on the GUI thread.
QWidget* containerWidget(const GadgetListPos& pos) {
    if (pos.container < 0) return clientOf(pos.window);
    auto c = findGadget(pos.container);
    if (!c || !c->widget) return nullptr;
    if (c->kind == GadgetKind::ScrollArea) return static_cast<QScrollArea*>(c->widget.data())->widget();
    if (c->kind == GadgetKind::Panel) {
        auto* tabs = static_cast<QTabWidget*>(c->widget.data());
        // A negative tab means the newest one: with three tabs, -1 becomes index 2. With no tabs
        // the index stays -1, fails the test below, and the tab widget itself becomes the parent.
        int t = pos.tab < 0 ? tabs->count() - 1 : pos.tab;
        if (t >= 0 && t < tabs->count()) return tabs->widget(t);
        return tabs;
    }
    return clientOf(pos.window);
}

using Builder = std::function<QWidget*(QWidget* parent, GadgetRec& g)>;

}  // namespace

// Also used by the editable grid (edit_grid.cpp), which makes its gadget the same way.
bool createGadget(int nr, GadgetKind kind, int x, int y, int w, int h, int flags,
                  const std::function<void(GadgetRec&)>& init, Builder build) {
    // A label or frame without a number of its own (-1) gets the next free number of a range
    // no program uses; it sends no events, so nothing needs to know that number.
    static int nextUnnumbered = kFirstUnnumberedGadget;
    if (nr == -1 && (kind == GadgetKind::Text || kind == GadgetKind::Frame)) {
        while (gadgetExists(nextUnnumbered)) ++nextUnnumbered;
        nr = nextUnnumbered++;
    }
    // Any other negative number is refused here, before a record exists or an old gadget is
    // touched.
    if (!guiReady() || nr < 0) return false;
    // A number in use is taken over: the old gadget is freed first. If the check for a current
    // window further down then fails, the number is left empty.
    if (gadgetExists(nr)) freeGadget(nr);
    forgetListHeaderPictures(nr);
    auto rec = std::make_shared<GadgetRec>();
    rec->nr = nr;
    rec->kind = kind;
    rec->flags = flags;
    rec->x = x;
    rec->y = y;
    rec->w = w;
    rec->h = h;
    rec->enabled = !(flags & GfDisabled);
    // init runs at once on the calling thread, which is why the creators' init lambdas may capture
    // by reference. The record is not in the map yet, so no other thread can see it half filled
    // and no lock is needed. build may run much later, so its lambdas capture by value.
    if (init) init(*rec);
    GadgetListPos pos;
    int optionGroup = 0;
    {
        auto& s = state();
        // Reading the current position, entering the record and moving the position happen under
        // one lock, so that two threads creating gadgets cannot mix up each other's steps.
        std::lock_guard<std::mutex> l(s.lock);
        if (s.current.window < 0 || !s.windows.count(s.current.window)) return false;
        pos = s.current;
        rec->window = pos.window;
        if (kind == GadgetKind::Option) {
            // An option directly after another option joins its group; after any other kind it
            // starts a new one. Option, option, label, option gives groups 1, 1 and 2 when the
            // serial starts at 0. Opening or closing a gadget list also resets lastCreatedKind.
            if (s.lastCreatedKind != int(GadgetKind::Option)) s.lastOptionGroup = ++s.optionGroupSerial;
            optionGroup = s.lastOptionGroup;
        }
        s.lastCreatedKind = int(kind);
        // From here on the getters answer from the record, although the widget may not exist until
        // the GUI thread gets to it.
        s.gadgets[nr] = rec;
        // A scroll area or panel becomes the current gadget list at once, so the gadgets made next
        // land inside it until closeGadgetList restores the position pushed here. Tab -1 stands
        // for the panel's newest tab.
        if (kind == GadgetKind::ScrollArea || kind == GadgetKind::Panel) {
            s.listStack.push_back(s.current);
            s.current = GadgetListPos{pos.window, nr, -1};
        }
    }
    // The part that touches widgets. It runs on the GUI thread, perhaps after createGadget has
    // returned, so it holds copies and a shared pointer to the record.
    auto make = [rec, nr, pos, x, y, w, h, flags, optionGroup, build = std::move(build)] {
        // Between the call and this moment the gadget may have been freed, or its number given to
        // a new one. Comparing the records and not just the number keeps a late build from making
        // a widget for a gadget that is gone.
        if (findGadget(nr) != rec) return;
        QWidget* parent = containerWidget(pos);
        if (!parent) return;
        // Signals set off by building and first setup count as the program's doing, not as user
        // input.
        ApplyGuard quiet;
        QWidget* wdg = build(parent, *rec);
        if (!wdg) return;
        wdg->setGeometry(x, y, std::max(w, 0), std::max(h, 0));
        fitGadget(*rec, wdg, h);
        watch(wdg, nr);
        if (flags & GfDisabled) wdg->setEnabled(false);
        if (auto* rb = qobject_cast<QRadioButton*>(wdg)) {
            // Options made one after another form one group, as in the dialogs' layouts.
            static std::map<int, QPointer<QButtonGroup>> groups;
            // The map is touched on the GUI thread alone, so it needs no lock. The button group
            // belongs to the parent of its first option and is deleted with it; the QPointer then
            // turns null and a later option with that group number would get a new one.
            auto& grp = groups[optionGroup];
            if (!grp) grp = new QButtonGroup(parent);
            grp->addButton(rb);
        }
        // Clears the record when the widget goes away by another route than freeGadget, for
        // instance with its window or container. The comparison spares a newer gadget that has
        // taken the number, and the weak pointer keeps the connection from holding the record
        // alive. The handler takes the state lock, which is not recursive, so no thread may delete
        // a gadget's widget while it holds that lock.
        QObject::connect(wdg, &QObject::destroyed, [nr, weak = std::weak_ptr<GadgetRec>(rec)] {
            auto& s = state();
            std::lock_guard<std::mutex> l(s.lock);
            auto it = s.gadgets.find(nr);
            if (it != s.gadgets.end() && it->second == weak.lock()) s.gadgets.erase(it);
        });
        // Set only once the widget is complete. Until then syncGadget finds no widget and returns,
        // so a signal during the setup cannot copy half-made values into the record.
        rec->widget = wdg;
        // Qt leaves a child added to a window already on screen hidden until it is shown
        // explicitly.
        wdg->show();
        syncGadget(nr);
    };
    // On the GUI thread the gadget is made at once, unless its window or container is still
    // waiting in the queue (made by another thread): then it is made behind it.
    if (isGuiThread() && !containerWidget(pos))
        runQueued(std::move(make));
    else
        runOnGuiThread(std::move(make));
    // True means that the gadget is registered, not that its widget exists: with a queued build
    // that comes later, and it can still fall through if the container is gone by then.
    return true;
}

namespace {

// With both flags set, GfCenter wins over GfRight.
Qt::Alignment textAlign(int flags) {
    Qt::Alignment a = (flags & GfCenter)  ? Qt::AlignHCenter
                      : (flags & GfRight) ? Qt::AlignRight
                                          : Qt::AlignLeft;
    return a | Qt::AlignVCenter;
}

}  // namespace

// Climbs from the widget to the nearest ancestor that carries a gadget number, so a click or focus
// on an inner part resolves to the gadget around it. The climb stops at a window of its own, so a
// popup or dialog opened from a gadget is not taken for the gadget. Gives -1 when nothing is
// found, also for a null widget.
int gadgetOfWidget(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        QVariant v = w->property(kGadgetProp);
        if (v.isValid()) return v.toInt() - 1;
        if (w->isWindow()) break;
    }
    return -1;
}

// Copies what the widget shows into the record, from which the getters answer on any thread. Runs
// on the GUI thread, since it reads widgets. The widget is read into local variables first and the
// state lock is taken afterwards for the short store, which keeps calls into Qt outside the lock.
void syncGadget(int nr) {
    auto g = findGadget(nr);
    if (!g || !g->widget) return;
    QWidget* w = g->widget;
    std::string text;
    int st = 0;
    bool hasText = true;
    std::vector<int> checks;
    bool readChecks = false;
    int sx = 0, sy = 0;
    switch (g->kind) {
        case GadgetKind::Text:
            text = us(static_cast<QLabel*>(w)->text());
            break;
        case GadgetKind::String:
            text = us(static_cast<QLineEdit*>(w)->text());
            break;
        case GadgetKind::Button:
        case GadgetKind::CheckBox:
        case GadgetKind::Option: {
            auto* b = static_cast<QAbstractButton*>(w);
            text = us(b->text());
            st = b->isChecked() ? 1 : 0;
            break;
        }
        case GadgetKind::Combo: {
            auto* c = static_cast<QComboBox*>(w);
            text = us(c->currentText());
            st = c->currentIndex();
            break;
        }
        case GadgetKind::ListView: {
            // Only the current row is read: the checks' copy is kept by the setters and by the
            // user's changes row by row, so that a sync per added row does not walk all rows.
            auto* l = static_cast<QTreeWidget*>(w);
            const QModelIndex cur = l->currentIndex().siblingAtColumn(0);
            // The state is the number of a top-level row; a nested row counts as none.
            st = cur.isValid() && !cur.parent().isValid() ? cur.row() : -1;
            // Qt can keep a current row that is not selected, for example after a Ctrl+click takes
            // the selection off it. The program is then told -1 and an empty text, as if no row
            // were chosen.
            if (st >= 0 && l->selectionModel()->isSelected(cur))
                text = us(l->topLevelItem(st)->text(0));
            else
                st = -1;
            {
                std::lock_guard<std::mutex> lock(state().lock);
                // All rows are read again only if a check was noted as stale and no writes are
                // waiting. With writes waiting, the widget's rows may not line up with the
                // record's items yet, so the flag stays set for a later sync.
                readChecks = g->checksStale && !g->unapplied();
            }
            if (readChecks)
                for (int i = 0; i < l->topLevelItemCount(); ++i)
                    checks.push_back(l->topLevelItem(i)->checkState(0) == Qt::Checked ? 1 : 0);
            break;
        }
        case GadgetKind::Spin: {
            auto* s = static_cast<SpinBox*>(w);
            st = s->value();
            // The text comes from the edit field and not from the value, because the two can
            // differ: while the user is typing, or after setSpinText.
            text = us(s->edit()->text());
            break;
        }
        case GadgetKind::TrackBar:
            st = static_cast<QSlider*>(w)->value();
            hasText = false;
            break;
        case GadgetKind::Progress:
            st = static_cast<QProgressBar*>(w)->value();
            hasText = false;
            break;
        case GadgetKind::Panel: {
            auto* t = static_cast<QTabWidget*>(w);
            st = t->currentIndex();
            text = st >= 0 ? us(t->tabText(st)) : std::string();
            break;
        }
        case GadgetKind::Frame:
            text = us(static_cast<QGroupBox*>(w)->title());
            break;
        case GadgetKind::Editor:
            text = us(static_cast<QPlainTextEdit*>(w)->toPlainText());
            break;
        case GadgetKind::ScrollArea: {
            auto* a = static_cast<QScrollArea*>(w);
            sx = a->horizontalScrollBar()->value();
            sy = a->verticalScrollBar()->value();
            hasText = false;
            break;
        }
        // Leaves the record's text alone for kinds whose text is not read from the widget; a
        // folder tree's text is written by setFolderTreeText.
        default:
            hasText = false;
            break;
    }
    std::lock_guard<std::mutex> l(state().lock);
    // Writes made are on their way to the widget, and already in the copy.
    if (g->unapplied()) return;
    if (hasText) g->text = text;
    // For the kinds left out here st was not read and is still 0. Storing it would, for instance,
    // replace an image gadget's picture number with 0.
    if (g->kind != GadgetKind::Image && g->kind != GadgetKind::ScrollArea && g->kind != GadgetKind::Text &&
        g->kind != GadgetKind::Frame && g->kind != GadgetKind::Editor && g->kind != GadgetKind::String)
        g->state = st;
    if (g->kind == GadgetKind::ListView) {
        if (readChecks) {
            g->itemStates = checks;
            g->checksStale = false;
        }
        // Keeps one check state per item: rows that have none yet get 0, surplus ones are dropped.
        g->itemStates.resize(g->items.size(), 0);
    }
    if (g->kind == GadgetKind::ScrollArea) {
        g->scrollX = sx;
        g->scrollY = sy;
    }
    // Position and size are taken from the widget because they can differ from what the program
    // asked for, such as after fitGadget.
    g->x = w->x();
    g->y = w->y();
    g->w = w->width();
    g->h = w->height();
    g->enabled = w->isEnabled();
    // isHidden tells whether the gadget itself was hidden. isVisible would also be false while its
    // window is closed or its panel page is not in front, and gadgetVisible would then give the
    // wrong answer.
    g->visible = !w->isHidden();
}

}  // namespace gui

using namespace gui;

// ---- Creators ---------------------------------------------------------------------------

bool textGadget(int nr, int x, int y, int w, int h, const std::string& text, int flags) {
    return createGadget(
        nr, GadgetKind::Text, x, y, w, h, flags, [&](GadgetRec& g) { g.text = text; },
        [text, flags](QWidget* parent, GadgetRec&) {
            auto* l = new QLabel(qs(text), parent);
            // Drops the vertical centring that textAlign adds: a wrapped label starts at its top
            // edge.
            l->setAlignment((textAlign(flags) & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
            if (flags & GfBorder) l->setFrameStyle(QFrame::Box | QFrame::Plain);
            l->setWordWrap(true);
            return l;
        });
}

bool stringGadget(int nr, int x, int y, int w, int h, const std::string& text, int flags) {
    return createGadget(
        nr, GadgetKind::String, x, y, w, h, flags, [&](GadgetRec& g) { g.text = text; },
        [nr, text, flags](QWidget* parent, GadgetRec&) {
            auto* e = new QLineEdit(qs(text), parent);
            e->setAlignment(textAlign(flags));
            // Lets the user type digits or leave the field empty, so neither a sign nor a decimal
            // point gets in. A validator checks typing, not setText, so the program can still put
            // any text in the field.
            if (flags & GfNumeric)
                e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
            if (flags & GfReadOnly) e->setReadOnly(true);
            if (flags & GfPassword) e->setEchoMode(QLineEdit::Password);
            e->setFrame(true);
            // textChanged comes for changes by program and user alike and just refreshes the copy.
            // textEdited comes for the user's edits alone and raises the event, so a text set by
            // the program does not report itself as a change.
            QObject::connect(e, &QLineEdit::textChanged, e, [nr] { syncGadget(nr); });
            QObject::connect(e, &QLineEdit::textEdited, e, [nr] { pushGadgetEvent(nr, EtChange); });
            return e;
        });
}

bool buttonGadget(int nr, int x, int y, int w, int h, const std::string& text, int flags) {
    return createGadget(
        nr, GadgetKind::Button, x, y, w, h, flags,
        [&](GadgetRec& g) {
            g.text = text;
            // A start in the pressed state counts for toggle buttons only, as in the builder
            // below, so the copy and the widget agree.
            g.state = (flags & GfChecked) && (flags & GfToggle) ? 1 : 0;
        },
        [nr, text, flags](QWidget* parent, GadgetRec&) {
            auto* b = new QPushButton(qs(text), parent);
            // Qt makes the letter after an "&" in the text a keyboard shortcut; the empty sequence
            // takes it away again.
            if (flags & GfNoAccessKey) b->setShortcut(QKeySequence());
            if (flags & GfToggle) {
                b->setCheckable(true);
                b->setChecked(flags & GfChecked);
            }
            // In a dialog Qt makes push buttons auto-default, so that a focused one would answer
            // the Enter key. Switching this off leaves Enter to the button marked GfDefault.
            if (flags & GfDefault)
                b->setDefault(true);
            else
                b->setAutoDefault(false);
            // toggled also comes when the program changes the state, so it only refreshes the
            // copy. clicked comes from the user's click and not from setChecked, so it is the one
            // that raises the event.
            QObject::connect(b, &QPushButton::toggled, b, [nr] { syncGadget(nr); });
            QObject::connect(b, &QPushButton::clicked, b, [nr] { pushGadgetEvent(nr, EtLeftClick); });
            return b;
        });
}

bool buttonImageGadget(int nr, int x, int y, int w, int h, const QImage& picture, int flags) {
    return createGadget(nr, GadgetKind::Button, x, y, w, h, flags, nullptr,
                        [nr, picture, flags](QWidget* parent, GadgetRec&) {
                            auto* b = new QPushButton(parent);
                            b->setIcon(QIcon(QPixmap::fromImage(picture)));
                            // Without an explicit size Qt would scale the picture down to the
                            // style's usual icon size.
                            b->setIconSize(picture.size());
                            b->setAutoDefault(false);
                            if (flags & GfToggle) b->setCheckable(true);
                            QObject::connect(b, &QPushButton::toggled, b, [nr] { syncGadget(nr); });
                            QObject::connect(b, &QPushButton::clicked, b,
                                             [nr] { pushGadgetEvent(nr, EtLeftClick); });
                            return b;
                        });
}

bool checkBoxGadget(int nr, int x, int y, int w, int h, const std::string& text, int flags) {
    return createGadget(
        nr, GadgetKind::CheckBox, x, y, w, h, flags,
        [&](GadgetRec& g) {
            g.text = text;
            g.state = (flags & GfChecked) ? 1 : 0;
        },
        [nr, text, flags](QWidget* parent, GadgetRec&) {
            auto* b = new QCheckBox(qs(text), parent);
            b->setChecked(flags & GfChecked);
            QObject::connect(b, &QCheckBox::toggled, b, [nr] { syncGadget(nr); });
            QObject::connect(b, &QCheckBox::clicked, b, [nr] { pushGadgetEvent(nr, EtLeftClick); });
            return b;
        });
}

bool optionGadget(int nr, int x, int y, int w, int h, const std::string& text, int flags) {
    return createGadget(
        nr, GadgetKind::Option, x, y, w, h, flags,
        [&](GadgetRec& g) {
            g.text = text;
            g.state = (flags & GfChecked) ? 1 : 0;
        },
        [nr, text, flags](QWidget* parent, GadgetRec&) {
            auto* b = new QRadioButton(qs(text), parent);
            b->setAutoExclusive(false);  // the button group of its run makes it exclusive
            b->setChecked(flags & GfChecked);
            QObject::connect(b, &QRadioButton::toggled, b, [nr] { syncGadget(nr); });
            QObject::connect(b, &QRadioButton::clicked, b, [nr] { pushGadgetEvent(nr, EtLeftClick); });
            return b;
        });
}

bool comboGadget(int nr, int x, int y, int w, int h, int flags) {
    // A new combo has no items, so the copy starts with no choice.
    return createGadget(
        nr, GadgetKind::Combo, x, y, w, h, flags, [](GadgetRec& g) { g.state = -1; },
        [nr, flags](QWidget* parent, GadgetRec& g) {
            auto* c = new QComboBox(parent);
            c->setEditable(flags & GfEditable);
            if (flags & GfChosenFromOpenList) c->setProperty(kChosenFromOpenListProperty, true);
            // By default, Enter in an editable combo adds the typed text to its list. The widget
            // would then have an item that the record's items lack, and the indexes of the two
            // would no longer match.
            c->setInsertPolicy(QComboBox::NoInsert);
            c->setMaxVisibleItems(20);
            if (c->lineEdit()) {
                c->lineEdit()->setProperty(kGadgetProp, nr + 1);
                c->setCompleter(nullptr);  // type-ahead is the caller's comboAutoComplete
                if (flags & GfNumeric)
                    c->lineEdit()->setValidator(
                        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), c->lineEdit()));
                // The copy is refreshed before the event is pushed, so a program that reads the
                // text on the event gets what was just typed. Other creators keep the same order.
                QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c, [nr] {
                    syncGadget(nr);
                    pushGadgetEvent(nr, EtChange);
                });
            }
            // A chosen item shows from its start in a box narrower than the text (the number
            // before a route's name), not scrolled to its end.
            QObject::connect(c, &QComboBox::currentIndexChanged, c, [nr, c] {
                syncGadget(nr);
                if (c->lineEdit()) c->lineEdit()->setCursorPosition(0);
            });
            QObject::connect(c, &QComboBox::editTextChanged, c, [nr] { syncGadget(nr); });
            // The lambda below outlives this call, so it takes the window's number by value and
            // not through the record reference.
            int win = g.window;
            // activated comes for a choice by the user, even of the item that was already chosen,
            // when currentIndexChanged stays silent. That is why the select event and the window
            // message hang on this signal and not on the other.
            QObject::connect(c, &QComboBox::activated, c, [nr, win] {
                syncGadget(nr);
                pushGadgetEvent(nr, EtComboSelect);
                if (!applying())
                    pushWindowMessage(EventMessage, win, WmCommand,
                                      (std::int64_t(CbnSelChange) << 16) | (nr & 0xFFFF), nr);
            });
            return c;
        });
}

namespace {

// A check box the user changed in row `row`: the copy follows at once, or, while writes made are
// not yet applied (rows may still move), at the next sync that reads every row.
void noteUserCheck(int nr, int row, Qt::CheckState check) {
    writeGadgetValue(nr, [&](GadgetRec& g) {
        // While writes are waiting, or when the row has no place in the copy (-1 for an item that
        // is not top-level, or a number past the end), storing by row could hit the wrong item or
        // none. The flag makes syncGadget read the checks of all rows once that is possible.
        if (g.unapplied() || row < 0 || row >= int(g.itemStates.size()))
            g.checksStale = true;
        else
            g.itemStates[size_t(row)] = check == Qt::Checked ? 1 : 0;
    });
}

}  // namespace

bool listViewGadget(int nr, int x, int y, int w, int h, const std::string& firstTitle, int firstWidth,
                    int flags) {
    return createGadget(
        nr, GadgetKind::ListView, x, y, w, h, flags, [](GadgetRec& g) { g.state = -1; },
        [nr, firstTitle, firstWidth, flags](QWidget* parent, GadgetRec&) {
            auto* l = new ListWidget(parent);
            l->setItemDelegate(new ListRowDelegate(0, l));
            l->setRootIsDecorated(false);
            // Lets Qt measure one row and use its height for all, which keeps long lists fast; it
            // also means that rows of different heights would be drawn wrongly.
            l->setUniformRowHeights(true);
            l->setColumnCount(1);
            l->setHeaderLabels({qs(firstTitle)});
            // A first column of a pixel or two is meant to be out of sight, not widened to the
            // header's minimum with a cut caption.
            if (firstWidth < l->header()->minimumSectionSize())
                l->header()->setMinimumSectionSize(firstWidth);
            // Has to come after the lowered minimum above: the header would otherwise widen a
            // first column of 1 pixel to its usual minimum.
            giveListColumnWidth(l, 0, firstWidth);
            // One entry per column: 0 is left, 1 centre, 2 right, as setListColumnAlignment stores
            // them.
            l->align = {0};
            l->checkBoxes = flags & GfCheckBoxes;
            l->header()->setStretchLastSection(false);
            l->header()->setSectionsMovable(false);
            l->header()->setSectionsClickable(true);
            if (flags & GfNoHeader) l->setHeaderHidden(true);
            l->setSelectionMode(flags & GfMultiSelect ? QAbstractItemView::ExtendedSelection
                                                      : QAbstractItemView::SingleSelection);
            l->setSelectionBehavior(QAbstractItemView::SelectRows);
            // The chosen row is drawn in the selection colours over its own background colour:
            // with the item rule alone its text took the selection's light text colour on the
            // row's light background and the row looked empty.
            if (flags & GfGridLines)
                l->setStyleSheet(
                    "QTreeView::item { border: 1px solid #d0d0d0; }"
                    "QTreeView::item:selected { background: palette(highlight); color: "
                    "palette(highlighted-text); }");
            // Qt delivers a list's mouse events to its viewport, so the filter has to sit there
            // too for the click handling to see them, with positions that fit itemAt and columnAt.
            // The list itself is watched by createGadget.
            l->viewport()->setProperty(kGadgetProp, nr + 1);
            l->viewport()->installEventFilter(filter());
            QObject::connect(l, &QTreeWidget::currentItemChanged, l, [nr] {
                syncGadget(nr);
                pushGadgetEvent(nr, EtChange);
            });
            // The selection can change while the current row stays, for example when the user
            // deselects it. The copied state then has to become -1, and currentItemChanged would
            // not come for that.
            QObject::connect(l, &QTreeWidget::itemSelectionChanged, l, [nr] { syncGadget(nr); });
            // Reports a click on a column title with the column above bit 16 and the gadget number
            // below it: gadget 7, column 2 gives 2 * 65536 + 7 = 131079.
            QObject::connect(l->header(), &QHeaderView::sectionClicked, l, [nr](int column) {
                auto g = findGadget(nr);
                if (g)
                    pushWindowMessage(EventMessage, g->window, WmNotify, LvnColumnClick,
                                      static_cast<std::int64_t>(nr) | static_cast<std::int64_t>(column)
                                                                          << 16);
            });
            QObject::connect(l, &QTreeWidget::itemChanged, l, [nr, l](QTreeWidgetItem* it, int column) {
                // The program's own changes keep the copy themselves; the user's check is noted.
                if (!applying() && column == 0)
                    noteUserCheck(nr, l->indexOfTopLevelItem(it), it->checkState(0));
                // Comes after the check was noted, so that a copy marked stale is read again here,
                // if no writes are waiting, before the program hears of the change.
                syncGadget(nr);
                pushGadgetEvent(nr, EtChange);
            });
            return l;
        });
}

bool spinGadget(int nr, int x, int y, int w, int h, int minimum, int maximum, int flags) {
    return createGadget(
        nr, GadgetKind::Spin, x, y, w, h, flags,
        [&](GadgetRec& g) {
            g.minimum = minimum;
            g.maximum = maximum;
            // Starts at 0 or at the nearest value in range: 5 to 20 gives 5, -10 to -1 gives -1.
            // std::clamp is undefined when its upper bound is below the lower one, so a maximum
            // under the minimum is raised to it: 10 to 3 gives 10, as Qt's setRange also does.
            g.state = std::clamp(0, minimum, std::max(minimum, maximum));
        },
        [nr, minimum, maximum, flags](QWidget* parent, GadgetRec&) {
            auto* s = new SpinBox(nr, parent);
            s->setRange(minimum, maximum);
            if (flags & GfWindowArrows) s->setProperty(kWindowArrowsProperty, true);
            s->edit()->setProperty(kGadgetProp, nr + 1);
            QObject::connect(s, &QSpinBox::valueChanged, s, [nr] { syncGadget(nr); });
            QObject::connect(s->edit(), &QLineEdit::textEdited, s, [nr] {
                syncGadget(nr);
                pushGadgetEvent(nr, EtChange);
            });
            return s;
        });
}

bool trackBarGadget(int nr, int x, int y, int w, int h, int minimum, int maximum, int flags) {
    return createGadget(
        nr, GadgetKind::TrackBar, x, y, w, h, flags,
        [&](GadgetRec& g) {
            g.minimum = minimum;
            g.maximum = maximum;
            g.state = minimum;
        },
        [nr, minimum, maximum, flags](QWidget* parent, GadgetRec&) {
            auto* s = new QSlider(flags & GfVertical ? Qt::Vertical : Qt::Horizontal, parent);
            s->setRange(minimum, maximum);
            if (flags & GfTicks) s->setTickPosition(QSlider::TicksBelow);
            if (flags & GfWindowArrows) s->setProperty(kWindowArrowsProperty, true);
            QObject::connect(s, &QSlider::valueChanged, s, [nr] {
                syncGadget(nr);
                pushGadgetEvent(nr, EtChange);
            });
            return s;
        });
}

bool progressGadget(int nr, int x, int y, int w, int h, int minimum, int maximum, int flags) {
    return createGadget(
        nr, GadgetKind::Progress, x, y, w, h, flags,
        [&](GadgetRec& g) {
            g.minimum = minimum;
            g.maximum = maximum;
            g.state = minimum;
        },
        [minimum, maximum, flags](QWidget* parent, GadgetRec&) {
            // No signals are connected here: a progress bar takes no input, and setGadgetState
            // writes the copy itself.
            auto* p = new QProgressBar(parent);
            p->setOrientation(flags & GfVertical ? Qt::Vertical : Qt::Horizontal);
            // With 0 for both ends Qt shows a moving busy bar instead of a share done.
            p->setRange(minimum, maximum);
            p->setTextVisible(false);
            return p;
        });
}

bool imageGadget(int nr, int x, int y, int w, int h, int imageNr, int flags) {
    return createGadget(
        nr, GadgetKind::Image, x, y, w, h, flags, [&](GadgetRec& g) { g.imageNr = g.state = imageNr; },
        [nr, imageNr, w, h](QWidget* parent, GadgetRec&) {
            auto* v = new ImageView(nr, parent);
            v->imageNr = imageNr;
            // Tells Qt not to clear the background before painting, so the view has to paint its
            // whole area itself or old pixels stay.
            v->setAttribute(Qt::WA_OpaquePaintEvent);
            // A click on a picture takes the keyboard back from a text field, so the window's
            // keys work again.
            v->setFocusPolicy(Qt::ClickFocus);
            // A width or height of 0 or less asks for the picture's own size. createGadget sets
            // the geometry after this builder returns and would undo a resize made here, so it
            // waits for the next turn of the event loop. With the view as the timer's context, the
            // call is dropped if the view is deleted first.
            if ((w <= 0 || h <= 0) && imageExists(imageNr)) {
                QTimer::singleShot(0, v,
                                   [v, imageNr] { v->resize(imageWidth(imageNr), imageHeight(imageNr)); });
            }
            return v;
        });
}

bool scrollAreaGadget(int nr, int x, int y, int w, int h, int innerW, int innerH, int step, int flags) {
    return createGadget(
        nr, GadgetKind::ScrollArea, x, y, w, h, flags,
        [&](GadgetRec& g) {
            g.innerW = innerW;
            g.innerH = innerH;
        },
        [nr, innerW, innerH, step](QWidget* parent, GadgetRec&) {
            auto* a = new BarScrollArea(parent);
            // Created without a parent because setWidget takes ownership of it. containerWidget
            // later hands it out as the parent of the gadgets placed in the scroll area.
            auto* inner = new QWidget;
            inner->resize(innerW, innerH);
            a->setWidget(inner);
            // Keeps the inner widget at the size the program gave; a resizable one would be
            // stretched to the visible area.
            a->setWidgetResizable(false);
            a->horizontalScrollBar()->setSingleStep(step);
            a->verticalScrollBar()->setSingleStep(step);
            // Scrolling is reported as EtLeftClick; the extra values tell which bar moved and its
            // new position. The vertical bar does the same with its own marker.
            QObject::connect(a->horizontalScrollBar(), &QScrollBar::valueChanged, a, [nr](int v) {
                syncGadget(nr);
                pushGadgetEvent(nr, EtLeftClick, ScrollHorizontal, v);
            });
            QObject::connect(a->verticalScrollBar(), &QScrollBar::valueChanged, a, [nr](int v) {
                syncGadget(nr);
                pushGadgetEvent(nr, EtLeftClick, ScrollVertical, v);
            });
            return a;
        });
}

bool panelGadget(int nr, int x, int y, int w, int h, int flags) {
    return createGadget(nr, GadgetKind::Panel, x, y, w, h, flags, nullptr, [nr](QWidget* parent, GadgetRec&) {
        QTabWidget* t = makePanelTabs(parent);
        QObject::connect(t, &QTabWidget::currentChanged, t, [nr] {
            syncGadget(nr);
            pushGadgetEvent(nr, EtChange);
        });
        return t;
    });
}

bool frameGadget(int nr, int x, int y, int w, int h, const std::string& title, int flags) {
    return createGadget(
        nr, GadgetKind::Frame, x, y, w, h, flags, [&](GadgetRec& g) { g.text = title; },
        [title](QWidget* parent, GadgetRec&) {
            auto* f = new QGroupBox(qs(title), parent);
            // The gadgets inside a frame are its siblings, not its children, since a frame does
            // not open a gadget list. A frame made after them lies on top and would otherwise take
            // their clicks.
            f->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The title sits on the frame's top line, as the windows' layouts expect: the gadgets
            // placed just below that line lie inside the frame, not across it.
            f->setStyleSheet(QStringLiteral(
                "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
                "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 7px;"
                " padding: 0px 2px; top: -1px; }"));
            return f;
        });
}

bool editorGadget(int nr, int x, int y, int w, int h, int flags) {
    return createGadget(nr, GadgetKind::Editor, x, y, w, h, flags, nullptr,
                        [nr, flags](QWidget* parent, GadgetRec&) {
                            auto* e = new QPlainTextEdit(parent);
                            e->setReadOnly(flags & GfReadOnly);
                            QObject::connect(e, &QPlainTextEdit::textChanged, e, [nr] {
                                syncGadget(nr);
                                pushGadgetEvent(nr, EtChange);
                            });
                            return e;
                        });
}

namespace {
// The folder path with a trailing '/', as the tree's text.
std::string folderText(const QFileSystemModel* m, const QModelIndex& i) {
    if (!i.isValid()) return {};
    std::string p = us(m->filePath(i));
    // A path that ends in a slash already, such as "/" or "C:/", stays as it is; "/data/maps"
    // becomes "/data/maps/".
    if (p.empty() || p.back() != '/') p += '/';
    return p;
}

// The folder tree lists folders only, yet its file model asks for the icon and type of every
// entry of each folder it reads, and for a file that means reading the file to tell its kind
// (a folder full of files took seconds): files get none, folders what the toolkit gives them.
class FolderIcons : public QAbstractFileIconProvider {
  public:
    using QAbstractFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override {
        return info.isDir() ? QAbstractFileIconProvider::icon(info) : QIcon();
    }
    QString type(const QFileInfo& info) const override {
        return info.isDir() ? QAbstractFileIconProvider::type(info) : QString();
    }
};

// Writes the tree's text straight into the record. syncGadget reads no text for this kind, so
// whatever changes the chosen folder has to call this before it raises an event.
void setFolderTreeText(int nr, const std::string& text) {
    auto g = findGadget(nr);
    if (!g) return;
    std::lock_guard<std::mutex> l(state().lock);
    g->text = text;
}
}  // namespace

bool folderTreeGadget(int nr, int x, int y, int w, int h, int flags) {
    return createGadget(
        nr, GadgetKind::FolderTree, x, y, w, h, flags, nullptr, [nr](QWidget* parent, GadgetRec&) {
            auto* v = new QTreeView(parent);
            auto* m = new QFileSystemModel(v);
            static FolderIcons* const icons = new FolderIcons;  // shared by every tree, for good
            // Set before the root path, since that starts the reading of folders which asks for
            // the icons.
            m->setIconProvider(icons);
            m->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
            m->setRootPath("/");
            v->setModel(m);
            // Leaves the name column; size, type and date would be of no use in a tree of folders.
            for (int c = 1; c < m->columnCount(); ++c) v->hideColumn(c);
            v->setHeaderHidden(true);
            QObject::connect(v, &QTreeView::clicked, v, [nr, m](const QModelIndex& i) {
                setFolderTreeText(nr, folderText(m, i));
                pushGadgetEvent(nr, EtLeftClick);
            });
            // Catches moves with the keys. This has to follow setModel, because a view gets a new
            // selection model with each model and a connection to the old one would be lost.
            QObject::connect(
                v->selectionModel(), &QItemSelectionModel::currentChanged, v,
                [nr, m, v](const QModelIndex& i) {
                    // Left out are the program's own changes, moves with a mouse button down
                    // (clicked reports those, and they would count twice), and changes while the
                    // tree lacks the focus, such as a current row that moves because the model
                    // dropped a row.
                    if (applying() || QApplication::mouseButtons() != Qt::NoButton || !v->hasFocus()) return;
                    setFolderTreeText(nr, folderText(m, i));
                    pushGadgetEvent(nr, EtChange);
                });
            return v;
        });
}

namespace {
// Ends the keeping in view of the folder a tree was opened at once the user moves in the tree.
class FolderKeeper : public QObject {
  public:
    // The tree owns the keeper, so it goes with the tree at the latest. Presses and wheel turns
    // arrive at the viewport or the scroll bar and keys at the tree, so all three are watched.
    explicit FolderKeeper(QTreeView* v) : QObject(v) {
        v->installEventFilter(this);
        v->viewport()->installEventFilter(this);
        v->verticalScrollBar()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::Wheel:
            case QEvent::KeyPress:
                // Deleting at once would destroy the object while its own filter is still running.
                // When it goes, the connections made with it as their context end too, and that is
                // what stops the scrolling.
                deleteLater();
                break;
            default:
                break;
        }
        return false;
    }
};

// The file model reads folders in the background and lays the tree out anew as each comes in,
// and sorts a folder's rows only after they came in, while the tree keeps its scroll position
// in rows: the folder is opened and scrolled to the top again as each folder on its way has
// been read and after each new layout, until the user moves in the tree or it is opened at
// another folder. `expandItself` opens the folder too, not only the folders on its way. A folder
// `chosen` stays the tree's current one meanwhile: the model may give its row anew as it reads
// (the row it had goes), and the keys move from the folder the program chose, as it says.
void openFolderInTree(QTreeView* v, QFileSystemModel* m, const QString& path, bool expandItself,
                      bool chosen = false) {
    const QString name = QStringLiteral("folderKeeper");
    // At most one keeper per tree: removing the former one cuts its connections, so that two
    // folders do not pull the view in turns. Deleting the null pointer on the first opening does
    // nothing.
    delete v->findChild<QObject*>(name, Qt::FindDirectChildrenOnly);
    auto* keeper = new FolderKeeper(v);
    keeper->setObjectName(name);
    auto open = [v, m, path, expandItself, chosen] {
        ApplyGuard quiet;
        const QModelIndex i = m->index(path);
        if (chosen && v->currentIndex() != i) v->setCurrentIndex(i);
        // Opens the folders from the deepest one up to the root. For "/data/maps/old" without
        // expandItself it starts at "/data/maps", then "/data", then "/"; with it, "old" is opened
        // first. An index not known yet is invalid and ends the loop at once.
        for (QModelIndex p = expandItself ? i : i.parent(); p.isValid(); p = p.parent()) v->expand(p);
        // Scrolled once the tree is laid out (and again once it is first shown).
        QTimer::singleShot(0, v,
                           [v, m, path] { v->scrollTo(m->index(path), QAbstractItemView::PositionAtTop); });
    };
    // Run once now for what the model knows already; the connections below repeat it as more
    // folders come in.
    open();
    QObject::connect(m, &QFileSystemModel::directoryLoaded, keeper, [open, path](const QString& dir) {
        const QString withSlash = dir.endsWith('/') ? dir : dir + '/';
        // The slash makes the comparison go by whole folder names: for "/data/maps/old" a finished
        // "/data" counts, while "/data/map" does not, although the path begins with the same
        // letters.
        if (dir == path || path.startsWith(withSlash)) open();
    });
    QObject::connect(m, &QAbstractItemModel::layoutChanged, keeper, [open] { open(); });
    if (chosen)
        QObject::connect(m, &QAbstractItemModel::rowsRemoved, keeper, [v, m, path] {
            // Putting the chosen folder back is the program's change; without the guard the tree's
            // currentChanged handler could report it as a move by the user.
            ApplyGuard quiet;
            const QModelIndex i = m->index(path);
            if (v->currentIndex() != i) v->setCurrentIndex(i);
        });
}
}  // namespace

// Makes the folder the tree's current one. The text is written on the calling thread, so
// gadgetText gives the new folder at once, and the tree follows on the GUI thread.
// "/data/maps/../old" becomes "/data/old/" if that folder exists; a missing or empty folder gives
// an empty text and no current row.
void setFolderTreePath(int nr, const std::string& folder) {
    auto g = findGadget(nr);
    if (!g || g->kind != GadgetKind::FolderTree) return;
    const QString path = QDir::cleanPath(qs(folder));
    // The test for an empty name is needed because QDir takes an empty path for the current
    // directory, which exists.
    const bool exists = !folder.empty() && QDir(path).exists();
    setFolderTreeText(nr, exists ? us(path) + (path.endsWith('/') ? "" : "/") : std::string());
    runOnGuiThread([nr, path, exists] {
        // Looked up afresh: the gadget may have been freed, or not built, by the time this runs.
        auto rec = findGadget(nr);
        if (!rec || !rec->widget) return;
        auto* v = static_cast<QTreeView*>(rec->widget.data());
        auto* m = static_cast<QFileSystemModel*>(v->model());
        ApplyGuard quiet;
        if (!exists) {
            v->setCurrentIndex(QModelIndex());
            return;
        }
        v->setCurrentIndex(m->index(path));
        // The folder itself stays closed; only those above it are opened. It is kept as the
        // current row while the model goes on reading.
        openFolderInTree(v, m, path, false, true);
    });
}

// Scrolls to a folder and opens it, but leaves the tree's text and current row as they are, unlike
// setFolderTreePath. An empty or missing folder changes nothing.
void showFolderTreeFolder(int nr, const std::string& folder) {
    auto g = findGadget(nr);
    if (!g || g->kind != GadgetKind::FolderTree) return;
    const QString path = QDir::cleanPath(qs(folder));
    if (folder.empty() || !QDir(path).exists()) return;
    runOnGuiThread([nr, path] {
        auto rec = findGadget(nr);
        if (!rec || !rec->widget) return;
        auto* v = static_cast<QTreeView*>(rec->widget.data());
        openFolderInTree(v, static_cast<QFileSystemModel*>(v->model()), path, true);
    });
}

// Directs the gadgets made next into an existing scroll area or panel tab, with a negative tab for
// the last one. The former position goes on a stack, so each successful call needs its own
// closeGadgetList. Other kinds are refused and leave the position alone.
bool openGadgetList(int nr, int tab) {
    auto g = findGadget(nr);
    if (!g || (g->kind != GadgetKind::ScrollArea && g->kind != GadgetKind::Panel)) return false;
    auto& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    s.listStack.push_back(s.current);
    s.current = GadgetListPos{g->window, nr, tab};
    s.lastCreatedKind = 0;
    return true;
}

void closeGadgetList() {
    auto& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    // With nothing left on the stack the position falls back to the window's own client area, so
    // one close too many does no harm.
    if (s.listStack.empty()) {
        s.current.container = -1;
        s.current.tab = -1;
    } else {
        s.current = s.listStack.back();
        s.listStack.pop_back();
    }
    s.lastCreatedKind = 0;
}

// ---- Common -----------------------------------------------------------------------------

void freeGadget(int nr) {
    GadgetPtr g;
    {
        auto& s = state();
        std::lock_guard<std::mutex> l(s.lock);
        auto it = s.gadgets.find(nr);
        if (it == s.gadgets.end()) return;
        g = it->second;
        s.gadgets.erase(it);
    }
    forgetListHeaderPictures(nr);
    // The captured pointer keeps the record alive until this runs. The lock is released by now, as
    // it must be, because the widget's destroyed handler takes it. The widget may already be gone
    // with its window, in which case the QPointer is null.
    runOnGuiThread([g] {
        if (g->widget) delete g->widget.data();
    });
}

bool gadgetExists(int nr) {
    auto& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    return s.gadgets.count(nr) != 0;
}

GadgetKind gadgetKind(int nr) {
    auto g = findGadget(nr);
    return g ? g->kind : GadgetKind::None;
}

int gadgetWindow(int nr) {
    auto g = findGadget(nr);
    return g ? g->window : -1;
}

// The pattern of most setters here: writeGadget changes the record on the calling thread, so that
// a getter called next sees the new value, and applyGadget then makes the same change to the
// widget. The second lambda may run later, so it captures by value.
void disableGadget(int nr, bool disabled) {
    if (!writeGadget(nr, [&](GadgetRec& g) { g.enabled = !disabled; })) return;
    applyGadget(nr, [disabled](GadgetRec&, QWidget* w) { w->setEnabled(!disabled); });
}
bool gadgetEnabled(int nr) {
    return readGadget(nr, [](GadgetRec& g) { return g.enabled; });
}

void hideGadget(int nr, bool hidden) {
    if (!writeGadget(nr, [&](GadgetRec& g) { g.visible = !hidden; })) return;
    applyGadget(nr, [hidden](GadgetRec&, QWidget* w) { w->setVisible(!hidden); });
}
bool gadgetVisible(int nr) {
    return readGadget(nr, [](GadgetRec& g) { return g.visible; });
}

void setActiveGadget(int nr) {
    // Not under ApplyGuard: focus moved by the program still gives the focus notifications.
    runOnGuiThread([nr] {
        if (QWidget* w = gadgetWidget(nr)) w->setFocus(Qt::OtherFocusReason);
    });
}

// The GUI thread can ask Qt directly. Other threads may not touch widgets and get the number that
// GadgetFilter noted last.
int activeGadget() {
    if (isGuiThread()) return gadgetOfWidget(QApplication::focusWidget());
    return g_focusGadget.load();
}

// A negative value leaves that part as it is: (-1, -1, 200, -1) changes the width alone. For the
// same reason a gadget cannot be moved to a negative position this way.
void resizeGadget(int nr, int x, int y, int w, int h) {
    if (!writeGadget(nr, [&](GadgetRec& g) {
            if (x >= 0) g.x = x;
            if (y >= 0) g.y = y;
            if (w >= 0) g.w = w;
            if (h >= 0) g.h = h;
        }))
        return;
    applyGadget(nr, [x, y, w, h](GadgetRec& g, QWidget* wd) {
        QRect r = wd->geometry();
        wd->setGeometry(x >= 0 ? x : r.x(), y >= 0 ? y : r.y(), w >= 0 ? w : r.width(),
                        h >= 0 ? h : r.height());
        fitGadget(g, wd, h);
    });
}
int gadgetX(int nr) {
    return readGadget(nr, [](GadgetRec& g) { return g.x; });
}
int gadgetY(int nr) {
    return readGadget(nr, [](GadgetRec& g) { return g.y; });
}
int gadgetWidth(int nr) {
    return readGadget(nr, [](GadgetRec& g) { return g.w; });
}
int gadgetHeight(int nr) {
    return readGadget(nr, [](GadgetRec& g) { return g.h; });
}

void setGadgetToolTip(int nr, const std::string& text) {
    if (!writeGadget(nr, [&](GadgetRec& g) { g.toolTip = text; })) return;
    applyGadget(nr, [text](GadgetRec&, QWidget* w) { w->setToolTip(qs(text)); });
}

void setGadgetBalloonToolTip(int nr, const std::string& title, const std::string& text, int icon) {
    // Without a title no icon is shown either. Icon numbers outside 0 to 3 are pulled to the
    // nearest end.
    static const char* icons[] = {"", "&#9432; ", "&#9888; ", "&#9940; "};
    // Escaping comes before the line breaks are put in, since it would otherwise turn the tags
    // into visible text. "a<b" is then shown as written and not read as markup.
    QString body = qs(text).toHtmlEscaped().replace("\n", "<br>");
    QString html = "<div style='max-width:180px'>";
    if (!title.empty())
        html +=
            "<b>" + QString::fromUtf8(icons[std::clamp(icon, 0, 3)]) + qs(title).toHtmlEscaped() + "</b><br>";
    html += body + "</div>";
    std::string h = us(html);
    // The record keeps plain text, the title and text on separate lines, so gadgetToolTip returns
    // no markup.
    if (!writeGadget(nr, [&](GadgetRec& g) { g.toolTip = title.empty() ? text : title + "\n" + text; }))
        return;
    applyGadget(nr, [h](GadgetRec&, QWidget* w) { w->setToolTip(qs(h)); });
}

std::string gadgetToolTip(int nr) {
    return readGadget(nr, [](GadgetRec& g) { return g.toolTip; });
}

// False means that the font number is unknown; true says nothing about whether the gadget exists.
bool setGadgetFontNr(int nr, int fontNr) {
    QFont f;
    if (!fontQFont(fontNr, f)) return false;
    setGadgetFont(nr, f);
    return true;
}

void setGadgetFont(int nr, const QFont& font) {
    applyGadget(nr, [font](GadgetRec& g, QWidget* w) { setBaseFont(g, w, font); });
}

// Starts from the widget's present palette, so that colours set before, such as the background,
// stay. Colours are not kept in the record.
void setGadgetFrontColour(int nr, Colour colour) {
    applyGadget(nr, [colour](GadgetRec& g, QWidget* w) {
        QPalette p = w->palette();
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(role, toQColor(colour));
        w->setPalette(p);
        // A list draws its rows on its viewport, so that needs the palette as well.
        if (g.kind == GadgetKind::ListView) static_cast<QTreeWidget*>(w)->viewport()->setPalette(p);
    });
}

void setGadgetBackColour(int nr, Colour colour) {
    applyGadget(nr, [colour](GadgetRec& g, QWidget* w) {
        QPalette p = w->palette();
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            p.setColor(role, toQColor(colour));
        w->setPalette(p);
        // A label does not paint its background by itself; without this the colour would not show.
        if (g.kind == GadgetKind::Text) w->setAutoFillBackground(true);
    });
}

// ---- Text and state ---------------------------------------------------------------------

void setGadgetText(int nr, const std::string& text) {
    if (!writeGadget(nr, [&](GadgetRec& g) {
            switch (g.kind) {
                case GadgetKind::Spin:
                    g.text = text;
                    // The text is kept as given while the state becomes its leading number within
                    // the range. With a range of 1 to 10, "50" gives state 10 and text "50", and
                    // "abc" counts as 0 and gives state 1.
                    g.state = std::clamp(int(std::strtol(text.c_str(), nullptr, 10)), g.minimum,
                                         std::max(g.minimum, g.maximum));
                    break;
                case GadgetKind::Combo:
                    if (g.flags & GfEditable) {
                        g.text = text;
                    } else {
                        // A list that cannot be typed in takes a text only if an item matches it
                        // exactly; the first match is chosen and an unknown text changes nothing.
                        // The widget part below follows the same rule.
                        auto it = std::find(g.items.begin(), g.items.end(), text);
                        if (it != g.items.end()) {
                            g.state = int(it - g.items.begin());
                            g.text = text;
                        }
                    }
                    break;
                case GadgetKind::Panel:
                    // On a panel the text is the title of the current tab, so the item is renamed
                    // along with it.
                    if (g.state >= 0 && g.state < int(g.items.size())) g.items[size_t(g.state)] = text;
                    g.text = text;
                    break;
                case GadgetKind::ListView:
                case GadgetKind::TrackBar:
                case GadgetKind::Progress:
                case GadgetKind::Image:
                case GadgetKind::ScrollArea:
                    break;
                default:
                    g.text = text;
            }
        }))
        return;
    applyGadget(nr, [text](GadgetRec& g, QWidget* w) {
        QString t = qs(text);
        switch (g.kind) {
            case GadgetKind::Text:
                static_cast<QLabel*>(w)->setText(t);
                break;
            case GadgetKind::String:
                static_cast<QLineEdit*>(w)->setText(t);
                break;
            case GadgetKind::Button:
            case GadgetKind::CheckBox:
            case GadgetKind::Option:
                static_cast<QAbstractButton*>(w)->setText(t);
                // Setting the text takes its "&" letter as the button's shortcut again.
                if (g.flags & GfNoAccessKey) static_cast<QAbstractButton*>(w)->setShortcut(QKeySequence());
                break;
            case GadgetKind::Combo: {
                auto* c = static_cast<QComboBox*>(w);
                if (c->isEditable()) {
                    c->setEditText(t);
                    if (c->lineEdit()) c->lineEdit()->setCursorPosition(0);
                } else {
                    int i = c->findText(t, Qt::MatchExactly);
                    if (i >= 0) c->setCurrentIndex(i);
                }
                break;
            }
            case GadgetKind::Spin: {
                auto* s = static_cast<SpinBox*>(w);
                // Ends a text set apart by setSpinText, so that the field follows the value again.
                s->textApart = false;
                s->setValue(int(std::strtol(text.c_str(), nullptr, 10)));
                // Comes after setValue, which rewrites the field with the value and would
                // otherwise replace the given text.
                s->edit()->setText(t);
                break;
            }
            case GadgetKind::Panel: {
                auto* tw = static_cast<QTabWidget*>(w);
                if (tw->currentIndex() >= 0) tw->setTabText(tw->currentIndex(), t);
                break;
            }
            case GadgetKind::Frame:
                static_cast<QGroupBox*>(w)->setTitle(t);
                break;
            case GadgetKind::Editor:
                static_cast<QPlainTextEdit*>(w)->setPlainText(t);
                break;
            default:
                break;
        }
        fitGadget(g, w, -1);
    });
}

// Shows a text in the field that need not match the value; the state stays as it was. It holds
// until setGadgetText or setGadgetState clears textApart.
void setSpinText(int nr, const std::string& text) {
    if (!writeGadget(nr, [&](GadgetRec& g) {
            if (g.kind == GadgetKind::Spin) g.text = text;
        }))
        return;
    applyGadget(nr, [text](GadgetRec& g, QWidget* w) {
        if (g.kind != GadgetKind::Spin) return;
        auto* s = static_cast<SpinBox*>(w);
        ApplyGuard quiet;
        s->textApart = true;
        s->apartText = qs(text);
        s->edit()->setText(s->apartText);
    });
}

std::string gadgetText(int nr) {
    return readGadget(nr, [](GadgetRec& g) {
        // A list's text is the first column of the chosen row, cut from the record's own item, so
        // it is right even before the widget has followed a new state. With no valid row it is
        // empty.
        if (g.kind == GadgetKind::ListView)
            return g.state >= 0 && g.state < int(g.items.size()) ? splitColumns(g.items[size_t(g.state)])[0]
                                                                 : std::string();
        return g.text;
    });
}

int64_t gadgetNumber(int nr) {
    return numberInText(gadgetText(nr));
}

void setGadgetState(int nr, int st) {
    if (!writeGadget(nr, [&](GadgetRec& g) {
            switch (g.kind) {
                case GadgetKind::Spin:
                case GadgetKind::TrackBar:
                case GadgetKind::Progress:
                    g.state = std::clamp(st, g.minimum, std::max(g.minimum, g.maximum));
                    if (g.kind == GadgetKind::Spin) g.text = std::to_string(g.state);
                    break;
                case GadgetKind::Combo:
                case GadgetKind::ListView:
                case GadgetKind::Panel:
                    // With three items 0 to 2 are valid; 3 or any negative number means no choice
                    // and is stored as -1.
                    g.state = st >= 0 && st < int(g.items.size()) ? st : -1;
                    // The text follows the choice. When the choice is taken away, an editable
                    // combo keeps its present text, while a fixed combo or a panel is left with an
                    // empty one.
                    if (g.kind == GadgetKind::Combo || g.kind == GadgetKind::Panel)
                        g.text = g.state >= 0
                                     ? g.items[size_t(g.state)]
                                     : (g.kind == GadgetKind::Combo && (g.flags & GfEditable) ? g.text : "");
                    break;
                case GadgetKind::Button:
                case GadgetKind::CheckBox:
                case GadgetKind::Option:
                    g.state = st ? 1 : 0;
                    break;
                case GadgetKind::Image:
                    g.state = g.imageNr = st;
                    break;
                default:
                    break;
            }
        }))
        return;
    applyGadget(nr, [st](GadgetRec& g, QWidget* w) {
        switch (g.kind) {
            case GadgetKind::Spin: {
                auto* s = static_cast<SpinBox*>(w);
                s->textApart = false;
                s->setValue(st);
                // setValue does nothing when the value is the same already, so the field is
                // written here as well. Otherwise a text left by setSpinText or by typing would
                // stay.
                s->edit()->setText(s->textFromValue(s->value()));
                break;
            }
            case GadgetKind::TrackBar:
                static_cast<QSlider*>(w)->setValue(st);
                break;
            case GadgetKind::Progress:
                // QProgressBar ignores a value outside its range, so it is clamped first: 150 on a
                // bar of 0 to 100 fills the bar.
                static_cast<QProgressBar*>(w)->setValue(std::clamp(st, g.minimum, g.maximum));
                break;
            case GadgetKind::Combo: {
                auto* c = static_cast<QComboBox*>(w);
                c->setCurrentIndex(st >= 0 && st < c->count() ? st : -1);
                break;
            }
            case GadgetKind::ListView: {
                auto* l = static_cast<QTreeWidget*>(w);
                // A row past the end gives a null item, so it clears the choice just as -1 does.
                // Clearing the selection separately makes sure that no row stays marked once there
                // is no current one.
                QTreeWidgetItem* it = st >= 0 ? l->topLevelItem(st) : nullptr;
                l->setCurrentItem(it);
                if (!it)
                    l->clearSelection();
                else
                    l->scrollToItem(it);
                break;
            }
            case GadgetKind::Panel: {
                auto* t = static_cast<QTabWidget*>(w);
                if (st >= 0 && st < t->count()) t->setCurrentIndex(st);
                break;
            }
            case GadgetKind::Button:
            case GadgetKind::CheckBox:
            case GadgetKind::Option:
                static_cast<QAbstractButton*>(w)->setChecked(st != 0);
                break;
            case GadgetKind::Image: {
                auto* v = static_cast<ImageView*>(w);
                v->imageNr = st;
                v->picture = QImage();
                // The view takes the new picture's size; if there is no such picture it keeps the
                // size it had.
                if (imageExists(st)) v->resize(imageWidth(st), imageHeight(st));
                v->update();
                break;
            }
            default:
                break;
        }
    });
}

int gadgetState(int nr) {
    return readGadget(nr, [](GadgetRec& g) { return g.state; });
}

void setGadgetRange(int nr, int minimum, int maximum) {
    if (!writeGadget(nr, [&](GadgetRec& g) {
            g.minimum = minimum;
            g.maximum = maximum;
            // A state outside the new range moves to its nearest end: 80 becomes 50 in a range of
            // 0 to 50.
            g.state = std::clamp(g.state, minimum, std::max(minimum, maximum));
        }))
        return;
    applyGadget(nr, [minimum, maximum](GadgetRec& g, QWidget* w) {
        if (g.kind == GadgetKind::Spin) static_cast<QSpinBox*>(w)->setRange(minimum, maximum);
        if (g.kind == GadgetKind::TrackBar) static_cast<QSlider*>(w)->setRange(minimum, maximum);
        if (g.kind == GadgetKind::Progress) static_cast<QProgressBar*>(w)->setRange(minimum, maximum);
    });
}

void setStringMaxLength(int nr, int maxLength) {
    // A negative length is stored as 0, so stringMaxLength gives back no negative number.
    writeGadgetValue(nr, [maxLength](GadgetRec& g) { g.typingLimit = std::max(0, maxLength); });
    applyGadget(nr, [maxLength](GadgetRec& g, QWidget* w) {
        if (g.kind == GadgetKind::String || g.kind == GadgetKind::Combo) setTypingLimit(w, maxLength);
    });
}

int stringMaxLength(int nr) {
    return readGadget(nr, [](GadgetRec& g) { return g.typingLimit; });
}

// Kept as a property on the widget and not in the record, so there is no getter for it.
void setRefusedCharacters(int nr, const std::string& characters) {
    applyGadget(nr, [characters](GadgetRec&, QWidget* w) {
        w->setProperty(kRefusedCharactersProperty, QString::fromStdString(characters));
    });
}

void setStringReadOnly(int nr, bool readOnly) {
    applyGadget(nr, [readOnly](GadgetRec& g, QWidget* w) {
        if (g.kind == GadgetKind::String) static_cast<QLineEdit*>(w)->setReadOnly(readOnly);
        if (g.kind == GadgetKind::Editor) static_cast<QPlainTextEdit*>(w)->setReadOnly(readOnly);
    });
}

void setListColumnAlignment(int nr, int column, int align) {
    if (column < 0) return;
    applyGadget(nr, [column, align](GadgetRec& g, QWidget* w) {
        if (g.kind != GadgetKind::ListView) return;
        auto* l = static_cast<ListWidget*>(w);
        if (column >= l->columnCount()) return;
        const int a = std::clamp(align, 0, 2);
        // The stored alignments can be fewer than the columns; the gap is filled with 0, which is
        // left. Setting column 3 in a list with one entry grows it to four.
        if (int(l->align.size()) <= column) l->align.resize(size_t(column) + 1, 0);
        l->align[size_t(column)] = a;
        const Qt::Alignment qa = (a == 1   ? Qt::AlignHCenter
                                  : a == 2 ? Qt::AlignRight
                                           : Qt::AlignLeft) |
                                 Qt::AlignVCenter;
        // The rows already in the list carry their own alignment and have to be changed one by
        // one.
        for (int r = 0; r < l->topLevelItemCount(); ++r) l->topLevelItem(r)->setTextAlignment(column, qa);
    });
}

// Returns a sorted copy taken under the lock, so the caller can free gadgets while going through
// it.
std::vector<int> windowGadgets(int nr) {
    std::vector<int> out;
    auto& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    for (auto& [n, g] : s.gadgets)
        if (g->window == nr) out.push_back(n);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<int> openWindows() {
    std::vector<int> out;
    auto& s = state();
    std::lock_guard<std::mutex> l(s.lock);
    for (auto& [n, w] : s.windows) out.push_back(n);
    return out;
}

// Gives null on any thread but the GUI thread, so that no other thread gets hold of a widget. Null
// also comes for an unknown number and for a gadget whose widget is not built yet or already
// deleted.
QWidget* gadgetWidget(int nr) {
    if (!isGuiThread()) return nullptr;
    auto g = findGadget(nr);
    return g ? g->widget.data() : nullptr;
}

}  // namespace plat
