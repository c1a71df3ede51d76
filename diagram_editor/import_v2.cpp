/*
 * Reads a diagram saved in the older record format into the current tables and lists, and converts
 * the route file lying beside it. GleisbildV2ImportierenPr runs the whole sequence: it asks for a
 * file and options, empties the diagram, reads the file, saves under a new name and then offers
 * the route conversion. Reading is line by line: importRecord picks an importer by record code,
 * the importers fill table entries and append cells, and mergeImportedRuns then orders the lists
 * and sets the runs. The four V2Bus values and GleisbildDateiName are shared state: the buses must
 * be chosen before records are read, and the new name set before routes are written.
 */
#include "diagram_editor/import_v2.h"

#include <algorithm>
#include <vector>

#include "common/message_log.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/files.h"
#include "diagram_editor/tools/tools.h"
#include "layout/address_index.h"
#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/draw_diagram.h"
#include "layout/file_names.h"
#include "layout/pages.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/gui_fit.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/text.h"

// The buses chosen in the options window. The record importers copy them into each object they
// read, and the route conversion puts them in place of the kind letters, so diagram and routes
// agree on the bus numbers.
int8_t V2BusBlock = 0;
int8_t V2BusWeiche = 0;
int8_t V2BusSignal = 0;
int8_t V2BusTaster = 0;

