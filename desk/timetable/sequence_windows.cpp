/*
 * Serves three windows: one shows and edits a timetable action, one picks the runnable sequences,
 * one gives a waiting sequence its loco. For the runnable sequences, the window copies the
 * worker's table, compares its boxes with that copy at a click and queues the differences. The
 * worker then writes the table and posts back the number of the opening, which closes the window
 * or renews its copy. The window side reads and writes the sequence tables with the worker
 * stopped, while the take-over itself runs on the worker. Texts are filled in after the gadgets
 * exist, by the same function that a language switch uses.
 */
#include "desk/timetable/sequence_windows.h"

#include <array>

#include "common/desk_preferences.h"
#include "common/geometry.h"
#include "common/language.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "desk/server/server_link.h"
#include "desk/timetable/timetable_loading.h"
#include "desk/windows/auxiliary_windows.h"
#include "layout/operation_state.h"
#include "layout/timetable_file.h"
#include "platform/gui.h"
#include "platform/gui_fit.h"
#include "platform/text.h"

std::atomic<int32_t> LoknameTastaturSequenz{0};

namespace {

constexpr int kRunnableOpenFlag = 4;  // window 3's entry of FensterOffenTabelle

// Window 3 (window thread): the number of its opening, which a take-over carries, the runnable
// sequences as last read from the table, and what each box was last set to by the program (a box
// that shows otherwise was changed by the user).
int runnableOpening = 0;
// In both arrays entry n belongs to sequence n, and entry 0 is unused. A difference between the
// two means that the table has moved on and the box has not been redrawn yet.
std::array<int8_t, 100> runnableKnown{};
std::array<int8_t, 100> runnableShown{};

// The number comes from the item's text, not from its index in the list, so the order of the list
// does not matter.
int comboValue(int gadget) {
    return static_cast<int>(plat::parseIntPrefix(plat::gadgetText(gadget)));
}

// The label of the chosen part (items 4 and 5 are the targets).
std::string partLabel(const FahrplanAktionDaten& a, int item) {
    switch (item) {
        case 0:
            return a.bezeichnung1;
        case 1:
            return a.bezeichnung2;
        case 2:
            return a.bezeichnung3;
        case 3:
            return languageFileText(413);
        default:
            return languageFileText(414);
    }
}

// The item numbers mean the same here, in partLabel and in the switch of SequenzAktionAendernPr; a
// new part has to be added to all three and to the range check of chosenPart.
std::string partValue(const FahrplanAktionDaten& a, int item) {
    switch (item) {
        case 0:
            return a.wert1;
        case 1:
            return a.parameterWert2;
        case 2:
            return a.wert3;
        case 3:
            return std::to_string(a.ja);
        default:
            return std::to_string(a.nein);
    }
}

// Opens the window at its stored place in its own size; centred on the screen with Ctrl held.
bool openFixedSize(int window, int w, int h, const std::string& title, int flags) {
    // The place supplies x and y alone; the size comes from the caller, because the gadgets sit at
    // fixed positions.
    const WindowPlace g = storedOpeningPlace(window);
    if (plat::ctrlKeyDown()) flags |= plat::WinScreenCentered;
    // The window is marked open after it exists, so a failed opening leaves no mark behind.
    if (!plat::openWindow(window, g.x, g.y, w, h, title, flags, kHauptFenster)) return false;
    markWindowOpen(window);
    return true;
}

// The loco-name window: 190 wide, wider where a window manager's title bar needs it for the
// title, its label, list and button in its middle.
constexpr int kLocoNameWidth = 190;
// The positions are worked out from the fixed starting values, not from where the gadgets stand
// now, so repeated calls do not shift them further. With a needed width of 230, dx is 20 and
// label, list and button go to x 30, 65 and 75.
void fitLocoNameWindowToTitle() {
    const int breite = plat::titleBarWidth(kLocoNameWidth, plat::windowTitle(kSequenzLoknameFenster));
    const int dx = (breite - kLocoNameWidth) / 2;
    plat::resizeWindow(kSequenzLoknameFenster, breite, -1);
    plat::resizeGadget(labelGadget(kSequenzLoknameFenster, 0), 10 + dx, -1, -1, -1);
    plat::resizeGadget(kSequenzLokCombo, 45 + dx, -1, -1, -1);
    plat::resizeGadget(kSequenzLokOk, 55 + dx, -1, -1, -1);
}

// A state outside 0..4, such as a negative one when nothing is chosen, counts as part 0.
int chosenPart() {
    const int item = plat::gadgetState(kSequenzAktionTeil);
    return item < 0 || item > 4 ? 0 : item;
}

}  // namespace

