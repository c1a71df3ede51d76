// The address list of window 45: which bus addresses and bits the diagram's objects use, one
// row per object and bit, for one bus or for all, built from the address index.
#include <utility>

#include "common/language.h"
#include "common/views.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/editor_views.h"
#include "diagram_editor/printing.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/gui_fill.h"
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

void zelleAuflisten(std::vector<GleisbildAdressDaten>& liste, int bus, int adresse, int bit,
                    int& letzteMehrbitAdresse, bool& adresseFertig) {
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
                liste.push_back(std::move(z));
                continue;
            }
        }
        GleisbildAdressDaten z;
        z.bus = static_cast<int8_t>(bus);
        z.adresse = static_cast<int16_t>(adresse);
        if (zeileFuellen(z, *it, bit) && drehscheibe) z.zweiterBitText = T(472);
        liste.push_back(std::move(z));
        if (it->art == 10) {
            if (adresse == letzteMehrbitAdresse)
                liste.pop_back();
            else
                letzteMehrbitAdresse = adresse;
        }
        if (it->art == 23) {
            drehscheibe = true;
            adresseFertig = true;
        }
    }
}

// The row of `liste` that names what `wahl` named, or -1.
int rowOfChosen(const std::vector<GleisbildAdressDaten>& liste, const GleisbildAdressDaten& wahl) {
    int objekt = -1;
    for (size_t i = 0; i < liste.size(); ++i) {
        const GleisbildAdressDaten& z = liste[i];
        if (z.objektTyp != wahl.objektTyp || z.nummer != wahl.nummer) continue;
        if (z.bus == wahl.bus && z.adresse == wahl.adresse && z.bitText == wahl.bitText)
            return static_cast<int>(i);
        if (objekt < 0 && wahl.objektTyp != 0) objekt = static_cast<int>(i);
    }
    return objekt;
}

// The rows of `bus` (10: all buses) into `liste`, whose memory is used again.
void adressZeilen(int bus, std::vector<GleisbildAdressDaten>& liste) {
    liste.clear();
    for (int b = 0; b < kBusCount; ++b) {
        if (bus != kAlleBusse && bus != b) continue;
        // Each bus keeps its own multi-bit row: a button on the same address of the next bus
        // is listed too.
        int letzteMehrbitAdresse = 0;
        for (int a = 0; a < kErsteAdressenOhneListe && a < kAddressTableAddresses; ++a) {
            bool adresseFertig = false;
            for (int bit = 0; bit < 8 && !adresseFertig; ++bit)
                zelleAuflisten(liste, b, a, bit, letzteMehrbitAdresse, adresseFertig);
        }
    }
}

std::string zeilenText(const GleisbildAdressDaten& z) {
    const std::string& bit = plat::trimBlanks(z.zweiterBitText).empty() ? z.bitText : z.zweiterBitText;
    std::string text(1, '\n');
    text.append(std::to_string(z.bus)).push_back('\n');
    text.append(std::to_string(z.adresse)).push_back('\n');
    text.append(bit).push_back('\n');
    text.append(z.typText).push_back('\n');
    text.append(std::to_string(z.nummer)).push_back('\n');
    text += z.name;
    return text;
}

// The bus a remembered choice names: 10 for all, -1 for none.
int busDerWahl(const std::string& text) {
    if (text == T(774)) return kAlleBusse;
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '8') return text[0] - '0';
    return -1;
}

// The rows' texts as the gadget holds them, what they were made from, and the language of the
// window's texts.
std::vector<std::string> gezeigteTexte;
uint64_t gezeigterStand = 0;
int gezeigteSprache = 0;

// The name an entry's row shows, read in place: the fingerprint takes it for every entry.
const std::string& nameFuer(const AdressEintragDaten& e) {
    static const std::string keiner;
    switch (e.art) {
        case 1:
        case 31:
        case 32:
            return blockInCapacity(e.nummer) ? BlockTabelle[e.nummer].kuerzel : keiner;
        case 4:
        case 6:
            return turnoutInCapacity(e.nummer) ? WeicheTabelle[e.nummer].name : keiner;
        case 7:
            return signalInCapacity(e.nummer) ? SignalTabelle[e.nummer].name : keiner;
        case 9:
        case 10:
            return buttonInCapacity(e.nummer) ? TasterTabelle[e.nummer].name : keiner;
        case 12:
            return ledInCapacity(e.nummer) ? LedTabelle[e.nummer].name : keiner;
        default:
            return keiner;
    }
}

// What the rows are made of: the index, the names of its objects, the bus chosen, the language.
uint64_t quellenStand() {
    views::Fingerprint f;
    for (int b = 0; b < kBusCount; ++b)
        for (int a = 0; a < kErsteAdressenOhneListe && a < kAddressTableAddresses; ++a)
            for (int bit = 0; bit < 8; ++bit) {
                const AddressCell& zelle = AdressTabelle[b][a][bit];
                if (zelle.anzahl <= 0 || !zelle.erster) continue;
                f.add(b * 1000 + a * 10 + bit);
                auto it = zelle.erster.it;
                for (int i = 0; i < zelle.anzahl && it != AdressEintragListe.end(); ++i, ++it) {
                    f.add(it->art).add(it->nummer).add(nameFuer(*it));
                    if ((it->art == 9 || it->art == 10) && buttonInCapacity(it->nummer))
                        f.add(TasterTabelle[it->nummer].muster1);
                }
            }
    // The detector entries name the block of the address below.
    for (int b = 1; b < static_cast<int>(BlockTabelle.size()); ++b)
        if (BlockTabelle[b].segmentAnzahl > 0) f.add(BlockTabelle[b].kuerzel);
    f.add(gemerkterBusText).add(Sprache);
    return f.value();
}

