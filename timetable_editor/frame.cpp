// The editor's entry, its start-up order, the main window's gadgets, the event loop and the
// end, which always hands back to the launcher.
#include "timetable_editor/frame.h"

#include <QImage>
#include <algorithm>
#include <set>

#include "common/help_files.h"
#include "common/icons.h"
#include "common/language.h"
#include "common/loco_db_file.h"
#include "common/program_services.h"
#include "common/shared_preferences.h"
#include "common/tooltips.h"
#include "common/views.h"
#include "editors/diagram_open.h"
#include "editors/diagram_window.h"
#include "editors/editor_drawers.h"
#include "editors/window_title.h"
#include "layout/draw_diagram.h"
#include "layout/operation_state.h"
#include "layout/pages.h"
#include "layout/route_reader.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "layout/timetable_commands.h"
#include "layout/timetable_states.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/sketch.h"
#include "platform/text.h"
#include "platform/utf8_text.h"
#include "timetable_editor/action_grid.h"
#include "timetable_editor/commands.h"
#include "timetable_editor/dialog_loop.h"
#include "timetable_editor/editor_preferences.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/editor_views.h"
#include "timetable_editor/old_import.h"
#include "timetable_editor/route_names.h"
#include "timetable_editor/timetable_io.h"
#include "timetable_editor/timetable_model.h"

ChoiceLists AuswahlListen;
bool fahrplanEnded = false;
std::function<void()> fahrplanLauncherStart = [] { plat::startProgram("Fenwarly.exe", "", false); };

namespace {

const char* const kFormats[] = {"SX1-31",  "SX2-127",  "DCCK-14", "DCCK-28", "DCCK-126",
                                "DCCL-28", "DCCL-126", "MOTA-14", "MOTN-14"};

std::string joinLines(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "\n" : "") + items[i];
    return out;
}

// Step 7: the loco list from the loco database; text 120 warns when none can be read.
void loadLocoList() {
    LokListe.clear();
    const locodb::LoadResult result = locodb::loadDatabase();
    if (!result.opened) {
        // An old file left unconverted was told of by the reading already.
        if (!result.unconverted) showMessageBox(fahrplanText(55), fahrplanText(120));
        return;
    }
    for (const locodb::LocoRecord& r : result.records) {
        if (!r.inUse || r.name.empty()) continue;
        LokDaten loco;
        loco.name = r.name;
        loco.adresse = r.sxAddress;
        loco.format = static_cast<uint8_t>(r.decoderSystem);
        LokListe.push_back(loco);
    }
}

}  // namespace

std::string soundChoices() {
    return joinLines(plat::filesWithSuffix("Sound", ".wav"));
}

std::string timetableChoices() {
    return joinLines(plat::filesWithSuffix("Fahrplan", ".fp3"));
}