// Looks up the action by the two numbers chosen in the window and fills the fields from it.
// Without a window or with an empty timetable it leaves everything as it is.
int SequenzAktionAnzeigenPr() {
    if (!plat::windowExists(kSequenzAktionFenster) || FahrplanAktionListe.empty()) return 0;
    setSequenceActionShown(true);
    const int s = comboValue(kSequenzAktionSequenz);
    const int a = comboValue(kSequenzAktionNummer);
    const ListenVerweis remembered = FahrplanAktuelleAktion;
    const ListenVerweis action = timetableAction(s, a);
    if (!action) {
        plat::setGadgetText(kSequenzAktionKopf, languageFileText(431) + std::to_string(s) + "    " +
                                                    languageFileText(409) + ": " + std::to_string(a) +
                                                    languageFileText(378));
        // The fields are emptied so that the values of the action shown before do not stand under
        // the new heading.
        for (int g :
             {kSequenzAktionText, kSequenzAktionBezeichnung, kSequenzAktionWert, kSequenzAktionBezeichnung2})
            plat::setGadgetText(g, "");
        // There is no action to write to, so the button stays off until a later call finds one.
        plat::disableGadget(kSequenzAktionUebernehmen, true);
        return 0;
    }
    // The current action is switched for the filling and put back afterwards, so the one the
    // caller was working with stays current. The return above comes before the switch and needs no
    // restoring.
    FahrplanAktuelleAktion = action;
    const int item = chosenPart();
    plat::setGadgetText(kSequenzAktionWert, partValue(*action, item));
    plat::setGadgetText(kSequenzAktionBezeichnung, partLabel(*action, item));
    plat::setGadgetText(kSequenzAktionBezeichnung2, partLabel(*action, item));
    plat::setGadgetText(kSequenzAktionText, action->gruppe + " " + action->kommandoText);
    FahrplanAktuelleAktion = remembered;
    plat::setGadgetText(kSequenzAktionKopf, languageFileText(431) + std::to_string(s) + "    " +
                                                languageFileText(409) + ": " + std::to_string(a) + ",   " +
                                                languageFileText(429) + ": " +
                                                plat::gadgetText(kSequenzAktionTeil));
    plat::disableGadget(kSequenzAktionUebernehmen, false);
    plat::setActiveGadget(kSequenzAktionEingabe);
    return 0;
}

// Closes the window with flag 0; otherwise writes the typed text into the chosen part of the
// action. Changes go to the action in memory, and no file is written here.
int SequenzAktionAendernPr(int flag) {
    if (!plat::windowExists(kSequenzAktionFenster)) return 0;
    if (!flag) {
        plat::closeWindow(kSequenzAktionFenster);
        markWindowClosed(kSequenzAktionFenster);
        return 0;
    }
    const std::string t = plat::gadgetText(kSequenzAktionEingabe);
    const ListenVerweis action =
        timetableAction(comboValue(kSequenzAktionSequenz), comboValue(kSequenzAktionNummer));
    // Blank input or a missing action changes nothing, and the typed text stays in its field.
    if (plat::trimBlanks(t).empty() || !action) return 0;
    const ListenVerweis remembered = FahrplanAktuelleAktion;
    // Needed before the switch: KommandoObjektNummerPr takes the command from the current action
    // and writes the number it finds into that action.
    FahrplanAktuelleAktion = action;
    FahrplanAktionDaten& a = *action;
    switch (chosenPart()) {
        case 0:
            // The text is kept as typed, because resolveTimetableObjectsAgain later tells from it
            // whether the action names an object or gives a number.
            a.wert1Text = t;
            if (!digitsOnly(t)) {
                a.objektName = timetableObjectName(t);
                // Cleared first, since the lookup writes wert1 only when it finds the name;
                // otherwise the old object's number would remain. For command 5 and the label of
                // block 12, wert1 becomes "12".
                a.wert1.clear();
                KommandoObjektNummerPr(a.objektName);
            } else {
                a.wert1 = t;
                a.objektName.clear();
            }
            // Shows the resolved number instead of the typed name; an empty field tells that the
            // name was not found.
            plat::setGadgetText(kSequenzAktionWert, a.wert1);
            break;
        case 1:
            a.parameterWert2 = t;
            break;
        case 2:
            a.wert3 = t;
            break;
        case 3:
            a.ja = static_cast<int16_t>(timetableNumber(t, true));
            break;
        default:
            a.nein = static_cast<int16_t>(timetableNumber(t, true));
            break;
    }
    if (chosenPart() != 0) plat::setGadgetText(kSequenzAktionWert, t);
    plat::setGadgetText(kSequenzAktionEingabe, "");
    plat::setActiveGadget(kSequenzAktionEingabe);
    FahrplanAktuelleAktion = remembered;
    return 0;
}

