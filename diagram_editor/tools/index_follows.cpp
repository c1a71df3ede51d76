/*
 * Keeps the address index in step with the tables by comparing two snapshots. An IndexFollows
 * derives the entries of every object of the named kinds when it is made and again when it is
 * destroyed, then swaps old entries for new wherever an object's entries differ. A shared depth
 * counter leaves this to the outermost of nested edits. Both snapshots and the single-object query
 * use one derivation, which gives entries only to objects that are present on the diagram by their
 * kind's test.
 */
#include "diagram_editor/tools/index_follows.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "layout/tables.h"

namespace {

int tiefe = 0;  // IndexFollows open now

// The range is half open: button 9501 is left out and button 9522 is included again.
constexpr int kDrehscheibenTaster = 9501, kErsterSchalter = 9522;

// Whether each number of a kind has a cell in its cell list, as the writer finds them.
template <class Cell, class Owner>
std::vector<bool> mitZelle(const std::vector<Cell>& zellen, size_t anzahl, Owner owner) {
    // Owners that are negative or beyond the table are passed over, so a stray cell cannot write
    // outside the vector.
    std::vector<bool> da(anzahl, false);
    for (const Cell& c : zellen) {
        const int o = owner(c);
        if (o >= 0 && static_cast<size_t>(o) < anzahl) da[static_cast<size_t>(o)] = true;
    }
    return da;
}

// A block counts as present only if its whole run of segments lies inside the list. With first
// segment 10 and count 3, the list needs at least 13 entries.
bool blockDa(int b) {
    const BlockDaten& d = BlockTabelle[b];
    return d.segmentAnzahl > 0 && d.ersterSegment >= 0 &&
           static_cast<size_t>(d.ersterSegment) + static_cast<size_t>(d.segmentAnzahl) <=
               BlockSegmentListe.size();
}

// The entries of every object of kind `art`, by number.
std::vector<AddressEntries> alleEintraege(int art) {
    std::vector<AddressEntries> e;
    switch (art) {
        case ObjektTypBlock:
            e.resize(BlockTabelle.size());
            // Record 0 is skipped here and in the other table kinds, so its entries stay empty.
            for (size_t b = 1; b < BlockTabelle.size(); ++b)
                if (blockDa(static_cast<int>(b)))
                    e[b] = blockAddressEntries(static_cast<int>(b), BlockTabelle[b]);
            break;
        case ObjektTypWeiche: {
            const auto da = mitZelle(WeicheZellenListe, WeicheTabelle.size(),
                                     [](const TurnoutCell& c) { return c.weiche; });
            e.resize(WeicheTabelle.size());
            for (size_t w = 1; w < WeicheTabelle.size(); ++w)
                if (da[w]) e[w] = turnoutAddressEntries(static_cast<int>(w), WeicheTabelle[w]);
            break;
        }
        case ObjektTypSignal: {
            const auto da = mitZelle(SignalZellenListe, SignalTabelle.size(),
                                     [](const SignalCell& c) { return c.signal; });
            e.resize(SignalTabelle.size());
            for (size_t s = 1; s < SignalTabelle.size(); ++s)
                if (da[s]) e[s] = signalAddressEntries(static_cast<int>(s), SignalTabelle[s]);
            break;
        }
        case ObjektTypTaster: {
            const auto da = mitZelle(TasterZellenListe, TasterTabelle.size(),
                                     [](const ButtonCell& c) { return c.taster; });
            e.resize(TasterTabelle.size());
            for (size_t t = 1; t < TasterTabelle.size(); ++t) {
                // The turntables' control buttons are made by the turntables, never written.
                if (t >= kDrehscheibenTaster && t < kErsterSchalter) continue;
                if (da[t]) e[t] = buttonAddressEntries(static_cast<int>(t), TasterTabelle[t]);
            }
            break;
        }
        case ObjektTypLed: {
            const auto da =
                mitZelle(LedZellenListe, LedTabelle.size(), [](const LedCell& c) { return c.led; });
            e.resize(LedTabelle.size());
            for (size_t l = 1; l < LedTabelle.size(); ++l)
                if (da[l]) e[l] = ledAddressEntries(static_cast<int>(l), LedTabelle[l]);
            break;
        }
        case ObjektTypDrehscheibe:
            e.resize(DrehscheibeTabelle.size());
            for (size_t n = 1; n < DrehscheibeTabelle.size(); ++n) {
                const DrehscheibeDaten& d = DrehscheibeTabelle[n];
                if (d.mitteX > 0 && d.adresse > 0) e[n] = turntableAddressEntries(static_cast<int>(n), d);
            }
            break;
        case ObjektTypBlockDrm1:
            // A flag's slot is bus * 1000 + address, so bus 1, address 5 is slot 1005. Addresses
            // end at 111, so the buses cannot overlap.
            e.resize(kBusCount * 1000);
            for (int bus = 0; bus < kBusCount; ++bus)
                for (int a = 0; a <= 111; ++a)
                    if (Drm1Tabelle[bus][a][0])
                        e[static_cast<size_t>(bus * 1000 + a)] = detectorFlagEntries(bus, a);
            break;
        default:
            break;
    }
    return e;
}

}  // namespace

// Derives the whole kind to return one object, so the cost grows with the table. A number outside
// it gives empty entries.
AddressEntries objectAddressEntries(int art, int n) {
    const std::vector<AddressEntries> alle = alleEintraege(art);
    return n >= 0 && static_cast<size_t>(n) < alle.size() ? alle[static_cast<size_t>(n)] : AddressEntries{};
}

bool switchedOff(const char* where) {
    // Read once, on the first call; a later change of the variable has no effect. Empty names are
    // dropped, so "a,,b" gives a and b.
    static const std::vector<std::string> off = [] {
        std::vector<std::string> namen;
        const char* env = std::getenv("RXV_INDEX_OFF");
        std::stringstream liste(env ? env : "");
        for (std::string name; std::getline(liste, name, ',');)
            if (!name.empty()) namen.push_back(name);
        return namen;
    }();
    return std::find(off.begin(), off.end(), where) != off.end();
}

// The counter rises before the name is looked up. A switched-off outermost edit therefore also
// keeps the edits nested in it from touching the index.
IndexFollows::IndexFollows(const char* where, std::initializer_list<int> arten)
    : aussen_(tiefe++ == 0 && !switchedOff(where)) {
    if (!aussen_) return;
    for (int art : arten) vorher_.emplace_back(art, alleEintraege(art));
}

IndexFollows::~IndexFollows() {
    // Lowered before the early return, to match the constructor, which raises it for inner and
    // switched-off edits too.
    --tiefe;
    if (!aussen_) return;
    for (const auto& [art, vorher] : vorher_) {
        // Derived from the tables as they stand at the end of the scope, so the edit must have
        // finished its writing by then.
        const std::vector<AddressEntries> nachher = alleEintraege(art);
        // Runs to the longer of the two snapshots, so a table that grew or shrank is still
        // compared in full, with empty entries for the missing side.
        for (size_t n = 0; n < vorher.size() || n < nachher.size(); ++n) {
            const AddressEntries& a = n < vorher.size() ? vorher[n] : AddressEntries{};
            const AddressEntries& b = n < nachher.size() ? nachher[n] : AddressEntries{};
            if (a == b) continue;
            // Old entries go out first, so an entry found in both sets is in the index at the end.
            removeAddressEntries(a);
            addAddressEntries(b);
        }
    }
}
