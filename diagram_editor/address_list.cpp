// The address list of window 45: which bus addresses and bits the diagram's objects use, one
// row per object and bit, for one bus or for all, built from the address index.
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/printing.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/text.h"

std::vector<GleisbildAdressDaten> GleisbildAdressListe;

namespace {

constexpr int kBusCombo = 841;
constexpr int kAdressListe = 848;
constexpr int kAlleBusse = 10;
constexpr int kErsteAdressenOhneListe = 104;  // addresses 104..111 are not listed
constexpr int kSchrankenTaster = 9522;

std::string gemerkterBusText;

std::string blockKuerzel(int b) {
    return blockInCapacity(b) ? BlockTabelle[b].kuerzel : std::string();
}

// Fills a row by the entry's kind; returns false for a kind the list does not describe
// (a turntable's second address and the like): that row keeps bus and address only.
bool zeileFuellen(GleisbildAdressDaten& z, const AdressEintragDaten& e, int bit) {
    z.bitText = std::to_string(bit + 1);
    z.objektTyp = e.art;
    switch (e.art) {
        case 1:
            z.typText = T(146);
            z.nummer = e.nummer;
            z.name = blockKuerzel(e.nummer);
            break;
        case 31:
        case 32:
            z.typText = T(e.art == 31 ? 759 : 760);
            z.nummer = e.nummer;
            z.name = blockKuerzel(e.nummer);
            break;
        case 4:
        case 6:
            z.typText = T(e.art == 4 ? 218 : 261);
            z.nummer = e.nummer;
            if (turnoutInCapacity(e.nummer)) z.name = WeicheTabelle[e.nummer].name;
            break;
        case 7:
            z.typText = T(342);
            z.nummer = e.nummer;
            if (signalInCapacity(e.nummer)) z.name = SignalTabelle[e.nummer].name;
            break;
        case 9:
            if (e.nummer >= kSchrankenTaster) {
                z.typText = T(761);
                z.nummer = e.nummer - kSchrankenTaster;
            } else {
                z.typText = T(415);
                z.nummer = e.nummer;
                if (buttonInCapacity(e.nummer)) z.name = TasterTabelle[e.nummer].name;
            }
            break;
        case 10:
            z.typText = T(416);
            z.nummer = e.nummer;
            if (buttonInCapacity(e.nummer)) z.zweiterBitText = TasterTabelle[e.nummer].muster1;
            break;
        case 12:
            z.typText = T(515);
            z.nummer = e.nummer;
            if (ledInCapacity(e.nummer)) z.name = LedTabelle[e.nummer].name;
            break;
        case 23:
            z.typText = T(551);
            z.nummer = e.nummer;
            z.zweiterBitText = T(472);
            break;
        default:
            z.bitText.clear();
            z.objektTyp = 0;
            return false;
    }
    return true;
}

void zelleAuflisten(int bus, int adresse, int bit, int& letzteMehrbitAdresse, bool& adresseFertig) {
    const AddressCell& zelle = AdressTabelle[bus][adresse][bit];
    if (zelle.anzahl <= 0 || !zelle.erster) return;
    auto it = zelle.erster.it;
    bool drehscheibe = false;
    for (int i = 0; i < zelle.anzahl && it != AdressEintragListe.end(); ++i, ++it) {
        // A loco-number detector's second and third address name the block of the address
        // one or two below: the walk goes on from that cell's first entry.
        if ((it->art == 31 || it->art == 32) && adresse - (it->art - 30) >= 0) {
            const AddressCell& unten = AdressTabelle[bus][adresse - (it->art - 30)][bit];
            if (unten.anzahl > 0 && unten.erster) {
                const int art = it->art;
                it = unten.erster.it;
                GleisbildAdressDaten z;
                z.bus = static_cast<int8_t>(bus);
                z.adresse = static_cast<int16_t>(adresse);
                z.bitText = std::to_string(bit + 1);
                z.objektTyp = static_cast<int16_t>(art);
                z.typText = T(art == 31 ? 759 : 760);
                z.nummer = it->nummer;
                z.name = blockKuerzel(it->nummer);
                GleisbildAdressListe.push_back(z);
                continue;
            }
        }
        GleisbildAdressDaten z;
        z.bus = static_cast<int8_t>(bus);
        z.adresse = static_cast<int16_t>(adresse);
        if (zeileFuellen(z, *it, bit) && drehscheibe) z.zweiterBitText = T(472);
        GleisbildAdressListe.push_back(z);
        if (it->art == 10) {
            if (adresse == letzteMehrbitAdresse)
                GleisbildAdressListe.pop_back();
            else
                letzteMehrbitAdresse = adresse;
        }
        if (it->art == 23) {
            drehscheibe = true;
            adresseFertig = true;
        }
    }
}

// The row of the refilled list that names what `wahl` named, or -1.
int rowOfChosen(const GleisbildAdressDaten& wahl) {
    int objekt = -1;
    for (size_t i = 0; i < GleisbildAdressListe.size(); ++i) {
        const GleisbildAdressDaten& z = GleisbildAdressListe[i];
        if (z.objektTyp != wahl.objektTyp || z.nummer != wahl.nummer) continue;
        if (z.bus == wahl.bus && z.adresse == wahl.adresse && z.bitText == wahl.bitText)
            return static_cast<int>(i);
        if (objekt < 0 && wahl.objektTyp != 0) objekt = static_cast<int>(i);
    }
    return objekt;
}

}  // namespace

