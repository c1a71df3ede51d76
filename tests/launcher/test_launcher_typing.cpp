// Typing into every text field of every launcher window a user can open: each window of the
// launcher's window table is opened as a user opens it, and every editable field it holds (line,
// number, spin, editable combo, editor) is typed into key by key, with the launcher's loop (or
// the backup window's own) running between the keys. The field then holds exactly what was typed
// (a number field the number), no key reached a key handler, no shortcut or command fired, no
// other gadget changed, no box came up, no program started and no window opened or closed.
#include <QElapsedTimer>
#include <QTimer>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>

#include "common/language.h"
#include "platform/gui_test_access.h"
#include "tests/launcher/launcher_test_install.h"
#include "tests/launcher/launcher_windows.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/typing.h"
#include "tests/support/window_check.h"

using launchertest::LauncherTest;

namespace {

// The sweep's string, and every letter of the launcher's start keys (S F E G L M T D X) in
// either case.
const QString kTyped = guitest::sweepText() + QStringLiteral(" SfEgLmTdX sFeGlMtDx");

// The editable field behind gadget `nr`, or null when it takes no typing.
QWidget* editableField(int nr) {
    QWidget* w = plat::gadgetWidget(nr);
    if (!w || !plat::gadgetEnabled(nr)) return nullptr;
    switch (plat::gadgetKind(nr)) {
        case plat::GadgetKind::String:
        case plat::GadgetKind::Spin:
        case plat::GadgetKind::Editor:
            return w->property("readOnly").toBool() ? nullptr : w;
        case plat::GadgetKind::Combo: {
            auto* c = qobject_cast<QComboBox*>(w);
            return c && c->isEditable() ? w : nullptr;
        }
        default:
            return nullptr;
    }
}

// What a user types into the field: a number field gets a number it takes (within its range and
// length), every other field the whole string. A spin's number starts with a zero, and with a
// minus where it takes one: the field passes through "", "-" and "-0" on the way.
QString typedFor(QWidget* w) {
    if (auto* s = qobject_cast<QSpinBox*>(w)) {
        const QString sign = s->minimum() < 0 ? QStringLiteral("-") : QString();
        for (int v : {12, 7, 1})
            if (v >= s->minimum() && v <= s->maximum() && (sign.isEmpty() || -v >= s->minimum()))
                return sign + QStringLiteral("0") + QString::number(v);
        return QString::number(s->maximum());
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        QString t = e->validator() ? QStringLiteral("4271") : kTyped;
        if (plat::fieldMaxLength(e) < t.size()) t.truncate(plat::fieldMaxLength(e));
        return t;
    }
    return kTyped;
}

// Brings up the tab of every tab panel the field lies in, as a user clicks it.
void showTabsOf(QWidget* field, int window) {
    std::vector<std::pair<int, int>> tabs;  // panel gadget, tab
    for (QWidget* w = field; w && w->parentWidget(); w = w->parentWidget()) {
        auto* panel = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget());
        const int index = panel ? panel->indexOf(w) : -1;
        if (index < 0) continue;
        for (int nr : plat::windowGadgets(window))
            if (plat::gadgetWidget(nr) == panel) tabs.push_back({nr, index});
    }
    for (auto it = tabs.rbegin(); it != tabs.rend(); ++it)
        if (plat::gadgetState(it->first) != it->second) wincheck::chooseTab(it->first, it->second);
}

std::string describe(const plat::Event& e) {
    std::ostringstream o;
    o << "kind " << e.kind << " window " << e.window << " gadget " << e.gadget << " type " << e.type << " w "
      << e.wParam;
    return o.str();
}

// Goes through the rows from timer ticks, so that whichever loop runs (the launcher's, or a
// window's own) handles the user's input between the steps.
class Sweep : public QObject {
  public:
    Sweep(std::vector<wincheck::WindowOpening> rows, std::function<std::string()> programState)
        : rows_(std::move(rows)), state_(std::move(programState)) {
        connect(&tick_, &QTimer::timeout, this, [this] { step(); });
        tick_.start(1);
        clock_.start();
    }
    bool finished() const { return row_ >= rows_.size(); }
    std::vector<std::string> problems;
    int windows = 0, fields = 0;

