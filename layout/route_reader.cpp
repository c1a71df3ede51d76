/*
 * Reads a diagram's route file into the route table and the lists of elements, requests and state
 * rows. Each line names a route, a code and a number in fixed columns, and the code decides which
 * list or field receives it. After the last line, further passes work out what depends on the
 * complete lists: whether a route is defined, its first state rows and row masks, and its start
 * and target blocks. FahrstrassenDateiLesenPr also hands the resulting names to the route combo,
 * while readRouteFile just returns them.
 */
#include "layout/route_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "layout/diagram_reader.h"
#include "layout/file_names.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/utf8_text.h"

// When set, route delays are read in tenths of a second and the loco rows get no address lookup.
bool routeReaderEditorForm = false;

namespace {

// Seconds in the file to the table's unit: milliseconds (factor 1000), or tenths of a second
// for the route editor's delay (factor 10).
int32_t roundedMs(const std::string& text, double factor = 1000.0) {
    // "1.5" gives 1500, or 15 with factor 10. A value that is not finite or lies beyond two
    // thousand million units becomes 0, because casting it to 32 bits would be undefined.
    const double v = plat::parseDoublePrefix(plat::trimBlanks(text));
    if (!std::isfinite(v)) return 0;
    const double units = std::round(v * factor);
    if (units > 2e9 || units < -2e9) return 0;
    return static_cast<int32_t>(units);
}

int16_t kindOfElement(int code) {
    // The thousands tell activation from deactivation, so 1234 and 2234 both give a block.
    // ObjektTypKein makes the reader skip the line.
    switch (code % 1000) {
        case 234:
            return ObjektTypBlock;
        case 235:
            return ObjektTypWeiche;
        case 236:
            return ObjektTypSignal;
        case 237:
            return ObjektTypTaster;
        case 238:
            return ObjektTypFahrstrasse;
        case 240:
            return ObjektTypSound;
        case 241:
            return ObjektTypLok;
        case 243:
            return ObjektTypVAnzeige;
        case 245:
            return ObjektTypSxAdresse;
        case 247:
            return ObjektTypDrehscheibe;
        case 248:
            return ObjektTypLed;
        case 249:
            return ObjektTypSchranke;
        case 255:
            return ObjektTypPause;
        default:
            return ObjektTypKein;
    }
}

// Turns the file's word into the number text kept in the element. Turnouts, buttons, LEDs and
// barriers have one word for "0" and take any other as "1"; an unknown signal or route word gives
// an empty value. Kinds not named here keep the word as written.
std::string elementValue(int16_t kind, const std::string& value) {
    const std::string up = plat::toUpperAscii(value);
    switch (kind) {
        case ObjektTypBlock:
            return std::string();
        case ObjektTypWeiche:
            return up == "G" ? "0" : "1";
        case ObjektTypSignal:
            if (up == "HP0") return "0";
            if (up == "HP1") return "1";
            if (up == "HP2") return "2";
            if (up == "SH1") return "3";
            return std::string();
        case ObjektTypTaster:
        case ObjektTypLed:
            return up == "AUS" ? "0" : "1";
        case ObjektTypSchranke:
            return up == "ZU" ? "0" : "1";
        case ObjektTypFahrstrasse:
            // Route words are compared as written, in lower case, unlike the others, which are
            // upper-cased first.
            if (value == "frei") return "0";
            if (value == "ange") return "1";
            return std::string();
        default:
            return value;
    }
}

// Activation codes whose object also enters the request list. Routes (1238), sounds (1240), locos
// (1241) and pauses (1255) do not, nor does any deactivation code.
bool requestsObject(int code) {
    switch (code) {
        case 1234:
        case 1235:
        case 1236:
        case 1237:
        case 1243:
        case 1245:
        case 1247:
        case 1248:
        case 1249:
            return true;
        default:
            return false;
    }
}

// Indexed by the state code's last three digits: 2003 and 3003 both give entry 3, the button. The
// order therefore belongs to the file format.
const int16_t kStateKinds[9] = {ObjektTypBlock,  ObjektTypWeiche,    ObjektTypSignal,
                                ObjektTypTaster, ObjektTypSxAdresse, ObjektTypLok,
                                ObjektTypLed,    ObjektTypSchranke,  ObjektTypDrehscheibe};

// The result 0 means the word was not recognised, so real states start at 1. These numbers differ
// from elementValue: a straight turnout is 2 here but "0" there.
uint8_t stateOf(int16_t kind, const std::string& word) {
    const std::string w = plat::toLowerAscii(word);
    switch (kind) {
        case ObjektTypBlock:
            return w == "frei" ? 1 : w == "belegt" ? 2 : 0;
        case ObjektTypWeiche: {
            // Two letters decide, so a shortened or differently ended word still counts.
            const std::string two = w.substr(0, 2);
            return two == "ab" ? 1 : two == "ge" ? 2 : 0;
        }
        case ObjektTypSignal:
            return w == "hp0" ? 1 : w == "hp1" ? 2 : w == "hp2" ? 3 : w == "sh1" ? 4 : 0;
        case ObjektTypTaster:
            return w == "aus" ? 1 : w == "ein" ? 2 : 0;
        case ObjektTypLed:
            return w == "aus" ? 1 : w == "an" ? 2 : 0;
        case ObjektTypSchranke:
            return w == "auf" ? 1 : w == "zu" ? 2 : 0;
        case ObjektTypDrehscheibe:
            return static_cast<uint8_t>(layoutNumber(word));
        default:
            return 0;
    }
}

// The column counts from 1, so it must not be 0; anything but a single digit there gives 0.
uint8_t digitAt(const std::string& line, size_t col) {
    const std::string c = plat::utf8Mid(line, col - 1, 1);
    return (c.size() == 1 && c[0] >= '0' && c[0] <= '9') ? static_cast<uint8_t>(c[0] - '0') : 0;
}

// Builds one state row from a line and appends it to the activation or deactivation list. The
// value's part before "%" is the state word or loco name.
void addStateRow(bool activation, bool lookUpLocos, int r, int code, int n, const std::string& value,
                 const std::string& line) {
    FahrstrassenZustandDaten z;
    z.fahrstrasse = static_cast<int16_t>(r);
    z.objekt = static_cast<int16_t>(n);
    z.art = kStateKinds[code % 1000];
    const size_t pct = value.find('%');
    const std::string word = value.substr(0, pct);
    // The row stands after the line's fourth "%" and its last: taken from there, a row whose name
    // fills the value's 15 columns keeps its number (the columns cut the "%" and the row off).
    std::string after = pct == std::string::npos ? std::string() : value.substr(pct + 1, 20);
    if (std::count(line.begin(), line.end(), '%') >= 4) after = line.substr(line.rfind('%') + 1);
    // A row beyond 16 bits stays beyond the rows 1..16 instead of wrapping onto one.
    z.zeile = static_cast<int16_t>(std::clamp<long long>(layoutNumber(after), INT16_MIN, INT16_MAX));
    // These rows carry bit, state and bus as single digits in columns 14, 16 and 18, and their row
    // number in the line's last two characters, which replaces the one found above.
    if (z.art == ObjektTypSxAdresse) {
        z.sxBit = digitAt(line, 14);
        z.zustand = digitAt(line, 16);
        z.sxBus = digitAt(line, 18);
        const std::string t = plat::trimBlanks(line);
        z.zeile = static_cast<int16_t>(layoutNumber(t.size() >= 2 ? t.substr(t.size() - 2) : t));
    } else if (z.art == ObjektTypLok) {
        z.lokName = word;
        // The address is looked up for activation rows alone. The lookup moves this thread's
        // foundLocoIndex, and a name it does not find still leaves a log line.
        if (activation && lookUpLocos && !routeReaderEditorForm && LokSuchenPr(word, 0) &&
            foundLocoIndex >= 0)
            z.lokAdresse = LokListe[foundLocoIndex].adresse;
    } else {
        z.zustand = stateOf(z.art, word);
    }
    (activation ? AktivierungsZustandsListe : DeaktivierungsZustandsListe).push_back(z);
}

}  // namespace