void GleisbildAdressListeErstellenPr(int bus) {
    GleisbildAdressListe.clear();
    for (int b = 0; b < kBusCount; ++b) {
        if (bus != kAlleBusse && bus != b) continue;
        // Each bus keeps its own multi-bit row: a button on the same address of the next bus
        // is listed too.
        int letzteMehrbitAdresse = 0;
        for (int a = 0; a < kErsteAdressenOhneListe && a < kAddressTableAddresses; ++a) {
            bool adresseFertig = false;
            for (int bit = 0; bit < 8 && !adresseFertig; ++bit)
                zelleAuflisten(b, a, bit, letzteMehrbitAdresse, adresseFertig);
        }
    }
}

void AdressListeAnzeigenPr() {
    plat::clearGadgetItems(kAdressListe);
    int zeile = 0;
    std::string text;  // one buffer for every row's text
    for (const GleisbildAdressDaten& z : GleisbildAdressListe) {
        const std::string& bit = plat::trimBlanks(z.zweiterBitText).empty() ? z.bitText : z.zweiterBitText;
        text.assign(1, '\n');
        text.append(std::to_string(z.bus)).push_back('\n');
        text.append(std::to_string(z.adresse)).push_back('\n');
        text.append(bit).push_back('\n');
        text.append(z.typText).push_back('\n');
        text.append(std::to_string(z.nummer)).push_back('\n');
        text += z.name;
        plat::addGadgetItem(kAdressListe, -1, text);
        plat::setGadgetItemBackColour(kAdressListe, zeile, zeile % 2 == 0 ? 14811135 : 14215660);
        ++zeile;
    }
}

void AdressListeBusWahlPr(int8_t erzwingen) {
    const std::string text = plat::gadgetText(kBusCombo);
    if (text == gemerkterBusText && !erzwingen) return;
    gemerkterBusText = text;
    int bus = -1;
    if (text == T(774))
        bus = kAlleBusse;
    else if (text.size() == 1 && text[0] >= '0' && text[0] <= '8')
        bus = text[0] - '0';
    if (bus < 0) return;
    // The chosen row stays on its object, wherever its row now lies: on the same address and
    // bit when the object still has it, else on the object's first row; none once it is gone.
    const int gewaehlt = plat::gadgetState(kAdressListe);
    const bool mitWahl = gewaehlt >= 0 && gewaehlt < static_cast<int>(GleisbildAdressListe.size());
    const GleisbildAdressDaten wahl =
        mitWahl ? GleisbildAdressListe[static_cast<size_t>(gewaehlt)] : GleisbildAdressDaten{};
    GleisbildAdressListeErstellenPr(bus);
    AdressListeAnzeigenPr();
    if (mitWahl) plat::setGadgetState(kAdressListe, rowOfChosen(wahl));
}

void AdressListeFuellenPr() {
    AdressListeBusWahlPr(0);
}
