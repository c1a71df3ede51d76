// One choice of the main window: a menu item, a toolbar button, a status-bar popup item or a
// keyboard shortcut, all in one number space.
#include "common/dispatch.h"
#include "common/language.h"
#include "common/message_log.h"
#include "common/settings_window.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/interlocking/interlocking_block_dialogs.h"
#include "desk/interlocking/interlocking_routes.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/handhelds.h"
#include "desk/locos/loco_list.h"
#include "desk/locos/multiple_traction.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "desk/timetable/sequence_windows.h"
#include "desk/timetable/timetable_loading.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/auxiliary_windows.h"
#include "desk/windows/bit_setter.h"
#include "desk/windows/bus_monitor.h"
#include "desk/windows/clocks.h"
#include "desk/windows/object_protocol.h"
#include "desk/worker/track_power.h"
#include "layout/pages.h"
#include "layout/tables.h"
#include "platform/gui.h"

namespace {

// Message A: with the timetable running, asks whether to go on. True = go on.
bool confirmWhileTimetableRuns() {
    if (!toolbarButtonDown(kKnopfFahrplan)) return true;
    return plat::messageRequester(languageFileText(521), languageFileText(629) + "        ",
                                  plat::MbYesNo | plat::MbIconError | plat::MbDefButton2) == plat::IdYes;
}

// Items 67..72 switch a whole group of turnouts or signals (worker commands 13..18), after a
// question; with the timetable running, message A comes first, and declining it is the result.
void switchGroup(int item, int& result) {
    if (!confirmWhileTimetableRuns()) {
        result = plat::IdNo;
        return;
    }
    const int n = item - kMenueGruppeErste;
    if (plat::messageRequester(menueText(826 + n), languageFileText(522 + n), plat::MbYesNo) == plat::IdYes)
        queueCommand(AuftragWeichenGruppeGerade + n);
}

void toggleTrace() {
    if (traceActive.exchange(!traceActive.load())) {
        plat::setMenuItemState(kHauptMenue, kMenueTrace, false);
        plat::setMenuItemText(kHauptMenue, kMenueTrace, menueText(818));
        queueCommand(AuftragTraceAus);
    } else {
        plat::setMenuItemState(kHauptMenue, kMenueTrace, true);
        plat::setMenuItemText(kHauptMenue, kMenueTrace, menueText(819));
        // The trace head names the layout; its file name is the window thread's.
        queueCommand(AuftragTraceEin, 0, 0, 0, 0, 0, 0, GleisbildDateiName, FahrplanDateiName);
    }
}

// Layout, timetable or loco database from the server, while connected (else the word says why).
void fetchServerFile(int item, int&) {
    if (!refusedWithoutLink(messageText(485))) ServerDateiAnfordernPr(item, 1);
}

// The settings window, showing tab `tab` of its panel.
// The settings window on one tab (0-based): opened when it is closed; an open one is brought up
// on that tab rather than closed, as the status bar's popup asks to see the tab.
void openSettingsTab(int tab) {
    if (!plat::windowExists(kEinstellungenFenster)) SchnittstellenFensterPr(kHauptFenster);
    if (!plat::gadgetExists(kEinstellungenPanel)) return;
    plat::setGadgetState(kEinstellungenPanel, tab);
    plat::activateWindow(kEinstellungenFenster);
}

constexpr int kSettingsTabPorts = 6, kSettingsTabNetwork = 8;

// A handler leaves the result at 0 unless the user declined a question: then it is that answer.
using MenueHandler = void (*)(int item, int& result);
constexpr dispatch::Row<MenueHandler> kMenue[] = {
    {kMenueGleisbildLaden, [](int, int&) { GleisbildLadenPr(""); }},
    {kMenueFahrplanLaden, [](int, int&) { FahrplanLadenPr(""); }},
    {kKnopfZentrale,
     [](int, int&) {
         if (trackPowerSwitchRefused()) return;
         updateTrackPowerPicture();
         queueCommand(AuftragZentrale);
     }},
    {kKnopfReglerOeffnen, [](int, int&) { ReglerFensterOeffnenPr(0, 1); }},
    {kKnopfFahrplan,
     [](int, int&) {
         if (!timetableSwitchRefused()) requestTimetableSwitch(1, 1);
     }},
    {kKnopfFahrplanNeu,
     [](int, int&) {
         if (!timetableSwitchRefused()) requestTimetableSwitch(0, 1);
     }},
    {kKnopfSteller, [](int, int&) { StellerFensterPr(); }},
    {kKnopfSignalAutomatik,
     [](int, int&) {
         // The switch is told to the server: without the link it stays as it was.
         if (switchingNeedsServerFor(messageText(117))) {
             pressToolbarButton(kKnopfSignalAutomatik, signalsFollowBlocksOn.load());
             return;
         }
         signalsFollowBlocksOn = toolbarButtonDown(kKnopfSignalAutomatik);
         queueCommand(AuftragSignalAutomatik);
     }},
    {kMenueEinstellungen, [](int, int&) { SchnittstellenFensterPr(kHauptFenster); }},
    {kKnopfStopp,
     [](int, int&) {
         if (refusedWithoutLink(messageText(129))) return;
         pressToolbarButton(kKnopfZentrale, false);
         pressToolbarButton(kKnopfFahrplan, false);
         ZentraleEinAusPr(1);
         requestTimetableSwitch(1, 1);
     }},
    {kMenueSpracheErste, kMenueSpracheLetzte,
     [](int item, int&) {
         const int language = item - kMenueSpracheErste + 1;
         if (language != Sprache && languageInstalled(language))
             SpracheWechselnPr(static_cast<int8_t>(language), 1);
     }},
    {kKnopfFahrplanFenster, [](int, int&) { FahrplanFensterOeffnenPr(); }},
    {kKnopfAdressListe, [](int, int&) { AdressListeFensterPr(); }},
    {kKnopfFahrstrasse, [](int, int&) { FahrstrasseFensterPr(); }},
    {kKnopfSequenzenAktiv, [](int, int&) { SequenzenAktivFensterPr(); }},
    {kKnopfClientListe, [](int, int&) { ClientListeFensterPr(); }},
    {kKnopfMeldung, [](int, int&) { MeldungFensterPr(); }},
    {kKnopfBusListe, [](int, int&) { BusListeFensterPr(); }},
    {kKnopfBusMonitor, [](int, int&) { BusMonitorFensterPr(); }},
    {kKnopfDoppeltraktion, [](int, int&) { DoppeltraktionFensterPr(); }},
    {kMenueGruppeErste, kMenueGruppeLetzte, switchGroup},
    {kMenueTimerTasten, [](int, int&) { TimerTastenFensterPr(); }},
    {kMenueFlaggen, [](int, int&) { FlaggenFensterPr(); }},
    {kKnopfBlock, [](int, int&) { BlockFensterPr(1); }},
    {kKnopfFahrstrassenAbbrechen,
     [](int, int&) {
         if (plat::messageRequester(languageFileText(238), languageFileText(239),
                                    plat::MbYesNo | plat::MbIconQuestion) == plat::IdYes)
             queueCommand(AuftragFahrstrassenAbbrechen);
     }},
    {kKnopfWrm, [](int, int&) { ToolbarWrmSchalterPr(); }},
    // The buttons beside the route combo ask the server; without it they say so instead.
    {kKnopfFahrstrasseAnfordern,
     [](int, int&) {
         if (!routeRequestNeedsServer(comboRoute()))
             queueCommand(AuftragFahrstrasseAnfordernServer, comboRoute());
     }},
    {kKnopfFahrstrasseFreigeben,
     [](int, int&) {
         if (!routeRequestNeedsServer(comboRoute(), 0))
             queueCommand(AuftragFahrstrasseFreigebenServer, comboRoute());
     }},
    {kKnopfFsa, [](int, int&) { ToolbarFsaSchalterPr(); }},
    {kKnopfAnzeige, [](int, int&) { AnzeigeFensterPr(0); }},
    {kKnopfHilfe, [](int, int&) { showHelp(0); }},
    {kKnopfEnde, [](int, int&) { ProgrammEndePr(1); }},
    {kMenueAdressBeobachtung, [](int, int&) { AdressBeobachtungFensterPr(); }},
    {kMenueBelegtListe, [](int, int&) { BelegtListeFensterPr(); }},
    {kMenueTrace, [](int, int&) { toggleTrace(); }},
    {kMenueSequenzAktion, [](int, int&) { SequenzAktionFensterPr(); }},
    // Page jumps: Ctrl+0 page 20, Ctrl+1..9 pages 11..19, Alt+0 page 10, Alt+1..9 pages 1..9,
    // Shift+1..5 pages 21..25.
    {kStrgZiffer0, [](int, int&) { SeiteWechselnPr(20); }},
    {kStrgZiffer0 + 1, kStrgZiffer0 + 9, [](int item, int&) { SeiteWechselnPr(item - kStrgZiffer0 + 10); }},
    {kAltZiffer0, [](int, int&) { SeiteWechselnPr(10); }},
    {kAltZiffer0 + 1, kAltZiffer0 + 9, [](int item, int&) { SeiteWechselnPr(item - kAltZiffer0); }},
    {kShiftZiffer1, kShiftZiffer1 + 4, [](int item, int&) { SeiteWechselnPr(item - kShiftZiffer1 + 21); }},
    {kSeitenPopup + 1, kSeitenPopup + 26, [](int item, int&) { SeiteWechselnPr(item - kSeitenPopup); }},
    // The server's popup opens the network tab, the ports' popup the serial ports' tab.
    {kServerPopupErster, kServerPopupLetzter, [](int, int&) { openSettingsTab(kSettingsTabNetwork); }},
    {kPortPopupErster, kPortPopupLetzter, [](int, int&) { openSettingsTab(kSettingsTabPorts); }},
    {kKnopfUhr, [](int, int&) { UhrFensterPr(); }},
    {kMenueObjektProtokoll, [](int, int&) { ObjektProtokollFensterPr(); }},
    {kMenueGleisbildDateiErste, kMenueGleisbildDateiLetzte,
     [](int item, int&) { DateiAusListeLadenPr(plat::menuItemText(kHauptMenue, item), 1); }},
    {kMenueFahrplanDateiErste, kMenueFahrplanDateiLetzte,
     [](int item, int&) { DateiAusListeLadenPr(plat::menuItemText(kHauptMenue, item), 0); }},
    {kMenueServerEdition, [](int, int&) { startServerEdition(); }},
    {kMenueServerGleisbild, fetchServerFile},
    {kMenueServerFahrplan, fetchServerFile},
    {kMenueServerLokDb, fetchServerFile},
    {kMenueZaehler, [](int, int&) { ZaehlerFensterPr(); }},
    {kMenueLokListe, [](int, int&) { LokListeFensterPr(1); }},
    {kMenueHandreglerInfo, [](int, int&) { HandreglerInfoFensterPr(); }},
};
static_assert(dispatch::ordered(kMenue));

}  // namespace

// Items without a row (the shortcuts Return, R, X and Y among them) do nothing.
int HauptMenueAuswertenPr(int item) {
    int result = 0;
    dispatch::run(kMenue, item, result);
    return result;
}
