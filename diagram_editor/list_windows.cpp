// The editor's object list windows: blocks (36), turnouts (41), signals (42), push buttons (43)
// and LEDs (44), one row per drawn object, sorted by a clicked column header and marking the
// object of a clicked row in the diagram; and the address overview window (45).
#include <algorithm>
#include <functional>
#include <iterator>

#include "common/geometry.h"
#include "common/language.h"
#include "common/views.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/editor_views.h"
#include "diagram_editor/printing.h"
#include "diagram_editor/tools/tools.h"
#include "diagram_editor/view.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/gui_fill.h"
#include "platform/image.h"
#include "platform/text.h"

// Shows the diagram's blocks, turnouts, signals, push-buttons and LEDs as sortable lists and marks
// a clicked row's object in the drawing. Each of these lists is one entry of arten, which holds
// both its fixed description and its current order, rows and fingerprint. Rows are built from the
// layout tables, sorted, and handed through zeigen to showListRows, which changes only what
// differs in the gadget. A refresh compares fingerprints first and rebuilds the rows only when the
// table, language or order has changed. Clicks arrive packed in ListeSortierenPr, which passes
// them on as header or row clicks. The address overview has its own gadget and row list and shares
// only the placing and the click entry.
int8_t BlockListeOffen = 0;
// The block last drawn red by a click in the block list, 0 for none; the next click redraws it
// plain before it shows another.
int32_t BlockListeLetzterBlock = 0;

namespace {

constexpr plat::Colour kListenHintergrund = 0xDAFEFD;
// Image numbers shared by all list windows; they are created on the first opening and used again
// by later ones.
constexpr int kBild0 = 5000, kBild1 = 5001;

// One row: the object's number and the keys the columns sort by, and the texts it shows.
struct Zeile {
    // Identifies the object across refills: zeigen finds the chosen row again by this number,
    // since a row's position changes with the order.
    int nummer = 0;
    std::string name;
    // Raw values, kept apart from the texts so that sorting is numeric, and so that an object
    // whose address cell is blank still has a key (0).
    int adresse = 0, bit = 0, bus = 0, rmAdresse = 0;
    std::vector<std::string> spalten;  // columns 1.. (column 0 stays empty)
};

struct Spalte {
    int text;  // language text of the header
    int breite;
};

// Description and running state of one list window. The entries live in arten for the whole run,
// because the registered views keep references to them.
struct ListenArt {
    const char* name;  // the view's name
    int fenster, gadget, knopf, breite, titel, listenBreite, knopfX;
    int zentriert;  // columns 1..zentriert are centred
    int letzteSortierSpalte;
    std::vector<Spalte> spalten;
    // Builds the rows in ascending object number. Whatever it shows must also go into quelle, or a
    // change of that field would not reach an open window.
    std::function<std::vector<Zeile>()> zeilen;
    // What the rows are made of: the table's fields they show.
    std::function<void(views::Fingerprint&)> quelle;
    // Bit 0 of richtung means descending. Bit 1 is set by kopfKlick for the name column and does
    // not affect the sorting.
    int sortSpalte = 1, richtung = 0;
    // Entry i must be the object shown in gadget row i, as a click on a row is turned into an
    // object number through this list.
    std::vector<Zeile> liste;
    // The rows' texts as the gadget holds them, and what they were made from.
    std::vector<std::string> texte;
    // The value of quellenStand at the last filling; folgen leaves the rows alone while it still
    // matches.
    uint64_t gezeigt = 0;
    int sprache = 0;  // the language of the title and the column heads

