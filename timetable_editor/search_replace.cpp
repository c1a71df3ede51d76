// The action search (window 56) and the loco-name replacement (window 54) of the current
// sequence.
#include <algorithm>
#include <vector>

#include "common/views.h"
#include "layout/timetable_commands.h"
#include "platform/gui.h"
#include "platform/text.h"
#include "platform/utf8_text.h"
#include "timetable_editor/action_grid.h"
#include "timetable_editor/dialog_loop.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/frame.h"
#include "timetable_editor/timetable_model.h"

namespace {

constexpr int kSearchWindow = 56, kLocoNameWindow = 54;

// The command texts of the first group named `gruppe`, in the order of their letters.
std::vector<std::string> commandTexts(const std::string& gruppe) {
    // A group name the table does not hold gives an empty list.
    std::vector<std::string> texts;
    for (int letter = 'A'; letter <= 'Z'; ++letter) {
        if (KommandoTabelle.cell(letter, 0, KommandoSpalteGruppenName) != gruppe) continue;
        // Second letters run from '0' (48) to 'Z' (90); row 0 of a letter holds the group's name
        // and is not a command.
        for (int second = 48; second <= 90; ++second) {
            const std::string& text = KommandoTabelle.cell(letter, second, KommandoSpalteText);
            if (!text.empty()) texts.push_back(text);
        }
        // Only the first letter with this name counts, the same one groupNamed finds.
        break;
    }
    return texts;
}

// The refill keeps the command text typed or chosen: the list follows the group, the text is the
// user's.
void KommandoListeFuellenPr(const std::string& gruppe) {
    views::showItems(469, commandTexts(gruppe));
}

// The group whose name in the command table as it is now is `name`; 0 for none.
int groupNamed(const std::string& name) {
    // The existence test comes first, so that a letter without a group is never returned, whatever
    // its name cell reads.
    for (int letter = 'A'; letter <= 'Z'; ++letter)
        if (KommandoTabelle.groupExists(letter) &&
            KommandoTabelle.cell(letter, 0, KommandoSpalteGruppenName) == name)
            return letter;
    return 0;
}

// The command of group `letter` whose text is `text`; 0 for none.
int commandNamed(int letter, const std::string& text) {
    for (int second = 48; second <= 90; ++second)
        if (KommandoTabelle.cell(letter, second, KommandoSpalteText) == text) return second;
    return 0;
}

// An action matches by its command, named in the texts of the command table as it is now, so
// that an action entered in another language is found too; an action without command letters
// (or a name the table does not know) matches by its own group and command texts.
bool matches(const FahrplanAktionDaten* a, const std::string& group, const std::string& command) {
    if (!a) return false;
    // Fewer than two characters, counted as UTF-8 characters and not bytes, mean any command: with
    // the command text empty or "H", every action of the group matches.
    const bool anyCommand = plat::utf8Length(command) < 2;
    // The letters are compared first because they do not depend on the language. If the group name
    // is known but the letters differ, the comparison of the stored texts below still decides.
    if (const int letter = groupNamed(group); letter && a->buchstabe1 == letter) {
        if (anyCommand) return true;
        if (const int second = commandNamed(letter, command); second && a->buchstabe2 == second) return true;
    }
    return a->gruppe == group && (anyCommand || a->kommandoText == command);
}

// The search window's texts: its labels and buttons by their language texts.
const struct {
    int gadget, text;
} kSearchTexts[] = {{1468, 102}, {1469, 103}, {1470, 160}, {471, 161},
                    {472, 162},  {473, 163},  {474, 164},  {475, 165}};

std::vector<std::string> groupNames() {
    std::vector<std::string> names;
    for (int letter = 'A'; letter <= 'Z'; ++letter)
        if (KommandoTabelle.groupExists(letter))
            names.push_back(KommandoTabelle.cell(letter, 0, KommandoSpalteGruppenName));
    return names;
}

// Rows count from 0 and actions from 1, so action 12 is shown in row 11. Column 3 is the one
// AktionSuchenPr reads the group name from.
void goToAction(int nr) {
    AktionsGitterZeile = nr - 1;
    setActionCell(nr - 1, 3, 0);
}

// The group and command the search texts name, by their letters, as of the last event of the
// window: after a language switch the texts show the same group and command in the new language.
int searchedGroup = 0, searchedCommand = 0;

// Must run after each change of the two texts, because searchWindowFollows writes them anew from
// these letters. A command letter means something only within its group, so an unknown group sets
// both to 0.
void rememberSearchedCommand() {
    searchedGroup = groupNamed(plat::trimBlanks(plat::gadgetText(468)));
    searchedCommand =
        searchedGroup ? commandNamed(searchedGroup, plat::trimBlanks(plat::gadgetText(469))) : 0;
}

std::string groupName(int letter) {
    return KommandoTabelle.cell(letter, 0, KommandoSpalteGruppenName);
}

}  // namespace