namespace {

// Step 13, less the sound and timetable files, which are listed when their list opens.
void buildChoiceLists() {
    std::vector<std::string> names;
    for (const LokDaten& l : LokListe) names.push_back(l.name);
    AuswahlListen.locos = joinLines(names);
    // The state words of TB, TS, TW, TZ and the turnout commands, as their table has them.
    const auto shown = [](int n) { return fahrplanText(n); };
    AuswahlListen.blocks = stateChoiceList(KommandoTesteBlock, shown);
    AuswahlListen.tests = stateChoiceList(KommandoTesteWeiche, shown);
    AuswahlListen.turnouts = stateChoiceList(KommandoWeicheGerade, shown);
    AuswahlListen.signalStates = stateChoiceList(KommandoTesteSignal, shown);
    AuswahlListen.comparisons = stateChoiceList(KommandoTesteZaehlerstand, shown);
    AuswahlListen.buses.clear();
    for (int b = 0; b <= 8; ++b) AuswahlListen.buses += std::to_string(b) + "\n";
    // The weekdays 1 (Monday) to 7 by number and name (texts 59..65); the number leads, since
    // the desk reads the day from the first digit.
    AuswahlListen.weekdays = " \n";
    for (int d = 1; d <= 7; ++d)
        AuswahlListen.weekdays += std::to_string(d) + " " + fahrplanText(58 + d) + "\n";
}

// `row` made current, scrolled into view with rows below it, stored for the sequence and shown.
void showCurrentRow(int row, bool below) {
    if (below) setActionCell(std::min(row + 15, kActionCount - 1), 3, 0);
    setActionCell(row, 3, 0);
    AktionsGitterZeile = row;
    SequenzZeilenTabelle[GewaehlteSequenz] = row;
}

void saveTimetable(uint8_t ask) {
    // Cleared only when the file was really written, so a failed or cancelled save keeps
    // the question at the end.
    if (FahrplanDateiSchreibenPr(ask) == 1) FahrplanGeaendert = 0;
}

// The text of a bar button: the key letter at `position` (1-based; 1 or less the first)
// put in brackets.
std::string bracketed(const std::string& text, int position) {
    if (text.empty()) return text;
    const size_t length = plat::utf8Length(text);
    const size_t at = position <= 1 ? 0 : std::min(size_t(position - 1), length - 1);
    return plat::utf8Left(text, at) + "(" + plat::utf8Mid(text, at, 1) + ")" + plat::utf8Mid(text, at + 1);
}

constexpr int kCommandButtonBase = 5000;  // gadget numbers of the command buttons

int commandButtonGadget(int letter, int k) {
    return kCommandButtonBase + (letter - 'A') * 50 + k;
}

// The letter picture the program draws itself when the installation's strip lacks it.
QImage drawnLetterPicture(int letter) {
    plat::Sketch p(kLetterCellW, kLetterCellH, plat::rgb(255, 255, 255));
    if (letter == 95) return p.finish();
    constexpr plat::Colour kFrame = plat::rgb(0, 0, 160);
    p.pen(kFrame, 1, false);
    p.pixelRect(0, 0, kLetterCellW - 1, kLetterCellH - 1);
    p.text(0, 0, kLetterCellW, kLetterCellH, std::string(1, char(letter)), kFrame, "Liberation Sans", 13,
           true);
    return p.finish();
}

// The letter strip: one picture per letter, numbered by its character code (65 to 90), cut
// from the installation's strip; 95 is the empty picture of a row without action (the cell
// after "Z").
void makeLetterPictures() {
    constexpr int kStrip = 2000000103;  // private to this cutting
    const bool loaded = plat::loadImageFile(kStrip, plat::resolvePath(kLetterStripFile));
    // Image `nr` from cell `index` of the strip; false when the strip lacks the cell.
    const auto cut = [loaded](int nr, int index) {
        return loaded && plat::imageHeight(kStrip) >= kLetterCellH &&
               (index + 1) * kLetterCellW <= plat::imageWidth(kStrip) &&
               plat::grabImage(nr, kStrip, index * kLetterCellW, 0, kLetterCellW, kLetterCellH);
    };
    for (int letter = 'A'; letter <= 'Z'; ++letter)
        if (!cut(letter, letter - 'A')) plat::setImage(letter, drawnLetterPicture(letter));
    if (!cut(95, 26)) plat::setImage(95, drawnLetterPicture(95));
    plat::freeImage(kStrip);
}

std::string groupCaption(int letter) {
    return bracketed(KommandoTabelle.cell(letter, 0, KommandoSpalteGruppenName),
                     KommandoTabelle.number(letter, 0, KommandoSpalteText));
}

// Tool bar 1: one button per existing group, "M" ending the first row.
// The group buttons in three rows across the panel's width: two rows of 13 buttons of 72
// pixels leave too little beside each letter's picture for its caption.
void buildGroupBar(int panelWidth) {
    constexpr int kRows = 3, kLeft = 4, kHeight = 24, kRowStep = 26;
    int groups = 0;
    for (int letter = 'A'; letter <= 'Z'; ++letter)
        if (KommandoTabelle.groupExists(letter)) ++groups;
    const int perRow = std::max(1, (groups + kRows - 1) / kRows);
    const int width = std::max(72, (panelWidth - 2 * kLeft) / perRow);
    int k = 0;
    for (int letter = 'A'; letter <= 'Z'; ++letter) {
        if (!KommandoTabelle.groupExists(letter)) continue;
        plat::buttonGadget(650 + k, kLeft + (k % perRow) * width, 2 + (k / perRow) * kRowStep, width, kHeight,
                           groupCaption(letter));
        plat::setGadgetPicture(650 + k, plat::imageCopy(letter));
        TooltipSetzenPr(0, 650 + k, KommandoTabelle.cell(letter, 0, KommandoSpalteHinweis1), "", 0);
        ++k;
    }
}

// Gives the group buttons the captions and tooltips of the command table as it is now.
void labelGroupBar() {
    int k = 0;
    for (int letter = 'A'; letter <= 'Z'; ++letter) {
        if (!KommandoTabelle.groupExists(letter)) continue;
        plat::setGadgetText(650 + k, groupCaption(letter));
        TooltipSetzenPr(0, 650 + k, KommandoTabelle.cell(letter, 0, KommandoSpalteHinweis1), "", 0);
        ++k;
    }
}

void commandBarLayout(int letter, int second, int& perRow, int& width) {
    perRow = 6;
    width = 170;
    switch (letter) {
        case 'B':
            perRow = 3;
            width = 230;
            break;
        case 'D':
        case 'S':
        case 'W':
        case 'Z':
            perRow = 3;
            break;
        case 'E':
            perRow = 4;
            width = 200;
            break;
        case 'I':
            perRow = 3;
            width = 225;
            break;
        case 'J':
        case 'L':
            perRow = 5;
            break;
        case 'T':
            perRow = 7;
            width = std::string("AGHOPVW").find(char(second)) != std::string::npos        ? 170
                    : std::string("BCDIKLQRSXYZ").find(char(second)) != std::string::npos ? 185
                    : std::string("FNU").find(char(second)) != std::string::npos          ? 190
                                                                                          : 210;
            break;
        default:
            break;
    }
}

void labelCommandButton(int gadget, int letter, int second) {
    const std::string caption =
        plat::utf8Left(bracketed(KommandoTabelle.cell(letter, second, KommandoSpalteText),
                                 KommandoTabelle.number(letter, second, KommandoSpalteTastenPosition)),
                       30);
    plat::setGadgetText(gadget, caption);
    TooltipSetzenPr(0, gadget, KommandoTabelle.cell(letter, second, KommandoSpalteTooltip), "", 0);
    // The loco stop command (L N, "a(n)halten" in German) is held back in every language: the
    // button's state follows the command, not the words one language gives it.
    plat::disableGadget(gadget, letter == 'L' && second == 'N');
}

// The 26 command bars in panel 444, hidden until their group is chosen.
void buildCommandBars() {
    for (int letter = 'A'; letter <= 'Z'; ++letter) {
        int k = 0, x = 4, y = 2;
        for (int second = '0'; second <= 'Z'; ++second) {
            const std::string& text = KommandoTabelle.cell(letter, second, KommandoSpalteText);
            if (text.empty()) continue;
            int perRow = 6, width = 170;
            commandBarLayout(letter, second, perRow, width);
            if (k > 0 && k % perRow == 0) {
                x = 4;
                y += 24;
            }
            const int g = commandButtonGadget(letter, k);
            plat::buttonGadget(g, x, y, width, 24, "");
            labelCommandButton(g, letter, second);
            plat::hideGadget(g, true);
            x += width;
            ++k;
        }
    }
}

// Gives the command buttons the captions and tooltips of the command table as it is now.
void labelCommandBars() {
    for (int letter = 'A'; letter <= 'Z'; ++letter) {
        int k = 0;
        for (int second = '0'; second <= 'Z'; ++second)
            if (!KommandoTabelle.cell(letter, second, KommandoSpalteText).empty())
                labelCommandButton(commandButtonGadget(letter, k++), letter, second);
    }
}

// Makes `nr` the current sequence and shows it (the spin and the chooser follow as views).
void changeSequence(int nr) {
    GewaehlteSequenz = nr;
    SequenzAnzeigenPr(1);
    int row = std::max(0, SequenzZeilenTabelle[GewaehlteSequenz]);
    if (row >= kActionCount) row = 0;
    // A sequence without action 1 starts at row 0, the grid with it.
    if (!timetableAction(GewaehlteSequenz, 1)) row = 0;
    setActionCell(row, 3, 0);
    AktionsGitterZeile = row;
}

void onLocoChooserLeft() {
    const std::string name =
        textWithoutCommas(plat::trimBlanks(plat::utf8Left(plat::gadgetText(kLocoChooser), 10)));
    if (!LetzterLokname.empty() && LetzterLokname != name) {
        LoknameErsetzenPr(name);
    } else if (!LetzterLokname.empty()) {
        // The chooser shows the stored name again (a view), without the format.
    } else if (!name.empty()) {
        ListenVerweis head = timetableAction(GewaehlteSequenz, 0);
        if (!head) {
            AktionMerkenPr(0);
            head = createTimetableAction(GewaehlteSequenz, 0);
        }
        changeAction(head, [&name](FahrplanAktionDaten& x) { x.gruppe = name; });
        // The sequence's loco is part of the timetable: ending asks before it is lost.
        FahrplanGeaendert = 1;
    }
    LetzterLokname = name;
}

// A line of the jump-target window: "action" + four digits + the line's kind, in the texts of
// the language the window was filled in; the kind picks the cell, whatever its letters are.
void onJumpListClick() {
    const int line = plat::gadgetState(486);
    if (line < 0) return;
    const std::string text = plat::gadgetItemText(486, line);
    const std::string head = fahrplanText(141);
    if (text.size() < head.size() + 4 || text.compare(0, head.size(), head) != 0) return;
    const int nr = int(plat::parseIntPrefix(text.substr(head.size(), 4)));
    if (nr < 1 || nr > kActionCount) return;
    const std::string kind = text.substr(head.size() + 4);
    if (kind == fahrplanText(145))
        setActionCell(nr - 1, 11, 1);
    else if (kind == fahrplanText(146))
        setActionCell(nr - 1, 12, 1);
    else if (kind == fahrplanText(147))
        setActionCell(nr - 1, 6, 1);
    else if (kind == fahrplanText(142))
        setActionCell(nr - 1, 3, 0);
}

// What is typed but not yet taken (the current cell's editor, the loco chooser that still has the
// focus) is taken before a command acts or the end asks: a save would miss it, the end lose it.
void takePendingInput() {
    plat::editGridCommit(kActionGrid);
    if (plat::activeGadget() == kLocoChooser) onLocoChooserLeft();
}

void dispatchMenuNumber(int nr) {
    takePendingInput();
    if (nr >= 650 && nr <= 675) {
        GruppeWaehlenPr(nr - 650 + 65);
        return;
    }
    if (nr >= 676 && nr <= 701) {
        KommandoMenuePr(nr);
        return;
    }
    if (nr >= 703 && nr <= 901) {
        const size_t i = size_t(nr - 703);
        if (i < SprungListe.size()) {
            EingabeGitterEreignisDaten b;
            b.row = SprungListe[i] - 1;
            b.column = 3;
            AktionZeileWaehlenPr(&b);
        }
        return;
    }
    if (nr >= 902 && nr <= 2301) {
        static const char groups[] = {'B', 'W', 'S', 'R', 'Q', 'Y', 'X'};
        const int i = (nr - 902) / 200;
        KommandoAusGleisbildSetzenPr(groups[i], nr - 902 - 200 * i);
        return;
    }
    if (nr >= 4001 && nr <= 4999) {
        plat::editGridSetText(kActionGrid, AktionsGitterZeile, 6, std::to_string(nr - 4000));
        setActionCell(AktionsGitterZeile, 6, 0);
        return;
    }
    // Ctrl+P (329) lies among the numbers of window 60's page keys but names no page: it prints.
    if (nr >= 319 && nr <= 346 && nr != 329) {
        int page = 0;
        if (nr >= 331 && nr <= 339) page = nr - 330;
        if (nr == 330) page = 10;
        if (nr >= 320 && nr <= 328) page = nr - 309;
        if (nr == 319) page = 20;
        if (nr >= 342) page = nr - 321;
        if (page > 0) SeiteWechselnPr(page);
        return;
    }
    switch (nr) {
        case 0:
        case 601:
            FahrplanWaehlenPr();
            showCurrentRow(AktionsGitterZeile, nr == 0);
            break;
        case 1:
        case 602:
            FahrplanGleisbildLadenPr();
            break;
        case 2:
        case 603:
            GleisbildFensterOeffnenPr();
            break;
        case 3:
        case 604:
            saveTimetable(0);
            break;
        case 4:
            saveTimetable(1);
            break;
        case 5:
            SequenzImportDateiWaehlenPr();
            break;
        case 6:
            FahrplanAltDateiImportierenPr();
            break;
        case 7:
        case 329:
            FahrplanDruckenPr(1);
            break;
        case 605:
            FahrplanDruckenPr(0);
            break;
        case 8:
        case 9:
        case 10:
        case 11:
            if (languageInstalled(nr - 7)) FahrplanSpracheWechselnPr(nr - 7);
            break;
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
        case 19:
            FahrplanZuletztOeffnenPr(plat::menuItemText(kEditorMenu, nr));
            break;
        case 20:
        case 610:
            FahrplanBeendenPr();
            break;
        case 21:
            AktionLoeschenPr();
            break;
        case 22:
            AktionKopierenPr();
            break;
        case 23:
            AktionEinfuegenPr();
            break;
        case 24:
            AktionLueckeEinfuegenPr();
            break;
        case 25:
            SprungzielAnzeigeUmschaltenPr();
            break;
        case 26:
            LoknameErsetzenPr("");
            break;
        case 27:
        case 608:
            AktionSuchenPr();
            break;
        case 28:
            AktionenBereichKopierenPr(0);
            break;
        case 29:
            AktionenBereichKopierenPr(1);
            break;
        case 30:
            SequenzImportierenPr(0);
            break;
        case 31:
        case 606:
            SequenzNamenSetzenPr();
            break;
        case 32:
        case 609:
            FahrplanHilfePr();
            break;
        case 33:
            SequenzLoeschenPr(1);
            break;
        case 600:
            SequenzLoeschenPr(0);
            break;
        case 34:
            LokKategorienAnzeigenPr();
            break;
        case 607:
            AktionZuruecksetzenPr();
            break;
        default:
            break;
    }
}

// The spin's text once the user leaves it or confirms it: what is no sequence (empty, a leading
// zero, out of range) gives way to the sequence shown.
void settleSequenceSpin() {
    const std::string text = plat::gadgetText(kSequenceSpin);
    if (text != std::to_string(GewaehlteSequenz))
        plat::setGadgetText(kSequenceSpin, std::to_string(GewaehlteSequenz));
    plat::setGadgetState(kSequenceSpin, GewaehlteSequenz);
}

// The fields the user has typed into and not yet left: their views leave them alone, also after
// the keyboard has gone elsewhere while their events still wait.
std::set<int> fieldsInUse;

void dispatchGadget(int gadget, int type) {
    if (type == plat::EtChange || type == plat::EtComboSelect) fieldsInUse.insert(gadget);
    if (type == plat::EtLostFocus) fieldsInUse.erase(gadget);
    if (const int menu = barButtonMenuNumber(gadget)) {
        if (type == plat::EtLeftClick) dispatchMenuNumber(menu);
        return;
    }
    if (gadget == kGleisbildBildGadget && plat::eventWindow() == kGleisbildFenster) {
        if (type == plat::EtLeftClick) {
            const int64_t at = plat::eventlParam();
            diagramClick(int(at & 0xFFFF), int((at >> 16) & 0xFFFF));
        }
        return;
    }
    switch (gadget) {
        case kSequenceSpin: {
            const std::string text = plat::gadgetText(kSequenceSpin);
            int nr = plat::gadgetState(kSequenceSpin);
            const int typed = int(plat::parseIntPrefix(text));
            const bool inRange = typed >= 1 && typed <= kEditorSequences;
            if (type == plat::EtLostFocus) {
                settleSequenceSpin();
                break;
            }
            // Getting the keyboard changes nothing: handled after keys typed meanwhile, it must
            // not put the number back over them.
            if (type == plat::EtFocus) break;
            if (text != std::to_string(nr)) {
                if (type == plat::EtChange && inRange)
                    nr = typed;
                else if (type != plat::EtChange || typed > kEditorSequences)
                    // A number beyond the last sequence is refused as typed ("100" keeps 10): the
                    // spin never shows a number the editor does not show.
                    plat::setGadgetText(kSequenceSpin, std::to_string(nr));
                // An empty text or a leading zero stays as typed until the user leaves the
                // spin: they are on the way to a number.
            }
            if (nr >= 1 && nr <= kEditorSequences && nr != GewaehlteSequenz) {
                changeSequence(nr);
                // The spin shows the number its text set ("05" as 5); typed, it keeps the
                // keyboard, so that a second digit follows the first.
                plat::setGadgetState(kSequenceSpin, nr);
                plat::setGadgetText(kSequenceSpin, std::to_string(nr));
                if (type == plat::EtChange) plat::setActiveGadget(kSequenceSpin);
            }
            break;
        }
        case kSequenceChooser: {
            if (type != plat::EtChange && type != plat::EtComboSelect) break;
            const std::string two = plat::gadgetText(kSequenceChooser).substr(0, 2);
            // A single digit typed so far counts too: only a non-digit stops the choice.
            if (two.empty() || two.find_first_not_of("0123456789") != std::string::npos) break;
            const int nr = std::stoi(two);
            if (nr < 1 || nr > kEditorSequences || nr == GewaehlteSequenz) break;
            // What is typed stays as typed, with the keyboard, so that a second digit follows
            // the first: "23" chooses 23, not 2 and then what the 3 made of its text.
            changeSequence(nr);
            if (type == plat::EtChange) plat::setActiveGadget(kSequenceChooser);
            break;
        }
        case kLocoChooser:
            if (type == plat::EtLostFocus) onLocoChooserLeft();
            if (type == plat::EtChange) plat::comboAutoComplete(kLocoChooser);
            break;
        case 486:
            if (type == plat::EtLeftClick) onJumpListClick();
            break;
        case 488:
            SprungzielFensterSchliessenPr();
            break;
        default:
            break;
    }
}

// Step 2: the start notice, closed at the end of the start-up.
void startNotice(const std::string& text) {
    if (!plat::openWindow(kStartNoticeWindow, 0, 0, 300, 40, fahrplanFensterTitel(),
                          plat::WinTitleBar | plat::WinScreenCentered))
        return;
    plat::textGadget(-1, 10, 10, 280, 20, text, plat::GfCenter);
}

}  // namespace