  private:
    enum class Phase { Open, WaitUp, Fields, Type, Judge, Close, WaitClosed };
    const wincheck::WindowOpening& row() const { return rows_[row_]; }
    void problem(const std::string& p) { problems.push_back(row().name + ": " + p); }
    void waitFor(Phase p, int ms) {
        phase_ = p;
        due_ = clock_.elapsed() + ms;
    }
    bool due() const { return clock_.elapsed() >= due_; }
    std::set<int> openWindows() const {
        std::set<int> open;
        for (int w = 0; w < 100; ++w)
            if (plat::windowExists(w)) open.insert(w);
        return open;
    }
    void nextRow() {
        ++row_;
        step_ = 0;
        phase_ = Phase::Open;
        due_ = 0;
        if (finished()) tick_.stop();
    }
    // Takes every event the last key made off the queue, notes what should not be there, and
    // puts them back in their order for the loop.
    void lookAtEvents() {
        std::vector<plat::Event> queued;
        while (plat::pendingEvents() > 0 && plat::windowEvent() != plat::EventNone)
            queued.push_back(plat::currentEvent());
        for (const plat::Event& e : queued) {
            const bool ownChange = e.kind == plat::EventGadget && e.gadget == gadgets_[field_];
            const bool activation = e.kind == plat::EventActivateWindow;
            // Shift held for a capital letter types nothing: it is no key of the field's.
            const bool modifier = e.kind == plat::EventKey && e.wParam >= 16 && e.wParam <= 18;
            if (!ownChange && !activation && !modifier) stray_.push_back(describe(e));
            plat::postEvent(e);
        }
    }
    void beginField() {
        QWidget* w = editableField(gadgets_[field_]);
        if (!w) {
            ++field_;
            return;
        }
        showTabsOf(w, row().window);
        target_ = w;
        typed_ = typedFor(w);
        stray_.clear();
        before_ = state_();
        windowsBefore_ = openWindows();
        refusalsBefore_ = plat::refusedCharacterCount();
        target_->window()->activateWindow();
        QTest::mouseClick(target_, Qt::LeftButton, Qt::NoModifier, QPoint(4, target_->height() / 2));
        target_->setFocus();
        QTest::keyClick(target_, Qt::Key_A, Qt::ControlModifier);
        lookAtEvents();
        stray_.clear();  // the click and the selection are the user's way into the field
        key_ = 0;
        waitFor(Phase::Type, 0);
    }
    // One key as the keyboard gives it.
    void typeKey() {
        guitest::typeChar(target_, typed_.at(key_++));
        lookAtEvents();
        if (key_ < typed_.size())
            waitFor(Phase::Type, 0);
        else
            waitFor(Phase::Judge, 30);
    }
    void judge() {
        const int nr = gadgets_[field_];
        ++fields;
        const std::string name = "field " + std::to_string(nr);
        const std::string shown = plat::gadgetText(nr);
        const std::string kept = guitest::keptOf(typed_).toStdString();
        if (shown != kept) problem(name + " holds \"" + shown + "\" for \"" + kept + "\"");
        // Each character the preference files cannot store is refused as it is typed, with a word.
        const int refused = plat::refusedCharacterCount() - refusalsBefore_;
        const int unstorable = int(typed_.size() - guitest::keptOf(typed_).size());
        if (refused != unstorable)
            problem(name + ": " + std::to_string(refused) + " refusals for " + std::to_string(unstorable) +
                    " characters no file stores");
        if (unstorable > 0 && !QToolTip::text().startsWith(QString::fromStdString(refusalWord_) + " \""))
            problem(name + ": the refusal says \"" + QToolTip::text().toStdString() + "\"");
        if (!stray_.empty())
            problem(name + ": the typing made " + std::to_string(stray_.size()) + " events, the first " +
                    stray_[0]);
        if (const std::string after = state_(); after != before_)
            problem(name + ": the launcher changed: " + before_ + " -> " + after);
        if (openWindows() != windowsBefore_) problem(name + ": windows opened or closed");
        ++field_;
        phase_ = Phase::Fields;
    }
    void step() {
        if (busy_ || finished()) return;
        busy_ = true;
        switch (phase_) {
            case Phase::Open:
                // One of the user's steps, then the program handles it.
                if (row().window < 0) {
                    nextRow();  // a box: no fields
                } else if (!due()) {
                } else if (step_ < row().open.size()) {
                    row().open[step_++]();
                    waitFor(Phase::Open, 150);
                } else {
                    waitFor(Phase::WaitUp, 10000);
                }
                break;
            case Phase::WaitUp:
                if (QWidget* w = plat::windowWidget(row().window); w && w->isVisible()) {
                    ++windows;
                    gadgets_ = plat::windowGadgets(row().window);
                    field_ = 0;
                    phase_ = Phase::Fields;
                } else if (due()) {
                    problem("does not open");
                    nextRow();
                }
                break;
            case Phase::Fields:
                if (field_ < gadgets_.size())
                    beginField();
                else if (row().staysOpen)
                    nextRow();
                else
                    phase_ = Phase::Close;
                break;
            case Phase::Type:
                if (due()) typeKey();
                break;
            case Phase::Judge:
                if (due()) judge();
                break;
            case Phase::Close:
                if (row().close)
                    row().close();
                else
                    wincheck::closeBox(row().window);
                waitFor(Phase::WaitClosed, 10000);
                break;
            case Phase::WaitClosed:
                if (!plat::windowExists(row().window)) {
                    nextRow();
                } else if (due()) {
                    problem("does not close");
                    nextRow();
                }
                break;
        }
        busy_ = false;
    }

