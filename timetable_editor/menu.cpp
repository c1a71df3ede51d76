#include "common/language.h"
#include "platform/gui.h"
#include "platform/text.h"
#include "timetable_editor/editor_preferences.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/frame.h"

int FahrplanMenueErstellenPr() {
    if (!plat::windowExists(kEditorWindow)) return 0;
    if (plat::menuExists(kEditorMenu)) plat::freeMenu(kEditorMenu);
    if (!plat::createMenu(kEditorMenu, kEditorWindow)) return 0;
    const auto item = [](int nr, int text) { plat::menuItem(nr, fahrplanText(text)); };
    plat::menuTitle(fahrplanText(1));
    item(33, 2);
    plat::menuBar();
    item(0, 3);
    item(1, 4);
    item(2, 43);
    item(3, 5);
    item(4, 6);
    plat::menuBar();
    item(5, 7);
    item(6, 8);
    plat::menuBar();
    item(7, 9);
    plat::menuBar();
    plat::openSubMenu(fahrplanText(27));
    for (int i = 0; i < 4; ++i) plat::menuItemImageNr(8 + i, fahrplanText(28 + i), 133 + i);
    plat::closeSubMenu();
    plat::menuBar();
    int recent = 0;
    for (const std::string& name : LetzteDateienListe) {
        if (recent == 8) break;
        if (plat::trimBlanks(name).empty()) continue;
        plat::menuItem(12 + recent, std::to_string(recent + 1) + "   " + name);
        ++recent;
    }
    plat::menuBar();
    item(20, 10);

    plat::menuTitle(fahrplanText(11));
    item(21, 12);
    item(22, 13);
    item(23, 14);
    item(24, 15);
    plat::menuBar();
    item(26, 16);
    plat::menuBar();
    item(25, 17);
    plat::menuBar();
    item(27, 18);

    plat::menuTitle(fahrplanText(19));
    item(28, 20);
    item(29, 21);
    plat::menuBar();
    item(30, 22);

    plat::menuTitle(fahrplanText(23));
    item(31, 24);

    plat::menuTitle(fahrplanText(278));
    item(34, 282);

    plat::menuTitle(fahrplanText(25));
    plat::menuItemImageNr(32, fahrplanText(26), 278);

    if (Sprache >= 1 && Sprache <= 4) plat::setMenuItemState(kEditorMenu, 7 + Sprache, true);
    // A language is offered only where its file is installed.
    for (int l = 1; l <= 4; ++l) plat::disableMenuItem(kEditorMenu, 7 + l, !languageInstalled(l));
    plat::setMenuItemState(kEditorMenu, 25, editorPreferences.sprungzielAnzeige != 0);
    return 0;
}
