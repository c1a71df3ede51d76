// Random sequences of a user's work in the timetable editor, against a plain model of the
// sequences: typing into cells (values right and wrong, new actions, letters over a filled row),
// Ctrl+L, Ctrl+X, Ctrl+C, Ctrl+V, Ctrl+Backspace (also at the last place of a sequence), undo,
// range copies and moves (also near action 2999), sequences copied and imported, sequences cleared
// and named, the loco name replaced, printing, the loco categories, other timetables opened and old
// ones imported, language switches, the search, save and reopen. Every step goes through the
// editor's own keys, menus, tool bar and dialogs, one event at a time. After each step the grid and
// the fields show the model and the editor holds it; undo gives back the sequence as it was before
// the last step that kept it, or changes nothing; a save read back gives the model again; and every
// list, combo and title of the open windows (read from the screen) is shown by a view.
#include <QElapsedTimer>
#include <QTest>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "common/language.h"
#include "common/shared_preferences.h"
#include "common/views.h"
#include "editors/diagram_window.h"
#include "layout/operation_state.h"
#include "layout/timetable_commands.h"
#include "platform/files.h"
#include "platform/gui_test_access.h"
#include "platform/paths.h"
#include "platform/printing.h"
#include "platform/text.h"
#include "platform/utf8_text.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/sequences.h"
#include "tests/support/typing_sweep.h"
#include "tests/support/view_coverage.h"
#include "tests/timetable_editor/editor_settle.h"
#include "tests/timetable_editor/timetable_editor_windows.h"
#include "timetable_editor/action_grid.h"
#include "timetable_editor/commands.h"
#include "timetable_editor/dialog_loop.h"
#include "timetable_editor/editor_preferences.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/frame.h"
#include "timetable_editor/timetable_io.h"

RXV_GUI_TEST_MAIN

