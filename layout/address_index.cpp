/*
 * Keeps an index from bus, address and bit to the objects registered there. A cell of
 * AdressTabelle holds the first entry and the length of its run in AdressEintragListe, and each
 * run must stay contiguous. For a full build, registrations gather in AdressRohListe until
 * AdressIndexAufbauenPr sorts them into runs; later changes go straight into the cells. The
 * coupling check and the address list then read the runs. The cells store iterators, so the list
 * must be a container whose other iterators survive insert and erase.
 */
#include "layout/address_index.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "layout/diagram_reader.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "platform/text.h"

namespace {

constexpr int kMaxIndexAddress = 128;
// The build gives entries from this address on no cell: they stand in the list but cannot be found
// through the table.
constexpr int kFirstAddressWithoutCell = 112;

// The desk's texts for the address list's kinds and the coupling-address refusal.
enum DeskText {
    kFunctionWord = 277,
    kBarrierWord = 385,
    kFunction2Word = 419,
    kLocoDbWord = 420,
    kDetectorBlockWord = 421,
    kCouplingTitle = 422,
    kLocoAddress = 423,
    kAlreadyUsed = 424,
};

// The word of each kind the coupling refusal names.
const struct {
    int art;
    int text;
} kKindWords[] = {{ObjektTypBlock, 202},  {ObjektTypWeiche, 203},      {ObjektTypWeicheRM, 204},
                  {ObjektTypSignal, 205}, {ObjektTypTaster, 206},      {ObjektTypTasterMulti, 207},
                  {ObjektTypLed, 208},    {ObjektTypLokFunktion, 425}, {ObjektTypDrehscheibe, 209},
                  {ObjektTypSteller, 280}};

// The address limit is inclusive, 0 to 128, while bus and bit stop below their counts. Whoever
// indexes AdressTabelle with outside numbers has to pass this test first.
bool inTable(int bus, int adresse, int bit) {
    return bus >= 0 && bus < kBusCount && adresse >= 0 && adresse <= kMaxIndexAddress && bit >= 0 &&
           bit < kAddressTableBits;
}

void addLine(std::vector<std::string>& rows, const std::string& line) {
    rows.push_back(line);
}

std::string shortLabelOf(int block) {
    if (blockInCapacity(block)) return BlockTabelle[block].kuerzel;
    return std::string();
}

template <class T>
std::string nameOf(const std::vector<T>& table, int n) {
    // Numbers count from 1, so element 0 is never taken for a name; a number outside the table
    // gives an empty name.
    if (n >= 1 && n < static_cast<int>(table.size())) return table[n].name;
    return std::string();
}

}  // namespace

// The result points into the table itself, so changes through it change the index. Callers must
// expect nullptr.
AddressCell* addressCell(int bus, int adresse, int bit) {
    if (!inTable(bus, adresse, bit)) return nullptr;
    return &AdressTabelle[bus][adresse][bit];
}

void forEachAddressEntry(int bus, int adresse, int bit,
                         const std::function<void(const AdressEintragDaten&)>& f) {
    AddressCell* z = addressCell(bus, adresse, bit);
    if (!z || !z->erster) return;
    // The walk is bounded by the run's length, since the next cell's entries may follow directly.
    // f must not remove the entry it is given: the iterator is advanced after the call and would
    // then be invalid.
    auto it = z->erster.it;
    for (int32_t i = 0; i < z->anzahl && it != AdressEintragListe.end(); ++i, ++it) f(*it);
}

void addRawRegistration(int adresse, int bit, int art, int nummer, int bus) {
    // Numbers from a file that lie outside the index are never registered.
    if (!inTable(bus, adresse, bit)) return;
    // The range test comes before these casts, so a bus, address or bit too large for its narrow
    // type cannot wrap round into a valid one.
    AdressRohListe.push_back({static_cast<int16_t>(adresse), static_cast<int16_t>(bit),
                              static_cast<int16_t>(art), static_cast<int16_t>(nummer),
                              static_cast<int8_t>(bus)});
}