// Changes the boxes alone. runnableShown keeps its values, so each box that flips here counts as
// changed by the user and goes along with the next take-over.
int SequenzStartSchalterPr(int on) {
    for (int n = 1; n <= 99; ++n) plat::setGadgetState(kSequenzAktivBasis + n, on ? 1 : 0);
    return 0;
}

// Works as a switch: a call while the window is open closes it.
int SequenzenAktivFensterPr() {
    if (plat::windowExists(kSequenzenAktivFenster)) return SequenzenAktivFensterSchliessenPr();
    // The boxes' states and which sequences have actions, read with the worker stopped: its
    // take-over of the boxes and the command engine's reloads change them.
    std::array<bool, 100> hasActions{};
    withWorkerStopped([&] {
        for (int n = 1; n <= 99; ++n) {
            runnableKnown[static_cast<size_t>(n)] = SequenzAktivTabelle[n] ? 1 : 0;
            // Action 1 is looked up, because action 0 is the head line with the sequence's name
            // and loco. A sequence with nothing but its head line gets a disabled box.
            hasActions[static_cast<size_t>(n)] = timetableAction(n, 1) != nullptr;
        }
    });
    // Counted up before the window opens, so a take-over still under way from an earlier opening
    // carries another number and cannot close this one.
    ++runnableOpening;
    runnableShown = runnableKnown;
    // Stays invisible until the gadgets and their texts are in place.
    if (!openFixedSize(kSequenzenAktivFenster, 498, 170, "",
                       plat::WinSystemMenu | plat::WinTitleBar | plat::WinInvisible))
        return 0;
    plat::useGadgetList(kSequenzenAktivFenster);
    plat::textGadget(labelGadget(kSequenzenAktivFenster, 0), 162, 6, 200, 20, "");
    plat::setGadgetFrontColour(labelGadget(kSequenzenAktivFenster, 0), 0x0000FF);
    int x = 18, y = 24;
    for (int n = 1; n <= 99; ++n) {
        plat::textGadget(kSequenzAktivLabelBasis + n, x, y, 20, 16, plat::zeroPad(n, 2));
        plat::checkBoxGadget(kSequenzAktivBasis + n, x, y + 15, 14, 14, "");
        plat::setGadgetState(kSequenzAktivBasis + n, runnableShown[static_cast<size_t>(n)]);
        if (!hasActions[static_cast<size_t>(n)]) plat::disableGadget(kSequenzAktivBasis + n, true);
        x += 14;
        // Three rows of 33 boxes, 14 apart: number 33 stands at x 466, number 34 starts the next
        // row at x 18, 40 lower.
        if (n == 33 || n == 66) {
            x = 18;
            y += 40;
        }
    }
    plat::buttonGadget(kSequenzStartAlleAus, 20, 138, 100, 26, "");
    plat::buttonGadget(kSequenzStartAlleEin, 120, 138, 100, 26, "");
    plat::buttonGadget(kSequenzenUebernehmen, 284, 138, 100, 26, "");
    plat::buttonGadget(kSequenzenSchliessen, 384, 138, 100, 26, "");
    setSequenceWindowsTexts();
    plat::showWindow(kSequenzenAktivFenster, true);
    pressToolbarButton(kKnopfSequenzenAktiv, true);
    FensterOffenTabelle[kRunnableOpenFlag] = 1;
    return 0;
}

