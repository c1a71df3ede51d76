#include "desk/locos/loco_assignment.h"

#include <fstream>

#include "common/language.h"
#include "common/message_log.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/locos/controller_commands.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/keypad.h"
#include "desk/locos/loco_list.h"
#include "desk/server/server_link.h"
#include "desk/server/server_protocol.h"
#include "desk/windows/auxiliary_windows.h"
#include "layout/address_index.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "platform/utf8_text.h"

namespace {

std::string firstField(const std::string& s) {
    return s.substr(0, s.find(','));
}

std::string field(const std::string& s, int k) {
    size_t pos = 0;
    for (int i = 1; i < k; ++i) {
        pos = s.find(',', pos);
        if (pos == std::string::npos) return std::string();
        ++pos;
    }
    return s.substr(pos, s.find(',', pos) == std::string::npos ? std::string::npos : s.find(',', pos) - pos);
}

// The combo entry of the loco `name` marked for controller n (the controllers' combos show the
// marks of the controllers that hold their locos: the views follow ReglerTabelle).
std::string markedEntry(const std::string& name, int n) {
    for (const LokAuswahlDaten& e : LokAuswahlListe)
        if (e.name == name) return locoComboBase(e) + "R:" + plat::zeroPad(n, 2);
    return std::string();
}

void setTitle(int n, const MessageText& title, const std::vector<MessageText>& spares = {},
              const std::vector<MessageText>& last = {}) {
    if (plat::windowExists(controllerWindow(n))) setControllerTitle(n, title, spares, last);
}

void clearDisplays(int n) {
    for (int k : {4, 5})
        if (plat::gadgetExists(controllerGadget(n, k))) plat::setGadgetText(controllerGadget(n, k), "");
}

void disable(int gadget, bool off) {
    if (plat::gadgetExists(gadget)) plat::disableGadget(gadget, off);
}

void layOutForOptions(int n) {
    const ReglerDaten& r = ReglerTabelle[n];
    if (!plat::windowExists(controllerWindow(n))) return;
    for (uint8_t o : {r.funktionOption, r.bildOption, r.tachoOption})
        if (o) ReglerFensterAnpassenPr(n);
}

// Removes this controller's own registrations on the address and the two function addresses.
void unregister(int n, int address) {
    if (address < 1 || address > 111) return;
    for (int bit = 0; bit < 8; ++bit) {
        AdressEintragEntfernenPr(ObjektTypLok, n, 0, address, bit);
        if (address + 1 <= 111) AdressEintragEntfernenPr(ObjektTypLokFunktion, n, 0, address + 1, bit);
        if (address + 2 <= 111) AdressEintragEntfernenPr(39, n, 0, address + 2, bit);
    }
}

// The first object registered on any bit of (bus 0, address); kind 0 when none.
int firstEntryKind(int address) {
    int art = 0;
    for (int bit = 0; bit < 8 && art == 0; ++bit)
        forEachAddressEntry(0, address, bit, [&](const AdressEintragDaten& e) {
            if (art == 0) art = e.art;
        });
    return art;
}

}  // namespace

void unregisterControllerLoco(int n) {
    if (n >= 1 && n <= kControllerCount) unregister(n, ReglerTabelle[n].adresse);
}

MessageText controllerAddressConflict(int n, int address, int& number) {
    MessageText name;
    for (int bit = 0; bit < 8 && name.empty(); ++bit) {
        forEachAddressEntry(0, address, bit, [&](const AdressEintragDaten& e) {
            if (!name.empty()) return;
            switch (e.art) {
                case ObjektTypBlock:
                    name = messageText(202);
                    break;
                case ObjektTypWeiche:
                case ObjektTypWeicheRM:
                    name = messageText(203);
                    break;
                case ObjektTypSignal:
                    name = messageText(205);
                    break;
                case ObjektTypTasterMulti:
                    name = messageText(206);
                    break;
                case ObjektTypTaster:
                    if (e.nummer < 9502)
                        name = messageText(206);
                    else if (e.nummer <= 9522)
                        name = messageText(209) + " ";
                    else {
                        name = messageText(385) + " ";
                        number = e.nummer - 9522;
                        return;
                    }
                    break;
                case ObjektTypLok:
                    if (e.nummer == n) return;
                    name = MessageText(" R");
                    break;
                default:
                    return;
            }
            number = e.nummer;
        });
    }
    return name;
}

