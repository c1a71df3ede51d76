// The layout folder holds the layout every program shares: its tables, the diagram, route,
// state and timetable files, the drawing of the diagram and the page layouts. It links the
// platform's core only.
//
// The layout in memory: global tables of numbered objects (1-based, element 0 stands for
// "no object") and the lists that hold their drawing data, texts and symbols, the route
// lists and the address registrations. Both the window thread and the worker read and
// change these tables; they are created once at their fixed sizes and emptied, never
// resized, when another layout is read. Texts that change in operation (marked "worker's")
// are written only by the control desk's worker while it runs, since a text read while it
// is written is torn; the window thread reads and writes them with the worker stopped, or
// hands the work to the worker's queue.
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "platform/clock.h"

// ---------------------------------------------------------------------------------------
// Object kinds shared by the cell grid, the address index, the route lists and the bus
// evaluation.
enum ObjektTyp : int16_t {
    ObjektTypKein = 0,
    ObjektTypBlock = 1,
    ObjektTypWeiche = 4,
    ObjektTypWeicheRM = 6,
    ObjektTypSignal = 7,
    ObjektTypTaster = 9,
    ObjektTypTasterMulti = 10,
    ObjektTypLed = 12,
    ObjektTypFahrstrasse = 16,
    ObjektTypVAnzeige = 17,
    ObjektTypSxAdresse = 18,
    ObjektTypPause = 19,
    ObjektTypLok = 20,
    ObjektTypLokFunktion = 21,
    ObjektTypDrehscheibe = 23,
    ObjektTypSteller = 29,
    ObjektTypBlockDrm1 = 31,
    ObjektTypBlockDrm2 = 32,
    ObjektTypKupplung = 33,
    ObjektTypSound = 34,
    ObjektTypSchranke = 35,
    ObjektTypLokDB = 37,
    ObjektTypDrehscheibePosition = 38,
    ObjektTypLokFunktion2 = 39,
};

// Block states (kept by the interlocking; the state files save and restore them).
enum BlockZustand : int8_t {
    BlockZustandFrei = 0,
    BlockZustandBelegt = 1,
    BlockZustandAngefordert = 2,
    BlockZustandAngefBelegt = 3,
    BlockZustandAnfrage = 4,
    BlockZustandAnfrageBelegt = 5,
    // The names the route engine and the timetable's block commands use for 4 and 5.
    BlockZustandAnforderReq = 4,
    BlockZustandAnforderReqBelegt = 5,
};

// Record codes of the track-diagram file.
enum GleisbildSatz : int {
    GleisbildSatzBlock = 1234,
    GleisbildSatzWeiche = 1235,
    GleisbildSatzSignal = 1236,
    GleisbildSatzText = 1237,
    GleisbildSatzSymbol = 1238,
    GleisbildSatzTaster = 1239,
    GleisbildSatzVAnzeige = 1243,
    GleisbildSatzBlockKuerzel = 1244,
    GleisbildSatzDrehscheibe = 1247,
    GleisbildSatzLed = 1248,
    GleisbildSatzDrm = 1250,
    GleisbildSatzSchranke = 1251,
};

// Fixed sizes of the tables (records, element 0 included).
constexpr int kMaxBlocks = 800;
constexpr int kMaxTurnouts = 800;
constexpr int kMaxSignals = 800;
constexpr int kButtonTableSize = 9556;  // 1..9500 diagram, 9501..9520 turntables, 9522+n barriers
constexpr int kMaxDiagramButton = 9500;
constexpr int kMaxButton = 9555;
constexpr int kLedTableSize = 10000;
constexpr int kLedMax = 9999;
constexpr int kDisplayTableSize = 128;
constexpr int kMaxDisplay = 127;
constexpr int kTurntableTableSize = 5;
constexpr int kMaxTurntable = 4;
constexpr int kBarrierTableSize = 33;
constexpr int kMaxBarrier = 32;
constexpr int kRouteTableSize = 1000;
constexpr int kMaxRoute = 999;
constexpr int kBusCount = 9;             // buses 0..8
constexpr int kDetectorAddresses = 129;  // addresses 0..128
constexpr int kButtonGroupTableSize = 9501;
constexpr int kMaxTurnoutCells = 26;  // cells of one turnout

// Block, turnout and signal counts: every loop over these objects runs 1..count.
extern int16_t blockCount;
extern int16_t turnoutCount;
extern int16_t signalCount;