// The window's texts in the language now in use; the "all buses" entry is the text the bus
// choice compares, so the choice is read again.
void inNeuerSprache() {
    static const int kSpalten[] = {88, 92, 87, 243, 498, 98};
    plat::setWindowTitle(kAdressListeFenster, T(977));
    for (int i = 0; i < 6; ++i) plat::setListColumnTitle(kAdressListe, i + 1, T(kSpalten[i]));
    plat::setGadgetText(9660, T(88));
    plat::setGadgetItemText(kBusCombo, 0, T(774));
    if (plat::gadgetState(kBusCombo) == 0) plat::setGadgetText(kBusCombo, T(774));
    plat::setGadgetText(840, T(94));
    gezeigteSprache = Sprache;
    gemerkterBusText = plat::gadgetText(kBusCombo);
}

void anzeigen(uint64_t stand);

// The rows of `bus` shown, made from what `stand` sums up; the chosen row stays on its object,
// wherever its row now lies: on the same address and bit when the object still has it, else on
// the object's first row; none once it is gone.
void zeigeBus(int bus, uint64_t stand) {
    const int gewaehlt = plat::gadgetState(kAdressListe);
    const bool mitWahl = gewaehlt >= 0 && gewaehlt < static_cast<int>(GleisbildAdressListe.size());
    const GleisbildAdressDaten wahl =
        mitWahl ? GleisbildAdressListe[static_cast<size_t>(gewaehlt)] : GleisbildAdressDaten{};
    GleisbildAdressListeErstellenPr(bus);
    anzeigen(stand);
    if (mitWahl) plat::setGadgetState(kAdressListe, rowOfChosen(GleisbildAdressListe, wahl));
}

void adressListeFolgen() {
    if (gezeigteSprache != Sprache) inNeuerSprache();
    const uint64_t stand = quellenStand();
    if (stand == gezeigterStand) return;
    const int bus = busDerWahl(gemerkterBusText);
    if (bus >= 0) zeigeBus(bus, stand);
}

std::string adressListeUnterschied() {
    const int bus = busDerWahl(gemerkterBusText);
    if (bus < 0) return "";
    std::vector<GleisbildAdressDaten> frisch;
    adressZeilen(bus, frisch);
    views::Rows soll;
    for (const GleisbildAdressDaten& z : frisch) soll.rows.push_back(zeilenText(z));
    const int gewaehlt = plat::gadgetState(kAdressListe);
    if (gewaehlt >= 0 && gewaehlt < static_cast<int>(GleisbildAdressListe.size()))
        soll.chosen = rowOfChosen(frisch, GleisbildAdressListe[static_cast<size_t>(gewaehlt)]);
    std::string d = views::rowsDiff(kAdressListe, soll);
    if (d.empty() && plat::windowTitle(kAdressListeFenster) != T(977))
        d = "titled \"" + plat::windowTitle(kAdressListeFenster) + "\", a fresh fill \"" + T(977) + "\"";
    return d;
}

}  // namespace

namespace {

void anzeigen(uint64_t stand) {
    std::vector<std::string> texte;
    texte.reserve(GleisbildAdressListe.size());
    for (const GleisbildAdressDaten& z : GleisbildAdressListe) texte.push_back(zeilenText(z));
    showListRows(kAdressListe, gezeigteTexte, texte, 14811135, 14215660);
    gezeigterStand = stand;
}

}  // namespace

void GleisbildAdressListeErstellenPr(int bus) {
    adressZeilen(bus, GleisbildAdressListe);
}

void AdressListeAnzeigenPr() {
    anzeigen(quellenStand());
}

void AdressListeBusWahlPr(int8_t erzwingen) {
    const std::string text = plat::gadgetText(kBusCombo);
    if (text == gemerkterBusText && !erzwingen) return;
    gemerkterBusText = text;
    const int bus = busDerWahl(text);
    if (bus >= 0) zeigeBus(bus, quellenStand());
}

// A window opened anew starts from an empty list in the language in use.
void addressOverviewOpened() {
    gezeigteTexte.clear();
    gezeigteSprache = Sprache;
}

views::View addressOverviewView() {
    views::View v;
    v.name = "addresses";
    v.isOpen = [] { return plat::windowExists(kAdressListeFenster) && plat::gadgetExists(kAdressListe); };
    v.refresh = adressListeFolgen;
    v.diff = adressListeUnterschied;
    v.window = kAdressListeFenster;
    v.gadgets = {kAdressListe};
    return v;
}

void AdressListeFuellenPr() {
    AdressListeBusWahlPr(0);
}