// Compares the open window with what the current language and command table would give, and
// changes nothing. It returns the first difference in words, or an empty string when all agrees or
// the window is closed.
std::string searchWindowDifference() {
    if (!plat::windowExists(kSearchWindow)) return "";
    if (plat::windowTitle(kSearchWindow) != fahrplanText(159)) return "titled in another language";
    for (const auto& t : kSearchTexts)
        if (plat::gadgetText(t.gadget) != fahrplanText(t.text))
            return "gadget " + std::to_string(t.gadget) + " reads '" + plat::gadgetText(t.gadget) + "'";
    const std::vector<std::string> names = groupNames();
    const int n = plat::countGadgetItems(468);
    // Runs to the longer of the two lists, so that both a missing and a surplus row are reported:
    // with 3 rows shown and 4 groups, row 3 reads '' and differs.
    for (int i = 0; i < std::max(n, int(names.size())); ++i) {
        const std::string shown = i < n ? plat::gadgetItemText(468, i) : "";
        if (i >= int(names.size()) || shown != names[size_t(i)])
            return "group list row " + std::to_string(i) + " reads '" + shown + "'";
    }
    if (searchedGroup && plat::trimBlanks(plat::gadgetText(468)) != groupName(searchedGroup))
        return "group text '" + plat::gadgetText(468) + "', the group is named '" + groupName(searchedGroup) +
               "'";
    if (searchedCommand && plat::trimBlanks(plat::gadgetText(469)) !=
                               KommandoTabelle.cell(searchedGroup, searchedCommand, KommandoSpalteText))
        return "command text '" + plat::gadgetText(469) + "' in another language";
    // The expected commands come from the group text as it stands in the window, the same source
    // searchWindowFollows fills the list from.
    const std::vector<std::string> commands = commandTexts(plat::trimBlanks(plat::gadgetText(468)));
    const int m = plat::countGadgetItems(469);
    for (int i = 0; i < std::max(m, int(commands.size())); ++i) {
        const std::string shown = i < m ? plat::gadgetItemText(469, i) : "";
        if (i >= int(commands.size()) || shown != commands[size_t(i)])
            return "command list row " + std::to_string(i) + " reads '" + shown + "'";
    }
    return "";
}

// Brings an open search window up to date with the current language and command table.
// AktionSuchenPr also uses it to fill the window it has just opened.
void searchWindowFollows() {
    if (!plat::windowExists(kSearchWindow)) return;
    if (plat::windowTitle(kSearchWindow) != fahrplanText(159))
        plat::setWindowTitle(kSearchWindow, fahrplanText(159));
    for (const auto& t : kSearchTexts)
        if (plat::gadgetText(t.gadget) != fahrplanText(t.text))
            plat::setGadgetText(t.gadget, fahrplanText(t.text));
    // The order matters: the group text is written from its letter first, and the last line then
    // reads that text back to choose the commands to list. A remembered 0 writes no text.
    views::showItems(468, groupNames());
    if (searchedGroup) plat::setGadgetText(468, groupName(searchedGroup));
    if (searchedCommand)
        plat::setGadgetText(469, KommandoTabelle.cell(searchedGroup, searchedCommand, KommandoSpalteText));
    KommandoListeFuellenPr(plat::trimBlanks(plat::gadgetText(468)));
}

