#include "layout/diagram_reader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "layout/address_index.h"
#include "layout/cell_grid.h"
#include "layout/file_names.h"
#include "layout/operation_state.h"
#include "layout/pages.h"
#include "layout/tables.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/utf8_text.h"

namespace {

const std::string kSection = "\xC2\xA7";  // the text record's separator, in UTF-8

template <class T>
T cut(long long v) {
    return static_cast<T>(v);  // values are cut to the field's width, as the records hold them
}

std::string cutter(const std::string& zeile, int start, const std::string& sep) {
    if (start < 1) start = 1;
    const size_t from = static_cast<size_t>(start - 1);
    if (from > zeile.size()) {
        FeldPosition = 0;
        return std::string();
    }
    const size_t p = zeile.find(sep, from);
    if (p == std::string::npos) {
        FeldPosition = 0;
        return std::string();
    }
    FeldPosition = static_cast<int32_t>(p) + 1;
    return zeile.substr(from, p - from);
}

// Fields of one record cut one after the other; each starts after the previous separator.
struct Fields {
    const std::string& line;
    std::string sep;
    int next;
    std::string text() {
        std::string f = cutter(line, next, sep);
        // Without a separator the next field is cut from the line's start again.
        next = FeldPosition > 0 ? FeldPosition + static_cast<int>(sep.size()) : 1;
        return f;
    }
    long long number() { return layoutNumber(text()); }
};

// Calls `f` with each part of a sub-line: the text before each ";"; text after the last ";"
// is ignored. One buffer serves every part, so a line of very many parts builds no list.
template <class F>
void forEachPart(const std::string& zeile, F f) {
    std::string part;
    size_t start = 0;
    for (size_t p = zeile.find(';'); p != std::string::npos; p = zeile.find(';', start)) {
        part.assign(zeile, start, p - start);
        f(part);
        start = p + 1;
    }
}

std::vector<std::string> partsOf(const std::string& zeile) {
    std::vector<std::string> parts;
    forEachPart(zeile, [&](const std::string& p) { parts.push_back(p); });
    return parts;
}

// The numbers of one part, separated by any of `seps`; missing values read 0.
void numbersOf(const std::string& part, const char* seps, long long* out, int count) {
    size_t start = 0;
    for (int i = 0; i < count; ++i) {
        if (start > part.size()) {
            out[i] = 0;
            continue;
        }
        size_t p = part.find_first_of(seps, start);
        const size_t end = p == std::string::npos ? part.size() : p;
        out[i] = layoutNumber(part.substr(start, end - start));
        start = p == std::string::npos ? part.size() + 1 : p + 1;
    }
}

// 1-based position of a record's sixth character, where its first field starts; the fifth
// may be a two-byte character (the text record's "§", or a damaged record's letter).
int afterFifthCharacter(const std::string& line) {
    return static_cast<int>(plat::utf8Left(line, 5).size()) + 1;
}

bool inRange(long long n, int max) {
    return n >= 1 && n <= max;
}

}  // namespace

long long layoutNumber(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        if (v < 100000000000LL) v = v * 10 + (s[i] - '0');
    }
    return neg ? -v : v;
}

std::string replaceIgnoringCase(const std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    const std::string up = plat::toUpperAscii(text), upFrom = plat::toUpperAscii(from);
    std::string out;
    size_t pos = 0;
    for (size_t p = up.find(upFrom); p != std::string::npos; p = up.find(upFrom, pos)) {
        out += text.substr(pos, p - pos) + to;
        pos = p + from.size();
    }
    return out + text.substr(pos);
}

int SignalZweiBitPr(int art) {
    return (art == 3 || art == 4 || art == 6) ? 1 : 0;
}

std::string FeldSchneidenKommaPr(const std::string& zeile, int start) {
    return cutter(zeile, start, ",");
}
std::string FeldSchneidenSemikolonPr(const std::string& zeile, int start) {
    return cutter(zeile, start, ";");
}
std::string FeldSchneidenTextPr(const std::string& zeile, int start) {
    return cutter(zeile, start, kSection);
}

// ---------------------------------------------------------------------------------------
// Sub-line parsers. Each is called only with an object number inside its table.

SeitenVersatzDaten SeitenVersatz;
int32_t V2SeitenBreite = 188;
int32_t V2SeitenHoehe = 104;

namespace {

// The offset of page n in grid units, worked out in 64 bits: the page number comes from a
// file and may be any number the reader accepts.
bool pageOffset(long long seite, long long& x, long long& y) {
    if (SeitenLayout < 1 || SeitenLayout > 7 || seite < 1) return false;
    static const int kSpalten[8] = {0, 2, 3, 3, 4, 4, 5, 5};
    const long long spalten = kSpalten[SeitenLayout];
    const long long zeilen = std::max<int>(1, SeitenLayoutTabelle[SeitenLayout].zeilen);
    if (seite <= spalten * zeilen) {
        x = ((seite - 1) % spalten) * V2SeitenBreite;
        y = ((seite - 1) / spalten) * V2SeitenHoehe;
        return true;
    }
    // Beyond the layout's pages: on in its last row, further to the right. Past one grid
    // width of pages every offset lies outside the grid, whatever the page width.
    const long long weiter = seite - ((zeilen - 1) * spalten + 1);
    if (weiter >= kCellGridSize && V2SeitenBreite > 0) return false;
    x = V2SeitenBreite > 0 ? weiter * V2SeitenBreite : 0;
    y = (zeilen - 1) * V2SeitenHoehe;
    return true;
}

bool insideGrid(long long x, long long y) {
    return x >= 0 && y >= 0 && x < kCellGridSize && y < kCellGridSize;
}

}  // namespace