// A stable reference to an element of a std::list; `gesetzt` false means "none", so a
// zeroed record refers to nothing.
template <class T>
struct ListRef {
    typename std::list<T>::iterator it{};
    bool gesetzt = false;
    explicit operator bool() const { return gesetzt; }
    T* operator->() const { return &*it; }
    T& operator*() const { return *it; }
};

// ---------------------------------------------------------------------------------------
// Object records. Counts and list positions are held in 32 bits (wider than the file's
// byte counts) so that a long sub-line can never turn a count negative.

struct BlockDaten {
    int32_t ersterSegment = 0;      // 0-based in BlockSegmentListe
    int32_t ersterBezeichner = 0;   // 0-based in BlockBezeichnerListe
    int32_t ersterPfeil = 0;        // 0-based in BlockPfeilListe
    int32_t ersteWeichenZelle = 0;  // 1-based in WeicheZellenListe, 0 = none
    int32_t tasterKette = 0;        // BlockTasterListe position + 1, 0 = empty
    int32_t ledKette = 0;           // BlockLedListe position + 1
    int32_t signalKette = 0;        // BlockSignalListe position + 1
    int16_t blockWert = 0;
    int16_t automatikGeschwindigkeit = 0;  // km/h
    int16_t signal = 0;                    // guarding signal
    int8_t bus = 0;
    int8_t adresse = 0;  // 0 = no detector
    int8_t bit = 0;      // 1..8, 0 = none
    int8_t zustand = 0;  // BlockZustand
    int32_t segmentAnzahl = 0;
    int32_t bezeichnerAnzahl = 0;
    int32_t pfeilAnzahl = 0;
    int8_t drmOption = 0;
    int8_t pfeilOption = 0;
    int8_t uebergross = 0;  // the editor: its segments span more than the main window
    int8_t freigabeFlag = 0;
    int8_t haltFlag = 0;
    int8_t drmTeilZustand = 0;
    int8_t richtungsByte = 0;
    int8_t fahrstrassenFlag = 0;
    int16_t anfordernFahrstrasse = 0;
    std::string name;
    std::string kuerzel;         // up to 3 characters
    std::string anforderndeLok;  // worker's
    std::string angezeigteLok;   // worker's
    int16_t drmLokNummer = 0;
    std::string sequenzLok;
    int16_t drmZaehler1 = 0;
    int16_t drmZaehler2 = 0;
    plat::MsStamp drmZeit;  // the detector's last status

    // Length of the block, the first number of its dialog.
    int16_t length() const { return blockWert; }
    void setLength(int16_t v) { blockWert = v; }
};

struct WeicheDaten {
    int8_t bus = 0;
    int16_t adresse = 0;  // 0 = none
    int8_t bit = 0;
    int16_t rmAdresse = 0;  // feedback address, 0 = none
    int16_t block = 0;
    int8_t invertiert = 0;
    int16_t gekoppelteWeiche = 0;
    int16_t schaltZustand = 0;
    int8_t antriebsArt = 0;
    int8_t lage = 0;  // current position 0/1
    int8_t arbeitsFlag = 0;
    int32_t ersteZelle = 0;  // 1-based in WeicheZellenListe, 0 = none
    int32_t zellenAnzahl = 0;
    int8_t arbeitsWerte[4] = {0, 0, 0, 0};
    int16_t abhaengigesSignal = 0;
    int32_t schaltEintrag = -1;       // element in the switching list of the interlocking, -1 = none
    plat::DueTime fahrplanWarteZeit;  // a timetable switching command's wait; not set = none
    std::string name;
    std::string anforderndeLok;  // worker's
};

struct SignalDaten {
    int8_t bus = 0;
    int8_t adresse = 0;  // 0 = none
    int8_t bit = 0;      // 1..8
    int8_t art = 0;      // kinds 3, 4, 6 use a second bit
    int16_t ersterBlock = 0;
    int16_t zweiterBlock = 0;
    int16_t weiche = 0;
    int8_t invertiert = 0;  // 128 = reversed
    int16_t ersterPartner = 0;
    int8_t bild = 0;              // current aspect
    plat::DueTime bildMeldeZeit;  // the aspect is not reported before (it came from the server)
    int8_t arbeitsWert = 0;
    int32_t ersteZelle = 0;  // 1-based in SignalZellenListe
    int32_t zellenAnzahl = 0;
    int16_t zweiterPartner = 0;
    std::string name;
    std::string anforderndeLok;  // worker's
};

