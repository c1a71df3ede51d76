/*
 * Tracks what the handhelds and remote clients were last told about locos, watched addresses,
 * slots and the central unit, and shows both lists in two windows. A bus report compares the
 * present byte with the one stored in the matching record, builds a fixed-size frame and stores
 * the new value, so an unchanged byte is not reported again. Frames end in the empty send
 * functions; what a report leaves behind is the stored values and the notification queues. Slot
 * reports run from slotStateToHandhelds to kcuSlotToHandhelds. Ticks in the client list live in
 * the gadget and must be read back before it is refilled or closed.
 */
#include "desk/locos/handhelds.h"

#include <algorithm>

#include "common/geometry.h"
#include "common/language.h"
#include "common/views.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "desk/locos/controller_commands.h"
#include "desk/locos/controller_windows.h"
#include "desk/server/server_link.h"
#include "desk/windows/auxiliary_windows.h"
#include "layout/address_index.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/text.h"

std::vector<HandreglerDaten> HandreglerListe;
std::vector<ClientDaten> ClientListe;
std::vector<HandreglerMeldungDaten> HandreglerMeldungListe;
std::vector<HandreglerMeldungDaten> ClientMeldungListe;
BluetoothHandregler bluetoothHandregler;
int aktuellerHandregler = -1;

namespace {

constexpr int kClientListe = 91;
constexpr int kHandreglerListe = 5203;  // 685 and 684 are controller 1's gadgets here
constexpr int kHandreglerPortFeld = 5200;
constexpr int kHandreglerZustand = 5202;
constexpr int kHandreglerAdressFeld = 5201;
constexpr int kServerCode20 = 20;

bool loggedIn() {
    return ServerVerbunden.load();
}

// The four codes below are erased first and appended at the end, so a replaced notification also
// loses its old place in the queue. Other codes, such as 126 and 127, pile up: two calls leave two
// entries.
void append(std::vector<HandreglerMeldungDaten>& liste, int code, int object, int state) {
    // Turnouts, signals, LEDs and blocks keep only their newest notification.
    if (code == 120 || code == 121 || code == 123 || code == 125)
        liste.erase(std::remove_if(liste.begin(), liste.end(),
                                   [&](const HandreglerMeldungDaten& m) {
                                       return m.code == code && m.objekt == object;
                                   }),
                    liste.end());
    HandreglerMeldungDaten m;
    m.code = static_cast<uint8_t>(code);
    m.objekt = static_cast<int16_t>(object);
    m.zustand = static_cast<uint8_t>(state);
    liste.push_back(m);
}

// Sends a 12-byte handheld message over the network (the desk holds no handheld connection).
void sendHandheld(const HandreglerDaten&, const uint8_t (&)[12]) {}
void sendHandheld14(const HandreglerDaten&, const uint8_t (&)[14]) {}
// A 14-byte frame to the Bluetooth handheld's port (never open in the desk).
void sendBluetooth(const uint8_t (&)[14]) {}
// A 1024-byte message to a remote client (the desk serves no client).
void sendClient(int32_t, const std::vector<uint8_t>&) {}

// The address after the loco's carries its functions (a kind-21 registration on bus 0).
bool functionsFollow(int address) {
    bool found = false;
    // Nine rounds, 0 to 8 inclusive. `found` ends these rounds, not the walk through the entries
    // within one round.
    for (int bit = 0; bit <= 8 && !found; ++bit)
        forEachAddressEntry(0, address + 1, bit, [&](const AdressEintragDaten& e) {
            if (e.art == ObjektTypLokFunktion) found = true;
        });
    return found;
}

// Bytes in order: 132, value, address, second value, central unit state, function flag; the six
// left out of the initializer are 0. The casts keep the low eight bits, so address 300 would go
// out as 44. The address index is searched only when withFunctions is set.
void sendLocoPacket(const HandreglerDaten& h, int value, int address, int second, bool withFunctions) {
    const uint8_t p[12] = {132,
                           static_cast<uint8_t>(value),
                           static_cast<uint8_t>(address),
                           static_cast<uint8_t>(second),
                           static_cast<uint8_t>(ZentraleStatus.load()),
                           static_cast<uint8_t>(withFunctions && functionsFollow(address) ? 1 : 0)};
    sendHandheld(h, p);
}

}  // namespace

// The two queues are filled independently: one notification may land in both, or in neither when
// Bluetooth is inactive and there is no login or no handheld.
void handheldNotify(int code, int object, int state) {
    if (bluetoothHandregler.aktiviert) append(HandreglerMeldungListe, code, object, state);
    if (loggedIn() && !HandreglerListe.empty()) append(ClientMeldungListe, code, object, state);
}