std::vector<std::string> locoChooserItems() {
    std::vector<std::string> items;
    for (const LokDaten& l : LokListe) {
        std::string name = l.name;
        if (name.size() < 15) name.append(15 - name.size(), ' ');
        items.push_back(name + (l.format <= 8 ? kFormats[l.format] : ""));
    }
    return items;
}

bool fieldInUse(int gadget) {
    return plat::activeGadget() == gadget || fieldsInUse.count(gadget) > 0;
}

void showSequenceAtRow(int row) {
    SequenzAnzeigenPr();
    showCurrentRow(std::clamp(row, 0, kActionCount - 1), true);
    plat::setGadgetState(kSequenceChooser, GewaehlteSequenz - 1);
}

namespace {

// The texts of the tool bar, the grid's column titles, the labels and the check boxes in the
// current language.
void labelWindowTexts() {
    const int buttons[] = {600, 601, 602, 603, 604, 605, 606, 607, 608, 609, 610};
    const int tips[] = {40, 41, 42, 43, 44, 45, 47, 48, 49, 50, 51};
    for (int i = 0; i < 11; ++i) plat::toolBarToolTip(kEditorToolBar, buttons[i], fahrplanText(tips[i]));
    labelActionGrid();
    plat::setGadgetText(kSequenceLabel, fahrplanText(240));
    plat::setGadgetText(kActionLabel, fahrplanText(101));
    plat::setGadgetText(kLocoLabel, fahrplanText(241));
    plat::setGadgetText(kNameLabel, fahrplanText(242));
    plat::setGadgetText(kRoutesCheck, fahrplanText(295));
    TooltipSetzenPr(0, kRoutesCheck, fahrplanText(296), fahrplanText(295), 1);
    plat::setGadgetText(kCommentCheck, fahrplanText(293));
    TooltipSetzenPr(0, kCommentCheck, fahrplanText(294), fahrplanText(293), 1);
}

}  // namespace

