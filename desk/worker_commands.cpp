// The worker commands: one per cycle, run with the queue's lock held.
#include <array>

#include "desk/acceleration_ramps.h"
#include "desk/bus_evaluation.h"
#include "desk/controller_commands.h"
#include "desk/interlocking_buttons.h"
#include "desk/interlocking_routes.h"
#include "desk/interlocking_signals.h"
#include "desk/server_link.h"
#include "desk/shared/dispatch.h"
#include "desk/shared/message_log.h"
#include "desk/timetable_switching.h"
#include "desk/track_power.h"
#include "desk/worker.h"
#include "layout/address_index.h"
#include "layout/draw_diagram.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

struct GruppenAnforderung {
    int8_t gestartet = 0;
    int32_t wert = 0;
    int8_t modus = 0;
    int16_t zaehler = 0;
};
GruppenAnforderung weichenGruppe, signalGruppe;

std::string drei(int n) {
    return plat::zeroPad(n, 3);
}

void weicheUmschalten(const AuftragDaten& a) {
    const int w = a.a1;
    if (!turnoutInCapacity(w)) return;
    const WeicheDaten& wd = WeicheTabelle[static_cast<size_t>(w)];
    const bool uebersteuert = shiftHeld();
    const int block = wd.block;
    if (blockInCapacity(block) && BlockTabelle[static_cast<size_t>(block)].zustand != BlockZustandFrei &&
        !uebersteuert) {
        ProtokollMeldungPr(languageText(573) + drei(block) + languageText(574) + languageText(577));
        return;
    }
    if (!wd.anforderndeLok.empty() && !uebersteuert) {
        ProtokollMeldungPr(languageText(575) + drei(w) + languageText(576) + wd.anforderndeLok +
                           languageText(577));
        return;
    }
    WeicheSchaltenPr(w, a.a2, a.a3);
}

void signalSchalten(const AuftragDaten& a) {
    const int s = a.a1;
    if (!signalInCapacity(s)) return;
    const SignalDaten& sd = SignalTabelle[static_cast<size_t>(s)];
    if (!sd.anforderndeLok.empty() && !shiftHeld()) {
        ProtokollMeldungPr(languageText(605) + drei(s) + languageText(576) + sd.anforderndeLok +
                           languageText(577));
        return;
    }
    SignalSchaltenPr(s, a.a2);
}

void busDatenSenden(const AuftragDaten& a) {
    // Values from a state file or a click: only real buses, addresses and bytes.
    if (!busAdresseGueltig(a.a1, a.a2) || a.a2 > 127 || a.a3 < 0 || a.a3 > 255) return;
    serverSenden(proto::busDaten(a.a1, a.a2, a.a3));  // goes out whenever a connection is held
    busWertSetzen(a.a1, a.a2, a.a3);
    BusMonitorEintragenPr(a.a1, a.a2, a.a3);
}

void ledUmschalten(const AuftragDaten& a) {
    const int l = a.a1;
    if (!ledInCapacity(l)) return;
    LedDaten& ld = LedTabelle[static_cast<size_t>(l)];
    ld.zustand = ld.zustand ? 0 : 1;
    LedZeichnenPr(l, 1, 1);
    LedSchaltenPr(l, ld.zustand ? 99 : 98, a.a3);
}

void serverBereitMelden() {
    if (!ServerVerbindung.isOpen()) return;
    serverSenden(proto::yAnfrage(anfrage::Bereit));
    plat::sleepMs(20);
}

void serverDateiLaden(const AuftragDaten& a) {
    const std::string name = ServerDateiName;
    if (a.a1 == 0) {
        if (ServerDateiEmpfangenPr(name, 0) == 1) {
            serverBereitMelden();
            postMainWindowMessage(FensterMeldungGleisbildGeladen, 0);
        }
        ServerDateiName.clear();
    } else if (a.a1 == 1) {
        ServerDateiEmpfangenPr(name, 1);
    }
}

// `gleisbild`: the layout file name the window thread gave the command.
void traceEinschalten(const std::string& gleisbild) {
    if (!RxTraceDatei.oeffnen()) return;
    RxTraceDatei.zeile(languageText(582) + plat::formatDate("%dd.%mm.%yyyy %hh:%ii:%ss"));
    RxTraceDatei.zeile(languageText(583) + "4.22");
    RxTraceDatei.zeile(languageText(584) + gleisbild);
    RxTraceDatei.zeile(languageText(585) + FahrplanDateiName);
    RxTraceDatei.zeile("");
    for (int bus = 0; bus < 9; ++bus) {
        std::string zeile;
        for (int adr = 0; adr < 112; ++adr) {
            zeile += drei(adr) + ": " + plat::binary8(static_cast<unsigned>(busWert(bus, adr))) + "     ";
            if (adr % 5 == 4) {
                RxTraceDatei.zeile(zeile);
                zeile.clear();
            }
        }
        if (!zeile.empty()) RxTraceDatei.zeile(zeile);
        RxTraceDatei.zeile("");
    }
    TraceSchalter = true;
}