struct TasterDaten {
    int8_t bus = 0;
    int16_t adresse = 0;    // 0 = pure diagram button
    int8_t bit = 0;         // 0 with a first pattern = multi-bit button
    int16_t haltezeit = 0;  // ms
    std::string muster1;    // upper-case 8-character bit pattern, MSB first
    std::string muster2;
    std::string muster3;
    // The file gave no mask and the reader put in "11111111": written back empty.
    bool maskUnset = false;
    int16_t gruppe = 0;
    std::string name;
    int8_t zustand = 0;
    int32_t ersteZelle = 0;  // 0-based in TasterZellenListe
    int32_t zellenAnzahl = 0;
    int32_t arbeitsWert = 0;
    int16_t drehscheibe = 0;  // control buttons 9501..9520
};

struct LedDaten {
    int16_t bus = 0;
    int16_t adresse = 0;
    int16_t bit = 0;
    int8_t zustand = 0;
    int8_t gemeldeterZustand = 0;
    int32_t ersteZelle = 0;  // 0-based in LedZellenListe
    int32_t zellenAnzahl = 0;
    std::string name;
};

struct VAnzeigeDaten {
    int32_t ersteZelle = -1;  // position of its first rectangle in VAnzeigeZellenListe, -1 = none
    int32_t zellenAnzahl = 0;
    int8_t arbeitsBytes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::string name;
    std::string zweiterText;
    std::string arbeitsTexte[3];
    int16_t timer = 0;  // value number as the file holds it; 1..255 links that timer
    int32_t arbeitsWert = 0;
};

struct DrehscheibeDaten {
    int8_t adresse = 0;
    int8_t bus = 0;
    int16_t position = 0;      // 0..47, as last reported standing
    int16_t zielPosition = 0;  // 0..47, the position a go command heads for
    int16_t steuerTaster = 0;  // the control button of the last command (9501..9520)
    int32_t mitteX = 0;
    int32_t mitteY = 0;
    int16_t behaltenerWert = 0;  // number of track positions
    int8_t arbeitsWerte2[4] = {0, 0, 0, 0};
    int16_t zeichenWert1 = 0;  // radius
    int32_t zeichenWert2 = 0;  // colour
    int32_t zeichenWert3 = 0;  // label x
    int32_t zeichenWert4 = 0;  // label y
    int8_t arbeitsWerte3[3] = {0, 0, 0};
    int8_t zweitePosition = 0;

    // Number of track positions the file gives (48 for every turntable placed in the editor).
    int16_t positionCount() const { return behaltenerWert; }
    void setPositionCount(int16_t v) { behaltenerWert = v; }
    // Radius of the disc in pixels.
    int16_t radius() const { return zeichenWert1; }
    void setRadius(int16_t v) { zeichenWert1 = v; }
    // Colour of the disc.
    int32_t colour() const { return zeichenWert2; }
    void setColour(int32_t v) { zeichenWert2 = v; }
    // Position of the label in pixels; label x 0 = no label.
    int32_t labelX() const { return zeichenWert3; }
    void setLabelX(int32_t v) { zeichenWert3 = v; }
    int32_t labelY() const { return zeichenWert4; }
    void setLabelY(int32_t v) { zeichenWert4 = v; }
};

struct SchrankeDaten {
    int32_t erstesElement = 0;  // 0-based in SchrankeZellenListe
    int32_t elementAnzahl = 0;
    int8_t konfiguriert = 0;
    int32_t zuegeInnen = 0;
    int16_t werte[6] = {0, 0, 0, 0, 0, 0};
};

// ---------------------------------------------------------------------------------------
// Route lists and record.

struct FahrstrassenElementDaten {
    int16_t fahrstrasse = 0;
    int16_t art = 0;  // ObjektTyp
    int32_t nummer = 0;
    std::string wert;
};

struct RouteRequestEntry {
    int16_t fahrstrasse = 0;
    int16_t art = 0;
    int16_t nummer = 0;
};

struct FahrstrassenZustandDaten {
    int16_t fahrstrasse = 0;
    int16_t zeile = 0;  // 1..16
    int16_t objekt = 0;
    int16_t lokAdresse = 0;
    int16_t art = 0;
    uint8_t zustand = 0;
    uint8_t sxBit = 0;
    uint8_t sxBus = 0;
    std::string lokName;
};

