// Entry, start sequence, language file, event loop with its dispatch, and the end of the
// route editor.
#include <cstdlib>

#include "common/geometry.h"
#include "common/help_files.h"
#include "common/language.h"
#include "common/preferences.h"
#include "common/program_services.h"
#include "common/shared_preferences.h"
#include "common/start_notice.h"
#include "common/views.h"
#include "editors/editor_drawers.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/pages.h"
#include "layout/route_reader.h"
#include "layout/services.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "platform/help.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/utf8_text.h"
#include "route_editor/route_editor.h"

std::string FsPrefDatei = "RX_PREF_Elvorant_Client_V3.pref";
std::string FsSprachDateien[5] = {"", "Elvorant_V4.Lang_DE", "Elvorant_V4.Lang_EN", "Elvorant_V4.Lang_IT",
                                  "Elvorant_V4.Lang_FR"};
int AngezeigteFahrstrasse = 0;
int AngezeigterTab = 0;
int AusgewaehlteZeile = -1;
bool ZeileSichtbarHalten = false;
plat::DueTime KlickSperreBis;
bool FahrstrassenGeaendert = false;
int FsGefundenesObjekt = 0;
std::atomic<bool> fahrstrasseEnded{false};
bool verzoegerungGetippt = false;
std::function<void(int window)> fahrstrasseDialogShownHook;
std::function<void()> fahrstrasseEndAction = [] {
    plat::shutdownGui();
    std::exit(0);
};