    // A list window sorts by its first column, ascending, until the user picks another.
    template <size_t N>
    ListenArt(const char* name, int fenster, int gadget, int knopf, int breite, int titel, int listenBreite,
              int knopfX, int zentriert, int letzteSortierSpalte, const Spalte (&spalten)[N],
              std::vector<Zeile> (*zeilen)(), void (*quelle)(views::Fingerprint&))
        : name(name),
          fenster(fenster),
          gadget(gadget),
          knopf(knopf),
          breite(breite),
          titel(titel),
          listenBreite(listenBreite),
          knopfX(knopfX),
          zentriert(zentriert),
          letzteSortierSpalte(letzteSortierSpalte),
          spalten(spalten, spalten + N),
          zeilen(zeilen),
          quelle(quelle) {}
};

// Zero means "none" in the fields shown this way, so 0 gives "-" and 12 gives "12".
std::string oderStrich(int v) {
    return v == 0 ? "-" : std::to_string(v);
}

std::vector<Zeile> blockZeilen() {
    std::vector<Zeile> z;
    // The loop ends at the first number beyond the table's capacity, tested before the table is
    // read, so a small table gives a short list.
    for (int b = 1; b <= 800 && blockInCapacity(b); ++b) {
        const BlockDaten& d = BlockTabelle[b];
        // A block without segments is not drawn in the diagram and gets no row; blockQuelle skips
        // by the same test.
        if (d.segmentAnzahl <= 0) continue;
        Zeile r{b, d.kuerzel, d.adresse, d.bit, d.bus, 0, {}};
        // Evaluated from left to right, so a bus outside the table or a negative address never
        // reaches the lookup.
        const bool drm =
            d.bus >= 0 && d.bus < kBusCount && d.adresse >= 0 && Drm1Tabelle[d.bus][d.adresse][0] != 0;
        // Address 0 means no address: the address cell then shows text 754, and bit and bus stay
        // blank.
        const bool adr = d.adresse > 0;
        // The order must match kBlockSpalten: the first text goes to column 1, the ninth to column
        // 9. The column numbers in schluessel rest on the same order.
        r.spalten = {std::to_string(b),
                     d.kuerzel,
                     adr ? std::to_string(d.adresse) : T(754),
                     adr ? std::to_string(d.bit) : "",
                     adr ? std::to_string(d.bus) : "",
                     T(drm ? 746 : 747),
                     oderStrich(d.length()),
                     oderStrich(d.automatikGeschwindigkeit),
                     d.name};
        z.push_back(r);
    }
    return z;
}

// Takes in the same blocks and fields as blockZeilen without building texts. The block number is
// added too, so a block that appears or vanishes changes the result.
void blockQuelle(views::Fingerprint& f) {
    for (int b = 1; b <= 800 && blockInCapacity(b); ++b) {
        const BlockDaten& d = BlockTabelle[b];
        if (d.segmentAnzahl <= 0) continue;
        // Only the yes or no shown in the row counts, so other changes in the Drm1Tabelle entry do
        // not cause a refill.
        const bool drm =
            d.bus >= 0 && d.bus < kBusCount && d.adresse >= 0 && Drm1Tabelle[d.bus][d.adresse][0] != 0;
        f.add(b).add(d.kuerzel).add(d.adresse).add(d.bit).add(d.bus).add(drm).add(d.length());
        f.add(d.automatikGeschwindigkeit).add(d.name);
    }
}

std::vector<Zeile> weicheZeilen() {
    std::vector<Zeile> z;
    for (int w = 1; w <= 800 && turnoutInCapacity(w); ++w) {
        const WeicheDaten& d = WeicheTabelle[w];
        if (d.zellenAnzahl <= 0) continue;
        Zeile r{w, d.name, d.adresse, d.bit, d.bus, d.rmAdresse, {}};
        const bool adr = d.adresse > 0;
        // Here the bus comes before the address, unlike in the block list, so without an address
        // text 754 stands in the bus column. schluessel allows for this difference.
        r.spalten = {std::to_string(w),
                     d.name,
                     adr ? std::to_string(d.bus) : T(754),
                     adr ? std::to_string(d.adresse) : "",
                     adr ? std::to_string(d.bit) : "",
                     oderStrich(d.rmAdresse),
                     T(d.antriebsArt != 0 ? 748 : 138),
                     T(d.invertiert != 0 ? 139 : 140),
                     std::to_string(d.zellenAnzahl),
                     oderStrich(d.gekoppelteWeiche),
                     std::to_string(d.block)};
        z.push_back(r);
    }
    return z;
}

void weicheQuelle(views::Fingerprint& f) {
    for (int w = 1; w <= 800 && turnoutInCapacity(w); ++w) {
        const WeicheDaten& d = WeicheTabelle[w];
        if (d.zellenAnzahl <= 0) continue;
        f.add(w).add(d.name).add(d.adresse).add(d.bit).add(d.bus).add(d.rmAdresse).add(d.antriebsArt);
        f.add(d.invertiert).add(d.zellenAnzahl).add(d.gekoppelteWeiche).add(d.block);
    }
}

// Kinds 6 and 7 share one text, and an unknown kind gives an empty cell rather than a wrong name.
std::string signalArtText(int art) {
    switch (art) {
        case 1:
            return T(755);
        case 2:
            return T(756);
        case 3:
            return T(757);
        case 4:
            return T(758);
        case 5:
            return T(975);
        case 6:
        case 7:
            return T(241);
        default:
            return "";
    }
}

std::vector<Zeile> signalZeilen() {
    std::vector<Zeile> z;
    for (int s = 1; s <= 800 && signalInCapacity(s); ++s) {
        const SignalDaten& d = SignalTabelle[s];
        if (d.zellenAnzahl <= 0) continue;
        Zeile r{s, d.name, d.adresse, d.bit, d.bus, 0, {}};
        const bool adr = d.adresse > 0;
        std::string bit = std::to_string(d.bit);
        // Kinds 3, 4 and 6 show two consecutive bits: bit 4 reads "4 + 5". Sorting still uses the
        // first bit alone, from Zeile::bit.
        if (d.art == 3 || d.art == 4 || d.art == 6) bit += " + " + std::to_string(d.bit + 1);
        r.spalten = {std::to_string(s),
                     d.name,
                     adr ? std::to_string(d.bus) : T(754),
                     adr ? std::to_string(d.adresse) : "",
                     adr ? bit : "",
                     signalArtText(d.art),
                     T(d.invertiert != 0 ? 139 : 140),
                     std::to_string(d.zellenAnzahl),
                     d.ersterPartner == 0 ? " " : std::to_string(d.ersterPartner),
                     oderStrich(d.zweiterPartner)};
        z.push_back(r);
    }
    return z;
}

void signalQuelle(views::Fingerprint& f) {
    for (int s = 1; s <= 800 && signalInCapacity(s); ++s) {
        const SignalDaten& d = SignalTabelle[s];
        if (d.zellenAnzahl <= 0) continue;
        f.add(s).add(d.name).add(d.adresse).add(d.bit).add(d.bus).add(d.art).add(d.invertiert);
        f.add(d.zellenAnzahl).add(d.ersterPartner).add(d.zweiterPartner);
    }
}

std::vector<Zeile> tasterZeilen() {
    std::vector<Zeile> z;
    for (int t = 1; t <= 9500 && buttonInCapacity(t); ++t) {
        const TasterDaten& d = TasterTabelle[t];
        if (d.zellenAnzahl <= 0) continue;
        Zeile r{t, d.name, d.adresse, d.bit, d.bus, 0, {}};
        const bool adr = d.adresse > 0;
        // With an address, a bit above 0 is shown as such, while bit 0 means that the three
        // patterns are shown instead. One row therefore never fills both the bit and the pattern
        // columns.
        const bool bitZeigen = adr && d.bit > 0;
        const bool muster = adr && d.bit == 0;
        // The holding time is divided by 1000 for display, so 1500 is formatted as 1.5; 0 shows
        // "-".
        r.spalten = {std::to_string(t),
                     d.name,
                     adr ? std::to_string(d.bus) : "",
                     adr ? std::to_string(d.adresse) : "",
                     bitZeigen ? std::to_string(d.bit) : "",
                     muster ? d.muster1 : "",
                     muster ? d.muster2 : "",
                     muster ? d.muster3 : "",
                     d.haltezeit == 0 ? "-" : plat::formatShownFraction(d.haltezeit / 1000.0, 2),
                     oderStrich(d.gruppe)};
        z.push_back(r);
    }
    return z;
}

void tasterQuelle(views::Fingerprint& f) {
    // The bounds and the skipped entries must stay those of tasterZeilen, or buttons beyond them
    // would be shown but never followed.
    for (int t = 1; t <= 9500 && buttonInCapacity(t); ++t) {
        const TasterDaten& d = TasterTabelle[t];
        if (d.zellenAnzahl <= 0) continue;
        f.add(t).add(d.name).add(d.adresse).add(d.bit).add(d.bus).add(d.muster1).add(d.muster2);
        f.add(d.muster3).add(d.haltezeit).add(d.gruppe);
    }
}

std::vector<Zeile> ledZeilen() {
    std::vector<Zeile> z;
    for (int l = 1; l <= 9999 && ledInCapacity(l); ++l) {
        const LedDaten& d = LedTabelle[l];
        if (d.zellenAnzahl <= 0) continue;
        Zeile r{l, d.name, d.adresse, d.bit, d.bus, 0, {}};
        const bool adr = d.adresse > 0;
        // Without an address the cells stay blank; this list does not use text 754.
        r.spalten = {std::to_string(l), d.name, adr ? std::to_string(d.bus) : "",
                     adr ? std::to_string(d.adresse) : "", adr ? std::to_string(d.bit) : ""};
        z.push_back(r);
    }
    return z;
}

void ledQuelle(views::Fingerprint& f) {
    for (int l = 1; l <= 9999 && ledInCapacity(l); ++l) {
        const LedDaten& d = LedTabelle[l];
        if (d.zellenAnzahl <= 0) continue;
        f.add(l).add(d.name).add(d.adresse).add(d.bit).add(d.bus);
    }
}

// Each window's column headers (language texts) and widths.
const Spalte kBlockSpalten[] = {{498, 70}, {984, 80}, {92, 90}, {744, 90}, {88, 80},
                                {745, 45}, {89, 60},  {90, 60}, {98, 200}};
const Spalte kWeicheSpalten[] = {{498, 58}, {499, 68}, {88, 68},  {92, 88},  {87, 88}, {99, 68},
                                 {97, 74},  {96, 62},  {749, 60}, {750, 70}, {167, 70}};
// The kind column holds the longest kind ("Distant signal on the mast") whole; the bus, address
// and partner columns, which hold short numbers, give it the room within the window.
const Spalte kSignalSpalten[] = {{498, 58},  {499, 68}, {88, 56},  {86, 73},  {87, 68},
                                 {751, 140}, {96, 62},  {749, 60}, {750, 62}, {752, 62}};
const Spalte kTasterSpalten[] = {{498, 58}, {499, 68}, {88, 68},  {92, 88},  {87, 68},
                                 {339, 68}, {340, 68}, {341, 68}, {753, 68}, {343, 50}};
const Spalte kLedSpalten[] = {{498, 58}, {499, 68}, {88, 68}, {92, 88}, {87, 68}};
// AdressListeFensterPr walks these heads with a fixed count of six, so another column needs that
// count raised as well.
const Spalte kAdressSpalten[] = {{88, 70}, {92, 90}, {87, 90}, {243, 130}, {498, 68}, {98, 150}};

// Per row: view name, window, list gadget, print button, window width, title text, list width,
// print button x, columns 1..n centred, last sortable column, column headers, rows, their source.
ListenArt arten[5] = {
    {"blocks", kBlockListeFenster, 842, 834, 717, 493, 720, 280, 5, 5, kBlockSpalten, blockZeilen,
     blockQuelle},
    {"turnouts", kWeicheListeFenster, 844, 835, 617, 494, 620, 280, 6, 6, kWeicheSpalten, weicheZeilen,
     weicheQuelle},
    {"signals", kSignalListeFenster, 845, 836, 720, 495, 720, 280, 5, 6, kSignalSpalten, signalZeilen,
     signalQuelle},
    {"push-buttons", kTasterListeFenster, 846, 837, 700, 496, 694, 280, 5, 6, kTasterSpalten, tasterZeilen,
     tasterQuelle},
    {"LEDs", kLedListeFenster, 847, 838, 380, 497, 374, 180, 5, 6, kLedSpalten, ledZeilen, ledQuelle},
};

// Null for a gadget that is none of the five lists; ListeSortierenPr relies on this to ignore
// foreign notifications.
ListenArt* artDesGadgets(int gadget) {
    for (ListenArt& a : arten)
        if (a.gadget == gadget) return &a;
    return nullptr;
}

// The keys a column sorts by: the main key first, then the ties (always ascending). An empty
// list leaves the rows as they are.
std::vector<std::function<int(const Zeile&)>> schluessel(const ListenArt& a, int spalte) {
    auto adr = [](const Zeile& z) { return z.adresse; };
    auto bit = [](const Zeile& z) { return z.bit; };
    auto bus = [](const Zeile& z) { return z.bus; };
    // The same column number holds different fields: column 3 is the address for blocks but the
    // bus in the other lists, so the window has to be known first.
    const bool block = a.fenster == kBlockListeFenster;
    const bool weicheSignal = a.fenster == kWeicheListeFenster || a.fenster == kSignalListeFenster;
    switch (spalte) {
        case 3:
            if (block) return {adr, bit, bus};
            if (weicheSignal) return {bus, adr, bit};
            // Push-buttons and LEDs sort by the one key only; rows of equal bus keep their number
            // order, because the sort is stable and starts from freshly built rows.
            return {bus};
        case 4:
            if (block) return {bit, adr, bus};
            if (weicheSignal) return {adr, bit, bus};
            return {adr};
        case 5:
            if (block) return {bus, adr, bit};
            if (a.fenster == kWeicheListeFenster) return {bit, adr, bus};
            return {bit};
        case 6:
            if (a.fenster == kWeicheListeFenster) return {[](const Zeile& z) { return z.rmAdresse; }};
            // Only turnouts have a key for column 6. For signals and push-buttons the rows stay in
            // the number order in which they were built.
            return {};
        default:
            return {};
    }
}

// One stable sort by the composite key: the main key in the chosen direction, its ties
// ascending by the further keys (the same order as repeated tie passes over the sorted list).
void sortieren(const ListenArt& a, std::vector<Zeile>& liste, int spalte, int richtung) {
    // Only the lowest bit decides, so directions 0 and 2 both ascend and 1 and 3 both descend.
    const bool ab = (richtung & 1) != 0;
    if (spalte == 1) {
        std::stable_sort(liste.begin(), liste.end(), [ab](const Zeile& x, const Zeile& y) {
            return ab ? x.nummer > y.nummer : x.nummer < y.nummer;
        });
        return;
    }
    if (spalte == 2) {
        std::stable_sort(liste.begin(), liste.end(), [ab](const Zeile& x, const Zeile& y) {
            // Upper and lower case of ASCII letters compare equal; names that differ only in that
            // keep their number order.
            const std::string p = plat::toLowerAscii(x.name), q = plat::toLowerAscii(y.name);
            return ab ? p > q : p < q;
        });
        return;
    }
    const auto k = schluessel(a, spalte);
    if (k.empty()) return;
    // Example: blocks by address, descending, with address/bit 12/3, 12/1 and 20/5 come out as
    // 20/5, 12/1, 12/3. The address runs downwards, the bits within address 12 still upwards.
    std::stable_sort(liste.begin(), liste.end(), [&](const Zeile& x, const Zeile& y) {
        const int p = k[0](x), q = k[0](y);
        if (p != q) return ab ? p > q : p < q;
        for (size_t i = 1; i < k.size(); ++i)
            if (k[i](x) != k[i](y)) return k[i](x) < k[i](y);
        // Rows equal in every key must compare as not less either way, as the sort demands a
        // strict ordering; they then keep their number order.
        return false;
    });
}

std::string zeilenText(const Zeile& z) {
    std::string text;
    // The line break goes before each cell, so number 12 named Hall becomes "\n12\nHall". The
    // leading break stands for the empty column 0, and showListRows starts reading behind it.
    for (const std::string& s : z.spalten) text.append(1, '\n').append(s);
    return text;
}

// The rows a fresh fill shows, in the window's order.
std::vector<Zeile> frischeZeilen(const ListenArt& a) {
    // Always built anew from the table, so that ties and columns without a key fall back to number
    // order and not to the previously chosen order.
    std::vector<Zeile> liste = a.zeilen();
    sortieren(a, liste, a.sortSpalte, a.richtung);
    return liste;
}

// What the rows are made of now, the language and order included.
uint64_t quellenStand(const ListenArt& a) {
    views::Fingerprint f;
    a.quelle(f);
    // The language counts because the cells hold translated texts, which change without any change
    // in the table. Column and direction count because they decide the row order.
    f.add(Sprache).add(a.sortSpalte).add(a.richtung);
    return f.value();
}

// The gadget shows `liste`: only rows that differ are written, rows beyond are added or
// removed; the chosen row stays on its object wherever the object's row now lies, and no row
// is chosen once the object is gone.
void zeigen(ListenArt& a, std::vector<Zeile> liste) {
    // The choice must be read before a.liste is replaced, as the gadget's row index still refers
    // to the old rows.
    const int gewaehlt = plat::gadgetState(a.gadget);
    // The index may be -1 for no choice, so it is checked before it is used on the old list.
    const bool mitWahl = gewaehlt >= 0 && gewaehlt < static_cast<int>(a.liste.size());
    const int nummer = mitWahl ? a.liste[static_cast<size_t>(gewaehlt)].nummer : 0;
    a.liste = std::move(liste);
    std::vector<std::string> texte;
    texte.reserve(a.liste.size());
    for (const Zeile& z : a.liste) texte.push_back(zeilenText(z));
    // Also brings a.texte up to date, which the next call compares against.
    showListRows(a.gadget, a.texte, texte, 0xE1FFFF, 0xD8E9EC);
    int wahl = -1;
    for (size_t i = 0; mitWahl && i < a.liste.size(); ++i)
        if (a.liste[i].nummer == nummer) wahl = static_cast<int>(i);
    // Set only when it differs, so a refill that leaves the chosen row in place does not touch the
    // selection.
    if (plat::gadgetState(a.gadget) != wahl) plat::setGadgetState(a.gadget, wahl);
    // Taken after the filling, so that the next folgen finds nothing to do.
    a.gezeigt = quellenStand(a);
}

void fuellen(ListenArt& a, int spalte, int richtung) {
    // The order must be stored before frischeZeilen runs, because that reads it from a; it also
    // stays in force for later refreshes.
    a.sortSpalte = spalte;
    a.richtung = richtung;
    zeigen(a, frischeZeilen(a));
}

void headerBilderAnlegen() {
    // The images outlast the windows, so reopening a list must not create them again.
    if (!plat::imageExists(kBild0)) {
        plat::createImage(kBild0, 16, 16, 0xFFFFFF);
        plat::DrawPass pass(kBild0);
        if (pass) plat::triangle(3, 5, 12, 5, 8, 11, 0);  // ascending mark
    }
    if (!plat::imageExists(kBild1)) {
        plat::createImage(kBild1, 16, 16, 0xFFFFFF);
        plat::DrawPass pass(kBild1);
        if (pass) plat::triangle(3, 11, 12, 11, 8, 5, 0);  // descending mark
    }
}

// The title of column i + 1 as the window shows it.
std::string spaltenTitel(const ListenArt& a, size_t i) {
    std::string titel = T(a.spalten[i].text);
    // Index 5 is column 6. Opening, language change and head titles all pass through here, so the
    // colon cannot get lost in one of them.
    if (a.fenster == kBlockListeFenster && i + 1 == 6) titel += ":";
    return titel;
}
std::string ersteSpalteTitel(const ListenArt& a) {
    // Column 0 is created together with the gadget, one unit wide, and its cells stay empty; the
    // real data starts at column 1.
    return a.fenster == kBlockListeFenster ? T(143) : "  ";
}

void oeffnen(ListenArt& a) {
    // Opening an open list starts it afresh, with the default order and no chosen row.
    if (plat::windowExists(a.fenster)) plat::closeWindow(a.fenster);
    const WindowPlace ort = listWindowPlace(a.fenster);
    if (!plat::openWindow(a.fenster, ort.x, ort.y, a.breite, 310, T(a.titel),
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinTool, kEditorFenster))
        return;
    markWindowOpen(a.fenster);
    plat::useGadgetList(a.fenster);
    // A list a little wider than its window would hide its right frame and scroll bar.
    plat::listViewGadget(a.gadget, 0, 0, std::min(a.listenBreite, plat::windowWidth(a.fenster)), 280,
                         ersteSpalteTitel(a), 1,
                         plat::GfFullRowSelect | plat::GfGridLines | plat::GfAlwaysShowSelection);
    // The pictures must exist before the columns are inserted, since the first two columns hand
    // them to the header.
    headerBilderAnlegen();
    // Columns 1 and 2 bring the two pictures into the header in this order; the later columns pass
    // 0 and add none. kopfKlick then switches a column between picture index 0 and 1.
    for (size_t i = 0; i < a.spalten.size(); ++i) {
        const int spalte = static_cast<int>(i) + 1;
        SpalteMitBildEinfuegenPr(a.gadget, spalte, a.spalten[i].breite, spalte <= a.zentriert ? 1 : 0,
                                 spaltenTitel(a, i),
                                 spalte == 1   ? kBild0
                                 : spalte == 2 ? kBild1
                                               : 0);
    }
    plat::setGadgetBackColour(a.gadget, kListenHintergrund);
    plat::buttonGadget(a.knopf, a.knopfX, 285, 60, 22, T(94));
    // Matches the mark that column 1 has just received.
    a.sortSpalte = 1;
    a.richtung = 0;
    // The new gadget is empty, so the remembered rows and texts are dropped before zeigen compares
    // against them or looks up a chosen row.
    a.liste.clear();
    a.texte.clear();
    a.sprache = Sprache;
    zeigen(a, frischeZeilen(a));
    if (a.fenster == kBlockListeFenster) BlockListeOffen = 1;
}

// The title, the column heads and the print button in the language now in use.
void inNeuerSprache(ListenArt& a) {
    plat::setWindowTitle(a.fenster, T(a.titel));
    plat::setListColumnTitle(a.gadget, 0, ersteSpalteTitel(a));
    for (size_t i = 0; i < a.spalten.size(); ++i)
        plat::setListColumnTitle(a.gadget, static_cast<int>(i) + 1, spaltenTitel(a, i));
    plat::setGadgetText(a.knopf, T(94));
    // Remembered so that the heads are retitled once per change of language. The rows follow in
    // folgen, as their fingerprint contains the language too.
    a.sprache = Sprache;
}

// The view of list window a: the rows its table gives now, in the order the user chose.
void folgen(ListenArt& a) {
    if (a.sprache != Sprache) inNeuerSprache(a);
    // Comparing fingerprints first saves building, sorting and comparing all rows when nothing has
    // changed.
    if (quellenStand(a) != a.gezeigt) zeigen(a, frischeZeilen(a));
}

// Gives an empty text when the window shows what a fresh filling would show, otherwise a
// description of the difference. It changes nothing in the window.
std::string unterschied(const ListenArt& a) {
    const std::vector<Zeile> frisch = frischeZeilen(a);
    views::Rows soll;
    for (const Zeile& z : frisch) soll.rows.push_back(zeilenText(z));
    // A fresh fill chooses the row of the object chosen now.
    const views::Rows gezeigt = views::shownRows(a.gadget);
    if (gezeigt.chosen >= 0) {
        // The object is identified by the number in column 1 of the gadget itself, not by a.liste,
        // so the check does not depend on the remembered rows.
        const std::string nummer = plat::gadgetItemText(a.gadget, gezeigt.chosen, 1);
        for (size_t i = 0; i < frisch.size(); ++i)
            if (std::to_string(frisch[i].nummer) == nummer) soll.chosen = static_cast<int>(i);
    }
    std::string d = views::rowsDiff(a.gadget, soll);
    if (d.empty() && plat::windowTitle(a.fenster) != T(a.titel))
        d = "titled \"" + plat::windowTitle(a.fenster) + "\", a fresh fill \"" + T(a.titel) + "\"";
    return d;
}

// A neu other than 0 opens the window anew. With 0 an open list is refilled in its current order,
// whatever the fingerprint says, and a closed one stays closed.
void fensterPr(int index, int8_t neu) {
    ListenArt& a = arten[index];
    if (neu) {
        oeffnen(a);
        return;
    }
    if (!plat::windowExists(a.fenster)) return;
    zeigen(a, frischeZeilen(a));
}

void kopfKlick(ListenArt& a, int spalte) {
    // A ring of the list's own kind goes away even when the clicked column turns out not to be
    // sortable.
    if (a.fenster == kWeicheListeFenster) WeicheMarkierungEntfernenPr();
    if (a.fenster == kSignalListeFenster) SignalMarkierungEntfernenPr();
    if (a.fenster == kTasterListeFenster) TasterMarkierungEntfernenPr();
    if (a.fenster == kLedListeFenster) LedMarkierungEntfernenPr();
    const int grenze = a.fenster == kBlockListeFenster ? 5 : 6;
    // Column 0 and the columns beyond the limit are ignored before their picture is read or
    // changed.
    if (spalte < 1 || spalte > grenze) return;
    // The picture in the head is the memory of the direction. After opening, column 1 shows index
    // 0, so the first click on it gives direction 1, descending, and the second gives 0 again.
    const int richtung = SpaltenBildLesenPr(a.gadget, spalte) == 0 ? 1 : 0;
    SpaltenBildSetzenPr(a.gadget, spalte, richtung);
    // The name column passes 2 or 3 instead of 0 or 1; sortieren treats them alike, but the value
    // is stored and enters the fingerprint.
    fuellen(a, spalte, richtung + (spalte == 2 ? 2 : 0));
}

}  // namespace

