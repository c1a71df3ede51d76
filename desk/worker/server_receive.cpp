// The worker's receive step: at most one server message per cycle, applied by its code.
#include <algorithm>
#include <mutex>

#include "common/dispatch.h"
#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/interlocking/interlocking_buttons.h"
#include "desk/interlocking/interlocking_detectors.h"
#include "desk/interlocking/interlocking_routes.h"
#include "desk/locos/acceleration_ramps.h"
#include "desk/locos/controller_commands.h"
#include "desk/locos/controller_windows.h"
#include "desk/server/server_link.h"
#include "desk/server/server_state.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/worker/track_power.h"
#include "layout/address_index.h"
#include "layout/draw_diagram.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/text.h"

extern std::recursive_mutex serverReceiveLock;

// The command station's port state as the server last reported it ("e"); 5 = running.
std::atomic<int> ComZustandLetzter{0};

namespace {
// The first object registered on bit 0 of an address of bus 0, or null.
const AdressEintragDaten* firstObjectOn(int address) {
    AddressCell* z = addressCell(0, address, 0);
    if (z == nullptr || !z->erster || z->anzahl <= 0) return nullptr;
    return &*z->erster.it;
}

void logInvalid(const ServerPaket& p) {
    ProtokollMeldungPr(messageText(606) + std::to_string(p.code()) + messageText(607) + proto::objNr(p) +
                       messageText(608) + proto::objDo(p));
}

// ---- one handler per code; each decodes its message through the protocol's decoders

void ignore(const ServerPaket&) {}

void onBusData(const ServerPaket& p) {
    proto::BusValue w;
    proto::readBusData(p, w);
    ProtokollMeldungPr(messageText(364) + std::to_string(w.bus) + messageText(377) +
                       std::to_string(w.address) + messageText(387) +
                       plat::binary8(static_cast<unsigned>(w.value)) + " )");
    BusMonitorEintragenPr(w.bus, w.address, w.value);
    serverstate::busValue(w.bus, w.address, w.value);
    takeServerBusValue(w.bus, w.address, w.value);
}

void onTimetable(const ServerPaket& p) {
    proto::TimetableSwitch f;
    proto::timetableSwitch(p, f);
    setToolbarButton(7, f.running);
    FahrplanSchaltenPr(f.takeOver, 0);
}

void onBlock(const ServerPaket& p) {
    proto::BlockMessage m;
    proto::blockMessage(p, m);
    if (!blockInCapacity(m.block) || m.state < 0 || m.state > 5) return;
    serverstate::block(m.block, m.state, &m.text);
    BlockDaten& b = BlockTabelle[static_cast<size_t>(m.block)];
    b.angezeigteLok = m.text;
    b.zustand = static_cast<int8_t>(m.state);
    int32_t farbe = 0;
    switch (m.state) {
        case 0:
            farbe = FarbTabelle[ColBlockFree];
            break;
        case 2:
            farbe = FarbTabelle[ColBlockRequested];
            break;
        case 1:
        case 3:
            farbe = FarbTabelle[ColBlockOccupied];
            break;
        default:
            farbe = 0;
            break;
    }
    BlockZeichnenPr(m.block, farbe, 1);
}

void onRoute(const ServerPaket& p) {
    proto::ObjectState o;
    proto::objectState(p, o);
    if (o.number >= 1 && o.number <= kMaxRoute)
        FahrstrasseAktivierenPr(o.number, o.state != 0 ? 1 : 0, 0, 0, "", 0, 0);
}

void onTrackPlan(const ServerPaket& p) {
    ProtokollMeldungPr(messageText(609) + proto::objNr(p) + " -> " + proto::objDo(p));
}

void onInfo(const ServerPaket&) {
    postMainWindowMessage(FensterMeldungStellwerkAnfordern, 0);
}

void onSignal(const ServerPaket& p) {
    proto::ObjectState o;
    proto::objectState(p, o);
    if (!signalInCapacity(o.number)) return;
    SignalDaten& s = SignalTabelle[static_cast<size_t>(o.number)];
    s.bildMeldeZeit.setAfter(200);
    s.bild = static_cast<int8_t>(o.state);
    serverstate::signal(o.number, s.bild);
    SignalZeichnenEinzelnPr(o.number, 1);
}

void onLed(const ServerPaket& p) {
    proto::ObjectState o;
    proto::objectState(p, o);
    if (!ledInCapacity(o.number)) return;
    LedDaten& l = LedTabelle[static_cast<size_t>(o.number)];
    l.zustand = o.state == 1 ? 1 : 0;
    l.gemeldeterZustand = l.zustand;  // the server told it: the drawing tells it nothing back
    serverstate::led(o.number, l.zustand);
    LedZeichnenPr(o.number, 1, 0);
}

void onSignalsFollowBlocks(const ServerPaket& p) {
    int v = 0;
    proto::switchValue(p, v);
    setToolbarButton(18, v);
}

void onPushButton(const ServerPaket& p) {
    proto::ObjectState o;
    proto::objectState(p, o);
    if (!buttonInCapacity(o.number)) return;
    showButtonFromServer(o.number, o.state == 0 ? 2 : (o.state == 1 ? 1 : o.state));
    serverstate::button(o.number, TasterTabelle[static_cast<size_t>(o.number)].zustand);
}

void onRefused(const ServerPaket&) {
    // Handed to the window thread: the worker does not wait for the box.
    showMessageBox(languageText(777), languageText(365) + "    ");
}

void onYText(const ServerPaket& p) {
    std::string t;
    proto::yText(p, t);  // read and dropped
}

void onTrackPower(const ServerPaket& p) {
    int v = 0;
    proto::switchValue(p, v);
    setToolbarButton(5, v);
    ZentraleEinAusPr(0);
}

void onKeepAlive(const ServerPaket& p) {
    int phase = 0;
    proto::alive(p, phase);
    ServerWachhundZeit.setAfter(static_cast<uint64_t>(std::max(0, serverTimes.watchdogAlive)));
    setStatusPicture(2, phase == 1 ? 131 : 130);
}

// Controllers with a slot loco (not SX1) whose window is open. The caller holds serverLogInLock:
// the window thread changes both under it.
template <typename F>
void forSlotControllers(F f) {
    for (int c = 1; c <= kControllerCount; ++c)
        if (controllerWindowOpen(c) && controllerDecoderKind(c) != 0) f(c);
}

void onComStatus(const ServerPaket& p) {
    proto::PortState c;
    proto::comStatus(p, c);
    static const int bilder[6] = {0, 0, 130, 132, 129, 128};
    if (c.state < 2 || c.state > 5) return;
    const int vorher = ComZustandLetzter;
    if (c.state == 3 && vorher == 5) {
        std::vector<int> lost;
        withServerLogInsLocked([&] { forSlotControllers([&](int n) { lost.push_back(n); }); });
        for (int n : lost) controllerSlotLost(n);
    }
    setStatusPicture(3, bilder[c.state]);
    setStatusText(4, "Com" + std::to_string(c.port) + " " + messageText(528 + c.state));
    if (c.state == 5 && vorher != 5)
        refillServerLogIns(true);
    else
        ComZustandLetzter = c.state;
}

void onTargetStep(const ServerPaket& p) {
    proto::LocoTargetStep m;
    proto::locoTargetStep(p, m);
    if (m.sub != 0) return;
    const AdressEintragDaten* e = firstObjectOn(m.address);
    if (e == nullptr || e->art != ObjektTypLok) return;
    for (int c = 1; c <= kControllerCount; ++c)
        if (controllerLocoAddress(c) == m.address) {
            ReglerBeschleunigungSetzenPr(c, m.targetStep);
            return;
        }
}

// Light, speed, F1-F8 and F9-F16 of slots 0..31 in their rows of SlotReglerTabelle.
void storeSlotBytes(int slot, int light, int speed, int f1, int f9) {
    if (slot < 0 || slot > 31) return;
    const int basis = slot < 16 ? 32 + slot : 112 + slot;
    SlotReglerTabelle[basis] = static_cast<uint8_t>(light);
    SlotReglerTabelle[basis + 16] = static_cast<uint8_t>(speed);
    SlotReglerTabelle[basis + 32] = static_cast<uint8_t>(f1);
    SlotReglerTabelle[basis + 48] = static_cast<uint8_t>(f9);
}

void showSlotState(int slot, int speed, int light, int f1, int f9) {
    ReglerSlotZustandPr(slot, 1, speed & 0x7F);
    ReglerSlotZustandPr(slot, 2, light & 3);
    ReglerSlotZustandPr(slot, 3, (speed >> 7) & 1);
    ReglerSlotZustandPr(slot, 4, f1);
    ReglerSlotZustandPr(slot, 5, f9);
}

void onSlotAssigned(const proto::LocoMessage& m) {
    if (m.locoIndex < 0 || m.locoIndex >= static_cast<int>(LokListe.size()) || m.controller < 1 ||
        m.controller > kControllerCount)
        return;
    // The answer counts only for the log-in it answers, which is still under way: a log-in
    // of a database before, of a loco the controller has since given up or of a controller
    // closed meanwhile was taken out of the list, and its late answer puts no loco anywhere.
    {
        std::lock_guard<std::mutex> l(serverLogInLock);
        auto it = std::find_if(ServerAnmeldeListe.begin(), ServerAnmeldeListe.end(),
                               [&](const ServerAnmeldungDaten& e) {
                                   return e.gesendet != 0 && e.regler == m.controller &&
                                          e.lokIndex == m.locoIndex && e.format == m.system;
                               });
        if (it == ServerAnmeldeListe.end()) return;
        ServerAnmeldeListe.erase(it);
    }
    const int32_t vorher = foundLocoIndex;
    foundLocoIndex = m.locoIndex;
    if (m.slot >= 0 && m.slot <= 31) {
        const LokDaten& lok = LokListe[static_cast<size_t>(m.locoIndex)];
        storeSlotBytes(m.slot, m.light, m.speed, m.f1, m.f9);
        SlotEntry& eintrag = SlotTabelle[m.slot];
        eintrag = SlotEntry{};
        eintrag.format = lok.format;
        eintrag.regler = static_cast<int16_t>(m.controller);
        controllerSlotAssigned(m.controller, m.locoIndex, m.slot, m.client, m.speed, m.light);
        int speed = m.speed;
        if (lok.format > 1 && (speed & 0x7F) > 1) speed -= 1;
        showSlotState(m.slot, speed, m.light, m.f1, m.f9);
    }
    foundLocoIndex = vorher;
}

void onSlotState(const proto::LocoMessage& m) {
    if (m.slot < 0 || m.slot > 31) return;
    int speed = m.speed;
    if (SlotTabelle[m.slot].format > 1 && (speed & 0x7F) == 127) speed &= 0x80;
    storeSlotBytes(m.slot, m.light & 3, speed & 0x7F, m.f1, m.f9);
    if (m.controller >= 1 && m.controller <= kControllerCount) controllerRefreshIn(m.controller, 100);
    showSlotState(m.slot, speed, m.light, m.f1, m.f9);
}

void onLoco(const ServerPaket& p) {
    proto::LocoMessage m;
    proto::locoMessage(p, m);
    if (m.system == 0) {
        const AdressEintragDaten* e = firstObjectOn(m.sxAddress);
        if (e == nullptr) return;
        if (e->art == ObjektTypLok) {
            const int c = e->nummer;
            if (!controllerWindowOpen(c) || controllerLocoAddress(c) == 0) return;
            setBusByte(0, m.sxAddress, m.sxByte);
            serverstate::busValue(0, m.sxAddress, m.sxByte);
            controllerHoldReports(c, 500);
            ReglerLokByteAnzeigenPr(c, m.sxAddress, 1, 1);
            return;
        }
        // For the interface port of bus 0, when one is open (never in the desk).
        BusSchreibDaten d;
        d.bus = 0;
        d.adresse = static_cast<int16_t>(m.sxAddress);
        d.wert = m.sxByte;
        queueForOpenPort(d);
        return;
    }
    if (m.system < 1 || m.system > 6) return;
    if (m.kind == locoKind::SlotAssigned) onSlotAssigned(m);
    if (m.kind == locoKind::SlotState) onSlotState(m);
    if (m.kind == locoKind::Status) {
        // The command station's status shows on the track-power button (picture and state).
        ZentraleStatus = m.statusByte;
        setToolbarButton(5, ZentraleStatus.load());
    }
}

void onDisplay(const ServerPaket& p) {
    proto::DisplayText a;
    proto::readDisplayText(p, a);
    if (!displayInCapacity(a.display)) return;
    VAnzeigeDaten& d = VAnzeigeTabelle[static_cast<size_t>(a.display)];
    d.zweiterText = a.text;  // the whole redraw and the display window show the current text
    displayTextFromServer(a.display, a.text);  // drawn, not sent back
    serverstate::displayText(a.display, a.text);
    for (int i = 0; i < d.zellenAnzahl && d.ersteZelle >= 0; ++i) {
        const int z = d.ersteZelle + i;
        if (z >= static_cast<int>(VAnzeigeZellenListe.size())) break;
        const DisplayCell& c = VAnzeigeZellenListe[static_cast<size_t>(z)];
        VAnzeigeTextZeichnenPr(a.display, 1, c.x, c.y, a.text, c.breite, c.hoehe, 5, z);
    }
}

void onSignals(const ServerPaket& p) {
    std::vector<proto::SignalAspect> v;
    proto::signalAspects(p, v);
    for (const auto& e : v) {
        if (!signalInUse(e.signal)) continue;
        SignalTabelle[static_cast<size_t>(e.signal)].bild = static_cast<int8_t>(e.aspect);
        serverstate::signal(e.signal, SignalTabelle[static_cast<size_t>(e.signal)].bild);
        SignalZeichnenEinzelnPr(e.signal, 1);
    }
}

// The reaction to each code (or range of codes) the server sends; a code outside the table,
// the fetch answers 19, "E", "U", "c" and "M" among them, is logged as invalid.
using Reaction = void (*)(const ServerPaket&);
constexpr dispatch::Row<Reaction> kReactions[] = {
    {0, ignore},
    {code::BusDaten0, code::BusDaten8, onBusData},
    {code::Fahrplan, onTimetable},
    {code::Block, onBlock},
    {code::Sequenz,
     [](const ServerPaket& p) {
         proto::SequenceReport r;
         if (proto::sequenceReport(p, r)) sequenceReported(r.sequence, r.action);
     }},
    {code::Datei, serverFileMessage},
    {code::Fahrstrasse, onRoute},
    {code::Gleisplan, onTrackPlan},
    {code::Ignored, ignore},
    {code::Info, onInfo},
    {code::Signal, onSignal},
    {code::Led, onLed},
    {code::SignalAutomatik, onSignalsFollowBlocks},
    {code::Taster, onPushButton},
    {code::Abgelehnt, onRefused},
    {code::Y, onYText},
    {code::Zentrale, onTrackPower},
    {code::Lebt, onKeepAlive},
    {code::ComStatus, onComStatus},
    {code::LokFahrstufe, onTargetStep},
    {code::Lok, onLoco},
    {code::Anzeige, onDisplay},
    {code::Signale, onSignals},
};
static_assert(dispatch::ordered(kReactions));

}  // namespace