// Orders by place first and then by kind and number. The comparison for equality uses the same
// five fields, so the two agree and sorted sets of entries can be compared.
bool AddressEntry::operator<(const AddressEntry& o) const {
    return std::tie(bus, adresse, bit, art, nummer) < std::tie(o.bus, o.adresse, o.bit, o.art, o.nummer);
}
bool AddressEntry::operator==(const AddressEntry& o) const {
    return std::tie(bus, adresse, bit, art, nummer) == std::tie(o.bus, o.adresse, o.bit, o.art, o.nummer);
}

// Objects count bits from 1, the index from 0: bit 3 goes to cell 2. Address 0 or bit 0 means not
// connected and gives no entry. The functions that follow share this rule.
AddressEntries blockAddressEntries(int n, const BlockDaten& d) {
    if (d.adresse < 1 || d.bit < 1) return {};
    return {{ObjektTypBlock, n, d.bus, d.adresse, d.bit - 1}};
}

AddressEntries turnoutAddressEntries(int n, const WeicheDaten& d) {
    AddressEntries e;
    if (d.bit < 1) return e;
    // Position and feedback are tested separately, so a turnout may have either, both or neither;
    // they use the same bit number at their two addresses.
    if (d.adresse >= 1) e.push_back({ObjektTypWeiche, n, d.bus, d.adresse, d.bit - 1});
    if (d.rmAdresse >= 1) e.push_back({ObjektTypWeicheRM, n, d.bus, d.rmAdresse, d.bit - 1});
    return e;
}

AddressEntries signalAddressEntries(int n, const SignalDaten& d) {
    AddressEntries e;
    // Bit 0 does not exist for a signal either: such a signal has no bits on the bus.
    if (d.adresse < 1 || d.bit < 1) return e;
    e.push_back({ObjektTypSignal, n, d.bus, d.adresse, d.bit - 1});
    // A two-bit signal also takes the next bit: bit 3 occupies the cells 2 and 3. Both entries
    // carry the same number.
    if (SignalZweiBitPr(d.art)) e.push_back({ObjektTypSignal, n, d.bus, d.adresse, d.bit});
    return e;
}

AddressEntries buttonAddressEntries(int n, const TasterDaten& d) {
    AddressEntries e;
    if (d.adresse < 1) return e;
    if (d.bit >= 1) {
        // Bit 0 means a pattern for the whole byte. Its first character belongs to the highest
        // bit; '0' and '1' both occupy a bit, anything else leaves it free. "1--0----" gives
        // entries in the cells 7 and 4. A negative bit gives none.
        e.push_back({ObjektTypTaster, n, d.bus, d.adresse, d.bit - 1});
    } else if (d.bit == 0) {
        for (int i = 1; i <= 8 && i <= static_cast<int>(d.muster1.size()); ++i) {
            const char c = d.muster1[static_cast<size_t>(i) - 1];
            if (c == '1' || c == '0') e.push_back({ObjektTypTasterMulti, n, d.bus, d.adresse, 8 - i});
        }
    }
    return e;
}

AddressEntries ledAddressEntries(int n, const LedDaten& d) {
    if (d.adresse < 1 || d.bit < 1) return {};
    return {{ObjektTypLed, n, d.bus, d.adresse, d.bit - 1}};
}

AddressEntries turntableAddressEntries(int n, const DrehscheibeDaten& d) {
    AddressEntries e;
    if (d.adresse < 1) return e;  // an i8 address is at most 127
    // A turntable takes all eight bits of its byte, and with zweitePosition those of the next
    // address as well, under a kind of their own.
    for (int i = 0; i < 8; ++i) {
        e.push_back({ObjektTypDrehscheibe, n, d.bus, d.adresse, i});
        if (d.zweitePosition) e.push_back({ObjektTypDrehscheibePosition, n, d.bus, d.adresse + 1, i});
    }
    return e;
}

