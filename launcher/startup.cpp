// The launcher's entry, start-up order, main window with its button panel, menus, watcher
// thread and end.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "common/geometry.h"
#include "common/help_files.h"
#include "common/icons.h"
#include "common/interface_table.h"
#include "common/language.h"
#include "common/program_services.h"
#include "common/settings_window.h"
#include "common/shared_preferences.h"
#include "common/start_notice.h"
#include "editors/window_title.h"
#include "launcher/launcher.h"
#include "layout/pages.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "platform/single_instance.h"
#include "platform/text.h"

std::string ProgrammTabelle[8];
std::string LauncherPrefDateien[6];
std::string SicherungPfad;
std::string SicherungKnopfText;
std::string UpdateBasisAdresse;
std::string UpdateDownloadSeite;
std::string WebSeiteAdresse;
std::string UpgradeSeiteAdresse;
// Non-zero makes launcherFromPanelPoint leave the running watcher thread alone and move the panel
// to its later place; zero makes it start the thread anew.
int8_t PanelNeuAufgebaut = 0;
std::atomic<bool> ThreadStopp{false};

std::atomic<bool> launcherEnded{false};
// The last act of LauncherBeendenPr. std::exit does not return, so the instance and the window
// system are released before it. A function put here instead may return; the loop in
// LauncherMainPr then ends through launcherEnded.
std::function<void(int exitCode)> launcherExitAction = [](int exitCode) {
    plat::releaseSingleInstance();
    plat::shutdownGui();
    std::exit(exitCode);
};

namespace {

// Must be joined before it is assigned to or destroyed: std::thread calls std::terminate when a
// joinable thread is lost, and std::exit destroys this object too.
std::thread watcher;

constexpr plat::Colour kHellgrau = plat::rgb(240, 240, 240);
constexpr plat::Colour kGrau = plat::rgb(128, 128, 128);

// Drops each '&' of a caption, which there marks the underlined letter, for places that show plain
// text. A doubled "&&" vanishes as well.
std::string withoutAmpersands(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '&') out += c;
    return out;
}

// An earlier thread is stopped and joined first, because assigning to a joinable std::thread would
// end the program. The flag is cleared before the new thread exists; a flag still set would make
// it return at once.
void startWatcherThread() {
    if (watcher.joinable()) {
        ThreadStopp = true;
        watcher.join();
    }
    ThreadStopp = false;
    watcher = std::thread(LauncherThreadPr, 0);
}

// Step 14: the panel windows below the main window, with heading and buttons.
bool openPanel() {
    // The grey frame sits 10 pixels right of and below the panel but is 4 pixels smaller each way.
    // With the panel ending at x + 330 and the frame at x + 336, a strip of 6 pixels shows at the
    // right and bottom edge. placePanelWindows must use the same offsets at the start.
    const int x = plat::windowX(kHauptFenster) + 210;
    const int y = plat::windowY(kHauptFenster) + 108;
    plat::openWindow(kPanelRahmen, x + 10, y + 10, 326, 266, "", plat::WinBorderless | plat::WinInvisible,
                     kHauptFenster);
    if (!plat::openWindow(kPanelFenster, x, y, 330, 270, "", plat::WinBorderless | plat::WinInvisible,
                          kPanelRahmen))
        return false;
    plat::setWindowBackground(kPanelRahmen, kGrau);
    plat::setWindowBackground(kPanelFenster, kHellgrau);
    plat::loadFont(kPanelFont, "Verdana", 9);
    // The gadgets that follow go into the panel window, so this comes before the heading and
    // before ProgrammKnoepfeErstellenPr.
    plat::useGadgetList(kPanelFenster);
    plat::textGadget(kPanelUeberschrift, 10, 5, 310, 20, "", plat::GfCenter);
    plat::setGadgetFrontColour(kPanelUeberschrift, plat::rgb(0, 0, 255));
    plat::setGadgetBackColour(kPanelUeberschrift, kHellgrau);
    ProgrammKnoepfeErstellenPr();
    return true;
}

}  // namespace

const std::vector<LauncherButton>& launcherButtons() {
    // A row gives the gadget number, the y position, the caption's text number and the tooltip's.
    // The y values rise by 30, the button height, so the buttons touch; the last one ends at 235 +
    // 30 = 265, inside the panel's 270 pixels.
    static const std::vector<LauncherButton> kKnoepfe = {
        {2, 25, 116, 117},  {3, 55, 118, 119},   {4, 85, 120, 121},  {5, 115, 122, 123},
        {6, 145, 124, 125}, {11, 175, 126, 127}, {8, 205, 190, 191}, {12, 235, 128, 129}};
    return kKnoepfe;
}