namespace {

// ---- The commands the sequences enter ---------------------------------------------------------

// A command as the command table defines it (the German built-in table, checked at start).
struct Spec {
    char g, c;  // letters; c 0: the comment
    int nr;
    int lo1 = 0, hi1 = -1;  // hi1 < lo1: no parameter 1
    const char* label1 = "";
    int type2 = 0;  // 2 a loco (a choice list), 11 a free text
    int lo3 = 0, hi3 = -1;
    bool optional3 = false;
    const char* label3 = "";
    bool branches = false;
    bool sequenceDefault = false;  // value 1 starts as the sequence's number
};
const Spec kSpecs[] = {
    {'G', 'N', 23, 1, 2999, "Akt"},
    {'G', 'U', 24, 1, 2999, "Akt"},
    {'F', 'S', 21, 1, 255, "Flg"},
    {'Z', 'P', 101, 1, 255, "Zlr", 0, 0, -1, false, "", false, true},
    {'I', 'A', 27, 1, 255, "Tmr", 0, 0, 3600, false, "Sek", false, true},
    {'T', 'K', 72, 1, 255, "Flg", 0, 0, -1, false, "", true},
    {'L', 'F', 35, 0, 127, "FS", 2, 1, 254, true, "Verz"},
    {'L', 'L', 38, 0, -1, "", 2},
    {'B', 'A', 5, 1, 800, "Blk", 2, 0, -1, false, "", true},
    {'D', 'R', 139, 0, -1, "", 11},
    {'M', 'S', 47},
    {'K', 0, 31},
};
constexpr int kSpecCount = int(sizeof(kSpecs) / sizeof(kSpecs[0]));
const std::vector<std::string> kLocos = {"V 200", "BR 218", "E 94", "Lok 7"};
const std::vector<std::string> kWords = {"Gleis", "Halt", "weiter", "langsam", "Pause", ""};

// Group names and command texts of the two languages, as the editor's command table has them.
std::map<int, std::map<int, std::string>> groupNames;             // language -> letter -> name
std::map<int, std::map<std::pair<int, int>, std::string>> texts;  // language -> letters -> text

// ---- The model --------------------------------------------------------------------------------

// One action as the grid and the file carry it (labels are the command's and are not followed).
struct Act {
    int b1 = 0, b2 = 0, nr = 0;
    std::string gruppe, text, w1, w2, w3, kommentar;
    int ja = 0, nein = 0;
    bool operator==(const Act& o) const {
        return std::tie(b1, b2, nr, gruppe, text, w1, w2, w3, kommentar, ja, nein) ==
               std::tie(o.b1, o.b2, o.nr, o.gruppe, o.text, o.w1, o.w2, o.w3, o.kommentar, o.ja, o.nein);
    }
    bool operator!=(const Act& o) const { return !(*this == o); }
};
std::ostream& operator<<(std::ostream& os, const Act& a) {
    return os << char(a.b1 ? a.b1 : '-') << char(a.b2 ? a.b2 : '-') << a.nr << " [" << a.gruppe << "|"
              << a.text << "|" << a.w1 << "|" << a.w2 << "|" << a.w3 << "|" << a.ja << "|" << a.nein << "|"
              << a.kommentar << "]";
}
using Seq = std::map<int, Act>;  // action number (0 = the sequence's loco and name) -> action

struct Model {
    std::map<int, Seq> seqs;  // sequences that hold an action
    int shown = 1;
    int language = 1;
    std::string lastLoco;  // LetzterLokname
    Act clipboard;
    bool undo = false;
    int undoSeq = 0, undoEntry = -1;
    Seq undoBefore;
    std::string file;
    // The loco category file the database program writes (none: missing) and window 64.
    std::optional<std::vector<std::string>> categories;
    bool categoriesOpen = false;
};

const Spec* specOf(const Act& a) {
    for (const Spec& s : kSpecs)
        if (s.g == a.b1 && s.c == a.b2) return &s;
    return nullptr;
}
const Spec& specAt(int i) {
    return kSpecs[i];
}

int64_t num(const std::string& s) {
    return plat::parseIntPrefix(s);
}
bool wholeNumber(const std::string& text) {
    const std::string t = plat::trimBlanks(text);
    const size_t d = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
    return d < t.size() && t.find_first_not_of("0123456789", d) == std::string::npos;
}
std::string noCommas(std::string s) {
    std::replace(s.begin(), s.end(), ',', ' ');
    return s;
}
bool value1Fits(const Spec& s, const std::string& v) {
    if (!v.empty() && v[0] == '=') return true;
    return wholeNumber(v) && num(v) >= s.lo1 && num(v) <= s.hi1;
}
bool value3Fits(const Spec& s, const std::string& v) {
    if (plat::trimBlanks(v).empty()) return s.optional3;
    return wholeNumber(v) && num(v) >= s.lo3 && num(v) <= s.hi3;
}
bool targetFits(int t) {
    return t >= 1 && t <= 2999;
}
// An action the row check passes as it is: moving through its cells changes nothing.
bool complete(const Act& a) {
    if (a.b1 == 'K') return true;
    const Spec* s = specOf(a);
    if (!s || a.gruppe.empty() || a.text.empty()) return false;
    if (s->hi1 >= s->lo1 && !value1Fits(*s, a.w1)) return false;
    if (s->type2 && plat::trimBlanks(a.w2).empty()) return false;
    if (s->hi3 >= s->lo3 && !value3Fits(*s, a.w3)) return false;
    if (s->branches && (!targetFits(a.ja) || !targetFits(a.nein))) return false;
    return true;
}
std::string label1Of(const Act& a) {
    const Spec* s = specOf(a);
    return s && !a.w1.empty() ? s->label1 : "";
}
std::string label2Of(const Act& a) {
    const Spec* s = specOf(a);
    return s && s->type2 == 2 && !a.w2.empty() ? "Lok" : "";
}

std::string headLoco(const Model& m, int s) {
    auto it = m.seqs.find(s);
    if (it == m.seqs.end()) return "";
    auto h = it->second.find(0);
    return h == it->second.end() ? "" : h->second.gruppe;
}
int lastAction(const Model& m) {
    int last = 0;
    for (const auto& [s, seq] : m.seqs)
        if (!seq.empty()) last = std::max(last, seq.rbegin()->first);
    return last;
}
std::string headName(const Model& m, int s) {
    auto it = m.seqs.find(s);
    if (it == m.seqs.end()) return "";
    auto h = it->second.find(0);
    return h == it->second.end() ? "" : h->second.text;
}
// The rows of window 64 for the category file: the number (after two blanks) and the name.
std::vector<std::string> categoryRows(const Model& m) {
    std::vector<std::string> rows;
    for (const std::string& line : m.categories ? *m.categories : std::vector<std::string>{}) {
        const size_t comma = line.find(',');
        const std::string rest = comma == std::string::npos ? "" : line.substr(comma + 1);
        rows.push_back("  " + line.substr(0, comma) + "\n" + rest.substr(0, rest.find(',')));
    }
    return rows;
}
int lastActionShown(const Model& m) {
    const auto it = m.seqs.find(m.shown);
    return it == m.seqs.end() || it->second.empty() ? 0 : it->second.rbegin()->first;
}
void tidy(Model& m) {
    for (auto it = m.seqs.begin(); it != m.seqs.end();)
        it = it->second.empty() ? m.seqs.erase(it) : std::next(it);
}

// Undo keeps sequence `s` before a step that changes it.
void keep(Model& m, int s) {
    m.undo = true;
    m.undoSeq = s;
    m.undoEntry = -1;
    auto it = m.seqs.find(s);
    m.undoBefore = it == m.seqs.end() ? Seq{} : it->second;
}
// A change of action `n` of the shown sequence as it is entered.
void keepFor(Model& m, int n) {
    if (m.undo && m.undoSeq == m.shown && m.undoEntry == n) return;
    keep(m, m.shown);
    m.undoEntry = n;
}
void forget(Model& m) {
    m.undo = false;
    m.undoSeq = 0;
    m.undoEntry = -1;
    m.undoBefore.clear();
}
// What a showing of the sequence leaves: the loco of its action 0 as the last loco.
void shown(Model& m) {
    m.lastLoco = headLoco(m, m.shown);
}

// Undo puts the shown sequence back as it stood before the step that kept it.
void undo(Model& m) {
    if (!m.undo || m.undoSeq != m.shown) return;
    if (m.undoBefore.empty())
        m.seqs.erase(m.shown);
    else
        m.seqs[m.shown] = m.undoBefore;
    forget(m);
    shown(m);
}

// Jumps at or after action c move by delta: JA, NEIN and the action a go-to names.
void shiftJumps(Seq& seq, int c, int delta) {
    for (auto& [n, a] : seq) {
        if (a.ja >= c) a.ja += delta;
        if (a.nein >= c) a.nein += delta;
        const int64_t g = num(a.w1);
        if (a.b1 == 'G' && !a.w1.empty() && g >= c && g < 1000000000) a.w1 = std::to_string(g + delta);
    }
}
void openGap(Seq& seq, int c) {
    Seq out;
    for (auto& [n, a] : seq) out[n >= c && n >= 1 ? n + 1 : n] = a;
    seq = out;
    shiftJumps(seq, c, 1);
}
void closeGap(Seq& seq, int c) {
    seq.erase(c);
    Seq out;
    for (auto& [n, a] : seq) out[n > c ? n - 1 : n] = a;
    seq = out;
    shiftJumps(seq, c, -1);
}

// ---- Timetable files as the editor writes them ----------------------------------------------

std::string pad(int v, int width) {
    std::string s = std::to_string(v);
    return std::string(s.size() < size_t(width) ? size_t(width) - s.size() : 0, ' ') + s;
}
std::vector<std::string> timetableLines(const std::map<int, Seq>& seqs, int shownSeq) {
    std::vector<std::string> lines;
    for (const auto& [s, seq] : seqs)
        for (const auto& [n, a] : seq) {
            const Spec* sp = specOf(a);
            const std::string l3 = sp && !a.w3.empty() ? sp->label3 : "";
            lines.push_back(pad(s, 2) + ", " + pad(n, 5) + ",," + a.gruppe + "," + a.text + "," +
                            label1Of(a) + "," + a.w1 + "," + label2Of(a) + "," + a.w2 + "," + l3 + "," +
                            a.w3 + "," + std::to_string(a.ja) + "," + std::to_string(a.nein) + "," +
                            a.kommentar + "," + std::to_string(a.nr) + ",0,");
        }
    lines.push_back("; " + std::to_string(shownSeq) + ", 0");
    return lines;
}

// A random action of the subset, complete, its texts in `language`.
rc::Gen<Act> genAct(int language, int number) {
    return rc::gen::exec([language, number] {
        const Spec& s = specAt(*rc::gen::inRange(0, kSpecCount));
        Act a;
        a.b1 = s.g;
        a.b2 = s.c;
        a.nr = s.nr;
        a.gruppe = *rc::gen::element(groupNames[language][s.g], std::string(1, s.g));
        a.text = s.c ? texts[language][{s.g, s.c}] : std::string();
        if (s.hi1 >= s.lo1)
            a.w1 = s.g == 'B' && *rc::gen::arbitrary<bool>()
                       ? "=G1"
                       : std::to_string(*rc::gen::inRange(s.lo1, std::min(s.hi1, 40) + 1));
        if (s.type2 == 2) a.w2 = *rc::gen::elementOf(kLocos);
        if (s.type2 == 11) a.w2 = *rc::gen::elementOf(std::vector<std::string>{"Achtung", "Zug kommt"});
        if (s.hi3 >= s.lo3 && !(s.optional3 && *rc::gen::arbitrary<bool>()))
            a.w3 = std::to_string(*rc::gen::inRange(s.lo3, s.lo3 + 20));
        if (s.branches) {
            a.ja = *rc::gen::inRange(1, 30);
            a.nein = *rc::gen::inRange(1, 30);
        }
        a.kommentar = *rc::gen::elementOf(kWords);
        (void)number;
        return a;
    });
}

// A small timetable: sequences 1 to 3, actions 1 to 12, some with action 0.
rc::Gen<std::map<int, Seq>> genTimetable(int language) {
    return rc::gen::exec([language] {
        std::map<int, Seq> seqs;
        for (int s = 1; s <= 3; ++s) {
            if (!*rc::gen::inRange(0, 4)) continue;
            Seq seq;
            for (int n = 1; n <= 12; ++n)
                if (*rc::gen::inRange(0, 3) == 0) seq[n] = *genAct(language, n);
            // Now and then actions at the end of the sequence, up to its last place.
            if (*rc::gen::inRange(0, 3) != 0)
                for (int n = 2996; n <= 2999; ++n)
                    if (n == 2999 || *rc::gen::arbitrary<bool>()) seq[n] = *genAct(language, n);
            if (*rc::gen::inRange(0, 3)) {
                Act head;
                head.gruppe = *rc::gen::elementOf(kLocos);
                head.text = *rc::gen::elementOf(std::vector<std::string>{"Pendel", "Rangieren", ""});
                seq[0] = head;
            }
            if (!seq.empty()) seqs[s] = seq;
        }
        return seqs;
    });
}

// ---- The editor under test ----------------------------------------------------------------------

struct Editor {
    int message = plat::IdYes;       // the answer to Yes/No questions
    std::string path;                // the file requesters' answer ("" cancels)
    std::string input;               // the input requester's answer
    std::vector<std::string> asked;  // titles of the messages and questions shown
    int files = 0;                   // timetable files written for the sequences
};

std::string folder;

// The gadgets of the main window a user cannot press; a fresh start's are held back whatever
// was done and in whatever language.
std::vector<int> heldBackGadgets() {
    std::vector<int> gadgets;
    for (const int g : plat::windowGadgets(kEditorWindow))
        if (!plat::gadgetEnabled(g)) gadgets.push_back(g);
    return gadgets;
}
std::vector<int> heldBackAtStart;

// The editor's loop until nothing is queued for it (by condition, never by time).
void pump() {
    settleEditor();
}
QWidget* focused() {
    QWidget* w = plat::editGridList(kActionGrid)->window()->focusWidget();
    return w ? w : plat::editGridList(kActionGrid);
}
// The main window made the active one, as a click into it makes it under a window manager (a
// test's click does not): typing there then stays there.
void activateMainWindow() {
    QWidget* main = plat::windowWidget(kEditorWindow);
    if (QApplication::activeWindow() == main) return;
    main->activateWindow();
    RC_ASSERT(QTest::qWaitForWindowActive(main));
    pump();
}
void press(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(focused(), Qt::Key(qtKey), mods);
    pump();
}
// Characters typed one by one where the keyboard is.
void type(const std::string& text) {
    for (const QChar c : QString::fromStdString(text)) {
        QTest::keyClicks(focused(), QString(c));
        pump();
    }
}
void click(int row, int column) {
    activateMainWindow();
    EingabeGitterZelleZeigenPr(kActionGrid, row, column);
    QTest::mouseClick(plat::editGridViewport(kActionGrid), Qt::LeftButton, Qt::NoModifier,
                      plat::editGridCellRect(kActionGrid, row, column).center());
    pump();
}
// Into the cell's editor, all its text chosen, as a click and Ctrl+A there do.
void editCell(int row, int column) {
    click(row, column);
    QWidget* e = plat::editGridEditor(kActionGrid);
    RC_ASSERT(bool(e));
    QTest::mouseClick(e, Qt::LeftButton);
    pump();
    press(Qt::Key_A, Qt::ControlModifier);
}
void menu(int nr) {
    plat::menuItemAction(kEditorMenu, nr)->trigger();
    pump();
}
void tool(int nr) {
    plat::toolBarAction(kEditorToolBar, nr)->trigger();
    pump();
}
// Steps for a dialog's own loop, each run when the dialog waits with nothing of the step before
// left to handle; nothing once the dialog has closed (a later dialog's steps replace them).
// Each time a dialog waits, the views of the windows beside it show what showing them anew
// would show, and every list, combo and title on screen (the dialog's too) is a view's; the first
// one that is not so is noted here.
std::string staleWhileADialogWaits;
// A title that shows no table: a text of the editor's language file.
bool fixedTitle(const std::string& title) {
    return viewcheck::isTextOf(title, {{TextTabelle, kTextCount}, {MenueTextTabelle, kMenuTextCount}});
}
// The first list, combo or title of an open window that no view shows, "" when none.
std::string unviewed() {
    const std::vector<std::string> lines = viewcheck::unviewed(fixedTitle);
    return lines.empty() ? "" : lines.front();
}
// The windows the sequences had open, read from the screen at every event the editor took.
std::set<int> windowsSeen;
void inDialog(int window, std::vector<std::function<void()>> steps) {
    // While a modal dialog waits the user drags the main window aside, which the window system
    // allows: its move is the main loop's to handle once the dialog has closed.
    if (window != 56)
        steps.insert(steps.begin(), [] {
            QWidget* main = plat::windowWidget(kEditorWindow);
            main->move(main->pos() + QPoint(main->x() % 2 ? -7 : 7, 5));
        });
    auto left = std::make_shared<std::deque<std::function<void()>>>(steps.begin(), steps.end());
    dialogWaitingHook = [window, left](int waiting) {
        if (waiting != window || left->empty()) return;
        const std::vector<std::string> stale = views::differences();
        if (!stale.empty() && staleWhileADialogWaits.empty())
            staleWhileADialogWaits = "a view does not follow its data: " + stale.front();
        if (const std::string u = unviewed(); !u.empty() && staleWhileADialogWaits.empty())
            staleWhileADialogWaits = "no view shows it: " + u;
        const std::function<void()> step = left->front();
        left->pop_front();
        step();
    };
}
// Keys typed into a field the program has filled, as a user does: a click into it, Ctrl+A over
// what it holds, then the text one key at a time.
QWidget* typingWidget(int gadget) {
    QWidget* w = plat::gadgetWidget(gadget);
    if (auto* c = qobject_cast<QComboBox*>(w)) w = c->lineEdit();
    if (auto* sp = qobject_cast<QAbstractSpinBox*>(w)) w = sp->findChild<QLineEdit*>();
    return w;
}
std::function<void()> typeOver(int gadget, std::string text) {
    return [gadget, text] {
        QWidget* w = typingWidget(gadget);
        RC_ASSERT(w != nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        RC_ASSERT(plat::activeGadget() == gadget);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        if (text.empty()) QTest::keyClick(w, Qt::Key_Delete);
        sweep::typeKeys(w, text);
    };
}
std::function<void()> clickGadget(int nr) {
    return [nr] { QTest::mouseClick(plat::gadgetWidget(nr), Qt::LeftButton); };
}
// The fields typed over one after another (the program filled them when the dialog opened).
std::function<void()> fill(std::vector<std::pair<int, std::string>> fields) {
    return [fields] {
        for (const auto& [g, t] : fields) typeOver(g, t)();
    };
}
std::function<void()> tick(int nr, bool on) {
    return [nr, on] {
        if (plat::gadgetState(nr) != (on ? 1 : 0)) QTest::mouseClick(plat::gadgetWidget(nr), Qt::LeftButton);
    };
}

Editor& editor() {
    static Editor* e = nullptr;
    if (e) return *e;
    e = new Editor;
    std::string tmpl = "/tmp/cadelvin_sequences_XXXXXX";
    folder = mkdtemp(tmpl.data());
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::current_path("/", ignored);
        std::filesystem::remove_all(folder, ignored);
    });
    std::filesystem::copy(std::string(RXV_SOURCE_DIR) + "/data", folder,
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(std::string(RXV_SOURCE_DIR) + "/tests/fixtures/diagram_edge_cases.bws",
                               folder + "/Stellwerk/Andere.bws");
    std::filesystem::current_path(folder);
    plat::setBaseFolder(folder);
    resetSharedPreferences();
    Sprache = 1;
    editorPreferences = TimetableEditorPreferences{};
    fahrplanLauncherStart = [] {};
    plat::setEventSeenHook([](const plat::Event&) {
        for (const int w : plat::openWindows()) windowsSeen.insert(w);
    });
    plat::setRequesterAnswerHook([](const plat::RequesterCall& c) {
        Editor& ed = *e;
        plat::RequesterAnswer a;
        if (c.kind == plat::RequesterKind::Message) {
            ed.asked.push_back(c.title);
            a.code = ed.message;
        } else if (c.kind == plat::RequesterKind::Input) {
            a.code = ed.input.empty() ? plat::IdCancel : plat::IdOk;
            a.text = ed.input;
        } else {
            a.code = ed.path.empty() ? plat::IdCancel : plat::IdOk;
            a.text = ed.path;
        }
        return a;
    });
    setEditorLanguageFileNames();
    createOperationStateTables();
    clearTimetable();
    if (!fahrplanStartUp()) throw std::runtime_error("the editor does not start");
    pump();
    heldBackAtStart = heldBackGadgets();
    for (int language : {2, 1}) {
        FahrplanSpracheWechselnPr(language);
        for (const Spec& s : kSpecs) {
            groupNames[language][s.g] = KommandoTabelle.cell(s.g, 0, KommandoSpalteGruppenName);
            if (s.c) texts[language][{s.g, s.c}] = KommandoTabelle.cell(s.g, s.c, KommandoSpalteText);
        }
    }
    return *e;
}

Act actFromRecord(const FahrplanAktionDaten& r) {
    Act a;
    a.b1 = r.buchstabe1;
    a.b2 = r.buchstabe2;
    a.nr = r.kommando;
    a.gruppe = r.gruppe;
    a.text = r.kommandoText;
    a.w1 = r.wert1Text;
    a.w2 = r.parameterWert2;
    a.w3 = r.wert3;
    a.kommentar = r.kommentar;
    a.ja = r.ja;
    a.nein = r.nein;
    return a;
}

// The grid shows the shown sequence of the model, the editor holds every sequence of it, and
// nothing is left half done (a dialog open, a return cell pending).
void checkEditor(const Model& m) {
    RC_ASSERT(GewaehlteSequenz == m.shown);
    // Where the main window stands is what the preferences will keep.
    RC_ASSERT(editorPreferences.x == plat::windowX(kEditorWindow));
    RC_ASSERT(editorPreferences.y == plat::windowY(kEditorWindow));
    RC_ASSERT(!plat::windowExists(54));
    RC_ASSERT(!plat::windowExists(55));
    RC_ASSERT(!plat::windowExists(56));
    RC_ASSERT(AktionsGitterFehlerZeile == -1);
    for (int s = 0; s < kTimetableIndexSequences; ++s) {
        const auto it = m.seqs.find(s);
        for (int n = 0; n < kTimetableIndexActions; ++n) {
            const FahrplanAktionDaten* r = timetableAction(s, n);
            const bool modelled = it != m.seqs.end() && it->second.count(n);
            if (!r && !modelled) continue;
            RC_ASSERT(bool(r));
            RC_ASSERT(modelled);
            const Act have = actFromRecord(*r), want = it->second.at(n);
            if (have != want) {
                std::ostringstream os;
                os << "sequence " << s << " action " << n << ": holds " << have << ", model " << want;
                RC_FAIL(os.str());
            }
        }
    }
    // The chooser's list names every sequence as the timetable does now.
    RC_ASSERT(plat::countGadgetItems(kSequenceChooser) == kEditorSequences);
    for (int s = 1; s <= kEditorSequences; ++s) {
        const auto seq = m.seqs.find(s);
        const bool named = seq != m.seqs.end() && seq->second.count(0);
        const std::string item =
            plat::zeroPad(s, 2) + "  " + (named ? seq->second.at(0).text : std::string());
        if (plat::gadgetItemText(kSequenceChooser, s - 1) != item)
            RC_FAIL("chooser row " + std::to_string(s) + " shows '" +
                    plat::gadgetItemText(kSequenceChooser, s - 1) + "', the timetable '" + item + "'");
    }
    const auto it = m.seqs.find(m.shown);
    const Seq empty;
    const Seq& seq = it == m.seqs.end() ? empty : it->second;
    const auto target = [](int t) { return t >= 1 ? std::to_string(t) : std::string(); };
    for (int row = 0; row < kActionCount; ++row) {
        const auto a = seq.find(row + 1);
        const Act none;
        const Act& want = a == seq.end() ? none : a->second;
        const auto cellIs = [row](int column, const std::string& text) {
            const std::string shown = plat::editGridText(kActionGrid, row, column);
            if (shown != text) {
                std::ostringstream os;
                os << "row " << row << " column " << column << " shows '" << shown << "', model '" << text
                   << "'";
                RC_FAIL(os.str());
            }
        };
        cellIs(3, want.gruppe);
        if (row > 80) continue;
        cellIs(4, want.text);
        cellIs(6, want.w1);
        cellIs(8, want.w2);
        cellIs(10, want.w3);
        cellIs(11, target(want.ja));
        cellIs(12, target(want.nein));
        cellIs(13, want.kommentar);
    }
    RC_ASSERT(LetzterLokname == m.lastLoco);
    // The fields of the main window show the sequence, its row, its loco and the language.
    const auto fieldIs = [](const char* field, int gadget, const std::string& want) {
        if (plat::gadgetText(gadget) != want)
            RC_FAIL(std::string(field) + " shows '" + plat::gadgetText(gadget) + "', the editor '" + want +
                    "'");
    };
    fieldIs("spin", kSequenceSpin, std::to_string(m.shown));
    const bool headed = m.seqs.count(m.shown) && m.seqs.at(m.shown).count(0);
    fieldIs("chooser", kSequenceChooser,
            plat::zeroPad(m.shown, 2) + (headed ? "  " + headName(m, m.shown) : ""));
    fieldIs("loco chooser", kLocoChooser, m.lastLoco);
    fieldIs("action number", kActionNumber, std::to_string(plat::editGridRow(kActionGrid) + 1));
    for (int l = 1; l <= 2; ++l) RC_ASSERT(plat::menuItemState(kEditorMenu, 7 + l) == (l == m.language));
    // Window 64 lists the categories the file holds now.
    RC_ASSERT(plat::windowExists(kLocoCategoryWindow) == m.categoriesOpen);
    if (m.categoriesOpen) {
        const std::vector<std::string> want = categoryRows(m);
        RC_ASSERT(plat::countGadgetItems(982) == int(want.size()));
        for (size_t i = 0; i < want.size(); ++i)
            RC_ASSERT(plat::gadgetItemText(982, int(i), 0) + "\n" + plat::gadgetItemText(982, int(i), 1) ==
                      want[i]);
    }
    RC_ASSERT(heldBackGadgets() == heldBackAtStart);
    // The jump-target display is on only while a step turns it on, and "do not show again" turns
    // it off with the window.
    RC_ASSERT(editorPreferences.sprungzielAnzeige == 0);
    RC_ASSERT(!plat::windowExists(kJumpTargetWindow));
}

// A timetable file written for the sequences, opened through menu 0 (the file requester).
std::string writeTimetable(Editor& e, const std::map<int, Seq>& seqs, int shownSeq) {
    const std::string name = "Fahrplan/Seq" + std::to_string(++e.files) + ".fp3";
    RC_ASSERT(plat::writeLines(name, timetableLines(seqs, shownSeq)) == plat::FileStatus::Ok);
    return name;
}
void openTimetable(Editor& e, const std::string& name) {
    e.message = plat::IdYes;  // unsaved changes may go
    e.path = name;
    menu(0);
    e.path.clear();
}

using Command = rc::state::Command<Model, Editor>;

// Runs `perform` on the editor and checks it against the model after the command.
void runChecked(const Command& c, const Model& m0, Editor& e, const std::function<void()>& perform) {
    Model want = m0;
    c.apply(want);
    e.asked.clear();
    const bool trace = qEnvironmentVariableIsSet("RXV_SEQUENCE_TRACE");
    std::ostringstream shown;
    c.show(shown);
    QElapsedTimer t;
    t.start();
    try {
        staleWhileADialogWaits.clear();
        perform();
        pump();
        dialogWaitingHook = {};
        if (!staleWhileADialogWaits.empty()) RC_FAIL("while a dialog waited: " + staleWhileADialogWaits);
        checkEditor(want);
        // Every open view shows what showing it anew would show.
        const std::vector<std::string> stale = views::differences();
        if (!stale.empty()) RC_FAIL("a view does not follow its data: " + stale.front());
        if (const std::string u = unviewed(); !u.empty()) RC_FAIL("no view shows it: " + u);
    } catch (const rc::detail::CaseResult& r) {
        // Said at once, also where a failure does not come back when its sequence is played again.
        if (r.type == rc::detail::CaseResult::Type::Failure)
            fprintf(stderr, "      failed:  %s: %s\n", shown.str().c_str(), r.description.c_str());
        throw;
    } catch (...) {
        fprintf(stderr, "      failed:  %s\n", shown.str().c_str());
        throw;
    }
    if (trace) fprintf(stderr, "%5lld  %s\n", qint64(t.elapsed()), shown.str().c_str());
}

// ---- Steps ------------------------------------------------------------------------------------

// A row of the shown sequence: one with an action or any of the first rows.
int genRow(const Model& m, bool withAction) {
    std::vector<int> rows;
    const auto it = m.seqs.find(m.shown);
    if (it != m.seqs.end())
        for (const auto& [n, a] : it->second)
            if (n >= 1) rows.push_back(n - 1);
    if (withAction) {
        RC_PRE(!rows.empty());
        return *rc::gen::elementOf(rows);
    }
    // Now and then one of the last rows, up to the last place of the sequence.
    return *rc::gen::weightedOneOf<int>(
        {{3, rc::gen::inRange(0, 20)},
         {3, rows.empty() ? rc::gen::inRange(0, 20) : rc::gen::elementOf(rows)},
         {1, rc::gen::inRange(kActionCount - 5, kActionCount)}});
}
const Act* actionAtRow(const Model& m, int row) {
    const auto it = m.seqs.find(m.shown);
    if (it == m.seqs.end()) return nullptr;
    const auto a = it->second.find(row + 1);
    return a == it->second.end() ? nullptr : &a->second;
}
Seq& shownSeq(Model& m) {
    return m.seqs[m.shown];
}

// A gap or a paste is refused while the sequence holds its last place, 2999: nothing would move
// beyond it.
bool lastPlaceTaken(const Model& m) {
    return lastActionShown(m) == 2999;
}

struct InsertGap : Command {
    int row;
    explicit InsertGap(const Model& m) : row(genRow(m, false)) {}
    void checkPreconditions(const Model& m) const override {
        RC_PRE(lastActionShown(m) < 70 || lastPlaceTaken(m));
    }
    void apply(Model& m) const override {
        if (lastPlaceTaken(m)) return;
        keep(m, m.shown);
        openGap(shownSeq(m), row + 1);
        tidy(m);
        shown(m);
    }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] {
            click(row, 3);
            press(Qt::Key_L, Qt::ControlModifier);
            RC_ASSERT(e.asked.empty() != lastPlaceTaken(m));
        });
    }
    void show(std::ostream& os) const override { os << "Ctrl+L on row " << row; }
};

