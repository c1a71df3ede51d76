// The timetable editor's views (see editor_views.h).
#include "timetable_editor/editor_views.h"

#include <string>
#include <vector>

#include "common/views.h"
#include "editors/diagram_window.h"
#include "layout/timetable_commands.h"
#include "platform/edit_grid.h"
#include "platform/gui.h"
#include "timetable_editor/action_grid.h"
#include "timetable_editor/commands.h"
#include "timetable_editor/editor_preferences.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/frame.h"
#include "timetable_editor/timetable_model.h"

namespace {

constexpr int kGridColumns = 13;

std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> out;
    size_t from = 0;
    for (int c = 0; c < kGridColumns; ++c) {
        const size_t end = row.find('\n', from);
        out.push_back(row.substr(from, end == std::string::npos ? std::string::npos : end - from));
        from = end == std::string::npos ? row.size() : end + 1;
    }
    return out;
}

// The cells that are the user's while the cursor stands on them: the current cell while it holds
// what is typed and not taken yet, and the labels of the current row, which its entry shows
// before the values they name are taken.
bool usersCell(int row, int column) {
    if (row != plat::editGridRow(kActionGrid)) return false;
    if (column == 5 || column == 7 || column == 9) {
        const FahrplanAktionDaten* a = timetableAction(GewaehlteSequenz, row + 1);
        const int label = column == 5   ? KommandoSpalteBezeichnung1
                          : column == 7 ? KommandoSpalteBezeichnung2
                                        : KommandoSpalteBezeichnung3;
        return a && plat::editGridText(kActionGrid, row, column) ==
                        KommandoTabelle.cell(a->buchstabe1, a->buchstabe2, label);
    }
    return column == plat::editGridColumn(kActionGrid) && plat::editGridCellTyped(kActionGrid);
}

// The grid's rows as last made to follow, by the sequence they show: a row whose action did not
// change since is compared again only where the user's cells were.
struct GridMemory {
    int sequence = -1;
    int usersRow = -1;
    std::vector<std::string> rows;
} grid;

// Brings row `row` to `fresh` (or only reports the first difference when `report`).
std::string followRow(int row, const std::string& fresh, bool report) {
    const std::vector<std::string> want = cells(fresh);
    for (int c = 1; c <= kGridColumns; ++c) {
        if (usersCell(row, c)) continue;
        const std::string shown = plat::editGridText(kActionGrid, row, c);
        if (shown == want[size_t(c - 1)]) continue;
        if (report)
            return "row " + std::to_string(row) + " column " + std::to_string(c) + " shows '" + shown +
                   "', a fresh showing '" + want[size_t(c - 1)] + "'";
        plat::editGridSetText(kActionGrid, row, c, want[size_t(c - 1)]);
    }
    return "";
}

bool gridOpen() {
    return plat::windowExists(kEditorWindow) && plat::editGridRowCount(kActionGrid) == kActionCount;
}

void gridFollows() {
    const bool same = grid.sequence == GewaehlteSequenz && int(grid.rows.size()) == kActionCount;
    const int usersRow = plat::editGridRow(kActionGrid);
    if (!same) grid.rows.assign(size_t(kActionCount), std::string(1, '\x01'));
    for (int row = 0; row < kActionCount; ++row) {
        std::string fresh = actionRowText(row + 1);
        if (fresh != grid.rows[size_t(row)] || row == grid.usersRow || row == usersRow)
            followRow(row, fresh, false);
        grid.rows[size_t(row)] = std::move(fresh);
    }
    grid.sequence = GewaehlteSequenz;
    grid.usersRow = usersRow;
}

std::string gridDifference() {
    for (int row = 0; row < kActionCount; ++row)
        if (std::string d = followRow(row, actionRowText(row + 1), true); !d.empty()) return d;
    return "";
}

// A field the user types in shows what is typed until it is left.
bool typing(int gadget) {
    return fieldInUse(gadget);
}

views::View fieldView(std::string name, int gadget, std::function<std::string()> want,
                      std::function<void(const std::string&)> show = {}) {
    views::View v;
    v.name = std::move(name);
    v.window = kEditorWindow;
    v.gadgets = {gadget};
    v.isOpen = [gadget] { return plat::windowExists(kEditorWindow) && plat::gadgetExists(gadget); };
    v.refresh = [gadget, want, show] {
        const std::string w = want();
        if (typing(gadget) || plat::gadgetText(gadget) == w) return;
        if (show)
            show(w);
        else
            plat::setGadgetText(gadget, w);
    };
    v.diff = [gadget, want] {
        const std::string w = want(), shown = plat::gadgetText(gadget);
        if (typing(gadget) || shown == w) return std::string();
        return "shows '" + shown + "', a fresh fill '" + w + "'";
    };
    return v;
}