bool pagePlaceable(long long seite) {
    if (seite < 1) return false;
    long long x = 0, y = 0;
    if (SeitenLayout < 1 || SeitenLayout > 7) return true;
    return pageOffset(seite, x, y) && insideGrid(x, y);
}

bool SeitenVersatzPr(long long seite) {
    long long x = 0, y = 0;
    if (SeitenLayout < 1 || SeitenLayout > 7 || seite < 1) return true;
    if (!pageOffset(seite, x, y) || !insideGrid(x, y)) return false;
    SeitenVersatz.x = static_cast<int32_t>(x);
    SeitenVersatz.y = static_cast<int32_t>(y);
    return true;
}

namespace {

// Step 1 of every parser: no offset, or the page's offset during an import (`importing`).
// False for a page that cannot be placed: the line then adds nothing.
bool startPage(int seite, bool& importing) {
    SeitenVersatz = SeitenVersatzDaten{};
    importing = seite > 0;
    return !importing || SeitenVersatzPr(seite);
}

// A cell's label read from the file: its offset on the page and the kind's small correction
// added. An imported label of 0, 0 is no label: it stays 0, 0 on every page, never a label at
// the page's corner.
template <class T>
void readLabel(T& x, T& y, long long fx, long long fy, bool importing, int dx, int dy) {
    if (importing && fx == 0 && fy == 0) {
        x = y = 0;
        return;
    }
    x = cut<T>(fx + 5LL * SeitenVersatz.x + dx);
    y = cut<T>(fy + 5LL * SeitenVersatz.y + dy);
}

// The run fields of an object after `added` elements were appended from list position
// `pos` (already converted to the field's base). An import adds to a run line by line.
void setRun(int32_t& erster, int32_t& anzahl, int32_t pos, int32_t added, bool importing) {
    if (added <= 0) return;
    if (!importing || anzahl <= 0) {
        erster = pos;
        anzahl = added;
    } else {
        anzahl += added;
    }
}

// Grid units of the file -> pixels, with the page offset of that axis.
int16_t gridToPixels(long long v, int32_t versatz) {
    return cut<int16_t>(5 * (v + versatz));
}

// An older segment line gives each segment as four numbers separated by "," or ":";
// rewritten into "x1, y1: x2, y2;" groups.
std::string currentSegmentNotation(const std::string& zeile) {
    std::string out;
    forEachPart(zeile, [&](const std::string& p) {
        long long v[4];
        numbersOf(p, ",:", v, 4);
        out += " " + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ": " + std::to_string(v[2]) + ", " +
               std::to_string(v[3]) + ";";
    });
    return out;
}

}  // namespace

void BlockBezeichnerLesenPr(const std::string& zeile, int block, int seite) {
    bool importing = false;
    if (!startPage(seite, importing)) return;
    BlockDaten& b = BlockTabelle[block];
    const int32_t pos = static_cast<int32_t>(BlockBezeichnerListe.size());
    int32_t added = 0;
    forEachPart(zeile, [&](const std::string& p) {
        long long v[3];
        numbersOf(p, ",", v, 3);
        BlockBezeichnerListe.push_back({cut<int8_t>(v[0]), gridToPixels(v[1], SeitenVersatz.x),
                                        gridToPixels(v[2], SeitenVersatz.y), static_cast<int16_t>(block)});
        ++added;
    });
    setRun(b.ersterBezeichner, b.bezeichnerAnzahl, pos, added, importing);
}

void BlockPfeileLesenPr(const std::string& zeile, int block, int seite) {
    bool importing = false;
    if (!startPage(seite, importing)) return;
    BlockDaten& b = BlockTabelle[block];
    const int32_t pos = static_cast<int32_t>(BlockPfeilListe.size());
    // Only the arrows appended count: a dropped group leaves no gap in the block's run.
    int32_t added = 0;
    forEachPart(zeile, [&](const std::string& p) {
        long long v[4];
        numbersOf(p, ",", v, 4);
        const int16_t x = gridToPixels(v[1], SeitenVersatz.x), y = gridToPixels(v[2], SeitenVersatz.y);
        if (x <= 0 || y <= 0) return;
        BlockPfeilListe.push_back({cut<int8_t>(v[0]), x, y, cut<int8_t>(v[3]), static_cast<int16_t>(block)});
        ++added;
    });
    setRun(b.ersterPfeil, b.pfeilAnzahl, pos, added, importing);
}