// Brings the gadget from the texts in gezeigt to those in soll, each in the form zeilenText
// builds. On entry gezeigt must be what the gadget holds; on return it equals soll.
void showListRows(int gadget, std::vector<std::string>& gezeigt, const std::vector<std::string>& soll,
                  plat::Colour gerade, plat::Colour ungerade) {
    // If the gadget holds fewer rows than remembered, only those present count as shown and the
    // rest are appended again. A negative count is taken as 0.
    size_t alt = std::min(gezeigt.size(), static_cast<size_t>(std::max(0, plat::countGadgetItems(gadget))));
    gezeigt.resize(alt);
    const size_t n = soll.size();
    // Painting waits until every row is in when many change: the list shows once, filled. A few
    // rows changed in place repaint only themselves; turning painting back on repaints the
    // whole window.
    constexpr size_t kFewRows = 8;
    // Starts with the rows to be added or removed, then counts the changed ones until the limit is
    // passed. With 10 rows shown, 12 wanted and 7 changed it reaches 2 + 7 = 9, above 8, so
    // painting is held.
    size_t anders = alt > n ? alt - n : n - alt;
    for (size_t i = 0; i < std::min(alt, n) && anders <= kFewRows; ++i)
        if (soll[i] != gezeigt[i]) ++anders;
    const bool angehalten = anders > kFewRows;
    if (angehalten) plat::setGadgetRedraw(gadget, false);
    for (size_t i = 0; i < std::min(alt, n); ++i) {
        if (soll[i] == gezeigt[i]) continue;
        size_t von = 1;
        // Cuts the row into cells: in "\n12\nHall" position 1 gives "12" for column 1 and position
        // 4 gives "Hall" for column 2. The comparison is <= so that an empty last cell, which
        // starts exactly at the end of the text, is still written and clears an old value.
        for (int c = 1; von <= soll[i].size(); ++c) {
            const size_t bis = soll[i].find('\n', von);
            const std::string zelle =
                soll[i].substr(von, bis == std::string::npos ? std::string::npos : bis - von);
            // Unchanged cells are left alone, so a row with one new value repaints no more than
            // that cell needs.
            if (plat::gadgetItemText(gadget, static_cast<int>(i), c) != zelle)
                plat::setGadgetItemText(gadget, static_cast<int>(i), zelle, c);
            if (bis == std::string::npos) break;
            von = bis + 1;
        }
        gezeigt[i] = soll[i];
    }
    // Removes from the end, which keeps the indexes of the remaining rows valid. Afterwards alt is
    // at most n.
    for (; alt > n; --alt) plat::removeGadgetItem(gadget, static_cast<int>(alt) - 1);
    gezeigt.resize(std::min(alt, n));
    // From here alt is the first row still missing: with 10 rows shown and 12 wanted, rows 10 and
    // 11 are remembered here and appended to the gadget next.
    gezeigt.insert(gezeigt.end(), soll.begin() + static_cast<std::ptrdiff_t>(alt), soll.end());
    plat::appendListRows(gadget, soll, alt, gerade, ungerade);
    // Must follow every switching off above, or the list would stay unpainted; so no return may be
    // added in between.
    if (angehalten) plat::setGadgetRedraw(gadget, true);
}