void handheldReportStep(int code, int b1, int b2) {
    // For these two codes b1 and b2 are ignored: the state is read from the toolbar button at the
    // time of the call, so the button must already show the new state. It is passed as object and
    // state alike.
    if (code == 'Z' || code == 'A') {
        const int kind = code == 'Z' ? 126 : 127;
        const int state = toolbarButtonDown(code == 'Z' ? kKnopfZentrale : kKnopfFahrplan) ? 1 : 0;
        handheldNotify(kind, state, state);
        return;
    }
    // The index is checked against both ends before it is used, since -1 stands for no handheld
    // and the list may have become shorter. b1 is compared as a loco address, b2 travels on as the
    // value.
    if (code == kServerCode20 && aktuellerHandregler >= 0 &&
        aktuellerHandregler < static_cast<int>(HandreglerListe.size()) &&
        HandreglerListe[static_cast<size_t>(aktuellerHandregler)].lokAdresse == b1)
        HandreglerLokMeldenPr(200, b1, b2);
}

// Flag 200 sends the caller's `value` as it is and leaves letzterLokWert alone; it is dropped
// while the handheld's refresh time is pending. With another flag `value` is ignored, the byte is
// read from bus 0 and sent if it differs from the last one. As letzterLokWert starts at -1, a
// first byte of 0 counts as a change.
int HandreglerLokMeldenPr(int flag, int address, int value) {
    const uint64_t now = plat::msLineRead();
    if (loggedIn()) {
        for (HandreglerDaten& h : HandreglerListe) {
            if (!h.aktiv || h.lokAdresse != address) continue;
            // The second watched address goes along in the same frame; its index is -1 when there
            // is none, so it must be tested before the bus is read.
            const int zweiter = h.adresse >= 0 ? busByte(h.bus, h.adresse) : 0;
            if (flag == 200) {
                if (!h.naechsteAuffrischung.pendingAt(now)) sendLocoPacket(h, value, address, zweiter, false);
            } else {
                const int wert = busByte(0, address);
                if (wert == h.letzterLokWert) continue;
                sendLocoPacket(h, wert, address, zweiter, true);
                h.letzterLokWert = static_cast<int16_t>(wert);
            }
        }
    }
    // Outside the login test, and the same for every flag. While haltezeit is pending the new byte
    // is not stored, so the difference remains and a call after that time still finds it.
    BluetoothHandregler& b = bluetoothHandregler;
    if (b.port != 0 && b.aktiviert && b.lokAdresse == address) {
        const int wert = busByte(0, address);
        if (wert != b.letzterLokWert && !b.haltezeit.pendingAt(now))
            b.letzterLokWert = static_cast<int16_t>(wert);
    }
    return 0;
}

// The Bluetooth record is compared at its own bus and address, whatever the arguments name; the
// handhelds in the list must match both arguments. `force` reports an unchanged value too.
int HandreglerAdresseMeldenPr(int64_t, int address, int bus, int force) {
    BluetoothHandregler& b = bluetoothHandregler;
    if (b.port != 0 && b.aktiviert && b.adresse >= 0) {
        const int wert = busByte(b.bus, b.adresse);
        if (wert != b.letzterAdressWert || force) b.letzterAdressWert = static_cast<int16_t>(wert);
    }
    if (!loggedIn()) return 0;
    for (HandreglerDaten& h : HandreglerListe) {
        if (!h.aktiv || h.bus != bus || h.adresse != address) continue;
        const int wert = busByte(bus, address);
        if (wert == h.letzterAdressWert && !force) continue;
        const uint8_t p[12] = {155, static_cast<uint8_t>(wert), static_cast<uint8_t>(address), 0,
                               static_cast<uint8_t>(ZentraleStatus.load())};
        sendHandheld(h, p);
        // Stored after the frame is built, so the next call with the same byte stops at the
        // comparison above unless forced.
        h.letzterAdressWert = static_cast<int16_t>(wert);
    }
    return 0;
}

// Every client whose name matches without regard to case gets the connection, so two entries of
// the same name both take it. The result is 0 even when no name matched.
int ClientMarkierenPr(int64_t connection, const std::string& name) {
    for (ClientDaten& c : ClientListe)
        if (plat::equalsIgnoreCase(c.name, name)) c.verbindung = connection;
    return 0;
}

int ClientWeiterleitenPr() {
    return 0;
}