namespace {

// Separator of the text record. It is two bytes long, which is why V2Fields steps on by the
// separator's size and not by one.
const std::string kSection = "\xC2\xA7";

std::string t(int n) {
    return languageText(n);
}

// The fields of a line split at every separator; field(1) is the record code. A missing
// field reads as empty and its number as 0.
struct V2Fields {
    std::vector<std::string> f;
    // "a,,b" gives three fields with the middle one empty, and an empty line gives one empty
    // field. The separator must not be empty, or the search would never move on.
    V2Fields(const std::string& line, const std::string& sep) {
        size_t start = 0;
        for (size_t p = line.find(sep); p != std::string::npos; p = line.find(sep, start)) {
            f.push_back(line.substr(start, p - start));
            start = p + sep.size();
        }
        f.push_back(line.substr(start));
    }
    // k counts from 1 while the vector counts from 0. The check on both ends lets callers ask for
    // fields a short line does not have.
    std::string text(size_t k) const { return k >= 1 && k <= f.size() ? f[k - 1] : std::string(); }
    long long number(size_t k) const { return layoutNumber(text(k)); }
    // Fields from..to joined by "," and closed by ";": one group of a sub-line.
    std::string group(size_t from, size_t to) const {
        // With fields 8 to 10 holding 5, 7 and 9, group(8, 10) gives "5,7,9;". Missing fields
        // still get their comma, so later values keep their position.
        std::string g;
        for (size_t k = from; k <= to; ++k) g += (k > from ? "," : "") + text(k);
        return g + ";";
    }
};

// Narrows without a range check: a value too large for T keeps only its low bits, so 200 cut to
// int8_t becomes -56. Values that serve as table indexes need inRange as well.
template <class T>
T cut(long long v) {
    return static_cast<T>(v);
}

// Both ends are included, and 0 is refused because object numbers start at 1. The test runs on the
// full long long, before any narrowing could bring a large number back into range.
bool inRange(long long n, int max) {
    return n >= 1 && n <= max;
}

int pageCount() {
    // A layout number outside 1..7 has no entry to use here, so the plain page count applies.
    // Otherwise the count is columns times rows: 3 by 2 gives 6 pages.
    if (SeitenLayout < 1 || SeitenLayout > 7) return SeitenAnzahl;
    return SeitenLayoutTabelle[SeitenLayout].spalten * SeitenLayoutTabelle[SeitenLayout].zeilen;
}

// A page the objects of a record may be placed on; pages below 1 name no page, and a page
// whose offset lies beyond the cell grid could place nothing: its record is skipped.
bool pageAllowed(long long seite, bool limited) {
    return seite >= 1 && (!limited || seite <= pageCount()) && pagePlaceable(seite);
}

void registerPushButton(int n) {
    TasterDaten& d = TasterTabelle[n];
    // The registrations are made from the button as it was read, before the default third pattern
    // is filled in below.
    addRawRegistrations(buttonAddressEntries(n, d));
    // The default is given only to an addressed button with bit 0 that has a first pattern but no
    // third one. A third pattern from the file is kept.
    if (d.adresse >= 1 && d.bit == 0 && !d.muster1.empty() && d.muster3.empty()) d.muster3 = "11111111";
}

void importBlock(const V2Fields& f, plat::LineReader& in) {
    const long long seite = f.number(2), n = f.number(3);
    if (!inRange(n, kMaxBlocks) || !pageAllowed(seite, true)) return;  // its segment line is met alone
    BlockDaten& b = BlockTabelle[n];
    b.bus = V2BusBlock;
    b.adresse = cut<int8_t>(f.number(4));
    b.bit = cut<int8_t>(f.number(5));
    b.setLength(cut<int16_t>(f.number(6)));
    b.automatikGeschwindigkeit = cut<int16_t>(f.number(7));
    b.name = f.text(14);
    // The entries are computed from the block itself, so its bus, address and bit have to be
    // filled in first. The turnout, signal and turntable importers keep the same order.
    addRawRegistrations(blockAddressEntries(int(n), b));
    // The middle field of the group decides whether there is a label at all: 0 or a missing field
    // adds none. The arrow below is tested the same way through field 12.
    if (f.number(9) > 0) BlockBezeichnerLesenPr(f.group(8, 10), int(n), int(seite));
    if (f.number(12) > 0) {
        const std::string pfeil = f.group(11, 13);
        // The arrow reader is given one value more than the record holds. The closing ";" is taken
        // off and a 0 added, so "3,4,1;" becomes "3,4,1, 0;".
        BlockPfeileLesenPr(pfeil.substr(0, pfeil.size() - 1) + ", 0;", int(n), int(seite));
    }
    // A block record takes up two lines. This call consumes the second one, so the main loop goes
    // on with the next record; it must happen exactly once for an accepted block.
    BlockSegmenteLesenPr(in.next(), int(n), int(seite));
}

void importTurnout(const V2Fields& f) {
    const long long seite = f.number(2), n = f.number(3);
    if (!inRange(n, kMaxTurnouts) || !pageAllowed(seite, true)) return;
    WeicheDaten& w = WeicheTabelle[n];
    w.bus = V2BusWeiche;
    w.adresse = cut<int16_t>(f.number(4));
    w.bit = cut<int8_t>(f.number(5));
    w.rmAdresse = cut<int16_t>(f.number(6));
    w.block = cut<int16_t>(f.number(7));
    w.invertiert = cut<int8_t>(f.number(8));
    w.antriebsArt = cut<int8_t>(f.number(9));
    w.gekoppelteWeiche = cut<int16_t>(f.number(10));
    w.name = f.text(11);
    addRawRegistrations(turnoutAddressEntries(int(n), w));
    if (f.number(13) > 0) WeicheZellenLesenPr(f.group(12, 17), int(n), int(seite));
}

void importSignal(const V2Fields& f) {
    const long long seite = f.number(2), n = f.number(3);
    if (!inRange(n, kMaxSignals) || !pageAllowed(seite, true)) return;
    SignalDaten& s = SignalTabelle[n];
    // Field 5 packs two values: 128 is the inversion flag and the lower seven bits are the bit
    // number. 133 gives bit 5 with the flag set. The flag is stored as -128 in an int8_t, so test
    // it for non-zero, not for 1.
    const long long v = f.number(5), zweiter = f.number(9);
    s.bus = V2BusSignal;
    s.adresse = cut<int8_t>(f.number(4));
    s.invertiert = cut<int8_t>(v & 128);
    s.bit = cut<int8_t>(v & 127);
    s.ersterBlock = cut<int16_t>(f.number(6));
    s.art = cut<int8_t>(f.number(7));
    s.weiche = cut<int16_t>(f.number(8));
    s.name = f.text(10);
    // For kinds above 5 the ninth field can carry a partner signal in multiples of 1024: 3072
    // names signal 3. The link is entered on both signals, and the range check comes first because
    // the partner number is used as an index.
    if (s.art > 5 && zweiter >= 1024 && inRange(zweiter / 1024, kMaxSignals)) {
        s.ersterPartner = cut<int16_t>(zweiter / 1024);
        SignalTabelle[zweiter / 1024].ersterPartner = static_cast<int16_t>(n);
    }
    s.zweiterBlock = cut<int16_t>(zweiter);
    addRawRegistrations(signalAddressEntries(int(n), s));
    // Blocks and the turnout point back to their signal. If several signals name the same block,
    // the one read last stays entered.
    if (inRange(s.ersterBlock, kMaxBlocks)) BlockTabelle[s.ersterBlock].signal = static_cast<int16_t>(n);
    if (inRange(s.zweiterBlock, kMaxBlocks)) BlockTabelle[s.zweiterBlock].signal = static_cast<int16_t>(n);
    if (inRange(s.weiche, kMaxTurnouts)) WeicheTabelle[s.weiche].abhaengigesSignal = static_cast<int16_t>(n);
    // The older signal symbols 6.. are the current 1..
    long long code = f.number(11);
    if (code > 5) code -= 5;
    // The cell reader gets its values in its own order: the converted symbol code first, then
    // fields 12 to 15, 17 and 18. Field 16 is left out.
    const std::string zellen = std::to_string(code) + "," + f.text(12) + "," + f.text(13) + "," + f.text(14) +
                               "," + f.text(15) + "," + f.text(17) + "," + f.text(18) + ";";
    SignalZellenLesenPr(zellen, int(n), int(seite));
}

void importText(const std::string& line) {
    // The line is split anew here because importRecord has split it at commas, and the text itself
    // may contain some.
    const V2Fields f(line, kSection);
    const long long seite = f.number(2);
    // Texts, symbols, displays, lamps and turntables are not held to the page count, only to pages
    // that can be placed. Blocks, turnouts, signals and buttons are held to both.
    if (!pageAllowed(seite, false)) return;
    // The page offset is a shared global. It is cleared first so that nothing from the previous
    // record's page can remain when the offset for this page is worked out.
    SeitenVersatz = SeitenVersatzDaten{};
    SeitenVersatzPr(seite);
    TextDaten d;
    d.text = f.text(3);
    const double groesse = plat::parseDoublePrefix(plat::trimBlanks(f.text(4)));
    // A size outside 0 to 1000, or one that cannot be read as a number, is stored as 0.
    d.groesse = groesse > 0 && groesse < 1000 ? static_cast<float>(groesse) : 0.0f;
    // Positions in the file are relative to their page. The page offset counts in steps of 5
    // units: with an offset of 10, a stored 20 becomes 20 + 50 - 5 = 65.
    d.x = cut<int32_t>(f.number(5) + 5LL * SeitenVersatz.x - 5);
    d.y = cut<int32_t>(f.number(6) + 5LL * SeitenVersatz.y - 5);
    d.farbe = cut<int32_t>(f.number(7));
    d.schrift = f.text(8);
    if (f.number(9)) d.stil |= kTextBold;
    if (f.number(10)) d.stil |= kTextItalic;
    if (f.number(11)) d.stil |= kTextStrikeOut;
    if (f.number(12)) d.stil |= kTextUnderline;
    TextListe.push_back(d);
}

void importSymbol(const V2Fields& f) {
    const long long seite = f.number(2);
    if (!pageAllowed(seite, false)) return;
    SeitenVersatz = SeitenVersatzDaten{};
    SeitenVersatzPr(seite);
    SymbolDaten d;
    d.form = cut<int8_t>(f.number(3));
    d.x = cut<int16_t>(f.number(4) + 5LL * SeitenVersatz.x - 5);
    d.y = cut<int16_t>(f.number(5) + 5LL * SeitenVersatz.y - 5);
    d.farbe = cut<int32_t>(f.number(6));
    d.setWidth(cut<int16_t>(f.number(7)));
    d.setLineThickness(cut<int8_t>(f.number(8)));
    d.setHeight(cut<int16_t>(f.number(9)));
    SymbolListe.push_back(d);
}

void importTurntable(const V2Fields& f) {
    // Here the object number comes before the page, the other way round from the block, turnout
    // and signal records.
    const long long n = f.number(2), seite = f.number(3);
    if (!inRange(n, kMaxTurntable) || !pageAllowed(seite, false)) return;
    SeitenVersatz = SeitenVersatzDaten{};
    SeitenVersatzPr(seite);
    DrehscheibeDaten& d = DrehscheibeTabelle[n];
    d.bus = 1;
    // The centre takes the page offset without the 5 units that texts and symbols subtract.
    d.mitteX = cut<int32_t>(f.number(4) + 5LL * SeitenVersatz.x);
    d.mitteY = cut<int32_t>(f.number(5) + 5LL * SeitenVersatz.y);
    const long long adresse = f.number(6);
    // Checked before narrowing: anything outside 1..127 becomes 0 and does not wrap into some
    // other address.
    d.adresse = adresse >= 1 && adresse <= 127 ? cut<int8_t>(adresse) : 0;
    d.setPositionCount(cut<int16_t>(f.number(9)));
    d.setRadius(50);
    d.setColour(9474192);
    // Label and button cells are placed relative to the centre, so mitteX and mitteY must be final
    // by now.
    d.setLabelX(d.mitteX - 9);
    d.setLabelY(d.mitteY - 46);
    static const int kDx[5] = {-18, 0, 18, 20, 20};
    static const int kDy[5] = {8, 8, 8, -17, -7};
    for (int i = 0; i < 5; ++i) {
        // Each turntable owns five consecutive button numbers from 9501 on: turntable 1 has 9501
        // to 9505, turntable 2 has 9506 to 9510. The order within the five matches kDx and kDy.
        const int taster = 9501 + 5 * (int(n) - 1) + i;
        ButtonCell c;
        c.x = d.mitteX + kDx[i];
        c.y = d.mitteY + kDy[i];
        c.colourOff = c.colourOn = 12632256;
        c.taster = static_cast<int16_t>(taster);
        TasterZellenListe.push_back(c);
        // The cell was just appended, so its index is the list size less one.
        TasterTabelle[taster].ersteZelle = static_cast<int32_t>(TasterZellenListe.size()) - 1;
        TasterTabelle[taster].zellenAnzahl = 1;
        TasterTabelle[taster].drehscheibe = static_cast<int16_t>(n);
    }
    addRawRegistrations(turntableAddressEntries(int(n), d));
}

void importRecord(const std::string& line, plat::LineReader& in) {
    const V2Fields f(line, ",");
    // Both are read up front because the object number is in field 2 for some codes and in field
    // 3, after the page, for others. Each case checks the one it uses as an index.
    const long long n2 = f.number(2), n3 = f.number(3);
    switch (layoutNumber(line.substr(0, 4))) {
        case 1234:
            importBlock(f, in);
            break;
        case 1244:
            if (inRange(n2, kMaxBlocks)) BlockTabelle[n2].kuerzel = f.text(3);
            break;
        case 1235:
            importTurnout(f);
            break;
        case 1236:
            importSignal(f);
            break;
        case 1239:
            if (inRange(n3, kMaxButton) && pageAllowed(n2, true))
                TasterZellenLesenPr(f.group(4, 9), int(n3), int(n2));
            break;
        case 1241:
            if (inRange(n2, kMaxButton)) {
                TasterDaten& d = TasterTabelle[n2];
                d.adresse = cut<int16_t>(f.number(3));
                d.bit = cut<int8_t>(f.number(4));
                d.bus = V2BusTaster;
                // Field 5 is not used; the bus comes from the options instead.
                d.haltezeit = cut<int16_t>(f.number(6));
                d.muster1 = plat::toUpperAscii(plat::trimBlanks(f.text(7)));
                d.muster2 = plat::toUpperAscii(plat::trimBlanks(f.text(8)));
                d.muster3 = plat::toUpperAscii(plat::trimBlanks(f.text(9)));
                d.gruppe = cut<int16_t>(f.number(10));
                registerPushButton(int(n2));
            }
            break;
        case 1242:
            // Names arrive in records of their own and touch only the name, so they may come
            // before or after the record with the object's other data.
            if (inRange(n2, kMaxButton)) TasterTabelle[n2].name = f.text(3);
            break;
        case 1237:
            importText(line);
            break;
        case 1238:
            importSymbol(f);
            break;
        case 1243:
            if (inRange(n3, kMaxDisplay) && pageAllowed(n2, false)) {
                // The older record has a position but no size or this colour value, so fixed ones
                // are put between the position and fields 6 to 9. The reader then gets one
                // complete group.
                const std::string rechteck =
                    f.text(4) + "," + f.text(5) + ", 66, 12, 12632256, " + f.group(6, 9);
                VAnzeigeZellenLesenPr(rechteck, int(n3), int(n2));
            }
            break;
        case 1246:
            if (inRange(n2, kMaxDisplay)) VAnzeigeTabelle[n2].name = f.text(3);
            break;
        case 1245:
            if (inRange(n2, kMaxDisplay)) VAnzeigeTabelle[n2].zweiterText = f.text(3);
            break;
        case 1248:
            if (inRange(n3, kLedMax) && pageAllowed(n2, false))
                LedZellenLesenPr(f.group(4, 9), int(n3), int(n2));
            break;
        case 1249:
            if (inRange(n2, kLedMax)) LedTabelle[n2].name = f.text(3);
            break;
        case 1247:
            importTurntable(f);
            break;
        default:
            break;  // other codes and lines without a code
    }
}

// An object's elements may come from records far apart in the older file; its run must be
// contiguous, so every list is ordered by owner (stable: each owner keeps its order) and the
// runs are set anew.
template <class Elem, class Owner, class SetRun>
void groupByOwner(std::vector<Elem>& liste, Owner owner, SetRun setRun) {
    std::stable_sort(liste.begin(), liste.end(),
                     [&](const Elem& a, const Elem& b) { return owner(a) < owner(b); });
    // After sorting, owners 3, 1, 3 stand as 1, 3, 3, and setRun is called with (1, 0, 1) and (3,
    // 1, 2): owner, first index, count. Owners without elements get no call, so their run fields
    // stay as they were.
    for (size_t i = 0; i < liste.size();) {
        size_t j = i;
        while (j < liste.size() && owner(liste[j]) == owner(liste[i])) ++j;
        setRun(owner(liste[i]), static_cast<int32_t>(i), static_cast<int32_t>(j - i));
        i = j;
    }
}

// Runs once all records are read, since sorting moves elements and makes earlier indexes into
// these lists stale. The run starts differ by table: segments, labels, arrows and display cells
// store the index from 0, turnout and signal cells store it plus 1. Owners outside their table are
// sorted along but get no run.
void mergeImportedRuns() {
    groupByOwner(
        BlockSegmentListe, [](const BlockSegmentEntry& e) { return int(e.block); },
        [](int b, int32_t first, int32_t count) {
            if (!inRange(b, kMaxBlocks)) return;
            BlockTabelle[b].ersterSegment = first;
            BlockTabelle[b].segmentAnzahl = count;
            // The part numbers are given anew from 1, so segments from several records of one
            // block end up with one unbroken numbering.
            for (int32_t i = 0; i < count; ++i)
                BlockSegmentListe[first + i].teil = static_cast<int16_t>(i + 1);
        });
    groupByOwner(
        BlockBezeichnerListe, [](const BlockLabel& e) { return int(e.block); },
        [](int b, int32_t first, int32_t count) {
            if (!inRange(b, kMaxBlocks)) return;
            BlockTabelle[b].ersterBezeichner = first;
            BlockTabelle[b].bezeichnerAnzahl = count;
        });
    groupByOwner(
        BlockPfeilListe, [](const BlockArrow& e) { return int(e.block); },
        [](int b, int32_t first, int32_t count) {
            if (!inRange(b, kMaxBlocks)) return;
            BlockTabelle[b].ersterPfeil = first;
            BlockTabelle[b].pfeilAnzahl = count;
        });
    groupByOwner(
        WeicheZellenListe, [](const TurnoutCell& e) { return int(e.weiche); },
        [](int w, int32_t first, int32_t count) {
            if (!inRange(w, kMaxTurnouts)) return;
            WeicheTabelle[w].ersteZelle = first + 1;
            WeicheTabelle[w].zellenAnzahl = count;
        });
    // The chains of turnout cells per block follow the new order.
    for (BlockDaten& b : BlockTabelle) b.ersteWeichenZelle = 0;
    // Holds the last cell seen for each block, -1 for none yet, so that one pass over the list can
    // link every chain in list order.
    std::vector<int32_t> letzte(BlockTabelle.size(), -1);
    for (size_t i = 0; i < WeicheZellenListe.size(); ++i) {
        TurnoutCell& c = WeicheZellenListe[i];
        c.naechste = 0;
        // A cell whose block number has no table entry stays out of the chains. Block 0 passes, so
        // cells without a block are chained under entry 0.
        if (c.block < 0 || static_cast<size_t>(c.block) >= BlockTabelle.size()) continue;
        if (BlockTabelle[c.block].ersteWeichenZelle == 0)
            BlockTabelle[c.block].ersteWeichenZelle = int32_t(i) + 1;
        // The head is stored plus 1, the links are plain indexes. Cells 4 and 9 of one block give
        // head 5, cell 4 linking to 9 and cell 9 ending with 0. Index 0 can never follow another
        // cell, so 0 is free to mark the end.
        if (letzte[c.block] >= 0) WeicheZellenListe[letzte[c.block]].naechste = static_cast<int16_t>(i);
        letzte[c.block] = static_cast<int32_t>(i);
    }
    groupByOwner(
        SignalZellenListe, [](const SignalCell& e) { return int(e.signal); },
        [](int s, int32_t first, int32_t count) {
            if (!inRange(s, kMaxSignals)) return;
            SignalTabelle[s].ersteZelle = first + 1;
            SignalTabelle[s].zellenAnzahl = count;
        });
    groupByOwner(
        VAnzeigeZellenListe, [](const DisplayCell& e) { return int(e.anzeige); },
        [](int a, int32_t first, int32_t count) {
            if (!inRange(a, kMaxDisplay)) return;
            VAnzeigeTabelle[a].ersteZelle = first;
            VAnzeigeTabelle[a].zellenAnzahl = count;
        });
    TasterZellenSortierenPr();
    LedZellenSortierenPr();
}

// The route file beside a diagram, as every reader names it; folders and an existing file are
// found in any letter case.
std::string routeFileBeside(const std::string& diagram) {
    return plat::resolvePath(routeFileNameFor(plat::toPosixPath(diagram)));
}

std::string routeTarget() {
    return routeFileBeside(GleisbildDateiName);
}

}  // namespace