int ReglerFreigebenPr(int n, int closing) {
    if (n < 0 || n > kControllerCount) return 0;
    ReglerDaten& r = ReglerTabelle[n];
    if (n != 0) {
        if (closing) setControllerMask(n, false);
        withServerLogInsLocked([&] { r.belegt = 0; });
    }
    unregister(n, r.adresse);
    ReglerClientDaten& k = ReglerClientTabelle[n];
    // Sent for every controller, an SX1 loco's too: its frame names decoder system 0 and slot 0,
    // which the server reads as the controller's release, not as slot 0's. Kept as the server
    // knows it.
    ServerZustandMeldenPr(code::Lok, k.protokoll, 3, k.slot, n);
    // The server's echo held back the reports of the loco released: the next loco's are its own.
    r.meldeSperrzeit.clear();
    k.meldeSperrzeit.clear();
    k.verbindung = 0;
    k.slot = 0;
    k.adresse = 0;
    // No slot is held any more: a later release of this controller (an SX1 loco put on it
    // meanwhile) must not name this decoder system, which would read as "release slot 0".
    k.protokoll = 0;
    return 0;
}

int ReglerLokZuweisenPr(int n) {
    if (n < 1 || n > kControllerCount) return 0;
    return assignControllerLoco(n, plat::gadgetText(controllerGadget(n, 1)));
}