int ClientListeFuellenPr(int mode) {
    if (mode == 0 || !plat::gadgetExists(kClientListe)) return 0;
    plat::clearGadgetItems(kClientListe);
    constexpr int kRows = 8;
    // The blank rows must exist before the loop below, which sets cells by row number; with three
    // clients, rows 3 to 7 stay blank.
    for (int r = 0; r < kRows; ++r) plat::addGadgetItem(kClientListe, -1, "\n");
    // Entry n sits in row n - 1; an entry beyond the eighth row has no place to show.
    for (size_t i = 0; i < ClientListe.size() && i < kRows; ++i) {
        const ClientDaten& c = ClientListe[i];
        const int row = static_cast<int>(i);
        plat::setGadgetItemText(kClientListe, row, c.name, 0);
        plat::setGadgetItemText(kClientListe, row, std::to_string(c.verbindung), 1);
        plat::setGadgetItemText(kClientListe, row, std::to_string(i + 1), 2);
        // Clearing the list dropped the ticks, so they are set again from the flags; a caller that
        // wants the user's latest ticks kept runs takeClientTicks first.
        if (c.flag) plat::setGadgetItemState(kClientListe, row, 1);
    }
    return 0;
}

namespace {

// The ticks the user gave the clients' rows are the clients' flags.
void takeClientTicks() {
    // Rows are matched to clients by the name in column 0, not by position, so the ticks still
    // find their clients after the list's order has changed. A client without a row, such as a
    // ninth one, keeps its flag.
    const int rows = plat::countGadgetItems(kClientListe);
    for (ClientDaten& c : ClientListe)
        for (int r = 0; r < rows; ++r)
            if (plat::gadgetItemText(kClientListe, r, 0) == c.name)
                c.flag = plat::gadgetItemState(kClientListe, r) ? 1 : 0;
}

// The client list's rows: one per connected client (name, connection, number), eight in all.
std::vector<std::string> clientRows() {
    // The same eight rows, blank ones included, that ClientListeFuellenPr lays out; keep the two
    // numbers alike, as the refresh compares these rows with the gadget's.
    constexpr size_t kRows = 8;
    std::vector<std::string> rows(kRows);
    for (size_t i = 0; i < ClientListe.size() && i < kRows; ++i)
        rows[i] = ClientListe[i].name + "\n" + std::to_string(ClientListe[i].verbindung) + "\n" +
                  std::to_string(i + 1);
    return views::paddedToColumns(kClientListe, rows);
}

}  // namespace

std::vector<views::View> handheldViews() {
    // A client that came or went is shown with the ticks the user gave the others.
    views::View clients = views::itemsView("client list", kClientListeFenster, kClientListe, clientRows);
    clients.refresh = [] {
        // With no difference the list is left untouched. Otherwise the order matters: with client
        // 2 ticked and a fourth client arriving, the tick first goes into the flag, then the list
        // is cleared and rebuilt from the flags.
        if (views::itemsDiff(kClientListe, clientRows()).empty()) return;
        takeClientTicks();
        ClientListeFuellenPr(1);
    };
    views::View handhelds = views::itemsView("handheld list", kHandreglerInfoFenster, kHandreglerListe, [] {
        std::vector<std::string> rows;
        // Must build the same text as setHandheldInfoTexts, or the view would find a difference in
        // rows that are up to date.
        for (const HandreglerDaten& h : HandreglerListe)
            rows.push_back(languageFileText(688) + "     " + h.name + languageFileText(689));
        return rows;
    });
    return {clients, handhelds};
}

// Works as a switch: a call with the window open closes it. The ticks are taken before that, while
// the list can still be read.
int ClientListeFensterPr() {
    if (plat::windowExists(kClientListeFenster)) {
        takeClientTicks();
        return ClientListeFensterSchliessenPr();
    }
    if (!openAtStoredPlace(kClientListeFenster, "", plat::WinSystemMenu | plat::WinTitleBar, kHauptFenster))
        return 0;
    plat::resizeWindow(kClientListeFenster, 276, 170);
    plat::useGadgetList(kClientListeFenster);
    plat::listViewGadget(kClientListe, 2, 2, 272, 166, "", 110, plat::GfCheckBoxes);
    plat::addListColumn(kClientListe, 1, "ID", 80);
    plat::addListColumn(kClientListe, 2, "", 75);
    // Needs the gadget and its columns to exist, as it sets their titles; the empty titles above
    // are filled here.
    setClientListTexts();
    ClientListeFuellenPr(1);
    plat::setWindowTopmost(kClientListeFenster, true);
    plat::showWindow(kClientListeFenster, true);
    pressToolbarButton(kKnopfClientListe, true);
    // Index 5 is also what ClientListeFensterSchliessenPr passes on when closing; the two belong
    // together.
    FensterOffenTabelle[5] = 1;
    return 0;
}