std::string importedDiagramName(const std::string& alteDatei) {
    // Only the file name of the old path is used; its folder plays no part. The result is a
    // relative name in the program's backslash form.
    return "Stellwerk\\" + companionFileName(fileNameOfPath(alteDatei), ".BWS", "_V3.BWS", true);
}

// Adds to whatever the tables and lists hold, so the caller empties the diagram first. Returns
// false if the file cannot be opened, before anything is changed.
bool GleisbildV2LesenPr(const std::string& dateiName) {
    plat::LineReader in;
    if (in.open(plat::resolvePath(dateiName)) != plat::FileStatus::Ok) return false;
    plat::setWaitCursor(true);
    while (!in.atEnd()) {
        const std::string line = in.next();
        // A line this short cannot hold the four characters of a record code.
        if (line.size() < 4) continue;
        importRecord(line, in);
    }
    // Comes before the index is built, so that the index is made from lists already in their final
    // order.
    mergeImportedRuns();
    GleisbildGeladen = true;
    GleisbildGeaendert = true;
    GleisbildIndexAufbauenPr();
    plat::setWaitCursor(false);
    dropLeftoverEvents(21);
    return true;
}

// Converts one route line. The code is the four characters after the first four, and it decides
// which field holds the kind letter. With turnouts on bus 2, a "W" in field 6 of a 2004 line
// becomes "2". Lines with other codes or too few fields come back unchanged.
std::string FahrstrassenV2ZeileKonvertierenPr(const std::string& zeile) {
    const long long code = layoutNumber(zeile.size() > 4 ? zeile.substr(4, 4) : std::string());
    size_t feld;
    if (code == 1245 || code == 2245)
        feld = 4;
    else if (code == 2004 || code == 3004)
        feld = 6;
    else
        return zeile;
    V2Fields f(zeile, "%");
    if (f.f.size() < feld) return zeile;
    std::string& art = f.f[feld - 1];
    // A kind that is none of the four letters gets bus 0; an empty field stays empty.
    int bus = 0;
    if (art == "B")
        bus = V2BusBlock;
    else if (art == "W")
        bus = V2BusWeiche;
    else if (art == "S")
        bus = V2BusSignal;
    else if (art == "T")
        bus = V2BusTaster;
    // Only the kind's own field takes the bus: the same letter elsewhere (a name) stays.
    if (!art.empty()) art = std::to_string(bus);
    std::string out;
    for (size_t k = 0; k < f.f.size(); ++k) out += (k ? "%" : "") + f.f[k];
    // Done only after the fields are joined again. Turning colons into separators earlier would
    // add fields and could shift the one that holds the kind.
    if (code == 1245 || code == 2245) std::replace(out.begin(), out.end(), ':', '%');
    return out;
}

