/*
 * Types a text into the editable fields of a program's windows with synthetic keys and notes where
 * a field, the program's data or the set of shown windows ends up otherwise than expected. Sweeper
 * turns the table rows into a queue of small steps, which a timer works off from the front while
 * the program runs its own loop. A window's fields are known only once it is up, so a row queues
 * further steps as it runs. The steps of one field hand values on through members such as before_,
 * data_ and field_ and rely on running in the order queued.
 */
#include "tests/support/typing_sweep.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <deque>
#include <set>

#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "platform/text.h"
#include "platform/utf8_text.h"

namespace sweep {

std::string Result::text() const {
    std::string all = std::to_string(windows) + " windows, " + std::to_string(fields) + " fields";
    for (const std::string& r : reached) all += "\n  swept " + r;
    for (const std::string& p : problems) all += "\n  " + p;
    return all;
}

std::string keptByCodePage(const std::string& typed) {
    return guitest::keptOf(QString::fromStdString(typed)).toStdString();
}

void typeKeys(QWidget* w, const std::string& text) {
    for (const QChar c : QString::fromStdString(text)) guitest::typeChar(w, c);
}

namespace {

// The widget that takes a field's typing: a combo's or spin box's line edit, else the field.
QWidget* typingWidget(int gadget) {
    // Null for a combo that is not editable, which textFields takes as no text field. The line
    // edit of a spin box is searched among its children because QAbstractSpinBox::lineEdit() is
    // protected.
    QWidget* w = plat::gadgetWidget(gadget);
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->isEditable() ? c->lineEdit() : nullptr;
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return s->findChild<QLineEdit*>();
    return w;
}

// A line edit with a validator counts as a number field whatever the validator accepts, so it is
// given kTypedNumber, and the expected text is then neither filtered nor shortened.
bool numberField(int gadget) {
    if (plat::gadgetKind(gadget) == plat::GadgetKind::Spin) return true;
    auto* e = qobject_cast<QLineEdit*>(plat::gadgetWidget(gadget));
    return e && e->validator() != nullptr;
}

// The text fields window `window` shows a user now: editable, enabled and in sight.
std::vector<int> textFields(int window) {
    std::vector<int> fields;
    for (const int g : plat::windowGadgets(window)) {
        const plat::GadgetKind k = plat::gadgetKind(g);
        if (k != plat::GadgetKind::String && k != plat::GadgetKind::Combo && k != plat::GadgetKind::Spin &&
            k != plat::GadgetKind::Editor)
            continue;
        QWidget* w = typingWidget(g);
        // isVisible() is false also while a parent is hidden, so fields on a panel's closed tab
        // are left out here and found when a later view of the row opens that tab.
        if (!w || !w->isVisible() || !w->isEnabled() || !plat::gadgetEnabled(g)) continue;
        if (auto* e = qobject_cast<QLineEdit*>(w); e && e->isReadOnly()) continue;
        fields.push_back(g);
    }
    return fields;
}

std::set<int> shownWindows() {
    std::set<int> shown;
    for (int w = 0; w < 1000; ++w)
        if (QWidget* widget = plat::windowWidget(w); widget && widget->isVisible()) shown.insert(w);
    return shown;
}

// Runs the rows one step per tick of a timer, so that the steps go on while a dialog's own loop
// waits for input.
class Sweeper : public QObject {
  public:
    // Rows with a negative window number are skipped. queueRow copies what it needs from a row,
    // but program_ stays a reference, so the Program must outlive the Sweeper.
    Sweeper(const Program& p, const std::vector<wincheck::WindowOpening>& rows) : program_(p) {
        for (const wincheck::WindowOpening& row : rows)
            if (row.window >= 0) queueRow(row);
        connect(&tick_, &QTimer::timeout, this, [this] { step(); });
        tick_.start(kTickMs);
        clock_.start();
        plat::setEventSeenHook([this](const plat::Event& e) { seen(e); });
    }
    // The hook holds a pointer to this object, so it has to be taken away before the object goes.
    ~Sweeper() override { plat::setEventSeenHook({}); }
    bool finished() const { return steps_.empty(); }
    Result result;

  private:
    static constexpr int kTickMs = 2;
    static constexpr int kStepMs = 20;    // the program handles one step of the user's input
    static constexpr int kOpenMs = 3000;  // a window comes up
    struct Step {
        std::function<bool()> run;  // true when done (polled until then)
        int waitAfterMs = 0;
    };

    void later(std::function<bool()> run, int waitAfterMs = kStepMs) {
        steps_.push_back({std::move(run), waitAfterMs});
    }
    void once(std::function<void()> run, int waitAfterMs = kStepMs) {
        later(
            [run = std::move(run)] {
                run();
                return true;
            },
            waitAfterMs);
    }

