/*
 * Keeps a program-wide list of views and, on a refresh pass, lets the open ones compare what their
 * gadget shows with a fresh fill and write what differs. A program adds its views first; the
 * factories here bind window, gadget and fill function into the isOpen, refresh and diff
 * callbacks. refreshViews runs the refreshes inside the optional guard, while differences only
 * asks the diffs. A row travels as one text with its cells joined by line feeds, and reading,
 * comparing and writing rely on that form. Registry, guard and exempt gadgets are function-local
 * statics without a lock of their own.
 */
#include "common/views.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>

#include "platform/gui.h"
#include "platform/gui_fill.h"

namespace views {

namespace {

// Built on the first call, so a view can be added even during static initialisation. The order of
// adding is the order of refreshing.
std::vector<View>& registry() {
    static std::vector<View> all;
    return all;
}

std::function<bool(const std::function<void()>&)>& guard() {
    static std::function<bool(const std::function<void()>&)> g;
    return g;
}

std::string rowText(int gadget, int row, int columns) {
    return plat::gadgetItemCells(gadget, row, columns);
}

// Turns the row "a\nb" into "a|b" with quotes round it, so a report stays on one line.
std::string readable(std::string row) {
    std::replace(row.begin(), row.end(), '\n', '|');
    return '"' + row + '"';
}

}  // namespace

namespace {

// The names in environment variable `variable`, separated by commas.
std::vector<std::string> namesIn(const char* variable) {
    std::vector<std::string> names;
    const char* env = std::getenv(variable);
    std::stringstream list(env ? env : "");
    std::string item;
    // Empty names are skipped, so "a,,b" gives a and b. Blanks are kept: "a, b" gives a second
    // name that starts with a blank.
    while (std::getline(list, item, ','))
        if (!item.empty()) names.push_back(item);
    return names;
}

bool named(const std::vector<std::string>& names, const std::string& name) {
    return !names.empty() && std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

bool switchedOff(const std::string& name) {
    // Read once, on the first call; the variable has to be set before that.
    static const std::vector<std::string> off = namesIn("RXV_VIEWS_OFF");
    return named(off, name);
}

bool dropped(const std::string& name) {
    static const std::vector<std::string> gone = namesIn("RXV_VIEWS_DROP");
    return named(gone, name);
}

void add(View view) {
    if (dropped(view.name)) return;
    auto& all = registry();
    auto same = std::find_if(all.begin(), all.end(), [&](const View& v) { return v.name == view.name; });
    // Replacing in place keeps the view's turn in the refresh order. Appending may move the whole
    // vector, so a view's callbacks must not add views while the registry is being walked.
    if (same != all.end())
        *same = std::move(view);
    else
        all.push_back(std::move(view));
}

void refreshViews() {
    const auto all = [] {
        // isOpen comes first because the refresh callbacks built here use their gadget without
        // asking whether it exists. A view switched off still takes part in differences, which is
        // how it shows up as stale.
        for (const View& v : registry())
            if (v.isOpen() && !switchedOff(v.name)) v.refresh();
    };
    // The guard's result needs no handling: a pass it refuses loses nothing, because the next one
    // again compares against what is on screen.
    if (guard())
        guard()(all);
    else
        all();
}

void setRefreshGuard(std::function<bool(const std::function<void()>&)> g) {
    guard() = std::move(g);
}

std::vector<std::string> differences() {
    std::vector<std::string> out;
    // The diffs run outside the guard, so the caller has to see to it that the tables can be read
    // at this moment.
    for (const View& v : registry()) {
        if (!v.isOpen()) continue;
        const std::string d = v.diff();
        if (!d.empty()) out.push_back(v.name + ": " + d);
    }
    return out;
}

namespace {

std::set<std::pair<int, int>>& withoutTable() {
    static std::set<std::pair<int, int>> all;
    return all;
}

}  // namespace

void showsNoTable(int gadget) {
    // The window is looked up now and stored with the gadget number, so the call belongs after the
    // gadget has been made.
    withoutTable().insert({plat::gadgetWindow(gadget), gadget});
}

bool declaredWithoutTable(int window, int gadget) {
    return withoutTable().count({window, gadget}) > 0;
}

bool shownByView(int window, int gadget) {
    for (const View& v : registry()) {
        // Asked before the window test, since these pairs may name windows other than the view's
        // own. A negative gadget number is folded to -1, the mark for a title.
        if (std::find(v.alsoShows.begin(), v.alsoShows.end(),
                      std::make_pair(window, gadget < 0 ? -1 : gadget)) != v.alsoShows.end())
            return true;
        if (v.window != window) continue;
        if (gadget < 0 ? v.title : std::find(v.gadgets.begin(), v.gadgets.end(), gadget) != v.gadgets.end())
            return true;
    }
    return false;
}

std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const View& v : registry()) out.push_back(v.name);
    return out;
}

Rows shownRows(int gadget) {
    Rows shown;
    const int n = plat::countGadgetItems(gadget);
    const int columns = std::max(1, plat::countListColumns(gadget));
    shown.rows.reserve(size_t(std::max(0, n)));
    for (int i = 0; i < n; ++i) shown.rows.push_back(rowText(gadget, i, columns));
    shown.chosen = plat::gadgetState(gadget);
    // Keeps chosen either a valid row index or -1: with 3 rows, a state of 3 becomes -1.
    if (shown.chosen < -1 || shown.chosen >= n) shown.chosen = -1;
    return shown;
}

namespace {

void setRows(int gadget, const std::vector<std::string>& want) {
    const int columns = std::max(1, plat::countListColumns(gadget));
    int n = plat::countGadgetItems(gadget);
    const int wanted = int(want.size());
    // First the rows both sides have, then the surplus is removed or the shortfall added. With 5
    // shown and 3 wanted, rows 0 to 2 are compared and rows 4 and 3 go; taking them from the end
    // leaves the other indices valid.
    for (int i = 0; i < std::min(n, wanted); ++i) {
        const std::string& row = want[size_t(i)];
        if (rowText(gadget, i, columns) == row) continue;
        size_t from = 0;
        for (int c = 0; c < columns; ++c) {
            // Cuts the row cell by cell. When the text runs out, from rests at its end and the
            // remaining columns get empty cells: "a\nb" in three columns writes a, b and an empty
            // text.
            const size_t end = row.find('\n', from);
            const std::string cell =
                row.substr(from, end == std::string::npos ? std::string::npos : end - from);
            if (plat::gadgetItemText(gadget, i, c) != cell) plat::setGadgetItemText(gadget, i, cell, c);
            from = end == std::string::npos ? row.size() : end + 1;
        }
    }
    for (; n > wanted; --n) plat::removeGadgetItem(gadget, n - 1);
    for (; n < wanted; ++n) plat::addGadgetItem(gadget, n, want[size_t(n)]);
}

}  // namespace

void showRows(int gadget, const Rows& want) {
    setRows(gadget, want.rows);
    // Set after the rows, because the chosen row may have been added only just now.
    if (plat::gadgetState(gadget) != want.chosen) plat::setGadgetState(gadget, want.chosen);
}

void showItems(int gadget, const std::vector<std::string>& want) {
    // A combo's own text is not one of its rows: it stays what it is.
    const bool combo = plat::gadgetKind(gadget) == plat::GadgetKind::Combo;
    // Taken before the rows change, as rewriting them may disturb the text; it is put back below
    // only if it did.
    const std::string text = combo ? plat::gadgetText(gadget) : std::string();
    setRows(gadget, want);
    if (combo && plat::gadgetText(gadget) != text) plat::setGadgetText(gadget, text);
}

std::string itemsDiff(int gadget, const std::vector<std::string>& want) {
    // Borrows the gadget's present choice, so that only the rows can make a difference.
    Rows w{want, shownRows(gadget).chosen};
    return rowsDiff(gadget, w);
}

std::string rowsDiff(int gadget, const Rows& want) {
    const Rows shown = shownRows(gadget);
    if (shown == want) return "";
    std::ostringstream os;
    // Differences are looked for in order: a differing row, then the row count, then the choice.
    // Shown a, b against wanted a, b, c passes the loop and reports 2 rows against 3, first
    // missing c.
    const size_t common = std::min(shown.rows.size(), want.rows.size());
    for (size_t i = 0; i < common; ++i)
        if (shown.rows[i] != want.rows[i]) {
            os << "row " << i << " shows " << readable(shown.rows[i]) << ", a fresh fill "
               << readable(want.rows[i]);
            return os.str();
        }
    if (shown.rows.size() != want.rows.size()) {
        os << shown.rows.size() << " rows shown, a fresh fill has " << want.rows.size();
        if (common < want.rows.size()) os << " (first missing " << readable(want.rows[common]) << ")";
        if (common < shown.rows.size()) os << " (first extra " << readable(shown.rows[common]) << ")";
        return os.str();
    }
    os << "row " << shown.chosen << " is chosen, a fresh fill chooses " << want.chosen;
    return os.str();
}

std::vector<std::string> paddedToColumns(int gadget, std::vector<std::string> rows) {
    const size_t columns = size_t(std::max(1, plat::countListColumns(gadget)));
    for (std::string& row : rows) {
        const size_t have = size_t(std::count(row.begin(), row.end(), '\n')) + 1;
        // In three columns the row "a" has one cell and gets two line feeds. Unpadded, it would
        // not equal the row read back with all its columns and would count as different on every
        // pass.
        if (have < columns) row.append(columns - have, '\n');
    }
    return rows;
}

View listView(std::string name, int window, int gadget, std::function<Rows()> fill) {
    View v;
    v.name = std::move(name);
    v.window = window;
    v.gadgets = {gadget};
    v.isOpen = [window, gadget] { return plat::windowExists(window) && plat::gadgetExists(gadget); };
    // The padding happens at each fill, so it follows the column count the gadget has then.
    const auto padded = [gadget, fill] {
        Rows r = fill();
        r.rows = paddedToColumns(gadget, std::move(r.rows));
        return r;
    };
    v.refresh = [gadget, padded] { showRows(gadget, padded()); };
    v.diff = [gadget, padded] { return rowsDiff(gadget, padded()); };
    return v;
}

View itemsView(std::string name, int window, int gadget, std::function<std::vector<std::string>()> fill) {
    View v;
    v.name = std::move(name);
    v.window = window;
    v.gadgets = {gadget};
    v.isOpen = [window, gadget] { return plat::windowExists(window) && plat::gadgetExists(gadget); };
    // No padding here, unlike listView: for a gadget with several columns, fill has to return rows
    // with all their cells.
    v.refresh = [gadget, fill] { showItems(gadget, fill()); };
    v.diff = [gadget, fill] { return itemsDiff(gadget, fill()); };
    return v;
}

View skippingWhileSame(View view, std::function<std::string()> key, int gadget) {
    struct Last {
        bool valid = false;
        std::string key;
        int rows = -1;
    };
    // Shared, so that copies of the view, whose callbacks are copied with it, remember the same
    // last refresh.
    auto last = std::make_shared<Last>();
    // The old refresh is captured before the new one is assigned, so the call inside reaches the
    // original and not itself.
    view.refresh = [refresh = view.refresh, key, gadget, last] {
        std::string k = key();
        // The row count catches a list made anew: with an unchanged key but 0 rows where 12 were
        // left, the refresh runs again. The count is therefore taken after the refresh.
        if (last->valid && last->key == k && last->rows == plat::countGadgetItems(gadget)) return;
        refresh();
        last->valid = true;
        last->key = std::move(k);
        last->rows = plat::countGadgetItems(gadget);
    };
    return view;
}

View titleView(std::string name, int window, std::function<std::string()> title) {
    View v;
    v.name = std::move(name);
    v.window = window;
    v.title = true;
    v.isOpen = [window] { return plat::windowExists(window); };
    v.refresh = [window, title] {
        const std::string want = title();
        if (plat::windowTitle(window) != want) plat::setWindowTitle(window, want);
    };
    v.diff = [window, title] {
        const std::string shown = plat::windowTitle(window), want = title();
        return shown == want ? std::string()
                             : "titled " + readable(shown) + ", a fresh fill " + readable(want);
    };
    return v;
}

int keptChoice(const Rows& shown, const std::vector<std::string>& want) {
    if (shown.chosen < 0 || shown.chosen >= int(shown.rows.size())) return -1;
    const std::string& row = shown.rows[size_t(shown.chosen)];
    // The same place is tried first because texts may repeat: with row 2 chosen in A, B, B the
    // choice stays 2, where a search alone would give 1.
    if (shown.chosen < int(want.size()) && want[size_t(shown.chosen)] == row) return shown.chosen;
    const auto same = std::find(want.begin(), want.end(), row);
    return same == want.end() ? -1 : int(same - want.begin());
}

std::vector<std::string> shownItems(int gadget) {
    std::vector<std::string> items;
    const int n = plat::countGadgetItems(gadget);
    items.reserve(size_t(std::max(0, n)));
    for (int i = 0; i < n; ++i) items.push_back(plat::gadgetItemText(gadget, i));
    return items;
}

namespace {

// Takes copies, so sorting leaves the caller's lists as they are. Repeated items count: a, a, b is
// not the same as a, b.
bool sameItems(std::vector<std::string> shown, std::vector<std::string> want, bool sorted) {
    if (sorted) {
        std::sort(shown.begin(), shown.end());
        std::sort(want.begin(), want.end());
    }
    return shown == want;
}

}  // namespace

View comboView(std::string name, int window, int gadget, bool sorted,
               std::function<std::vector<std::string>()> items, std::function<std::string()> shown) {
    View v;
    v.name = std::move(name);
    v.window = window;
    v.gadgets = {gadget};
    v.isOpen = [window, gadget] { return plat::windowExists(window) && plat::gadgetExists(gadget); };
    v.refresh = [gadget, sorted, items, shown] {
        const std::vector<std::string> want = items();
        if (!sameItems(shownItems(gadget), want, sorted)) {
            // The items written anew; the text shown stays where they still hold it.
            const std::string text = plat::gadgetText(gadget);
            // Redrawing is off while the list is emptied and filled, and must be switched on again
            // afterwards.
            plat::setGadgetRedraw(gadget, false);
            plat::clearGadgetItems(gadget);
            plat::appendComboItems(gadget, want);
            plat::setGadgetText(gadget, text);
            plat::setGadgetRedraw(gadget, true);
        }
        // Comes after the items, so a bound record's text has the last word over the text just
        // restored.
        if (shown) {
            const std::string text = shown();
            if (plat::gadgetText(gadget) != text) plat::setGadgetText(gadget, text);
        }
    };
    v.diff = [gadget, sorted, items, shown]() -> std::string {
        std::vector<std::string> want = items(), have = shownItems(gadget);
        // Differing items are reported alone; the text is compared only once the items agree.
        if (!sameItems(have, want, sorted)) {
            if (sorted) {
                std::sort(have.begin(), have.end());
                std::sort(want.begin(), want.end());
            }
            std::ostringstream os;
            os << "items: " << have.size() << " shown, a fresh fill has " << want.size();
            for (size_t i = 0; i < std::max(have.size(), want.size()); ++i) {
                // A missing item reads none without quotes, so it stays distinct from an item
                // whose text is "none".
                const std::string a = i < have.size() ? readable(have[i]) : "none";
                const std::string b = i < want.size() ? readable(want[i]) : "none";
                if (a == b) continue;
                os << "; " << (sorted ? "sorted, " : "") << "item " << i << " shows " << a
                   << ", a fresh fill " << b;
                break;
            }
            return os.str();
        }
        if (shown && plat::gadgetText(gadget) != shown())
            return "shows " + readable(plat::gadgetText(gadget)) + ", its record " + readable(shown());
        return "";
    };
    return v;
}

}  // namespace views