// Returns false if the old file cannot be read, the user declines, or the backup or the new file
// cannot be written. The old lines are in memory before the target is touched.
bool FahrstrassenV2KonvertierenPr(const std::string& alteDatei) {
    std::vector<std::string> alt;
    if (plat::readLines(plat::resolvePath(alteDatei), alt) != plat::FileStatus::Ok) return false;
    // The target is named after GleisbildDateiName, so the diagram must already carry its new
    // name.
    const std::string ziel = routeTarget();
    if (plat::fileExists(ziel)) {
        // The route file of that name is kept as its backup before it is written anew.
        const std::string frage = t(20) + "\n\n" + plat::toProgramPath(ziel) + "\n\n" + t(21) + ". " + t(22);
        if (plat::messageRequester(t(19), frage, plat::MbYesNo | plat::MbIconWarning) != plat::IdYes)
            return false;
        const std::string sicherung = companionFileName(ziel, ".fs", "_Sicherung.FS");
        // Without a backup nothing is overwritten: a failed copy ends the conversion with the
        // existing route file as it was.
        if (!plat::copyFile(ziel, sicherung)) {
            showErrorBox("Error", t(403) + "\n\n" + sicherung);
            return false;
        }
    }
    std::vector<std::string> neu;
    neu.reserve(alt.size());
    for (const std::string& zeile : alt) {
        std::string z = zeile;
        // The same four characters as in FahrstrassenV2ZeileKonvertierenPr. A 3004 line goes
        // through both steps: its fifth field is lowered here and its sixth gets the bus below.
        if (layoutNumber(z.size() > 4 ? z.substr(4, 4) : std::string()) >= 3000) {
            // The fifth field's value moves down by 12, in that field only.
            V2Fields f(z, "%");
            if (f.f.size() >= 5) {
                // The field is written with a leading blank: 40 becomes " 28".
                f.f[4] = " " + std::to_string(layoutNumber(f.f[4]) - 12);
                z.clear();
                for (size_t k = 0; k < f.f.size(); ++k) z += (k ? "%" : "") + f.f[k];
            }
        }
        neu.push_back(FahrstrassenV2ZeileKonvertierenPr(z));
    }
    if (plat::writeLines(ziel, neu) != plat::FileStatus::Ok) {
        showErrorBox("Error", t(402) + "\n\n" + ziel);
        return false;
    }
    return true;
}