struct Cut : Command {
    int row;
    explicit Cut(const Model& m) : row(genRow(m, false)) {}
    void apply(Model& m) const override {
        if (const Act* a = actionAtRow(m, row)) m.clipboard = *a;
        keep(m, m.shown);
        closeGap(shownSeq(m), row + 1);
        tidy(m);
        shown(m);
    }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] {
            click(row, 3);
            press(Qt::Key_X, Qt::ControlModifier);
        });
    }
    void show(std::ostream& os) const override { os << "Ctrl+X on row " << row; }
};

struct Copy : Command {
    int row;
    explicit Copy(const Model& m) : row(genRow(m, true)) {}
    void apply(Model& m) const override {
        if (const Act* a = actionAtRow(m, row)) m.clipboard = *a;
    }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] {
            click(row, 3);
            press(Qt::Key_C, Qt::ControlModifier);
        });
    }
    void show(std::ostream& os) const override { os << "Ctrl+C on row " << row; }
};

struct Paste : Command {
    int row;
    explicit Paste(const Model& m) : row(genRow(m, false)) {}
    void checkPreconditions(const Model& m) const override {
        RC_PRE(lastActionShown(m) < 70 || lastPlaceTaken(m));
    }
    void apply(Model& m) const override {
        if (lastPlaceTaken(m)) return;
        keep(m, m.shown);
        openGap(shownSeq(m), row + 1);
        shownSeq(m)[row + 1] = m.clipboard;
        shown(m);
    }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] {
            click(row, 3);
            press(Qt::Key_V, Qt::ControlModifier);
            RC_ASSERT(e.asked.empty() != lastPlaceTaken(m));
        });
    }
    void show(std::ostream& os) const override { os << "Ctrl+V on row " << row; }
};