// Steps 14 to 21 (from the panel point on).
bool launcherFromPanelPoint() {
    // Runs after launcherReinitialise has built the main window, as the panel's place is reckoned
    // from that window's position. The windows were opened invisible and appear here together.
    if (!openPanel()) return false;
    if (PanelNeuAufgebaut == 0) startWatcherThread();
    if (plat::windowExists(kStartFenster)) plat::closeWindow(kStartFenster);
    plat::activateWindow(kHauptFenster);
    // Topmost just while the three windows are being shown: this lifts them to the front, and the
    // release below keeps the launcher from staying above other programs.
    plat::setWindowTopmost(kHauptFenster, true);
    handleEventsFor(1);
    // The owner first: a window system learns a window's owner as the window shows.
    plat::showWindow(kHauptFenster, true);
    plat::showWindow(kPanelRahmen, true);
    plat::showWindow(kPanelFenster, true);
    plat::setWindowTopmost(kHauptFenster, false);
    plat::activateWindow(kPanelFenster);
    plat::activateWindow(kPanelFenster);
    handleEventsFor(1);
    plat::activateWindow(kHauptFenster);
    if (KcuVorhanden) {
        KcuMenueTitelPr();
        FtdiTreiberPruefenPr();
    }
    KcuVorhandenAlt = KcuVorhanden;
    // openPanel placed the panel for a start, 108 pixels down; a rebuilt panel goes to its later
    // place instead.
    if (PanelNeuAufgebaut) placePanelWindows(false);
    return true;
}

std::string LauncherTitelPr() {
    // zeroPad(22, 2) gives "22", so the title reads V4.22. UpdatePruefenPr builds the installed
    // version from the same digits; both must be changed together.
    return " RX-VELON Client  V4." + plat::zeroPad(22, 2) + std::string(14, ' ') + "(c) RX-VELON";
}

void LauncherPopupErstellenPr() {
    plat::createPopupMenu(kPopupMenue);
    // Items 402 to 407 take the texts 145 to 150.
    for (int i = 0; i < 6; ++i) plat::menuItem(402 + i, languageFileText(145 + i));
}

void LauncherMenueErstellenPr() {
    plat::createMenu(kHauptMenue, kHauptFenster);
    plat::menuTitle(languageFileText(100));
    const int texte[4] = {101, 102, 103, 133};
    // The item numbers 1 to 4 are the values of Sprache, so the tick and the disabling below can
    // use the language number directly. The fourth text is 133 because 104 already heads the next
    // menu.
    for (int i = 0; i < 4; ++i) plat::menuItemImageNr(i + 1, languageFileText(texte[i]), 133 + i);
    plat::menuTitle(languageFileText(104));
    plat::menuItem(5, languageFileText(106));
    plat::menuItem(6, languageFileText(107));
    plat::menuBar();
    plat::menuItem(7, languageFileText(108));
    plat::menuBar();
    plat::menuItem(10, languageFileText(113));
    plat::menuTitle(languageFileText(111));
    plat::menuItemImageNr(9, languageFileText(112), kHilfeBild);
    if (Sprache >= 1 && Sprache <= 4) plat::setMenuItemState(kHauptMenue, Sprache, true);
    // A language is offered only where its file is installed.
    for (int l = 1; l <= 4; ++l) plat::disableMenuItem(kHauptMenue, l, !languageInstalled(l));
    plat::disableMenuItem(kHauptMenue, 10, true);
    if (KcuVorhanden) {
        // Items 11 to 17 stand for these format codes by position, not by value: item 13 is code
        // 4. A change to this list must be matched wherever the items are served.
        const int codes[7] = {0, 2, 4, 5, 6, 7, 11};
        plat::menuTitle("   " + KcuFormatTabelle[currentKcuFormat()]);
        for (int i = 0; i < 7; ++i) plat::menuItem(11 + i, KcuFormatTabelle[codes[i]]);
        plat::menuBar();
        plat::menuItem(18, "KCU Version ");
        plat::disableMenuItem(kHauptMenue, 18, true);
    }
}