// Runs its own event loop until the window is closed. A call while the window is already open
// returns at once, so there is never a second loop. The result is 0 in every case.
int AktionSuchenPr() {
    if (plat::windowExists(kSearchWindow)) return 0;
    if (!plat::openWindow(kSearchWindow, 0, 0, 420, 140, fahrplanText(159),
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinWindowCentered, kEditorWindow))
        return 0;
    plat::useGadgetList(kSearchWindow);
    // Labels and buttons are made without text; searchWindowFollows below gives them their texts
    // by gadget number from kSearchTexts.
    plat::textGadget(kSearchTexts[0].gadget, 20, 10, 140, 20, "");
    plat::comboGadget(468, 20, 25, 140, 21, plat::GfEditable);
    plat::textGadget(kSearchTexts[1].gadget, 176, 10, 220, 20, "");
    plat::comboGadget(469, 176, 25, 220, 21, plat::GfEditable);
    plat::textGadget(kSearchTexts[2].gadget, 176, 63, 80, 20, "");
    plat::stringGadget(470, 260, 60, 50, 20, "", plat::GfNumeric);
    const int xs[] = {20, 100, 170, 250, 330};
    for (int i = 0; i < 5; ++i) plat::buttonGadget(471 + i, xs[i], 96, 70, 26, "");
    plat::useGadgetList(kEditorWindow);
    // The remembered letters outlive the window, so a window opened again first shows the group
    // and command of the last search. The group of the current grid row then replaces the group
    // text, if the row has one.
    searchWindowFollows();
    std::string group = plat::editGridText(kActionGrid, AktionsGitterZeile, 3);
    // The row's group by its name as the lists now hold it: entered in another language, the
    // cell still shows the name of that language.
    const FahrplanAktionDaten* row = timetableAction(GewaehlteSequenz, AktionsGitterZeile + 1);
    if (!group.empty() && row && KommandoTabelle.groupExists(row->buchstabe1))
        group = KommandoTabelle.cell(row->buchstabe1, 0, KommandoSpalteGruppenName);
    if (!group.empty()) {
        plat::setGadgetText(468, group);
        KommandoListeFuellenPr(group);
    }
    // The letters must follow the group just set, or the next searchWindowFollows would bring back
    // the group of the previous search.
    rememberSearchedCommand();
    // The action found last in this window, 0 before the first hit. Searching onward or backward
    // does nothing until there is one.
    int last = 0;
    for (;;) {
        int gadget = -1;
        // Button 475 arrives as Ok and ends the loop just as Cancel does; the other gadgets are
        // handled below.
        const DialogEvent e = handleDialogEvent(kSearchWindow, 475, -2, gadget);
        if (e == DialogEvent::Ok || e == DialogEvent::Cancel) break;
        if (e != DialogEvent::Gadget) continue;
        const int type = plat::eventType();
        if (gadget == 468 && (type == plat::EtComboSelect || type == plat::EtChange)) {
            // Completion comes before the text is read, so that the command list is filled for the
            // completed group name.
            if (type == plat::EtChange) plat::comboAutoComplete(468);
            KommandoListeFuellenPr(plat::trimBlanks(plat::gadgetText(468)));
            rememberSearchedCommand();
            continue;
        }
        if (gadget == 469) {
            // The list is filled again on focus, so that it fits the group text as it stands when
            // the user turns to the commands.
            if (type == plat::EtFocus) KommandoListeFuellenPr(plat::trimBlanks(plat::gadgetText(468)));
            if (type == plat::EtChange) plat::comboAutoComplete(469);
            rememberSearchedCommand();
            continue;
        }
        const std::string g = plat::trimBlanks(plat::gadgetText(468)),
                          c = plat::trimBlanks(plat::gadgetText(469));
        // Button 471 searches from action 1, 473 onward from the last hit and 472 backward from
        // it. After a hit at 12 they start at 1, 13 and 11. After a hit at 1, 472 starts at 0 and
        // the loop below finds nothing.
        int from = 0, step = 1;
        bool search = gadget == 471;
        if (gadget == 471) from = 1;
        if (gadget == 473 && last > 0) from = last + 1, search = true;
        if (gadget == 472 && last > 0) from = last - 1, step = -1, search = true;
        if (gadget == 474) {
            // A jump by number leaves last alone, so 473 and 472 still go on from the last hit and
            // not from the action jumped to.
            const int nr = fieldNumber(470);
            if (nr >= 1 && nr <= kActionCount) goToAction(nr);
            continue;
        }
        if (!search) continue;
        int found = 0;
        // Both bounds are tested because the step may lead either way. The sequence is the one
        // selected at the moment of the search.
        for (int nr = from; nr >= 1 && nr <= kActionCount; nr += step)
            if (matches(timetableAction(GewaehlteSequenz, nr), g, c)) {
                found = nr;
                break;
            }
        if (found) {
            plat::setGadgetText(470, std::to_string(found));
            goToAction(found);
            last = found;
        } else {
            // An empty number field shows that nothing was found. The last hit is kept, so a
            // search in the other direction can still start from it.
            plat::setGadgetText(470, "");
        }
    }
    if (plat::windowExists(kSearchWindow)) plat::closeWindow(kSearchWindow);
    return 0;
}

std::vector<std::string> locoNames() {
    // The names keep the order of LokListe, and equal names are not merged.
    std::vector<std::string> names;
    for (const LokDaten& l : LokListe) names.push_back(l.name);
    return names;
}