// Covers the four kinds marked by rings. A block is not among them, as it is marked by drawing it
// red.
void ringsOff() {
    WeicheMarkierungEntfernenPr();
    SignalMarkierungEntfernenPr();
    TasterMarkierungEntfernenPr();
    LedMarkierungEntfernenPr();
}

namespace {

void zeilenKlick(ListenArt& a, int zeile) {
    if (zeile < 0 || zeile >= static_cast<int>(a.liste.size())) return;
    const int n = a.liste[zeile].nummer;
    if (a.fenster == kBlockListeFenster) {
        // A ring keeps the picture it covers: taken off first, it never pastes the block's red
        // back once the block is drawn plain.
        ringsOff();
        // The block of the previous click is redrawn before the new one turns red, so the list
        // leaves only one block marked.
        if (BlockListeLetzterBlock > 0) BlockFarbigZeichnenPr(BlockListeLetzterBlock, 1, 1);
        // The request holds for this one drawing only; left set, later drawings of a block would
        // find it still standing.
        BlockZentrierenAnfrage = 1;
        GleisbildBlockZeichnenPr(n, 0xFF, 1);
        BlockZentrierenAnfrage = 0;
        BlockListeLetzterBlock = n;
        return;
    }
    int x = 0, y = 0;
    bool zelle = false;
    switch (a.fenster) {
        case kWeicheListeFenster:
            WeicheMarkierungEntfernenPr();
            // Turnouts and signals count their first cell from 1, with 0 for none: ersteZelle 1
            // means list index 0. The bounds are checked before the cell is read.
            if (turnoutInCapacity(n) && WeicheTabelle[n].ersteZelle > 0 &&
                static_cast<size_t>(WeicheTabelle[n].ersteZelle - 1) < WeicheZellenListe.size()) {
                const TurnoutCell& c = WeicheZellenListe[WeicheTabelle[n].ersteZelle - 1];
                x = c.x, y = c.y, zelle = true;
            }
            break;
        case kSignalListeFenster:
            SignalMarkierungEntfernenPr();
            if (signalInCapacity(n) && SignalTabelle[n].ersteZelle > 0 &&
                static_cast<size_t>(SignalTabelle[n].ersteZelle - 1) < SignalZellenListe.size()) {
                const SignalCell& c = SignalZellenListe[SignalTabelle[n].ersteZelle - 1];
                x = c.x, y = c.y, zelle = true;
            }
            break;
        case kTasterListeFenster:
            TasterMarkierungEntfernenPr();
            // Push-buttons and LEDs count their first cell from 0, so 0 is a valid index and the
            // number of cells has to tell whether there is one.
            if (buttonInCapacity(n) && TasterTabelle[n].zellenAnzahl > 0 &&
                static_cast<size_t>(TasterTabelle[n].ersteZelle) < TasterZellenListe.size()) {
                const ButtonCell& c = TasterZellenListe[TasterTabelle[n].ersteZelle];
                x = c.x, y = c.y, zelle = true;
            }
            break;
        default:
            LedMarkierungEntfernenPr();
            if (ledInCapacity(n) && LedTabelle[n].zellenAnzahl > 0 &&
                static_cast<size_t>(LedTabelle[n].ersteZelle) < LedZellenListe.size()) {
                const LedCell& c = LedZellenListe[LedTabelle[n].ersteZelle];
                x = c.x, y = c.y, zelle = true;
            }
            break;
    }
    // Without a valid cell there is no place to show, so the view stays where it is and nothing
    // new is marked.
    if (!zelle) return;
    // The view moves first and the ring is drawn afterwards, as a ring keeps the picture it
    // covers.
    AnsichtZentrierenPr(x, y - 1);
    switch (a.fenster) {
        case kWeicheListeFenster:
            WeicheMarkiert = 1;
            WeicheMarkierenPr(n);
            // The kinds 4, 7, 9 and 12 set here are the same that adressZeileZeigen sets, so both
            // ways of marking leave the same record.
            MarkiertesObjektArt = 4;
            break;
        case kSignalListeFenster:
            SignalMarkiert = 1;
            SignalMarkierenPr(n);
            MarkiertesObjektArt = 7;
            break;
        case kTasterListeFenster:
            TasterMarkiert = 1;
            TasterMarkierenPr(n);
            MarkiertesObjektArt = 9;
            break;
        default:
            LedMarkiert = 1;
            LedMarkierenPr(n);
            MarkiertesObjektArt = 12;
            break;
    }
    MarkiertesObjektNummer = n;
}

// A row of the address overview shows its object: the block red with the view on it, rings
// around every cell of a turnout, signal, push-button or LED. The kind is remembered so that
// the next row click or command takes the marking away again.
void adressZeileZeigen(int zeile) {
    if (zeile < 0 || zeile >= static_cast<int>(GleisbildAdressListe.size())) return;
    const GleisbildAdressDaten& z = GleisbildAdressListe[zeile];
    // The old marking goes first, while kind and number still describe it; they are overwritten at
    // the end.
    ObjektMarkierungEntfernenPr();
    // art stays 0 unless a case below really marks something, so every failed check ends as
    // "nothing marked".
    int n = z.nummer, art = 0;
    switch (z.objektTyp) {
        case 1:
            if (!blockInCapacity(n)) break;
            BlockZentrierenAnfrage = 1;
            GleisbildBlockZeichnenPr(n, 0xFF, 1);
            BlockZentrierenAnfrage = 0;
            art = 1;
            break;
        case 4:
        case 6:
            // A first cell below 1 or beyond the list leaves the switch before anything is marked.
            if (!turnoutInCapacity(n) || WeicheTabelle[n].ersteZelle < 1 ||
                static_cast<size_t>(WeicheTabelle[n].ersteZelle - 1) >= WeicheZellenListe.size())
                break;
            WeicheZelleAktuell = WeicheTabelle[n].ersteZelle - 1;
            WeicheMarkiert = 1;
            WeicheMarkierenPr(n);
            art = 4;
            break;
        case 7:
            if (!signalInCapacity(n) || SignalTabelle[n].ersteZelle < 1 ||
                static_cast<size_t>(SignalTabelle[n].ersteZelle - 1) >= SignalZellenListe.size())
                break;
            SignalZelleAktuell = SignalTabelle[n].ersteZelle - 1;
            SignalMarkiert = 1;
            SignalMarkierenPr(n);
            art = 7;
            break;
        case 9:
        case 10:
            // A barrier's switch is listed under the barrier's number.
            if (z.objektTyp == 9 && z.typText == T(761)) n += 9522;
            // Checked after the shift above: barrier 3 is looked up as button 9525, beyond the
            // 9500 that the push-button list shows.
            if (!buttonInCapacity(n) || TasterTabelle[n].zellenAnzahl < 1 ||
                static_cast<size_t>(TasterTabelle[n].ersteZelle) >= TasterZellenListe.size())
                break;
            TasterZelleAktuell = TasterTabelle[n].ersteZelle;
            TasterMarkiert = 1;
            TasterMarkierenPr(n);
            art = 9;
            break;
        case 12:
            if (!ledInCapacity(n) || LedTabelle[n].zellenAnzahl < 1 ||
                static_cast<size_t>(LedTabelle[n].ersteZelle) >= LedZellenListe.size())
                break;
            LedZelleAktuell = LedTabelle[n].ersteZelle;
            LedMarkiert = 1;
            LedMarkierenPr(n);
            art = 12;
            break;
        default:
            break;  // block parts and turntables have nothing to mark
    }
    refreshDrawingArea();
    MarkiertesObjektArt = art;
    // Stores the shifted number for a barrier's switch, as that is the button actually marked; 0
    // goes with kind 0.
    MarkiertesObjektNummer = art ? n : 0;
}

}  // namespace