    std::vector<wincheck::WindowOpening> rows_;
    std::function<std::string()> state_;
    QTimer tick_;
    QElapsedTimer clock_;
    qint64 due_ = 0;
    size_t row_ = 0, step_ = 0;
    Phase phase_ = Phase::Open;
    bool busy_ = false;
    std::vector<int> gadgets_;
    size_t field_ = 0;
    QWidget* target_ = nullptr;
    QString typed_;
    int key_ = 0;
    std::vector<std::string> stray_;
    std::string before_;
    std::set<int> windowsBefore_;
    int refusalsBefore_ = 0;
    const std::string refusalWord_ = settingsLanguageText(kRefusedCharacterText);
};

class LauncherTyping : public LauncherTest {};

TEST_F(LauncherTyping, EveryFieldOfEveryWindowHoldsWhatWasTypedAndNothingElseHappens) {
    for (const char* p :
         {"Ostravel.obx", "Cadelvin.obx", "Elvorant.obx", "Brendamor.obx", "Durmalet.obx", "Gantrivo.obx"})
        launchertest::writeRecordingProgram(p);
    ASSERT_TRUE(start());
    handleQueued();
    // What a command would change: the launcher's end, a program started, a box shown, the
    // language, the help or a web page opened.
    const auto state = [this] {
        std::ostringstream o;
        o << "ended " << launcherEnded.load() << ", started " << std::filesystem::exists("started.log")
          << ", boxes " << calls_.size() << ", language " << int(Sprache) << ", help " << helpOpened_.size()
          << ", pages " << desktopOpened_.size();
        return o.str();
    };
    ASSERT_FALSE(settingsLanguageText(kRefusedCharacterText).empty());  // the word a refusal shows
    Sweep sweep(launcherwindows::rows(), state);
    QElapsedTimer t;
    t.start();
    while (!sweep.finished() && t.elapsed() < 60000 && !launcherEnded.load()) launcherLoopStep(5);
    EXPECT_TRUE(sweep.finished());
    EXPECT_FALSE(launcherEnded.load());
    // The settings window's fields and the backup window's log at least.
    EXPECT_GE(sweep.windows, 2);
    EXPECT_GE(sweep.fields, 20);
    std::string all;
    for (const std::string& p : sweep.problems) all += "\n  " + p;
    EXPECT_TRUE(sweep.problems.empty()) << all;
    std::cout << sweep.windows << " windows, " << sweep.fields << " fields typed into\n";
}

}  // namespace

RXV_GUI_TEST_MAIN
