// The smaller commands of the editor's menu and tool bar: the jump-target window and the
// help lines of the action grid.
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "common/help_files.h"
#include "common/language.h"
#include "editors/diagram_window.h"
#include "layout/tables.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/help.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/utf8_text.h"
#include "timetable_editor/action_grid.h"
#include "timetable_editor/commands.h"
#include "timetable_editor/editor_preferences.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/frame.h"
#include "timetable_editor/timetable_io.h"
#include "timetable_editor/timetable_model.h"

int8_t SprungzielFensterOffen = 0;

int HilfeZeilenLeerenPr() {
    forgetHint();
    for (int g = 446; g <= 449; ++g) plat::setGadgetText(g, "");
    return 0;
}

namespace {

int jumpTargetRow = 0;  // the grid row the open jump-target window names
// The sequence and the timetable whose jumps the open window lists.
int jumpTargetSequence = 0, jumpTargetTimetable = 0;
// The jumps the window lists below its head: the action, the text that names the jump (its JA,
// its NEIN, a go-to) and the action it jumps to since the adaptation.
struct JumpLine {
    int action, text, target;
};
std::vector<JumpLine> jumpTargetLines;

std::string jumpTargetLine(const JumpLine& line) {
    return fahrplanText(141) + plat::zeroPad(line.action, 4) + fahrplanText(line.text);
}

void labelJumpTargetWindow() {
    plat::setWindowTitle(kJumpTargetWindow, fahrplanText(134));
    for (int t = 135; t <= 140; ++t) plat::setGadgetItemText(486, t - 135, fahrplanText(t));
    plat::setGadgetItemText(486, 7,
                            fahrplanText(141) + plat::zeroPad(jumpTargetRow + 1, 4) + fahrplanText(142));
    plat::setGadgetText(488, fahrplanText(143));
    plat::setGadgetText(487, fahrplanText(144));
    for (size_t i = 0; i < jumpTargetLines.size(); ++i)
        plat::setGadgetItemText(486, 9 + int(i), jumpTargetLine(jumpTargetLines[i]));
}

}  // namespace

int SprungzielFensterOeffnenPr() {
    if (!plat::openWindow(kJumpTargetWindow, 20, 20, 330, 210, fahrplanText(134),
                          plat::WinSystemMenu | plat::WinTitleBar, kEditorWindow))
        return 0;
    plat::useGadgetList(kJumpTargetWindow);
    plat::listViewGadget(486, 1, 1, 328, 170, "", 320, plat::GfNoHeader);
    for (int i = 0; i < 9; ++i) plat::addGadgetItem(486, -1, "");
    plat::buttonGadget(488, 190, 180, 80, 26, "");
    plat::checkBoxGadget(487, 10, 180, 180, 20, "");
    plat::useGadgetList(kEditorWindow);
    jumpTargetRow = AktionsGitterZeile;
    jumpTargetLines.clear();
    labelJumpTargetWindow();
    jumpTargetSequence = GewaehlteSequenz;
    jumpTargetTimetable = FahrplanSerie;
    SprungzielFensterOffen = 1;
    // The window paints; what the user did meanwhile stays queued for the main loop.
    plat::pauseKeepingEvents(0);
    return 0;
}

int SprungzielFensterSchliessenPr() {
    withdrawJumpTargetWindow();
    return 0;
}

void withdrawJumpTargetWindow() {
    // "Do not show again" ticked is taken however the window goes: closed by the user, or
    // withdrawn by the editor (another sequence or timetable shown, the end).
    if (plat::windowExists(kJumpTargetWindow) && plat::gadgetExists(487) && plat::gadgetState(487))
        editorPreferences.sprungzielAnzeige = 0;
    if (plat::windowExists(kJumpTargetWindow)) plat::closeWindow(kJumpTargetWindow);
    SprungzielFensterOffen = 0;
    jumpTargetLines.clear();
}

std::string jumpTargetWindowDifference() {
    if (!plat::windowExists(kJumpTargetWindow)) return "";
    if (jumpTargetSequence != GewaehlteSequenz)
        return "lists jumps of sequence " + std::to_string(jumpTargetSequence) + ", the sequence shown is " +
               std::to_string(GewaehlteSequenz);
    if (jumpTargetTimetable != FahrplanSerie) return "lists jumps of a timetable no longer shown";
    // Each line names an action that still jumps to the action the window is about.
    for (const JumpLine& l : jumpTargetLines) {
        const FahrplanAktionDaten* a = timetableAction(GewaehlteSequenz, l.action);
        const bool holds =
            a && ((l.text == 145 && a->ja == l.target) || (l.text == 146 && a->nein == l.target) ||
                  (l.text == 147 && a->buchstabe1 == 'G' && editorNumber(a->wert1Text) == l.target));
        if (!holds)
            return "names action " + std::to_string(l.action) + ", which no longer jumps to " +
                   std::to_string(l.target);
    }
    return "";
}