void BlockSegmenteLesenPr(const std::string& zeile, int block, int seite) {
    bool importing = false;
    if (!startPage(seite, importing)) return;
    std::string umgeschrieben;
    if (importing) {
        // The older notation: the line's first "," stands after its first ":" (no ":" = 0).
        const size_t komma = zeile.find(','), doppelpunkt = zeile.find(':');
        const size_t dp = doppelpunkt == std::string::npos ? 0 : doppelpunkt + 1;
        const size_t km = komma == std::string::npos ? 0 : komma + 1;
        if (km > dp) umgeschrieben = currentSegmentNotation(zeile);
    }
    const std::string& text = umgeschrieben.empty() ? zeile : umgeschrieben;
    BlockDaten& b = BlockTabelle[block];
    const int32_t pos = static_cast<int32_t>(BlockSegmentListe.size());
    const int32_t vorher = importing ? std::max<int32_t>(b.segmentAnzahl, 0) : 0;
    int32_t added = 0;
    forEachPart(text, [&](const std::string& p) {
        long long v[4];
        numbersOf(p, ",:", v, 4);
        ++added;
        BlockSegmentListe.push_back({gridToPixels(v[0], SeitenVersatz.x), gridToPixels(v[1], SeitenVersatz.y),
                                     gridToPixels(v[2], SeitenVersatz.x), gridToPixels(v[3], SeitenVersatz.y),
                                     static_cast<int16_t>(block), cut<int16_t>(vorher + added)});
    });
    setRun(b.ersterSegment, b.segmentAnzahl, pos, added, importing);
}
void WeicheZellenLesenPr(const std::string& zeile, int weiche, int seite) {
    bool importing = false;
    if (!startPage(seite, importing)) return;
    WeicheDaten& w = WeicheTabelle[weiche];
    const auto parts = partsOf(zeile);
    const int32_t vorhanden = importing ? std::max<int32_t>(w.zellenAnzahl, 0) : 0;
    const int count =
        std::max(0, std::min<int>(static_cast<int>(parts.size()), kMaxTurnoutCells - vorhanden));
    const int32_t pos0 = static_cast<int32_t>(WeicheZellenListe.size()) + 1;
    const int block = w.block;
    for (int k = 0; k < count; ++k) {
        long long v[6];
        numbersOf(parts[k], ",", v, 6);
        // After the first cell the code is the first three characters behind the ";".
        if (k > 0) v[0] = layoutNumber(parts[k].substr(0, 3));
        TurnoutCell c;
        c.symbol = cut<int8_t>(v[0]);
        c.x = cut<int16_t>(5 * (v[1] + SeitenVersatz.x) - 4);
        c.y = cut<int16_t>(5 * (v[2] + SeitenVersatz.y) - 4);
        readLabel(c.labelX, c.labelY, v[3], v[4], importing, -1, 1);
        c.labelOrientation = cut<int8_t>(v[5]);
        c.weiche = static_cast<int16_t>(weiche);
        c.block = static_cast<int16_t>(block);
        WeicheZellenListe.push_back(c);
        const int32_t pos = static_cast<int32_t>(WeicheZellenListe.size()) - 1;
        if (block >= 0 && block < static_cast<int>(BlockTabelle.size()) &&
            BlockTabelle[block].ersteWeichenZelle == 0)
            BlockTabelle[block].ersteWeichenZelle = pos + 1;
        for (int32_t i = pos - 1; i >= 0; --i) {
            if (WeicheZellenListe[i].block == c.block) {
                WeicheZellenListe[i].naechste = cut<int16_t>(pos);
                break;
            }
        }
    }
    if (!importing) {
        // The run is set at the first cell the line gives, as for every other kind: an empty
        // line leaves it as it was.
        if (count > 0) {
            w.ersteZelle = pos0;
            w.zellenAnzahl = count;
        }
        return;
    }
    setRun(w.ersteZelle, w.zellenAnzahl, pos0, count, importing);
}

void SignalZellenLesenPr(const std::string& zeile, int signal, int seite) {
    bool importing = false;
    if (!startPage(seite, importing)) return;
    SignalDaten& s = SignalTabelle[signal];
    const int32_t pos0 = static_cast<int32_t>(SignalZellenListe.size()) + 1;
    int32_t added = 0;
    forEachPart(zeile, [&](const std::string& p) {
        long long v[7];
        numbersOf(p, ",", v, 7);
        SignalCell c;
        c.richtung = cut<int8_t>(v[0]);
        c.x = gridToPixels(v[1], SeitenVersatz.x);
        c.y = gridToPixels(v[2], SeitenVersatz.y);
        readLabel(c.labelX, c.labelY, v[3], v[4], importing, -2, 2);
        c.setLabelOrientation(cut<int8_t>(v[5]));
        c.setLongBody(cut<int8_t>(v[6]));
        c.signal = static_cast<int16_t>(signal);
        SignalZellenListe.push_back(c);
        ++added;
    });
    setRun(s.ersteZelle, s.zellenAnzahl, pos0, added, importing);
}