void traceAusschalten() {
    if (!TraceSchalter) return;
    ProtokollMeldungPr(languageText(580) + plat::currentFolder() + languageText(581));
    TraceSchalter = false;
    RxTraceDatei.schliessen();
}

using AuftragHandler = void (*)(const AuftragDaten& a);
constexpr dispatch::Row<AuftragHandler> kAuftraege[] = {
    {AuftragMeldung, [](const AuftragDaten& a) { ProtokollMeldungPr(a.t2); }},
    {AuftragBusDatenSenden, busDatenSenden},
    {AuftragTaster, [](const AuftragDaten& a) { TasterSetzenPr(a.a1, a.a2, a.a3, 1); }},
    {AuftragWeiche, weicheUmschalten},
    {AuftragSignal, signalSchalten},
    {AuftragLed, ledUmschalten},
    {AuftragFahrplanSchalten, [](const AuftragDaten&) { FahrplanSchaltenPr(1, 1); }},
    {AuftragZentrale, [](const AuftragDaten&) { ZentraleEinAusPr(1); }},
    {AuftragSignalAutomatik, [](const AuftragDaten&) { SignalAutomatikMeldenPr(1); }},
    {AuftragBusMonitorOffen, AuftragBusMonitorZu, [](const AuftragDaten&) {}},  // the monitor reads the image
    {AuftragWeichenGruppeGerade, AuftragWeichenGruppeUmschalten,
     [](const AuftragDaten& a) {
         weichenGruppe = {1, 0, static_cast<int8_t>(a.code - AuftragWeichenGruppeGerade), 0};
     }},
    {AuftragSignalGruppeHalt, AuftragSignalGruppeUmschalten,
     [](const AuftragDaten& a) {
         signalGruppe = {1, 0, static_cast<int8_t>(a.code - AuftragSignalGruppeHalt), 0};
     }},
    {AuftragFahrstrassenAbbrechen, [](const AuftragDaten&) { FahrstrassenAbbrechenPr(); }},
    {AuftragFahrstrasseFreigebenServer,
     [](const AuftragDaten& a) { ServerZustandMeldenPr(code::Fahrstrasse, 0, 0, a.a1, 0); }},
    {AuftragFahrstrasseAnfordernServer,
     [](const AuftragDaten& a) { ServerZustandMeldenPr(code::Fahrstrasse, 1, 0, a.a1, 0); }},
    {AuftragFahrstrasse,
     [](const AuftragDaten& a) {
         if (a.a1 >= 1 && a.a1 <= kFahrstrasseMax)
             FahrstrasseAktivierenPr(a.a1, a.a2, a.a3, a.a4, a.t1, 0, 0);
     }},
    {AuftragFahrstrasseMitLok,
     [](const AuftragDaten& a) {
         if (a.a1 >= 1 && a.a1 <= kFahrstrasseMax) FahrstrasseAktivierenPr(a.a1, 1, 0, 1, a.t2, 1, 0);
     }},
    {AuftragRegler, [](const AuftragDaten& a) { ReglerKommandoPr(a.a1, a.a2, a.a3); }},
    {AuftragReglerStopp, [](const AuftragDaten& a) { ReglerBeschleunigungSetzenPr(a.a1, 0); }},
    {AuftragAdressEintragHinzufuegen,
     [](const AuftragDaten& a) { AdressEintragHinzufuegenPr(a.a1, a.a2, a.a3, a.a4, a.a5); }},
    {AuftragAdressEintragEntfernen,
     [](const AuftragDaten& a) { AdressEintragEntfernenPr(a.a1, a.a2, a.a3, a.a4, a.a5); }},
    {AuftragAdressListe, [](const AuftragDaten& a) { AdressListeErstellenPr(a.a1, a.a2); }},
    {AuftragTraceEin, [](const AuftragDaten& a) { traceEinschalten(a.t1); }},
    {AuftragTraceAus, [](const AuftragDaten&) { traceAusschalten(); }},
    {AuftragServerDateiLaden, serverDateiLaden},
    {AuftragClientsInformieren, [](const AuftragDaten&) {}},  // no client list in the desk
    {AuftragServerBereit, [](const AuftragDaten&) { serverBereitMelden(); }},
    {AuftragLokDbAnfordern, [](const AuftragDaten&) { serverDateiAnfordern(652, 1, false); }},
    {kCommandTurnoutLog, [](const AuftragDaten& a) { WeicheProtokollPr(a.a1, std::string()); }},
};
static_assert(dispatch::ordered(kAuftraege));

}  // namespace

// Commands of parts not built yet, and unknown codes, are removed without effect.
void auftragAusfuehren(const AuftragDaten& a) {
    if (const auto* row = dispatch::find(kAuftraege, a.code)) row->handler(a);
}
