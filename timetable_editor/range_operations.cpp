// Copying and moving a range of actions of the current sequence (window 55).
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/gui.h"
#include "platform/gui_fit.h"
#include "platform/text.h"
#include "timetable_editor/action_grid.h"
#include "timetable_editor/commands.h"
#include "timetable_editor/dialog_loop.h"
#include "timetable_editor/editor_preferences.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/frame.h"
#include "timetable_editor/timetable_model.h"

namespace {

// Opens the window with the values of the last attempt, taken from editorPreferences.kopie. A
// nonzero verschieben only changes the title here.
void openRangeWindow(int verschieben) {
    // 200 wide, wider where a window manager's title bar needs it for the title, the fields in
    // its middle.
    const std::string title = fahrplanText(verschieben ? 287 : 288);
    const int breite = plat::titleBarWidth(200, title);
    // Half of the extra width shifts every gadget: a window 260 wide gives 30.
    const int dx = (breite - 200) / 2;
    plat::openWindow(kDialogWindow, 0, 0, breite, 170, title,
                     plat::WinSystemMenu | plat::WinTitleBar | plat::WinWindowCentered | plat::WinModal,
                     kEditorWindow);
    plat::useGadgetList(kDialogWindow);
    const SequenceImportOptions& k = editorPreferences.kopie;
    plat::textGadget(-1, 10 + dx, 15, 90, 16, fahrplanText(170));
    // Without a remembered start the current grid row is offered. Rows count from 0 and actions
    // from 1, so row 4 gives action 5.
    const int von = k.vonAkt >= 1 ? k.vonAkt : AktionsGitterZeile + 1;
    plat::stringGadget(452, 30 + dx, 33, 40, 18, std::to_string(von), plat::GfNumeric);
    plat::setStringMaxLength(452, 4);
    plat::textGadget(-1, 110 + dx, 15, 85, 16, fahrplanText(171));
    plat::stringGadget(453, 125 + dx, 33, 40, 18, k.nachAkt > 0 ? std::to_string(k.nachAkt) : "",
                       plat::GfNumeric);
    plat::setStringMaxLength(453, 4);
    plat::textGadget(-1, 10 + dx, 70, 80, 16, fahrplanText(172));
    plat::stringGadget(454, 30 + dx, 88, 40, 18, k.bisAkt > 0 ? std::to_string(k.bisAkt) : "",
                       plat::GfNumeric);
    plat::setStringMaxLength(454, 4);
    plat::frameGadget(-1, 5 + dx, 58, 190, 2, "");
    plat::frameGadget(-1, 5 + dx, 118, 190, 2, "");
    plat::frameGadget(-1, 95 + dx, 58, 2, 60, "");
    plat::textGadget(-1, 100 + dx, 60, 95, 18, fahrplanText(289));  // right of the line at 95
    plat::checkBoxGadget(455, 102 + dx, 78, 90, 18, fahrplanText(290));
    plat::setGadgetState(455, k.sprungJN ? 1 : 0);
    plat::checkBoxGadget(458, 102 + dx, 96, 90, 18, fahrplanText(291));
    plat::setGadgetState(458, k.geheZu ? 1 : 0);
    plat::buttonGadget(460, 10 + dx, 130, 80, 26, fahrplanText(156));
    plat::buttonGadget(461, 110 + dx, 130, 80, 26, fahrplanText(157));
    plat::useGadgetList(kEditorWindow);
    plat::setActiveGadget(452);
}

// Action 0 counts as outside too, so it can be neither copied nor overwritten, and no shifted jump
// may end on it.
bool outside(int n) {
    return n < 1 || n > kActionCount;
}

}  // namespace

