// The editor's entry, its start-up order, the main window's gadgets, the event loop and the
// end, which always hands back to the launcher.
#include "timetable_editor/frame.h"

#include <algorithm>

#include "desk/shared/help_files.h"
#include "desk/shared/icons.h"
#include "desk/shared/language.h"
#include "desk/shared/loco_db_file.h"
#include "desk/shared/shared_preferences.h"
#include "desk/shared/tooltips.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "layout/timetable_commands.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "platform/process.h"
#include "platform/text.h"
#include "timetable_editor/editor_preferences.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/timetable_io.h"
#include "timetable_editor/timetable_model.h"

ChoiceLists AuswahlListen;
bool fahrplanEnded = false;
std::function<void()> fahrplanLauncherStart = [] { plat::startProgram("Fenwarly.exe", "", false); };

namespace {

const char* const kFormats[] = {"SX1-31",  "SX2-127",  "DCCK-14", "DCCK-28", "DCCK-126",
                                "DCCL-28", "DCCL-126", "MOTA-14", "MOTN-14"};

std::string lower(const std::string& s) {
    return QString::fromStdString(s).toLower().toStdString();
}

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
        showMessageBox(fahrplanText(55), fahrplanText(120));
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

// Step 13.
void buildChoiceLists() {
    const auto t = [](int n) { return lower(fahrplanText(n)); };
    AuswahlListen.sounds = joinLines(plat::filesWithSuffix("Sound", ".wav"));
    std::vector<std::string> names;
    for (const LokDaten& l : LokListe) names.push_back(l.name);
    AuswahlListen.locos = joinLines(names);
    AuswahlListen.blocks = t(193) + "\n" + t(194) + "\n" + t(195) + "\n" + t(196) + "\n";
    AuswahlListen.tests = t(208) + "\n" + t(209) + "\n" + t(195) + "\n";
    AuswahlListen.turnouts = "\n" + t(205) + "\n" + t(206) + "\n";
    AuswahlListen.signalStates = fahrplanText(199) + "\n" + fahrplanText(200) + "\n" + fahrplanText(201) +
                                 "\n" + fahrplanText(202) + "\n" + t(195) + "\n";
    AuswahlListen.comparisons = "=\n" + t(212) + "\n" + t(213) + "\n";
    AuswahlListen.buses.clear();
    for (int b = 0; b <= 8; ++b) AuswahlListen.buses += std::to_string(b) + "\n";
    AuswahlListen.weekdays =
        " \n1 Montag\n2 Dienstag\n3 Mittwoch\n4 Donnerstag \n5 Freitag\n6 Samstag\n7 Sonntag\n";
    AuswahlListen.timetables = joinLines(plat::filesWithSuffix("Fahrplan", ".fp3"));
}

void fillLocoChooser() {
    plat::clearGadgetItems(kLocoChooser);
    for (const LokDaten& l : LokListe) {
        std::string name = l.name;
        if (name.size() < 15) name.append(15 - name.size(), ' ');
        plat::addGadgetItem(kLocoChooser, -1, name + (l.format <= 8 ? kFormats[l.format] : ""));
    }
}

// The current row scrolled into view with rows below it, stored for the sequence and shown.
void showCurrentRow() {
    SequenzZeilenTabelle[GewaehlteSequenz] = AktionsGitterZeile;
    plat::setGadgetText(kActionNumber, std::to_string(AktionsGitterZeile + 1));
}

void saveTimetable(uint8_t ask) {
    // Cleared only when the file was really written, so a failed or cancelled save keeps
    // the question at the end.
    if (FahrplanDateiSchreibenPr(ask) == 1) FahrplanGeaendert = 0;
}

void dispatchMenu(int nr) {
    switch (nr) {
        case 3:
        case 604:
            saveTimetable(0);
            break;
        case 4:
            saveTimetable(1);
            break;
        case 8:
        case 9:
        case 10:
        case 11:
            FahrplanSpracheWechselnPr(nr - 7);
            break;
        case 20:
        case 610:
            FahrplanBeendenPr();
            break;
        case 22:
            AktionKopierenPr();
            break;
        default:
            break;
    }
}

// Step 2: the start notice, closed at the end of the start-up.
void startNotice(const std::string& text) {
    if (!plat::openWindow(kStartNoticeWindow, 0, 0, 300, 40, FensterTitelPr(),
                          plat::WinTitleBar | plat::WinScreenCentered))
        return;
    plat::textGadget(-1, 10, 10, 280, 20, text, plat::GfCenter);
}

}  // namespace

int SequenzAuswahlFuellenPr() {
    // Stub: the chooser shows the numbers only until the sequence names are shown.
    plat::clearGadgetItems(kSequenceChooser);
    for (int s = 1; s <= kEditorSequences; ++s)
        plat::addGadgetItem(kSequenceChooser, -1, plat::zeroPad(s, 2) + "  ");
    return 0;
}

