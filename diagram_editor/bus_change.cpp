// Two tool windows that change many objects at once: the bus change dialog (window 65) moves a
// range of numbered objects of one kind from one bus to another, and the detector list
// (window 38) edits the flags of the loco-number detectors per bus and address.
#include <algorithm>
#include <map>
#include <utility>

#include "common/geometry.h"
#include "common/language.h"
#include "common/views.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/editor_views.h"
#include "diagram_editor/tools/index_follows.h"
#include "diagram_editor/tools/tools.h"
#include "layout/address_index.h"
#include "layout/diagram_writer.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/gui_fit.h"
#include "platform/text.h"

namespace {

constexpr int kAlterBus = 850, kNeuerBus = 851, kVon = 852, kBis = 853, kKnopf = 854, kKnopfBreite = 80;
constexpr int kDrmListe = 843, kDrmOk = 839;
constexpr int kBeschriftung = 9650;  // the dialog's four labels

int busWechselArt = 0;  // the kind the dialog was opened for (kept with its button)
int8_t drmTabelle = 1;  // the detector table the list edits: not 0 = first
// The list's title stands in the status line while it is open; the line it replaced comes back
// when the list closes.
std::string statusTitel, statusVorher;
int statusVorherText = 0;  // the language text the line before showed, 0 for none

void titleInStatus(const std::string& titel) {
    // Shown again over a title of the list, the line before the list stays the one to come back.
    if (statusTitel.empty() || AktuelleMeldung != statusTitel) {
        statusVorher = AktuelleMeldung;
        statusVorherText = editorTextNumber(statusVorher);
    }
    statusTitel = titel;
    StatusMeldungPr(titel);
}

// After a language switch the title in the line, and the line that comes back when the list
// closes, are the texts of the new language.
void statusInNewLanguage(const std::string& titel) {
    if (statusTitel.empty()) return;
    if (AktuelleMeldung == statusTitel) showMessageInPlace(titel);
    statusTitel = titel;
    if (statusVorherText > 0) statusVorher = T(statusVorherText);
}

// A diagram just read or made new shows the table's marks; an edit within one diagram keeps the
// marks the user set in the list and has not yet confirmed with OK.
bool detectorMarksFromTable = true;
int drmSprache = 0;  // the language of the detector list's texts

// A detector list row's bus and address, as its columns show them.
std::pair<int, int> detectorRow(int zeile) {
    return {static_cast<int>(plat::parseIntPrefix(plat::gadgetItemText(kDrmListe, zeile, 2))),
            static_cast<int>(plat::parseIntPrefix(plat::gadgetItemText(kDrmListe, zeile, 1)))};
}

// Per kind (1 blocks .. 5 LEDs): the count, the title text and the label text.
struct ArtWerte {
    int anzahl, titel, bezeichnung;
};
constexpr ArtWerte kArtWerte[6] = {{0, 0, 0},       {800, 986, 491},  {800, 106, 118},
                                   {800, 987, 242}, {9500, 988, 482}, {9999, 989, 487}};
ArtWerte artWerte(int art) {
    return art >= 1 && art <= 5 ? kArtWerte[art] : kArtWerte[0];
}

int letzterBusDerArt(int art) {
    switch (art) {
        case 1:
            return letzterBus.block;
        case 2:
            return letzterBus.weiche;
        case 3:
            return letzterBus.signal;
        case 4:
            return letzterBus.taster;
        case 5:
            return letzterBus.led;
        default:
            return -1;
    }
}

// Moves object n of the kind from bus `alt` to `neu` when it is on the diagram and on that bus.
bool busTauschen(int art, int n, int alt, int neu) {
    auto tausch = [&](auto& feld, bool belegt) {
        if (!belegt || feld != alt) return false;
        feld = static_cast<std::remove_reference_t<decltype(feld)>>(neu);
        return true;
    };
    switch (art) {
        case 1:
            return blockInCapacity(n) && tausch(BlockTabelle[n].bus, BlockTabelle[n].segmentAnzahl > 0);
        case 2:
            return turnoutInCapacity(n) && tausch(WeicheTabelle[n].bus, WeicheTabelle[n].zellenAnzahl > 0);
        case 3:
            return signalInCapacity(n) && tausch(SignalTabelle[n].bus, SignalTabelle[n].zellenAnzahl > 0);
        case 4:
            return buttonInCapacity(n) && tausch(TasterTabelle[n].bus, TasterTabelle[n].zellenAnzahl > 0);
        case 5:
            return ledInCapacity(n) && tausch(LedTabelle[n].bus, LedTabelle[n].zellenAnzahl > 0);
        default:
            return false;
    }
}

std::string zeilenUmbruch(std::string s) {
    std::replace(s.begin(), s.end(), '@', '\n');
    return s;
}

std::vector<std::string> stuecke(const std::string& text, size_t anzahl) {
    std::vector<std::string> teile;
    size_t start = 0;
    for (;;) {
        const size_t p = text.find('#', start);
        teile.push_back(text.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    teile.resize(std::max(anzahl, teile.size()));
    return teile;
}

// A combo's text as a number; an empty text reads as 0.
int zahl(int gadget) {
    const std::string t = plat::trimBlanks(plat::gadgetText(gadget));
    if (t.empty()) return 0;
    return static_cast<int>(plat::parseIntPrefix(t));
}

}  // namespace

void BusWechselAusfuehrenPr();

namespace {
// The bus change window's captions, in the order of its labels.
std::string busWechselTitel(const ArtWerte& w) {
    return T(979) + T(w.titel) + T(980);
}
std::vector<std::string> busWechselBeschriftungen(const ArtWerte& w) {
    return {T(981), T(982), T(654) + T(w.bezeichnung) + T(656), T(655) + T(w.bezeichnung) + T(656)};
}
std::string drmListeTitel() {
    return T(drmTabelle ? 992 : 993);
}

// The window is laid out 220 pixels wide; a wider one for its title keeps its gadgets in the
// middle.
constexpr int kBusWechselBreite = 220;
void busWechselGadgetsPlatzieren(int breite) {
    const int dx = (breite - kBusWechselBreite) / 2;
    for (int i = 0; i < 4; ++i) plat::resizeGadget(kBeschriftung + i, 10 + dx, -1, -1, -1);
    for (int g : {kAlterBus, kNeuerBus, kVon, kBis}) plat::resizeGadget(g, 126 + dx, -1, -1, -1);
    plat::resizeGadget(kKnopf, -1, -1, kKnopfBreite, -1);  // as laid out, then fitted again
    plat::fitButtonRow({kKnopf}, 10 + dx, 210 + dx);
}
}  // namespace

void busWindowsInNewLanguage() {
    if (plat::windowExists(kFenster65)) {
        const ArtWerte w = artWerte(busWechselArt);
        plat::setWindowTitle(kFenster65, busWechselTitel(w));
        const std::vector<std::string> texte = busWechselBeschriftungen(w);
        for (size_t i = 0; i < texte.size(); ++i)
            plat::setGadgetText(kBeschriftung + static_cast<int>(i), texte[i]);
        plat::setGadgetText(kKnopf, T(657));
        const int breite = titleBarWidth(kBusWechselBreite, busWechselTitel(w));
        plat::resizeWindow(kFenster65, breite, plat::windowHeight(kFenster65));
        busWechselGadgetsPlatzieren(breite);
    }
}

void addBusChangeView() {
    views::View v;
    v.name = "bus change";
    v.isOpen = [] { return plat::windowExists(kFenster65); };
    // Its texts are the language's; the choices in its fields are the user's and stay.
    const auto titel = [] { return busWechselTitel(artWerte(busWechselArt)); };
    v.refresh = [titel] {
        if (plat::windowTitle(kFenster65) != titel()) busWindowsInNewLanguage();
    };
    v.diff = [titel] {
        const std::string gezeigt = plat::windowTitle(kFenster65);
        return gezeigt == titel() ? std::string()
                                  : "titled \"" + gezeigt + "\", a fresh fill \"" + titel() + "\"";
    };
    v.window = kFenster65;
    v.title = true;
    views::add(v);
}

void BusWechselFensterPr(int32_t art) {
    const ArtWerte w = artWerte(art);
    if (w.anzahl == 0) return;
    if (plat::windowExists(kFenster65)) plat::closeWindow(kFenster65);
    const int breite = titleBarWidth(kBusWechselBreite, busWechselTitel(w));
    if (!plat::openWindow(kFenster65, 0, 0, breite, 180, busWechselTitel(w),
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinWindowCentered, kEditorFenster))
        return;
    plat::useGadgetList(kFenster65);
    const std::vector<std::string> texte = busWechselBeschriftungen(w);
    for (int i = 0; i < 4; ++i)
        plat::textGadget(kBeschriftung + i, 10, i < 2 ? 16 + 26 * i : 81 + 26 * (i - 2), 110, 20,
                         texte[static_cast<size_t>(i)], plat::GfRight);
    plat::comboGadget(kAlterBus, 126, 14, 60, 21, plat::GfEditable);
    plat::comboGadget(kNeuerBus, 126, 40, 60, 21, plat::GfEditable);
    plat::comboGadget(kVon, 126, 79, 60, 21, plat::GfEditable);
    plat::comboGadget(kBis, 126, 105, 60, 21, plat::GfEditable);
    plat::buttonGadget(kKnopf, 70, 140, kKnopfBreite, 26, T(657));
    busWechselGadgetsPlatzieren(breite);
    for (int b = 0; b <= 8; ++b) {
        plat::addGadgetItem(kAlterBus, -1, std::to_string(b));
        plat::addGadgetItem(kNeuerBus, -1, std::to_string(b));
    }
    for (int n = 1; n <= w.anzahl; ++n) {
        plat::addGadgetItem(kVon, -1, std::to_string(n));
        plat::addGadgetItem(kBis, -1, std::to_string(n));
    }
    // Buses 0..8 and the kind's number range: fixed choices.
    for (int g : {kAlterBus, kNeuerBus, kVon, kBis}) views::showsNoTable(g);
    const int bus = letzterBusDerArt(art);
    if (bus >= 0) {
        plat::setGadgetText(kAlterBus, std::to_string(bus));
        plat::setGadgetText(kNeuerBus, std::to_string(bus));
    }
    plat::setGadgetText(kVon, "1");
    plat::setGadgetText(kBis, std::to_string(w.anzahl));
    busWechselArt = art;
}

void BusWechselAusfuehrenPr() {
    const int alt = zahl(kAlterBus), neu = zahl(kNeuerBus), von = zahl(kVon), bis = zahl(kBis);
    // The combos are editable: a bus the layout does not have would be cut into the byte.
    for (int bus : {alt, neu})
        if (bus < 0 || bus >= kBusCount) {
            std::string text = T(1001);
            const size_t p = text.find('#');
            if (p != std::string::npos) text.replace(p, 1, std::to_string(bus));
            plat::messageRequester(T(657), text, plat::MbOk | plat::MbIconWarning);
            return;
        }
    if (!(von >= 1 && bis >= 1 && bis > von && alt != neu)) return;
    const ArtWerte w = artWerte(busWechselArt);
    const std::vector<std::string> f = stuecke(zeilenUmbruch(T(990)), 4);
    const std::string frage =
        f[0] + std::to_string(alt) + f[1] + T(w.titel) + f[2] + std::to_string(neu) + f[3];
    if (plat::messageRequester(T(657), frage, plat::MbYesNo | plat::MbIconQuestion) == plat::IdYes) {
        // The index follows the objects to their new bus.
        const IndexFollows index(
            "bus-change", {ObjektTypBlock, ObjektTypWeiche, ObjektTypSignal, ObjektTypTaster, ObjektTypLed});
        int gezaehlt = 0;
        if (bis <= w.anzahl)
            for (int n = von; n <= bis; ++n)
                if (busTauschen(busWechselArt, n, alt, neu)) ++gezaehlt;
        if (gezaehlt > 0) GleisbildGeaendert = true;
        editorRedraw();
        const std::vector<std::string> m = stuecke(zeilenUmbruch(T(991)), 2);
        plat::messageRequester(T(657), m[0] + std::to_string(gezaehlt) + " " + T(w.titel) + m[1], plat::MbOk);
    }
    plat::closeWindow(kFenster65);
}

void NummernWaehlerPr() {
    BusWechselAusfuehrenPr();
}

void DrmListeFensterPr(int8_t tabelle) {
    // The open list keeps the marks the user set and has not confirmed: for the same table it
    // stays as it is; for the other table the user decides whether they go.
    if (plat::windowExists(kDrmListeFenster)) {
        const bool gleich = (tabelle != 0) == (drmTabelle != 0);
        if (gleich || (detectorListHoldsChanges() &&
                       plat::messageRequester(drmListeTitel(), meldungText(1060, {}),
                                              plat::MbYesNo | plat::MbIconQuestion) != plat::IdYes)) {
            plat::activateWindow(kDrmListeFenster);
            titleInStatus(drmListeTitel());
            return;
        }
        plat::closeWindow(kDrmListeFenster);
    }
    drmTabelle = tabelle;
    detectorMarksFromTable = true;
    const std::string titel = drmListeTitel();
    const WindowPlace ort = listWindowPlace(kDrmListeFenster);
    if (!plat::openWindow(kDrmListeFenster, ort.x, ort.y, 612, 310, titel,
                          plat::WinSystemMenu | plat::WinTitleBar, kEditorFenster))
        return;
    markWindowOpen(kDrmListeFenster);
    plat::useGadgetList(kDrmListeFenster);
    plat::listViewGadget(kDrmListe, 0, 0, 610, 280, T(tabelle ? 618 : 994), 41,
                         plat::GfCheckBoxes | plat::GfGridLines);
    plat::addListColumn(kDrmListe, -1, T(92), 90);
    plat::addListColumn(kDrmListe, -1, T(88), 80);
    plat::addListColumn(kDrmListe, -1, T(995), 394);
    plat::buttonGadget(kDrmOk, 270, 285, 80, 22, T(121));
    titleInStatus(titel);
    drmSprache = Sprache;
    fillDetectorList();
}

void detectorListStatusBack() {
    // Only while the line still shows the title: a later message is the user's current one.
    if (!statusTitel.empty() && AktuelleMeldung == statusTitel) StatusMeldungPr(statusVorher);
    statusTitel.clear();
}

void detectorListMarksFromTable() {
    detectorMarksFromTable = true;
}

namespace {

// The rows of the detector list: per bus and address with blocks, "\n" address "\n" bus "\n" the
// blocks on its bits, with the bus and the address.
struct DrmZeile {
    int bus, adresse;
    std::string text;
};
std::vector<DrmZeile> drmZeilen() {
    std::vector<DrmZeile> zeilen;
    for (int bus = 0; bus < kBusCount; ++bus)
        for (int a = 0; a <= 111 && a < kAddressTableAddresses; ++a) {
            std::string bloecke;
            // Bits 0 to 7 of the address: a ninth position would read the next address's bit 0.
            for (int bit = 0; bit < 8; ++bit) {
                const AddressCell& c = AdressTabelle[bus][a][bit];
                if (c.anzahl <= 0 || !c.erster || c.erster->art != 1) continue;
                if (!bloecke.empty()) bloecke += ", ";
                bloecke += std::to_string(c.erster->nummer);
            }
            if (!bloecke.empty())
                zeilen.push_back(
                    {bus, a, "\n" + std::to_string(a) + "\n" + std::to_string(bus) + "\n" + bloecke});
        }
    return zeilen;
}

bool tableFlag(int bus, int a) {
    return a >= 0 && a < kDetectorAddresses &&
           (drmTabelle ? Drm1Tabelle[bus][a][0] != 0 : Drm2Tabelle[bus][a] != 0);
}

uint64_t drmStand() {
    views::Fingerprint f;
    for (const DrmZeile& z : drmZeilen()) f.add(z.text);
    f.add(drmTabelle).add(detectorMarksFromTable).add(Sprache);
    return f.value();
}

uint64_t drmGezeigt = 0;

void drmFolgen() {
    if (drmSprache != Sprache) {
        plat::setWindowTitle(kDrmListeFenster, drmListeTitel());
        statusInNewLanguage(drmListeTitel());
        plat::setListColumnTitle(kDrmListe, 0, T(drmTabelle ? 618 : 994));
        plat::setListColumnTitle(kDrmListe, 1, T(92));
        plat::setListColumnTitle(kDrmListe, 2, T(88));
        plat::setListColumnTitle(kDrmListe, 3, T(995));
        plat::setGadgetText(kDrmOk, T(121));
        drmSprache = Sprache;
    }
    if (drmStand() != drmGezeigt) fillDetectorList();
}

// The rows as a fresh fill shows them; the marks are the user's where he set them and the
// table's for a diagram just read.
std::string drmUnterschied() {
    views::Rows soll;
    for (const DrmZeile& z : drmZeilen()) soll.rows.push_back(z.text);
    const views::Rows gezeigt = views::shownRows(kDrmListe);
    soll.chosen = gezeigt.chosen < static_cast<int>(soll.rows.size()) ? gezeigt.chosen : -1;
    std::string d = views::rowsDiff(kDrmListe, soll);
    if (d.empty() && detectorMarksFromTable) d = "the marks of the diagram read last are not shown";
    if (d.empty() && plat::windowTitle(kDrmListeFenster) != drmListeTitel())
        d = "titled \"" + plat::windowTitle(kDrmListeFenster) + "\", a fresh fill \"" + drmListeTitel() +
            "\"";
    return d;
}

}  // namespace

bool detectorListHoldsChanges() {
    if (!plat::windowExists(kDrmListeFenster)) return false;
    for (int i = 0; i < plat::countGadgetItems(kDrmListe); ++i) {
        const auto [bus, a] = detectorRow(i);
        if (bus < 0 || bus >= kBusCount) continue;
        if ((plat::gadgetItemState(kDrmListe, i) != 0) != tableFlag(bus, a)) return true;
    }
    return false;
}

bool detectorTicksMayBeDropped() {
    return !detectorListHoldsChanges() ||
           plat::messageRequester(drmListeTitel(), meldungText(1060, {}),
                                  plat::MbYesNo | plat::MbIconQuestion) == plat::IdYes;
}

void addDetectorView() {
    views::View v;
    v.name = "detectors";
    v.isOpen = [] { return plat::windowExists(kDrmListeFenster) && plat::gadgetExists(kDrmListe); };
    v.refresh = drmFolgen;
    v.diff = drmUnterschied;
    v.window = kDrmListeFenster;
    v.gadgets = {kDrmListe};
    views::add(v);
}

void fillDetectorList() {
    std::map<std::pair<int, int>, bool> gezeigt;  // (bus, address) -> the mark shown
    if (!detectorMarksFromTable)
        for (int i = 0; i < plat::countGadgetItems(kDrmListe); ++i)
            gezeigt[detectorRow(i)] = plat::gadgetItemState(kDrmListe, i) != 0;
    detectorMarksFromTable = false;
    plat::clearGadgetItems(kDrmListe);
    int zeile = 0;
    for (const DrmZeile& z : drmZeilen()) {
        plat::addGadgetItem(kDrmListe, -1, z.text);
        const auto alt = gezeigt.find({z.bus, z.adresse});
        const bool gesetzt = alt != gezeigt.end() ? alt->second : tableFlag(z.bus, z.adresse);
        plat::setGadgetItemState(kDrmListe, zeile, gesetzt ? 1 : 0);
        ++zeile;
    }
    drmGezeigt = drmStand();
}

void DrmListeOkPr() {
    if (!plat::windowExists(kDrmListeFenster)) return;
    // A detector flag of the first table registers its block's detector addresses.
    const IndexFollows index("detector-list", {ObjektTypBlockDrm1});
    for (int bus = 0; bus < kBusCount; ++bus)
        for (int a = 0; a < kDetectorAddresses; ++a) {
            if (drmTabelle)
                Drm1Tabelle[bus][a][0] = 0;
            else
                Drm2Tabelle[bus][a] = 0;
        }
    const int n = plat::countGadgetItems(kDrmListe);
    for (int i = 0; i < n; ++i) {
        if (!plat::gadgetItemState(kDrmListe, i)) continue;
        const auto [bus, a] = detectorRow(i);
        if (bus < 0 || bus >= kBusCount || a < 0 || a >= kDetectorAddresses) continue;
        if (drmTabelle)
            Drm1Tabelle[bus][a][0] = 1;
        else
            Drm2Tabelle[bus][a] = 1;
    }
    GleisbildGeaendert = true;
    FensterPositionMerkenPr(storedWindowHandle(kDrmListeFenster));
    plat::closeWindow(kDrmListeFenster);
    markWindowClosed(kDrmListeFenster);
    detectorListStatusBack();
    plat::messageRequester(T(36), T(772), plat::MbOk);
}