// The route state byte. Odd states 1..5 belong to requests by hand, even states 2..6 to
// timetable requests; the route engine carries a request on to 3..6 and a release to 10, 11.
enum FahrstrasseZustand : int8_t {
    FahrstrasseZustandFrei = 0,
    FahrstrasseZustandAngefordertManuell = 1,
    FahrstrasseZustandAngefordertFahrplan = 2,
    FahrstrasseZustandAnforderungOkManuell = 3,
    FahrstrasseZustandAnforderungOkFahrplan = 4,
    FahrstrasseZustandGestelltManuell = 5,
    FahrstrasseZustandGestelltFahrplan = 6,
    FahrstrasseZustandDeaktivierenManuell = 7,
    FahrstrasseZustandDeaktivierenFahrplan = 8,
    FahrstrasseZustandAbbrechen = 9,
    FahrstrasseZustandFreigebenManuell = 10,
    FahrstrasseZustandFreigebenFahrplan = 11,
    FahrstrasseZustandUnbekannt = 12,
    FahrstrasseZustandUnbekannt2 = 13,
    FahrstrasseZustandNichtAktivierbar = 14,
};

// One route, fields in record order. The run-time fields (current elements, flags, the
// not-before time and the loco) are written by the route activation and the route engine.
struct FahrstrasseDaten {
    ListRef<FahrstrassenElementDaten> ersteAktivierung;
    ListRef<FahrstrassenElementDaten> ersteDeaktivierung;
    ListRef<FahrstrassenElementDaten> aktuelleAktivierung;
    ListRef<RouteRequestEntry> ersteAnforderung;
    ListRef<FahrstrassenElementDaten> aktuelleDeaktivierung;
    ListRef<FahrstrassenZustandDaten> ersteAktivierungsZeile;
    int32_t aktivierungsMaske = 0;
    ListRef<FahrstrassenZustandDaten> ersteDeaktivierungsZeile;
    int32_t deaktivierungsMaske = 0;
    int16_t startBlock = 0;
    int16_t zielBlock = 0;
    std::string name;
    int32_t verzoegerung = 0;  // ms at the desk; tenths of a second in the route editor
    int8_t rangierFlag = 0;
    int8_t zustand = 0;  // FahrstrasseZustand
    int8_t geaendertFlag = 0;
    int8_t automatikFreigabe = 0;  // keep flag: blocks release themselves behind the train
    int8_t autofahrtFlag = 0;      // the route belongs to an automatic run
    plat::DueTime nichtVorZeit;    // not-before time; not set = none
    int8_t zielBlockHalten = 0;    // release value: 1 = release without the target block
    std::string anforderndeLok;    // worker's
};

constexpr int8_t kRouteStateDefined = FahrstrasseZustandFrei;
constexpr int8_t kRouteStateUndefined = FahrstrasseZustandUnbekannt;

// ---------------------------------------------------------------------------------------
// Elements of the drawing sub-lists (positions in pixels).

struct BlockSegmentEntry {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int16_t block = 0;  // owner
    int16_t teil = 0;   // 1-based number of the segment within its block's run
};
struct BlockLabel {
    int8_t art = 0;
    int16_t x = 0, y = 0;
    int16_t block = 0;
};
struct BlockArrow {
    int8_t art = 0;
    int16_t x = 0, y = 0;
    int8_t wert = 0;
    int16_t block = 0;

    // Direction of the arrow in bit 0.
    int8_t directionFlag() const { return wert; }
    void setDirectionFlag(int8_t v) { wert = v; }
};
struct TurnoutCell {
    int8_t symbol = 0;
    int16_t x = 0, y = 0;
    int16_t labelX = 0, labelY = 0;
    int8_t labelOrientation = 0;  // 0 horizontal, other vertical
    int16_t weiche = 0;
    int16_t block = 0;
    int16_t naechste = 0;  // 0-based position of the next cell in the same block, 0 = last
};
struct SignalCell {
    int16_t x = 0, y = 0;
    int16_t labelX = 0, labelY = 0;
    int8_t richtung = 0;  // 1..5
    int8_t wert1 = 0, wert2 = 0;
    int16_t signal = 0;