// A detector at address 20 marks the bytes 21 and 22 with all their bits. The entries carry number
// 0: the block is found later through the detector's own address, as addressListRows does.
AddressEntries detectorFlagEntries(int bus, int adresse) {
    AddressEntries e;
    if (adresse < 0 || adresse > 111) return e;
    for (int bit = 0; bit < 8; ++bit) {
        e.push_back({ObjektTypBlockDrm1, 0, bus, adresse + 1, bit});
        e.push_back({ObjektTypBlockDrm2, 0, bus, adresse + 2, bit});
    }
    return e;
}

// For the build: the entries wait in AdressRohListe and take effect only with
// AdressIndexAufbauenPr.
void addRawRegistrations(const AddressEntries& entries) {
    for (const AddressEntry& e : entries) addRawRegistration(e.adresse, e.bit, e.art, e.nummer, e.bus);
}

// For changes at run time, effective at once. To undo it, removeAddressEntries needs entries with
// the same values, so take them from the object's data before those are changed.
void addAddressEntries(const AddressEntries& entries) {
    for (const AddressEntry& e : entries)
        AdressEintragHinzufuegenPr(e.art, e.nummer, e.bus, e.adresse, e.bit);
}

void removeAddressEntries(const AddressEntries& entries) {
    for (const AddressEntry& e : entries) AdressEintragEntfernenPr(e.art, e.nummer, e.bus, e.adresse, e.bit);
}

// Neither the list nor the cells are emptied here, so an old index has to be gone before the build
// starts.
void AdressIndexAufbauenPr() {
    // Ordered by bus, address and bit; equal cells keep the order of registration.
    std::stable_sort(AdressRohListe.begin(), AdressRohListe.end(),
                     [](const AdressRohDaten& a, const AdressRohDaten& b) {
                         if (a.bus != b.bus) return a.bus < b.bus;
                         if (a.adresse != b.adresse) return a.adresse < b.adresse;
                         return a.bit < b.bit;
                     });
    // Start values that no registration can have, so the first entry of each bus always opens a
    // new run.
    int lastBus = -1, lastAdr = 255, lastBit = 100;
    int32_t run = 0;
    for (const AdressRohDaten& r : AdressRohListe) {
        if (!inTable(r.bus, r.adresse, r.bit)) continue;
        if (r.bus != lastBus) {
            lastBus = r.bus;
            lastAdr = 255;
            lastBit = 100;
            run = 0;
        }
        AdressEintragListe.push_back({r.art, r.nummer, r.bus, r.adresse, static_cast<int8_t>(r.bit)});
        ++run;
        if (r.adresse < kFirstAddressWithoutCell) {
            AddressCell& z = AdressTabelle[r.bus][r.adresse][r.bit];
            // A change of address or bit opens a run: the cell is pointed at the entry just
            // appended and counting restarts at 1. Three registrations for one bit leave erster on
            // the first and anzahl at 3.
            if (r.adresse != lastAdr || r.bit != lastBit) {
                lastAdr = r.adresse;
                lastBit = r.bit;
                run = 1;
                z.erster.it = std::prev(AdressEintragListe.end());
                z.erster.gesetzt = true;
            }
            z.anzahl = run;
        }
    }
    AdressRohListe.clear();
}

// Only a loco driven through an SX1 byte of bus 0 is registered there. A slot loco (SX2, DCC,
// MM) carries no SX1 address (its field reads 0), and registering it too would tie all of them
// to the real byte at address 0; an SX2 loco's own address names a command-station slot, not a
// bus byte. The electric-coupling check below finds the SX1 locos' entries at bit 7.
static bool locoIndexed(const LokDaten& l) {
    const bool sx1 = l.format == 0 || l.format >= 21;
    // 111 is the last address for which the build makes a cell.
    return sx1 && l.adresse >= 1 && l.adresse <= 111;
}

// The entry's number is the loco's position in LokListe, counted from 0. Once locos are inserted
// or removed these positions shift, and reregisterLocoAddresses has to renew them.
void registerLocoAddresses() {
    for (size_t p = 0; p < LokListe.size(); ++p) {
        const LokDaten& l = LokListe[p];
        if (!locoIndexed(l)) continue;
        for (int bit = 0; bit < 8; ++bit)
            addRawRegistration(l.adresse, bit, ObjektTypLokDB, static_cast<int>(p), 0);
    }
}