std::vector<ServerAnmeldungDaten> ServerAnmeldeListe;
std::mutex serverLogInLock;

void clearServerLogIns() {
    std::lock_guard<std::mutex> l(serverLogInLock);
    ServerAnmeldeListe.clear();
}

namespace {
bool logInHeld(uint8_t format, int index, int c) {
    return std::any_of(ServerAnmeldeListe.begin(), ServerAnmeldeListe.end(),
                       [&](const ServerAnmeldungDaten& e) {
                           return e.format == format && e.lokIndex == index && e.regler == c;
                       });
}
}  // namespace

void logInWhileServerRuns(uint8_t format, int16_t locoIndex, int16_t controller) {
    std::lock_guard<std::mutex> l(serverLogInLock);
    if (ComZustandLetzter == 5 && !logInHeld(format, locoIndex, controller))
        ServerAnmeldeListe.push_back({0, format, locoIndex, controller});
}

void addServerLogInLocked(int c) {
    const std::string name = controllerLocoName(c);
    const int adresse = controllerLocoAddress(c);
    // A controller in its slot holds the decoder's address; one still waiting for its slot none.
    const auto lok = std::find_if(LokListe.begin(), LokListe.end(), [&](const LokDaten& l) {
        return l.name == name && (adresse == 0 || adresse == (l.format > 0 ? l.adresse2 : l.adresse));
    });
    if (lok == LokListe.end()) return;
    const int index = static_cast<int>(lok - LokListe.begin());
    if (!logInHeld(lok->format, index, c))
        ServerAnmeldeListe.push_back({0, lok->format, static_cast<int16_t>(index), static_cast<int16_t>(c)});
}