struct Remove : Command {
    int row;
    explicit Remove(const Model& m) : row(genRow(m, true)) {}
    void checkPreconditions(const Model& m) const override { RC_PRE(bool(actionAtRow(m, row))); }
    void apply(Model& m) const override {
        keep(m, m.shown);
        shownSeq(m).erase(row + 1);
        tidy(m);
    }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] {
            click(row, 3);
            press(Qt::Key_Backspace, Qt::ControlModifier);
        });
    }
    void show(std::ostream& os) const override { os << "Ctrl+Backspace on row " << row; }
};

struct Undo : Command {
    enum By { Tool, CtrlZ, CtrlZWhereTheKeyboardRests } by;
    explicit Undo(const Model&) : by(*rc::gen::element(Tool, CtrlZ, CtrlZWhereTheKeyboardRests)) {}
    void apply(Model& m) const override { undo(m); }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] {
            // Ctrl+Z is the list's undo where the keyboard rests in the grid off a cell's text
            // (after Return, say); in a text field it is the field's own, so a click comes first.
            const QWidget* list = plat::editGridList(kActionGrid);
            QWidget* f = focused();
            const bool onList = f == list || (list->isAncestorOf(f) && !qobject_cast<QLineEdit*>(f));
            if (by != CtrlZWhereTheKeyboardRests || !onList) click(0, 3);
            if (by == Tool)
                tool(607);
            else
                press(Qt::Key_Z, Qt::ControlModifier);
        });
    }
    void show(std::ostream& os) const override {
        os << "undo by "
           << (by == Tool    ? "tool button"
               : by == CtrlZ ? "Ctrl+Z"
                             : "Ctrl+Z where the keyboard is");
    }
};

// A value typed into a cell of an action entered before, right or wrong, and taken by Tab,
// Enter or a click on the row's group.
struct TypeValue : Command {
    int row, column, commit;
    std::string text;
    explicit TypeValue(const Model& m) {
        row = genRow(m, true);
        const Act* a = actionAtRow(m, row);
        RC_PRE(bool(a && complete(*a)));
        const Spec* s = specOf(*a);
        std::vector<int> columns{13};
        if (s && s->hi1 >= s->lo1) columns.push_back(6);
        if (s && s->type2 == 11) columns.push_back(8);
        if (s && s->hi3 >= s->lo3) columns.push_back(10);
        if (s && s->branches) columns.insert(columns.end(), {11, 12});
        column = *rc::gen::elementOf(columns);
        commit = *rc::gen::inRange(0, 3);
        const std::string number = std::to_string(*rc::gen::inRange(0, 40));
        switch (column) {
            case 6:
                text = *rc::gen::elementOf(
                    std::vector<std::string>{number, number + "eile", "=G2", "=A,B", "", "x", "99999"});
                break;
            case 10:
                text = *rc::gen::elementOf(std::vector<std::string>{number, number + "s", "", "4000"});
                break;
            case 11:
            case 12:
                text = *rc::gen::elementOf(
                    std::vector<std::string>{number, "0" + number, number + "x", "3000", " "});
                break;
            case 8:  // the spoken text, which must not be empty
                text = *rc::gen::elementOf(std::vector<std::string>{"neu", "mit, Komma", "Halt 2"});
                break;
            default:
                text = *rc::gen::elementOf(std::vector<std::string>{"neu", "mit, Komma", "", "Halt 2"});
                break;
        }
    }
    void checkPreconditions(const Model& m) const override {
        const Act* a = actionAtRow(m, row);
        RC_PRE(bool(a && complete(*a)));
        const Spec* s = specOf(*a);
        const bool used =
            column == 13 || (s && ((column == 6 && s->hi1 >= s->lo1) || (column == 8 && s->type2 == 11) ||
                                   (column == 10 && s->hi3 >= s->lo3) || (column >= 11 && s->branches)));
        RC_PRE(used);
    }
    // The value the commit stores, or nothing when it is refused; whether a message shows.
    bool result(const Act& a, std::string& stored, bool& message) const {
        const Spec* s = specOf(a);
        message = false;
        switch (column) {
            case 6:
                if (!value1Fits(*s, text)) return message = true, false;
                stored = noCommas(text);
                message = stored != text;
                return true;
            case 8:
                stored = noCommas(text);
                message = stored != text;
                return true;
            case 10:
                if (!value3Fits(*s, text)) return message = true, false;
                stored = text;
                return true;
            case 11:
            case 12:
                if (!wholeNumber(text) || !targetFits(int(num(text)))) return message = true, false;
                stored = std::to_string(num(text));
                return true;
            default:
                stored = noCommas(text);
                message = stored != text;
                return true;
        }
    }
    void apply(Model& m) const override {
        Act a = *actionAtRow(m, row);
        std::string stored;
        bool message;
        if (!result(a, stored, message)) return;
        switch (column) {
            case 6:
                a.w1 = stored;
                break;
            case 8:
                a.w2 = stored;
                break;
            case 10:
                a.w3 = stored;
                break;
            case 11:
                a.ja = int(num(stored));
                break;
            case 12:
                a.nein = int(num(stored));
                break;
            default:
                a.kommentar = stored;
                break;
        }
        if (a == *actionAtRow(m, row)) return;
        keepFor(m, row + 1);
        shownSeq(m)[row + 1] = a;
    }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] {
            editCell(row, column);
            if (text.empty())
                press(Qt::Key_Delete);
            else
                type(text);
            if (commit == 0) press(Qt::Key_Tab);
            if (commit == 1) press(Qt::Key_Return);
            click(row, 3);
            std::string stored;
            bool message;
            result(*actionAtRow(m, row), stored, message);
            RC_ASSERT(e.asked.empty() != message);
            click(row == 79 ? 78 : 79, 3);
        });
    }
    void show(std::ostream& os) const override {
        os << "type '" << text << "' into row " << row << " column " << column << " and "
           << (commit == 0   ? "Tab"
               : commit == 1 ? "Enter"
                             : "click");
    }
};

// The values a new command is entered with, column by column; empty keeps what the cell shows.
struct Entry {
    int spec = 0;
    std::string v1, v3, ja, nein, comment, w2;  // w2: the free text of "DR"
};
// An entry of a command that `allowed` accepts and that can be entered in the shown sequence (a
// loco command takes the sequence's loco, "LL" the last loco).
rc::Gen<Entry> genEntry(const Model& m, const std::function<bool(const Spec&)>& allowed) {
    std::vector<int> specs;
    for (int i = 0; i < kSpecCount; ++i) {
        const Spec& s = kSpecs[i];
        const bool ll = s.g == 'L' && s.c == 'L';
        if (!allowed(s) || (s.type2 == 2 && !ll && headLoco(m, m.shown).empty()) ||
            (ll && m.lastLoco.empty()))
            continue;
        specs.push_back(i);
    }
    RC_PRE(!specs.empty());
    return rc::gen::exec([specs] {
        Entry en;
        en.spec = *rc::gen::elementOf(specs);
        const Spec& s = kSpecs[en.spec];
        if (s.hi1 >= s.lo1 && (!s.sequenceDefault || *rc::gen::arbitrary<bool>()))
            en.v1 = std::to_string(*rc::gen::inRange(std::max(s.lo1, 1), std::min(s.hi1, 30) + 1));
        if (s.hi3 >= s.lo3 && (!s.optional3 || *rc::gen::arbitrary<bool>()))
            en.v3 = std::to_string(*rc::gen::inRange(std::max(s.lo3, 1), s.lo3 + 30));
        if (s.branches && *rc::gen::arbitrary<bool>()) en.ja = std::to_string(*rc::gen::inRange(1, 30));
        if (s.branches && *rc::gen::arbitrary<bool>()) en.nein = std::to_string(*rc::gen::inRange(1, 30));
        if (s.type2 == 11) en.w2 = *rc::gen::elementOf(std::vector<std::string>{"Achtung", "Zug, Gleis 2"});
        en.comment = *rc::gen::elementOf(kWords);
        return en;
    });
}
// The entry can still be entered in the model as it is now.
bool enterable(const Model& m, const Entry& en) {
    const Spec& s = kSpecs[en.spec];
    const bool ll = s.g == 'L' && s.c == 'L';
    return !(s.type2 == 2 && !ll && headLoco(m, m.shown).empty()) && !(ll && m.lastLoco.empty());
}
// The action `en` makes of `a` (its group and comment kept) in row `row`.
Act entered(const Model& m, Act a, int row, const Entry& en) {
    const Spec& s = kSpecs[en.spec];
    a.b1 = s.g;
    a.b2 = s.c;
    a.nr = s.nr;
    a.text = s.c ? texts[m.language][{s.g, s.c}] : "";
    a.w1 = en.v1.empty() && s.sequenceDefault ? std::to_string(m.shown) : en.v1;
    a.w2 = s.type2 == 11 ? noCommas(en.w2) : "";
    if (s.type2 == 2)
        a.w2 = s.g == 'L' && s.c == 'L' ? m.lastLoco
                                        : plat::trimBlanks(plat::utf8Left(headLoco(m, m.shown), 10));
    a.w3 = en.v3;
    a.ja = s.branches ? (en.ja.empty() ? row + 2 : int(num(en.ja))) : 0;
    a.nein = s.branches ? (en.nein.empty() ? row + 1 : int(num(en.nein))) : 0;
    if (!en.comment.empty()) a.kommentar = en.comment;
    return a;
}
// Types the command's letter (with `letter`) and its values column by column, then leaves the row.
// Confirmed by a click on another row, or by Return in the comment, which leaves the keyboard
// in the grid on the next row.
void typeEntry(const Entry& en, int row, bool letter, bool byReturn = false) {
    const Spec& s = kSpecs[en.spec];
    if (letter && s.c) press(Qt::Key_A + (s.c - 'A'));
    const auto value = [](const std::string& v) {
        if (v.empty()) return;
        press(Qt::Key_A, Qt::ControlModifier);
        type(v);
    };
    const auto next = [] { press(Qt::Key_Tab); };
    if (s.hi1 >= s.lo1) {
        value(en.v1);
        next();
    }
    if (s.type2 == 11) {
        value(en.w2);
        next();
    } else if (s.type2 == 2) {
        next();
    }
    if (s.hi3 >= s.lo3) {
        value(en.v3);
        next();
    }
    if (s.branches) {
        value(en.ja);
        next();
        value(en.nein);
        next();
    }
    RC_ASSERT(EingabeGitterSpalteHolenPr(kActionGrid) == 13);
    value(en.comment);
    if (byReturn)
        press(Qt::Key_Return);
    else
        click(row == 79 ? 78 : 79, 3);
}
// The messages an entry shows: a comma in the spoken text becomes a blank.
size_t entryMessages(const Entry& en) {
    return en.w2.find(',') != std::string::npos ? 1 : 0;
}

