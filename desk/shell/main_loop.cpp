// The control desk's only event loop: hand-over of waiting worker commands, one window event
// per pass (keys, gadgets, menus, closing windows, messages from the other threads), then the
// bus-monitor changes the worker collected.
#include <algorithm>
#include <mutex>
#include <vector>

#include "common/desk_preferences.h"
#include "common/dispatch.h"
#include "common/geometry.h"
#include "common/help_files.h"
#include "common/language.h"
#include "common/message_log.h"
#include "common/settings_window.h"
#include "common/shared_preferences.h"
#include "common/views.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/engine/command_engine.h"
#include "desk/interlocking/diagram_clicks.h"
#include "desk/interlocking/interlocking_block_dialogs.h"
#include "desk/interlocking/interlocking_routes.h"
#include "desk/locos/controller_events.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/handhelds.h"
#include "desk/locos/keypad.h"
#include "desk/locos/loco_assignment.h"
#include "desk/locos/loco_list.h"
#include "desk/locos/multiple_traction.h"
#include "desk/locos/speech.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "desk/timetable/sequence_windows.h"
#include "desk/timetable/speed_measurement.h"
#include "desk/timetable/timetable_loading.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/auxiliary_windows.h"
#include "desk/windows/bit_setter.h"
#include "desk/windows/bus_monitor.h"
#include "desk/windows/clocks.h"
#include "desk/windows/object_protocol.h"
#include "layout/cell_grid.h"
#include "layout/operation_state.h"
#include "layout/pages.h"
#include "layout/state_files.h"
#include "layout/tables.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/help.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"

namespace {

// The list each of these windows holds follows the window's size, filling it below its top y
// within a 2-pixel margin (so that no row or scroll bar lies beyond the window's edge); where a
// width is given, the window is held to it and only its height changes.
struct ListWindow {
    int fenster, liste, y;
    int breite;  // 0: the list takes the window's width
};
constexpr ListWindow kListWindows[] = {
    {kAdressListeFenster, kAdressListe, 2, 490},
    {kFahrstrasseFenster, kFahrstrassenTraceListe, 52, 730},
    {kMeldungFenster, kMeldungListe, 42, 0},
    {kFahrplanFenster, kFahrplanListe, 30, 0},
    {kBusListeFenster, kBusListe, 2, 660},
    {kAdressBeobachtungFenster, kAdressBeobachtungListe, 30, 506},
};

using plat::VkDown;
using plat::VkEscape;
using plat::VkF1;
using plat::VkF2;
using plat::VkF3;
using plat::VkF5;
using plat::VkF6;
using plat::VkF7;
using plat::VkF8;
using plat::VkLeft;
using plat::VkReturn;
constexpr int kSequenceLocoNameKey = 254;  // posted when a sequence waits for its loco's name

plat::ProgramHandle serverEditionProcess = 0;
// Set while combo 603 (action number of the timetable window) has the focus.
bool FahrplanSprungFokus = false;
bool serverEditionRunning = false;

void requestOrReleaseRoute() {
    const int route = comboRoute();
    if (!routeInCapacity(route)) return;
    const int zustand = FahrstrasseTabelle[route].zustand;
    if (zustand == 0) {
        if (!routeRequestNeedsServer(route)) queueCommand(AuftragFahrstrasse, route, 1);
    } else if (zustand == 5 || zustand == 6 || plat::ctrlKeyState())
        queueCommand(AuftragFahrstrasse, route, 0);
}

}  // namespace

void showHelp(int program) {
    openProgramHelp(program, Sprache);
}

void startServerEdition() {
    if (serverEditionRunning) return;
    if (plat::fileSize("Cadelvinserv.obx") > 100) plat::renameFile("Cadelvinserv.obx", "Cadelvinserv.exe");
    serverEditionProcess = plat::startProgram("Cadelvinserv.exe", "VonStellwerk", false);
    serverEditionRunning = serverEditionProcess != 0;
}