WindowPlace listWindowPlace(int window) {
    const FensterGeometrieDaten& g = FensterGeometrieTabelle[window];
    // A window with a stored place of its own opens there; the staggered places below are only for
    // those without one.
    if (!hasNoOwnPlace(g)) return storedOpeningPlace(window);
    static const int kReihe[] = {kBlockListeFenster,  kWeicheListeFenster, kSignalListeFenster,
                                 kTasterListeFenster, kLedListeFenster,    kAdressListeFenster,
                                 kDrmListeFenster};
    // The position in the row gives the step. A window not found in it gets index 7, one step
    // beyond the last.
    const int i =
        static_cast<int>(std::find(std::begin(kReihe), std::end(kReihe), window) - std::begin(kReihe));
    // A step as high as a title bar leaves each list's caption to be seen and taken.
    constexpr int kAbstand = 10, kSchritt = 30;
    // Signals are third, index 2, and so open 10 + 30 * 2 = 70 to the right of the editor's frame
    // and 70 below its bars.
    return {plat::windowX(kEditorFenster) + plat::windowFrameLeft(kEditorFenster) + kAbstand + kSchritt * i,
            editorBarsBottom() + kAbstand + kSchritt * i};
}

void SpalteMitBildEinfuegenPr(int32_t gadget, int32_t spalte, int32_t breite, int32_t ausrichtung,
                              const std::string& titel, int32_t bild) {
    plat::addListColumn(gadget, spalte, titel, breite, ausrichtung);
    // A column without a picture of its own falls back to index 0, and a negative index from the
    // header is raised to 0 as well.
    const int index = bild > 0 ? plat::addListHeaderPicture(gadget, bild) : 0;
    plat::setListColumnPicture(gadget, spalte, std::max(0, index));
}