namespace {

// Removes the entries of a cell's run that `drop` takes; the run stays contiguous.
void removeFromCell(AddressCell& z, const std::function<bool(const AdressEintragDaten&)>& drop) {
    if (!z.erster) return;
    auto it = z.erster.it;
    bool first = true;
    // The length is taken beforehand, because z.anzahl shrinks inside the loop while the whole old
    // run must still be visited.
    const int32_t count = z.anzahl;
    for (int32_t i = 0; i < count && it != AdressEintragListe.end(); ++i) {
        if (!drop(*it)) {
            // The first entry that survives becomes the start of the run. From A B C with A and B
            // dropped, erster ends on C and anzahl at 1; with none left the cell is reset, so no
            // iterator to an erased entry remains.
            if (first) z.erster.it = it;
            first = false;
            ++it;
            continue;
        }
        it = AdressEintragListe.erase(it);
        --z.anzahl;
    }
    if (z.anzahl <= 0 || first) z = AddressCell{};
}

// The cell a run-time registration goes to; nullptr when it is refused.
AddressCell* runTimeCell(int art, int bus, int adresse, int bit) {
    // ObjektTypSteller alone may register at address 0; negative numbers are still refused for it
    // by addressCell.
    if (art != ObjektTypSteller && (adresse < 1 || bit < 0)) return nullptr;
    return addressCell(bus, adresse, bit);
}

AdressEintragDaten entryOf(int art, int nummer, int bus, int adresse, int bit, int kupplung) {
    AdressEintragDaten e{static_cast<int16_t>(art), static_cast<int16_t>(nummer), static_cast<int8_t>(bus),
                         static_cast<int16_t>(adresse), static_cast<int8_t>(bit)};
    e.kupplung = static_cast<int8_t>(kupplung != 0);
    return e;
}

// Appends an entry at the end of a cell's run, as the build orders a later registration.
void appendToCell(AddressCell& z, const AdressEintragDaten& e) {
    if (z.erster) {
        // The position erster plus anzahl is just behind the run, and inserting there keeps it
        // whole. A new run starts at the end of the list, so after changes at run time the list as
        // a whole is no longer sorted, only its runs are contiguous.
        AdressEintragListe.insert(std::next(z.erster.it, z.anzahl), e);
        ++z.anzahl;
    } else {
        AdressEintragListe.push_back(e);
        z.erster.it = std::prev(AdressEintragListe.end());
        z.erster.gesetzt = true;
        z.anzahl = 1;
    }
}

}  // namespace

// Renews the loco entries after a change to LokListe without a full build; other kinds keep their
// place. Coupling entries are removed too and not put back here: KupplungsAdressenPruefenPr
// registers them afresh and so belongs after this.
void reregisterLocoAddresses() {
    for (int a = 0; a < kAddressTableAddresses; ++a)
        for (int bit = 0; bit < kAddressTableBits; ++bit)
            removeFromCell(AdressTabelle[0][a][bit], [](const AdressEintragDaten& e) {
                return e.art == ObjektTypLokDB || e.art == ObjektTypKupplung;
            });
    for (size_t p = 0; p < LokListe.size(); ++p) {
        const LokDaten& l = LokListe[p];
        if (!locoIndexed(l)) continue;
        for (int bit = 0; bit < 8; ++bit)
            appendToCell(AdressTabelle[0][l.adresse][bit],
                         entryOf(ObjektTypLokDB, static_cast<int>(p), 0, l.adresse, bit, 0));
    }
}

// May be empty. When set, it runs at the very end of the build, with the index and the button
// groups ready.
std::function<void()> diagramIndexLastSteps;