namespace {

// Text numbers of this build's own messages (beyond the Parts' texts).
constexpr int kTextEndeFrage = 390;

void TastenkuerzelSetzenPr(int window) {
    for (int i = 0; i <= 9; ++i) {
        plat::addKeyboardShortcut(window, ('0' + i) | plat::ModControl, 319 + i);
        plat::addKeyboardShortcut(window, ('0' + i) | plat::ModAlt, 330 + i);
    }
    for (int i = 1; i <= 5; ++i) plat::addKeyboardShortcut(window, ('0' + i) | plat::ModShift, 341 + i);
    plat::addKeyboardShortcut(window, plat::VkReturn, 359);
}

void readOwnPreferences() {
    prefs::Reader r;
    Sprache = 1;
    const bool read = r.open(plat::resolvePath(FsPrefDatei));
    if (read && r.selectGroup("Sprache")) Sprache = r.readI8("Sprache", 1);
    // Only languages 1..4 have files; anything else reads as German.
    if (Sprache < 1 || Sprache > 4) Sprache = 1;
    readWindowPlaces(r);
}

void writeOwnPreferences() {
    prefs::Writer w;
    w.group("Sprache");
    w.key("Sprache", Sprache);
    writeWindowPlaces(w);
    w.save(plat::resolvePath(FsPrefDatei));
}

// Window 60's pages: Ctrl+0..9 pages 20, 11..19; Alt+0..9 pages 10, 1..9; Shift+1..5 21..25.
int pageOfMenu(int item) {
    if (item >= 319 && item <= 328) return item == 319 ? 20 : item - 320 + 11;
    if (item >= 330 && item <= 339) return item == 330 ? 10 : item - 330;
    if (item >= 342 && item <= 346) return item - 342 + 21;
    return 0;
}

// The route's number as the large figure shows it: a route chosen from the list carries its
// name behind the number in the box's text.
std::string bigNumber() {
    const std::string shown = plat::gadgetText(kGadFahrstrasse);
    const int64_t r = plat::parseIntPrefix(shown);
    return r >= 1 ? std::to_string(r) : shown;
}

void routeChosen(bool fromList) {
    const int r = static_cast<int>(plat::parseIntPrefix(plat::gadgetText(kGadFahrstrasse)));
    plat::setGadgetText(kGadGrosseNummer, bigNumber());
    // An item of the list carries the route's name behind its number, wider than the box: the
    // box keeps the number alone, which no focus or new choice of the same item scrolls away.
    if (fromList && r >= 1 && r <= 999) plat::setGadgetText(kGadFahrstrasse, std::to_string(r));
    if (r > 999) {
        plat::setGadgetText(kGadFahrstrasse, "999");
        plat::setGadgetText(kGadGrosseNummer, "999");
        return;
    }
    if (r < 1) return;
    if (FahrstrasseTabelle[r].ersteAktivierung) {
        plat::setGadgetText(kGadName, FahrstrasseTabelle[r].name);
        FahrstrasseAnzeigenPr(r);
    } else {
        plat::setGadgetText(kGadName, "");
        FahrstrasseAnzeigenPr(0);
    }
}

// The close box only hides the diagram window: without it no object can be clicked.
void showDiagramWindow() {
    plat::showWindow(kDiagrammFenster, true);
    plat::activateWindow(kDiagrammFenster);
}

void openLayoutFromMenu() {
    const int gewaehlt = aktuelleFahrstrasse();
    if (!GleisbildOeffnenPr(1)) return;
    // The route list names the new layout's routes (a view); the chosen number stays chosen.
    if (gewaehlt >= 1 && gewaehlt <= 999) plat::setGadgetState(kGadFahrstrasse, gewaehlt - 1);
    GleisbildFensterEinrichtenPr();
    clearCellTable();
    GleisbildZellenAufbauenPr();
    BildZeichnenPr();
    AngezeigteFahrstrasse = 0;
    FahrstrasseAnzeigenPr(aktuelleFahrstrasse());
    plat::setGadgetText(kGadGrosseNummer, bigNumber());
    FahrstrassenGeaendert = false;
    showDiagramWindow();
}

void handleMenu(int item) {
    if (const int page = pageOfMenu(item)) {
        SeiteWechselnPr(page);
        return;
    }
    switch (item) {
        case kMenuOeffnen:
            if (FahrstrassenGeaendert &&
                plat::messageRequester(fsText(17), fsText(kTextEndeFrage),
                                       plat::MbYesNo | plat::MbIconQuestion) != plat::IdYes)
                return;
            openLayoutFromMenu();
            break;
        case kMenuGleisbildZeigen:
            showDiagramWindow();
            break;
        case kMenuFahrstrasse:
            FahrstrassenElementHinzufuegenPr(ObjektTypFahrstrasse);
            break;
        case kMenuSxAdresse:
            FahrstrassenElementHinzufuegenPr(ObjektTypSxAdresse);
            break;
        case kMenuPause:
            FahrstrassenElementHinzufuegenPr(ObjektTypPause);
            break;
        case kMenuLok:
            FahrstrassenElementHinzufuegenPr(ObjektTypLok);
            break;
        case kMenuSound:
            FahrstrassenElementHinzufuegenPr(ObjektTypSound);
            break;
        case kMenuHilfe:
            openHelp();
            break;
        case kMenuEnde:
            fahrstrasseEnd(true);
            break;
        case kMenuDrucken:
            FahrstrasseDruckenPr();
            break;
        case kMenuKopieren:
            FahrstrasseKopierenPr(1);
            break;
        case kGadSchreiben:
            FahrstrassenDateiSchreibenPr();
            break;
        case kGadFahrstrasseLoeschen:
            FahrstrassenAlleLoeschenPr(0, 1);
            break;
        default:
            if (item >= kMenuSpracheErste && item < kMenuSpracheErste + 4) {
                const int lang = item - kMenuSpracheErste + 1;
                if (lang != Sprache && languageFileInstalled(FsSprachDateien[lang])) {
                    // A file that cannot be read leaves the language, and the window, as they were.
                    const int8_t vorher = Sprache;
                    Sprache = static_cast<int8_t>(lang);
                    if (!FahrstrasseSpracheLesenPr(1)) Sprache = vorher;
                }
            }
            break;
    }
}

void handleGadget(int gadget, int type) {
    const int r = aktuelleFahrstrasse();
    const bool inRange = r >= 1 && r <= 999;
    if (gadget >= kGadZeileAktErste && gadget <= kGadZeileDeaktErste + 15) {
        if (type == plat::EtComboSelect || type == plat::EtChange) rowComboChosen(gadget);
        return;
    }
    switch (gadget) {
        case kDiagrammGadget:
            if (type != plat::EtLeftClick) return;
            if (KlickSperreBis.pending()) return;
            {
                const int kind = FahrstrasseObjektSuchenPr(plat::gadgetMouseX(kDiagrammGadget),
                                                           plat::gadgetMouseY(kDiagrammGadget));
                switch (kind) {
                    case 1:
                    case 4:
                    case 7:
                    case 9:
                    case 12:
                    case 17:
                    case 23:
                    case 35:
                        FahrstrassenElementHinzufuegenPr(kind);
                        break;
                    default:
                        break;
                }
            }
            break;
        case kGadKopierenSchliessen:
            FahrstrasseKopierenPr(2);
            break;
        case kGadKopieren:
            FahrstrasseKopierenPr(3);
            break;
        case kGadFahrstrasse:
            if (type == plat::EtComboSelect || type == plat::EtChange)
                routeChosen(type == plat::EtComboSelect);
            break;
        case kGadName:
            if (inRange && type == plat::EtChange) {
                setRouteName(r, plat::gadgetText(kGadName));
                FahrstrassenGeaendert = true;
            }
            break;
        case kGadPanel:
            plat::setGadgetText(kGadGrosseNummer, bigNumber());
            if (inRange) FahrstrasseAnzeigenPr(r);
            break;
        case kGadListeAkt:
        case kGadListeDeakt:
            AusgewaehlteZeile = plat::gadgetState(gadget);
            break;
        case kGadZentrieren: {
            if (inRange) FahrstrasseAnzeigenPr(r);
            // Scrolled to the first row, which stays unselected.
            const int list = aktuellerTab() == 0 ? kGadListeAkt : kGadListeDeakt;
            if (plat::countGadgetItems(list)) {
                plat::selectListRow(list, 0);
                plat::setGadgetState(list, -1);
            }
            break;
        }
        case kGadSchreiben:
            FahrstrassenDateiSchreibenPr();
            break;
        case kGadDrucken:
            FahrstrasseDruckenPr();
            break;
        case kGadElementLoeschen:
            FahrstrassenAlleLoeschenPr(1, 0);
            break;
        case kGadFahrstrasseLoeschen:
            if (plat::ctrlKeyDown())
                FahrstrassenAlleLoeschenPr(0, 1);
            else
                FahrstrassenAlleLoeschenPr(0, 0);
            break;
        case kGadHoch:
            FahrstrassenElementVerschiebenPr(1);
            break;
        case kGadRunter:
            FahrstrassenElementVerschiebenPr(0);
            break;
        case kGadSortieren:
            FahrstrassenElementeSortierenPr();
            break;
        case kGadVerzoegerung:
            // The spin's steps and a number typed into it (tenths) set the delay; its getting the
            // focus does not. The tenths are shown apart from the spin's value, which the next
            // step goes on from; a typed number is shown so once the field is left.
            if (!inRange) break;
            if (type == plat::EtSpinUp || type == plat::EtSpinDown || type == plat::EtChange) {
                const int v = plat::gadgetState(kGadVerzoegerung);
                if (FahrstrasseTabelle[r].verzoegerung != v) FahrstrassenGeaendert = true;
                FahrstrasseTabelle[r].verzoegerung = v;
                verzoegerungGetippt = type == plat::EtChange;
                if (!verzoegerungGetippt) plat::setSpinText(kGadVerzoegerung, shownTenths(v));
            } else if (type == plat::EtLostFocus && verzoegerungGetippt) {
                verzoegerungGetippt = false;
                plat::setSpinText(kGadVerzoegerung, shownTenths(FahrstrasseTabelle[r].verzoegerung));
            }
            break;
        case kGadRangierblock:
            if (inRange) {
                FahrstrasseTabelle[r].rangierFlag =
                    static_cast<int8_t>(plat::gadgetState(kGadRangierblock) ? 1 : 0);
                FahrstrassenGeaendert = true;
            }
            break;
        case kGadEnde:
            fahrstrasseEnd(true);
            break;
        default:
            break;
    }
}

}  // namespace