    // Collects what typing should not cause, but only while field_ names a field. Gadget events of
    // that field itself are expected, and so are focus events of other gadgets.
    void seen(const plat::Event& e) {
        if (field_ < 0) return;
        // A modifier key alone types nothing: it keeps its window meaning.
        // A system key (one with Alt) is the menus' and the Alt shortcuts', which no handler takes.
        if (e.kind == plat::EventKey && e.wParam != plat::VkControl && e.wParam != plat::VkShift &&
            e.wParam != plat::VkAlt && e.type != plat::WmSysKeyDown && e.type != plat::WmSysKeyUp)
            stray_.push_back("key " + std::to_string(e.wParam) + " reached the program's key handler");
        else if (e.kind == plat::EventMenu)
            stray_.push_back("command " + std::to_string(e.gadget) + " ran");
        else if (e.kind == plat::EventGadget && e.gadget != field_ && e.type != plat::EtLostFocus &&
                 e.type != plat::EtFocus)
            stray_.push_back("gadget " + std::to_string(e.gadget) + " got event " + std::to_string(e.type));
    }

    void queueRow(const wincheck::WindowOpening& row) {
        const std::string name = row.name;
        const int window = row.window;
        for (const auto& open : row.open) once(open);
        later(
            [this, window] {
                QWidget* w = plat::windowWidget(window);
                if (w && w->isVisible()) return true;
                // Zero means that the wait has not begun: the first poll sets the limit, so time
                // spent on earlier rows does not count. A first poll at 5000 ms gives up at 8000
                // ms.
                if (deadline_ == 0) deadline_ = clock_.elapsed() + kOpenMs;
                if (clock_.elapsed() < deadline_) return false;
                result.problems.push_back("window " + std::to_string(window) + " does not open");
                return true;
            },
            40);
        once([this, name, window, row] {
            deadline_ = 0;
            if (!plat::windowExists(window)) return;
            ++result.windows;
            swept_.clear();
            std::deque<Step> rest;
            // once() and later() only append, so the queue is set aside first and put back at the
            // end. With rows A and B, steps_ holds B's steps here; A's fields, views and closing
            // go into the emptied queue, and B's steps follow them.
            std::swap(rest, steps_);
            queueShownFields(name, window);
            // Each further view of the window (a panel's other tab) shows fields of its own.
            for (size_t v = 0; v < row.views.size(); ++v) {
                once(row.views[v]);
                const std::string viewName = name + " (view " + std::to_string(v + 2) + ")";
                once([this, viewName, window] {
                    // The fields of a view can be read only after its step has run, so they are
                    // queued here, ahead of the further views and the closing that already wait.
                    std::deque<Step> after;
                    std::swap(after, steps_);
                    queueShownFields(viewName, window);
                    for (Step& s : after) steps_.push_back(std::move(s));
                });
            }
            if (!row.staysOpen) {
                once(row.close ? row.close : [window] { wincheck::closeBox(window); });
                // This wait has no limit of its own; a window that stays up holds the queue until
                // the limit in sweepAllWindows ends the sweep.
                later([window] {
                    return !plat::windowExists(window) || !plat::windowWidget(window)->isVisible();
                });
                for (const auto& after : row.afterClose) once(after);
            }
            // The window's steps go before the rows after this one.
            for (Step& s : rest) steps_.push_back(std::move(s));
        });
    }

    // Queues the fields window `window` shows now that no earlier view of it showed.
    void queueShownFields(const std::string& name, int window) {
        std::string list;
        for (const int g : textFields(window)) {
            if (!swept_.insert(g).second) continue;
            const std::string why = program_.leftAlone ? program_.leftAlone(g) : std::string();
            list +=
                (list.empty() ? "" : ", ") + std::to_string(g) + (why.empty() ? "" : " (left: " + why + ")");
            if (why.empty()) queueField(name, g);
        }
        result.reached.push_back(name + ": " + (list.empty() ? "no further text field" : list));
    }