// A new action typed into an empty row: its group letter, its command letter and its values.
struct TypeNewAction : Command {
    int row;
    Entry en;
    bool byReturn = *rc::gen::arbitrary<bool>();
    // Ctrl+Z right after Return, where Return leaves the keyboard.
    bool undoAtOnce = *rc::gen::weightedElement<bool>({{1, false}, {2, true}});
    explicit TypeNewAction(const Model& m)
        : row(*rc::gen::inRange(0, 25)), en(*genEntry(m, [](const Spec&) { return true; })) {}
    void checkPreconditions(const Model& m) const override {
        RC_PRE(!bool(actionAtRow(m, row)));
        RC_PRE(enterable(m, en));
    }
    void apply(Model& m) const override {
        keepFor(m, row + 1);
        Act a;
        a.gruppe = groupNames[m.language][kSpecs[en.spec].g];
        shownSeq(m)[row + 1] = entered(m, a, row, en);
        if (byReturn && undoAtOnce) undo(m);
    }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] {
            click(row, 3);
            press(Qt::Key_A + (kSpecs[en.spec].g - 'A'));
            typeEntry(en, row, true, byReturn);
            RC_ASSERT(e.asked.size() == entryMessages(en));
            if (byReturn && undoAtOnce) press(Qt::Key_Z, Qt::ControlModifier);
        });
    }
    void show(std::ostream& os) const override {
        os << "type " << kSpecs[en.spec].g << char(kSpecs[en.spec].c ? kSpecs[en.spec].c : ' ') << " '"
           << en.v1 << "' '" << en.w2 << "' '" << en.v3 << "' '" << en.ja << "' '" << en.nein << "' '"
           << en.comment << "' into the empty row " << row
           << (byReturn ? (undoAtOnce ? ", Return, Ctrl+Z" : ", Return") : ", a click");
    }
};

// A letter typed over a row entered before: the question; No keeps the row, Yes lets the letter
// replace its group (column 3) or command (column 4), and the new command is entered.
struct TypeOver : Command {
    int row;
    bool groupColumn, yes;
    Entry en;
    static bool replaces(const Act& a, const Spec& s, bool groupColumn) {
        return groupColumn ? s.g != a.b1 : (s.g == a.b1 && s.c != a.b2 && s.c != 0);
    }
    explicit TypeOver(const Model& m) : row(genRow(m, true)) {
        const Act* a = actionAtRow(m, row);
        RC_PRE(bool(a && complete(*a) && a->b1 != 'K'));
        groupColumn = *rc::gen::arbitrary<bool>();
        yes = *rc::gen::arbitrary<bool>();
        const bool g = groupColumn;
        const Act old = *a;
        en = *genEntry(m, [old, g](const Spec& s) { return replaces(old, s, g); });
    }
    void checkPreconditions(const Model& m) const override {
        const Act* a = actionAtRow(m, row);
        RC_PRE(bool(a && complete(*a) && a->b1 != 'K'));
        RC_PRE(replaces(*a, kSpecs[en.spec], groupColumn));
        RC_PRE(enterable(m, en));
    }
    void apply(Model& m) const override {
        if (!yes) return;
        keepFor(m, row + 1);
        Act a = *actionAtRow(m, row);
        if (groupColumn) a.gruppe = groupNames[m.language][kSpecs[en.spec].g];
        shownSeq(m)[row + 1] = entered(m, a, row, en);
    }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] {
            const Spec& s = kSpecs[en.spec];
            e.message = yes ? plat::IdYes : plat::IdNo;
            click(row, groupColumn ? 3 : 4);
            press(Qt::Key_A + ((groupColumn ? s.g : s.c) - 'A'));
            RC_ASSERT(e.asked.size() == 1u);
            e.message = plat::IdYes;
            if (!yes) {
                click(row == 79 ? 78 : 79, 3);
                return;
            }
            // The group letter is followed by the command's; the command letter chose it already.
            typeEntry(en, row, groupColumn);
            RC_ASSERT(e.asked.size() == 1u + entryMessages(en));
        });
    }
    void show(std::ostream& os) const override {
        os << "type " << (groupColumn ? kSpecs[en.spec].g : kSpecs[en.spec].c) << " over row " << row
           << " in column " << (groupColumn ? 3 : 4) << ", answer " << (yes ? "Yes" : "No") << ", then "
           << kSpecs[en.spec].g << char(kSpecs[en.spec].c ? kSpecs[en.spec].c : ' ') << " '" << en.v1 << "' '"
           << en.w2 << "' '" << en.v3 << "' '" << en.ja << "' '" << en.nein << "' '" << en.comment << "'";
    }
};

// Another sequence chosen by typing its number into chooser 438, digit by digit.
struct ChooseSequence : Command {
    int sequence;
    bool twoDigits;
    // Mostly the sequences the timetables hold; sometimes one of two digits.
    explicit ChooseSequence(const Model&)
        : sequence(*rc::gen::oneOf(rc::gen::inRange(1, 5), rc::gen::inRange(10, 100))),
          twoDigits(sequence >= 10 || *rc::gen::arbitrary<bool>()) {}
    void apply(Model& m) const override {
        if (m.shown == sequence) return;
        m.shown = sequence;
        shown(m);
    }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] {
            auto* chooser = qobject_cast<QComboBox*>(plat::gadgetWidget(kSequenceChooser));
            RC_ASSERT(bool(chooser));
            activateMainWindow();
            QTest::mouseClick(chooser->lineEdit(), Qt::LeftButton);
            pump();
            press(Qt::Key_A, Qt::ControlModifier);
            press(Qt::Key_Delete);
            type((twoDigits && sequence < 10 ? "0" : "") + std::to_string(sequence));
            click(0, 3);
        });
    }
    void show(std::ostream& os) const override {
        os << "choose sequence " << (twoDigits && sequence < 10 ? "0" : "") << sequence;
    }
};

// Digits typed into spin 437 one by one: each text the spin holds on the way that names a
// sequence shows it ("100" shows 10 at its second digit; its third is refused as typed). Gives
// the text the spin holds after the last digit.
std::string typeIntoSpin(Model& m, const std::string& text) {
    std::string field;
    for (const char c : text) {
        field += c;
        const int n = int(num(field));
        if (n > kEditorSequences) {
            field = std::to_string(m.shown);
        } else if (n >= 1 && n != m.shown) {
            m.shown = n;
            shown(m);
            field = std::to_string(n);
        }
    }
    return field;
}

// Random text typed into a random text field of the main window: the chooser takes letters and
// digits that choose no sequence, the spin a number on its way (an empty or leading-zero entry
// among them). The field holds what was typed, less the letters the timetable file cannot hold,
// and nothing else changes until the spin's number shows its sequence.
struct TypeIntoField : Command {
    bool spin = *rc::gen::arbitrary<bool>();
    std::string text =
        spin ? *rc::gen::element<std::string>("", "0", "00", "05", "07", "7", "12", "100", "3")
             : *rc::gen::element<std::string>("x", "Ab", "L\xC5\x81", "\xC3\x84\xC3\x9F ", "y\xCE\xA9") +
                   *rc::gen::element<std::string>("", "z\xC5\xBA", "09", " !?", "\xCE\xA9");
    void apply(Model& m) const override {
        if (spin) typeIntoSpin(m, text);
    }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] {
            const int gadget = spin ? kSequenceSpin : kSequenceChooser;
            QWidget* w = plat::gadgetWidget(gadget);
            if (auto* c = qobject_cast<QComboBox*>(w)) w = c->lineEdit();
            if (auto* sp = qobject_cast<QAbstractSpinBox*>(w)) w = sp->findChild<QLineEdit*>();
            RC_ASSERT(w != nullptr);
            activateMainWindow();
            QTest::mouseClick(w, Qt::LeftButton);
            pump();
            press(Qt::Key_A, Qt::ControlModifier);
            press(Qt::Key_Delete);
            for (const QChar c : QString::fromStdString(text)) {
                sweep::typeKeys(focused(), QString(c).toStdString());
                pump();
            }
            // A spin that shows another sequence shows its number as the program writes it.
            Model after = m;
            RC_ASSERT(plat::gadgetText(gadget) ==
                      (spin ? typeIntoSpin(after, text) : sweep::keptByCodePage(text)));
            click(0, 3);
        });
    }
    void show(std::ostream& os) const override {
        os << "type '" << text << "' into the " << (spin ? "spin" : "chooser");
    }
};

// Menu 28 (copy) or 29 (move) of a range of the shown sequence, refused where it must be.
struct RangeCopy : Command {
    bool move, jumps, gotos;
    int von, nach, bis;
    // Near the last place, Ctrl+V on the last row first where action 2999 is free, so that the
    // range ends with an action there.
    bool pasteAtTheEnd = false;
    // Among the first actions, from them to the last places, or among the last places, up to 2999.
    explicit RangeCopy(const Model& m)
        : move(*rc::gen::weightedElement<bool>({{1, false}, {2, true}})),
          jumps(*rc::gen::arbitrary<bool>()),
          gotos(*rc::gen::arbitrary<bool>()),
          von(0),
          nach(0),
          bis(0) {
        const int where = *rc::gen::inRange(0, 3);
        von = where == 0 ? *rc::gen::inRange(2993, 2999) : *rc::gen::inRange(1, 20);
        bis = where == 0 ? *rc::gen::weightedElement<int>({{2, 2999}, {1, *rc::gen::inRange(von, 3000)}})
                         : *rc::gen::inRange(1, 25);
        nach = where == 0   ? von + *rc::gen::element(-2, 1, 2, 3, 4)
               : where == 1 ? *rc::gen::inRange(2990, 3000)
                            : *rc::gen::inRange(1, 25);
        pasteAtTheEnd =
            where == 0 && !lastPlaceTaken(m) && *rc::gen::weightedElement<bool>({{3, true}, {1, false}});
    }
    void checkPreconditions(const Model& m) const override { RC_PRE(!pasteAtTheEnd || !lastPlaceTaken(m)); }
    // The model after the paste on the last row (as Paste does it).
    Model pasted(const Model& m0) const {
        Model m = m0;
        if (!pasteAtTheEnd) return m;
        keep(m, m.shown);
        openGap(shownSeq(m), kActionCount);
        shownSeq(m)[kActionCount] = m.clipboard;
        shown(m);
        return m;
    }
    bool refused(const Model& m) const {
        if (von >= bis) return true;
        const int d = nach - von;
        const auto it = m.seqs.find(m.shown);
        if (it == m.seqs.end() || d == 0) return false;
        for (const auto& [h, a] : it->second) {
            // A move never pushes an action beyond the last place.
            if (move && h >= von && h <= bis && !targetFits(h + d)) return true;
            if (h < von || h > bis || !targetFits(h + d)) continue;
            if (jumps && a.ja > 0 && (!targetFits(a.ja + d) || !targetFits(a.nein + d))) return true;
            if (gotos && a.b1 == 'G' && num(a.w1) > 0 && !targetFits(int(num(a.w1)) + d)) return true;
        }
        return false;
    }
    void apply(Model& m) const override {
        m = pasted(m);
        if (refused(m)) return;
        keep(m, m.shown);
        Seq& seq = shownSeq(m);
        const Seq before = seq;
        const int d = nach - von;
        for (int h = von; h <= bis; ++h) {
            const int t = h + d;
            if (!targetFits(t)) continue;
            seq.erase(t);
            const auto src = before.find(h);
            if (src == before.end()) continue;
            Act a = src->second;
            if (jumps && d != 0 && a.ja > 0) a.ja += d, a.nein += d;
            if (gotos && d != 0 && a.b1 == 'G' && num(a.w1) > 0) a.w1 = std::to_string(num(a.w1) + d);
            seq[t] = a;
        }
        if (move)
            for (int h = von; h <= bis; ++h)
                if (!(h - d >= von && h - d <= bis && targetFits(h))) seq.erase(h);
        tidy(m);
        shown(m);
    }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] {
            if (pasteAtTheEnd) {
                click(kActionCount - 1, 3);
                press(Qt::Key_V, Qt::ControlModifier);
            }
            click(0, 3);
            inDialog(
                55,
                {fill({{452, std::to_string(von)}, {453, std::to_string(nach)}, {454, std::to_string(bis)}}),
                 tick(455, jumps), tick(458, gotos), clickGadget(460), clickGadget(461)});
            menu(move ? 29 : 28);
            RC_ASSERT(e.asked.empty() != refused(pasted(m)));
        });
    }
    void show(std::ostream& os) const override {
        if (pasteAtTheEnd) os << "Ctrl+V on the last row, ";
        os << (move ? "move " : "copy ") << von << ".." << bis << " to " << nach
           << (jumps ? " with jumps" : "") << (gotos ? " with go-tos" : "");
    }
};