void renewEditorTexts() {
    if (!plat::windowExists(kEditorWindow)) return;
    KommandoTabelleFuellenPr();
    labelWindowTexts();
    labelGroupBar();
    labelCommandBars();
    buildCommandMaskTable();
    buildChoiceLists();
    showStateWordsInLanguage();
}

int FahrplanGadgetsErstellenPr() {
    const int w = plat::windowWidth(kEditorWindow), h = plat::windowHeight(kEditorWindow);
    plat::useGadgetList(kEditorWindow);
    plat::createToolBar(kEditorToolBar, kEditorWindow, kToolCellW, kToolCellH);
    const QImage strip = plat::readPicture(plat::resolvePath(kToolStripFile));
    const int buttons[] = {600, 601, 602, 603, 604, 605, 606, 607, 608, 609, 610};
    const int pictures[] = {1, 2, 3, 4, 5, 6, 32, 33, 7, 8, 9};
    for (int i = 0; i < 11; ++i) {
        // Without the strip (or a cell of it) the button stays, without a picture.
        if (strip.isNull() || strip.height() < kToolCellH || (pictures[i] + 1) * kToolCellW > strip.width())
            plat::toolBarImageButton(kEditorToolBar, buttons[i], QImage());
        else
            // The strip's alpha channel is its mask.
            plat::toolBarStripButton(kEditorToolBar, buttons[i], strip, pictures[i], kToolCellW, kToolCellH);
        if (buttons[i] != 601 && buttons[i] != 602 && buttons[i] != 603)
            plat::toolBarSeparator(kEditorToolBar);
    }
    // Buttons as tight as their 19-pixel pictures: the row's first gadget begins at x 360.
    plat::setToolBarTight(kEditorToolBar);
    createActionGrid(2, 33, w - 4, h - 154);
    plat::textGadget(kSequenceLabel, 360, 7, 42, 17, "");
    plat::spinGadget(kSequenceSpin, 404, 4, 36, 22, 1, kEditorSequences, plat::GfNumeric);
    plat::comboGadget(kSequenceChooser, 442, 4, 200, 400, plat::GfEditable);
    plat::textGadget(kActionLabel, 649, 7, 35, 16, "");
    plat::textGadget(kActionNumber, 682, 4, 30, 20, "", plat::GfCenter | plat::GfBorder);
    // "Lok" over "Name", each a line of the window's font high.
    plat::textGadget(kLocoLabel, 722, 0, 32, 14, "");
    plat::textGadget(kNameLabel, 722, 14, 32, 14, "");
    plat::comboGadget(kLocoChooser, 754, 4, 130, 21, plat::GfEditable);
    plat::setRefusedCharacters(kLocoChooser, ",");  // the timetable file's separator
    plat::setComboListWidth(kLocoChooser, 174);
    plat::checkBoxGadget(kRoutesCheck, 902, 6, 140, 20, "");
    plat::checkBoxGadget(kCommentCheck, 1042, 6, 140, 20, "");
    labelWindowTexts();
    // A panel takes the gadgets made after it until its list is closed: the three panels lie
    // side by side in the window, not one inside the other (a panel inside a hidden one never
    // shows).
    plat::panelGadget(kGroupPanel, 0, h - 122, w, 80);
    buildGroupBar(w - 30);
    plat::closeGadgetList();
    plat::panelGadget(kCommandPanel, 0, h - 122, w, 80);
    buildCommandBars();
    plat::closeGadgetList();
    plat::hideGadget(kCommandPanel, true);
    plat::panelGadget(kHelpPanel, 0, h - 122, w, 80);
    for (int i = 0; i < 4; ++i) plat::textGadget(446 + i, 20, 2 + 20 * i, w - 60, 20, "");
    plat::closeGadgetList();
    plat::hideGadget(kHelpPanel, true);
    plat::createStatusBar(kEditorStatusBar, kEditorWindow);
    for (int width : {90, 100, 130, 8000}) plat::addStatusBarField(kEditorStatusBar, width);
    FahrplanMenueErstellenPr();
    return 0;
}