    // One field takes a chain of steps: focus, clear, one step per key, an Alt key, the comparison
    // with typing back, and a last check. The steps look the widget up anew by its gadget number,
    // so none keeps a pointer to a widget that was deleted meanwhile.
    void queueField(const std::string& windowName, int gadget) {
        const std::string where = windowName + ", field " + std::to_string(gadget);
        const bool number = numberField(gadget);
        const std::string typed = number ? kTypedNumber : kTypedText;
        once([this, gadget] {
            ++result.fields;
            before_ = plat::gadgetText(gadget);
            // A spin box may show its number in other units ("0,2" for 2): it gets the number back.
            restore_ = plat::gadgetKind(gadget) == plat::GadgetKind::Spin
                           ? std::to_string(plat::gadgetState(gadget))
                           : before_;
            QWidget* w = typingWidget(gadget);
            if (!w) return;
            w->setFocus();
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(4, w->height() / 2));
        });
        once([this, gadget] {
            // Taken after the click, so that what focusing the field changes is not blamed on the
            // keys. field_ is set before the field is cleared, so that seen() watches the clearing
            // keys too.
            data_ = program_.data ? program_.data() : std::string();
            windows_ = shownWindows();
            stray_.clear();
            field_ = gadget;
            if (QWidget* w = typingWidget(gadget)) {
                QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(w, Qt::Key_Delete);
            }
        });
        // One key a step, as a user types.
        for (const QChar c : QString::fromStdString(typed)) {
            const std::string key = QString(c).toStdString();
            once(
                [gadget, key] {
                    if (QWidget* w = typingWidget(gadget)) typeKeys(w, key);
                },
                0);
        }
        // Alt with a letter is a menu key: it types nothing and runs no plain key's command.
        once(
            [gadget] {
                if (QWidget* w = typingWidget(gadget)) {
                    // The event carries the text j, so a field that inserted it despite Alt would
                    // hold one letter too many at the comparison.
                    QTest::sendKeyEvent(QTest::Press, w, Qt::Key_J, QStringLiteral("j"), Qt::AltModifier);
                    QTest::sendKeyEvent(QTest::Release, w, Qt::Key_J, QStringLiteral("j"), Qt::AltModifier);
                }
                if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
            },
            0);
        once([this, gadget, where, typed, number] {
            // The expected text is worked out in the order typing works: refused letters go first,
            // then the length limit cuts the rest. With a limit of 3 and X refused, "aXbc" gives
            // "abc"; cutting first would leave "ab".
            std::string expected = typed;
            if (!number && (!program_.keepsToCodePage || program_.keepsToCodePage(gadget)))
                expected = guitest::keptOf(typingWidget(gadget), QString::fromStdString(typed)).toStdString();
            if (auto* e = qobject_cast<QLineEdit*>(typingWidget(gadget)); e && !number)
                expected = plat::utf8Left(expected, size_t(plat::fieldMaxLength(e)));
            const std::string now = plat::gadgetText(gadget);
            const bool completes = program_.completesFromList && program_.completesFromList(gadget);
            const auto upper = [](const std::string& t) { return QString::fromStdString(t).toUpper(); };
            if (completes ? upper(now) != upper(expected) : now != expected)
                result.problems.push_back(where + " holds \"" + now + "\" after \"" + typed + "\" was typed");
            for (const std::string& s : stray_) result.problems.push_back(where + ": " + s);
            stray_.clear();
            const std::set<int> shown = shownWindows();
            if (shown != windows_) result.problems.push_back(where + ": the windows shown changed");
            // The field gets back what it held, as a user types it.
            if (QWidget* w = typingWidget(gadget)) {
                QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(w, Qt::Key_Delete);
                typeKeys(w, restore_);
            }
        });
        // A step of its own, so that the program gets time to handle the retyped text before its
        // data is compared. Setting field_ to -1 ends the watch in seen().
        once([this, gadget, where] {
            field_ = -1;
            if (program_.data && program_.data() != data_)
                result.problems.push_back(where + ": the program's data changed");
            if (plat::gadgetText(gadget) != restore_)
                result.problems.push_back(where + ": does not take back its text \"" + before_ + "\"");
        });
    }

    void step() {
        // busy_ stops a tick that arrives while a step is still running, through an event loop
        // inside it, from starting the next step.
        if (busy_ || steps_.empty() || clock_.elapsed() < waitUntil_) return;
        busy_ = true;
        // The step leaves the queue before it runs because it may swap or extend steps_ itself.
        // One that is not done goes back to the front, so the order holds.
        Step s = steps_.front();
        steps_.pop_front();
        if (s.run()) {
            waitUntil_ = clock_.elapsed() + s.waitAfterMs;
        } else {
            steps_.push_front(s);
            waitUntil_ = clock_.elapsed() + kTickMs;
        }
        busy_ = false;
    }

    const Program& program_;
    std::deque<Step> steps_;
    QTimer tick_;
    QElapsedTimer clock_;
    qint64 waitUntil_ = 0, deadline_ = 0;
    bool busy_ = false;
    int field_ = -1;
    std::string before_, restore_, data_;
    std::set<int> windows_;
    std::set<int> swept_;  // the fields of the window swept so far
    std::vector<std::string> stray_;
};

}  // namespace

Result sweepAllWindows(const Program& program, const std::vector<wincheck::WindowOpening>& rows) {
    Sweeper sweeper(program, rows);
    // One limit in milliseconds for the whole table. When it runs out, what was found so far is
    // still returned, with one more problem line.
    const int limit = 120000;
    if (!program.base.runUntil([&] { return sweeper.finished(); }, limit))
        sweeper.result.problems.push_back("the sweep did not finish within " + std::to_string(limit / 1000) +
                                          " s");
    return sweeper.result;
}

}  // namespace sweep