// A window bound to a record or layout, with the lists it fills and whether it writes its title.
views::View windowView(std::string name, int window, std::function<std::string()> difference,
                       std::function<void()> follow, std::vector<int> gadgets = {}, bool title = false) {
    views::View v;
    v.name = std::move(name);
    v.window = window;
    v.gadgets = std::move(gadgets);
    v.title = title;
    v.isOpen = [window] { return plat::windowExists(window); };
    v.refresh = [difference, follow] {
        if (!difference().empty()) follow();
    };
    v.diff = std::move(difference);
    return v;
}

}  // namespace

void registerEditorViews() {
    // First the window that may take what the user entered as it goes (the jump-target window's
    // "do not show again" turns the display off): the views after it show the switch as it is.
    views::add(windowView("jump-targets", kJumpTargetWindow, jumpTargetWindowDifference,
                          withdrawJumpTargetWindow, {486}));
    views::View gridView;
    gridView.name = "grid";
    gridView.isOpen = gridOpen;
    gridView.refresh = gridFollows;
    gridView.diff = gridDifference;
    gridView.window = kEditorWindow;
    gridView.gadgets = {kActionGrid};
    views::add(gridView);
    views::add(views::itemsView("sequences", kEditorWindow, kSequenceChooser, [] {
        std::vector<std::string> items;
        for (int s = 1; s <= kEditorSequences; ++s) items.push_back(sequenceChooserItem(s));
        return items;
    }));
    views::add(fieldView("chooser", kSequenceChooser, sequenceChooserText));
    views::add(fieldView(
        "spin", kSequenceSpin, [] { return std::to_string(GewaehlteSequenz); },
        [](const std::string& text) {
            plat::setGadgetState(kSequenceSpin, GewaehlteSequenz);
            plat::setGadgetText(kSequenceSpin, text);
        }));
    // The help panel's hint line, in the language of the moment.
    views::add(fieldView("hint", kHintLine, hintText));
    views::add(
        fieldView("action-number", kActionNumber, [] { return std::to_string(AktionsGitterZeile + 1); }));
    // Chooser 440: the loco list's names with their formats, and the last loco name.
    views::View loco = fieldView("loco", kLocoChooser, [] { return LetzterLokname; });
    loco.refresh = [text = loco.refresh] {
        views::showItems(kLocoChooser, locoChooserItems());
        text();
    };
    loco.diff = [text = loco.diff] {
        const std::string items = views::itemsDiff(kLocoChooser, locoChooserItems());
        return items.empty() ? text() : items;
    };
    views::add(loco);
    views::add(views::titleView("title", kEditorWindow, editorTitle));
    views::add(windowView("menu", kEditorWindow, editorMenuDifference, [] { FahrplanMenueErstellenPr(); }));
    views::add(windowView("diagram-window", kGleisbildFenster, diagramWindowDifference, diagramWindowFollows,
                          {}, true));
    // Window 64 follows the category file the loco database program writes; the row the user
    // chose stays chosen where the file still holds it.
    views::add(views::listView("categories", kLocoCategoryWindow, 982, [] {
        views::Rows rows;
        rows.rows = locoCategoryRows();
        rows.chosen = views::keptChoice(views::shownRows(982), rows.rows);
        return rows;
    }));
    // The two lists of the loco-name replacement (window 54) offer the loco list's names.
    views::View names;
    names.name = "loco-names";
    names.window = 54;
    names.gadgets = {462, 463};
    names.isOpen = [] { return plat::windowExists(54) && plat::gadgetExists(462); };
    names.refresh = [] {
        for (const int g : {462, 463}) views::showItems(g, locoNames());
    };
    names.diff = [] {
        for (const int g : {462, 463})
            if (std::string d = views::itemsDiff(g, locoNames()); !d.empty()) return d;
        return std::string();
    };
    views::add(names);
    views::add(
        windowView("search-window", 56, searchWindowDifference, searchWindowFollows, {468, 469}, true));
}