void TasterZellenLesenPr(const std::string& zeile, int taster, int seite) {
    bool importing = false;
    if (!startPage(seite, importing)) return;
    TasterDaten& t = TasterTabelle[taster];
    const int32_t pos0 = static_cast<int32_t>(TasterZellenListe.size());
    int32_t added = 0;
    forEachPart(zeile, [&](const std::string& p) {
        long long v[6];
        numbersOf(p, ",", v, 6);
        ButtonCell c;
        c.x = cut<int32_t>(5 * (v[0] + SeitenVersatz.x));
        c.y = cut<int32_t>(5 * (v[1] + SeitenVersatz.y));
        c.colourOff = cut<int32_t>(v[2]);
        c.colourOn = v[3] == 0 ? 0x0FF000 : cut<int32_t>(v[3]);
        c.colourOnUnset = v[3] == 0;
        if (taster <= kMaxDiagramButton) readLabel(c.labelX, c.labelY, v[4], v[5], importing, 0, 0);
        c.taster = static_cast<int16_t>(taster);
        TasterZellenListe.push_back(c);
        ++added;
    });
    setRun(t.ersteZelle, t.zellenAnzahl, pos0, added, importing);
}

void LedZellenLesenPr(const std::string& zeile, int led, int seite) {
    bool importing = false;
    if (!startPage(seite, importing)) return;
    LedDaten& l = LedTabelle[led];
    const int32_t pos0 = static_cast<int32_t>(LedZellenListe.size());
    int32_t added = 0;
    forEachPart(zeile, [&](const std::string& p) {
        long long v[6];
        numbersOf(p, ",", v, 6);
        LedCell c;
        c.x = gridToPixels(v[0], SeitenVersatz.x);
        c.y = gridToPixels(v[1], SeitenVersatz.y);
        c.colourOff = cut<int32_t>(v[2]);
        c.colourOn = cut<int32_t>(v[3]);
        readLabel(c.labelX, c.labelY, v[4], v[5], importing, -3, -6);
        c.led = static_cast<int16_t>(led);
        LedZellenListe.push_back(c);
        ++added;
    });
    setRun(l.ersteZelle, l.zellenAnzahl, pos0, added, importing);
}

void VAnzeigeZellenLesenPr(const std::string& zeile, int anzeige, int seite) {
    bool importing = false;
    if (!startPage(seite, importing)) return;
    VAnzeigeDaten& a = VAnzeigeTabelle[anzeige];
    const int32_t pos0 = static_cast<int32_t>(VAnzeigeZellenListe.size());
    const long long dx = 5LL * SeitenVersatz.x, dy = 5LL * SeitenVersatz.y;
    int32_t added = 0;
    forEachPart(zeile, [&](const std::string& p) {
        long long v[9];
        numbersOf(p, ",", v, 9);
        DisplayCell c;
        c.anzeige = static_cast<int8_t>(anzeige);
        c.x = cut<int16_t>(v[0] - 6 + dx);
        c.y = cut<int16_t>(v[1] - 2 + dy);
        c.breite = cut<int16_t>(v[2]);
        c.hoehe = cut<int16_t>(v[3]);
        c.farbe1 = cut<int32_t>(v[4]);
        c.farbe3 = cut<int32_t>(v[5]);
        readLabel(c.labelX, c.labelY, v[6], v[7], importing, -6, -2);
        c.farbe2 = cut<int32_t>(v[8]);
        VAnzeigeZellenListe.push_back(c);
        ++added;
    });
    setRun(a.ersteZelle, a.zellenAnzahl, pos0, added, importing);
}

void SchrankeZellenLesenPr(const std::string& zeile, int schranke) {
    SchrankeDaten& s = SchrankeTabelle[schranke];
    const auto parts = partsOf(zeile);
    s.erstesElement = static_cast<int32_t>(SchrankeZellenListe.size());
    s.elementAnzahl = static_cast<int32_t>(parts.size());
    for (const std::string& p : parts) {
        long long v[8];
        numbersOf(p, ",", v, 8);
        BarrierCell c;
        c.x = cut<int32_t>(v[0]);
        c.y = cut<int32_t>(v[1]);
        c.setOrientation(cut<int8_t>(v[2]));
        c.setLength(cut<int32_t>(v[3]));
        c.setSpacing(cut<int32_t>(v[4]));
        c.setThickness(cut<int32_t>(v[5]));
        c.setSwitchX(cut<int32_t>(v[6]));
        c.setSwitchY(cut<int32_t>(v[7]));
        c.schranke = static_cast<int16_t>(schranke);
        SchrankeZellenListe.push_back(c);
    }
}

// ---------------------------------------------------------------------------------------
// Records.

