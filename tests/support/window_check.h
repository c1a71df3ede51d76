// The window test's shared part. Each program's window test keeps a table with one row per
// window a user can open: how a user opens it (menu, key or click) and closes it again. The
// test opens every row in each shipped language through the program's real start-up and checks
// what a user would see: every caption shown, no gadgets lying over one another, no caption cut,
// the window on a 1280 x 1024 screen, owned by the program's main window, combo boxes closed to
// one line. A picture of every window is written for people to look at.
//
// The table serves other tests too: a row's `open` steps, each followed by the program's loop
// (Program::runUntil), bring the window up, `window` names it (its title: plat::windowTitle),
// `close` ends it.
#pragma once
#include <functional>
#include <string>
#include <vector>

class QTreeView;
class QWidget;

namespace wincheck {

// The screen every window must lie on; the window tests make it the screen the programs see.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

// Two sibling gadgets a window lays over one another on purpose.
struct Overlap {
    int first = -1;
    int second = -1;
    std::string reason;
};

struct WindowOpening {
    std::string name;  // what the user sees it as: the picture's file name, the messages
    int window = -1;   // the numbered window it opens; -1 for a requester (a toolkit dialog)
    // As a user opens it, step by step (none: it is open already); each step is the user's
    // next input once the program has handled the one before.
    std::vector<std::function<void()>> open;
    std::function<void()> close;  // as a user closes it (empty: by its close box)
    // What the user does once it has closed, each step after the one before is handled (a
    // command that goes on picking objects until a right click).
    std::vector<std::function<void()>> afterClose;
    bool staysOpen = false;  // it stays open while the program runs (the main window)
    // Further views of the open window, each checked and pictured (the tabs of its panel).
    std::vector<std::function<void()>> views;
    // Gadgets showing values or nothing yet (no text number): they may be empty; and those the
    // predicate names (where their numbers are counted out when the window is made).
    std::vector<int> valueGadgets;
    std::function<bool(int gadget)> isValue;
    std::vector<Overlap> overlaps;
    // Text numbers the language files lack so far: the row's empty captions are reported only.
    std::vector<int> missingTexts;
    // A palette the user works beside: it must leave the main window's menu and tool bar free.
    bool besideMainBars = false;