// The program services of the layout code: texts and messages of this program; window 60
// shows the page text.
void connectServices() {
    ProgramParts parts;
    parts.mainWindow = kEditorWindow;
    parts.statusBar = kGleisbildStatus;
    parts.diagramScroll = kGleisbildScroll;
    // A timetable read or emptied as a whole is shown from its first row (the views follow it).
    parts.showTimetable = [] { SequenzAnzeigenPr(); };
    connectProgramServices(parts);
    // A field refuses a letter the timetable file cannot hold with the editor's own word.
    plat::setRefusedCharacterWord([] { return fahrplanText(411); });
    // The layout code's texts are numbered as in this program's language file, whose tables
    // are laid out differently from the other programs'.
    services.text = [](int n) { return fahrplanText(n); };
    // The whole diagram in the editors' form: no occupancy, and a requested block is never centred.
    editorZeichnerArt = EditorZeichnerArt::Fahrplan;
    connectEditorWholeDiagram();
    connectEditorObjectDrawers();
    services.fillRouteCombo = {};
    services.postMainWindowMessage = {};
    pageTextFirst = 57;
    pageTextSecond = 58;
    routeReaderEditorForm = true;
    gleisbildOeffnenVariante = DiagramOpenVariant::TimetableEditor;
    DiagramOpenHooks hooks;
    hooks.readRoutes = [] { FahrplanFahrstrassenLesenPr(); };
    setDiagramOpenHooks(hooks);
}

