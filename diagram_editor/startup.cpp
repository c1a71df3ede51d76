// The editor's entry and start-up: its tables, names and fonts, the preferences and the
// language, window 0 with its furniture, the start diagram, the clock; then the event loop.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <fstream>

#include "common/desk_preferences.h"
#include "common/geometry.h"
#include "common/help_files.h"
#include "common/interface_table.h"
#include "common/language.h"
#include "common/program_services.h"
#include "common/program_windows.h"
#include "common/shared_preferences.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/editor_views.h"
#include "diagram_editor/files.h"
#include "diagram_editor/tools/tools.h"
#include "editors/window_title.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/pages.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "platform/text.h"

// Languages count from 1, so row 0 is only a placeholder that lets Sprache index directly. Each
// row holds the two file names of one language.
std::string SprachDateiNamen[5][2] = {{"", ""},
                                      {"Brendamor_V4.Lang_DE", "Setup_V4.Lang_DE"},
                                      {"Brendamor_V4.Lang_EN", "Setup_V4.Lang_EN"},
                                      {"Brendamor_V4.Lang_IT", "Setup_V4.Lang_IT"},
                                      {"Brendamor_V4.Lang_FR", "Setup_V4.Lang_FR"}};
int32_t MausTempo = 0;
int32_t MausRasterPosition[2] = {0, 0};
std::atomic<bool> DropDownKlick{false};
int16_t HoechsteBlockAdresse = 103;
int8_t TrennstellenRadius = 2;
int16_t BevorzugtesSeitenLayout = 7;
std::string EinstellungsDateiAlle;
std::string EinstellungsDateiAlleClient;
std::string EinstellungsDateiEditor;
std::string EinstellungsDateiEditorClient;
std::string StandardGeometrieDatei;
// Set to end the event loop. Start-up tests it too, because the steps it calls may already have
// ended the editor.
std::atomic<bool> editorEnded{false};
// Kept in a variable so that it can be replaced. The default leaves the process through std::exit
// and does not return to its caller.
std::function<void(int exitCode)> editorExitAction = [](int exitCode) {
    // A joinable clock thread at exit would end the program through the terminate handler.
    stopClockThread();
    plat::shutdownGui();
    std::exit(exitCode);
};

namespace {

int hoheFensterHoehe = 0;
int halbeFensterHoehe = 0;

struct FontEintrag {
    int nr;
    const char* face;
    int size;
    bool bold;
};
// The numbers have gaps and are the ones passed to loadFont, not positions in this table;
// editorStartUp adds 60 to 63.
const FontEintrag kFonts[] = {{1, "times new roman", 8, false},
                              {2, "Arial", 9, false},
                              {3, "Verdana", 6, false},
                              {4, "Arial", 7, false},
                              {5, "Arial", 10, false},
                              {6, "Arial", 9, true},
                              {7, "Courier New", 10, false},
                              {10, "Microsoft Sans Serif", 9, false},
                              {11, "Microsoft Sans Serif", 9, true},
                              {25, "Arial", 14, false}};

ProgramParts editorParts() {
    ProgramParts p;
    p.mainWindow = kEditorFenster;
    p.statusBar = kEditorStatus;
    p.toolbar = kEditorToolbar;
    p.diagramScroll = kZeichenScrollGadget;
    p.messageField = kFeldMeldung;
    return p;
}

// Signals only leave a line in the error log: nothing else is safe inside a handler.
void signalHandler(int sig) {
    // A static array needs no allocation, and open, write and close are among the calls POSIX
    // allows in a signal handler.
    static const char kText[] = "Brendamor: fatal signal\r\n";
    const int fd = ::open("Error.dat", O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd >= 0) {
        // The - 1 leaves out the terminating zero. The result is taken but not used, as the
        // handler ends the process whether or not the write worked.
        [[maybe_unused]] const ssize_t n = ::write(fd, kText, sizeof(kText) - 1);
        ::close(fd);
    }
    // With the default action restored, raising the signal again ends the process by that same
    // signal instead of returning to the instruction that failed.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void terminateHandler() {
    std::string meldung = "unknown error";
    // Terminate can also be reached without an active exception; the pointer is then null and
    // "unknown error" stands.
    if (auto e = std::current_exception()) {
        try {
            // Rethrowing is the way to reach the exception's type. One not derived from
            // std::exception keeps the default text.
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            meldung = ex.what();
        } catch (...) {
        }
    }
    plat::messageRequester("Error", fehlerText(0, meldung, "Brendamor"), plat::MbOk | plat::MbIconError);
    // Leaves at once without running static destructors or exit handlers, which could fail again
    // in a broken program.
    std::_Exit(1);
}

}  // namespace

