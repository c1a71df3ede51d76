// The worker commands: one per cycle, run with the queue's lock held.
#include <algorithm>
#include <array>

#include "common/desk_preferences.h"
#include "common/dispatch.h"
#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/interlocking/diagram_clicks.h"
#include "desk/interlocking/interlocking_block_dialogs.h"
#include "desk/interlocking/interlocking_buttons.h"
#include "desk/interlocking/interlocking_routes.h"
#include "desk/interlocking/interlocking_signals.h"
#include "desk/locos/acceleration_ramps.h"
#include "desk/locos/controller_commands.h"
#include "desk/locos/controller_events.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/handhelds.h"
#include "desk/locos/keypad.h"
#include "desk/locos/loco_assignment.h"
#include "desk/locos/speed_steps.h"
#include "desk/server/server_link.h"
#include "desk/timetable/sequence_windows.h"
#include "desk/timetable/timetable_loading.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/auxiliary_windows.h"
#include "desk/windows/bit_setter.h"
#include "desk/windows/bus_monitor.h"
#include "desk/windows/clocks.h"
#include "desk/windows/object_protocol.h"
#include "desk/worker/track_power.h"
#include "layout/address_index.h"
#include "layout/draw_diagram.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "platform/text.h"

namespace {

GroupRequest turnoutGroupRequest, signalGroupRequest;
bool timetableProtocolOn = false;

void switchTurnout(const AuftragDaten& a) {
    const int w = a.a1;
    if (!turnoutInCapacity(w)) return;
    // The link lost between the click and this command: refused as the click would have been.
    if (switchingNeedsServer(203, w)) return;
    const WeicheDaten& wd = WeicheTabelle[static_cast<size_t>(w)];
    // Shift, or the keypad in its turnout mode with its shift key.
    const bool uebersteuert = shiftHeld() || (TastaturAktiv != 0 && TastaturShift != 0 && TastaturModus == 3);
    const int block = wd.block;
    if (blockInCapacity(block) && BlockTabelle[static_cast<size_t>(block)].zustand != BlockZustandFrei &&
        !uebersteuert) {
        ProtokollMeldungPr(messageText(573) + plat::threeDigits(block) + messageText(574) + messageText(577));
        return;
    }
    if (!wd.anforderndeLok.empty() && !uebersteuert) {
        ProtokollMeldungPr(messageText(575) + plat::threeDigits(w) + messageText(576) + wd.anforderndeLok +
                           messageText(577));
        return;
    }
    WeicheSchaltenPr(w, a.a2, a.a3);
    std::string nummer;
    if (ObjektProtokollAktiv && objectProtocolWatches("Weiche", w, nummer))
        ObjektProtokollZeilePr(languageText(575) +
                               plat::threeDigits(static_cast<int>(plat::parseIntPrefix(nummer))) + "  (" +
                               std::to_string(wd.bus) + ":" + plat::threeDigits(wd.adresse) + ":" +
                               std::to_string(wd.bit) + languageText(578));
}

void switchSignal(const AuftragDaten& a) {
    const int s = a.a1;
    if (!signalInCapacity(s)) return;
    if (switchingNeedsServer(205, s)) return;
    const SignalDaten& sd = SignalTabelle[static_cast<size_t>(s)];
    if (!sd.anforderndeLok.empty() && !shiftHeld()) {
        ProtokollMeldungPr(messageText(605) + plat::threeDigits(s) + messageText(576) + sd.anforderndeLok +
                           messageText(577));
        return;
    }
    // A click hands its aspect over in a5 (a6 = 1); it becomes the signal's only now.
    if (a.a6 == 1) SignalTabelle[static_cast<size_t>(s)].bild = static_cast<int8_t>(a.a5);
    SignalSchaltenPr(s, a.a2);
    std::string nummer;
    if (ObjektProtokollAktiv && objectProtocolWatches("Signal", s, nummer))
        ObjektProtokollZeilePr(
            languageText(605) + plat::threeDigits(static_cast<int>(plat::parseIntPrefix(nummer))) + "  (" +
            std::to_string(a.a3) + ":" + plat::threeDigits(a.a4) + ":" + a.t1 + languageText(579) + a.t2);
}

// A value from the bus monitor, Ctrl+H or the SX state file: through the one write path, so its
// objects follow it (the bit setter's box, a turnout, a controller's step) as they follow any
// value the desk writes.
void sendBusValue(const AuftragDaten& a) {
    // Values from a state file or a click: only real buses, addresses and bytes.
    if (!busAddressValid(a.a1, a.a2) || a.a2 > 127 || a.a3 < 0 || a.a3 > 255) return;
    if (switchingNeedsServerFor(busWriteWords(a.a1, a.a2))) return;
    writeBusLocally(a.a1, a.a2, a.a3, a.a4);
}

// A bit pressed on the bit setter, in queue order after the row's own commands: refused with a
// line while the row is off, and without the server; its box then shows the bus image's bit
// again once no press of the row waits.
void setBitSetterBit(const AuftragDaten& a) {
    if (a.a2 < 1 || a.a2 > 4) return;
    if (!bitSetterRowOn(a.a2)) {
        MeldungEinreihenPr(messageText(106) + " " + std::to_string(a.a2) + messageText(247));
        return;
    }
    if (switchingNeedsServer(106, a.a2)) return;
    StellerBitSendenPr(a.a1, a.a2, a.a3);
}

void switchLed(const AuftragDaten& a) {
    const int l = a.a1;
    if (!ledInCapacity(l)) return;
    if (switchingNeedsServer(208, l)) return;
    LedDaten& ld = LedTabelle[static_cast<size_t>(l)];
    const int8_t vorher = ld.zustand;
    ld.zustand = vorher ? 0 : 1;
    LedZeichnenPr(l, 1, 1);
    // Its byte did not reach the server: the LED shows what the server has.
    if (!switchLedBit(l, ld.zustand ? 99 : 98, a.a3)) {
        ld.zustand = vorher;
        LedZeichnenPr(l, 1, 1);
    }
}

void reportServerReady() {
    if (!ServerVerbindung.isOpen()) return;
    serverSend(proto::yRequest(request::Bereit));
    plat::sleepMs(20);
}

// t1: the file chosen in window 51 (the window thread's choice); otherwise the announced one.
void loadServerFile(const AuftragDaten& a) {
    if (!a.t1.empty()) ServerDateiName = a.t1;
    const std::string name = ServerDateiName;
    serverDownloadAnnounced = false;  // the receive step may read again after this download
    if (a.a1 == 0) {
        if (ServerDateiEmpfangenPr(name, 0) == 1) {
            reportServerReady();
            postMainWindowMessage(FensterMeldungGleisbildGeladen, LayoutReceived);
        }
        ServerDateiName.clear();
        serverFileOfferClear();
    } else if (a.a1 == 1) {
        ServerDateiEmpfangenPr(name, 1);
    }
}

std::string interfaceName(int typ) {
    switch (typ) {
        case 1:
            return languageText(586);
        case 2:
            return languageText(587);
        case 3:
            return languageText(588);
        case 4:
            return languageText(589);
        case 5:
            return "KCU";
        default:
            return {};
    }
}

std::string portStateText(int zustand) {
    return zustand >= 2 && zustand <= 5 ? languageText(598 + zustand) : std::string();
}

std::string dateTime() {
    return plat::formatDate("%dd.%mm.%yyyy %hh:%ii:%ss");
}

// `gleisbild`, `fahrplan`: the layout and timetable file names the window thread gave the command.
void startTrace(const std::string& gleisbild, const std::string& fahrplan) {
    if (!rxTrace.reopen()) return;
    rxTrace.writeLine(languageText(582) + plat::formatDate("%dd.%mm.%yyyy %hh:%ii:%ss"));
    rxTrace.writeLine(languageText(583) + "4.22");
    rxTrace.writeLine(languageText(584) + gleisbild);
    rxTrace.writeLine(languageText(585) + fahrplan);
    rxTrace.writeLine("");
    for (int bus = 0; bus < 9; ++bus) {
        const BusAssignment& z = BusZuordnungTabelle[bus];
        if (z.aktiv == 0) continue;
        const int p = z.port;
        const bool portOk = p >= 0 && p < 9;
        rxTrace.writeLine(languageText(610) + std::to_string(bus) + languageText(611) + std::to_string(p) +
                          languageText(612) + (portOk ? interfaceName(PortTabelle[p].typ) : "") +
                          languageText(613) + (portOk ? ComPortTabelle[p].baudText : "") + languageText(614) +
                          (portOk ? portStateText(PortTabelle[p].zustand) : ""));
        std::string zeile;
        for (int adr = 0; adr < 112; ++adr) {
            zeile += plat::threeDigits(adr) + ": " + plat::binary8(static_cast<unsigned>(busByte(bus, adr))) +
                     "     ";
            if (adr % 5 == 4) {
                rxTrace.writeLine(zeile);
                zeile.clear();
            }
        }
        if (!zeile.empty()) rxTrace.writeLine(zeile);
        rxTrace.writeLine("");
    }
    rxTrace.writeLine("");
    ProtokollMeldungPr(messageText(622) + plat::currentFolder() + messageText(615));
    rxTrace.writeLine("");
    rxTrace.writeLine(std::to_string(plat::systemTickCount()) + languageText(616));
    rxTrace.writeLine("");
    traceSwitch = true;
}

// The timetable protocol: on while box 98 of the timetable window is checked, as the command
// carries it from the moment of the click (a3; a closed window's command carries 0).
void timetableProtocol(const AuftragDaten& a) {
    const bool haken = a.a3 != 0;
    if (haken && timetableLog.reopen()) {
        timetableLog.writeLine(languageText(617) + dateTime());
        timetableLog.writeLine(languageText(583) + "4.22");
        timetableLog.writeLine(languageText(584) + a.t1);
        timetableLog.writeLine(languageText(585) + a.t2);
        timetableLog.writeLine("");
        ProtokollMeldungPr(messageText(618) + plat::currentFolder() + messageText(619));
        timetableProtocolOn = true;
        return;
    }
    if (!timetableProtocolOn) return;
    timetableLog.writeLine(" ");
    timetableLog.writeLine(languageText(620) + "   " + dateTime());
    ProtokollMeldungPr(messageText(618) + plat::currentFolder() + messageText(621));
    timetableProtocolOn = false;
    timetableLog.close();
}

void autoRun(const AuftragDaten& a) {
    AutofahrtDaten e;
    e.fahrstrasse = static_cast<int16_t>(a.a1);
    e.startBlock = static_cast<int16_t>(a.a2);
    e.lokName = a.t2;
    e.faellig = plat::DueTime::after(static_cast<uint64_t>(std::max<int>(0, AutofahrtWarteZeit)) * 1000);
    AutofahrtListe.push_back(e);
}

void fireTimer(const AuftragDaten& a) {
    if (a.a1 >= 1 && a.a1 < static_cast<int>(TimerTabelle.size()))
        TimerTabelle[static_cast<size_t>(a.a1)].faelligkeit =
            plat::DueTime::at(std::max<uint64_t>(plat::msLineRead(), 1000) - 1000);
}

void setFlag(const AuftragDaten& a) {
    if (a.a1 >= 0 && a.a1 < static_cast<int>(FlaggeTabelle.size()))
        FlaggeTabelle[static_cast<size_t>(a.a1)] = a.a2;
    flagCommandRun();
}

void sequenceJump(const AuftragDaten& a) {
    if (a.a2 >= 1 && a.a2 < static_cast<int>(SequenzTabelle.size()))
        SequenzTabelle[static_cast<size_t>(a.a2)].naechsteAktion = static_cast<int16_t>(a.a1);
}

void locoSound(const AuftragDaten& a) {
    const std::string name = controllerLocoName(a.a1);
    const LokDaten* found = name.empty() ? nullptr : findLoco(name, 0);
    if (!found) return;
    const std::string& datei = found->soundDatei;
    if (!datei.empty()) plat::playWav(plat::resolvePath(datei));
}

// Slot locos of the open controllers log in at the server one by one (the receive step).
void logInMultipleTraction(const AuftragDaten&) {
    refillServerLogIns(false);
}

// The box's state as the user set it (a3), whatever the window shows by now.
void controllerOption(const AuftragDaten& a) {
    controllerSetOption(a.a2, a.code - AuftragReglerOption1 + 1, a.a3 != 0 ? 1 : 0);
    ReglerFensterAnpassenPr(a.a2);
}

void stopTrace() {
    if (!traceSwitch) return;
    ProtokollMeldungPr(messageText(580) + plat::currentFolder() + messageText(581));
    traceSwitch = false;
    rxTrace.close();
}

// After a language switch, what the worker keeps showing is shown anew by the worker itself, so
// that nothing it wrote in the language before lands after it.
void showInNewLanguage() {
    drawClocksNow();
    if (plat::windowExists(kSequenzAktionFenster) && sequenceActionShown()) SequenzAktionAnzeigenPr();
    showStatusTextsAgain();
}

using CommandHandler = void (*)(const AuftragDaten& a);
constexpr dispatch::Row<CommandHandler> kCommandHandlers[] = {
    {AuftragMeldung,
     [](const AuftragDaten& a) {
         // Composed now, in the language of now.
         a.t1.empty() ? ProtokollMeldungPr(a.t2) : ProtokollMeldungPr(MessageText::unpack(a.t1));
     }},
    {AuftragBusDatenSenden, sendBusValue},
    {AuftragTaster,
     [](const AuftragDaten& a) {
         // A click's log line is written only when the switch went through.
         if (a.t1.empty() && a.t2.empty())
             TasterSetzenPr(a.a1, a.a2, a.a3, 1);
         else if (switchButtonFromClick(a.a1, a.a2, a.a3))
             a.t1.empty() ? ProtokollMeldungPr(a.t2) : ProtokollMeldungPr(MessageText::unpack(a.t1));
     }},
    {AuftragWeiche, switchTurnout},
    {AuftragSignal, switchSignal},
    {AuftragLed, switchLed},
    {AuftragFahrplanSchalten, [](const AuftragDaten&) { FahrplanSchaltenPr(1, 1); }},
    {AuftragSequenzFenster,
     [](const AuftragDaten& a) { a.a1 == 0 ? SequenzAktionAnzeigenPr() : SequenzAktionAendernPr(1); }},
    {AuftragZentrale, [](const AuftragDaten&) { ZentraleEinAusPr(1); }},
    {AuftragSignalAutomatik, [](const AuftragDaten&) { SignalAutomatikMeldenPr(1); }},
    {AuftragBusMonitorOffen, AuftragBusMonitorZu,
     [](const AuftragDaten& a) { BusMonitorSchaltenPr(a.code == AuftragBusMonitorOffen ? 1 : 0); }},
    {AuftragWeichenGruppeGerade, AuftragWeichenGruppeUmschalten,
     [](const AuftragDaten& a) {
         turnoutGroupRequest = {1, 0, static_cast<int8_t>(a.code - AuftragWeichenGruppeGerade), 0};
     }},
    {AuftragSignalGruppeHalt, AuftragSignalGruppeUmschalten,
     [](const AuftragDaten& a) {
         signalGroupRequest = {1, 0, static_cast<int8_t>(a.code - AuftragSignalGruppeHalt), 0};
     }},
    {AuftragFahrstrassenAbbrechen,
     [](const AuftragDaten&) {
         FahrstrassenAbbrechenPr();
         BlockFensterPr(3);
     }},
    {AuftragFahrstrasseFreigebenServer,
     [](const AuftragDaten& a) { ServerZustandMeldenPr(code::Fahrstrasse, 0, 0, a.a1, 0); }},
    {AuftragFahrstrasseAnfordernServer,
     [](const AuftragDaten& a) { ServerZustandMeldenPr(code::Fahrstrasse, 1, 0, a.a1, 0); }},
    {AuftragFahrstrasse,
     [](const AuftragDaten& a) {
         if (a.a1 >= 1 && a.a1 <= kMaxRoute) FahrstrasseAktivierenPr(a.a1, a.a2, a.a3, a.a4, a.t1, 0, 0);
     }},
    {AuftragFahrstrasseMitLok,
     [](const AuftragDaten& a) {
         if (a.a1 < 1 || a.a1 > kMaxRoute) return;
         FahrstrasseTabelle[static_cast<size_t>(a.a1)].autofahrtFlag = 1;
         FahrstrasseAktivierenPr(a.a1, 1, 0, 1, a.t2, 1, 0);
     }},
    {AuftragRegler, [](const AuftragDaten& a) { ReglerKommandoPr(a.a1, a.a2, a.a3); }},
    {AuftragReglerRampeAbbrechen, [](const AuftragDaten& a) { ReglerBeschleunigungAbbrechenPr(a.a1); }},
    {AuftragReglerStopp, [](const AuftragDaten& a) { ReglerBeschleunigungSetzenPr(a.a1, 0); }},
    {AuftragReglerLok, [](const AuftragDaten& a) { assignControllerLoco(a.a1, a.t1); }},
    {AuftragReglerFreigeben, [](const AuftragDaten& a) { ReglerFreigebenPr(a.a1, 1); }},
    {AuftragStellerBit, setBitSetterBit},
    {AuftragStellerZeile, [](const AuftragDaten& a) { StellerZeileLoeschenPr(a.a1, a.a2, a.a3); }},
    {AuftragStellerAktiv, [](const AuftragDaten& a) { StellerAktivPr(a.a1, a.a2, a.a3, a.a4); }},
    {AuftragLokSound, locoSound},
    {AuftragBusMonitorBus,
     [](const AuftragDaten& a) {
         if (a.a1 < 0 || a.a1 >= kBuses) return;
         // A choice made in a monitor closed since (or chosen over since) is not this monitor's.
         if (!plat::windowExists(kBusMonitorFenster) || plat::gadgetState(kBusMonitorBusErster + a.a1) == 0)
             return;
         busMonitorBus = static_cast<int8_t>(a.a1);
         BusMonitorZeichnenPr();
     }},
    {AuftragAdressEintragHinzufuegen,
     [](const AuftragDaten& a) { AdressEintragHinzufuegenPr(a.a1, a.a2, a.a3, a.a4, a.a5); }},
    {AuftragAdressEintragEntfernen,
     [](const AuftragDaten& a) { AdressEintragEntfernenPr(a.a1, a.a2, a.a3, a.a4, a.a5); }},
    // The address usage list shows the bus asked for (10: all); it follows at the next refresh.
    {AuftragAdressListe,
     [](const AuftragDaten& a) {
         if ((a.a2 >= 0 && a.a2 <= 8) || a.a2 == kAllBuses) addressListBus = a.a2;
     }},
    {AuftragTraceEin, [](const AuftragDaten& a) { startTrace(a.t1, a.t2); }},
    {AuftragTraceAus, [](const AuftragDaten&) { stopTrace(); }},
    {AuftragFahrplanProtokoll, timetableProtocol},
    {AuftragAutofahrt, autoRun},
    {AuftragSequenzenAktiv, [](const AuftragDaten& a) { takeOverRunnableSequences(a); }},
    {AuftragTimerAusloesen, fireTimer},
    {AuftragFlaggeSetzen, setFlag},
    {AuftragSequenzSprung, sequenceJump},
    {AuftragLokLaufzeit, [](const AuftragDaten& a) { fillRunningTimes(a.a1); }},
    {AuftragReglerOption1, AuftragReglerOption3, controllerOption},
    {AuftragReglerTacho1, AuftragReglerTacho2, [](const AuftragDaten& a) { TachoZeichnenPr(a.a2, a.a1, 1); }},
    {AuftragReglerZielstufe, [](const AuftragDaten& a) { setRunningRampDelay(a.a2, a.a1); }},
    {AuftragReglerEingabe,
     [](const AuftragDaten& a) { ReglerFahrstufeEingabePr(a.a1, a.a2, a.a3, a.a4, a.a5); }},
    {AuftragClientMarkieren, [](const AuftragDaten& a) { ClientMarkierenPr(a.a1, a.t2); }},
    {AuftragZentraleEinstellen, [](const AuftragDaten&) { ZentraleEinstellenPr(); }},
    {AuftragServerDateiLaden, loadServerFile},
    {AuftragClientsInformieren, [](const AuftragDaten&) {}},  // no client list in the desk
    {AuftragServerBereit, [](const AuftragDaten&) { reportServerReady(); }},
    {AuftragDoppeltraktionAnmelden, logInMultipleTraction},
    {AuftragLokDbAnfordern, [](const AuftragDaten&) { requestServerFile(652, 1, false); }},
    {AuftragReglerFarben, [](const AuftragDaten& a) { controllerTextColours(a.a1); }},
    {kCommandTurnoutLog, [](const AuftragDaten& a) { WeicheProtokollPr(a.a1, MessageText()); }},
    {kCommandTurntableButton, [](const AuftragDaten& a) { turntableButton(a.a1, a.a2 != 0); }},
    {kCommandSignalLog, [](const AuftragDaten& a) { SignalProtokollPr(a.a1); }},
    {kCommandServerLayoutRequest,
     [](const AuftragDaten&) { requestServerFile(kMenueServerGleisbild, 1, false); }},
    {kCommandTimetableSwitch, [](const AuftragDaten& a) { FahrplanSchaltenPr(a.a1, a.a2); }},
    {kCommandShowInNewLanguage, [](const AuftragDaten&) { showInNewLanguage(); }},
};
static_assert(dispatch::ordered(kCommandHandlers));

}  // namespace

GroupRequest turnoutGroupRequestNow() {
    return turnoutGroupRequest;
}

GroupRequest signalGroupRequestNow() {
    return signalGroupRequest;
}

// A code no handler serves is removed after its log line.
void runCommand(const AuftragDaten& a) {
    if (const auto* row = dispatch::find(kCommandHandlers, a.code))
        row->handler(a);
    else
        ProtokollMeldungPr("Auftrag " + std::to_string(a.code) + " unbekannt, entfernt");
}