namespace {

void checkServerEditionEnded() {
    if (!serverEditionRunning || plat::programRunning(serverEditionProcess)) return;
    std::vector<std::string> lines;
    if (plat::readLines("VonStellwerk.txt", lines) == plat::FileStatus::Ok) {
        const std::string name = lines.empty() ? std::string() : lines[0];
        plat::deleteFile("VonStellwerk.txt");
        std::string text = languageFileText(535) + "\n\n" + name + "\n\n" + languageFileText(536) + "\n\n";
        if (toolbarButtonDown(kKnopfFahrplan)) {
            plat::messageRequester(languageFileText(585), text + languageFileText(537));
        } else if (plat::messageRequester(languageFileText(585), text + languageFileText(538),
                                          plat::MbYesNo) == plat::IdYes) {
            FahrplanLadenPr(name);
        }
    }
    plat::releaseProgram(serverEditionProcess);
    serverEditionProcess = 0;
    serverEditionRunning = false;
    if (plat::fileSize("Cadelvinserv.obx") > 100 && plat::fileSize("Cadelvinserv.exe") > 100)
        plat::deleteFile("Cadelvinserv.obx");
    if (plat::fileSize("Cadelvinserv.exe") > 100) plat::renameFile("Cadelvinserv.exe", "Cadelvinserv.obx");
}

// Ctrl+Q: every open controller window closes.
void closeAllControllers() {
    for (int n = 1; n <= kControllerCount; ++n)
        if (plat::windowExists(kReglerFensterBasis + n)) ReglerFensterSchliessenPr(kReglerFensterBasis + n);
}

// Ctrl+H: every moving loco of the list stopped, its speed bits cleared on bus 0. Without the
// server's link the key is refused as a whole: no loco is shown stopped that runs on. Only an SX1
// loco has its byte on bus 0; a slot loco's SX address (0) is another object's byte.
void stopAllLocos() {
    if (switchingNeedsServerFor(messageText(769))) return;
    for (const LokDaten& lok : LokListe) {
        if (lok.format != 0 || lok.adresse < 1 || lok.adresse > 111) continue;
        const int wert = busByte(0, lok.adresse);
        if ((wert & 0x1F) != 0) queueCommand(AuftragBusDatenSenden, 0, lok.adresse, wert & ~0x1F, 13);
    }
}

void toggleToolbarButton(int knopf) {
    pressToolbarButton(knopf, !toolbarButtonDown(knopf));
}

using KeyHandler = void (*)(int key);

// Keys with Ctrl held; other keys do nothing.
constexpr dispatch::Row<KeyHandler> kCtrlKeys[] = {
    {VkLeft, VkDown, [](int key) { GleisbildScrollenPr(key, 20); }},
    {'A',
     [](int) {
         if (StrgA || timetableSwitchRefused()) return;
         toggleToolbarButton(kKnopfFahrplan);
         queueCommand(AuftragFahrplanSchalten);
     }},
    {'B', [](int) { HandreglerInfoFensterPr(); }},
    {'C', [](int) { drawOnDiagram([] { WeichenZeichenPr(); }); }},
    {'D',
     [](int) {
         if (plat::windowExists(kAdressBeobachtungFenster))
             AdressBeobachtungSetzenPr(0);
         else
             AdressBeobachtungFensterPr();
     }},
    {'E', [](int) { startServerEdition(); }},
    {'F', [](int) { LokListeFensterPr(plat::windowExists(kLokListeFenster) ? 0 : 1); }},
    {'G', [](int) { redrawWholeDiagram(false); }},
    {'H', [](int) { stopAllLocos(); }},
    {'K', [](int) { ZaehlerFensterPr(); }},
    {'L', [](int) { BelegtListeFensterPr(); }},
    {'M', [](int) { GeschwindigkeitMessenFensterPr(); }},
    {'N',
     [](int) {
         if (refusedWithoutLink(messageText(129))) return;
         pressToolbarButton(kKnopfZentrale, false);
         pressToolbarButton(kKnopfFahrplan, false);
         queueCommand(AuftragFahrplanSchalten);
         queueCommand(AuftragZentrale);
     }},
    {'O', [](int) { ObjektProtokollFensterPr(); }},
    {'Q', [](int) { closeAllControllers(); }},
    {'R', [](int) { ReglerFensterAnordnenPr(); }},
    {'S', [](int) { withWorkerStopped([] { ZustandSpeichernPr(); }); }},
    {'T', [](int) { HauptMenueAuswertenPr(kMenueTrace); }},
    // The state files put their SX values on the buses: without the link they are refused.
    {'W',
     [](int) {
         if (!switchingNeedsServerFor(messageText(478))) loadStateFiles();
     }},
    {'X',
     [](int) {
         if (toolbarButtonDown(kKnopfBusListe))
             BusListeFensterSchliessenPr();
         else
             BusListeFensterPr();
     }},
    {'Z',
     [](int) {
         if (StrgZ || trackPowerSwitchRefused()) return;
         toggleToolbarButton(kKnopfZentrale);
         queueCommand(AuftragZentrale);
     }},
};
static_assert(dispatch::ordered(kCtrlKeys));

// Return: the timetable's action jump while its combo has the focus; the object protocol
// switched on when it is off.
void returnKey() {
    if (FahrplanSprungFokus) FahrplanSprungPr();
    if (plat::windowExists(kObjektProtokollFenster) && plat::gadgetState(kObjektProtokollSchalter) == 0) {
        plat::setGadgetState(kObjektProtokollSchalter, 1);
        ObjektProtokollAuswahlPr();
    }
}

// The arrows scroll the diagram in the main window and step the controller in its window.
void arrowKey(int key) {
    const int active = plat::activeWindow();
    if (active == kHauptFenster)
        GleisbildScrollenPr(key, 5);
    else if (active >= kReglerFensterBasis && active <= kReglerFensterBasis + kControllerCount)
        controllerArrowKey(active, key);
}

void toggleTimetableWindow() {
    if (toolbarButtonDown(kKnopfFahrplanFenster)) {
        pressToolbarButton(kKnopfFahrplanFenster, false);
        FahrplanFensterSchliessenPr();
    } else {
        pressToolbarButton(kKnopfFahrplanFenster, true);
        FahrplanFensterOeffnenPr();
    }
}

// F5 requests (1), F6 releases (0) the route of the route combo.
void switchComboRoute(int anfordern) {
    const int route = comboRoute();
    if (route < 1 || route > kMaxRoute || (anfordern == 1 && routeRequestNeedsServer(route))) return;
    queueCommand(AuftragFahrstrasse, route, anfordern);
}

// Keys without Ctrl; any other key only becomes LetzteTaste.
constexpr dispatch::Row<KeyHandler> kPlainKeys[] = {
    {VkReturn, [](int) { returnKey(); }},
    {VkEscape,
     [](int) {
         if (plat::messageRequester(languageFileText(672), languageFileText(673), plat::MbYesNo) ==
             plat::IdYes)
             ProgrammEndePr(1);
     }},
    {VkLeft, VkDown, arrowKey},
    {'A', [](int) {}},  // A and T do nothing and do not become LetzteTaste
    {'C', [](int) { DrehscheibeAnzeigeZeichnenPr(1, 4, 1, 255); }},
    {'T', [](int) {}},
    {VkF1, [](int) { showHelp(0); }},
    {VkF2,
     [](int) {
         if (timetableSwitchRefused()) return;
         toggleToolbarButton(kKnopfFahrplan);
         queueCommand(AuftragFahrplanSchalten);
         queueCommand(AuftragZentrale);
     }},
    {VkF3, [](int) { toggleTimetableWindow(); }},
    {VkF5, [](int) { switchComboRoute(1); }},
    {VkF6, [](int) { switchComboRoute(0); }},
    {VkF7,
     [](int) {
         toggleToolbarButton(kKnopfFsa);
         ToolbarFsaSchalterPr();
     }},
    {VkF8, [](int) { BusMonitorFensterPr(); }},
    {kSequenceLocoNameKey, [](int) { SequenzLoknameFensterPr(); }},
};
static_assert(dispatch::ordered(kPlainKeys));

void plainKey(int key) {
    if (dispatch::run(kPlainKeys, key)) return;
    std::lock_guard<std::recursive_mutex> lock(TastenMutex);
    LetzteTaste = key;
}

void closeOnly(int window) {
    plat::closeWindow(window);
}

// A window that is closed and its handle forgotten.
void closeAndForget(int window) {
    plat::closeWindow(window);
    markWindowClosed(window);
}

// The small clock closes and takes the two large ones with it (hidden, they keep their place).
void closeClockWindow() {
    FensterPositionMerkenPr(FensterTabelle[kUhrFenster]);
    closeAndForget(kUhrFenster);
    pressToolbarButton(kKnopfUhr, false);
    FensterPositionMerkenPr(FensterTabelle[kGrosseUhrFenster]);
    plat::showWindow(kGrosseUhrFenster, false);
    plat::showWindow(kBahnhofsUhrFenster, false);
    grosseUhrGezeigt = 0;
    bahnhofsUhrGezeigt = 0;
}

// The speed-measurement window keeps its fields' texts for the next opening.
void closeMeasureWindow() {
    SpeedMessBlockNumber = plat::gadgetText(kMessBlockFeld);
    SpeedMessBlockLength = plat::gadgetText(kMessLaengeFeld);
    SpeedMessBlockStop = plat::gadgetText(kMessStoppBlockFeld);
    SpeedMessLok = plat::gadgetText(kMessLokCombo);
    SpeedMessSpurwert = plat::gadgetText(kMessSpurwertCombo);
    plat::closeWindow(kGeschwindigkeitMessenFenster);
}

using WindowHandler = void (*)(int window);

// The close box of each window; any other window is only closed.
constexpr dispatch::Row<WindowHandler> kCloseHandlers[] = {
    {kHauptFenster, [](int) { ProgrammEndePr(1); }},
    {kAdressListeFenster, [](int) { AdressListeFensterSchliessenPr(); }},
    {kFahrstrasseFenster, [](int) { FahrstrasseFensterSchliessenPr(); }},
    {kSequenzenAktivFenster, [](int) { SequenzenAktivFensterSchliessenPr(); }},
    {kClientListeFenster, [](int) { ClientListeFensterSchliessenPr(); }},
    {kMeldungFenster, [](int) { MeldungFensterSchliessenPr(); }},
    {kBlockFenster, [](int) { BlockLokTextSendenPr(3); }},
    {kFahrplanFenster, [](int) { FahrplanFensterSchliessenPr(); }},
    {kBusListeFenster, [](int) { BusListeFensterSchliessenPr(); }},
    {kAnzeigeFenster,
     [](int) {
         pressToolbarButton(kKnopfAnzeige, false);
         AnzeigeFensterPr(0);
         displayInputClosed();
     }},
    {kDoppeltraktionFenster, [](int) { DoppeltraktionUebernehmenPr(2); }},
    {kBusMonitorFenster, [](int) { BusMonitorFensterSchliessenPr(); }},
    {kEinstellungenFenster, [](int) { EinstellungenUebernehmenPr(0); }},
    {kSequenzAktionFenster, closeAndForget},
    {kAdressBeobachtungFenster, [](int) { AdressBeobachtungSetzenPr(0); }},
    {kStellerFenster, [](int) { StellerFensterSchliessenPr(1); }},
    {kFahrstrassenListeFenster,
     [](int window) {
         closeAndForget(window);
         if (plat::gadgetExists(kFahrstrassenListeSchalter))
             plat::setGadgetState(kFahrstrassenListeSchalter, 0);
     }},
    {kTimerTastenFenster, kBelegtListeFenster, closeAndForget},
    {kUhrFenster, [](int) { closeClockWindow(); }},
    {kHandreglerInfoFenster, [](int) { HandreglerInfoFensterPr(); }},
    {kGrosseUhrFenster, kBahnhofsUhrFenster,
     [](int window) {
         plat::showWindow(window, false);
         plat::setGadgetState(window == kGrosseUhrFenster ? kGrosseUhrSchalter : kBahnhofsUhrSchalter, 0);
     }},
    {kServerDateiFenster, closeOnly},
    {kGeschwindigkeitMessenFenster, [](int) { closeMeasureWindow(); }},
    {kObjektProtokollFenster, [](int) { ObjektProtokollFensterSchliessenPr(); }},
    {kLokListeFenster, closeOnly},
    {kReglerFensterBasis, kReglerFensterBasis + kControllerCount,
     [](int window) { ReglerFensterSchliessenPr(window); }},
};
static_assert(dispatch::ordered(kCloseHandlers));

void windowCloseEvent(int window) {
    if (!dispatch::run(kCloseHandlers, window)) closeOnly(window);
    // Whatever its handler did, a window that is gone is no longer marked open.
    if (!plat::windowExists(window)) markWindowClosed(window);
}

// Return released: closes the settings window as its default button (Cancel) does, puts a
// controller's focus on its speed field and requests or releases the route of the route combo.
void returnReleased() {
    const int active = plat::activeWindow();
    if (active == kEinstellungenFenster) EinstellungenUebernehmenPr(0);
    if (active >= kReglerFensterBasis && active <= kReglerFensterBasis + kControllerCount)
        plat::setActiveGadget(kReglerGadgetBasis + kReglerGadgetsJeRegler * (active - kReglerFensterBasis) +
                              12);
    if (plat::activeGadget() == kFahrstrassenCombo) requestOrReleaseRoute();
}

using EventHandler = void (*)(int kind, const plat::Event& ev);

// One window event by its kind; other kinds are dropped.
constexpr dispatch::Row<EventHandler> kEventHandlers[] = {
    {plat::EventGadget, [](int, const plat::Event& ev) { gadgetEvent(ev.gadget, ev.type); }},
    {plat::EventMenu, [](int, const plat::Event& ev) { HauptMenueAuswertenPr(ev.gadget); }},
    {plat::EventCloseWindow, [](int, const plat::Event& ev) { windowCloseEvent(ev.window); }},
    // Timer n of the main window puts the focus on controller n's speed track bar.
    {plat::EventTimer,
     [](int, const plat::Event& ev) {
         if (ev.window != kHauptFenster) return;
         plat::setActiveGadget(kReglerGadgetBasis + kReglerGadgetsJeRegler * ev.gadget + 3);
         plat::removeWindowTimer(kHauptFenster, ev.gadget);
     }},
    // Only controllers 1..10 are keypad choices: other numbers are other keypad commands (27
    // would switch the track power merely by focusing a window).
    {plat::EventActivateWindow,
     [](int, const plat::Event& ev) {
         const int regler = ev.window - kReglerFensterBasis;
         if (regler >= 1 && regler <= 10 && TastaturAktiv == 1 && TastaturModus == 1)
             TastaturKommandoPr(regler);
     }},
    {plat::EventKey,
     [](int, const plat::Event& ev) {
         const int key = static_cast<int>(ev.wParam);
         if (ev.type == plat::WmKeyUp && key == VkReturn)
             returnReleased();
         else if (ev.type == plat::WmKeyDown && key == VkEscape && ev.window == kEinstellungenFenster)
             EinstellungenUebernehmenPr(0);  // the settings window closes without taking them
         else if (ev.type == plat::WmKeyDown && (ev.lParam & plat::ModControl) != 0)
             dispatch::run(kCtrlKeys, key);
         else if (ev.type == plat::WmKeyDown)
             plainKey(key);
     }},
    // Mouse buttons on a controller window go to its handler; elsewhere (and the wheel) nothing.
    {plat::EventMouse,
     [](int, const plat::Event& ev) {
         controllerMouseButton(ev.window, ev.type, static_cast<int>(ev.lParam & 0xFFFF),
                               static_cast<int>((ev.lParam >> 16) & 0xFFFF));
     }},
    {plat::EventMessage,
     [](int, const plat::Event& ev) {
         if (ev.type == plat::WmFensterMeldung) handleWindowMessage(static_cast<int>(ev.lParam), ev.wParam);
         if (ev.type == plat::WmInput) TastaturHidAuswertenPr(ev.lParam);  // a keypad report
     }},
    {plat::EventStatusBar,
     [](int, const plat::Event& ev) {
         if (ev.type == plat::WmLButtonDown) statusBarClick(static_cast<int>(ev.lParam & 0xFFFF));
     }},
};
static_assert(dispatch::ordered(kEventHandlers));

}  // namespace