// Shows the options window and waits for it. Returns 1 when the values were accepted and 0 when
// the window was cancelled, closed or could not be opened. Page size and buses are written only on
// acceptance, so cancelling keeps the earlier values.
int GleisbildV2OptionenPr() {
    const int x = plat::windowX(kEditorHauptFenster) + (plat::windowWidth(kEditorHauptFenster) - 300) / 2;
    const int y = plat::windowY(kEditorHauptFenster) + (plat::windowHeight(kEditorHauptFenster) - 244) / 2;
    if (!plat::openWindow(kImportFenster, x, y, 300, 244, t(43), plat::WinSystemMenu | plat::WinTitleBar,
                          plat::windowExists(kEditorHauptFenster) ? kEditorHauptFenster : -1))
        return 0;
    plat::useGadgetList(kImportFenster);
    static const int kLabelY[6] = {25, 55, 90, 120, 150, 180};
    for (int i = 0; i < 6; ++i) plat::textGadget(3731 + i, 10, kLabelY[i], 170, 20, t(731 + i));
    plat::stringGadget(360, 190, 23, 40, 20, std::to_string(V2SeitenBreite), plat::GfNumeric);
    plat::stringGadget(361, 190, 53, 40, 20, std::to_string(V2SeitenHoehe), plat::GfNumeric);
    plat::setStringMaxLength(360, 5);
    plat::setStringMaxLength(361, 5);
    // The same order as in ziele further down; the gadget numbers 362 to 365 tie the two together.
    const int8_t busse[4] = {V2BusBlock, V2BusWeiche, V2BusSignal, V2BusTaster};
    static const int kComboY[4] = {87, 117, 147, 177};
    for (int i = 0; i < 4; ++i) {
        plat::comboGadget(362 + i, 190, kComboY[i], 40, 21);
        // Items 0 to 8 are added in order, so the selected position is itself the bus number and
        // needs no conversion when read back.
        for (int b = 0; b <= 8; ++b) plat::addGadgetItem(362 + i, -1, std::to_string(b));
        plat::setGadgetState(362 + i, std::clamp<int>(busse[i], 0, 8));
    }
    plat::buttonGadget(367, 90, 210, 60, 26, t(121));
    plat::buttonGadget(366, 150, 210, 60, 26, t(124));
    // The pair stays centred in the window, with its margins.
    plat::fitButtonRow({367, 366}, 10, 290);

    int ergebnis = -1;
    // The window waits for its own buttons: input given elsewhere meanwhile is refused with a word.
    while (ergebnis < 0) {
        if (!ownWindowEvent(kImportFenster)) {
            ergebnis = 0;
            break;
        }
        const int art = plat::currentEvent().kind;
        if (art == plat::EventCloseWindow || (art == plat::EventKey && plat::eventType() == plat::WmKeyDown &&
                                              plat::eventwParam() == plat::VkEscape)) {
            ergebnis = 0;
        } else if (art == plat::EventGadget && plat::eventGadget() == 366) {
            ergebnis = 0;
        } else if (art == plat::EventGadget && plat::eventGadget() == 367) {
            V2SeitenBreite = static_cast<int32_t>(layoutNumber(plat::gadgetText(360)));
            V2SeitenHoehe = static_cast<int32_t>(layoutNumber(plat::gadgetText(361)));
            int8_t* ziele[4] = {&V2BusBlock, &V2BusWeiche, &V2BusSignal, &V2BusTaster};
            // The state is clamped again on the way back, so a negative one, as with no selection,
            // becomes bus 0.
            for (int i = 0; i < 4; ++i)
                *ziele[i] = static_cast<int8_t>(std::clamp(plat::gadgetState(362 + i), 0, 8));
            ergebnis = 1;
        }
    }
    plat::closeWindow(kImportFenster);
    dropLeftoverEvents(101);
    return ergebnis;
}