// Order matters: all raw registrations must be in before AdressIndexAufbauenPr, which uses them
// up. Where services.diagramIndexSteps is set it takes the place of registerLocoAddresses, so the
// locos are then that function's business.
void GleisbildIndexAufbauenPr() {
    if (services.diagramIndexSteps)
        services.diagramIndexSteps();
    else
        registerLocoAddresses();
    for (int bus = 0; bus < kBusCount; ++bus)
        for (int a = 0; a <= 111; ++a)
            if (Drm1Tabelle[bus][a][0]) addRawRegistrations(detectorFlagEntries(bus, a));
    AdressIndexAufbauenPr();

    // Push-button groups: members of each group together, in ascending order.
    for (auto& g : TasterGruppeTabelle) g = ButtonGroup{};
    TasterGruppeListe.clear();
    // Element 0 is no button, hence the 1 taken off; an empty table gives -1 and the loops do not
    // run.
    const int nt = std::min<int>(kMaxDiagramButton, static_cast<int>(TasterTabelle.size()) - 1);
    for (int t = 1; t <= nt; ++t) {
        const int g = TasterTabelle[t].gruppe;
        if (g >= 1 && g <= kMaxDiagramButton) ++TasterGruppeTabelle[g].anzahl;
    }
    // Next free place of each group while the list is filled. Example: buttons 1, 2, 3 in the
    // groups 2, 1, 2 give the lengths 1 and 2, the starts 0 and 1, and the list 2, 1, 3.
    std::vector<int32_t> next(kButtonGroupTableSize, 0);
    int32_t pos = 0;
    for (int g = 1; g < kButtonGroupTableSize; ++g) {
        if (TasterGruppeTabelle[g].anzahl == 0) continue;
        TasterGruppeTabelle[g].ersterIndex = pos;
        next[g] = pos;
        pos += TasterGruppeTabelle[g].anzahl;
    }
    TasterGruppeListe.assign(pos, 0);
    for (int t = 1; t <= nt; ++t) {
        const int g = TasterTabelle[t].gruppe;
        // Buttons are visited in ascending order, which makes the members ascend too. The test
        // must match the one used for counting, or the places would not add up.
        if (g >= 1 && g <= kMaxDiagramButton) TasterGruppeListe[next[g]++] = t;
    }
    if (diagramIndexLastSteps) diagramIndexLastSteps();
}

// A new entry goes in second place: A B becomes A C B. The first entry therefore stays, which
// matters to readers that look at that one alone, such as the coupling check.
void AdressEintragHinzufuegenPr(int art, int nummer, int bus, int adresse, int bit, int kupplung) {
    AddressCell* z = runTimeCell(art, bus, adresse, bit);
    if (!z) return;
    const AdressEintragDaten e = entryOf(art, nummer, bus, adresse, bit, kupplung);
    if (z->erster) {
        AdressEintragListe.insert(std::next(z->erster.it), e);
        ++z->anzahl;
    } else {
        appendToCell(*z, e);
    }
}

// The counterpart that takes first place: the new entry is inserted before the old first and the
// cell is turned to it. An empty cell gets its run at the end of the list.
void addAddressEntryFirst(int art, int nummer, int bus, int adresse, int bit, int kupplung) {
    AddressCell* z = runTimeCell(art, bus, adresse, bit);
    if (!z) return;
    z->erster.it = AdressEintragListe.insert(z->erster ? z->erster.it : AdressEintragListe.end(),
                                             entryOf(art, nummer, bus, adresse, bit, kupplung));
    z->erster.gesetzt = true;
    ++z->anzahl;
}

// Removes one matching entry per call, so an object registered twice in a cell needs two. Refused
// places match those of runTimeCell, and an entry not found changes nothing.
void AdressEintragEntfernenPr(int art, int nummer, int bus, int adresse, int bit) {
    if (art != ObjektTypSteller && (adresse < 1 || bit < 0)) return;
    AddressCell* z = addressCell(bus, adresse, bit);
    if (!z || !z->erster) return;
    auto it = z->erster.it;
    for (int32_t i = 0; i < z->anzahl && it != AdressEintragListe.end(); ++i, ++it) {
        if (it->art != art || it->nummer != nummer) continue;
        const bool wasFirst = (i == 0);
        // erase returns the following entry. When the first was removed that is the new start of
        // the run, but only if something is left; otherwise it belongs to another cell, so the
        // empty case is tested first.
        auto after = AdressEintragListe.erase(it);
        --z->anzahl;
        if (z->anzahl <= 0) {
            z->erster = {};
            z->anzahl = 0;
        } else if (wasFirst) {
            z->erster.it = after;
        }
        return;
    }
}