void queueRunnableSequencesTakeOver() {
    // Only the boxes the user changed: a box that shows a state from before a take-over still
    // waiting for the worker must not undo it.
    std::string boxes(99, '-');
    for (int n = 1; n <= 99; ++n) {
        const int8_t state = plat::gadgetState(kSequenzAktivBasis + n) != 0 ? 1 : 0;
        // Character n - 1 stands for sequence n: ticking sequence 5 alone gives '1' at index 4 and
        // '-' everywhere else.
        if (state != runnableShown[static_cast<size_t>(n)])
            boxes[static_cast<size_t>(n - 1)] = state ? '1' : '0';
    }
    queueCommand(AuftragSequenzenAktiv, plat::ctrlKeyState() ? 1 : 0, runnableOpening, 0, 0, 0, 0, boxes);
}

// Runs on the worker, so it writes the sequence tables directly. A string shorter than 99
// characters leaves the remaining sequences alone.
void takeOverRunnableSequences(const AuftragDaten& a) {
    const bool ctrl = a.a1 != 0;
    for (int n = 1; n <= 99 && static_cast<size_t>(n) <= a.t1.size(); ++n) {
        const char c = a.t1[static_cast<size_t>(n - 1)];
        if (c != '0' && c != '1') continue;
        const int box = c == '1' ? 1 : 0;
        // A sequence already in the wanted state is passed over, so Ctrl does not send one that is
        // already runnable back to its first action.
        if (box == SequenzAktivTabelle[n]) continue;
        if (box == 1 && ctrl) SequenzTabelle[static_cast<size_t>(n)].naechsteAktion = 1;
        SequenzAktivTabelle[n] = static_cast<int8_t>(box);
    }
    // Posted even when no sequence changed, because the window waits for this message to close.
    plat::postWindowMessage(kHauptFenster, plat::WmFensterMeldung, a.a2, FensterMeldungSequenzen);
}

void runnableSequencesTakenOver(int64_t opening) {
    if (!plat::windowExists(kSequenzenAktivFenster)) return;
    // Example: opening 3 queues a take-over, the user closes the window and opens it again as 4,
    // then the message with 3 arrives. The window stays open and its copy is renewed.
    if (opening == runnableOpening) {
        SequenzenAktivFensterSchliessenPr();
        return;
    }
    // Another opening's take-over: this window's boxes the user left alone show its result.
    withWorkerStopped([] {
        // Renews the copy alone; showRunnableSequencesTaken brings the boxes into line.
        for (int n = 1; n <= 99; ++n) runnableKnown[static_cast<size_t>(n)] = SequenzAktivTabelle[n] ? 1 : 0;
    });
}

namespace {

// Compares with the last state set by the program, so a box ticked and cleared again counts as
// untouched.
bool runnableBoxUntouched(int n) {
    return (plat::gadgetState(kSequenzAktivBasis + n) != 0 ? 1 : 0) == runnableShown[static_cast<size_t>(n)];
}

}  // namespace

void showRunnableSequencesTaken() {
    for (int n = 1; n <= 99; ++n) {
        const int8_t known = runnableKnown[static_cast<size_t>(n)];
        if (!runnableBoxUntouched(n) || runnableShown[static_cast<size_t>(n)] == known) continue;
        plat::setGadgetState(kSequenzAktivBasis + n, known);
        // Has to follow the box at once, or the program's own change would look like the user's at
        // the next take-over.
        runnableShown[static_cast<size_t>(n)] = known;
    }
}

// Reports the first untouched box that lags behind the copy; an empty result means that the view
// agrees with it.
std::string runnableSequencesTakenDiff() {
    for (int n = 1; n <= 99; ++n)
        if (runnableBoxUntouched(n) &&
            runnableShown[static_cast<size_t>(n)] != runnableKnown[static_cast<size_t>(n)])
            return "box " + std::to_string(n) + " shows " +
                   std::to_string(runnableShown[static_cast<size_t>(n)]) + ", the runnable sequences hold " +
                   std::to_string(runnableKnown[static_cast<size_t>(n)]);
    return "";
}