void SpaltenBildSetzenPr(int32_t gadget, int32_t spalte, int32_t index) {
    plat::setListColumnPicture(gadget, spalte, index);
}

int SpaltenBildLesenPr(int32_t gadget, int32_t spalte) {
    // For a missing gadget an error box appears and 0 is returned, which kopfKlick would read as
    // ascending.
    if (!plat::gadgetExists(gadget)) {
        plat::messageRequester("Error", "--> " + std::to_string(gadget), plat::MbOk | plat::MbIconError);
        return 0;
    }
    return plat::listColumnPicture(gadget, spalte);
}

// The number is the position in arten, used again by the filling methods below; reordering that
// table means changing both groups.
void BlockListeFensterPr(int8_t neu) {
    fensterPr(0, neu);
}
void WeicheListeFensterPr(int8_t neu) {
    fensterPr(1, neu);
}
void SignalListeFensterPr(int8_t neu) {
    fensterPr(2, neu);
}
void TasterListeFensterPr(int8_t neu) {
    fensterPr(3, neu);
}
void LedListeFensterPr(int8_t neu) {
    fensterPr(4, neu);
}

// Unlike fensterPr it does not ask whether the window is open, and it leaves the mark in the
// column head as it is; kopfKlick sets that itself.
void BlockListeFuellenPr(int32_t spalte, int32_t richtung) {
    fuellen(arten[0], spalte, richtung);
}
void WeicheListeFuellenPr(int32_t spalte, int32_t richtung) {
    fuellen(arten[1], spalte, richtung);
}
void SignalListeFuellenPr(int32_t spalte, int32_t richtung) {
    fuellen(arten[2], spalte, richtung);
}
void TasterListeFuellenPr(int32_t spalte, int32_t richtung) {
    fuellen(arten[3], spalte, richtung);
}
void LedListeFuellenPr(int32_t spalte, int32_t richtung) {
    fuellen(arten[4], spalte, richtung);
}