    // The row, built up in one expression.
    WindowOpening(std::string n, int w) : name(std::move(n)), window(w) {}
    WindowOpening& opens(std::function<void()> f) {
        open.push_back(std::move(f));
        return *this;
    }
    WindowOpening& then(std::function<void()> f) { return opens(std::move(f)); }
    WindowOpening& closes(std::function<void()> f) {
        close = std::move(f);
        return *this;
    }
    WindowOpening& afterClosing(std::function<void()> f) {
        afterClose.push_back(std::move(f));
        return *this;
    }
    WindowOpening& stays() {
        staysOpen = true;
        return *this;
    }
    WindowOpening& withViews(std::vector<std::function<void()>> v) {
        views = std::move(v);
        return *this;
    }
    WindowOpening& values(std::vector<int> g) {
        valueGadgets.insert(valueGadgets.end(), g.begin(), g.end());
        return *this;
    }
    WindowOpening& valuesWhere(std::function<bool(int)> f) {
        isValue = std::move(f);
        return *this;
    }
    WindowOpening& valueRange(int first, int last, int step = 1) {
        for (int g = first; g <= last; g += step) valueGadgets.push_back(g);
        return *this;
    }
    WindowOpening& overlapping(int a, int b, std::string reason) {
        overlaps.push_back({a, b, std::move(reason)});
        return *this;
    }
    WindowOpening& lacking(std::vector<int> texts) {
        missingTexts = std::move(texts);
        return *this;
    }
    WindowOpening& palette() {
        besideMainBars = true;
        return *this;
    }
};

// What a program's test hands the harness.
struct Program {
    std::string name;  // "launcher", ... (the pictures' file names)
    int mainWindow = -1;
    // Windows of their own beside the main window (owned by none, so either comes to the front
    // when clicked), as the route editor's diagram window beside its route window.
    std::vector<int> peerWindows;
    // Lets the program run until `done` holds or `ms` pass (its own loop, so that its
    // dispatch sees the user's input). Returns done().
    std::function<bool(const std::function<bool()>& done, int ms)> runUntil;
    // Requesters shown for real (true: the requester rows) or answered as the program's tests
    // answer them (false: every other row).
    std::function<void(bool real)> realRequesters;
    // Every button shows its caption in its window's font with the style's margin to its
    // frame, none squeezed into a smaller font or up to its edges.
    bool buttonsInWindowFont = false;
    // Captions squeezed into a smaller font than their gadget's, and gadgets reaching up to a few
    // pixels beyond their window, fail the rows of a program whose windows are mended for them;
    // for the others they are noted.
    bool strict = false;
};

// A `runUntil` that runs the program's loop step (given its wait in ms) until `done` holds,
// `ms` pass or `ended` says the program has ended.
std::function<bool(const std::function<bool()>& done, int ms)> loopUntil(std::function<void(int)> step,
                                                                         std::function<bool()> ended);
// A `realRequesters` that shows requesters for real or hands them to `answerAsTests`, which sets
// the answer hook the program's other tests use.
std::function<void(bool real)> realOr(std::function<void()> answerAsTests);

// The problems of one open window (empty when it passes). GUI thread.
std::vector<std::string> checkWindow(const Program& program, const WindowOpening& row);
// The problems of a toolkit dialog (a requester): its owner and its place.
std::vector<std::string> checkDialog(const Program& program, QWidget* dialog);
// The column titles and row texts a list view's columns cut.
std::vector<std::string> columnsCut(QTreeView* list);

// What the rows showed: the problems (each line starting with the row's name), and the rows
// whose captions wait for missing texts (not counted as problems).
struct Report {
    std::vector<std::string> problems;
    std::vector<std::string> notes;
    std::string text() const;  // both, a line each, for a test's failure message
};
// Opens every row, checks it and its picture, closes it. `language` goes into the pictures'
// names ("de", "en").
Report checkAllWindows(const Program& program, const std::vector<WindowOpening>& rows,
                       const std::string& language);

// Where the pictures go: <build folder>/window_pictures/<program>_<language>_<row>.png.
std::string picturePath(const std::string& program, const std::string& language, const std::string& row);

// Input as a user gives it (GUI thread). A menu item of menu `menuNr`; a tool-bar button; a
// key pressed and released in window `windowNr`'s focus; a click on a gadget.
void chooseMenuItem(int menuNr, int item);
void clickToolBarButton(int toolBarNr, int item);
void pressKey(int windowNr, int qtKey, int modifiers = 0);
void clickGadget(int gadgetNr);
// Clicks tab `index` of panel gadget `panelNr`; the views of every tab of a panel with `count`
// tabs but the first (shown when the window opens).
void chooseTab(int panelNr, int index);
std::vector<std::function<void()>> tabViews(int panelNr, int count);
// Closes a window by its close box (the program decides, as for a user).
void closeBox(int windowNr);

// Whether window `windowNr`'s title stays whole in a window manager's title bar, which shows it
// bold beside its own icon, buttons and margins (about 104 pixels under openbox). GUI thread.
bool titleFitsTitleBar(int windowNr);

// Every text window `windowNr` shows a user, sorted: its title, menu titles and items,
// captions of labels, buttons, check boxes, frames and tabs, column headers, tool-bar and
// gadget tooltips, status-bar fields, read-only fields and the items of lists the user picks
// from (not what editable fields and lists hold: that is data, nor a clock's time). GUI thread.
std::vector<std::string> shownTexts(int windowNr);
// The texts `now` shows that `fresh` does not ("- text") and those `fresh` shows that `now`
// does not ("+ text"): empty when both show the same texts.
std::vector<std::string> textDifferences(const std::vector<std::string>& now,
                                         const std::vector<std::string>& fresh);

}  // namespace wincheck
