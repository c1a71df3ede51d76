// The address index the editor keeps while editing, and the one its saved file builds when it is
// read again: the file is written, read into tables set aside for it, and the editor's tables
// are put back unchanged, so that a test can compare the two after every edit.
#pragma once
#include <list>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "layout/address_index.h"
#include "layout/diagram_reader.h"
#include "layout/diagram_writer.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "platform/files.h"

namespace indextest {

// The entries of every cell the build makes (addresses 0..111), as a sorted list: the order
// within a cell is the order of registration, which a read and an edit may give differently.
inline std::multiset<AddressEntry> liveIndex() {
    std::multiset<AddressEntry> alle;
    for (int bus = 0; bus < kBusCount; ++bus)
        for (int a = 0; a < 112; ++a)
            for (int bit = 0; bit < kAddressTableBits; ++bit)
                forEachAddressEntry(bus, a, bit, [&](const AdressEintragDaten& e) {
                    alle.insert({e.art, e.nummer, e.bus, e.adresse, e.bit});
                });
    return alle;
}

// Everything a read of a diagram file replaces, held apart from the editor's tables.
class TableStore {
  public:
    // The editor's tables and the ones held here change places.
    void swapAll() {
        BlockTabelle.swap(bloecke_);
        WeicheTabelle.swap(weichen_);
        SignalTabelle.swap(signale_);
        TasterTabelle.swap(taster_);
        LedTabelle.swap(leds_);
        VAnzeigeTabelle.swap(anzeigen_);
        DrehscheibeTabelle.swap(drehscheiben_);
        SchrankeTabelle.swap(schranken_);
        FahrstrasseTabelle.swap(fahrstrassen_);
        BlockSegmentListe.swap(segmente_);
        BlockBezeichnerListe.swap(bezeichner_);
        BlockPfeilListe.swap(pfeile_);
        WeicheZellenListe.swap(weichenZellen_);
        SignalZellenListe.swap(signalZellen_);
        TasterZellenListe.swap(tasterZellen_);
        LedZellenListe.swap(ledZellen_);
        VAnzeigeZellenListe.swap(anzeigeZellen_);
        SchrankeZellenListe.swap(schrankenZellen_);
        TextListe.swap(texte_);
        SymbolListe.swap(symbole_);
        BlockTasterListe.swap(tasterKetten_);
        BlockLedListe.swap(ledKetten_);
        BlockSignalListe.swap(signalKetten_);
        TrennstellenListe.swap(trennstellen_);
        BlockNachbarListe.swap(nachbarn_);
        MarkierteBloeckeListe.swap(markierte_);
        AktivierungsListe.swap(aktivierung_);
        DeaktivierungsListe.swap(deaktivierung_);
        AnforderungsListe.swap(anforderung_);
        AktivierungsZustandsListe.swap(aktivierungsZustand_);
        DeaktivierungsZustandsListe.swap(deaktivierungsZustand_);
        AdressRohListe.swap(roh_);
        // Swapped lists keep their elements: the cells' references go with them.
        AdressEintragListe.swap(eintraege_);
        TasterGruppeListe.swap(gruppenListe_);
        TasterZeitListe.swap(tasterZeiten_);
        TimerTabelle.swap(timer_);
        std::swap(GleisbildDateiName, name_);
        std::swap(letzterBus, letzterBus_);
        std::swap(GleisbildBus, gleisbildBus_);
        std::swap(FeldPosition, feldPosition_);
        std::swap(GleisbildGeladen, geladen_);
        std::swap(lastShownRoute, letzteRoute_);
        swapArray(&AdressTabelle[0][0][0], zellen_, sizeof AdressTabelle / sizeof AdressTabelle[0][0][0]);
        swapArray(&TasterGruppeTabelle[0], gruppen_, kButtonGroupTableSize);
        swapArray(&Drm1Tabelle[0][0][0], drm1_, sizeof Drm1Tabelle);
        swapArray(&Drm2Tabelle[0][0], drm2_, sizeof Drm2Tabelle);
    }

  private:
    template <class T>
    static void swapArray(T* tabelle, std::vector<T>& ablage, size_t n) {
        if (ablage.empty()) ablage.assign(n, T{});
        for (size_t i = 0; i < n; ++i) std::swap(tabelle[i], ablage[i]);
    }