namespace routeeditor {

void StartFensterPr(const std::string& text) {
    showStartNotice(text, {"RX-VELON", false, true, false});
}

}  // namespace routeeditor

const std::string& fsText(int n) {
    static const std::string empty;
    if (n < 0 || n >= kFsTextAnzahl) return empty;
    return TextTabelle[n];
}

int aktuelleFahrstrasse() {
    return static_cast<int>(plat::parseIntPrefix(plat::gadgetText(kGadFahrstrasse)));
}

int aktuellerTab() {
    return plat::gadgetState(kGadPanel) == 1 ? 1 : 0;
}

std::string messageText(int textNr, const std::string& v1, const std::string& v2) {
    const std::string t = TextErsetzenPr(fsText(textNr), "@", "\n", 0);
    std::string parts[3];
    int p = 0;
    for (char c : t) {
        if (c == '#' && p < 2)
            ++p;
        else
            parts[p] += c;
    }
    return parts[0] + v1 + parts[1] + v2 + parts[2];
}

void openHelp() {
    openProgramHelp(6, Sprache);
}

void fsLanguageFromLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (plat::trimBlanks(line).empty()) continue;
        const size_t comma = line.find(',');
        const int64_t n = plat::numberInText(line.substr(0, comma));
        // The table holds 0..400; other numbers are skipped.
        if (n < 0 || n >= kFsTextAnzahl) continue;
        TextTabelle[n] = plat::utf8Mid(line, 5);
    }
}