int FahrplanGadgetsErstellenPr() {
    const int w = plat::windowWidth(kEditorWindow), h = plat::windowHeight(kEditorWindow);
    plat::useGadgetList(kEditorWindow);
    plat::createToolBar(kEditorToolBar, kEditorWindow, 19, 21);
    const int buttons[] = {600, 601, 602, 603, 604, 605, 606, 607, 608, 609, 610};
    const int tips[] = {40, 41, 42, 43, 44, 45, 47, 48, 49, 50, 51};
    for (int i = 0; i < 11; ++i) {
        plat::toolBarImageButton(kEditorToolBar, buttons[i], QImage());
        plat::toolBarToolTip(kEditorToolBar, buttons[i], fahrplanText(tips[i]));
        if (buttons[i] != 601 && buttons[i] != 602 && buttons[i] != 603)
            plat::toolBarSeparator(kEditorToolBar);
    }
    // Stub: the action grid is a list until the editable grid exists.
    plat::listViewGadget(kActionGrid, 2, 33, w - 4, h - 154, fahrplanText(101), 48);
    const int widths[] = {30, 110, 300, 45, 70, 45, 130, 45, 45, 60, 60, 460};
    const int titles[] = {0, 102, 103, 0, 104, 0, 105, 0, 106, 107, 108, 109};
    for (int c = 0; c < 12; ++c)
        plat::addListColumn(kActionGrid, c + 1, titles[c] ? fahrplanText(titles[c]) : "", widths[c]);
    plat::textGadget(-1, 360, 7, 42, 17, fahrplanText(240));
    plat::spinGadget(kSequenceSpin, 404, 4, 36, 22, 1, kEditorSequences, plat::GfNumeric);
    plat::comboGadget(kSequenceChooser, 442, 4, 200, 400, plat::GfEditable);
    plat::textGadget(-1, 649, 7, 35, 16, fahrplanText(101));
    plat::textGadget(kActionNumber, 682, 4, 30, 20, "", plat::GfCenter | plat::GfBorder);
    plat::textGadget(-1, 722, 2, 32, 12, fahrplanText(241));
    plat::textGadget(-1, 722, 14, 32, 12, fahrplanText(242));
    plat::comboGadget(kLocoChooser, 754, 4, 130, 21, plat::GfEditable);
    plat::setComboListWidth(kLocoChooser, 174);
    plat::checkBoxGadget(kRoutesCheck, 902, 6, 140, 20, fahrplanText(295));
    TooltipSetzenPr(0, kRoutesCheck, fahrplanText(296), fahrplanText(295), 1);
    plat::checkBoxGadget(kCommentCheck, 1042, 6, 140, 20, fahrplanText(293));
    TooltipSetzenPr(0, kCommentCheck, fahrplanText(294), fahrplanText(293), 1);
    plat::panelGadget(kGroupPanel, 0, h - 122, w, 80);
    plat::panelGadget(kCommandPanel, 0, h - 122, w, 80);
    plat::hideGadget(kCommandPanel, true);
    plat::panelGadget(kHelpPanel, 0, h - 122, w, 80);
    plat::openGadgetList(kHelpPanel);
    for (int i = 0; i < 4; ++i) plat::textGadget(446 + i, 20, 2 + 20 * i, w - 60, 20, "");
    plat::closeGadgetList();
    plat::hideGadget(kHelpPanel, true);
    plat::createStatusBar(kEditorStatusBar, kEditorWindow);
    for (int width : {90, 100, 130, 8000}) plat::addStatusBarField(kEditorStatusBar, width);
    FahrplanMenueErstellenPr();
    return 0;
}

bool fahrplanStartUp() {
    FahrplanEinstellungenLesenPr();
    AlleEinstellungenLesenPr();
    FahrplanSpracheLesenPr();
    startNotice("Start: " + fahrplanText(55));
    FahrplanDateiName = AutoLoadFP3;
    IconsLadenPr();
    const TimetableEditorPreferences& p = editorPreferences;
    if (!plat::openWindow(kEditorWindow, p.x, p.y, p.breite, p.hoehe, "   " + FensterTitelPr(),
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinSizeGadget |
                              plat::WinMinimizeGadget | plat::WinMaximizeGadget | plat::WinInvisible)) {
        fahrplanFinish();
        return false;
    }
    KommandoTabelleFuellenPr();
    loadLocoList();
    FahrplanGadgetsErstellenPr();
    fillLocoChooser();
    if (AutoLoadFP) FahrplanDateiLesenPr();
    GewaehlteSequenz = std::clamp(GewaehlteSequenz, 1, kEditorSequences);
    SequenzZeilenTabelle.fill(0);
    SequenzZeilenLesenPr();
    SequenzAuswahlFuellenPr();
    plat::setGadgetState(kSequenceSpin, GewaehlteSequenz);
    plat::setGadgetText(kSequenceSpin, std::to_string(GewaehlteSequenz));
    showCurrentRow();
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

void fahrplanLoopStep(int timeoutMs) {
    const int event = plat::waitWindowEvent(timeoutMs);
    switch (event) {
        case plat::EventCloseWindow:
            if (plat::eventWindow() == kEditorWindow) FahrplanBeendenPr();
            break;
        case plat::EventMenu:
            dispatchMenu(plat::eventMenu());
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
                plat::resizeGadget(kActionGrid, 2, 30, w - 4, h - 180);
            }
            break;
        default:
            break;
    }
}

void fahrplanFinish() {
    SequenzZeilenSchreibenPr();
    fahrplanLauncherStart();
}

int FahrplanBeendenPr() {
    if (FahrplanGeaendert) {
        const std::string text = fahrplanText(265) + "\n" + fahrplanText(266) + "\n" + fahrplanText(267);
        if (plat::messageRequester(fahrplanText(264), text, plat::MbYesNo | plat::MbIconWarning) !=
            plat::IdYes)
            return 0;
    }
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