void GleisbildV2ImportierenPr() {
    // Replacing the diagram drops unsaved changes only when the user says so.
    if (!changesMayBeDropped()) return;
    // Without a registry the older installation is looked for below the current folder.
    const std::string start = plat::currentFolder() + "/Stellwerk/";
    const std::string datei = plat::openFileRequester(t(770), start, t(175) + "|*.BWS");
    if (datei.empty()) return;
    // Asked before the diagram is emptied, so cancelling leaves the current one untouched, and
    // before reading, since the records take on the buses chosen here.
    if (GleisbildV2OptionenPr() == 0) return;
    emptyDiagram();
    GleisbildV2LesenPr(datei);
    // sizeof counts bytes but is used as a number of elements, which is right only as long as the
    // elements are one byte wide.
    std::fill(&Drm1Tabelle[0][0][0], &Drm1Tabelle[0][0][0] + sizeof Drm1Tabelle, uint8_t{0});
    std::fill(&Drm2Tabelle[0][0], &Drm2Tabelle[0][0] + sizeof Drm2Tabelle, uint8_t{0});
    // Set before saving and before the route conversion, which derives its target file from this
    // name.
    GleisbildDateiName = importedDiagramName(datei);
    gleisbildNameGelesen = false;
    GleisbildGeaendert = true;
    GleisbildZellenAufbauenPr();
    BlockMarkenZellenAufbauenPr();
    ProtokollMeldungPr(t(41) + GleisbildDateiName);
    BildNeuZeichnenPr();
    GleisbildSpeichernUnterPr(1);
    // Looked for beside the old diagram, not the new one. If no first line can be read from it,
    // there is nothing to convert and the question is not asked.
    const std::string alteFahrstrassen = routeFileBeside(datei);
    std::string ersteZeile;
    if (plat::readFirstLine(alteFahrstrassen, ersteZeile) != plat::FileStatus::Ok) return;
    if (plat::messageRequester(t(770), t(771), plat::MbYesNo) == plat::IdYes)
        FahrstrassenV2KonvertierenPr(alteFahrstrassen);
}