// The sequence copy of menu 30 (within the timetable) and the import of menu 5 (from a file).
struct CopySequence : Command {
    bool fromFile;
    std::map<int, Seq> file;
    int source, target, von, nach, bis;
    bool timer, counter, flag, loco, name;
    explicit CopySequence(const Model& m)
        : fromFile(*rc::gen::arbitrary<bool>()),
          file(fromFile ? *genTimetable(m.language) : std::map<int, Seq>{}),
          source(*rc::gen::inRange(1, 4)),
          target(*rc::gen::inRange(1, 5)),
          von(*rc::gen::inRange(1, 10)),
          nach(*rc::gen::inRange(1, 15)),
          bis(*rc::gen::inRange(1, 15)),
          timer(*rc::gen::arbitrary<bool>()),
          counter(*rc::gen::arbitrary<bool>()),
          flag(*rc::gen::arbitrary<bool>()),
          loco(*rc::gen::arbitrary<bool>()),
          name(*rc::gen::arbitrary<bool>()) {}
    const Seq* sourceSeq(const Model& m) const {
        const auto& from = fromFile ? file : m.seqs;
        const auto it = from.find(source);
        return it == from.end() ? nullptr : &it->second;
    }
    bool refused(const Model& m) const {
        if (!fromFile && source == target) return true;
        const int d = nach - von;
        const Seq* src = sourceSeq(m);
        if (!src || d == 0) return false;
        for (const auto& [h, a] : *src) {
            if (h < von || h > bis || !targetFits(h + d)) continue;
            if (a.ja > 0 && (!targetFits(a.ja + d) || !targetFits(a.nein + d))) return true;
            if (label1Of(a) == "Akt" && !targetFits(int(num(a.w1)) + d)) return true;
        }
        return false;
    }
    void apply(Model& m) const override {
        if (refused(m)) return;
        const Seq src = sourceSeq(m) ? *sourceSeq(m) : Seq{};
        keep(m, target);
        Seq& dst = m.seqs[target];
        const int d = nach - von;
        std::string l = dst.count(0) ? dst[0].gruppe : "", n;
        if (fromFile) {
            l = src.count(0) ? src.at(0).gruppe : "";
            n = src.count(0) ? src.at(0).text : "";
        }
        for (int h = von; h <= bis; ++h) {
            const int t = h + d;
            if (!targetFits(t)) continue;
            dst.erase(t);
            const auto it = src.find(h);
            if (it == src.end()) continue;
            Act a = it->second;
            if (d != 0 && a.ja > 0) a.ja += d, a.nein += d;
            const std::string l1 = label1Of(a);
            if ((l1 == "Tmr" && timer) || (l1 == "Zlr" && counter) || (l1 == "Flg" && flag))
                a.w1 = std::to_string(target);
            else if (l1 == "Akt" && d != 0)
                a.w1 = std::to_string(num(a.w1) + d);
            if (label2Of(a) == "Lok" && !loco) a.w2 = l;
            dst[t] = a;
        }
        if (loco) {
            if (!fromFile) {
                if (src.count(0)) dst[0].gruppe = src.at(0).gruppe;
            } else {
                dst[0].gruppe = l;
            }
        }
        if (name) {
            bool have = fromFile;
            if (!fromFile && src.count(0)) have = true, n = src.at(0).text;
            if (have && dst.count(0)) dst[0].text = n;
        }
        tidy(m);
        if (target == m.shown) shown(m);
    }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] {
            click(0, 3);
            std::vector<std::function<void()>> steps{fill({{450, std::to_string(source)},
                                                           {451, std::to_string(target)},
                                                           {452, std::to_string(von)},
                                                           {453, std::to_string(nach)},
                                                           {454, std::to_string(bis)}}),
                                                     tick(455, timer),
                                                     tick(456, counter),
                                                     tick(457, flag),
                                                     tick(458, loco),
                                                     tick(459, name),
                                                     clickGadget(460),
                                                     clickGadget(461)};
            inDialog(55, steps);
            if (fromFile) {
                e.path = writeTimetable(e, file, 1);
                menu(5);
                e.path.clear();
            } else {
                menu(30);
            }
            RC_ASSERT(e.asked.empty() != refused(m));
        });
    }
    void show(std::ostream& os) const override {
        os << (fromFile ? "import" : "copy") << " sequence " << source << " actions " << von << ".." << bis
           << " to sequence " << target << " at " << nach << " (" << timer << counter << flag << loco << name
           << ")";
        if (fromFile) os << " from a file of " << file.size() << " sequences";
    }
};

// The shown sequence printed (into a file) by Ctrl+P (0), menu 7 (1) or tool button 605 (2): the
// page head names the loco the sequence holds now in `m`, whatever was read with the file.
constexpr const char* kNoPdfText = "(pdftotext is not installed)";
std::string firstPageHead(const std::string& pdf) {
    std::string text;
    FILE* p = popen(("pdftotext -l 1 -layout '" + pdf + "' - 2>/dev/null").c_str(), "r");
    if (!p) return kNoPdfText;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    if (pclose(p) != 0) return kNoPdfText;
    // The lines above the column titles.
    return text.substr(0, text.find(plat::withoutAccessMark(fahrplanText(110))));
}
void printShown(const Model& m, int by, bool portrait) {
    const std::string pdf = folder + "/print.pdf";
    std::filesystem::remove(pdf);
    plat::setPrintToPdf(pdf);
    click(0, 3);
    // A timetable read without actions holds none at all: nothing is printed, not even the dialog.
    const bool nothing = FahrplanAktionListe.empty();
    inDialog(57, {clickGadget(476), clickGadget(portrait ? 485 : 484), clickGadget(480)});
    if (by == 0) press(Qt::Key_P, Qt::ControlModifier);
    if (by == 1) menu(7);
    if (by == 2) tool(605);
    plat::setPrintToPdf("");
    RC_ASSERT(std::filesystem::exists(pdf) != nothing);
    if (nothing) return;
    const std::string head = firstPageHead(pdf), loco = headLoco(m, m.shown);
    if (head == kNoPdfText) return;
    if (!loco.empty() && head.find(plat::labelled(fahrplanText(244), loco)) == std::string::npos)
        RC_FAIL("the page head does not name the loco '" + loco + "': " + head);
    if (loco.empty() && head.find(fahrplanText(244)) != std::string::npos)
        RC_FAIL("the page head names a loco the sequence does not hold: " + head);
}
const char* printedBy(int by) {
    return by == 0 ? "Ctrl+P" : by == 1 ? "menu 7" : "tool button 605";
}

// Ctrl+T or menu 26: one loco name replaced by another in value 2 of a range.
struct ReplaceLoco : Command {
    std::string oldName, newName;
    int von, bis;
    bool ok, byKey;
    int print;  // then printed by Ctrl+P (0) or menu 7 (1); -1 not
    explicit ReplaceLoco(const Model&)
        : oldName(*rc::gen::elementOf(kLocos)),
          newName(*rc::gen::elementOf(std::vector<std::string>{"E 94", "BR 01", "V 200", "Lok, rot"})),
          von(*rc::gen::inRange(1, 15)),
          bis(*rc::gen::inRange(1, 15)),
          ok(*rc::gen::inRange(0, 4) != 0),
          byKey(*rc::gen::arbitrary<bool>()),
          print(*rc::gen::inRange(-1, 2)) {}
    void apply(Model& m) const override {
        m.lastLoco = oldName;
        if (von >= bis || !ok) return;
        keep(m, m.shown);
        // The name field refuses a typed comma: the name goes into the timetable file.
        std::string name = newName;
        name.erase(std::remove(name.begin(), name.end(), ','), name.end());
        Seq& seq = shownSeq(m);
        for (auto& [n, a] : seq)
            if (n >= von && n <= bis && a.w2 == oldName) a.w2 = name;
        seq[0].gruppe = name;
        shown(m);
    }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] {
            click(0, 3);
            inDialog(54, {fill({{462, oldName},
                                {463, newName},
                                {464, std::to_string(von)},
                                {465, std::to_string(bis)}}),
                          clickGadget(ok ? 466 : 467)});
            if (byKey)
                press(Qt::Key_T, Qt::ControlModifier);
            else
                menu(26);
            RC_ASSERT(e.asked.empty() == (von < bis));
            if (print >= 0) {
                Model after = m;
                apply(after);
                printShown(after, print, false);
            }
        });
    }
    void show(std::ostream& os) const override {
        os << "replace '" << oldName << "' by '" << newName << "' in " << von << ".." << bis
           << (ok ? "" : ", cancelled");
        if (print >= 0) os << ", print by " << printedBy(print);
    }
};

// Tool button 600 (clear the shown sequence) or menu 33 (a new timetable, its name not given).
struct Clear : Command {
    bool all;
    explicit Clear(const Model&) : all(*rc::gen::inRange(0, 4) == 0) {}
    void apply(Model& m) const override {
        if (all) {
            m.seqs.clear();
            forget(m);
        } else {
            keep(m, m.shown);
            m.seqs.erase(m.shown);
        }
        shown(m);
    }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] {
            click(0, 3);
            e.message = plat::IdYes;
            if (all)
                menu(33);
            else
                tool(600);
        });
    }
    void show(std::ostream& os) const override { os << (all ? "new timetable" : "clear the sequence"); }
};