// Serves both the first build and a later change of texts: existing buttons are kept and get their
// caption, tooltip and font anew. Without a panel window it does nothing.
void ProgrammKnoepfeErstellenPr() {
    if (!plat::windowExists(kPanelFenster)) return;
    plat::useGadgetList(kPanelFenster);
    for (const LauncherButton& k : launcherButtons()) {
        const std::string caption = languageFileText(k.caption);
        // The underlined letter is the button's start key, served by the event loop in either
        // window, with or without Alt; a click of its own besides would start twice (and the
        // settings window, which a second call closes, would not stay open).
        if (!plat::gadgetExists(k.gadget))
            plat::buttonGadget(k.gadget, 2, k.y, 326, 30, caption, plat::GfNoAccessKey);
        plat::setGadgetText(k.gadget, caption);
        plat::setGadgetBalloonToolTip(k.gadget, withoutAmpersands(caption),
                                      plat::trimBlanks(languageFileText(k.tooltip)), 2);
        plat::setGadgetFontNr(k.gadget, kPanelFont);
        // The plain caption of button 8 is kept for use outside this function and is renewed with
        // each change of language.
        if (k.gadget == 8) SicherungKnopfText = withoutAmpersands(caption);
    }
    plat::setGadgetFontNr(kPanelUeberschrift, kPanelFont);
    plat::setGadgetText(kPanelUeberschrift, "RX-VELON  " + languageFileText(115));
}