void AdressListeErstellenPr(int /*unbenutzt*/, int bus) {
    for (const std::string& line : addressListRows(bus)) addAddressListLine(line);
}

std::vector<std::string> addressListRows(int bus) {
    std::vector<std::string> rows;
    for (int b = 0; b < kBusCount; ++b) {
        // 10 stands for all buses.
        if (bus != 10 && bus != b) continue;
        for (int k = 0; k <= kMaxIndexAddress; ++k) {
            bool addressDone = false;
            // An object that fills a whole byte is registered at eight bits but gets one row:
            // addressDone stops the remaining bits. The other entries of the current cell are
            // still listed, so two locos at one address give two rows.
            for (int i = 0; i < 8 && !addressDone; ++i) {
                if (k >= kFirstAddressWithoutCell) break;
                AddressCell& z = AdressTabelle[b][k][i];
                if (!z.erster) continue;
                auto it = z.erster.it;
                for (int32_t e = 0; e < z.anzahl && it != AdressEintragListe.end(); ++e, ++it) {
                    const AdressEintragDaten& en = *it;
                    const std::string col1 = plat::blankPad(std::to_string(b), 7);
                    const std::string col2 = "    " + plat::zeroPad(k, 2);
                    std::string kindText, name;
                    int number = 0;
                    bool whole = false;
                    switch (en.art) {
                        case ObjektTypBlock:
                            kindText = languageText(202);
                            number = en.nummer;
                            name = shortLabelOf(en.nummer);
                            break;
                        case ObjektTypWeiche:
                        case ObjektTypWeicheRM:
                            kindText = languageText(en.art == ObjektTypWeiche ? 203 : 204);
                            number = en.nummer;
                            name = nameOf(WeicheTabelle, en.nummer);
                            break;
                        case ObjektTypSignal:
                            kindText = languageText(205);
                            number = en.nummer;
                            name = nameOf(SignalTabelle, en.nummer);
                            break;
                        case ObjektTypTaster:
                            // Barriers share the button kind with numbers from 9522 on: 9525 is
                            // barrier 3.
                            if (en.nummer < 9522) {
                                kindText = languageText(206);
                                number = en.nummer;
                                name = nameOf(TasterTabelle, en.nummer);
                            } else {
                                kindText = languageText(kBarrierWord) + " ";
                                number = en.nummer - 9522;
                            }
                            break;
                        case ObjektTypLed:
                            kindText = languageText(208);
                            number = en.nummer;
                            name = nameOf(LedTabelle, en.nummer);
                            break;
                        case ObjektTypLok: {
                            std::string lok;
                            if (controllerLocoField(en.nummer, lok)) {
                                kindText = languageText(201) + " " + lok;
                                number = en.nummer;
                            } else {
                                kindText = languageText(201) + " " + languageText(kLocoDbWord);
                            }
                            whole = true;
                            break;
                        }
                        case ObjektTypLokFunktion:
                            // Function entries carry no loco of their own to show; the loco is
                            // looked up one address below, and two below for the second kind.
                            kindText = " " + languageText(kFunctionWord) + ": " + locoNameForAddress(k - 1);
                            whole = true;
                            break;
                        case ObjektTypLokFunktion2:
                            kindText = " " + languageText(kFunction2Word) + ": " + locoNameForAddress(k - 2);
                            whole = true;
                            break;
                        case ObjektTypLokDB:
                            // Each row names its own loco, also where several share the address.
                            kindText = " " + languageText(kLocoDbWord) + ": " +
                                       (en.nummer >= 0 && static_cast<size_t>(en.nummer) < LokListe.size()
                                            ? LokListe[static_cast<size_t>(en.nummer)].name
                                            : locoNameForAddress(k));
                            whole = true;
                            break;
                        case ObjektTypDrehscheibe:
                            kindText = languageText(209);
                            number = en.nummer;
                            whole = true;
                            break;
                        case ObjektTypBlockDrm1:
                        case ObjektTypBlockDrm2: {
                            const int back = en.art == ObjektTypBlockDrm1 ? 1 : 2;
                            kindText = " " + languageText(kDetectorBlockWord) + " " + std::to_string(back);
                            // The detector lies one or two addresses lower at the same bit, and
                            // the first entry there supplies the block. A flag at address 22 of
                            // the second kind looks at 20. Below address 0 or with an empty cell
                            // the number column stays blank.
                            AddressCell* bz = addressCell(b, k - back, i);
                            if (bz && bz->erster) {
                                number = bz->erster->nummer;
                                name = shortLabelOf(number);
                            }
                            break;
                        }
                        case ObjektTypTasterMulti: {
                            const int t = en.nummer;
                            if (buttonInCapacity(t)) {
                                const TasterDaten& td = TasterTabelle[t];
                                // The row is built from the button's own data, with the whole
                                // pattern in place of a bit number, and stands for all its bits.
                                addLine(rows, plat::blankPad(std::to_string(td.bus), 7) + "\n" + "    " +
                                                  plat::zeroPad(td.adresse, 2) + "\n" + "  " + td.muster1 +
                                                  "\n" + languageText(207) + "\n" + "   " +
                                                  plat::zeroPad(t, 3) + "\n" + td.name);
                            }
                            addressDone = true;
                            continue;
                        }
                        // Other kinds, such as couplings, leave the kind text empty and get no
                        // row.
                        default:
                            break;
                    }
                    if (whole) addressDone = true;
                    if (k > 103 || kindText.empty()) continue;
                    // Back to counting from 1, as users know the bits. The six columns are joined
                    // by line breaks in the order bus, address, bits, kind, number, name, and each
                    // is present even when blank.
                    const std::string bitText = whole ? "1 - 8  " : std::to_string(i + 1);
                    const std::string numText = number ? "   " + plat::zeroPad(number, 3) : " ";
                    addLine(rows, col1 + "\n" + col2 + "\n" + "  " + bitText + "\n" + kindText + "\n" +
                                      numText + "\n" + name);
                }
            }
        }
    }
    const size_t before = rows.size();
    rows.emplace_back();
    // Fills up with empty rows: 10 rows become 10 + 1 + 70 = 81. From 80 rows on just the one
    // empty row is added.
    for (size_t n = before; n < 80; ++n) rows.emplace_back();
    return rows;
}