std::string fehlerText(int line, const std::string& message, const std::string& sourceFile) {
    // The folder is cut off before the extension. The other way round, "v1.2/main" would be cut at
    // the dot in the folder name and give "v1" instead of "main".
    std::string name = sourceFile;
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const size_t punkt = name.find_last_of('.');
    if (punkt != std::string::npos) name = name.substr(0, punkt);
    // Before the language file is read the handler still says that the program ends.
    const std::string ende = T(404).empty() ? std::string("Programm wird beendet!") : T(404);
    return std::to_string(line) + "\n" + message + "\n" + name + "\n\n" + ende + "    ";
}

void FehlerAbfangPr() {
    // An uncaught exception ends in a handler that can still show a message box; the three signals
    // below only get the log line.
    std::set_terminate(terminateHandler);
    std::signal(SIGSEGV, signalHandler);
    std::signal(SIGFPE, signalHandler);
    std::signal(SIGILL, signalHandler);
}

// The system's mouse speed is never changed: the editor keeps its own value only.
int32_t MausTempoLesenPr() {
    // 0 stands for "not set" and reads as 10. editorStartUp stores the result back, so MausTempo
    // is no longer 0 after a start.
    return MausTempo == 0 ? 10 : MausTempo;
}

void MausTempoSetzenPr(int32_t speed) {
    MausTempo = speed;
}

void SortierBilderLadenPr() {
    for (int nr : {5000, 5001}) {
        plat::createImage(nr, 9, 5, 0xFFFFFF);
        plat::DrawPass pass(nr);
        if (!pass) continue;
        // y grows downwards, so 5000 has its tip at the top (4, 0) and points up, while 5001 has
        // it at (4, 4) and points down.
        if (nr == 5000)
            plat::triangle(0, 4, 8, 4, 4, 0, 0x808080);
        else
            plat::triangle(0, 0, 8, 0, 4, 4, 0x808080);
    }
}

int ZeichenflaecheProzedurPr() {
    plat::setGadgetMouseMoveEvents(kZeichenBildGadget, true);
    plat::setGadgetRightButtonUpEvents(kZeichenBildGadget, true);
    return 0;
}

void editorEntryTables() {
    // Row 0 is skipped because no language has that number.
    for (int n = 1; n <= 4; ++n) {
        SprachDateiTabelle[n][0] = SprachDateiNamen[n][0];
        SprachDateiTabelle[n][1] = SprachDateiNamen[n][1];
    }
    Sprache = 1;
    blockCount = 800;
    turnoutCount = 800;
    signalCount = 800;
    HoechsteBlockAdresse = 103;
    TrennstellenRadius = 2;
    SeitenLayout = 7;
    BevorzugtesSeitenLayout = 7;
    hoheFensterHoehe = plat::screenAvailableHeight() - 30;
    halbeFensterHoehe = hoheFensterHoehe / 2;
    EinstellungsDateiAlle = "RX_PREF_Alle_V3.pref";
    EinstellungsDateiAlleClient = "RX_PREF_Alle_Client_V3.pref";
    EinstellungsDateiEditor = "RX_PREF_Brendamor_V3.pref";
    EinstellungsDateiEditorClient = "RX_PREF_Brendamor_Client_V3.pref";
    // Takes over the name assigned just above, so it has to stay below that line.
    GleisbildEinstellungsDatei = EinstellungsDateiEditorClient;
    StandardGeometrieDatei = "RX_VELON_Default_V3.pref";
    initialDiagramName();
    GleisbildTabellenLeerenPr();
    LetzteDateienListe.clear();
    EditModus = 0;
    AktuelleMeldung.clear();
    VorigeMeldung.clear();
    for (const FontEintrag& f : kFonts) plat::loadFont(f.nr, f.face, f.size, f.bold ? plat::FontBold : 0);
    fillHelpFileTable();
    // Cleared so that another start in the same process enters the event loop again.
    editorEnded = false;
}

void GleisbildStartPr() {
    // The defaults have to come first: run after start-up, they would set the language back to 1
    // and the counts to 800 and empty the diagram tables again.
    editorEntryTables();
    GleisbildMainPr();
}