// Does nothing but wait for the stop flag, looking every 2 milliseconds, so a join returns shortly
// after the flag is set. It clears the flag on its way out.
void LauncherThreadPr(int) {
    while (!ThreadStopp.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ThreadStopp = false;
}

// Can be called repeatedly: once joined, the thread is no longer joinable and the call returns at
// once. LauncherBeendenPr and MenueStartPr both rely on this.
void stopWatcherThread() {
    if (!watcher.joinable()) return;
    ThreadStopp = true;
    watcher.join();
    ThreadStopp = false;
}

void StartFensterPr(const std::string& text) {
    if (showStartNotice(text, {LauncherTitelPr()})) handlePendingEvents();
}

void placePanelWindows(bool atStart) {
    if (!plat::windowExists(kHauptFenster)) return;
    // With the main window at (100, 50), the start puts the panel at (310, 158) and the frame at
    // (320, 168). Later, with a KCU, they go to (310, 123) and (318, 131); without one the panel's
    // y is 153.
    const int x = plat::windowX(kHauptFenster) + 210;
    const int y = plat::windowY(kHauptFenster) + (atStart ? 108 : (KcuVorhanden ? 73 : 103));
    const int rahmen = atStart ? 10 : 8;
    plat::moveWindow(kPanelFenster, x, y);
    plat::moveWindow(kPanelRahmen, x + rahmen, y + rahmen);
}

void handlePendingEvents(int pauseMs) {
    // What is already waiting is handled first, even when no pause is wanted; a zero or negative
    // pauseMs adds nothing more.
    plat::pauseKeepingEvents(0);
    if (pauseMs > 0) plat::pauseKeepingEvents(pauseMs);
}

void handleEventsFor(int ms) {
    // A negative time counts as zero.
    plat::pauseKeepingEvents(std::max(0, ms));
}

// Sets the start values that the later steps read, so it runs before launcherStartUp. Language 1
// holds until the files are read.
void launcherEntryTables() {
    Sprache = 1;
    werkzeugBilderProgramm = IconProgram::Launcher;
    KcuFormatWunsch = 255;
    static const char* const kSprachen[5] = {"", "DE", "EN", "IT", "FR"};
    // Languages count from 1 and row 0 is not filled here; language 2 gives "RX-VELON_V4.Lang_EN"
    // and "Setup_V4.Lang_EN".
    for (int n = 1; n <= 4; ++n) {
        SprachDateiTabelle[n][0] = std::string("RX-VELON_V4.Lang_") + kSprachen[n];
        SprachDateiTabelle[n][1] = std::string("Setup_V4.Lang_") + kSprachen[n];
    }
    fillHelpFileTable();
    const char* const prefs[6] = {"RX_PREF_Alle_V3.pref",      "RX_PREF_Alle_Client_V3.pref",
                                  "RX_PREF_Zozuririd_V3.pref", "RX_PREF_Zozuririd_Client_V3.pref",
                                  "RX_PREF_Menue_V3.pref",     "RX_PREF_Menue_Client_V3.pref"};
    for (int i = 0; i < 6; ++i) LauncherPrefDateien[i] = prefs[i];
    const char* const programme[7] = {
        "", "Ostravel.obx", "Cadelvin.obx", "Elvorant.obx", "Brendamor.obx", "Durmalet.obx", "Gantrivo.obx"};
    // All eight places are emptied, then 1 to 6 filled; 0 and 7 stay empty.
    for (auto& p : ProgrammTabelle) p.clear();
    for (int i = 1; i <= 6; ++i) ProgrammTabelle[i] = programme[i];
    for (auto& h : FensterTabelle) h = 0;
    PanelNeuAufgebaut = 0;
    KcuVorhanden = KcuVorhandenAlt = 0;
    // A flag left from an earlier run in the same process would end the loop in LauncherMainPr
    // before its first step.
    launcherEnded = false;
    addLauncherViews();
}

void closeOwnedWindows() {
    if (plat::windowExists(kEinstellungenFenster)) closeSettingsWindow();
}

// Reads the settings again and builds the main window and all that hangs on it. It serves the
// start, with the language from the files, and a later rebuild, with the one in use kept. False
// means a window could not be made.
bool launcherReinitialise(ReinitLanguage language) {
    closeOwnedWindows();
    // The backup folder chosen in this run is kept until the launcher writes it at its end.
    const std::string sicherungPfad = SicherungPfad;
    // A language chosen in the menu is written to the launcher's file only at its end: re-read
    // now, the file would bring the old one back.
    const int8_t sprache = Sprache;
    MenueEinstellungenLesenPr();
    ListenAnlegenPr();
    SchnittstellenTabelleLesenPr();
    AlleEinstellungenLesenPr();
    LauncherZozuriridLesenPr();
    MenueEinstellungenLesenPr();
    // An empty path means none was chosen yet, and the one just read stands.
    if (!sicherungPfad.empty()) SicherungPfad = sicherungPfad;
    if (language == ReinitLanguage::Kept) Sprache = sprache;
    WerkzeugBilderLadenPr();
    SeitenLayoutBerechnenPr();

    if (!plat::openWindow(kHauptFenster, 0, 0, 750, 450, LauncherTitelPr(),
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinMinimizeGadget |
                              plat::WinScreenCentered | plat::WinInvisible))
        return false;
    plat::createStatusBar(kStatusLeiste, kHauptFenster);
    // The four fields add up to 20 + 130 + 470 + 130 = 750, the window's width.
    for (int w : {20, 130, 470, 130}) plat::addStatusBarField(kStatusLeiste, w);
    if (Sprache >= 1 && Sprache <= 4) LauncherSpracheLesenPr();
    // Built once the texts are those of the language the launcher runs in, not the German ones
    // read first at a start in another language.
    LauncherPopupErstellenPr();
    StatusTextPr();
    ComPortsPruefenPr();
    ComPortSchliessenPr(0);
    LauncherMenueErstellenPr();
    if (!plat::useGadgetList(kHauptFenster)) return false;
    // The picture outlives a rebuild of the window, so it is loaded just once.
    if (!plat::imageExists(kHintergrundBild)) loadJpegImage(kHintergrundBild, kHintergrundDatei);
    plat::imageGadget(kHintergrundGadget, 0, 0, 750, 407, kHintergrundBild);
    // The window's 450 pixels held the menu bar, the picture and the status bar: the client
    // area below the menu is as high as the picture and the status bar, with no band between.
    plat::resizeWindow(kHauptFenster, -1, 407 + plat::statusBarHeight(kStatusLeiste));
    return launcherFromPanelPoint();
}

// The texts are read first, since the start notice takes its wording from them. The notice stays
// up until launcherFromPanelPoint closes it.
bool launcherStartUp() {
    LauncherSpracheLesenPr();
    if (!EinzelStartPruefenPr()) return false;
    StartFensterPr("Start: " + languageFileText(115));
    KcuFormatTabelleFuellenPr();
    ProgramParts parts;
    parts.mainWindow = kHauptFenster;
    // The launcher gives the shared services fixed answers about the bus: each value is 0 and no
    // bus is in use.
    parts.busValue = [](int, int) { return 0; };
    parts.busInUse = [](int) { return false; };
    connectProgramServices(parts);
    return launcherReinitialise(ReinitLanguage::FromFiles);
}

int LauncherMainPr() {
    if (!launcherStartUp()) return 0;
    while (!launcherEnded.load()) launcherLoopStep(300);
    return 0;
}

int MenueStartPr() {
    launcherEntryTables();
    LauncherMainPr();
    stopWatcherThread();
    return 0;
}

void LauncherBeendenPr(int) {
    // The test for an ended launcher comes first, so that the question is not put again. A refusal
    // leaves everything as it was.
    if (launcherEnded.load() || !settingsEndQuestion("RX-VELON", takeOverLauncherSettings)) return;
    // exchange lets a single caller through, even when another call got past the test above while
    // the question was open.
    if (launcherEnded.exchange(true)) return;
    ComPortStoppenPr();
    // Written before the windows close; this is where the language and backup folder chosen in the
    // run reach the file.
    MenueEinstellungenSchreibenPr();
    closeOwnedWindows();
    if (plat::windowExists(kHauptFenster)) plat::closeWindow(kHauptFenster);
    stopWatcherThread();
    if (launcherExitAction) launcherExitAction(0);
}