namespace {

// A second record of an object replaces the first: the object takes only its own line's
// elements, none where that line holds none. The first one's elements stay in their lists
// (positions of other objects point behind them) but belong to no object any more, so that no
// walk over a whole list (labels, the turnout chain of a block, drawing by list) finds them.
// `base` is 1 for runs counted from 1.
template <class Element, class Field>
void forgetRun(std::vector<Element>& list, int32_t& erster, int32_t& anzahl, int base,
               Field Element::*owner) {
    for (int32_t i = 0; i < anzahl && erster - base >= 0; ++i) {
        const size_t at = static_cast<size_t>(erster - base + i);
        if (at >= list.size()) break;
        list[at].*owner = 0;
    }
    anzahl = 0;
}

// A display's rectangles leave the list when a second record of it replaces them: the hit test
// and the drawing of every display walk the whole list and would still find them (under number 0).
void dropDisplayRun(VAnzeigeDaten& a) {
    const size_t size = VAnzeigeZellenListe.size();
    if (a.ersteZelle >= 0 && a.zellenAnzahl > 0 && static_cast<size_t>(a.ersteZelle) < size) {
        const size_t from = static_cast<size_t>(a.ersteZelle);
        const size_t to = std::min(size, from + static_cast<size_t>(a.zellenAnzahl));
        VAnzeigeZellenListe.erase(VAnzeigeZellenListe.begin() + static_cast<std::ptrdiff_t>(from),
                                  VAnzeigeZellenListe.begin() + static_cast<std::ptrdiff_t>(to));
        for (VAnzeigeDaten& o : VAnzeigeTabelle)
            if (o.ersteZelle >= static_cast<int32_t>(to)) o.ersteZelle -= static_cast<int32_t>(to - from);
    }
    a.ersteZelle = -1;
    a.zellenAnzahl = 0;
}

// The objects a record of the file being read has named already, by table: a second record of
// one replaces the first's registrations and links as well. Life: one read of a file.
struct SeenObjects {
    std::vector<uint8_t> block, weiche, signal, taster, anzeige, drehscheibe, led;
} seen;

// True when an earlier record of this read named object n of the table.
bool namedBefore(std::vector<uint8_t>& table, long long n) {
    if (n < 0) return false;
    if (table.size() <= static_cast<size_t>(n)) table.resize(static_cast<size_t>(n) + 1, 0);
    const bool before = table[static_cast<size_t>(n)] != 0;
    table[static_cast<size_t>(n)] = 1;
    return before;
}

// The raw registrations an earlier record of object n made under these kinds: the second
// record registers the object anew where its own fields say.
void forgetRegistrations(std::initializer_list<int> kinds, long long n) {
    AdressRohListe.erase(std::remove_if(AdressRohListe.begin(), AdressRohListe.end(),
                                        [&](const AdressRohDaten& r) {
                                            return r.nummer == n && std::find(kinds.begin(), kinds.end(),
                                                                              r.art) != kinds.end();
                                        }),
                         AdressRohListe.end());
}

void readBlock(const std::string& line, plat::LineReader& in) {
    Fields f{line, ",", afterFifthCharacter(line)};
    const long long n = f.number();
    const long long bus = f.number(), adr = f.number(), bit = f.number(), wert = f.number(),
                    speed = f.number();
    const std::string name = f.text();
    const long long drm = f.number(), pfeil = f.number();
    const std::string labels = in.next(), arrows = in.next(), segments = in.next();
    if (!inRange(n, blockCount)) return;
    BlockDaten& b = BlockTabelle[n];
    if (namedBefore(seen.block, n)) forgetRegistrations({ObjektTypBlock}, n);
    forgetRun(BlockBezeichnerListe, b.ersterBezeichner, b.bezeichnerAnzahl, 0, &BlockLabel::block);
    forgetRun(BlockPfeilListe, b.ersterPfeil, b.pfeilAnzahl, 0, &BlockArrow::block);
    forgetRun(BlockSegmentListe, b.ersterSegment, b.segmentAnzahl, 0, &BlockSegmentEntry::block);
    b.bus = cut<int8_t>(bus);
    letzterBus.block = static_cast<int8_t>(b.bus);
    b.adresse = cut<int8_t>(adr);
    b.bit = cut<int8_t>(bit);
    b.setLength(cut<int16_t>(wert));
    b.automatikGeschwindigkeit = cut<int16_t>(speed);
    b.name = name;
    b.drmOption = cut<int8_t>(drm);
    b.pfeilOption = cut<int8_t>(pfeil);
    addRawRegistrations(blockAddressEntries(int(n), b));
    BlockBezeichnerLesenPr(labels, int(n));
    BlockPfeileLesenPr(arrows, int(n));
    BlockSegmenteLesenPr(segments, int(n));
}

void readTurnout(const std::string& line, plat::LineReader& in) {
    Fields f{line, ",", afterFifthCharacter(line)};
    const long long bus = f.number(), n = f.number(), adr = f.number(), bit = f.number(), rm = f.number();
    const long long block = f.number(), inv = f.number(), drive = f.number(), coupled = f.number();
    const std::string name = f.text();
    const std::string cells = in.next();
    if (!inRange(n, turnoutCount)) return;
    WeicheDaten& w = WeicheTabelle[n];
    if (namedBefore(seen.weiche, n)) forgetRegistrations({ObjektTypWeiche, ObjektTypWeicheRM}, n);
    forgetRun(WeicheZellenListe, w.ersteZelle, w.zellenAnzahl, 1, &TurnoutCell::weiche);
    w.bus = cut<int8_t>(bus);
    GleisbildBus = w.bus;
    letzterBus.weiche = static_cast<int8_t>(w.bus);
    w.adresse = cut<int16_t>(adr);
    w.bit = cut<int8_t>(bit);
    w.rmAdresse = cut<int16_t>(rm);
    w.block = cut<int16_t>(block);
    w.invertiert = cut<int8_t>(inv);
    w.antriebsArt = cut<int8_t>(drive);
    w.gekoppelteWeiche = cut<int16_t>(coupled);
    w.name = name;
    addRawRegistrations(turnoutAddressEntries(int(n), w));
    WeicheZellenLesenPr(cells, int(n));
}

void readSignal(const std::string& line, plat::LineReader& in) {
    std::vector<std::string> fld;  // fld[k - 1] is field k; field 1 is the code
    size_t start = 0;
    for (size_t p = line.find(','); p != std::string::npos; p = line.find(',', start)) {
        fld.push_back(line.substr(start, p - start));
        start = p + 1;
    }
    fld.push_back(line.substr(start));
    auto num = [&](size_t k) { return k <= fld.size() ? layoutNumber(fld[k - 1]) : 0LL; };
    const std::string cells = in.next();
    const long long n = num(3);
    if (!inRange(n, signalCount)) return;
    SignalDaten& s = SignalTabelle[n];
    if (namedBefore(seen.signal, n)) {
        // The blocks, the turnout and the partners the first record linked to this signal.
        forgetRegistrations({ObjektTypSignal}, n);
        for (const int16_t blk : {s.ersterBlock, s.zweiterBlock})
            if (inRange(blk, blockCount) && BlockTabelle[blk].signal == n) BlockTabelle[blk].signal = 0;
        if (inRange(s.weiche, turnoutCount) && WeicheTabelle[s.weiche].abhaengigesSignal == n)
            WeicheTabelle[s.weiche].abhaengigesSignal = 0;
        if (s.art > 5) {
            if (inRange(s.ersterPartner, signalCount) && SignalTabelle[s.ersterPartner].ersterPartner == n)
                SignalTabelle[s.ersterPartner].ersterPartner = 0;
            if (inRange(s.zweiterPartner, signalCount) && SignalTabelle[s.zweiterPartner].zweiterPartner == n)
                SignalTabelle[s.zweiterPartner].zweiterPartner = 0;
        }
    }
    forgetRun(SignalZellenListe, s.ersteZelle, s.zellenAnzahl, 1, &SignalCell::signal);
    const long long v = num(5), T = num(8), B = num(9);
    s.bus = cut<int8_t>(num(2));
    letzterBus.signal = static_cast<int8_t>(s.bus);
    s.adresse = cut<int8_t>(num(4));
    s.invertiert = cut<int8_t>(v & 128);
    s.bit = cut<int8_t>(v & 127);
    s.ersterBlock = cut<int16_t>(num(6));
    s.art = cut<int8_t>(num(7));
    s.name = fld.size() >= 10 ? fld[9] : std::string();
    s.ersterPartner = cut<int16_t>(num(11));
    s.zweiterPartner = cut<int16_t>(num(12));
    if (s.art <= 5) {
        s.zweiterBlock = cut<int16_t>(B);
        s.weiche = cut<int16_t>(T);
    } else {
        // Older files carry partner signals times 1024 in these fields; the partner must exist.
        if (T > 1024 && inRange(T / 1024, signalCount)) {
            s.zweiterPartner = cut<int16_t>(T / 1024);
            SignalTabelle[T / 1024].zweiterPartner = static_cast<int16_t>(n);
        }
        if (B > 1024 && inRange(B / 1024, signalCount)) {
            s.ersterPartner = cut<int16_t>(B / 1024);
            SignalTabelle[B / 1024].ersterPartner = static_cast<int16_t>(n);
        }
        s.zweiterBlock = cut<int16_t>(B);
        s.weiche = 0;
    }
    addRawRegistrations(signalAddressEntries(int(n), s));
    if (inRange(s.ersterBlock, blockCount)) BlockTabelle[s.ersterBlock].signal = static_cast<int16_t>(n);
    if (inRange(s.zweiterBlock, blockCount)) BlockTabelle[s.zweiterBlock].signal = static_cast<int16_t>(n);
    if (inRange(s.weiche, turnoutCount)) WeicheTabelle[s.weiche].abhaengigesSignal = static_cast<int16_t>(n);
    SignalZellenLesenPr(cells, int(n));
}

void readText(const std::string& line) {
    // Fields in the order the diagram editor writes them: text, size, x, y, colour, font
    // name, bold, italic, strike-out, underline.
    Fields f{line, kSection, afterFifthCharacter(line)};
    TextDaten t;
    t.text = f.text();
    // A size that is no finite float ("NaN", "1e99") reads as 0 rather than an undefined conversion.
    const double groesse = plat::parseDoublePrefix(plat::trimBlanks(f.text()));
    t.groesse = std::isfinite(groesse) && std::fabs(groesse) <= FLT_MAX ? static_cast<float>(groesse) : 0.0f;
    t.x = cut<int32_t>(f.number() - 5);
    t.y = cut<int32_t>(f.number() - 5);
    t.farbe = cut<int32_t>(f.number());
    t.schrift = f.text();
    if (f.number()) t.stil |= kTextBold;
    if (f.number()) t.stil |= kTextItalic;
    if (f.number()) t.stil |= kTextStrikeOut;
    if (f.number()) t.stil |= kTextUnderline;
    TextListe.push_back(t);
}

void readSymbol(const std::string& line) {
    Fields f{line, ",", afterFifthCharacter(line)};
    SymbolDaten s;
    s.form = cut<int8_t>(f.number());
    s.x = cut<int16_t>(f.number() - 5);
    s.y = cut<int16_t>(f.number() - 5);
    s.farbe = cut<int32_t>(f.number());
    s.setWidth(cut<int16_t>(f.number()));
    s.setLineThickness(cut<int8_t>(f.number()));
    s.setHeight(cut<int16_t>(f.number()));
    SymbolListe.push_back(s);
}

void readPushButton(const std::string& line, plat::LineReader& in) {
    Fields f{line, ",", afterFifthCharacter(line)};
    const long long n = f.number(), adr = f.number(), bit = f.number(), bus = f.number(), hold = f.number();
    const std::string p1 = f.text(), p2 = f.text(), p3 = f.text();
    const long long group = f.number();
    const std::string name = f.text();
    const std::string cells = in.next();
    if (!inRange(n, kMaxButton)) return;
    TasterDaten& t = TasterTabelle[n];
    if (namedBefore(seen.taster, n)) forgetRegistrations({ObjektTypTaster, ObjektTypTasterMulti}, n);
    forgetRun(TasterZellenListe, t.ersteZelle, t.zellenAnzahl, 0, &ButtonCell::taster);
    t.adresse = cut<int16_t>(adr);
    t.bit = cut<int8_t>(bit);
    t.bus = cut<int8_t>(bus);
    letzterBus.taster = static_cast<int8_t>(t.bus);
    t.haltezeit = cut<int16_t>(hold);
    t.muster1 = plat::toUpperAscii(plat::trimBlanks(p1));
    t.muster2 = plat::toUpperAscii(plat::trimBlanks(p2));
    t.muster3 = plat::toUpperAscii(plat::trimBlanks(p3));
    t.gruppe = cut<int16_t>(group);
    t.name = plat::trimBlanks(name);
    addRawRegistrations(buttonAddressEntries(int(n), t));
    if (t.adresse >= 1 && t.bit == 0 && !t.muster1.empty() && t.muster3.empty()) {
        t.muster3 = "11111111";
        t.maskUnset = true;
    }
    TasterZellenLesenPr(cells, int(n));
}

void readDisplay(const std::string& line, plat::LineReader& in) {
    Fields f{line, ",", afterFifthCharacter(line)};
    const long long n = f.number();
    const std::string name = f.text();
    const int textStart = f.next;
    std::string second = f.text();
    long long timer = f.number();
    // A text holding the separator (typed before the field refused it) leaves separators after
    // the timer's: the timer is the record's last field, the text everything before it.
    const size_t closing = line.find_last_of(',');
    if (FeldPosition > 0 && closing != std::string::npos && closing + 1 > static_cast<size_t>(FeldPosition)) {
        const size_t beforeTimer = line.rfind(',', closing - 1);
        const size_t from = static_cast<size_t>(textStart - 1);
        if (beforeTimer != std::string::npos && beforeTimer >= from) {
            second = line.substr(from, beforeTimer - from);
            timer = layoutNumber(line.substr(beforeTimer + 1, closing - beforeTimer - 1));
        }
    }
    const std::string cells = in.next();
    if (!inRange(n, kMaxDisplay)) return;
    VAnzeigeDaten& a = VAnzeigeTabelle[n];
    // The timer the first record linked shows its seconds here no more.
    if (namedBefore(seen.anzeige, n) && a.timer >= 1 && a.timer <= 255 &&
        a.timer < static_cast<int>(TimerTabelle.size()) && TimerTabelle[a.timer].anzeige == n)
        TimerTabelle[a.timer].anzeige = 0;
    dropDisplayRun(a);
    a.name = name;
    a.zweiterText = second;
    // The value number stays as read (a save writes it back); only 1..255 name a timer.
    a.timer = cut<int16_t>(timer);
    if (timer >= 1 && timer <= 255 && timer < static_cast<long long>(TimerTabelle.size()))
        TimerTabelle[timer].anzeige = static_cast<int16_t>(n);
    VAnzeigeZellenLesenPr(cells, int(n));
}

void readShortLabel(const std::string& line) {
    const long long n = layoutNumber(FeldSchneidenKommaPr(line, afterFifthCharacter(line)));
    if (!inRange(n, blockCount)) return;
    BlockTabelle[n].kuerzel = FeldPosition > 0 ? plat::utf8Left(line.substr(FeldPosition), 3) : std::string();
}

void readTurntable(const std::string& line) {
    Fields f{line, ",", afterFifthCharacter(line)};
    const long long n = f.number(), bus = f.number(), cx = f.number(), cy = f.number(), adr = f.number();
    const long long kept = f.number(), d1 = f.number(), d2 = f.number(), d3 = f.number(), d4 = f.number();
    const long long second = f.number();
    if (!inRange(n, kMaxTurntable)) return;
    DrehscheibeDaten& d = DrehscheibeTabelle[n];
    const bool again = namedBefore(seen.drehscheibe, n);
    if (again) forgetRegistrations({ObjektTypDrehscheibe, ObjektTypDrehscheibePosition}, n);
    d.bus = cut<int8_t>(bus);
    letzterBus.drehscheibe = static_cast<int8_t>(d.bus);
    d.mitteX = cut<int32_t>(cx);
    d.mitteY = cut<int32_t>(cy);
    d.adresse = cut<int8_t>(adr);
    d.setPositionCount(cut<int16_t>(kept));
    d.setRadius(cut<int16_t>(d1));
    d.setColour(cut<int32_t>(d2));
    d.setLabelX(cut<int32_t>(d3));
    d.setLabelY(cut<int32_t>(d4));
    d.zweitePosition = cut<int8_t>(second);
    // A second record moves the control buttons the first one placed.
    DrehscheibeTasterAnlegenPr(int(n), again ? 0 : 1);
    addRawRegistrations(turntableAddressEntries(int(n), d));
}

void readLed(const std::string& line, plat::LineReader& in) {
    Fields f{line, ",", afterFifthCharacter(line)};
    const long long n = f.number();
    const std::string name = f.text();
    const long long bus = f.number(), adr = f.number(), bit = f.number();
    const std::string cells = in.next();
    if (!inRange(n, kLedMax)) return;
    LedDaten& l = LedTabelle[n];
    if (namedBefore(seen.led, n)) forgetRegistrations({ObjektTypLed}, n);
    forgetRun(LedZellenListe, l.ersteZelle, l.zellenAnzahl, 0, &LedCell::led);
    l.name = name;
    l.bus = cut<int16_t>(bus);
    letzterBus.led = static_cast<int8_t>(l.bus);
    l.adresse = cut<int16_t>(adr);
    l.bit = cut<int16_t>(bit);
    addRawRegistrations(ledAddressEntries(int(n), l));
    LedZellenLesenPr(cells, int(n));
}

void readBarrier(const std::string& line, plat::LineReader& in) {
    Fields f{line, ",", afterFifthCharacter(line)};
    const long long n = f.number();
    long long v[6];
    for (long long& x : v) x = f.number();
    const std::string elements = in.next();
    if (!inRange(n, kMaxBarrier)) return;
    SchrankeDaten& s = SchrankeTabelle[n];
    forgetRun(SchrankeZellenListe, s.erstesElement, s.elementAnzahl, 0, &BarrierCell::schranke);
    for (int i = 0; i < 6; ++i) s.werte[i] = cut<int16_t>(v[i]);
    SchrankeZellenLesenPr(elements, int(n));
    s.konfiguriert =
        (s.werte[0] > 0 || s.werte[1] > 0 || s.werte[2] || s.werte[3] || s.werte[4] || s.werte[5]) ? 1 : 0;
}

}  // namespace

