// The worker commands: one per cycle, run with the queue's lock held.
#include <array>

#include "desk/acceleration_ramps.h"
#include "desk/bit_setter.h"
#include "desk/bus_evaluation.h"
#include "desk/bus_monitor.h"
#include "desk/controller_commands.h"
#include "desk/controller_windows.h"
#include "desk/handhelds.h"
#include "desk/interlocking_buttons.h"
#include "desk/interlocking_routes.h"
#include "desk/interlocking_signals.h"
#include "desk/loco_assignment.h"
#include "desk/sequence_windows.h"
#include "desk/server_link.h"
#include "desk/shared/dispatch.h"
#include "desk/shared/message_log.h"
#include "desk/speed_steps.h"
#include "desk/timetable_switching.h"
#include "desk/track_power.h"
#include "desk/worker.h"
#include "layout/address_index.h"
#include "layout/draw_diagram.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

struct GroupRequest {
    int8_t inProgress = 0;
    int32_t wert = 0;
    int8_t modus = 0;
    int16_t zaehler = 0;
};
GroupRequest turnoutGroupRequest, signalGroupRequest;

// Pads with zeros to three places, so 7 reads 007 in the log messages and in the trace.
std::string threeDigits(int n) {
    return plat::zeroPad(n, 3);
}

// Two states refuse the command: a block that is not free, and a loco that has requested the
// turnout. Held Shift overrides both, but not the capacity check, which guards the table index. A
// refusal logs its reason and returns before WeicheSchaltenPr.
void switchTurnout(const AuftragDaten& a) {
    const int w = a.a1;
    if (!turnoutInCapacity(w)) return;
    const WeicheDaten& wd = WeicheTabelle[static_cast<size_t>(w)];
    // Read once while the command runs, not when it was queued, so both refusals below go by the
    // same answer.
    const bool uebersteuert = shiftHeld();
    const int block = wd.block;
    // A block number outside the capacity counts as no block: the turnout is then not refused on
    // that ground, and BlockTabelle is not indexed with it.
    if (blockInCapacity(block) && BlockTabelle[static_cast<size_t>(block)].zustand != BlockZustandFrei &&
        !uebersteuert) {
        ProtokollMeldungPr(languageText(573) + threeDigits(block) + languageText(574) + languageText(577));
        return;
    }
    if (!wd.anforderndeLok.empty() && !uebersteuert) {
        ProtokollMeldungPr(languageText(575) + threeDigits(w) + languageText(576) + wd.anforderndeLok +
                           languageText(577));
        return;
    }
    WeicheSchaltenPr(w, a.a2, a.a3);
}

// Unlike a turnout, a signal is not tested against a block; only a requesting loco refuses it, and
// held Shift overrides that. The refusal comes before the aspect is stored, so a refused click
// leaves bild as it was.
void switchSignal(const AuftragDaten& a) {
    const int s = a.a1;
    if (!signalInCapacity(s)) return;
    const SignalDaten& sd = SignalTabelle[static_cast<size_t>(s)];
    if (!sd.anforderndeLok.empty() && !shiftHeld()) {
        ProtokollMeldungPr(languageText(605) + threeDigits(s) + languageText(576) + sd.anforderndeLok +
                           languageText(577));
        return;
    }
    // A click hands its aspect over in a5 (a6 = 1); it becomes the signal's only now.
    if (a.a6 == 1) SignalTabelle[static_cast<size_t>(s)].bild = static_cast<int8_t>(a.a5);
    // The call is given no aspect, only the signal's number and a2, so an aspect from a click has
    // to be in the table before this point.
    SignalSchaltenPr(s, a.a2);
}

// A value outside the limits is dropped without a log message: a2 = 128 or a3 = 256 ends here,
// before anything is sent or stored.
void sendBusValue(const AuftragDaten& a) {
    // Values from a state file or a click: only real buses, addresses and bytes.
    if (!busAddressValid(a.a1, a.a2) || a.a2 > 127 || a.a3 < 0 || a.a3 > 255) return;
    serverSend(proto::busData(a.a1, a.a2, a.a3));  // goes out whenever a connection is held
    // Runs whether or not a connection is held, so the desk's own bus value and the monitor follow
    // the command offline too.
    setBusByte(a.a1, a.a2, a.a3);
    BusMonitorEintragenPr(a.a1, a.a2, a.a3);
}

// The command carries no target state. The new one comes from the table, so two of these commands
// in a row bring the LED back to where it was.
void switchLed(const AuftragDaten& a) {
    const int l = a.a1;
    if (!ledInCapacity(l)) return;
    LedDaten& ld = LedTabelle[static_cast<size_t>(l)];
    // Flipped before drawing and switching, because the code chosen below depends on the new
    // state: from 0 it becomes 1 and 99 is passed, from any other value it becomes 0 and 98 is
    // passed.
    ld.zustand = ld.zustand ? 0 : 1;
    LedZeichnenPr(l, 1, 1);
    LedSchaltenPr(l, ld.zustand ? 99 : 98, a.a3);
}