// Menu 31: the shown sequence named.
struct NameSequence : Command {
    std::string name;
    explicit NameSequence(const Model&)
        : name(*rc::gen::elementOf(std::vector<std::string>{"Pendel", "Ost, West", "Rangieren"})) {}
    void apply(Model& m) const override {
        Seq& seq = shownSeq(m);
        const std::string n = noCommas(name);
        if (seq.count(0) && seq[0].text == n) return;
        keepFor(m, 0);
        seq[0].text = n;
    }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] {
            e.input = name;
            menu(31);
            e.input.clear();
        });
    }
    void show(std::ostream& os) const override { os << "name the sequence '" << name << "'"; }
};

// Menu 0: another timetable opened.
struct OpenOther : Command {
    std::map<int, Seq> file;
    int trailer;
    explicit OpenOther(const Model& m) : file(*genTimetable(m.language)), trailer(*rc::gen::inRange(1, 4)) {}
    void apply(Model& m) const override {
        m.seqs = file;
        m.shown = trailer;
        forget(m);
        shown(m);
    }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] { openTimetable(e, writeTimetable(e, file, trailer)); });
    }
    void show(std::ostream& os) const override {
        os << "open a timetable of " << file.size() << " sequences";
    }
};

// Menu 6: a timetable of the older generation imported.
struct OldImport : Command {
    struct Line {
        int s, n, kind;
        std::string value, comment;
    };
    std::vector<Line> lines;
    explicit OldImport(const Model&) {
        const int count = *rc::gen::inRange(1, 6);
        for (int i = 0; i < count; ++i)
            lines.push_back({*rc::gen::inRange(1, 4), *rc::gen::inRange(0, 12), *rc::gen::inRange(0, 5),
                             std::to_string(*rc::gen::inRange(1, 30)), *rc::gen::elementOf(kWords)});
    }
    // The old texts of each kind and the command they become.
    static const char* oldGroup(int kind) {
        return kind == 0 ? "Lok" : kind == 1 ? "Gehe zu" : kind == 2 ? "Flagge" : kind == 3 ? "K" : "V 200";
    }
    static const char* oldText(int kind) {
        return kind == 0   ? "fahren auf Fahrstufe"
               : kind == 1 ? "Aktion Nummer"
               : kind == 2 ? "setzen"
               : kind == 3 ? "Notiz"
                           : "Name";
    }
    void apply(Model& m) const override {
        m.seqs.clear();
        for (const Line& l : lines) {
            Act a;
            a.gruppe = oldGroup(l.kind);
            a.text = oldText(l.kind);
            a.kommentar = l.comment;
            const struct {
                char g, c;
                int nr;
            } made[] = {{'L', 'F', 35}, {'G', 'N', 23}, {'F', 'S', 21}, {'K', 0, 31}, {0, 0, 0}};
            a.b1 = made[l.kind].g;
            a.b2 = made[l.kind].c;
            a.nr = made[l.kind].nr;
            if (l.kind <= 2) a.w1 = l.value;
            if (l.kind == 0) a.w2 = "V 200";
            if (l.kind == 3) a.gruppe = groupNames[m.language]['K'];
            m.seqs[l.s][l.n] = a;
        }
        forget(m);
        shown(m);
        m.file = "Fahrplan/Alt" + std::to_string(lines.size()) + ".fp3";
    }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] {
            std::vector<std::string> text;
            for (const Line& l : lines) {
                const bool v1 = l.kind <= 2;
                text.push_back(std::to_string(l.s) + "," + std::to_string(l.n) + ",," + oldGroup(l.kind) +
                               "," + oldText(l.kind) + "," +
                               (l.kind == 0   ? "FS"
                                : l.kind == 1 ? "Akt"
                                : l.kind == 2 ? "Flg"
                                              : "") +
                               "," + (v1 ? l.value : "") + "," + (l.kind == 0 ? "Lok,V 200" : ",") +
                               ",,,0,0," + l.comment + ",");
            }
            const std::string name = "Fahrplan/Alt" + std::to_string(lines.size()) + ".FPW";
            RC_ASSERT(plat::writeLines(name, text) == plat::FileStatus::Ok);
            e.message = plat::IdYes;
            e.path = name;
            menu(6);
            e.path.clear();
            RC_ASSERT(FahrplanDateiName == "Fahrplan/Alt" + std::to_string(lines.size()) + ".fp3");
        });
    }
    void show(std::ostream& os) const override {
        os << "import an old timetable of " << lines.size() << " lines";
    }
};

// Menus 8 and 9: German or English.
struct SwitchLanguage : Command {
    int language;
    explicit SwitchLanguage(const Model& m) : language(m.language == 1 ? 2 : 1) {}
    void apply(Model& m) const override { m.language = language; }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] { menu(7 + language); });
    }
    void show(std::ostream& os) const override { os << "switch to language " << language; }
};

// The search (Ctrl+F, F3, menu 27 or tool button 608) for a command of the shown sequence, by
// the names the search window lists in the language now.
struct Search : Command {
    int row, opener;
    bool anyCommand;
    explicit Search(const Model& m)
        : row(genRow(m, true)), opener(*rc::gen::inRange(0, 4)), anyCommand(*rc::gen::arbitrary<bool>()) {}
    void checkPreconditions(const Model& m) const override {
        const Act* a = actionAtRow(m, row);
        RC_PRE(bool(a && specOf(*a) && a->b1));
    }
    void apply(Model&) const override {}
    void run(const Model& m, Editor& e) const override {
        const Act& want = *actionAtRow(m, row);
        const std::string group = groupNames[m.language][want.b1];
        const std::string command = anyCommand || !want.b2 ? "" : texts[m.language][{want.b1, want.b2}];
        std::vector<int> expected;
        for (const auto& [n, a] : m.seqs.at(m.shown)) {
            if (n < 1) continue;
            const bool byLetters = a.b1 == want.b1 && (command.empty() || a.b2 == want.b2);
            const bool byTexts = a.gruppe == group && (command.empty() || a.text == command);
            if (byLetters || byTexts) expected.push_back(n);
        }
        std::vector<std::string> found;
        runChecked(*this, m, e, [&] {
            click(row, 3);
            const auto read = [&found] { found.push_back(plat::gadgetText(470)); };
            // The command is chosen from the list the group fills: typed, the type-ahead would
            // complete "Plus 1" to the first command that begins so.
            const auto chooseCommand = [command] {
                auto* c = qobject_cast<QComboBox*>(plat::gadgetWidget(469));
                RC_ASSERT(c != nullptr);
                if (command.empty()) return typeOver(469, "")();
                const int i = c->findText(QString::fromStdString(command));
                RC_ASSERT(i >= 0);
                c->setCurrentIndex(i);
                emit c->activated(i);
            };
            inDialog(56, {typeOver(468, group), chooseCommand, clickGadget(471), read, clickGadget(473), read,
                          clickGadget(475)});
            if (opener == 0) press(Qt::Key_F, Qt::ControlModifier);
            if (opener == 1) press(Qt::Key_F3);
            if (opener == 2) menu(27);
            if (opener == 3) tool(608);
        });
        const auto at = [&expected](size_t i) {
            return i < expected.size() ? std::to_string(expected[i]) : "";
        };
        RC_ASSERT(found == (std::vector<std::string>{at(0), at(1)}));
    }
    void show(std::ostream& os) const override {
        os << "search for the command of row " << row << (anyCommand ? " (any of its group)" : "")
           << " by opener " << opener;
    }
};

// The search opened, and while it waits the user works in the main window beside it: types a
// sequence into the spin, a loco into the chooser of a sequence without one (left for the grid),
// switches the language; then closes the search. The main window handles all of it as it comes.
struct BesideTheSearch : Command {
    std::string sequence = *rc::gen::element<std::string>("2", "5", "12", "100", "03", "1");
    std::string loco = *rc::gen::element<std::string>("", "Lok 9", "BR 01, rot", "Rangierlok Nr. 5");
    bool switchLanguage = *rc::gen::weightedElement<bool>({{1, false}, {2, true}});
    int opener = *rc::gen::inRange(0, 3);
    // The loco as the chooser takes it: typed without the commas it refuses, its first 10
    // characters, trimmed.
    std::string taken() const {
        std::string typed = loco;
        typed.erase(std::remove(typed.begin(), typed.end(), ','), typed.end());
        return plat::trimBlanks(plat::utf8Left(typed, 10));
    }
    void apply(Model& m) const override {
        typeIntoSpin(m, sequence);
        if (!loco.empty() && m.lastLoco.empty()) {
            keepFor(m, 0);
            shownSeq(m)[0].gruppe = taken();
            m.lastLoco = taken();
        }
        if (switchLanguage) m.language = m.language == 1 ? 2 : 1;
    }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] {
            click(0, 3);
            // The user goes over to the main window, which becomes the active one.
            std::vector<std::function<void()>> steps{[] {
                QWidget* main = plat::windowWidget(kEditorWindow);
                main->activateWindow();
                RC_ASSERT(QTest::qWaitForWindowActive(main));
            }};
            for (size_t k = 0; k < sequence.size(); ++k) {
                if (k == 0)
                    steps.push_back(typeOver(kSequenceSpin, sequence.substr(0, 1)));
                else
                    steps.push_back(
                        [c = sequence.substr(k, 1)] { sweep::typeKeys(typingWidget(kSequenceSpin), c); });
            }
            Model after = m;
            // The spin shows what the editor made of the digits before it is left.
            steps.push_back([text = typeIntoSpin(after, sequence)] {
                RC_ASSERT(plat::gadgetText(kSequenceSpin) == text);
            });
            if (!loco.empty() && after.lastLoco.empty()) {
                steps.push_back(typeOver(kLocoChooser, loco));
                steps.push_back([] {  // the chooser left for the grid
                    QTest::mouseClick(plat::editGridViewport(kActionGrid), Qt::LeftButton, Qt::NoModifier,
                                      plat::editGridCellRect(kActionGrid, 0, 3).center());
                });
            } else {
                steps.push_back([] {  // the spin left for the grid
                    QTest::mouseClick(plat::editGridViewport(kActionGrid), Qt::LeftButton, Qt::NoModifier,
                                      plat::editGridCellRect(kActionGrid, 0, 3).center());
                });
            }
            if (switchLanguage)
                steps.push_back(
                    [l = m.language == 1 ? 2 : 1] { plat::menuItemAction(kEditorMenu, 7 + l)->trigger(); });
            steps.push_back(clickGadget(475));
            inDialog(56, steps);
            if (opener == 0) press(Qt::Key_F, Qt::ControlModifier);
            if (opener == 1) menu(27);
            if (opener == 2) tool(608);
            RC_ASSERT(!plat::windowExists(56));
        });
    }
    void show(std::ostream& os) const override {
        os << "beside the search type '" << sequence << "' into the spin"
           << (loco.empty() ? "" : ", '" + loco + "' into the loco chooser")
           << (switchLanguage ? ", switch the language" : "");
    }
};