int comboRoute() {
    const std::string text = plat::gadgetText(kFahrstrassenCombo);
    const int64_t route = plat::parseIntPrefix(text.substr(0, 3));
    return route >= 0 && route <= kMaxRoute ? static_cast<int>(route) : 0;  // "-12" is no route
}

void HauptFensterCallbackPr(int window, int message, int64_t wParam, int64_t lParam) {
    if (message == plat::WmSize) {
        const int width = static_cast<int>(lParam & 0xFFFF);
        const int height = static_cast<int>((lParam >> 16) & 0xFFFF);
        if (window == kHauptFenster) {
            // Between the toolbar and the status bar, whatever heights they have here.
            plat::resizeGadget(kGleisbildScroll, 0, plat::toolBarHeight(kToolbar) - 1, width,
                               std::max(20, height - (plat::toolBarHeight(kToolbar) - 1) -
                                                plat::statusBarHeight(kStatusLeiste)));
            return;
        }
        for (const ListWindow& f : kListWindows) {
            if (f.fenster != window) continue;
            if (f.breite > 0 && width != f.breite) plat::resizeWindow(window, f.breite, -1);
            plat::resizeGadget(f.liste, 2, f.y, (f.breite > 0 ? f.breite : width) - 4, height - f.y - 2);
        }
        return;
    }
    if (message != plat::WmCommand) return;
    const int code = static_cast<int>((wParam >> 16) & 0xFFFF);
    const int gadget = static_cast<int>(lParam);
    if (gadget == kFahrplanSprungCombo && plat::gadgetExists(kFahrplanSprungCombo)) {
        if (code == plat::CbnKillFocus) FahrplanSprungFokus = false;
        if (code == plat::CbnSetFocus) FahrplanSprungFokus = true;
        return;
    }
    // The loco combo of controller n is gadget 650 + 34 n + 1.
    const int offset = gadget - kReglerGadgetBasis;
    if (offset > 0 && offset % kReglerGadgetsJeRegler == 1) {
        const int n = offset / kReglerGadgetsJeRegler;
        if (n < 1 || n > kControllerCount) return;
        if (code == plat::CbnKillFocus && !controllerWindowsRebuilding()) takeTypedControllerLoco(n);
        if (code == plat::CbnSelChange && n == TastaturRegler && n <= 10 && plat::gadgetExists(gadget)) {
            AnsageWert = gadget;
            AnsageArt = 4;
            AnsageAnfrage = 1;
        }
    }
}