int SprungzielAnzeigeUmschaltenPr() {
    // The check of menu item 25 follows the switch as a view.
    editorPreferences.sprungzielAnzeige = editorPreferences.sprungzielAnzeige ? 0 : 1;
    return 0;
}

namespace {

// Unsaved changes are lost by opening another timetable: the user is asked first.
bool mayDiscardChanges() {
    if (!FahrplanGeaendert) return true;
    const std::string text = fahrplanText(265) + "\n" + fahrplanText(266) + "\n" + fahrplanText(267);
    return plat::messageRequester(fahrplanText(264), text, plat::MbYesNo | plat::MbIconWarning) ==
           plat::IdYes;
}

void afterRead() {
    FahrplanGeaendert = 0;
    GewaehlteSequenz = std::clamp(GewaehlteSequenz, 1, kEditorSequences);
    AktionsGitterZeile = std::clamp(AktionsGitterZeile, 0, kActionCount - 1);
}

}  // namespace

int FahrplanOeffnenPr(const std::string&) {
    if (!mayDiscardChanges()) return 0;
    const std::string name =
        plat::openFileRequester(fahrplanText(300), timetableRequesterStart(), fahrplanText(301));
    if (name.empty()) return 0;
    FahrplanDateiName = name;
    AktionenLoeschenPr(0);
    FahrplanDateiLesenPr();
    afterRead();
    // The menu's recent files follow the list as a view; a file that could not be read is none.
    if (!FahrplanDateiName.empty() &&
        std::find(LetzteDateienListe.begin(), LetzteDateienListe.end(), name) == LetzteDateienListe.end())
        LetzteDateienListe.insert(LetzteDateienListe.begin(), name);
    return 0;
}

int FahrplanWaehlenPr() {
    FahrplanOeffnenPr("");
    // The windows paint after the requester; what the user did meanwhile stays queued.
    plat::pauseKeepingEvents(0);
    const int row = AktionsGitterZeile;  // the trailer's row, which the showing resets
    SequenzAnzeigenPr(1);
    setActionCell(row, 3, 0);
    return 0;
}

int FahrplanZuletztOeffnenPr(const std::string& eintrag) {
    if (!mayDiscardChanges()) return 0;
    FahrplanDateiName = plat::utf8Mid(eintrag, 4, 100);
    AktionenLoeschenPr(0);
    FahrplanDateiLesenPr();
    afterRead();
    const int row = AktionsGitterZeile;  // the trailer's row, which the showing resets
    SequenzAnzeigenPr(1);
    setActionCell(row, 3, 0);
    return 0;
}

int SequenzLoeschenPr(int modus) {
    const auto clearAll = [] {
        AktionenLoeschenPr(0);
        FahrplanSpeichernUnterPr(1);
        SequenzAnzeigenPr(1);
    };
    if (modus == 1) {
        if (plat::messageRequester(fahrplanText(123), fahrplanText(127),
                                   plat::MbYesNo | plat::MbIconQuestion) == plat::IdYes)
            clearAll();
        return 0;
    }
    const int first = plat::messageRequester(
        fahrplanText(128), fahrplanText(129) + "\n" + fahrplanText(130) + "\n" + fahrplanText(131),
        plat::MbYesNoCancel | plat::MbIconQuestion);
    if (first == plat::IdYes) {
        if (plat::messageRequester(fahrplanText(128),
                                   fahrplanText(132) + " ( " + std::to_string(GewaehlteSequenz) + " ) ",
                                   plat::MbYesNo | plat::MbIconQuestion) == plat::IdYes) {
            rememberSequenceForUndo(GewaehlteSequenz);
            AktionenLoeschenPr(1);
            FahrplanGeaendert = 1;
            SequenzAnzeigenPr(1);
        }
    } else if (first == plat::IdNo) {
        if (plat::messageRequester(fahrplanText(128), fahrplanText(133),
                                   plat::MbYesNo | plat::MbIconQuestion) == plat::IdYes)
            clearAll();
    }
    return 0;
}

int SequenzNamenSetzenPr() {
    const std::string shown = plat::gadgetText(kSequenceChooser);
    const std::string current = plat::utf8Mid(shown, 4, 50);
    // The timetable file separates its fields by commas: the name refuses them as it is typed.
    std::string name = plat::inputRequester(fahrplanText(121), fahrplanText(122), current, nullptr, ",");
    if (name.empty()) return 0;
    name = textWithoutCommas(name);
    ListenVerweis head = timetableAction(GewaehlteSequenz, 0);
    if (!head) {
        AktionMerkenPr(0);
        head = createTimetableAction(GewaehlteSequenz, 0);
    }
    if (!head) return 0;
    changeAction(head, [&name](FahrplanAktionDaten& x) { x.kommandoText = name; });
    FahrplanGeaendert = 1;
    return 0;
}

