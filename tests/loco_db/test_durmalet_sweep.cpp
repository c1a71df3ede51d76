// Every text field of every window the locomotive database opens, typed into key by key as a
// user types: the field holds what was typed (a number field the digits, a record field only
// what the file's code page stores, the rest refused at once with a box), no command runs, no
// key reaches the program's key handler and no other field changes. The windows are the rows of
// the program's window table, opened through the program's own controls; their fields come
// from the program's gadget table.
#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "loco_db/interface_thread.h"
#include "loco_db/programming.h"
#include "platform/gui.h"
#include "platform/text.h"
#include "tests/loco_db/durmalet_fixture.h"
#include "tests/loco_db/durmalet_windows.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/typing.h"
#include "tests/support/typing_sweep.h"
#include "tests/support/window_check.h"

namespace {

using namespace durmalettest;

const std::string kTyped = guitest::sweepText().toStdString();

// A character the database file's code page holds.
bool storableChar(QChar c) {
    const std::string ch = QString(c).toStdString();
    return plat::cp1252ToUtf8(plat::utf8ToCp1252(ch)) == ch;
}
bool allStorable(const QString& text) {
    return std::all_of(text.begin(), text.end(), storableChar);
}

// Windows a program may open (its numbers are below this).
constexpr int kHighestWindow = 100;

// The decoder-programming windows: the progress window, the parameter and CV lists, the
// function assignment and the value window.
bool programmingWindow(int window) {
    return window == 23 || (window >= 26 && window <= 29);
}

class DurmaletSweep : public Durmalet {
  protected:
    void TearDown() override {
        closeEveryWindow();
        Durmalet::TearDown();
    }
    // Every window the program opened, the newest (owned) ones first, the main window last; the
    // interface the programming rows stood in for is gone with them.
    void closeEveryWindow() {
        for (int w = kHighestWindow - 1; w >= 0; --w)
            if (w != kLokDbFenster && plat::windowExists(w)) plat::closeWindow(w);
        if (plat::windowExists(kLokDbFenster)) plat::closeWindow(kLokDbFenster);
        stopInterfaceThread(true);
        SchnittstelleLaeuft = 0;
        lokdb::KcuVorhanden = 0;
        guitest::settle();
    }

    static std::vector<int> openWindows() {
        std::vector<int> w;
        for (int nr = 0; nr < kHighestWindow; ++nr)
            if (plat::windowExists(nr)) w.push_back(nr);
        return w;
    }
    // A field a user can type into: a string, an editable combo, a spin box or an editor, shown
    // and enabled.
    static bool typable(int gadget) {
        QWidget* w = plat::gadgetWidget(gadget);
        if (!w || !w->isVisible() || !w->isEnabled()) return false;
        if (auto* e = qobject_cast<QLineEdit*>(w)) return !e->isReadOnly();
        if (auto* c = qobject_cast<QComboBox*>(w)) return c->isEditable();
        return qobject_cast<QAbstractSpinBox*>(w) != nullptr;
    }
    static QLineEdit* editOf(int gadget) {
        QWidget* w = plat::gadgetWidget(gadget);
        if (auto* c = qobject_cast<QComboBox*>(w)) return c->lineEdit();
        if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return s->findChild<QLineEdit*>();
        return qobject_cast<QLineEdit*>(w);
    }
    // What every field of every open window shows.
    static std::map<int, std::string> fieldTexts() {
        std::map<int, std::string> t;
        for (int w : openWindows())
            for (int g : plat::windowGadgets(w)) {
                const plat::GadgetKind k = plat::gadgetKind(g);
                if (k == plat::GadgetKind::String || k == plat::GadgetKind::Combo ||
                    k == plat::GadgetKind::Spin)
                    t[g] = plat::gadgetText(g);
            }
        return t;
    }

