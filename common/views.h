// Views and the one point where they follow their data.
//
// A view is anything on screen that shows a table or is bound to one record or layout: a list,
// a combo, an overview, a status field, a window title, a record window. No site that changes a
// table refills a view. Instead each program calls refreshViews() after every event it handles
// (a click, a key, a dialog's OK, a file read, a server message, a language switch); there every
// open view compares what it shows with what opening it anew would show and changes what
// differs. A new view joins by being added once, at the program's start.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace views {

struct View {
    std::string name;                   // in reports and for the tests' switch below
    std::function<bool()> isOpen;       // its window is open now
    std::function<void()> refresh;      // brings it up to date with a fresh fill, changing what differs
    std::function<std::string()> diff;  // "" when it shows what a fresh fill shows; else what differs
    // What it shows, so that a window's list, combo or title that no view shows is found: its
    // window, the gadgets it fills and whether it writes the window's title.
    int window = -1;
    std::vector<int> gadgets;
    bool title = false;
    // A view over a family of windows alike (one per controller, say) names each window's part
    // here: (window, gadget), gadget -1 for the window's title.
    std::vector<std::pair<int, int>> alsoShows = {};
};

// Adds a view (a second one of the same name replaces the first).
void add(View view);
// The one point: every open view follows its data. Cheap when nothing changed.
void refreshViews();
// The program's guard around each refresh, for tables another thread changes: it runs the
// refresh it is given and returns true, or returns false without running it when the tables
// cannot be read now (the next pass refreshes). Unset: every refresh runs.
void setRefreshGuard(std::function<bool(const std::function<void()>&)> guard);
// What every open view shows apart from a fresh fill of it: "name: what differs", one line each.
std::vector<std::string> differences();
// The names of the views added.
std::vector<std::string> names();

// Every list and combo of an open window shows a table through a view, unless it is declared
// here where it is made: its rows come from the language file or the program alone (fixed
// choices, a log of what happened). The declaration holds for that gadget in its window now.
void showsNoTable(int gadget);
bool declaredWithoutTable(int window, int gadget);
// True when an added view fills `gadget` of `window` (or, for gadget -1, writes its title).
bool shownByView(int window, int gadget);

// The rows a list or combo gadget shows: each row's columns joined by '\n' (a combo's items have
// one column), and the chosen row (-1: none).
struct Rows {
    std::vector<std::string> rows;
    int chosen = -1;
    bool operator==(const Rows& o) const { return rows == o.rows && chosen == o.chosen; }
};
Rows shownRows(int gadget);
// Makes `gadget` show `want`, changing only the rows that differ (a list of n rows costs O(n)).
void showRows(int gadget, const Rows& want);
// "" when `gadget` shows `want`; else the first difference, readable.
std::string rowsDiff(int gadget, const Rows& want);
// The same for a gadget's rows alone, whichever row is chosen (a combo whose chosen item or typed
// text is the user's): its rows become `want`, changing only those that differ, and a combo's
// own text stays.
void showItems(int gadget, const std::vector<std::string>& want);
std::string itemsDiff(int gadget, const std::vector<std::string>& want);

// A view of one list or combo gadget whose rows `fill` computes from the tables.
View listView(std::string name, int window, int gadget, std::function<Rows()> fill);
// A view of a list or combo gadget's rows alone (see showItems).
View itemsView(std::string name, int window, int gadget, std::function<std::vector<std::string>()> fill);
// A view of a window's title.
View titleView(std::string name, int window, std::function<std::string()> title);

// A running hash of what a view's rows are made from: a view whose source hashes as it did at
// its last refresh may skip the refresh (its diff still compares a whole fresh fill). It takes a
// value, or eight bytes of a text, per step: the editor hashes its whole diagram at every
// refresh, and a step per byte made that a good part of a click's time.
class Fingerprint {
  public:
    Fingerprint& add(int64_t v) {
        mix(static_cast<uint64_t>(v));
        return *this;
    }
    Fingerprint& add(const std::string& s) {
        add(static_cast<int64_t>(s.size()));
        size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            uint64_t w;
            std::memcpy(&w, s.data() + i, 8);
            mix(w);
        }
        if (i < s.size()) {
            uint64_t w = 0;
            std::memcpy(&w, s.data() + i, s.size() - i);
            mix(w);
        }
        return *this;
    }
    uint64_t value() const { return h_; }

  private:
    // Each step is a bijection of the state (xor, odd multiplier, xor-shift), so that two inputs
    // differing in one value never meet in the state that follows.
    void mix(uint64_t w) {
        h_ = (h_ ^ w) * 0x9E3779B97F4A7C15ull;
        h_ ^= h_ >> 29;
    }
    uint64_t h_ = 14695981039346656037ull;
};

// The row `shown` chose, where `want` still has it: the same row at the same place, else the first
// row of the same text, else none (a list rebuilt never leaves its choice on another record).
int keptChoice(const Rows& shown, const std::vector<std::string>& want);

// A view of a combo's items, which `items` computes (a sorted combo sorts them itself: their
// order is not compared). What the combo shows stays what the user chose; where `shown` is given
// it shows that instead (a combo bound to a record), and on rewritten items the choice made
// stays where the items still hold it.
View comboView(std::string name, int window, int gadget, bool sorted,
               std::function<std::vector<std::string>()> items, std::function<std::string()> shown = {});
// The items a combo shows.
std::vector<std::string> shownItems(int gadget);

// The same view, its refresh skipped while `key` (a cheap summary of everything it shows) stays
// what it was at its last refresh and `gadget` holds as many rows as it did then. Its diff still
// compares a fresh fill in full.
View skippingWhileSame(View view, std::function<std::string()> key, int gadget);

// The rows as a list gadget of `gadget`'s columns holds them: each padded with empty columns.
std::vector<std::string> paddedToColumns(int gadget, std::vector<std::string> rows);

// For the tests that show a random-sequence test finds a view left stale: the names in the
// environment variable RXV_VIEWS_OFF (separated by commas) are never refreshed.
bool switchedOff(const std::string& name);
// For the tests that show a view whose registration is lost is found: the names in RXV_VIEWS_DROP
// are never added at all, as if their program had forgotten them.
bool dropped(const std::string& name);

}  // namespace views