bool DrmDateiLesenPr() {
    plat::LineReader in;
    if (in.open(plat::resolvePath(drmFileNameFor(GleisbildDateiName))) != plat::FileStatus::Ok) return false;
    clearDetectorFlags();
    for (int bus = 0; bus < kBusCount; ++bus)
        for (int adr = 1; adr <= 128; ++adr)
            if (in.next() == "1") Drm1Tabelle[bus][adr][0] = 1;
    for (int bus = 0; bus < kBusCount; ++bus)
        for (int adr = 1; adr <= 128; ++adr)
            if (in.next() == "1") Drm2Tabelle[bus][adr] = 1;
    return true;
}

int GleisbildBus = 1;

bool GleisbildDateiLesenPr() {
    plat::LineReader in;
    if (GleisbildDateiName.empty() || in.open(plat::resolvePath(GleisbildDateiName)) != plat::FileStatus::Ok)
        return false;
    // A layout is always read into empty tables, so nothing of the previous one survives.
    clearLayoutForReading();
    seen = SeenObjects{};
    DrmDateiLesenPr();
    while (!in.atEnd()) {
        const std::string line = in.next();
        if (line.size() < 2) continue;
        switch (layoutNumber(line.substr(0, 4))) {
            case GleisbildSatzBlock:
                readBlock(line, in);
                break;
            case GleisbildSatzWeiche:
                readTurnout(line, in);
                break;
            case GleisbildSatzSignal:
                readSignal(line, in);
                break;
            case GleisbildSatzText:
                readText(line);
                break;
            case GleisbildSatzSymbol:
                readSymbol(line);
                break;
            case GleisbildSatzTaster:
                readPushButton(line, in);
                break;
            case GleisbildSatzVAnzeige:
                readDisplay(line, in);
                break;
            case GleisbildSatzBlockKuerzel:
                readShortLabel(line);
                break;
            case GleisbildSatzDrehscheibe:
                readTurntable(line);
                break;
            case GleisbildSatzLed:
                readLed(line, in);
                break;
            case GleisbildSatzSchranke:
                readBarrier(line, in);
                break;
            default:
                break;  // signature, detector flags 1250 and unknown codes
        }
    }
    GleisbildGeladen = true;
    GleisbildIndexAufbauenPr();
    return true;
}