void KupplungsAdressenPruefenPr() {
    for (const LokDaten& lok : LokListe) {
        if (!lok.elektrischeKupplung) continue;
        // The coupling uses the highest bit of the loco's byte on bus 0. An address outside the
        // table is passed over.
        AddressCell* z = addressCell(0, lok.adresse, 7);
        if (!z) continue;
        if (!z->erster) {
            AdressEintragHinzufuegenPr(ObjektTypKupplung, 1, 0, lok.adresse, 7);
            continue;
        }
        const AdressEintragDaten& first = *z->erster;
        // Another loco with the same address has already registered the coupling.
        if (first.art == ObjektTypKupplung) continue;
        // A loco may share the bit with its own coupling. The new entry goes behind the loco's,
        // which stays first.
        if (first.art == ObjektTypLok || first.art == ObjektTypLokDB) {
            AdressEintragHinzufuegenPr(ObjektTypKupplung, 1, 0, lok.adresse, 7);
            continue;
        }
        // Anything else already holds the bit: nothing is registered, and the message names the
        // kind and number of the first entry there. The check then goes on with the next loco, so
        // several messages can follow one another.
        int wordText = 0;
        for (const auto& k : kKindWords)
            if (k.art == first.art) wordText = k.text;
        const std::string word =
            wordText ? languageText(wordText) + " " : "? " + std::to_string(first.art) + "  ";
        showErrorBox(languageText(kCouplingTitle),
                     languageText(kLocoAddress) + " " + std::to_string(lok.adresse) + " " +
                         languageText(kAlreadyUsed) + "   (" + word + std::to_string(first.nummer) + ")");
    }
}