void ListeSortierenPr(int32_t code, int32_t daten) {
    // The low 16 bits are the gadget, the high 16 the row or column: 0x0005034A means gadget 842,
    // the block list, with value 5.
    const int gadget = daten & 0xFFFF;
    // A row of -1 arrives here as 65535. The row methods reject it because it lies beyond the end
    // of their lists.
    const int wert = (daten >> 16) & 0xFFFF;
    // The address overview is not in arten, so it is handled first; a click on its column heads
    // does nothing.
    if (gadget == 848) {
        if (code == plat::NmClick) adressZeileZeigen(wert);
        return;
    }
    ListenArt* a = artDesGadgets(gadget);
    if (!a) return;
    if (code == plat::LvnColumnClick) kopfKlick(*a, wert);
    if (code == plat::NmClick) zeilenKlick(*a, wert);
}

void ListeZeileZeigenPr(int32_t liste, int32_t zeile) {
    ListenZeileWaehlenPr(liste, zeile);
}

void addListViews() {
    // The callbacks keep a reference to the entry itself, not a copy, so they see the current
    // order and rows; this holds because arten is never resized.
    for (ListenArt& a : arten) {
        views::View v;
        v.name = a.name;
        // Window and gadget are both asked for, so that a refresh never meets a window whose list
        // is not there.
        v.isOpen = [&a] { return plat::windowExists(a.fenster) && plat::gadgetExists(a.gadget); };
        v.refresh = [&a] { folgen(a); };
        v.diff = [&a] { return unterschied(a); };
        v.window = a.fenster;
        v.gadgets = {a.gadget};
        views::add(v);
    }
    views::add(addressOverviewView());
}