void setClientListTexts() {
    if (!plat::windowExists(kClientListeFenster)) return;
    plat::setWindowTitle(kClientListeFenster, languageFileText(683));
    plat::setListColumnTitle(kClientListe, 0, languageFileText(684));
    // Column 1 is not set here: its title "ID" is the same in every language.
    plat::setListColumnTitle(kClientListe, 2, languageFileText(685));
}

// A second call closes the window again. The gadgets are made with empty texts, and
// setHandheldInfoTexts fills them at the end, so opening and a language switch share one place for
// the words.
int HandreglerInfoFensterPr() {
    if (plat::windowExists(kHandreglerInfoFenster)) {
        plat::closeWindow(kHandreglerInfoFenster);
        markWindowClosed(kHandreglerInfoFenster);
        return 0;
    }
    if (!plat::openWindow(kHandreglerInfoFenster, 0, 0, 390, 230, "",
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinScreenCentered, kHauptFenster))
        return 0;
    markWindowOpen(kHandreglerInfoFenster);
    plat::useGadgetList(kHandreglerInfoFenster);
    plat::textGadget(labelGadget(kHandreglerInfoFenster, 0), 10, 10, 370, 20, "", plat::GfCenter);
    plat::textGadget(labelGadget(kHandreglerInfoFenster, 1), 1, 40, 150, 20, "", plat::GfRight);
    const BluetoothHandregler& b = bluetoothHandregler;
    // The state field is created only with an open port. setHandheldInfoTexts tests the same port
    // before it writes to that field, so the two conditions must stay alike.
    if (b.port != 0) {
        plat::stringGadget(kHandreglerPortFeld, 160, 40, 60, 20, std::to_string(b.port), plat::GfReadOnly);
        plat::textGadget(kHandreglerZustand, 250, 40, 100, 20, "");
        plat::setGadgetBackColour(kHandreglerZustand, plat::rgb(255, 255, 255));
    } else {
        // Wide enough for "nicht vorhanden": cut to 60 pixels it showed its end, "vorhanden".
        plat::stringGadget(kHandreglerPortFeld, 160, 40, 110, 20, "", plat::GfReadOnly);
    }
    plat::textGadget(labelGadget(kHandreglerInfoFenster, 2), 1, 80, 150, 20, "", plat::GfRight);
    // Within the window's 390 pixels (260 would reach 30 beyond its edge).
    plat::stringGadget(kHandreglerAdressFeld, 160, 80, 220, 20, "", plat::GfReadOnly);
    plat::listViewGadget(kHandreglerListe, 70, 100, 270, 100, "", 260, plat::GfNoHeader);
    // One blank row per handheld, because setHandheldInfoTexts writes the rows by index and adds
    // none.
    for (size_t i = 0; i < HandreglerListe.size(); ++i) plat::addGadgetItem(kHandreglerListe, -1, "");
    setHandheldInfoTexts();
    return 0;
}

void setHandheldInfoTexts() {
    if (!plat::windowExists(kHandreglerInfoFenster)) return;
    plat::setWindowTitle(kHandreglerInfoFenster, languageFileText(674));
    plat::setGadgetText(labelGadget(kHandreglerInfoFenster, 0), languageFileText(675));
    plat::setGadgetText(labelGadget(kHandreglerInfoFenster, 1), languageFileText(686));
    plat::setGadgetText(labelGadget(kHandreglerInfoFenster, 2), languageFileText(687));
    const BluetoothHandregler& b = bluetoothHandregler;
    // With a port, its number stays in the port field and the state field tells whether the
    // handheld is active; without one, the port field itself takes text 679.
    if (b.port != 0)
        plat::setGadgetText(kHandreglerZustand, languageFileText(b.aktiviert ? 677 : 678));
    else
        plat::setGadgetText(kHandreglerPortFeld, languageFileText(679));
    plat::setGadgetText(kHandreglerAdressFeld, languageFileText(679));
    for (size_t i = 0; i < HandreglerListe.size(); ++i)
        plat::setGadgetItemText(
            kHandreglerListe, static_cast<int>(i),
            languageFileText(688) + "     " + HandreglerListe[i].name + languageFileText(689));
}

// Handhelds are chosen by their connection alone, without a look at `aktiv` or the login.
void centralUnitToHandhelds(int state) {
    const uint8_t p[14] = {10, 0, 0, 0, 126, static_cast<uint8_t>(state)};
    for (const HandreglerDaten& h : HandreglerListe)
        if (h.verbindung != 0) sendHandheld14(h, p);
    std::vector<uint8_t> m(1024, 0);
    m[0] = 114;
    m[1] = 1;
    m[2] = 5;
    m[8] = static_cast<uint8_t>(state);
    // Goes by controller, not by client: a client driving controllers 3 and 7 is given the message
    // twice. Client 0 means none and is skipped.
    for (int c = 1; c <= 60; ++c)
        if (const int32_t client = controllerClient(c)) sendClient(client, m);
}