bool editorStartUp() {
    // Installed before everything else, so that a failure during start-up is reported too;
    // fehlerText has a fallback for the time before the texts are loaded.
    FehlerAbfangPr();
    addEditorViews();
    connectProgramServices(editorParts());
    services.text = [](int n) { return T(n); };
    connectEditorFileServices();
    connectEditorDrawers();
    // This first read uses the default language and supplies the text for the start window.
    if (!GleisbildSpracheLesenPr()) return false;
    StartFensterPr("Start: " + T(40));
    FensterStandardLesenPr();
    AlleEinstellungenLesenPr();
    {
        // The settings window shows the control desk's saved-state switches and automatic-run
        // values too: read from its file (never written here), keeping the editor's language.
        const int8_t sprache = Sprache;
        ZozuriridEinstellungenLesenPr();
        Sprache = sprache;
    }
    GleisbildEinstellungenLesenPr();
    // Read again because the preferences loaded in between may have chosen another language than
    // the default.
    if (!GleisbildSpracheLesenPr()) return false;
    SeitenLayout = BevorzugtesSeitenLayout;
    SeitenLayoutBerechnenPr();
    // Fonts 60, 61, 62 and 63 get the sizes 60, 65, 70 and 75.
    for (int i = 0; i < 4; ++i) plat::loadFont(60 + i, "verdana", 60 + 5 * i, 0);
    const FensterGeometrieDaten& g = FensterGeometrieTabelle[0];
    // A stored width or height below 200 is raised to 200, so 120 opens as 200. The window is
    // opened invisible and shown only once its contents are built.
    if (!plat::openWindow(kEditorFenster, g.x, g.y, std::max(g.width, 200), std::max(g.height, 200),
                          "   " + FensterTitelPr(),
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinSizeGadget |
                              plat::WinMinimizeGadget | plat::WinMaximizeGadget | plat::WinInvisible))
        return false;
    markWindowOpen(kEditorFenster);
    SchnittstellenTabelleLesenPr();
    ComPortsPruefenPr();
    SymbolVersatzSetzenPr();
    WerkzeugBilderLadenPr();
    SeitenPopupErstellenPr();
    GleisbildFensterAufbauenPr();
    // Building the window may already have ended the editor; the steps below must not run then.
    if (editorEnded) return false;
    ListenAnlegenPr();
    FensterRahmenMerkenPr(kEditorFenster);
    ObererRahmen = plat::windowFrameTop(kEditorFenster);
    connectEditorSettingsWindow();
    // The empty diagram is the saved state until a diagram is read.
    rememberSavedDiagram();
    openStartDiagram();
    // Installed after the window is built and the start diagram opened, so the callback does not
    // run during those steps.
    plat::setWindowCallback(GleisbildFensterCallbackPr);
    // The diagram file stores cp1252: a letter it cannot hold is refused where it is typed, never
    // kept on screen and written as "?". The status line says why as well.
    plat::setRefusedCharacterWord([] {
        StatusMeldungPr(T(1010));
        return T(1010);
    });
    RasterAn = 1;
    pressTool(55);
    // Only a tool of the table is carried out: a hand-edited number never runs another command.
    if (EditModus != 0 && !isToolNumber(EditModus)) EditModus = 15;
    // 0 means no tool: no button is pressed and no command carried out.
    if (EditModus != 0) {
        pressTool(EditModus);
        GleisbildMenueAuswertenPr(EditModus);
    }
    GleisbildZellenAufbauenPr();
    BlockMarkenZellenAufbauenPr();
    GleisbildSpracheWechselnPr(Sprache);
    if (editorEnded) return false;
    TastenkuerzelSetzenPr(kEditorFenster);
    // g refers to the table row itself, so this sees the state as it is now. Maximising before
    // showing avoids a visible jump in size.
    if (g.state == kWindowStateMaximised) plat::maximizeWindow(kEditorFenster);
    plat::showWindow(kEditorFenster, true);
    SortierBilderLadenPr();
    // Comes after the last early return, so a start that fails leaves no clock thread running.
    startClockThread();
    // Items 29 to 32 belong to languages 1 to 4: with Sprache 2 item 30 is ticked and the other
    // three are cleared.
    for (int item = 29; item <= 32; ++item) plat::setMenuItemState(kEditorMenue, item, item == 28 + Sprache);
    // The start window stays up until the main window is visible.
    plat::closeWindow(kStartFenster);
    plat::addKeyboardShortcut(kEditorFenster, 'P' | plat::ModControl, 329);
    MausTempo = MausTempoLesenPr();
    editorViewsFollow();
    return true;
}

int GleisbildMainPr() {
    // A failed start returns 0 as well, so the result does not tell it apart from a normal end.
    if (!editorStartUp()) return 0;
    while (!editorEnded) editorLoopStep(-1);
    return 0;
}