void AdressListeFensterPr() {
    // As with the other lists, calling it again closes the open window and builds it anew.
    if (plat::windowExists(kAdressListeFenster)) plat::closeWindow(kAdressListeFenster);
    const WindowPlace ort = listWindowPlace(kAdressListeFenster);
    if (!plat::openWindow(kAdressListeFenster, ort.x, ort.y, 620, 350, T(977),
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinTool, kEditorFenster))
        return;
    markWindowOpen(kAdressListeFenster);
    plat::useGadgetList(kAdressListeFenster);
    plat::listViewGadget(848, 0, 0, 620, 310, "", 1, plat::GfFullRowSelect | plat::GfGridLines);
    plat::setListRowHeight(848, 18);
    for (int i = 0; i < 6; ++i) {
        const int spalte = i + 1;
        const bool mitte = spalte == 1 || spalte == 2 || spalte == 3 || spalte == 5;
        plat::addListColumn(848, spalte, T(kAdressSpalten[i].text), kAdressSpalten[i].breite, mitte ? 1 : 0);
    }
    plat::textGadget(9660, 100, 323, 74, 20, T(88), plat::GfRight);
    plat::comboGadget(841, 180, 320, 60, 21);
    // The first entry is the text the bus choice reads as "all buses".
    plat::addGadgetItem(841, -1, T(774));
    // The entry for all buses comes first, so bus b stands at index b + 1: bus 0 at 1, bus 8 at 9.
    for (int b = 0; b <= 8; ++b) plat::addGadgetItem(841, -1, std::to_string(b));
    views::showsNoTable(841);
    // Index 0 is the entry for all buses, so the overview opens without a restriction to one bus.
    plat::setGadgetState(841, 0);
    plat::buttonGadget(840, 280, 320, 60, 22, T(94));
    plat::setGadgetBackColour(848, kListenHintergrund);
    addressOverviewOpened();
    AdressListeBusWahlPr(1);
}