bool handheldHoldsSlot(int slot) {
    // The range test must come first, as it guards the table access; it also turns away 255, the
    // controllers' value for no slot. A slot with address 10000 counts as held by nobody.
    if (slot < 0 || slot > 31 || SlotTabelle[slot].adresse == 10000) return false;
    return std::any_of(HandreglerListe.begin(), HandreglerListe.end(), [slot](const HandreglerDaten& h) {
        return h.aktiv && h.lokAdresse == SlotTabelle[slot].adresse;
    });
}

void slotStateToHandhelds(int slot) {
    if (slot < 0 || slot > 31 || SlotTabelle[slot].adresse == 10000) return;
    const SlotEntry& e = SlotTabelle[slot];
    KcuSlotState k;
    k.slot = slot;
    k.format = e.format;
    k.address = e.adresse;
    k.speed = slotImageByte(slot, 3);
    k.light = slotImageByte(slot, 2);
    k.functions1 = slotImageByte(slot, 4);
    k.functions2 = slotImageByte(slot, 5);
    // The serial handheld watches the address the exchange noted for the slot.
    const BluetoothHandregler& b = bluetoothHandregler;
    // The test against 0 matters: a Bluetooth record without a loco has address 0 and would
    // otherwise match a slot for which no address was noted.
    k.bluetooth =
        b.port != 0 && b.aktiviert && e.handreglerAdresse != 0 && b.lokAdresse == e.handreglerAdresse;
    if (k.bluetooth) kcuSlotToHandhelds(k);
    // The same record is used again for the list's handhelds, so the Bluetooth mark is cleared, or
    // each of them would repeat the Bluetooth frame.
    k.bluetooth = 0;
    if (!loggedIn()) return;
    for (const HandreglerDaten& h : HandreglerListe) {
        if (!h.aktiv || h.lokAdresse != e.adresse) continue;
        k.connection = h.verbindung;
        kcuSlotToHandhelds(k);
    }
}

// The three receivers are independent: each non-zero binding in `k` gets its own frame, and a
// record naming none sends nothing. The handheld frames carry speed and address; functions and
// light go to the remote client alone.
void kcuSlotToHandhelds(const KcuSlotState& k) {
    const uint8_t speed = static_cast<uint8_t>(k.speed);
    const uint8_t address = static_cast<uint8_t>(k.address);
    if (k.connection != 0) {
        const uint8_t p[12] = {132, speed, address, 0, static_cast<uint8_t>(ZentraleStatus.load()), 0};
        for (const HandreglerDaten& h : HandreglerListe)
            if (h.verbindung == k.connection) sendHandheld(h, p);
    }
    if (k.bluetooth && bluetoothHandregler.port != 0) {
        // After the lead 10, 0, 0, 0 come the same fields as in the 12-byte frame, so the code 132
        // sits at byte 4.
        const uint8_t r[14] = {
            10, 0, 0, 0, 132, speed, address, 0, static_cast<uint8_t>(ZentraleStatus.load())};
        sendBluetooth(r);
    }
    if (k.client != 0) {
        // A slot-assigned loco message, as the server itself would answer.
        std::vector<uint8_t> m(1024, 0);
        m[0] = 114;
        m[1] = static_cast<uint8_t>(k.format);
        m[2] = 2;
        m[5] = static_cast<uint8_t>(k.controller);
        m[6] = static_cast<uint8_t>(k.slot);
        // The client number is spread over bytes 7 to 10, lowest byte first: 1000 becomes 232, 3,
        // 0, 0.
        for (int b = 0; b < 4; ++b) m[7 + static_cast<size_t>(b)] = static_cast<uint8_t>(k.client >> (8 * b));
        m[16] = speed;
        m[17] = static_cast<uint8_t>(k.functions1);
        m[18] = static_cast<uint8_t>(k.functions2);
        // Keeps the two lowest bits of the light byte: 7 goes out as 3, 4 as 0.
        m[19] = static_cast<uint8_t>(k.light & 3);
        sendClient(k.client, m);
    }
}

// Does not read the ticks; ClientListeFensterPr takes them before it calls this.
int ClientListeFensterSchliessenPr() {
    return closeStoredWindow(kClientListeFenster, kKnopfClientListe, 5);
}