bool fahrplanStartUp() {
    connectServices();
    FahrplanEinstellungenLesenPr();
    AlleEinstellungenLesenPr();
    FahrplanSpracheLesenPr();
    startNotice("Start: " + fahrplanText(55));
    FahrplanDateiName = AutoLoadFP3;
    WerkzeugBilderLadenPr();
    SymbolVersatzSetzenPr();
    const TimetableEditorPreferences& p = editorPreferences;
    // The stored height is the inner height plus 20 (see the window callback): the window opens
    // at the inner height it had, not 20 pixels higher at every start.
    const int innerHeight = std::max(1, p.hoehe - 20);
    if (!plat::openWindow(kEditorWindow, p.x, p.y, p.breite, innerHeight, "   " + fahrplanFensterTitel(),
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinSizeGadget |
                              plat::WinMinimizeGadget | plat::WinMaximizeGadget | plat::WinInvisible)) {
        fahrplanFinish();
        return false;
    }
    KommandoTabelleFuellenPr();
    makeLetterPictures();
    loadLocoList();
    FahrplanGadgetsErstellenPr();
    // Without the automatic load the editor starts without a name, so that the first save
    // asks for one instead of overwriting the timetable the preferences name.
    bool read = false;
    if (AutoLoadFP)
        read = FahrplanDateiLesenPr() == 0 && FahrplanGeladen;
    else
        FahrplanDateiName.clear();
    if (!(read && AktionsGitterZeile != 0)) FahrplanAktionListe.emplace_back();
    GewaehlteSequenz = std::clamp(GewaehlteSequenz, 1, kEditorSequences);
    AktionsGitterZeile = std::clamp(AktionsGitterZeile, 0, kActionCount - 1);
    SequenzZeilenTabelle.fill(0);
    SequenzZeilenLesenPr();
    const int row = AktionsGitterZeile;  // the trailer's row, which the showing resets
    SequenzAnzeigenPr(1);
    showCurrentRow(row, true);
    registerEditorViews();
    views::refreshViews();
    plat::showWindow(kEditorWindow, true);
    buildCommandMaskTable();
    buildChoiceLists();
    plat::setGadgetState(kCommentCheck, p.kommentar ? 1 : 0);
    plat::setGadgetState(kRoutesCheck, p.fsAnzeigen ? 1 : 0);
    fahrplanEnded = false;
    if (plat::windowExists(kStartNoticeWindow)) plat::closeWindow(kStartNoticeWindow);
    plat::addKeyboardShortcut(kEditorWindow, plat::ModControl | 'P', 329);
    return true;
}