void reportServerReady() {
    if (!ServerVerbindung.isOpen()) return;
    serverSend(proto::yRequest(request::Bereit));
    // Holds up the calling thread for 20 ms, but only after a request was handed over; with the
    // link closed the function has already returned.
    plat::sleepMs(20);
}

// With a1 = 0 a successful load is reported to the server and the main window, and the name is
// used up. With a1 = 1 the file is only received and the name stays. Other values do nothing.
void loadServerFile(const AuftragDaten& a) {
    // A copy, so the name passed on stays the same even if the global one changes during the
    // transfer.
    const std::string name = ServerDateiName;
    if (a.a1 == 0) {
        if (ServerDateiEmpfangenPr(name, 0) == 1) {
            reportServerReady();
            postMainWindowMessage(FensterMeldungGleisbildGeladen, 0);
        }
        // Cleared after a failed transfer as well, so another attempt needs the name to be set
        // again.
        ServerDateiName.clear();
    } else if (a.a1 == 1) {
        ServerDateiEmpfangenPr(name, 1);
    }
}

// `gleisbild`: the layout file name the window thread gave the command.
void startTrace(const std::string& gleisbild) {
    if (!rxTrace.reopen()) return;
    rxTrace.writeLine(languageText(582) + plat::formatDate("%dd.%mm.%yyyy %hh:%ii:%ss"));
    rxTrace.writeLine(languageText(583) + "4.22");
    rxTrace.writeLine(languageText(584) + gleisbild);
    rxTrace.writeLine(languageText(585) + FahrplanDateiName);
    rxTrace.writeLine("");
    // A snapshot of the bus values at the start of the trace: buses 0 to 8, each with addresses 0
    // to 111 and a blank line after it.
    for (int bus = 0; bus < 9; ++bus) {
        std::string zeile;
        for (int adr = 0; adr < 112; ++adr) {
            zeile +=
                threeDigits(adr) + ": " + plat::binary8(static_cast<unsigned>(busByte(bus, adr))) + "     ";
            // Five addresses make a line, so lines end after addresses 4, 9, 14 and so on up to
            // 109.
            if (adr % 5 == 4) {
                rxTrace.writeLine(zeile);
                zeile.clear();
            }
        }
        // 112 addresses fill 22 lines of five and leave two over; without this, addresses 110 and
        // 111 would be missing.
        if (!zeile.empty()) rxTrace.writeLine(zeile);
        rxTrace.writeLine("");
    }
    // Set last, so code that goes by the switch finds the file open and the header and snapshot
    // already written.
    traceSwitch = true;
}

// Does nothing while no trace is running, so a repeated stop logs no second message.
void stopTrace() {
    if (!traceSwitch) return;
    ProtokollMeldungPr(languageText(580) + plat::currentFolder() + languageText(581));
    // Switched off before the file is closed, the reverse of the order in startTrace.
    traceSwitch = false;
    rxTrace.close();
}