int FahrplanHilfePr() {
    openProgramHelp(5, Sprache);
    return 0;
}

int SequenzImportDateiWaehlenPr() {
    const std::string name =
        plat::openFileRequester(fahrplanText(148), timetableRequesterStart(), fahrplanText(149));
    if (name.empty()) return 0;
    // Only a file that can be read is offered for the import; otherwise nothing happens.
    std::vector<std::string> lines;
    if (plat::readLines(plat::resolvePath(name), lines) != plat::FileStatus::Ok) return 0;
    SequenzImportQuelle = name;
    SequenzImportierenPr(1);
    return 0;
}

void shiftJumpTargetLines(int c, int delta) {
    if (!plat::windowExists(kJumpTargetWindow)) return;
    // An action at or behind c moves by delta (one inserted at c, or c cut): its line names it by
    // its new number, and the line of a cut action goes.
    const auto moved = [c, delta](int& action) {
        if (action < c || (delta < 0 && action == c)) return false;
        action += delta;
        return true;
    };
    int head = jumpTargetRow + 1;
    if (moved(head)) {
        jumpTargetRow = head - 1;
        labelJumpTargetWindow();
    }
    for (size_t i = jumpTargetLines.size(); i-- > 0;) {
        JumpLine& l = jumpTargetLines[i];
        // The action it jumps to moves as the adaptation moves it.
        if (l.target >= c) l.target += delta;
        if (delta < 0 && l.action == c) {
            jumpTargetLines.erase(jumpTargetLines.begin() + std::ptrdiff_t(i));
            plat::removeGadgetItem(486, 9 + int(i));
        } else if (moved(l.action)) {
            plat::setGadgetItemText(486, 9 + int(i), jumpTargetLine(l));
        }
    }
}

void addJumpTargetLine(int action, int text, int target) {
    jumpTargetLines.push_back({action, text, target});
    plat::addGadgetItem(486, -1, jumpTargetLine(jumpTargetLines.back()));
}

void renewOpenWindowTexts() {
    if (plat::windowExists(kJumpTargetWindow)) labelJumpTargetWindow();
    // The category list keeps its place and its rows; its titles take the language.
    if (plat::windowExists(kLocoCategoryWindow)) {
        plat::setWindowTitle(kLocoCategoryWindow, fahrplanText(276));
        plat::setListColumnTitle(982, 0, fahrplanText(269));
        plat::setListColumnTitle(982, 1, fahrplanText(277));
    }
}

std::vector<std::string> locoCategoryRows() {
    std::vector<std::string> lines, rows;
    if (plat::readLines(plat::resolvePath(kLocoCategoryFile), lines) != plat::FileStatus::Ok) return rows;
    for (const std::string& line : lines) {
        const size_t comma = line.find(',');
        const std::string first = line.substr(0, comma);
        const std::string second = comma == std::string::npos
                                       ? std::string()
                                       : line.substr(comma + 1, line.find(',', comma + 1) - comma - 1);
        rows.push_back("  " + first + "\n" + second);
    }
    return rows;
}

int LokKategorienAnzeigenPr() {
    // An open window closes whatever became of the file since: the database program may have
    // removed it, and the close box must still close the window.
    if (plat::windowExists(kLocoCategoryWindow)) {
        plat::closeWindow(kLocoCategoryWindow);
        return 0;
    }
    const std::string file = plat::resolvePath(kLocoCategoryFile);
    std::vector<std::string> lines;
    if (plat::readLines(file, lines) != plat::FileStatus::Ok || plat::fileSize(file) <= 0) {
        plat::messageRequester(fahrplanText(278), fahrplanText(275) + file + fahrplanText(279));
        return 0;
    }
    if (!plat::openWindow(kLocoCategoryWindow, 0, 0, 200, 300, fahrplanText(276),
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinScreenCentered, kEditorWindow))
        return 0;
    plat::useGadgetList(kLocoCategoryWindow);
    plat::listViewGadget(982, 0, 0, 200, 300, fahrplanText(269), 50);
    plat::addListColumn(982, 1, fahrplanText(277), 200);
    // The file's rows as it is now; the categories view follows the file while the window is open.
    for (const std::string& row : locoCategoryRows()) plat::addGadgetItem(982, -1, row);
    plat::useGadgetList(kEditorWindow);
    return 0;
}