int mainLoopStep(int waitMs) {
    takeWaitingCommands();
    redrawFromBusImageWhenDue();
    checkServerEditionEnded();
    if (GleisbildVomServerHolen.load()) {
        // The user agreed at log-in: asked for as the menu does, so the server announces the
        // file under its own name and the download takes the announced road. The worker sends
        // the request in queue order, after the start-up's ready message.
        GleisbildVomServerHolen = 0;
        queueCommand(kCommandServerLayoutRequest);
    }
    if (FahrplanNachladen.load()) {
        takeServerTimetableName();
        reloadTimetable();
        FahrplanNachladen = false;
    }

    const int kind = plat::waitWindowEvent(waitMs);
    const plat::Event ev = plat::currentEvent();
    controllerEventEndsPass = false;
    dispatch::run(kEventHandlers, kind, ev);
    // A dropped controller speed input ends the pass before its end-of-pass steps.
    if (controllerEventEndsPass) {
        views::refreshViews();
        return kind;
    }

    std::vector<BusMonitorDaten> changes;
    if (takeBusMonitorEntries(changes))
        for (const BusMonitorDaten& c : changes) BusMonitorWertZeichnenPr(c.bus, c.adresse, c.wert);
    if (plat::windowExists(kBusMonitorFenster) && !Stoppflag.load()) BusMonitorZelleAuffrischenPr();
    // The one point where every open view follows its data (see shell.h).
    views::refreshViews();
    return kind;
}