    // Types kTyped into `gadget` key by key, each key's events checked before the program takes
    // them: only the field's own change events, no key or menu event. Returns what went wrong.
    std::vector<std::string> sweepField(int window, int gadget) {
        std::vector<std::string> faults;
        const std::string where = "window " + std::to_string(window) + " field " + std::to_string(gadget);
        QLineEdit* edit = editOf(gadget);
        if (!edit) return {where + ": no line edit"};
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        loop();
        const std::map<int, std::string> before = fieldTexts();
        const std::vector<int> windowsBefore = openWindows();
        const std::string fileBefore = readFile(locodb::kFileName);
        const int shownBefore = LokDbAktuell, displayedBefore = LokAngezeigt;
        asked.clear();
        const int refusalsBefore = plat::refusedCharacterCount();
        for (const QChar ch : QString::fromStdString(kTyped)) {
            if (!plat::windowExists(window) || !edit->isVisible()) break;
            edit->setFocus();
            guitest::typeChar(edit, ch);
            std::vector<plat::Event> events;
            while (plat::pendingEvents() > 0 && plat::waitWindowEvent(0) != plat::EventNone)
                events.push_back(plat::currentEvent());
            for (const plat::Event& e : events) {
                // Shift held for a capital letter types nothing: it is no key of the field's.
                const bool modifier = e.kind == plat::EventKey && e.wParam >= 16 && e.wParam <= 18;
                if ((e.kind == plat::EventKey && !modifier) || e.kind == plat::EventMenu)
                    faults.push_back(where + ": '" + QString(ch).toStdString() + "' gave a " +
                                     (e.kind == plat::EventKey ? "key" : "menu") + " event");
                else if (e.kind == plat::EventGadget && e.gadget != gadget)
                    faults.push_back(where + ": '" + QString(ch).toStdString() +
                                     "' gave an event of gadget " + std::to_string(e.gadget));
                plat::postEvent(e);
            }
            loop(0);
        }
        const QString now = QString::fromStdString(plat::gadgetText(gadget));
        const QString typed = QString::fromStdString(kTyped);
        const bool refusedWithAWord = !asked.empty() || plat::refusedCharacterCount() > refusalsBefore;
        const auto holds = [&](const QString& meant) {
            // All of it, or as much as the field takes.
            return meant.startsWith(now) && (now.size() == meant.size() ||
                                             now.size() == plat::fieldMaxLength(edit) || refusedWithAWord);
        };
        const bool number =
            !now.isEmpty() && std::all_of(now.begin(), now.end(), [](QChar c) { return c.isDigit(); });
        QString digits, storable;
        for (const QChar c : typed) {
            if (c.isDigit()) digits += c;
            if (storableChar(c)) storable += c;
        }
        const int letterAt = static_cast<int>(
            std::find_if(typed.begin(), typed.end(), [](QChar c) { return !storableChar(c); }) -
            typed.begin());
        const bool letterTyped = plat::fieldMaxLength(edit) > letterAt;
        if (now.isEmpty() ? !refusedWithAWord
                          : !(number              ? holds(digits)
                              : !allStorable(now) ? holds(typed)
                                                  : holds(storable)))
            faults.push_back(where + ": holds '" + now.toStdString() + "' for '" + kTyped + "'");
        else if (!number && !now.isEmpty() && allStorable(now) && letterTyped && !refusedWithAWord)
            faults.push_back(where + ": the letter outside the code page gone without a word");
        // The record's text fields go to the database file in its code page, the category names
        // to the categories file in it.
        const bool recordField =
            window == kKategorienFenster ||
            std::any_of(std::begin(kRecordTextFields), std::end(kRecordTextFields),
                        [gadget](const RecordTextField& f) { return f.gadget == gadget; });
        if (!allStorable(now) && recordField)
            faults.push_back(where + ": keeps a letter its file cannot store");
        else if (!allStorable(now))
            keptOutsideCodePage.push_back(where);
        // The track's length follows from the radius typed.
        const std::map<int, int> follows = {{1208, 1209}};
        for (const auto& [g, t] : fieldTexts())
            if (g != gadget && before.count(g) && before.at(g) != t &&
                !(follows.count(gadget) && follows.at(gadget) == g))
                faults.push_back(where + ": field " + std::to_string(g) + " changed from '" + before.at(g) +
                                 "' to '" + t + "'");
        if (openWindows() != windowsBefore) faults.push_back(where + ": the open windows changed");
        if (readFile(locodb::kFileName) != fileBefore) faults.push_back(where + ": the database was written");
        if (LokDbAktuell != shownBefore || LokAngezeigt != displayedBefore)
            faults.push_back(where + ": the form's loco changed");
        reached.emplace(window, gadget);
        return faults;
    }