bool FahrstrasseSpracheLesenPr(int rebuild) {
    const int lang = (Sprache >= 1 && Sprache <= 4) ? Sprache : 1;
    const std::string name = FsSprachDateien[lang];
    std::vector<std::string> lines;
    const bool read = plat::readLines(plat::resolvePath(name), lines) == plat::FileStatus::Ok;
    if (!read) {
        plat::messageRequester("Error", "Language file not found: " + name + "     ", plat::MbOk);
    } else {
        fsLanguageFromLines(lines);
        toolkitLanguage();
    }
    if (!rebuild) return read;
    // A language switch keeps the user's place: the route shown, its tab and the centring switch
    // (the routes' edits are in the tables, from which the route is shown again).
    const bool switching = plat::gadgetExists(kGadFahrstrasse);
    // A switch whose file cannot be read leaves the window as it is.
    if (switching && !read) return false;
    const int shown =
        switching && aktuelleFahrstrasse() >= 1 && aktuelleFahrstrasse() <= 999 ? aktuelleFahrstrasse() : 1;
    const int tab = switching ? aktuellerTab() : 0;
    const int centre = switching ? plat::gadgetState(kGadZentrieren) : 0;
    const int row = switching ? AusgewaehlteZeile : -1;
    // A switch leaves the route window in sight, and with it the copy window above it.
    if (!switching) plat::showWindow(kFahrstrasseFenster, false);
    FahrstrasseGadgetsErstellenPr(816, 608);
    plat::setGadgetState(kGadFahrstrasse, shown - 1);
    plat::setGadgetText(kGadFahrstrasse, std::to_string(shown));
    plat::setGadgetText(kGadGrosseNummer, std::to_string(shown));
    plat::setGadgetState(kGadZentrieren, centre);
    AngezeigteFahrstrasse = 0;
    // The chosen row is shown chosen again in its list, the last one filled.
    const auto showRoute = [shown, row](bool last) {
        AusgewaehlteZeile = last ? row : -1;
        ZeileSichtbarHalten = last && row >= 0;
        FahrstrasseAnzeigenPr(shown);
    };
    showRoute(tab == 0);
    if (tab != 0) {  // both lists filled, as when the user chose the tab
        plat::setGadgetState(kGadPanel, tab);
        showRoute(true);
    }
    if (switching) {
        copyWindowInNewLanguage();
        writtenMessageInNewLanguage();
    }
    showPageStatus(pageStatusText());
    // At start the windows are shown once they are placed.
    if (!switching) return read;
    plat::showWindow(kDiagrammFenster, true);
    plat::showWindow(kFahrstrasseFenster, true);
    plat::activateWindow(kFahrstrasseFenster);
    return read;
}

void LetztesGleisbildLadenPr() {
    if (AutoLoadGP != 0 && !plat::trimBlanks(AutoLoadBWS).empty() && plat::fileSize(AutoLoadBWS) > 0) {
        GleisbildDateiName = AutoLoadBWS;
        GleisbildOeffnenPr(0);
    } else {
        GleisbildOeffnenPr(1);
    }
}