    // Orientation of the label: 0 horizontal, other vertical.
    int8_t labelOrientation() const { return wert1; }
    void setLabelOrientation(int8_t v) { wert1 = v; }
    // Variant of the signal symbol with the long body (passed to the symbol drawer).
    int8_t longBody() const { return wert2; }
    void setLongBody(int8_t v) { wert2 = v; }
};
struct ButtonCell {
    int32_t x = 0, y = 0;
    int32_t labelX = 0, labelY = 0;
    int32_t colourOff = 0, colourOn = 0;
    int16_t taster = 0;
    // 0 horizontal label, 1 one character per line; the diagram file has no field for it.
    int8_t labelVertical = 0;
    // The file held 0 for the on colour, which the reader draws as green: written back as 0.
    bool colourOnUnset = false;
};
struct LedCell {
    int16_t x = 0, y = 0;
    int16_t labelX = 0, labelY = 0;
    int32_t colourOff = 0, colourOn = 0;
    int16_t led = 0;
    // 0 horizontal label, 1 one character per line; the diagram file has no field for it.
    int8_t labelVertical = 0;
};
struct DisplayCell {
    int8_t anzeige = 0;
    int16_t x = 0, y = 0;
    int16_t breite = 0, hoehe = 0;
    int16_t labelX = 0, labelY = 0;
    int32_t farbe1 = 0, farbe2 = 0, farbe3 = 0;  // background, label, text
};
struct BarrierCell {
    int32_t x = 0, y = 0;
    int32_t wert5 = 0, wert4 = 0, wert6 = 0;
    int16_t schranke = 0;
    int8_t wert3 = 0;
    int32_t wert7 = 0, wert8 = 0;

    // 1 horizontal booms, 3 vertical booms, 2 and 4 the two diagonals.
    int8_t orientation() const { return wert3; }
    void setOrientation(int8_t v) { wert3 = v; }
    // Length of a boom in pixels.
    int32_t length() const { return wert4; }
    void setLength(int32_t v) { wert4 = v; }
    // Distance between the two booms in pixels.
    int32_t spacing() const { return wert5; }
    void setSpacing(int32_t v) { wert5 = v; }
    // Lines per boom, 1 to 11.
    int32_t thickness() const { return wert6; }
    void setThickness(int32_t v) { wert6 = v; }
    // Position of the barrier's switch cell, kept in its first element; 0, 0 = none.
    int32_t switchX() const { return wert7; }
    void setSwitchX(int32_t v) { wert7 = v; }
    int32_t switchY() const { return wert8; }
    void setSwitchY(int32_t v) { wert8 = v; }
};

constexpr int32_t kTextBold = 256;
constexpr int32_t kTextItalic = 512;
constexpr int32_t kTextStrikeOut = 8;
constexpr int32_t kTextUnderline = 4;

struct TextDaten {
    int32_t x = 0, y = 0;
    int32_t farbe = 0;
    int32_t stil = 0;  // TextStil* flags
    int16_t behaltenerWert = 0;
    float groesse = 0;
    std::string schrift;
    std::string text;

    // Drawn with one character below the other; the diagram file has no field for it.
    bool vertical() const { return behaltenerWert != 0; }
    void setVertical(bool v) { behaltenerWert = v ? 1 : 0; }
};
struct SymbolDaten {
    int8_t form = 0;
    int16_t x = 0, y = 0;
    int32_t farbe = 0;
    int16_t wert1 = 0;  // width
    int8_t wert2 = 0;   // line thickness
    int16_t wert3 = 0;  // height

    // Width in pixels.
    int16_t width() const { return wert1; }
    void setWidth(int16_t v) { wert1 = v; }
    // Thickness of the line in pixels.
    int8_t lineThickness() const { return wert2; }
    void setLineThickness(int8_t v) { wert2 = v; }
    // Height in pixels.
    int16_t height() const { return wert3; }
    void setHeight(int16_t v) { wert3 = v; }
};

// Chains of objects standing on a block (built by the cell grid).
struct BlockChainLink {
    int16_t objekt = 0;
    int16_t block = 0;
    int32_t naechste = 0;
};
struct SeparationPoint {
    int32_t x = 0, y = 0;
};
struct BlockNeighbour {
    int16_t block = 0, nachbar = 0;
    int32_t x = 0, y = 0;
};
struct MarkedBlock {
    int16_t block = 0, art = 0;
};