int SequenzLoknameFensterPr() {
    const int sequenz = LoknameTastaturSequenz.load();
    // A value below 1 means that no sequence waits, so there is nothing to ask for.
    if (plat::windowExists(kSequenzLoknameFenster) || sequenz < 1) return 0;
    if (!openFixedSize(kSequenzLoknameFenster, kLocoNameWidth, 110, "", plat::WinTitleBar)) return 0;
    plat::useGadgetList(kSequenzLoknameFenster);
    plat::textGadget(labelGadget(kSequenzLoknameFenster, 0), 10, 10, 170, 20, "", plat::GfCenter);
    plat::comboGadget(kSequenzLokCombo, 45, 30, 100, 21);
    for (const LokDaten& lok : LokListe)
        if (!lok.name.empty()) plat::addGadgetItem(kSequenzLokCombo, -1, lok.name);
    // Starts without a choice, so OK does nothing until a loco is picked. Nameless locos are left
    // out, so an item's index need not match LokListe; sequenceLocoChosen therefore reads the
    // text.
    plat::setGadgetState(kSequenzLokCombo, -1);
    plat::buttonGadget(kSequenzLokOk, 55, 70, 80, 30, "ok");
    setSequenceWindowsTexts();
    return 0;
}

void setSequenceWindowsTexts() {
    if (plat::windowExists(kSequenzenAktivFenster)) {
        plat::setWindowTitle(kSequenzenAktivFenster, languageFileText(390) + "    " + FahrplanDateiName);
        plat::setGadgetText(labelGadget(kSequenzenAktivFenster, 0), languageFileText(390));
        plat::setGadgetText(kSequenzStartAlleAus, languageFileText(257));
        plat::setGadgetText(kSequenzStartAlleEin, languageFileText(258));
        plat::setGadgetText(kSequenzenUebernehmen, languageFileText(254));
        plat::setGadgetText(kSequenzenSchliessen, languageFileText(236));
    }
    if (plat::windowExists(kSequenzLoknameFenster)) {
        plat::setWindowTitle(kSequenzLoknameFenster, "   " + languageFileText(568));
        // Comes after the title is set, since the width is measured from the title.
        fitLocoNameWindowToTitle();
        plat::setGadgetText(labelGadget(kSequenzLoknameFenster, 0),
                            languageFileText(569) + " " + std::to_string(LoknameTastaturSequenz.load()));
    }
}

void sequenceLocoChosen() {
    const std::string name = plat::gadgetText(kSequenzLokCombo);
    const int sequenz = LoknameTastaturSequenz.load();
    // Without a name or a waiting sequence the window stays open and nothing is written. The upper
    // bound keeps the index inside SequenzTabelle.
    if (name.empty() || sequenz < 1 || sequenz >= kSequenceTableSize) return;
    // Name and state change in one stop, so the worker cannot find LoknameUebernommen while the
    // name is still the old one.
    withWorkerStopped([&] {
        SequenzTabelle[static_cast<size_t>(sequenz)].getauschteLok = name;
        SequenzTabelle[static_cast<size_t>(sequenz)].warteZustand = LoknameUebernommen;
    });
    plat::closeWindow(kSequenzLoknameFenster);
    markWindowClosed(kSequenzLoknameFenster);
}

void forgetLocoNameWait() {
    // Cleared before the window closes: a click on OK in between finds 0 and writes nothing into
    // the new timetable.
    LoknameTastaturSequenz = 0;
    onWindowThread([] {
        if (!plat::windowExists(kSequenzLoknameFenster)) return;
        plat::closeWindow(kSequenzLoknameFenster);
        markWindowClosed(kSequenzLoknameFenster);
    });
}

int SequenzenAktivFensterSchliessenPr() {
    if (!plat::windowExists(kSequenzenAktivFenster)) return 0;
    // The last argument is the same entry as kRunnableOpenFlag, which the opening sets to 1.
    return closeStoredWindow(kSequenzenAktivFenster, kKnopfSequenzenAktiv, 4);
}