void FahrstrasseFensterCallbackPr(int window, int message, int64_t, int64_t) {
    if (window != kDiagrammFenster || message != plat::WmSize) return;
    plat::resizeGadget(kDiagrammScroll, 0, 27, plat::windowWidth(kDiagrammFenster),
                       plat::windowHeight(kDiagrammFenster) - 50);
}

bool fahrstrasseStartUp() {
    fahrstrasseEnded = false;
    KlickSperreBis.clear();
    readOwnPreferences();
    FahrstrasseSpracheLesenPr(0);
    routeeditor::StartFensterPr("Start: " + fsText(78));
    fillHelpFileTable();
    ListenAnlegenPr();
    connectDiagramOpen();
    WerkzeugBilderLadenPr();
    createRowIcons();
    SymbolVersatzSetzenPr();

    ProgramParts parts;
    parts.mainWindow = kFahrstrasseFenster;
    parts.statusBar = kDiagrammStatus;
    parts.diagramScroll = kDiagrammScroll;
    connectProgramServices(parts);
    // A field refuses a letter the route file's code page cannot hold with the editor's own word.
    plat::setRefusedCharacterWord([] { return fsText(391); });
    // With the services, which give the screen's size the stored windows are brought onto.
    AlleEinstellungenLesenPr();
    connectEditorObjectDrawers();
    // The block drawer's state reports are for the desk's block display; nothing here reads them.
    services.fillRouteCombo = {};
    services.postMainWindowMessage = {};
    // The whole diagram is drawn as the editors draw it, without operating states.
    connectEditorWholeDiagram();
    pageTextFirst = 47;
    pageTextSecond = 48;
    routeReaderEditorForm = true;

    LetztesGleisbildLadenPr();
    for (int i = 0; i < kMarkerBildAnzahl; ++i) plat::createImage(kMarkerBildErstes + i, 50, 50);
    plat::setWindowCallback(FahrstrasseFensterCallbackPr);
    plat::loadFont(82, "verdana", 48);
    plat::loadFont(83, "verdana", 65, plat::FontBold);
    plat::loadFont(84, "verdana", 48, plat::FontBold);

    if (!plat::openWindow(kFahrstrasseFenster, 0, 0, 816, 608, FensterTitelPr(),
                          plat::WinScreenCentered | plat::WinInvisible | plat::WinSystemMenu |
                              plat::WinTitleBar | plat::WinMinimizeGadget))
        return false;
    const FensterGeometrieDaten g = diagramWindowOpening();
    // The diagram window is a window of its own beside the route window, owned by neither: the
    // user works in both, and the one clicked comes to the front.
    plat::setMainWindow(-1);
    const bool diagramOpen =
        plat::openWindow(kDiagrammFenster, g.x, g.y, g.width, g.height, GleisbildDateiName,
                         plat::WinInvisible | plat::WinSizeGadget | plat::WinSystemMenu | plat::WinTitleBar |
                             plat::WinMinimizeGadget);
    plat::setMainWindow(kFahrstrasseFenster);
    if (diagramOpen) {
        SeitenLayoutBerechnenPr();
        GleisbildFensterEinrichtenPr();
        GleisbildZellenAufbauenPr();
        FahrstrasseSpracheLesenPr(1);
        BildZeichnenPr();
    } else {
        FahrstrasseSpracheLesenPr(1);
    }
    const int shown = lastShownRoute >= 1 && lastShownRoute <= 999 ? lastShownRoute : 1;
    plat::setGadgetState(kGadFahrstrasse, shown - 1);
    plat::setGadgetText(kGadFahrstrasse, std::to_string(shown));
    plat::setGadgetText(kGadGrosseNummer, std::to_string(shown));
    AngezeigteFahrstrasse = 0;
    FahrstrasseAnzeigenPr(shown);
    // Placed once the route window has its menu bar, before either is shown.
    if (diagramOpen) placeWindowsAtStart();
    plat::showWindow(kDiagrammFenster, true);
    plat::showWindow(kFahrstrasseFenster, true);
    if (diagramOpen && diagramWindowLeftMaximised()) plat::maximizeWindow(kDiagrammFenster);
    registerRouteViews();
    views::refreshViews();
    plat::activateWindow(kFahrstrasseFenster);
    plat::closeWindow(kStartFenster);
    plat::setWaitCursor(false);
    for (int win : {kDiagrammFenster, kFahrstrasseFenster}) {
        TastenkuerzelSetzenPr(win);
        plat::addKeyboardShortcut(win, 'P' | plat::ModControl, kMenuDrucken);
    }
    plat::setActiveGadget(kGadFahrstrasse);
    FahrstrassenGeaendert = false;
    return true;
}

