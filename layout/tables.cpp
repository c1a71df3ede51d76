#include "layout/tables.h"

#include <cstring>

#include "layout/cell_grid.h"
#include "layout/operation_state.h"
#include "layout/services.h"

int16_t BlockAnzahl = kBlockAnzahlMax;
int16_t WeichenAnzahl = kWeichenAnzahlMax;
int16_t SignalAnzahl = kSignalAnzahlMax;

std::vector<BlockDaten> BlockTabelle(kBlockAnzahlMax + 1);
std::vector<WeicheDaten> WeicheTabelle(kWeichenAnzahlMax + 1);
std::vector<SignalDaten> SignalTabelle(kSignalAnzahlMax + 1);
std::vector<TasterDaten> TasterTabelle(kTasterTabelleGroesse);
std::vector<LedDaten> LedTabelle(kLedTabelleGroesse);
std::vector<VAnzeigeDaten> VAnzeigeTabelle(kVAnzeigeTabelleGroesse);
std::vector<DrehscheibeDaten> DrehscheibeTabelle(kDrehscheibeTabelleGroesse);
std::vector<SchrankeDaten> SchrankeTabelle(kSchrankeTabelleGroesse);
std::vector<FahrstrasseDaten> FahrstrasseTabelle(kFahrstrasseTabelleGroesse);

uint8_t Drm1Tabelle[kBusAnzahl][kDrmAdressen][5] = {};
uint8_t Drm2Tabelle[kBusAnzahl][kDrmAdressen] = {};

std::vector<BlockSegmentDaten> BlockSegmentListe;
std::vector<BlockBezeichnerDaten> BlockBezeichnerListe;
std::vector<BlockPfeilDaten> BlockPfeilListe;
std::vector<WeicheZelleDaten> WeicheZellenListe;
std::vector<SignalZelleDaten> SignalZellenListe;
std::vector<TasterZelleDaten> TasterZellenListe;
std::vector<LedZelleDaten> LedZellenListe;
std::vector<VAnzeigeZelleDaten> VAnzeigeZellenListe;
std::vector<SchrankeZelleDaten> SchrankeZellenListe;
std::vector<TextDaten> TextListe;
std::vector<SymbolDaten> SymbolListe;

std::vector<BlockKettenDaten> BlockTasterListe;
std::vector<BlockKettenDaten> BlockLedListe;
std::vector<BlockKettenDaten> BlockSignalListe;
std::vector<TrennstelleDaten> TrennstellenListe;
std::vector<BlockNachbarDaten> BlockNachbarListe;
std::vector<MarkierterBlockDaten> MarkierteBloeckeListe;

std::list<FahrstrassenElementDaten> AktivierungsListe;
std::list<FahrstrassenElementDaten> DeaktivierungsListe;
std::list<AnforderungsDaten> AnforderungsListe;
std::list<FahrstrassenZustandDaten> AktivierungsZustandsListe;
std::list<FahrstrassenZustandDaten> DeaktivierungsZustandsListe;
int16_t FahrstrasseZuletztGezeigt = 0;

std::vector<AdressRohDaten> AdressRohListe;
std::list<AdressEintragDaten> AdressEintragListe;
AdressZelle AdressTabelle[kBusAnzahl][kAdressTabelleAdressen][kAdressTabelleBits];
TasterGruppeDaten TasterGruppeTabelle[kTasterGruppeGroesse];
std::vector<int32_t> TasterGruppeListe;
std::vector<TasterZeitDaten> TasterZeitListe;

std::string GleisbildDateiName;
std::string FahrstrassenDateiName;
int32_t FeldPosition = 0;
bool GleisbildGelesen = false;