// ---------------------------------------------------------------------------------------
// Address registrations.

struct AdressRohDaten {
    int16_t adresse = 0;
    int16_t bit = 0;  // 0-based 0..8
    int16_t art = 0;
    int16_t nummer = 0;
    int8_t bus = 0;
};

struct AdressEintragDaten {
    int16_t art = 0;
    int16_t nummer = 0;
    int8_t bus = 0;
    int16_t adresse = 0;
    int8_t bit = 0;       // 0-based
    int8_t kupplung = 0;  // 1 on the bit-7 entry of a controller's loco with an electric coupling
};

struct AddressCell {
    ListRef<AdressEintragDaten> erster;
    int32_t anzahl = 0;
};

struct ButtonGroup {
    int32_t ersterIndex = -1;  // position in TasterGruppeListe, -1 = no member
    int32_t anzahl = 0;
};

constexpr int kAddressTableAddresses = 139;  // created with room up to 138; 0..128 in use
constexpr int kAddressTableBits = 9;

// ---------------------------------------------------------------------------------------
// The tables.
//
// Life of every table and list of this header: a layout read (it reads into emptied tables and
// lists) and, in the desk, the operation's working fields; a new run makes them empty. The
// address index is built by each read and changed at run time by the controllers, the bit
// setter and the couplings; a loco database arriving in the desk registers its locos and
// couplings anew (reregisterLocoAddresses). The file names follow the read, the download and
// the user's choice.
//
// Views in the desk (refilled where the table changes: the layout read's GleisbildLadenPr, a
// controller taking or giving up a loco, a loco database arriving, a language switch):
//  - the address index: the address usage window (refillAddressList, every bus);
//  - the blocks' occupation: the occupied-blocks window (refillOccupiedBlocks; a block reported
//    or freed writes its own row, BelegtListeZeilePr);
//  - the routes: the tool bar's route combo, the route window's filter and the route list's
//    combo (refillRouteWindows).

extern std::vector<BlockDaten> BlockTabelle;
extern std::vector<WeicheDaten> WeicheTabelle;
extern std::vector<SignalDaten> SignalTabelle;
extern std::vector<TasterDaten> TasterTabelle;
extern std::vector<LedDaten> LedTabelle;
extern std::vector<VAnzeigeDaten> VAnzeigeTabelle;
extern std::vector<DrehscheibeDaten> DrehscheibeTabelle;
extern std::vector<SchrankeDaten> SchrankeTabelle;
extern std::vector<FahrstrasseDaten> FahrstrasseTabelle;

// Bounds of object numbers, one pair per table that has a count:
// - ...InCapacity(n): n names a record of the table, 1 up to its fixed size, so the record
//   may be read and written (numbers from files, the server, clicks and the address index);
// - ...InUse(n): n names one of the layout's objects, 1 up to the count (blockCount,
//   turnoutCount, signalCount), the range every loop over the objects runs.
// Tables without a count have only the first.
inline bool blockInCapacity(int n) {
    return n >= 1 && n <= kMaxBlocks && n < static_cast<int>(BlockTabelle.size());
}
inline bool blockInUse(int n) {
    return n >= 1 && n <= blockCount && n < static_cast<int>(BlockTabelle.size());
}
inline bool turnoutInCapacity(int n) {
    return n >= 1 && n <= kMaxTurnouts && n < static_cast<int>(WeicheTabelle.size());
}
inline bool turnoutInUse(int n) {
    return n >= 1 && n <= turnoutCount && n < static_cast<int>(WeicheTabelle.size());
}
inline bool signalInCapacity(int n) {
    return n >= 1 && n <= kMaxSignals && n < static_cast<int>(SignalTabelle.size());
}
inline bool signalInUse(int n) {
    return n >= 1 && n <= signalCount && n < static_cast<int>(SignalTabelle.size());
}
inline bool buttonInCapacity(int n) {
    return n >= 1 && n <= kMaxButton && n < static_cast<int>(TasterTabelle.size());
}
inline bool ledInCapacity(int n) {
    return n >= 1 && n <= kLedMax && n < static_cast<int>(LedTabelle.size());
}
inline bool displayInCapacity(int n) {
    return n >= 1 && n <= kMaxDisplay && n < static_cast<int>(VAnzeigeTabelle.size());
}
inline bool turntableInCapacity(int n) {
    return n >= 1 && n <= kMaxTurntable && n < static_cast<int>(DrehscheibeTabelle.size());
}
inline bool routeInCapacity(int n) {
    return n >= 1 && n <= kMaxRoute && n < static_cast<int>(FahrstrasseTabelle.size());
}