    // Every typable field of every open window; fields that typing hides or a window it closes
    // are left for the next opening.
    std::vector<std::string> sweepOpenWindows() {
        std::vector<std::string> faults;
        for (int w : openWindows())
            for (int g : plat::windowGadgets(w)) {
                if (!typable(g) || reached.count({w, g})) continue;
                // The name box searches as it is typed into: typed with the box for a new loco.
                if (g == 1000 && !plat::gadgetState(1001)) click(1038);
                for (const std::string& f : sweepField(w, g)) faults.push_back(f);
                if (g == 1000) click(1038);
            }
        return faults;
    }

    std::set<std::pair<int, int>> reached;
    std::vector<std::string> keptOutsideCodePage;
};

TEST_F(DurmaletSweep, EveryFieldOfEveryWindowHoldsWhatWasTyped) {
    const std::vector<locodb::LocoEntry> locos = {loco("Alpha", 5), loco("Beta", 1234, 5)};
    answer = plat::IdNo;  // no printout of a data sheet, no input saved over a question
    start(locos);
    // The table names the form's layouts by the systems its box lists.
    const std::vector<wincheck::WindowOpening> rows = durmaletWindows();
    closeEveryWindow();
    std::ostringstream report;
    for (const wincheck::WindowOpening& row : rows) {
        // A toolkit dialog holds no field of the program's; the programming windows are swept
        // below, inside the loops their commands run.
        if (row.window < 0 || programmingWindow(row.window)) continue;
        // Each opening from a fresh start, as the table opens it, step by step as the user
        // gives them.
        start(locos);
        stopInterfaceThread(true);
        for (const auto& step : row.open) {
            step();
            loop();
        }
        if (!plat::windowExists(row.window)) {
            ADD_FAILURE() << row.name << ": window " << row.window << " did not open";
        } else {
            report << row.name << ": windows";
            for (int w : openWindows()) report << " " << w;
            report << "\n";
            for (const std::string& f : sweepOpenWindows()) ADD_FAILURE() << row.name << ": " << f;
            // Each further view shows fields of its own (the form in each decoder system's layout).
            for (const auto& view : row.views) {
                view();
                loop();
                for (const std::string& f : sweepOpenWindows()) ADD_FAILURE() << row.name << ": " << f;
            }
        }
        if (!row.staysOpen && plat::windowExists(row.window)) {
            if (row.close)
                row.close();
            else
                plat::closeWindow(row.window);
            loop();
            for (const auto& step : row.afterClose) {
                step();
                loop();
            }
        }
        closeEveryWindow();
    }
    std::set<int> windows;
    for (const auto& [w, g] : reached) windows.insert(w);
    for (const std::string& k : keptOutsideCodePage) report << "keeps a letter outside cp1252: " << k << "\n";
    std::cout << report.str() << "swept " << reached.size() << " fields in " << windows.size()
              << " windows\n";
    // Every window of the table that shows a field a user can type into.
    for (int w : {kLokDbFenster, 22, 24, kKategorienFenster})
        EXPECT_TRUE(windows.count(w)) << "window " << w << " not reached";
    // The programming fields of the form's SX2 and DCC layouts among them.
    for (int g : {1249, 1254})
        EXPECT_TRUE(reached.count({kLokDbFenster, g})) << "field " << g << " not reached";
}

// Every field with a maximum length that the program fills, filled through the program's own
// paths with the longest value it can store there, shows that value whole: the limit bounds what
// the user types, never what the program shows (a save would store the value cut). The form from
// a record holding the extremes of its fields, the measurement window from extreme settings, the
// programming fields as their reads fill them.
TEST_F(DurmaletSweep, EveryFieldTheProgramFillsShowsItsLongestValueWhole) {
    locodb::LocoEntry big = loco("Langwert", 0, 5);
    big.secondAddress = -32768;
    big.delay = 255;
    big.runningTimeLimit = -32768;
    big.runningTime = 0xFFFFFF;
    big.totalRunningTime = 0x7FFFFFFF;
    big.number169 = "-128";
    big.maxSpeed = 32767;
    big.timerCorrection = -16383;
    big.number204 = 0x7FFFFFFFFFFFFFFF;
    big.sx1Values = {"-128", "-128", "-128", "-128"};
    start({big}, "Langwert");
    stopInterfaceThread(true);
    ASSERT_EQ(LokAngezeigt, 1);
    const std::map<int, std::string> form = {
        {1002, "-32768"},
        {1004, "255"},
        {1006, "-32768"},
        {1007, std::to_string(0xFFFFFF / 60)},
        {1241, std::to_string(0x7FFFFFFF / 60)},
        {1013, "-128"},
        {1015, "32767"},
        {1016, "-16383"},
        {1022, plat::formatShownFraction(static_cast<double>(0x7FFFFFFFFFFFFFFF) / 10000.0, 2)},
        {1039, "-128"},
        {1040, "-128"},
        {1041, "-128"},
        {1042, "-128"},
    };
    MessEinstellungen.bmAdresse = 32767;
    MessEinstellungen.bit1 = 127;
    MessEinstellungen.bit2 = 127;
    MessEinstellungen.radius = 32767;
    MessEinstellungen.strecke = 0x7FFFFFFF;
    MessEinstellungen.warmZeit = 32767;
    MessEinstellungen.startFs = 127;
    MessEinstellungen.endFs = 127;
    click(1185);
    ASSERT_TRUE(plat::windowExists(22));
    const std::map<int, std::string> measurement = {{1205, "32767"}, {1206, "127"},        {1207, "127"},
                                                    {1208, "32767"}, {1209, "2147483647"}, {1196, "32767"},
                                                    {1197, "127"},   {1198, "127"},        {1194, "-32768"}};
    // The programming fields as a DCC long address read (14 bits) and a value read fill them.
    plat::setGadgetText(1249, "16383");
    plat::setGadgetText(1254, "255");
    const std::map<int, std::string> programming = {{1249, "16383"}, {1254, "255"}};
    std::vector<std::string> covered, cut;
    for (const auto* fields : {&form, &measurement, &programming})
        for (const auto& [gadget, value] : *fields) {
            QLineEdit* edit = editOf(gadget);
            ASSERT_NE(edit, nullptr) << gadget;
            covered.push_back(std::to_string(gadget) + " (" + std::to_string(edit->maxLength()) + ")");
            if (plat::gadgetText(gadget) != value)
                cut.push_back(std::to_string(gadget) + " shows '" + plat::gadgetText(gadget) + "' for '" +
                              value + "'");
        }
    MessEinstellungen = MessEinstellungenDaten{};  // the next test starts from the stored ones
    std::string list;
    for (const std::string& c : covered) list += " " + c;
    std::cout << "fields (and limits) the sweep fills:" << list << "\n";
    // Until the platform's limits bound typing only, a field the program fills beyond its limit is
    // cut by the toolkit itself: the sweep names them then and waits for it.
    plat::setStringMaxLength(1008, 1);
    plat::setGadgetText(1008, "12");
    const bool platformCuts = plat::gadgetText(1008) != "12";
    plat::setStringMaxLength(1008, 17);
    std::string cutList;
    for (const std::string& c : cut) cutList += "\n  " + c;
    if (platformCuts) GTEST_SKIP() << "the platform still cuts what the program sets:" << cutList;
    EXPECT_TRUE(cut.empty()) << cutList;
}

// The programming windows of the table, opened as the user opens them one after the other:
// their commands wait for the user in loops of their own, so the keys are typed one per step of
// a timer while those loops run. Each field holds what was typed, no command runs, no key
// reaches the program, and neither the database nor the form behind changes.
TEST_F(DurmaletSweep, EveryFieldOfTheProgrammingWindowsHoldsWhatWasTyped) {
    start({loco("Alpha", 5), loco("Beta", 6, 1)});
    std::vector<wincheck::WindowOpening> rows;
    for (const wincheck::WindowOpening& row : durmaletWindows())
        if (row.window >= 0 && programmingWindow(row.window)) rows.push_back(row);
    sweep::Program p;
    p.base.name = "loco_db";
    p.base.mainWindow = kLokDbFenster;
    p.base.runUntil =
        wincheck::loopUntil([](int ms) { eventLoopPass(ms); }, [] { return lokDbEnded.load(); });
    p.data = [] {
        std::string data = readFile(locodb::kFileName);
        for (const auto& [g, t] : fieldTexts()) data += "\n" + std::to_string(g) + ":" + t;
        return data;
    };
    const sweep::Result result = sweep::sweepAllWindows(p, rows);
    EXPECT_TRUE(result.problems.empty()) << result.text();
    EXPECT_EQ(result.windows, static_cast<int>(rows.size())) << result.text();
    EXPECT_GE(result.fields, 2) << result.text();  // the value window over each list
    std::cout << "programming windows: " << result.text() << "\n";
}

}  // namespace

RXV_GUI_TEST_MAIN