namespace {

void clearAddressTable() {
    for (auto& bus : AdressTabelle)
        for (auto& adr : bus)
            for (auto& zelle : adr) zelle = AdressZelle{};
}

void clearDrawingLists() {
    BlockSegmentListe.clear();
    BlockBezeichnerListe.clear();
    BlockPfeilListe.clear();
    WeicheZellenListe.clear();
    SignalZellenListe.clear();
    TasterZellenListe.clear();
    SymbolListe.clear();
    TasterZeitListe.clear();
    BlockTasterListe.clear();
    TrennstellenListe.clear();
    TextListe.clear();
    LedZellenListe.clear();
    BlockLedListe.clear();
    BlockSignalListe.clear();
    SchrankeZellenListe.clear();
    VAnzeigeZellenListe.clear();
}

void clearRouteLists() {
    AktivierungsListe.clear();
    DeaktivierungsListe.clear();
    AnforderungsListe.clear();
    AktivierungsZustandsListe.clear();
    DeaktivierungsZustandsListe.clear();
}

void clearIndexLists() {
    TasterGruppeListe.clear();
    AdressRohListe.clear();
    AdressEintragListe.clear();
}

void createObjectTables() {
    BlockTabelle.assign(BlockAnzahl + 1, BlockDaten{});
    WeicheTabelle.assign(WeichenAnzahl + 1, WeicheDaten{});
    SignalTabelle.assign(SignalAnzahl + 1, SignalDaten{});
    TasterTabelle.assign(kTasterTabelleGroesse, TasterDaten{});
    LedTabelle.assign(kLedTabelleGroesse, LedDaten{});
    VAnzeigeTabelle.assign(kVAnzeigeTabelleGroesse, VAnzeigeDaten{});
    SchrankeTabelle.assign(kSchrankeTabelleGroesse, SchrankeDaten{});
    DrehscheibeTabelle.assign(kDrehscheibeTabelleGroesse, DrehscheibeDaten{});
}

}  // namespace

void clearRoutes() {
    clearRouteLists();
    FahrstrasseTabelle.assign(kFahrstrasseTabelleGroesse, FahrstrasseDaten{});
    for (int r = 1; r < kFahrstrasseTabelleGroesse; ++r)
        FahrstrasseTabelle[r].zustand = FahrstrasseZustandUndefiniert;
    FahrstrasseZuletztGezeigt = 0;
}

void ListenAnlegenPr() {
    clearIndexLists();
    clearDrawingLists();
    // The index cells and the route records refer into the lists made anew here; they
    // must not keep references to the old elements.
    clearAddressTable();
    clearRoutes();
    BlockNachbarListe.clear();
    MarkierteBloeckeListe.clear();
    FahrplanAktionListe.clear();
    UnterprogrammListe.clear();
    KcuSlotListe.clear();
    createOperationLists();
}

void GleisbildTabellenLeerenPr() {
    clearDrawingLists();
    clearRouteLists();
    FahrplanAktionListe.clear();
    UnterprogrammListe.clear();
    clearIndexLists();
    clearOperationLists();
    createObjectTables();
    clearAddressTable();
    // An emptied route table holds no defined route until a route file is read.
    clearRoutes();
}

void createLayoutTables() {
    BlockAnzahl = kBlockAnzahlMax;
    WeichenAnzahl = kWeichenAnzahlMax;
    SignalAnzahl = kSignalAnzahlMax;
    createObjectTables();
    clearRoutes();
    clearAddressTable();
    std::memset(Drm1Tabelle, 0, sizeof Drm1Tabelle);
    std::memset(Drm2Tabelle, 0, sizeof Drm2Tabelle);
    for (auto& g : TasterGruppeTabelle) g = TasterGruppeDaten{};
    GleisbildZellenTabelleLeeren();
}

void clearLayoutForReading() {
    clearDrawingLists();
    clearIndexLists();
    BlockNachbarListe.clear();
    MarkierteBloeckeListe.clear();
    createObjectTables();
    clearAddressTable();
    for (auto& g : TasterGruppeTabelle) g = TasterGruppeDaten{};
    std::memset(Drm1Tabelle, 0, sizeof Drm1Tabelle);
    std::memset(Drm2Tabelle, 0, sizeof Drm2Tabelle);
    clearRoutes();
    for (auto& t : TimerTabelle) t.anzeige = 0;
}