using CommandHandler = void (*)(const AuftragDaten& a);
// A row holds one code, or the first and last code of a range, and then its handler. Handlers are
// plain function pointers, so a lambda here cannot capture anything; what it needs must come from
// the command or from globals.
constexpr dispatch::Row<CommandHandler> kCommandHandlers[] = {
    {AuftragMeldung, [](const AuftragDaten& a) { ProtokollMeldungPr(a.t2); }},
    {AuftragBusDatenSenden, sendBusValue},
    {AuftragTaster, [](const AuftragDaten& a) { TasterSetzenPr(a.a1, a.a2, a.a3, 1); }},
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
    {AuftragFahrstrassenAbbrechen, [](const AuftragDaten&) { FahrstrassenAbbrechenPr(); }},
    {AuftragFahrstrasseFreigebenServer,
     [](const AuftragDaten& a) { ServerZustandMeldenPr(code::Fahrstrasse, 0, 0, a.a1, 0); }},
    {AuftragFahrstrasseAnfordernServer,
     [](const AuftragDaten& a) { ServerZustandMeldenPr(code::Fahrstrasse, 1, 0, a.a1, 0); }},
    {AuftragFahrstrasse,
     [](const AuftragDaten& a) {
         // Route numbers start at 1; 0 or a number above kMaxRoute is dropped silently.
         if (a.a1 >= 1 && a.a1 <= kMaxRoute) FahrstrasseAktivierenPr(a.a1, a.a2, a.a3, a.a4, a.t1, 0, 0);
     }},
    {AuftragFahrstrasseMitLok,
     [](const AuftragDaten& a) {
         if (a.a1 < 1 || a.a1 > kMaxRoute) return;
         // Set before the activation so that it is already in the table when the route is
         // processed. The range check above also protects this write.
         FahrstrasseTabelle[static_cast<size_t>(a.a1)].autofahrtFlag = 1;
         FahrstrasseAktivierenPr(a.a1, 1, 0, 1, a.t2, 1, 0);
     }},
    {AuftragRegler, [](const AuftragDaten& a) { ReglerKommandoPr(a.a1, a.a2, a.a3); }},
    {AuftragReglerRampeAbbrechen, [](const AuftragDaten& a) { ReglerBeschleunigungAbbrechenPr(a.a1); }},
    {AuftragReglerStopp, [](const AuftragDaten& a) { ReglerBeschleunigungSetzenPr(a.a1, 0); }},
    {AuftragReglerLok, [](const AuftragDaten& a) { ReglerLokZuweisenPr(a.a1); }},
    {AuftragReglerFreigeben, [](const AuftragDaten& a) { ReglerFreigebenPr(a.a1, 1); }},
    {AuftragStellerBit, [](const AuftragDaten& a) { StellerBitSendenPr(a.a1, a.a2); }},
    {AuftragStellerZeile, [](const AuftragDaten& a) { StellerZeileLoeschenPr(a.a1); }},
    {AuftragStellerAktiv, [](const AuftragDaten& a) { StellerAktivPr(a.a1); }},
    {AuftragLokSound, [](const AuftragDaten& a) { playControllerSound(a.a1); }},
    {AuftragBusMonitorBus,
     [](const AuftragDaten& a) {
         if (a.a1 < 0 || a.a1 >= kBuses) return;
         // Checked before the narrowing to int8_t and stored before the redraw, which is given no
         // bus number.
         busMonitorBus = static_cast<int8_t>(a.a1);
         BusMonitorZeichnenPr();
     }},
    {AuftragAdressEintragHinzufuegen,
     [](const AuftragDaten& a) { AdressEintragHinzufuegenPr(a.a1, a.a2, a.a3, a.a4, a.a5); }},
    {AuftragAdressEintragEntfernen,
     [](const AuftragDaten& a) { AdressEintragEntfernenPr(a.a1, a.a2, a.a3, a.a4, a.a5); }},
    {AuftragAdressListe, [](const AuftragDaten& a) { AdressListeErstellenPr(a.a1, a.a2); }},
    {AuftragTraceEin, [](const AuftragDaten& a) { startTrace(a.t1); }},
    {AuftragTraceAus, [](const AuftragDaten&) { stopTrace(); }},
    {AuftragSequenzenAktiv, [](const AuftragDaten&) { takeOverRunnableSequences(); }},
    {AuftragSequenzSprung,
     [](const AuftragDaten& a) {
         // The table index is in a2 and the next action in a1. Only the index is checked; the
         // action is stored as 16 bits.
         if (a.a2 >= 0 && a.a2 < kSequenceTableSize)
             SequenzTabelle[static_cast<size_t>(a.a2)].naechsteAktion = int16_t(a.a1);
     }},
    {AuftragReglerOption1, AuftragReglerOption3,
     [](const AuftragDaten& a) { controllerOption(a.code - 49, a.a1, a.a2); }},
    {AuftragReglerTacho1, AuftragReglerTacho2,
     [](const AuftragDaten& a) { TachoZeichnenPr(a.a2, 650 + 34 * a.a2, 1); }},
    {AuftragReglerZielstufe, [](const AuftragDaten& a) { setRunningRampDelay(a.a2, a.a1); }},
    {AuftragReglerEingabe, [](const AuftragDaten& a) { ReglerFahrstufeEingabePr(a.a1, a.a2, a.a3, a.a4); }},
    {AuftragClientMarkieren, [](const AuftragDaten& a) { ClientMarkierenPr(a.a1, a.t2); }},
    {AuftragZentraleEinstellen, [](const AuftragDaten&) { ZentraleEinstellenPr(); }},
    {AuftragServerDateiLaden, loadServerFile},
    {AuftragClientsInformieren, [](const AuftragDaten&) {}},  // no client list in the desk
    {AuftragServerBereit, [](const AuftragDaten&) { reportServerReady(); }},
    {AuftragLokDbAnfordern, [](const AuftragDaten&) { requestServerFile(652, 1, false); }},
    {kCommandTurnoutLog, [](const AuftragDaten& a) { WeicheProtokollPr(a.a1, std::string()); }},
    {kCommandTurntableButton, [](const AuftragDaten& a) { turntableButton(a.a1, a.a2 != 0); }},
    {kCommandSignalLog, [](const AuftragDaten& a) { SignalProtokollPr(a.a1); }},
};
// A new row has to go in at the place of its code; out of order, the build stops here.
static_assert(dispatch::ordered(kCommandHandlers));

}  // namespace

// Commands of parts not built yet, and unknown codes, are removed without effect.
void runCommand(const AuftragDaten& a) {
    // The handler gets the whole command, so one that serves a range can tell its codes apart by
    // a.code.
    if (const auto* row = dispatch::find(kCommandHandlers, a.code)) row->handler(a);
}