// Asks for an old name, a new name and a range of actions, then replaces the name in the selected
// sequence and its head. vorgabe is the suggested new name. The result is 0 whether or not
// anything was replaced.
int LoknameErsetzenPr(const std::string& vorgabe) {
    if (plat::windowExists(kLocoNameWindow)) return 0;
    if (!plat::openWindow(kLocoNameWindow, 0, 0, 250, 200, fahrplanText(243),
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinWindowCentered | plat::WinModal,
                          kEditorWindow))
        return 0;
    plat::useGadgetList(kLocoNameWindow);
    plat::textGadget(-1, 10, 19, 60, 18, fahrplanText(244));
    plat::textGadget(-1, 10, 69, 60, 18, fahrplanText(244));
    plat::textGadget(-1, 20, 42, 200, 18, fahrplanText(245));
    plat::comboGadget(462, 70, 15, 140, 21, plat::GfEditable);
    plat::comboGadget(463, 70, 65, 140, 21, plat::GfEditable);
    plat::setRefusedCharacters(463, ",");  // the new name goes into the timetable file
    for (const std::string& name : locoNames()) {
        plat::addGadgetItem(462, -1, name);
        plat::addGadgetItem(463, -1, name);
    }
    plat::textGadget(-1, 10, 100, 90, 18, fahrplanText(170) + ": ");
    plat::textGadget(-1, 10, 125, 90, 18, fahrplanText(172) + ": ");
    plat::stringGadget(464, 100, 100, 40, 18, "1", plat::GfNumeric);
    plat::stringGadget(465, 100, 125, 40, 18, std::to_string(kActionCount), plat::GfNumeric);
    plat::buttonGadget(466, 40, 160, 80, 26, fahrplanText(156));
    plat::buttonGadget(467, 130, 160, 80, 26, fahrplanText(157));
    plat::useGadgetList(kEditorWindow);
    // The suggestion is cut to ten characters before it is trimmed. If nothing remains, both
    // fields start with LetzterLokname.
    const std::string fallback = plat::trimBlanks(plat::utf8Left(vorgabe, 10));
    plat::setGadgetText(462, LetzterLokname);
    plat::setGadgetText(463, fallback.empty() ? LetzterLokname : fallback);
    plat::setActiveGadget(463);
    bool ok = false;
    for (;;) {
        int gadget = -1;
        const DialogEvent e = waitDialogEvent(kLocoNameWindow, 466, 467, gadget);
        if (e == DialogEvent::Ok) ok = true;
        if (e == DialogEvent::Ok || e == DialogEvent::Cancel) break;
    }
    // The fields must be read while the window is still open; it is closed only at the end.
    const std::string oldName = plat::gadgetText(462), newName = textWithoutCommas(plat::gadgetText(463));
    const int von = fieldNumber(464), bis = fieldNumber(465);
    LetzterLokname = oldName;
    // von must lie below bis: 5 to 5 is refused like 7 to 5. The timetable is changed only in the
    // last branch, which also needs ok.
    if (von >= bis) {
        plat::messageRequester(fahrplanText(243), fahrplanText(246));
    } else if (von > kActionCount || bis > kActionCount) {
        plat::messageRequester(fahrplanText(243),
                               fahrplanText(247) + std::to_string(kActionCount) + fahrplanText(248));
    } else if (ok) {
        // The undo copy must be taken before the first action changes.
        rememberSequenceForUndo(GewaehlteSequenz);
        // Action 0 is the head of the sequence and is left out here; a von of 0 starts at 1.
        for (int nr = std::max(von, 1); nr <= bis; ++nr) {
            FahrplanAktionDaten* a = timetableAction(GewaehlteSequenz, nr);
            // The whole value must equal the old name exactly; a name that merely contains it
            // stays.
            if (a && a->parameterWert2 == oldName) a->parameterWert2 = newName;
        }
        LetzterLokname = newName;
        // The head keeps the loco name in gruppe. It is made if the sequence has none, and it
        // takes the new name even when no action in the range held the old one.
        ListenVerweis head = timetableAction(GewaehlteSequenz, 0);
        if (!head) head = createTimetableAction(GewaehlteSequenz, 0);
        if (head) head->gruppe = newName;
        FahrplanGeaendert = 1;
        SequenzAnzeigenPr();
    }
    if (plat::windowExists(kLocoNameWindow)) plat::closeWindow(kLocoNameWindow);
    return 0;
}
