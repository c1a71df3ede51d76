#include "layout/tables.h"

#include <cstring>

#include "layout/cell_grid.h"
#include "layout/operation_state.h"
#include "layout/services.h"

int16_t blockCount = kMaxBlocks;
int16_t turnoutCount = kMaxTurnouts;
int16_t signalCount = kMaxSignals;

// Views: the track-diagram editor's list windows 36 (blocks), 41 (turnouts), 42 (signals),
// 43 (push-buttons) and 44 (LEDs), its address overview, detector list and drawing follow these
// tables at the editor's refresh point (editorViewsFollow), after every event it handles.
std::vector<BlockDaten> BlockTabelle(kMaxBlocks + 1);
std::vector<WeicheDaten> WeicheTabelle(kMaxTurnouts + 1);
std::vector<SignalDaten> SignalTabelle(kMaxSignals + 1);
std::vector<TasterDaten> TasterTabelle(kButtonTableSize);
std::vector<LedDaten> LedTabelle(kLedTableSize);
std::vector<VAnzeigeDaten> VAnzeigeTabelle(kDisplayTableSize);
std::vector<DrehscheibeDaten> DrehscheibeTabelle(kTurntableTableSize);
std::vector<SchrankeDaten> SchrankeTabelle(kBarrierTableSize);
std::vector<FahrstrasseDaten> FahrstrasseTabelle(kRouteTableSize);

// Views: the track-diagram editor's detector list window 38 (either table), refilled with the
// tables above; within one diagram it keeps the marks the user set and has not confirmed yet.
uint8_t Drm1Tabelle[kBusCount][kDetectorAddresses][5] = {};
uint8_t Drm2Tabelle[kBusCount][kDetectorAddresses] = {};

std::vector<BlockSegmentEntry> BlockSegmentListe;
std::vector<BlockLabel> BlockBezeichnerListe;
std::vector<BlockArrow> BlockPfeilListe;
std::vector<TurnoutCell> WeicheZellenListe;
std::vector<SignalCell> SignalZellenListe;
std::vector<ButtonCell> TasterZellenListe;
std::vector<LedCell> LedZellenListe;
std::vector<DisplayCell> VAnzeigeZellenListe;
std::vector<BarrierCell> SchrankeZellenListe;
std::vector<TextDaten> TextListe;
std::vector<SymbolDaten> SymbolListe;

std::vector<BlockChainLink> BlockTasterListe;
std::vector<BlockChainLink> BlockLedListe;
std::vector<BlockChainLink> BlockSignalListe;
std::vector<SeparationPoint> TrennstellenListe;
std::vector<BlockNeighbour> BlockNachbarListe;
std::vector<MarkedBlock> MarkierteBloeckeListe;

std::list<FahrstrassenElementDaten> AktivierungsListe;
std::list<FahrstrassenElementDaten> DeaktivierungsListe;
std::list<RouteRequestEntry> AnforderungsListe;
std::list<FahrstrassenZustandDaten> AktivierungsZustandsListe;
std::list<FahrstrassenZustandDaten> DeaktivierungsZustandsListe;
int16_t lastShownRoute = 0;

std::vector<AdressRohDaten> AdressRohListe;
// Views: the track-diagram editor's address list window 45, refilled with the tables above.
std::list<AdressEintragDaten> AdressEintragListe;
AddressCell AdressTabelle[kBusCount][kAddressTableAddresses][kAddressTableBits];
ButtonGroup TasterGruppeTabelle[kButtonGroupTableSize];
std::vector<int32_t> TasterGruppeListe;
std::vector<ButtonTimer> TasterZeitListe;

std::string GleisbildDateiName;
std::string FahrstrassenDateiName;
int32_t FeldPosition = 0;
bool GleisbildGeladen = false;
LastBusPerKind letzterBus;

namespace {

void clearAddressTable() {
    for (auto& bus : AdressTabelle)
        for (auto& adr : bus)
            for (auto& zelle : adr) zelle = AddressCell{};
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
    BlockTabelle.assign(blockCount + 1, BlockDaten{});
    WeicheTabelle.assign(turnoutCount + 1, WeicheDaten{});
    SignalTabelle.assign(signalCount + 1, SignalDaten{});
    TasterTabelle.assign(kButtonTableSize, TasterDaten{});
    LedTabelle.assign(kLedTableSize, LedDaten{});
    VAnzeigeTabelle.assign(kDisplayTableSize, VAnzeigeDaten{});
    SchrankeTabelle.assign(kBarrierTableSize, SchrankeDaten{});
    DrehscheibeTabelle.assign(kTurntableTableSize, DrehscheibeDaten{});
}

}  // namespace

void clearRoutes() {
    clearRouteLists();
    FahrstrasseTabelle.assign(kRouteTableSize, FahrstrasseDaten{});
    for (int r = 1; r < kRouteTableSize; ++r) FahrstrasseTabelle[r].zustand = kRouteStateUndefined;
    lastShownRoute = 0;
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
    clearTimetable();
    UnterprogrammListe.clear();
    KcuSlotListe.clear();
    createOperationLists();
}

void GleisbildTabellenLeerenPr() {
    clearDrawingLists();
    clearRouteLists();
    clearTimetable();
    UnterprogrammListe.clear();
    clearIndexLists();
    clearOperationLists();
    createObjectTables();
    clearAddressTable();
    // An emptied route table holds no defined route until a route file is read.
    clearRoutes();
}

void createLayoutTables() {
    blockCount = kMaxBlocks;
    turnoutCount = kMaxTurnouts;
    signalCount = kMaxSignals;
    createObjectTables();
    clearRoutes();
    clearAddressTable();
    std::memset(Drm1Tabelle, 0, sizeof Drm1Tabelle);
    std::memset(Drm2Tabelle, 0, sizeof Drm2Tabelle);
    for (auto& g : TasterGruppeTabelle) g = ButtonGroup{};
    clearCellTable();
}

void clearLayoutForReading() {
    clearDrawingLists();
    clearIndexLists();
    BlockNachbarListe.clear();
    MarkierteBloeckeListe.clear();
    createObjectTables();
    clearAddressTable();
    for (auto& g : TasterGruppeTabelle) g = ButtonGroup{};
    clearDetectorFlags();
    clearRoutes();
    for (auto& t : TimerTabelle) t.anzeige = 0;
}

void clearDetectorFlags() {
    // A status address's first status seen and its last sequence number (bytes 1 and 2) belong
    // to the program's run: a layout read neither takes the detector's next status for its first
    // nor reports its sequence as broken.
    for (auto& bus : Drm1Tabelle)
        for (auto& adr : bus) adr[0] = adr[3] = adr[4] = 0;
    std::memset(Drm2Tabelle, 0, sizeof Drm2Tabelle);
}