int assignControllerLoco(int n, const std::string& choice) {
    if (n < 1 || n > kControllerCount) return 0;
    ReglerDaten& r = ReglerTabelle[n];
    const std::string nn = plat::zeroPad(n, 2);
    const int combo = controllerGadget(n, 1);

    // The loco the controller drives, chosen again (a layout read gives every open controller
    // its loco anew): it stays on the controller, so the server is told nothing, neither a
    // release nor a new put-on or slot log-in. Only the address index is made anew.
    const std::string gewaehlt = firstField(choice);
    const bool sameLoco = r.belegt && !r.lokName.empty() && gewaehlt == r.lokName;
    if (sameLoco && r.decoderSystem > 0) return 0;  // a slot loco holds no addresses
    if (sameLoco) unregister(n, r.adresse);

    // 1. The previous loco.
    if (!sameLoco && (r.belegt || (r.decoderSystem > 0 && r.slot <= 31))) {
        if (r.decoderSystem > 0 && r.slot <= 31) {
            if (SlotBelegtPr(r.slot) == 255) appendSlotCommand(2, 0, r.slot);
            setTitle(n, MessageText(" R: " + nn));
            SlotEntry& s = SlotTabelle[r.slot];
            s.adresse = 10000;
            s.regler = 255;
            s.zustand[0] = 255, s.zustand[1] = 255, s.zustand[2] = 0, s.zustand[3] = 255;
        }
        r.slot = 255;
        // The release needs the old address to find this controller's registrations.
        ReglerFreigebenPr(n, 0);
        if (r.decoderSystem == 0) {
            withServerLogInsLocked([&] {
                r.belegt = 0;
                r.adresse = 0;
            });
        }
    }

    // 2. The choice. A slot the controller asked for another loco is not this one's.
    withServerLogInsLocked([&] {
        if (gewaehlt != r.lokName) dropServerLogInsLocked(n);
    });
    std::string name = gewaehlt;
    if (plat::gadgetExists(combo)) plat::setGadgetText(combo, name);
    withServerLogInsLocked([&] { r.lokName = name; });

    // 3. No loco.
    if (plat::trimBlanks(name).empty()) {
        withServerLogInsLocked([&] { r.belegt = 0; });
        if (r.decoderSystem == 0) ReglerFreigebenPr(n, 1);
        withServerLogInsLocked([&] {
            r.adresse = 0;
            r.lokName.clear();
        });
        r.lok = -1;
        clearDisplays(n);
        setTitle(n, MessageText(" R: " + nn));
        if (r.decoderSystem == 0) {
            if (plat::windowExists(controllerWindow(n))) {
                disable(controllerGadget(n, 10), true);
                if (plat::gadgetExists(controllerGadget(n, 13)))
                    plat::setGadgetState(controllerGadget(n, 13), 0);
                disable(controllerGadget(n, 13), true);
                r.bildOption = 0;
                ReglerFensterAnpassenPr(n);
            }
            r.slot = 255;
        }
        return 0;
    }

    // 4. Not in the list: the controller stays empty.
    const int32_t vorher = foundLocoIndex;
    if (!LokSuchenPr(name, 0)) return 0;
    const int32_t index = foundLocoIndex;
    foundLocoIndex = vorher;
    const LokDaten& l = LokListe[static_cast<size_t>(index)];

    // 5. Step range and tacho scale of the decoder system.
    const int sys = l.format < 21 ? l.format : 0;
    const int maxStep = decoderSystemNumbers[sys][1] > 0 ? decoderSystemNumbers[sys][1] : 31;
    for (int k : {2, 3})
        if (plat::gadgetExists(controllerGadget(n, k)))
            plat::setGadgetRange(controllerGadget(n, k), 0, maxStep);
    r.gradProStufe = static_cast<float>(decoderSystemNumbers[sys][3]) / 100.0f;
    withServerLogInsLocked([&] {
        r.decoderSystem = r.protokoll = static_cast<uint8_t>(sys);
        if (sys > 0) r.adresse = l.adresse2;
    });

    const bool bildDa = plat::fileSize(l.bildDatei) > 0;
    if (sys > 0) {
        // 6. A slot loco: in use once the server assigns a slot. Its fields are set above, so a
        // refill of the log-ins after this step finds it and this step finds a refill's entry.
        logInWhileServerRuns(l.format, static_cast<int16_t>(index), static_cast<int16_t>(n));
        // Until the slot arrives the title says that the loco cannot run (a speed chosen says why).
        if (plat::windowExists(controllerWindow(n))) setNoSlotTitle(n);
        r.bildDatei = l.bildDatei;
        disable(controllerGadget(n, 13), !bildDa);
        layOutForOptions(n);
        r.lok = index;
    } else {
        // 7. An SX1 loco.
        const int a = l.adresse;
        if (a < 1 || a > 109) {
            ProtokollMeldungPr(messageText(227) + " " + std::to_string(a) + ": " + name);
            r.belegt = 0;
            return 0;
        }
        withServerLogInsLocked([&] { r.adresse = static_cast<int16_t>(a); });
        if (ServerVerbunden && !sameLoco) serverSend(proto::locoSlot(10, index, a, n));
        int nummer = 0;
        const MessageText konflikt = controllerAddressConflict(n, a, nummer);
        bool funktionKonflikt = false;
        int sperrArt = 0;
        r.funktionen1 = l.funktionen1 ? 1 : 0;
        r.funktionen2 = l.funktionen2 ? 1 : 0;
        for (int plus : {1, 2}) {
            if (!(plus == 1 ? l.funktionen1 : l.funktionen2)) continue;
            const int art = firstEntryKind(a + plus);
            if (art == 0) continue;
            plat::beep(2200, 50);
            ProtokollMeldungPr(messageText(748) + std::to_string(n) + messageText(plus == 1 ? 764 : 765) +
                               std::to_string(a + plus) + messageText(766) + name + messageText(767));
            funktionKonflikt = true;
            sperrArt = art;
        }
        // The title's parts after the controller's mark: the address, then the first of the top
        // speed with its step and the function addresses taken.
        MessageText adressTeil;
        std::vector<MessageText> weitere;
        if (konflikt.empty()) {
            BusSperrzeitTabelle[0][static_cast<size_t>(a)].clear();
            r.lok = index;
            // The controller's loco takes its cells over: a database loco or an electric coupling
            // registered there before is met after it, once the controller lets the loco go.
            for (int bit = 0; bit < 8; ++bit)
                addAddressEntryFirst(ObjektTypLok, n, 0, a, bit, bit == 7 ? l.elektrischeKupplung : 0);
            if (!funktionKonflikt) {
                for (int bit = 0; bit < 8; ++bit) {
                    if (l.funktionen1) addAddressEntryFirst(ObjektTypLokFunktion, n, 0, a + 1, bit);
                    if (l.funktionen2) addAddressEntryFirst(39, n, 0, a + 2, bit);
                }
                r.funktionAdressenRegistriert = l.funktionen1 ? 1 : 0;
                r.sperrArt = 0;
            } else {
                r.funktionAdressenRegistriert = 0;
                r.sperrArt = static_cast<int16_t>(sperrArt);
            }
            disable(controllerGadget(n, 10), !(plat::fileReadable(l.soundDatei) && plat::soundAvailable()));
            adressTeil = messageText(259) + plat::zeroPad(a, 2);
        } else {
            // The title then names the conflict (step 11); its part with text 287 shows nowhere.
            disable(controllerGadget(n, 10), true);
        }

        // 9. The choice marked. A loco whose address something else holds is not on this
        // controller: the entries keep what they say (the controller that drives it), and only
        // the title names the entry as marked.
        const std::string markiert = markedEntry(name, n);

        if (konflikt.empty()) {
            // 10. Maximum step and title.
            int maxStufe = 0;
            if (l.maxGeschwindigkeit > 0 && l.geschwindigkeitZeile >= 0 &&
                static_cast<size_t>(l.geschwindigkeitZeile) < GeschwindigkeitTabelle.size()) {
                const auto& g = GeschwindigkeitTabelle[static_cast<size_t>(l.geschwindigkeitZeile)];
                for (int k = 1; k <= 31; ++k) {
                    if (g[static_cast<size_t>(k)] <= 0.0f) {
                        maxStufe = 0;
                        break;
                    }
                    if (g[static_cast<size_t>(k)] <= l.maxGeschwindigkeit) maxStufe = k;
                }
            }
            if (maxStufe > 0)
                weitere.push_back(" " + std::to_string(l.maxGeschwindigkeit) + messageText(289) +
                                  std::to_string(maxStufe));
            if (funktionKonflikt) weitere.push_back(" " + messageText(286));
            // The controller and the address first; the decoder system and the top speed may go
            // where the caption is short.
            setTitle(n, MessageText(field(markiert, 4)) + "," + adressTeil,
                     {MessageText(", SX1"), "," + (weitere.empty() ? MessageText() : weitere.front())});
            r.belegt = 1;
            withServerLogInsLocked([&] { r.lokName = name; });
            r.maxStufe = static_cast<uint8_t>(maxStufe);
            r.bildDatei = l.bildDatei;
            r.kupplung = l.elektrischeKupplung;
            ReglerLokByteAnzeigenPr(n, a, 1, 1);
            // The delay the delay field shows is the one the controller uses (and saves): the
            // user's, which the field keeps in the record as it is set; only where it shows less
            // than 2 does the loco's database delay take its place, in both.
            if (r.verzoegerung < 2) {
                r.verzoegerung = l.verzoegerung;
                const int delayField = controllerGadget(n, 12);
                if (plat::gadgetExists(delayField)) {
                    plat::setGadgetState(delayField, l.verzoegerung);
                    plat::setGadgetText(delayField, std::to_string(l.verzoegerung));
                }
            }
            disable(controllerGadget(n, 13), !bildDa);
            layOutForOptions(n);
        } else {
            // 11. The address belongs to something else.
            r.belegt = 0;
            const MessageText beschreibung = konflikt + " " + std::to_string(nummer);
            // Where the caption is short, it keeps the controller's mark and the conflict, or
            // the conflict alone.
            const MessageText wasBelegt = "(" + beschreibung + ")";
            setTitle(n, markiert + wasBelegt, {},
                     {plat::trimBlanks(field(markiert, 4)) + wasBelegt, wasBelegt});
            ProtokollMeldungPr(markiert + " " + name + "  (" + messageText(227) + " " + plat::zeroPad(a, 2) +
                               ") " + messageText(228) + " " + beschreibung);
        }
    }
    // 12. The keypad works on this controller.
    if (TastaturModus == 4 && TastaturRegler == n) plat::addWindowTimer(kHauptFenster, n, 500);
    return 0;
}

bool takeDueControllerSlot(int n, uint64_t now, int& slot) {
    if (n < 1 || n > kControllerCount) return false;
    ReglerDaten& r = ReglerTabelle[n];
    if (!r.slotSperrzeit.passedAt(now)) return false;
    slot = r.slot;
    r.slotSperrzeit.clear();
    return true;
}