void refillServerLogIns(bool running) {
    std::lock_guard<std::mutex> l(serverLogInLock);
    // A log-in under way whose controller still asks for it keeps waiting for its answer, unless
    // the port started anew, which lost it.
    std::vector<ServerAnmeldungDaten> underWay;
    if (!running)
        for (const ServerAnmeldungDaten& e : ServerAnmeldeListe)
            if (e.gesendet != 0) underWay.push_back(e);
    ServerAnmeldeListe.clear();
    forSlotControllers(addServerLogInLocked);
    for (ServerAnmeldungDaten& e : ServerAnmeldeListe)
        for (const ServerAnmeldungDaten& w : underWay)
            if (w.format == e.format && w.lokIndex == e.lokIndex && w.regler == e.regler) e.gesendet = 1;
    if (running) ComZustandLetzter = 5;
}

void dropServerLogInsLocked(int controller) {
    ServerAnmeldeListe.erase(
        std::remove_if(ServerAnmeldeListe.begin(), ServerAnmeldeListe.end(),
                       [&](const ServerAnmeldungDaten& e) { return e.regler == controller; }),
        ServerAnmeldeListe.end());
}

// Only one log-in is under way: the next goes out once the slot assignment removed this one.
void sendNextServerLogIn() {
    // Without the link nothing would go out: the log-in waits for the next log-in to the server.
    if (!ServerVerbunden.load()) return;
    ServerAnmeldungDaten e;
    {
        std::lock_guard<std::mutex> l(serverLogInLock);
        if (ServerAnmeldeListe.empty() ||
            std::any_of(ServerAnmeldeListe.begin(), ServerAnmeldeListe.end(),
                        [](const ServerAnmeldungDaten& w) { return w.gesendet != 0; }))
            return;
        ServerAnmeldeListe.back().gesendet = 1;
        e = ServerAnmeldeListe.back();
    }
    // Sent after the lock is released: the window thread does not wait on the network.
    ServerZustandMeldenPr(code::Lok, e.format, locoKind::SlotLogIn, e.lokIndex, e.regler);
}

void ServerPaketEmpfangenPr() {
    bool da = false;
    ServerPaket p;
    // A log-in on the window thread owns the connection, and an announced download waits for
    // its command: the cycle reads again next time.
    if (!ServerAnmeldungLaeuft && !serverDownloadAnnounced) {
        std::unique_lock<std::recursive_mutex> r(serverReceiveLock, std::try_to_lock);
        if (r.owns_lock() && !ServerAnmeldungLaeuft && ServerBlockLesenPr() == 1) {
            p = Empfangspuffer;
            da = true;
        }
    }
    sendNextServerLogIn();
    if (da) applyServerPaket(p);
}

void applyServerPaket(const ServerPaket& p) {
    forgetLastServerReport();
    if (const auto* row = dispatch::find(kReactions, p.code()))
        row->handler(p);
    else
        logInvalid(p);
}