    std::vector<BlockDaten> bloecke_;
    std::vector<WeicheDaten> weichen_;
    std::vector<SignalDaten> signale_;
    std::vector<TasterDaten> taster_;
    std::vector<LedDaten> leds_;
    std::vector<VAnzeigeDaten> anzeigen_;
    std::vector<DrehscheibeDaten> drehscheiben_;
    std::vector<SchrankeDaten> schranken_;
    std::vector<FahrstrasseDaten> fahrstrassen_;
    std::vector<BlockSegmentEntry> segmente_;
    std::vector<BlockLabel> bezeichner_;
    std::vector<BlockArrow> pfeile_;
    std::vector<TurnoutCell> weichenZellen_;
    std::vector<SignalCell> signalZellen_;
    std::vector<ButtonCell> tasterZellen_;
    std::vector<LedCell> ledZellen_;
    std::vector<DisplayCell> anzeigeZellen_;
    std::vector<BarrierCell> schrankenZellen_;
    std::vector<TextDaten> texte_;
    std::vector<SymbolDaten> symbole_;
    std::vector<BlockChainLink> tasterKetten_, ledKetten_, signalKetten_;
    std::vector<SeparationPoint> trennstellen_;
    std::vector<BlockNeighbour> nachbarn_;
    std::vector<MarkedBlock> markierte_;
    std::list<FahrstrassenElementDaten> aktivierung_, deaktivierung_;
    std::list<RouteRequestEntry> anforderung_;
    std::list<FahrstrassenZustandDaten> aktivierungsZustand_, deaktivierungsZustand_;
    std::vector<AdressRohDaten> roh_;
    std::list<AdressEintragDaten> eintraege_;
    std::vector<int32_t> gruppenListe_;
    std::vector<ButtonTimer> tasterZeiten_;
    std::vector<TimerDaten> timer_;
    std::string name_;
    LastBusPerKind letzterBus_;
    int gleisbildBus_ = 0;
    int32_t feldPosition_ = 0;
    bool geladen_ = false;
    int16_t letzteRoute_ = 0;
    std::vector<AddressCell> zellen_;
    std::vector<ButtonGroup> gruppen_;
    std::vector<uint8_t> drm1_, drm2_;
};

// The editor's tables set aside while a file is read in their place: into empty tables, or into
// a store kept from an earlier read, whose tables a read fills again without allocating anew.
class TablesAside {
  public:
    TablesAside() : store_(own_) { store_.swapAll(); }
    explicit TablesAside(TableStore& kept) : store_(kept) { store_.swapAll(); }
    ~TablesAside() { store_.swapAll(); }
    TablesAside(const TablesAside&) = delete;
    TablesAside& operator=(const TablesAside&) = delete;

  private:
    TableStore own_;
    TableStore& store_;
};

// The index the diagram as it would be saved now builds when it is read again; `folder` is where
// the files are written (a test's own folder). A read depends on the files' lines alone, so the
// lines read last time give their index again without a read; a sequence test asks after every
// step, and most steps change nothing that is saved.
inline std::multiset<AddressEntry> indexOfTheFileReadAgain(const std::string& folder) {
    static std::vector<std::string> linienZuletzt, melderZuletzt;
    static std::multiset<AddressEntry> gelesenZuletzt;
    static std::string ordnerZuletzt;
    std::vector<std::string> linien = diagramFileLines(), melder = detectorFileLines();
    if (folder == ordnerZuletzt && linien == linienZuletzt && melder == melderZuletzt) return gelesenZuletzt;
    const std::string bws = folder + "/IndexProbe.bws";
    plat::writeLines(bws, linien);
    plat::writeLines(folder + "/IndexProbe.drm", melder);
    // The editor's closing steps of a read sort its cells and mark its detector list: the tables
    // read aside need neither.
    const auto schritte = diagramIndexLastSteps;
    diagramIndexLastSteps = nullptr;
    std::multiset<AddressEntry> gelesen;
    {
        // A read clears every table it fills, so the last read's tables serve again: some twenty
        // thousand records allocated and freed per step made this check the sequence test's
        // costliest.
        static TableStore& gelesenesLager = *new TableStore;
        TablesAside aside(gelesenesLager);
        GleisbildDateiName = bws;
        GleisbildDateiLesenPr();
        gelesen = liveIndex();
    }
    diagramIndexLastSteps = schritte;
    ordnerZuletzt = folder;
    linienZuletzt = std::move(linien);
    melderZuletzt = std::move(melder);
    gelesenZuletzt = gelesen;
    return gelesen;
}

// What one index holds that the other does not, readable; "" when they are equal.
inline std::string indexDifference(const std::multiset<AddressEntry>& editiert,
                                   const std::multiset<AddressEntry>& gelesen) {
    std::ostringstream os;
    const auto zeigen = [&os](const char* wo, const AddressEntry& e) {
        os << wo << " kind " << e.art << " no. " << e.nummer << " at " << e.bus << ":" << e.adresse << ":"
           << e.bit + 1 << "; ";
    };
    std::multiset<AddressEntry> rest = gelesen;
    for (const AddressEntry& e : editiert) {
        const auto it = rest.find(e);
        if (it == rest.end())
            zeigen("only while editing:", e);
        else
            rest.erase(it);
    }
    for (const AddressEntry& e : rest) zeigen("only read again:", e);
    return os.str();
}

}  // namespace indextest