namespace {
void dispatchEvent(int event);
}  // namespace

void fahrplanLoopStep(int timeoutMs) {
    const int event = plat::waitWindowEvent(timeoutMs);
    if (event != plat::EventNone) fahrplanHandleEvent(event);
}

void fahrplanHandleEvent(int event) {
    dispatchEvent(event);
    // The one point where every open view follows its data: once the events in hand are handled,
    // so that no view writes over a field whose input still waits in the queue.
    if (plat::pendingEvents() == 0) views::refreshViews();
}

namespace {

void dispatchEvent(int event) {
    switch (event) {
        case plat::EventCloseWindow:
            switch (plat::eventWindow()) {
                case kEditorWindow:
                    FahrplanBeendenPr();
                    break;
                case kLocoCategoryWindow:
                    LokKategorienAnzeigenPr();
                    break;
                case kJumpTargetWindow:
                    SprungzielFensterSchliessenPr();
                    break;
                case kGleisbildFenster:
                    closeDiagramWindow();
                    break;
                default:
                    if (plat::windowExists(plat::eventWindow())) plat::closeWindow(plat::eventWindow());
                    break;
            }
            break;
        case plat::EventMessage:
            if (plat::eventType() == 295 && EingabeGitterLetzteTasteHolen() == plat::VkF3) AktionSuchenPr();
            break;
        case plat::EventMenu:
            dispatchMenuNumber(plat::eventMenu());
            break;
        case plat::EventGadget:
            dispatchGadget(plat::eventGadget(), plat::eventType());
            break;
        case plat::EventKey:
            if (plat::eventType() == plat::WmKeyDown && plat::eventwParam() == plat::VkF1) FahrplanHilfePr();
            if (plat::eventType() == plat::WmKeyDown && plat::eventwParam() == plat::VkReturn &&
                plat::activeGadget() == kSequenceSpin)
                settleSequenceSpin();
            break;
        case plat::EventMoveWindow:
            if (plat::eventWindow() == kEditorWindow) {
                editorPreferences.x = plat::windowX(kEditorWindow);
                editorPreferences.y = plat::windowY(kEditorWindow);
            }
            break;
        case plat::EventSizeWindow:
            if (plat::eventWindow() == kEditorWindow) {
                const int w = plat::windowWidth(kEditorWindow), h = plat::windowHeight(kEditorWindow);
                editorPreferences.breite = w;
                editorPreferences.hoehe = h + 20;
                for (int panel : {kGroupPanel, kCommandPanel, kHelpPanel})
                    plat::resizeGadget(panel, 0, h - 144, w - 30, 100);
                EingabeGitterGroesseSetzenPr(kActionGrid, 2, 30, w - 4, h - 180);
            }
            if (plat::eventWindow() == kGleisbildFenster && plat::gadgetExists(kGleisbildScroll))
                plat::resizeGadget(kGleisbildScroll, 0, 27, plat::windowWidth(kGleisbildFenster),
                                   plat::windowHeight(kGleisbildFenster) - 50);
            break;
        default:
            break;
    }
}

}  // namespace