// Repeats the dialog until the input passes every check, then copies the range from von to bis so
// that it starts at nach, or moves it if verschieben is nonzero. All refusals come before the
// first change to the timetable, so a cancel leaves the actions untouched.
int AktionenBereichKopierenPr(int verschieben) {
    if (plat::windowExists(kDialogWindow)) return 0;
    openRangeWindow(verschieben);
    int von = 0, nach = 0, bis = 0;
    bool jn = false, gehe = false;
    for (;;) {
        int gadget = -1;
        const DialogEvent e = waitDialogEvent(kDialogWindow, 460, 461, gadget);
        if (e == DialogEvent::Cancel) {
            if (plat::windowExists(kDialogWindow)) plat::closeWindow(kDialogWindow);
            return 0;
        }
        if (e != DialogEvent::Ok) continue;
        von = fieldNumber(452);
        nach = fieldNumber(453);
        bis = fieldNumber(454);
        jn = plat::gadgetState(455) != 0;
        gehe = plat::gadgetState(458) != 0;
        SequenceImportOptions& k = editorPreferences.kopie;
        // Remembered before the checks, so refused input also comes back when the window is opened
        // again. Negative numbers are kept as 0, which openRangeWindow shows as an empty field or,
        // for the start, as the current row.
        k.vonAkt = int16_t(std::max(von, 0));
        k.nachAkt = int16_t(std::max(nach, 0));
        k.bisAkt = int16_t(std::max(bis, 0));
        k.sprungJN = jn;
        k.geheZu = gehe;
        int field = 0;
        std::string reason;
        bool keep = false;
        if (outside(von)) field = 452, reason = outsideRange(186, plat::gadgetText(452), kActionCount);
        if (outside(nach)) field = 453, reason = outsideRange(187, plat::gadgetText(453), kActionCount);
        if (outside(bis)) field = 454, reason = outsideRange(188, plat::gadgetText(454), kActionCount);
        // A later failure replaces the message of an earlier one.
        if (von >= bis) field = 452, keep = true, reason = fahrplanText(66) + "      ";
        // The shift is examined only when all three numbers are valid, since d would mean nothing
        // otherwise.
        if (!field) {
            // Shifted targets must stay actions of the sequence.
            const int d = nach - von;
            for (int h = von; h <= bis && d != 0 && !field; ++h) {
                const FahrplanAktionDaten* a = timetableAction(GewaehlteSequenz, h);
                // A copy leaves out what would lie beyond 2999; a move would lose it.
                if (verschieben && a && outside(h + d)) {
                    field = 453, keep = true, reason = fahrplanText(412);
                    break;
                }
                // A gap, or an action the copy leaves out, needs no check of its jumps.
                if (!a || outside(h + d)) continue;
                // JA and NEIN move together, NEIN even when it is 0: both must stay actions.
                const bool jumps = jn && a->ja > 0 && (outside(a->ja + d) || outside(a->nein + d));
                // In an action with the letter G the first value holds the number of the action to
                // go to. It is text, so it has to be read as a number before it can be shifted.
                const int g = editorNumber(a->wert1Text);
                const bool goes = gehe && a->buchstabe1 == 'G' && g > 0 && outside(g + d);
                if (jumps || goes) field = 453, keep = true, reason = fahrplanText(391);
            }
        }
        if (field) {
            refuseField(field, reason, keep);
            continue;
        }
        break;
    }
    const int d = nach - von;
    // Has to come before the first deletion, while the sequence is still as the user left it.
    rememberSequenceForUndo(GewaehlteSequenz);
    // Source and target may overlap, so the whole range is copied by value first. When 1 to 3 go
    // to 2, writing target 2 would otherwise destroy source 2 before it was read. An empty entry
    // stands for a gap.
    std::vector<std::optional<FahrplanAktionDaten>> sources;
    for (int h = von; h <= bis; ++h) {
        const FahrplanAktionDaten* a = timetableAction(GewaehlteSequenz, h);
        sources.push_back(a ? std::optional<FahrplanAktionDaten>(*a) : std::nullopt);
    }
    for (int h = von; h <= bis; ++h) {
        const int t = h + d;
        if (outside(t)) continue;
        // The target is cleared even where the source is a gap, so gaps are carried over and no
        // old action remains between the copied ones.
        deleteTimetableAction(GewaehlteSequenz, t);
        const auto& src = sources[size_t(h - von)];
        if (!src) continue;
        ListenVerweis a = createTimetableAction(GewaehlteSequenz, t);
        if (!a) continue;
        *a = *src;
        // The assignment above also copied the source's own sequence and number, so both are set
        // to the new place.
        a->sequenz = int16_t(GewaehlteSequenz);
        a->aktion = int16_t(t);
        // The jumps shift by the same distance as the actions, whether or not they point into the
        // range: with d = 10, a JA of 15 and a NEIN of 0 become 25 and 10.
        if (jn && d != 0 && a->ja > 0) {
            a->ja = int16_t(a->ja + d);
            a->nein = int16_t(a->nein + d);
        }
        const int g = editorNumber(a->wert1Text);
        if (gehe && d != 0 && a->buchstabe1 == 'G' && g > 0) a->wert1Text = std::to_string(g + d);
    }
    if (verschieben) {
        for (int h = von; h <= bis; ++h) {
            const int origin = h - d;  // the source whose target h would be
            // Only sources that received no new content are deleted. Moving 1 to 5 to 3 fills 3 to
            // 7, so 1 and 2 go while 3 to 5 stay. With no shift every action is its own target and
            // none is deleted.
            const bool isTarget = origin >= von && origin <= bis && !outside(h);
            if (!isTarget) deleteTimetableAction(GewaehlteSequenz, h);
        }
    }
    FahrplanGeaendert = 1;
    plat::closeWindow(kDialogWindow);
    plat::pauseKeepingEvents(0);
    SequenzAnzeigenPr();
    // The grid row counts from 0, so the first target action nach is row nach - 1. The cell is
    // chosen after the sequence has been shown anew.
    AktionsGitterZeile = nach - 1;
    setActionCell(nach - 1, 3, 0);
    return 0;
}
