// The menu of window 0: built from the language file's texts, the recent files and the
// switches; a view of them (editor_views.h), built anew where it differs.
#include <string>
#include <vector>

#include "common/language.h"
#include "platform/gui.h"
#include "platform/text.h"
#include "timetable_editor/editor_preferences.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/frame.h"

namespace {

// The items with a text of the language file, by item number.
const struct {
    // nr is the menu item's number, text the number handed to fahrplanText. Items 12 to 19 are
    // absent because their texts come from recentItems. Building and comparing both use this
    // table, so a changed text number reaches both.
    int nr, text;
} kItems[] = {{33, 2},  {0, 3},   {1, 4},   {2, 43},  {3, 5},   {4, 6},   {5, 7},   {6, 8},    {7, 9},
              {8, 28},  {9, 29},  {10, 30}, {11, 31}, {20, 10}, {21, 12}, {22, 13}, {23, 14},  {24, 15},
              {26, 16}, {25, 17}, {27, 18}, {28, 20}, {29, 21}, {30, 22}, {31, 24}, {34, 282}, {32, 26}};

// A number without an entry gives 0 instead of failing, so an item added to the menu needs its
// entry in kItems too.
int itemText(int nr) {
    for (const auto& i : kItems)
        if (i.nr == nr) return i.text;
    return 0;
}

// The recent files the menu offers (items 12 to 19): the first eight names that are not empty.
std::vector<std::string> recentItems() {
    std::vector<std::string> out;
    for (const std::string& name : LetzteDateienListe) {
        if (out.size() == 8) break;
        if (plat::trimBlanks(name).empty()) continue;
        // The label counts the names kept, not their places in the list: "a", "" and "b" give "1
        // a" and "2   b", with no gap for the blank one.
        out.push_back(std::to_string(out.size() + 1) + "   " + name);
    }
    return out;
}

}  // namespace

// Frees an existing menu and builds it from nothing, so calling it again refreshes texts, recent
// files and marks. The marks come last because they address items by number, and those must exist
// first. The result is 0 whether or not a menu was made.
int FahrplanMenueErstellenPr() {
    if (!plat::windowExists(kEditorWindow)) return 0;
    if (plat::menuExists(kEditorMenu)) plat::freeMenu(kEditorMenu);
    if (!plat::createMenu(kEditorMenu, kEditorWindow)) return 0;
    const auto item = [](int nr) { plat::menuItem(nr, fahrplanText(itemText(nr))); };
    plat::menuTitle(fahrplanText(1));
    item(33);
    plat::menuBar();
    for (int nr : {0, 1, 2, 3, 4}) item(nr);
    plat::menuBar();
    item(5);
    item(6);
    plat::menuBar();
    item(7);
    plat::menuBar();
    plat::openSubMenu(fahrplanText(27));
    // Items 8 to 11 get images 133 to 136. They stand for languages 1 to 4, so language l is item
    // 7 + l, which the marks below and editorMenuDifference rely on.
    for (int i = 0; i < 4; ++i) plat::menuItemImageNr(8 + i, fahrplanText(itemText(8 + i)), 133 + i);
    plat::closeSubMenu();
    plat::menuBar();
    const std::vector<std::string> recent = recentItems();
    for (size_t i = 0; i < recent.size(); ++i) plat::menuItem(12 + int(i), recent[i]);
    plat::menuBar();
    item(20);

    plat::menuTitle(fahrplanText(11));
    for (int nr : {21, 22, 23, 24}) item(nr);
    plat::menuBar();
    item(26);
    plat::menuBar();
    item(25);
    plat::menuBar();
    item(27);

    plat::menuTitle(fahrplanText(19));
    item(28);
    item(29);
    plat::menuBar();
    item(30);

    plat::menuTitle(fahrplanText(23));
    item(31);

    plat::menuTitle(fahrplanText(278));
    item(34);

    plat::menuTitle(fahrplanText(25));
    plat::menuItemImageNr(32, fahrplanText(itemText(32)), 278);

    // A Sprache outside 1 to 4 leaves every language item unmarked.
    if (Sprache >= 1 && Sprache <= 4) plat::setMenuItemState(kEditorMenu, 7 + Sprache, true);
    // A language is offered only where its file is installed.
    for (int l = 1; l <= 4; ++l) plat::disableMenuItem(kEditorMenu, 7 + l, !languageInstalled(l));
    plat::setMenuItemState(kEditorMenu, 25, editorPreferences.sprungzielAnzeige != 0);
    return 0;
}

// Compares texts and marks with what FahrplanMenueErstellenPr would set now and returns the first
// difference as a sentence, or an empty string if there is none. A menu that does not exist counts
// as no difference.
std::string editorMenuDifference() {
    if (!plat::menuExists(kEditorMenu)) return "";
    const auto differs = [](int nr, const std::string& want) {
        const std::string shown = plat::menuItemText(kEditorMenu, nr);
        return shown == want
                   ? std::string()
                   : "item " + std::to_string(nr) + " reads '" + shown + "', a fresh menu '" + want + "'";
    };
    for (const auto& i : kItems)
        if (std::string d = differs(i.nr, fahrplanText(i.text)); !d.empty()) return d;
    const std::vector<std::string> recent = recentItems();
    // The unused places are compared too, against an empty text: with three recent files, items 15
    // to 19 must read empty.
    for (int k = 0; k < 8; ++k)
        if (std::string d = differs(12 + k, k < int(recent.size()) ? recent[size_t(k)] : ""); !d.empty())
            return d;
    for (int l = 1; l <= 4; ++l)
        if (plat::menuItemState(kEditorMenu, 7 + l) != (l == Sprache))
            return "language item " + std::to_string(7 + l) + (l == Sprache ? " unchecked" : " checked");
    if (plat::menuItemState(kEditorMenu, 25) != (editorPreferences.sprungzielAnzeige != 0))
        return "item 25 does not show the jump-target switch";
    return "";
}