void fahrplanFinish() {
    SequenzZeilenSchreibenPr();
    fahrplanLauncherStart();
}

int FahrplanBeendenPr() {
    takePendingInput();
    if (FahrplanGeaendert) {
        const std::string text = fahrplanText(265) + "\n" + fahrplanText(266) + "\n" + fahrplanText(267);
        if (plat::messageRequester(fahrplanText(264), text, plat::MbYesNo | plat::MbIconWarning) !=
            plat::IdYes)
            return 0;
    }
    // An open jump-target window goes with what its box says.
    withdrawJumpTargetWindow();
    FahrplanEinstellungenSchreibenPr();
    plat::closeWindow(kEditorWindow);
    fahrplanEnded = true;
    return 0;
}

int FahrplanMainPr() {
    if (!fahrplanStartUp()) return 0;
    while (!fahrplanEnded) fahrplanLoopStep(-1);
    fahrplanFinish();
    return 0;
}

int FahrplanStartPr() {
    setEditorLanguageFileNames();
    fillHelpFileTable();
    createOperationStateTables();
    ListenAnlegenPr();
    Sprache = 1;
    const struct {
        int nr;
        const char* face;
        int size;
        int style;
    } fonts[] = {{1, "times new roman", 8, 0}, {2, "Arial", 9, 0},   {3, "Verdana", 6, 0},
                 {4, "Arial", 7, 0},           {5, "Arial", 10, 0},  {6, "Arial", 9, 256},
                 {7, "Courier New", 10, 0},    {25, "Arial", 14, 0}, {16, "verdana", 10, 0}};
    for (const auto& f : fonts) plat::loadFont(f.nr, f.face, f.size, f.style);
    FahrplanMainPr();
    return 0;
}

void showCommandBar(int letter) {
    for (int l = 'A'; l <= 'Z'; ++l)
        for (int k = 0; k < 50 && plat::gadgetExists(commandButtonGadget(l, k)); ++k)
            plat::hideGadget(commandButtonGadget(l, k), l != letter);
}

int barButtonMenuNumber(int gadget) {
    if (gadget >= 650 && gadget <= 675) return gadget;
    if (gadget < kCommandButtonBase || gadget >= kCommandButtonBase + 26 * 50) return 0;
    return 676 + (gadget - kCommandButtonBase) % 50;
}