// "Do not show again" ticked in the jump-target window (opened by Ctrl+L with its display on),
// then another sequence typed into the chooser: the window goes and the display stays off.
struct DoNotShowAgain : Command {
    int row;
    int sequence = *rc::gen::inRange(1, 6);
    explicit DoNotShowAgain(const Model& m) : row(genRow(m, false)) {}
    void checkPreconditions(const Model& m) const override {
        RC_PRE(lastAction(m) < 70);
        RC_PRE(sequence != m.shown);
    }
    void apply(Model& m) const override {
        keep(m, m.shown);
        openGap(shownSeq(m), row + 1);
        tidy(m);
        m.shown = sequence;
        shown(m);
    }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] {
            menu(25);  // the display on
            RC_ASSERT(editorPreferences.sprungzielAnzeige == 1);
            click(row, 3);
            press(Qt::Key_L, Qt::ControlModifier);
            RC_ASSERT(plat::windowExists(kJumpTargetWindow));
            QTest::mouseClick(plat::gadgetWidget(487), Qt::LeftButton, Qt::NoModifier, QPoint(6, 10));
            pump();
            RC_ASSERT(plat::gadgetState(487) == 1);
            auto* chooser = qobject_cast<QComboBox*>(plat::gadgetWidget(kSequenceChooser));
            activateMainWindow();
            QTest::mouseClick(chooser->lineEdit(), Qt::LeftButton);
            pump();
            press(Qt::Key_A, Qt::ControlModifier);
            type(plat::zeroPad(sequence, 2));
            click(0, 3);
            RC_ASSERT(!plat::windowExists(kJumpTargetWindow));
        });
    }
    void show(std::ostream& os) const override {
        os << "Ctrl+L on row " << row
           << " with the jump targets shown, tick 'do not show again', choose sequence " << sequence;
    }
};

// Window 60: opened on the sample layout, then another layout (or the sample again) loaded while
// it is open; now and then closed by its close box.
struct DiagramLayouts : Command {
    bool other = *rc::gen::arbitrary<bool>();
    bool close = *rc::gen::weightedElement<bool>({{3, false}, {1, true}});
    void apply(Model&) const override {}
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] {
            e.path = folder + "/Stellwerk/Bahnhof.bws";
            menu(2);
            RC_ASSERT(plat::windowExists(kGleisbildFenster));
            e.path = folder + (other ? "/Stellwerk/Andere.bws" : "/Stellwerk/Bahnhof.bws");
            menu(1);
            e.path.clear();
            if (close) {
                plat::postEvent(plat::Event{plat::EventCloseWindow, kGleisbildFenster, -1, 0, 0, 0});
                pump();
                RC_ASSERT(!plat::windowExists(kGleisbildFenster));
            }
        });
    }
    void show(std::ostream& os) const override {
        os << "diagram window, load " << (other ? "another layout" : "the sample again")
           << (close ? ", close it" : "");
    }
};

// Ctrl+P, menu 7 or tool button 605: the shown sequence printed.
struct Print : Command {
    int by = *rc::gen::inRange(0, 3);
    bool portrait = *rc::gen::arbitrary<bool>();
    void apply(Model&) const override {}
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] { printShown(m, by, portrait); });
    }
    void show(std::ostream& os) const override {
        os << "print the sequence " << (portrait ? "upright" : "across") << " by " << printedBy(by);
    }
};

// Window 64 and the category file the database program writes beside the editor: menu 34 opens
// or closes the window (or tells that the file is missing or empty), also right after the file
// was written; its close box closes it; while it is open the file may be rewritten or removed,
// which the list follows.
struct LocoCategories : Command {
    enum What { WriteAndMenu, Menu, CloseBox, Rewrite, Remove };
    What what;
    // With Menu or CloseBox: the database program removes the file just before.
    bool removedFirst = *rc::gen::weightedElement<bool>({{2, true}, {1, false}});
    explicit LocoCategories(const Model& m)
        : what(m.categoriesOpen
                   ? *rc::gen::weightedElement<What>({{3, CloseBox}, {2, Menu}, {2, Rewrite}, {1, Remove}})
                   : *rc::gen::weightedElement<What>(
                         {{4, WriteAndMenu}, {1, Menu}, {1, Rewrite}, {1, Remove}})) {}
    std::vector<std::string> lines = *rc::gen::container<std::vector<std::string>>(
        *rc::gen::weightedElement<size_t>({{1, 0}, {3, 1}, {2, 2}, {1, 3}}),
        rc::gen::element<std::string>("1,Dampflok", " 02, Diesellok", "21,Triebwagen,alt", "7",
                                      "\xC3\x84ltere,x"));
    void checkPreconditions(const Model& m) const override { RC_PRE(what != CloseBox || m.categoriesOpen); }
    bool writes() const { return what == WriteAndMenu || what == Rewrite; }
    bool removes() const { return what == Remove || (removedFirst && (what == Menu || what == CloseBox)); }
    bool told(const Model& m) const {
        const auto file = writes()    ? std::optional<std::vector<std::string>>(lines)
                          : removes() ? std::nullopt
                                      : m.categories;
        return what != Rewrite && what != Remove && what != CloseBox && !m.categoriesOpen &&
               (!file || file->empty());
    }
    void apply(Model& m) const override {
        const bool tells = told(m);
        if (writes()) m.categories = lines;
        if (removes()) m.categories.reset();
        if ((what == Menu || what == WriteAndMenu) && !tells) m.categoriesOpen = !m.categoriesOpen;
        if (what == CloseBox) m.categoriesOpen = false;
    }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] {
            const std::string file = folder + "/" + kLocoCategoryFile;
            if (writes()) {
                std::string bytes;
                for (const std::string& l : lines) bytes += plat::utf8ToCp1252(l) + "\r\n";
                RC_ASSERT(plat::writeBytes(file, bytes) == plat::FileStatus::Ok);
            }
            if (removes()) std::filesystem::remove(file);
            if (what == Menu || what == WriteAndMenu) menu(34);
            if (what == CloseBox) {
                plat::windowWidget(kLocoCategoryWindow)->close();
                pump();
            }
            click(0, 3);
            RC_ASSERT(e.asked.empty() != told(m));
        });
    }
    void show(std::ostream& os) const override {
        if (what == WriteAndMenu)
            os << "the category file written with " << lines.size() << " lines, menu 34";
        if (removes() && what != Remove) os << "the category file removed, ";
        if (what == Menu) os << "menu 34, the loco categories";
        if (what == CloseBox) os << "close the loco categories by their close box";
        if (what == Rewrite) os << "the category file rewritten with " << lines.size() << " lines";
        if (what == Remove) os << "the category file removed";
    }
};

// Tool button 604 saves; menu 0 opens the saved file again: the model comes back.
struct SaveAndReopen : Command {
    explicit SaveAndReopen(const Model&) {}
    void apply(Model& m) const override {
        forget(m);
        shown(m);
    }
    void run(const Model& m, Editor& e) const override {
        runChecked(*this, m, e, [&] {
            click(0, 3);
            tool(604);
            RC_ASSERT(FahrplanGeaendert == 0);
            openTimetable(e, FahrplanDateiName);
        });
    }
    void show(std::ostream& os) const override { os << "save and open again"; }
};

// A case starts from a timetable opened through menu 0.
Model startCase(Editor& e, const std::map<int, Seq>& seqs, int shownSeq) {
    // Nothing of the sequence before carries over: a failure printed plays again on its own.
    if (Sprache != 1) menu(8);
    AktionUndoPuffer = AktionUndoDaten{};
    if (plat::windowExists(kJumpTargetWindow)) plat::closeWindow(kJumpTargetWindow);
    SprungzielFensterOffen = 0;
    closeDiagramWindow();
    // A dialog a failed step left open, and the place of a window move it left unhandled.
    dialogWaitingHook = {};
    for (const int dialog : {54, 55, 56, 57, kLocoCategoryWindow})
        if (plat::windowExists(dialog)) plat::closeWindow(dialog);
    std::filesystem::remove(folder + "/" + kLocoCategoryFile);
    plat::setPrintToPdf("");
    editorPreferences.sprungzielAnzeige = 0;
    editorPreferences.x = plat::windowX(kEditorWindow);
    editorPreferences.y = plat::windowY(kEditorWindow);
    Model m;
    m.seqs = seqs;
    m.shown = shownSeq;
    m.language = Sprache;
    m.clipboard = actFromRecord(AktionZwischenablage);
    m.file = writeTimetable(e, seqs, shownSeq);
    openTimetable(e, m.file);
    shown(m);
    checkEditor(m);
    return m;
}

// The subset of commands is the command table's: numbers, limits, types and branches.
TEST(TimetableSequences, TheCommandsTheSequencesEnterAreTheTablesOnes) {
    editor();
    for (const Spec& s : kSpecs) {
        if (!s.c) continue;
        EXPECT_EQ(KommandoTabelle.number(s.g, s.c, KommandoSpalteNummer), s.nr) << s.g << s.c;
        if (s.hi1 >= s.lo1) {
            EXPECT_EQ(KommandoTabelle.number(s.g, s.c, KommandoSpalteMinimum1), s.lo1) << s.g << s.c;
            EXPECT_EQ(KommandoTabelle.number(s.g, s.c, KommandoSpalteMaximum1), s.hi1) << s.g << s.c;
            EXPECT_EQ(KommandoTabelle.cell(s.g, s.c, KommandoSpalteBezeichnung1), s.label1) << s.g << s.c;
        } else {
            EXPECT_EQ(KommandoTabelle.cell(s.g, s.c, KommandoSpalteHinweis1), "") << s.g << s.c;
        }
        EXPECT_EQ(KommandoTabelle.number(s.g, s.c, KommandoSpalteTyp2), s.type2) << s.g << s.c;
        EXPECT_EQ(KommandoTabelle.cell(s.g, s.c, KommandoSpalteHinweis3).empty(), s.hi3 < s.lo3)
            << s.g << s.c;
        EXPECT_EQ(KommandoTabelle.number(s.g, s.c, KommandoSpalteOptional3) == 1, s.optional3) << s.g << s.c;
        EXPECT_EQ(!KommandoTabelle.cell(s.g, s.c, KommandoSpalteVerzweigung).empty(), s.branches)
            << s.g << s.c;
    }
    EXPECT_NE(groupNames[1]['L'], groupNames[2]['L']);
}

RC_GTEST_PROP(TimetableSequences, EditsKeepGridFileAndUndoInStepWithTheModel, ()) {
    Editor& e = editor();
    const auto seqs = *genTimetable(Sprache);
    const Model initial = startCase(e, seqs, *rc::gen::inRange(1, 4));
    const auto commands = *rc::gen::resize(
        30,
        rc::state::gen::commands(
            initial,
            rc::state::gen::execOneOfWithArgs<
                InsertGap, InsertGap, Cut, Cut, Copy, Paste, Paste, Remove, Undo, Undo, Undo, TypeValue,
                TypeValue, TypeValue, TypeValue, TypeNewAction, TypeNewAction, TypeNewAction, TypeOver,
                TypeOver, TypeOver, ChooseSequence, RangeCopy, RangeCopy, RangeCopy, RangeCopy, CopySequence,
                CopySequence, ReplaceLoco, Clear, NameSequence, OpenOther, OldImport, SwitchLanguage, Search,
                Search, SaveAndReopen, TypeIntoField, BesideTheSearch, BesideTheSearch, BesideTheSearch,
                DoNotShowAgain, DiagramLayouts, Print, LocoCategories, LocoCategories, LocoCategories>()));
    rc::state::runAll(commands, initial, e);
}

// The sequences above opened every window of the editor's window table, so that each view was
// met open.
TEST(TimetableSequences, TheSequencesOpenedEveryWindowOfTheEditor) {
    for (const wincheck::WindowOpening& w : timetablewindows::rows())
        if (w.window >= 0) EXPECT_EQ(windowsSeen.count(w.window), 1u) << w.name;
}

}  // namespace