// When the file cannot be opened, the list is empty and the combo is filled with nothing; the
// result is 0 either way.
int FahrstrassenDateiLesenPr() {
    const std::vector<std::string> items = readRouteFile(true);
    routeComboEntries = items;
    fillRouteCombo(items);
    return 0;
}

std::vector<std::string> readRouteFile(bool lookUpLocos) {
    // The derived name is stored, so later reads use it until someone empties or replaces
    // FahrstrassenDateiName.
    if (FahrstrassenDateiName.empty()) FahrstrassenDateiName = routeFileNameFor(GleisbildDateiName);
    // Routes of an earlier layout never survive: the table and lists start empty.
    clearRoutes();
    plat::LineReader in;
    if (FahrstrassenDateiName.empty() ||
        in.open(plat::resolvePath(FahrstrassenDateiName)) != plat::FileStatus::Ok)
        return {};
    FahrstrasseTabelle.assign(kRouteTableSize, FahrstrasseDaten{});

    // A route's first element in each list is the first one read for it. Its later elements go
    // after its last one, so a route's elements stand together also when its lines in the file
    // do not (the programs walk a route from its first element while the route number holds).
    using ElementIt = std::list<FahrstrassenElementDaten>::iterator;
    // end() stands for "no element yet". List iterators, end() included, stay valid while elements
    // are inserted, so these can be kept through the whole read.
    std::vector<ElementIt> lastActivation(kRouteTableSize, AktivierungsListe.end());
    std::vector<ElementIt> lastDeactivation(kRouteTableSize, DeaktivierungsListe.end());
    std::vector<std::list<RouteRequestEntry>::iterator> lastRequest(kRouteTableSize, AnforderungsListe.end());
    while (!in.atEnd()) {
        const std::string line = in.next();
        // Positions count from 0: "005 1235 012 G" is route 5, code 1235, turnout 12 with value
        // "G", which is stored as "0".
        const int r = static_cast<int>(layoutNumber(plat::utf8Mid(line, 0, 3)));
        const int code = static_cast<int>(layoutNumber(plat::utf8Mid(line, 4, 4)));
        const int n = static_cast<int>(layoutNumber(plat::utf8Mid(line, 9, 3)));
        const std::string value = plat::trimBlanks(plat::utf8Mid(line, 13, 15));
        // This line belongs to no route and carries route 0, so it must be handled before the
        // range check below drops it.
        if (code == 2009) {
            if (r == 0) lastShownRoute = static_cast<int16_t>(n);
            continue;
        }
        if (r < 1 || r > kMaxRoute) continue;
        FahrstrasseDaten& fs = FahrstrasseTabelle[r];

        if (code == 1250) {
            fs.name = plat::utf8Mid(line, 9, 50);
        } else if (code == 1251) {
            fs.verzoegerung = roundedMs(plat::utf8Mid(line, 9, 30), routeReaderEditorForm ? 10.0 : 1000.0);
        } else if (code == 1253) {
            // The line's presence is enough; its number and value are not looked at.
            fs.rangierFlag = 1;
        } else if ((code >= 2000 && code <= 2008) || (code >= 3000 && code <= 3008)) {
            addStateRow(code < 3000, lookUpLocos, r, code, n, value, line);
        } else if (const int16_t kind = kindOfElement(code);
                   kind != ObjektTypKein &&
                   ((code >= 1234 && code <= 1255) || (code >= 2234 && code <= 2255))) {
            const bool activation = code < 2000;
            FahrstrassenElementDaten e;
            e.fahrstrasse = static_cast<int16_t>(r);
            e.art = kind;
            // A pause has no object number: its length goes there in milliseconds, also in the
            // editor form, so a value of "2.5" is stored as 2500.
            e.nummer = kind == ObjektTypPause ? roundedMs(value) : n;
            e.wert = kind == ObjektTypPause ? std::string() : elementValue(kind, value);
            auto& list = activation ? AktivierungsListe : DeaktivierungsListe;
            ElementIt& last = (activation ? lastActivation : lastDeactivation)[r];
            // Lines for routes 1, 2, 1 end up in the list as 1, 1, 2: the third goes behind the
            // first, not at the end.
            last = list.insert(last == list.end() ? list.end() : std::next(last), e);
            auto& first = activation ? fs.ersteAktivierung : fs.ersteDeaktivierung;
            if (!first) first = {last, true};
            if (activation && requestsObject(code)) {
                auto& lastA = lastRequest[r];
                // Requests are grouped by route in the same way as the elements.
                lastA = AnforderungsListe.insert(
                    lastA == AnforderungsListe.end() ? AnforderungsListe.end() : std::next(lastA),
                    {static_cast<int16_t>(r), kind, static_cast<int16_t>(n)});
                if (!fs.ersteAnforderung) fs.ersteAnforderung = {lastA, true};
            }
        }
    }

    std::vector<std::string> items;
    for (int r = 1; r <= kMaxRoute; ++r) {
        FahrstrasseDaten& fs = FahrstrasseTabelle[r];
        // A route counts as defined once it has an activation element. One with just a name, a
        // delay or deactivation lines stays undefined and is missing from the returned names.
        if (fs.ersteAktivierung && fs.ersteAktivierung->fahrstrasse == r) {
            fs.zustand = kRouteStateDefined;
            std::string item = plat::zeroPad(r, 3);
            if (!fs.name.empty()) item += "  " + fs.name;
            items.push_back(item);
        } else {
            fs.zustand = kRouteStateUndefined;
        }
    }
    // A route's first state row is the first one read for it, also when its rows do not
    // stand together in the file.
    auto rows = [](std::list<FahrstrassenZustandDaten>& list, bool activation) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            const int r = it->fahrstrasse;
            if (r < 1 || r > kMaxRoute) continue;
            FahrstrasseDaten& fs = FahrstrasseTabelle[r];
            auto& first = activation ? fs.ersteAktivierungsZeile : fs.ersteDeaktivierungsZeile;
            if (!first) first = {it, true};
            // Row 1 sets bit 0 and row 16 bit 15, so rows 1 and 3 give 1 + 4 = 5. A row outside
            // 1..16 sets no bit but can still be the route's first row.
            if (it->zeile >= 1 && it->zeile <= 16)
                (activation ? fs.aktivierungsMaske : fs.deaktivierungsMaske) |= 1 << (it->zeile - 1);
        }
    };
    rows(AktivierungsZustandsListe, true);
    rows(DeaktivierungsZustandsListe, false);

    // The first block of a route's activation is its start, and each later one overwrites the
    // target, so the last remains: blocks 4, 7, 9 give start 4 and target 9. With a single block
    // no target is set here.
    for (const FahrstrassenElementDaten& e : AktivierungsListe) {
        if (e.art != ObjektTypBlock) continue;
        FahrstrasseDaten& fs = FahrstrasseTabelle[e.fahrstrasse];
        if (fs.startBlock == 0)
            fs.startBlock = static_cast<int16_t>(e.nummer);
        else
            fs.zielBlock = static_cast<int16_t>(e.nummer);
    }
    return items;
}