// The bus last read or chosen per object kind: the property dialogs offer it for a new
// object and the bus change dialog starts from it.
struct LastBusPerKind {
    int8_t block = 0, weiche = 0, signal = 0, taster = 0, led = 0, drehscheibe = 0;
};
extern LastBusPerKind letzterBus;

// Loco-number detector flags: [bus 0..8][address 0..128]; Drm1 keeps 5 bytes, byte 0 = flag.
extern uint8_t Drm1Tabelle[kBusCount][kDetectorAddresses][5];
extern uint8_t Drm2Tabelle[kBusCount][kDetectorAddresses];

// Drawing sub-lists.
extern std::vector<BlockSegmentEntry> BlockSegmentListe;
extern std::vector<BlockLabel> BlockBezeichnerListe;
extern std::vector<BlockArrow> BlockPfeilListe;
extern std::vector<TurnoutCell> WeicheZellenListe;
extern std::vector<SignalCell> SignalZellenListe;
extern std::vector<ButtonCell> TasterZellenListe;
extern std::vector<LedCell> LedZellenListe;
extern std::vector<DisplayCell> VAnzeigeZellenListe;
extern std::vector<BarrierCell> SchrankeZellenListe;
extern std::vector<TextDaten> TextListe;
extern std::vector<SymbolDaten> SymbolListe;

// Lists built by the cell grid.
extern std::vector<BlockChainLink> BlockTasterListe;
extern std::vector<BlockChainLink> BlockLedListe;
extern std::vector<BlockChainLink> BlockSignalListe;
extern std::vector<SeparationPoint> TrennstellenListe;
extern std::vector<BlockNeighbour> BlockNachbarListe;
extern std::vector<MarkedBlock> MarkierteBloeckeListe;

// Route lists.
extern std::list<FahrstrassenElementDaten> AktivierungsListe;
extern std::list<FahrstrassenElementDaten> DeaktivierungsListe;
extern std::list<RouteRequestEntry> AnforderungsListe;
extern std::list<FahrstrassenZustandDaten> AktivierungsZustandsListe;
extern std::list<FahrstrassenZustandDaten> DeaktivierungsZustandsListe;
extern int16_t lastShownRoute;  // the route the route editor showed last (line 2009)

// Address registrations and index.
extern std::vector<AdressRohDaten> AdressRohListe;
extern std::list<AdressEintragDaten> AdressEintragListe;
extern AddressCell AdressTabelle[kBusCount][kAddressTableAddresses][kAddressTableBits];
extern ButtonGroup TasterGruppeTabelle[kButtonGroupTableSize];
extern std::vector<int32_t> TasterGruppeListe;

// Push buttons whose hold time runs: the worker sets each off when its due time has passed
// (emptied with the layout).
struct ButtonTimer {
    int16_t taster = 0;
    plat::DueTime faellig;
};
extern std::vector<ButtonTimer> TasterZeitListe;

// File names and reader state. GleisbildDateiName is the window thread's: the desk's worker
// never reads it and hands a name it learns to the window thread.
extern std::string GleisbildDateiName;     // "Stellwerk\..." relative to the current folder
extern std::string FahrstrassenDateiName;  // derived: upper-cased, ".BWS" -> ".FS"
extern int32_t FeldPosition;               // 1-based position of the last separator cut, 0 = none
extern bool GleisbildGeladen;              // a diagram file has been read completely since start

// Creates every list of the layout anew, empty.
void ListenAnlegenPr();
// Empties the layout: the layout lists, the object tables, the address table, the route
// table and the turntable table.
void GleisbildTabellenLeerenPr();
// Creates every layout table at its fixed size (program start).
void createLayoutTables();
// Empties what a layout read fills: object tables, drawing lists, cell-grid chains, the
// address index, the route table and lists and the detector flags; the timetable and
// the loco list stay. A new layout is always read into empty tables.
void clearLayoutForReading();
// Empties the layout's detector flags; what the run learnt of each status address stays.
void clearDetectorFlags();
// Empties the route table (all routes undefined) and the route lists.
void clearRoutes();