bool fahrstrasseEnd(bool ask) {
    if (ask && FahrstrassenGeaendert &&
        plat::messageRequester(fsText(17), fsText(kTextEndeFrage), plat::MbYesNo | plat::MbIconQuestion) !=
            plat::IdYes)
        return false;
    writeOwnPreferences();
    plat::startProgram("Fenwarly.exe", "", false);
    fahrstrasseEnded = true;
    plat::setWindowCallback({});
    if (fahrstrasseEndAction) fahrstrasseEndAction();
    return true;
}

namespace {
void handleEvent(int kind);
}  // namespace

void fahrstrasseLoopStep(int ms) {
    if (fahrstrasseEnded) return;
    const int kind = plat::waitWindowEvent(ms);
    if (kind == plat::EventNone) return;
    handleEvent(kind);
    // The one point where every open view follows its data: once the events in hand are handled,
    // so that no view writes over a field whose input still waits in the queue.
    if (!fahrstrasseEnded && plat::pendingEvents() == 0) views::refreshViews();
}

int waitDialogEventOf(int window) {
    return plat::waitWindowEventFor([window](const plat::Event& e) { return e.window == window; }, -1);
}

bool dialogCancelled(int window) {
    const plat::Event& e = plat::currentEvent();
    if (e.window != window) return false;
    return e.kind == plat::EventCloseWindow ||
           (e.kind == plat::EventKey && e.type == plat::WmKeyDown && e.wParam == plat::VkEscape);
}

namespace {

void handleEvent(int kind) {
    const plat::Event e = plat::currentEvent();
    switch (kind) {
        case plat::EventMenu:
            handleMenu(e.gadget);
            break;
        case plat::EventGadget:
            handleGadget(e.gadget, e.type);
            break;
        case plat::EventCloseWindow:
            // The copy window and the diagram window close alone; the route window ends.
            if (e.window == kKopierFenster)
                FahrstrasseKopierenPr(2);
            else if (e.window == kDiagrammFenster)
                plat::showWindow(kDiagrammFenster, false);
            else if (e.window == kFahrstrasseFenster)
                fahrstrasseEnd(true);
            break;
        case plat::EventKey:
            if (e.type == plat::WmKeyDown && e.wParam == plat::VkF1) openHelp();
            // Esc closes the copy window as its close button does.
            if (dialogCancelled(kKopierFenster)) FahrstrasseKopierenPr(2);
            // Return let go in the copy window (the window the key came in is the active one).
            if (e.type == plat::WmKeyUp && e.wParam == plat::VkReturn &&
                (e.window == kKopierFenster || plat::activeWindow() == kKopierFenster))
                FahrstrasseKopierenPr(3);
            break;
        default:
            break;
    }
}

}  // namespace

void FahrstrasseMainPr() {
    if (!fahrstrasseStartUp()) {
        fahrstrasseEnd(false);
        return;
    }
    while (!fahrstrasseEnded) fahrstrasseLoopStep(-1);
}

void FahrstrasseStartPr() {
    createLayoutTables();
    const struct {
        int nr;
        const char* face;
        int size;
        int style;
    } fonts[] = {{1, "times new roman", 8, 0}, {2, "Arial", 9, 0},  {3, "Verdana", 6, 0},
                 {4, "Arial", 7, 0},           {5, "Arial", 10, 0}, {6, "Arial", 9, plat::FontBold},
                 {7, "Courier New", 10, 0},    {25, "Arial", 14, 0}};
    for (const auto& f : fonts) plat::loadFont(f.nr, f.face, f.size, f.style);
    FahrstrasseMainPr();
}
