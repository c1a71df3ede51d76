/*
 * Keeps the settings the programs share in plain global variables and moves them to and from one
 * preference file. A table of groups, built anew on each call of sharedGroups(), ties every file
 * key to its variable and default; reading and writing both walk this table, so the two cannot
 * drift apart. Resetting does not use the table and lists the variables by hand. The window
 * defaults must be in the geometry table before a read. Of the variables defined here only
 * AngezeigteSequenz is atomic; the others need their own care across threads.
 */
#include "common/shared_preferences.h"

#include <vector>

#include "common/geometry.h"
#include "common/preferences.h"
#include "platform/text.h"

// Not const: reading and writing each take the name at the moment of the call, so changing it
// between the two loads from one file and saves to another.
std::string EinstellungenDatei = "RX_PREF_Alle_Client_V3.pref";

int8_t AutoLoadGP, AutoLoadFP, AutoLoadDo, AutoLoadZe;
std::string AutoLoadBWS, AutoLoadFP3;
int8_t AutoLoadBld;
int8_t AutoEndeZE;
std::string ServerGruppeName;
int32_t ServerGruppePort;
// Slots 0..7 hold clients 1..8; slot 8 has no key in the file.
ClientNameEntry ClientNamenTabelle[9];
int8_t BlueToothPort;
std::string ClientServerName;
int32_t ClientServerPort;
int8_t BlockLNAnz, BlockPfeil;
std::string BlockVerz;
int8_t WeicheZeitSpule, WeicheZeitMotor;
int8_t SignaleSigSchalten;
float SignaleSigZeit;
int32_t TasterEin, TasterAus;
int8_t TasterSize;
int32_t LedEin, LedAus;
std::string TextFont;
float TextGroesse;
int32_t TextStyle;
float TextWeight;
// Indexed by the bus number itself, 0..8.
BusAssignment BusZuordnungTabelle[9];
// Has no key of its own: a read from an existing file copies it from the port of bus 0.
int8_t ZentralePort;

// A bus number outside 0..8 gives 0, the same value as the default port of a bus in the file, so
// callers need no range check of their own.
int portOfBus(int bus) {
    return bus >= 0 && bus < 9 ? BusZuordnungTabelle[bus].port : 0;
}

// Indexed by the port number 1..8; slot 0 is neither read nor written.
ComPortDaten ComPortTabelle[9];
std::atomic<int16_t> AngezeigteSequenz;
int8_t FsMausStrg, FsMausZeit;
int8_t FpBeiZe, ZefpBeiCom;
int32_t TimerJustageF, TimerJustageS, TimerJustageM, TimerJustageL;
std::string SpeedMessBlockNumber, SpeedMessBlockLength, SpeedMessBlockStop, SpeedMessLok, SpeedMessSpurwert;

namespace {

// Lets a group that was in the file with all its values empty still be written back.
bool measureGroupRead = false;  // the file had a [Messen] group
const char* const kMeasureGroup = "Messen";

// Two digits, so 3 becomes "03" as in ComPort03Baud. The width is part of the key names: changing
// it would lose the values in existing files.
std::string nn(int n) {
    return plat::zeroPad(n, 2);
}

// Each entry names its own index into FarbTabelle, so the order of the keys in the file need not
// follow the colour numbers.
prefs::Group coloursGroup() {
    prefs::Group g("Farben");
    for (const DiagramColourKey& c : kDiagramColourKeys) g.key(c.key, FarbTabelle[c.colour], c.factory);
    return g;
}

prefs::Group serverGroup() {
    prefs::Group g("Server");
    g.keptWhenAbsent()
        .keptWithoutFile()
        .key("Name", ServerGruppeName, "")
        .key("Port", ServerGruppePort, 6666);
    // The key number is one above the slot: ClientName1 goes to slot 0, ClientName8 to slot 7.
    // Ports and buses are stored without this shift.
    for (int n = 1; n <= 8; ++n)
        g.key("ClientName" + std::to_string(n), ClientNamenTabelle[n - 1].name, "")
            .key("ClientAktiv" + std::to_string(n), ClientNamenTabelle[n - 1].aktiv, 0);
    return g;
}

prefs::Group bus2ComGroup() {
    prefs::Group g("Bus2Com");
    g.keptWithoutFile();
    // Bus numbers are not padded here, unlike port and window numbers: Bus0Com to Bus8Com.
    for (int n = 0; n <= 8; ++n) {
        const std::string b = "Bus" + std::to_string(n);
        g.key(b + "Com", BusZuordnungTabelle[n].port, 0)
            .key(b + "Akt", BusZuordnungTabelle[n].aktiv, 0)
            .flag(b + "SX1", BusZuordnungTabelle[n].sx1, 0);
    }
    return g;
}

prefs::Group comPortsGroup() {
    prefs::Group g("ComPorts");
    g.keptWithoutFile();
    for (int p = 1; p <= 8; ++p) {
        const std::string c = "ComPort" + nn(p);
        g.key(c + "used", ComPortTabelle[p].used, 1)
            .key(c + "Typ", ComPortTabelle[p].typ, 0)
            .key(c + "Baud", ComPortTabelle[p].baud, 0);
    }
    return g;
}

// Each window's default place comes from the default geometry read before.
prefs::Group winPosGroup() {
    // A window is known in the file only by its index in the geometry table, so reordering that
    // table would hand the saved places to the wrong windows.
    prefs::Group g("WinPos");
    g.keptWithoutFile();
    for (int k = 0; k < kSavedGeometryCount; ++k) {
        FensterGeometrieDaten& f = FensterGeometrieTabelle[k];
        const std::string w = "WPos" + nn(k);
        g.key(w + "X", f.x, f.defX)
            .key(w + "Y", f.y, f.defY)
            .key(w + "B", f.width, f.defWidth)
            .key(w + "H", f.height, f.defHeight)
            .key(w + "M", f.state, 0);
    }
    return g;
}

// The groups of the file in the order they are written. Without a file the groups that are
// not kept get their defaults; [Server], [BlueTooth] and [Client] are read only when the
// file has them.
std::vector<prefs::Group> sharedGroups() {
    // In [Block], WDicke is two less than Dicke, so 8 gives 6. Its lambda looks at BlockDicke when
    // it is called, not when the table is built, and so must stay behind the key that fills Dicke.
    return {
        prefs::Group("Autostart")
            .key("AutoLoadGP", AutoLoadGP, 0)
            .key("AutoLoadFP", AutoLoadFP, 0)
            .key("AutoLoadDo", AutoLoadDo, 0)
            .key("AutoLoadZe", AutoLoadZe, 0)
            .key("AutoLoadBWS", AutoLoadBWS, "")
            .key("AutoLoadFP3", AutoLoadFP3, "")
            .key("AutoLoadBld", AutoLoadBld, 1),
        prefs::Group("AutoEnde").key("AutoEndeZE", AutoEndeZE, 0),
        coloursGroup(),
        serverGroup(),
        prefs::Group("BlueTooth").keptWhenAbsent().keptWithoutFile().key("Port", BlueToothPort, 0),
        prefs::Group("Client")
            .keptWhenAbsent()
            .key("Name", ClientServerName, "")
            .key("Port", ClientServerPort, 6666),
        prefs::Group("Block")
            .key("Dicke", BlockDicke, kFactoryBlockWidth)
            .derived("WDicke", BlockWDicke, [] { return BlockDicke - 2; })
            .key("LNAnz", BlockLNAnz, 1)
            .key("Pfeil", BlockPfeil, 1)
            .key("Verz", BlockVerz, "1,5"),
        prefs::Group("Weiche")
            .key("ZeitSpule", WeicheZeitSpule, 1)
            .key("ZeitMotor", WeicheZeitMotor, 3)
            .key("RMAus", WeicheRMAus, 0)
            .key("Drehen", WeicheDrehen, 0),
        prefs::Group("Signale").key("SigSchalten", SignaleSigSchalten, 0).key("SigZeit", SignaleSigZeit, 0),
        prefs::Group("Taster")
            .key("Ein", TasterEin, 255)
            .key("Aus", TasterAus, 12632256)
            .key("Size", TasterSize, 10),
        prefs::Group("LED").key("Ein", LedEin, 4210943).key("Aus", LedAus, 128),
        prefs::Group("Text")
            .key("Farbe", TextFarbe, 0)
            .key("Font", TextFont, "Arial")
            .key("Groesse", TextGroesse, 10)
            .roundedFraction("Style", TextStyle, 0)
            .key("Weight", TextWeight, 400),
        bus2ComGroup(),
        comPortsGroup(),
        prefs::Group("Lupe").key("Sequenz", AngezeigteSequenz, 1),
        prefs::Group("FS-Maus").key("Strg", FsMausStrg, 0).key("Zeit", FsMausZeit, 10),
        prefs::Group("FP_bei_ZE").key("FP_ZE", FpBeiZe, 0),
        prefs::Group("ZEFP_bei_COM").key("FPZE_Com", ZefpBeiCom, 0),
        winPosGroup(),
        prefs::Group("TimerJustage")
            .keptWithoutFile()
            .key("F-Timer", TimerJustageF, 0)
            .key("S-Timer", TimerJustageS, 0)
            .key("M-Timer", TimerJustageM, 0)
            .key("L-Delay", TimerJustageL, 0),
        prefs::Group(kMeasureGroup)
            .keptWithoutFile()
            .key("SpeedMessBlockNumber", SpeedMessBlockNumber, "")
            .key("SpeedMessBlockLength", SpeedMessBlockLength, "")
            .key("SpeedMessBlockStop", SpeedMessBlockStop, "")
            .key("SpeedMessLok", SpeedMessLok, "")
            .key("SpeedMessSpurwert", SpeedMessSpurwert, ""),
    };
}

// The speed-measurement settings are kept: no program writes them, so dropping the group
// would lose what the user entered.
bool writeMeasureGroup() {
    // True when the file had the group or at least one of the five values is filled; otherwise no
    // empty group is added to the file.
    return measureGroupRead || !SpeedMessBlockNumber.empty() || !SpeedMessBlockLength.empty() ||
           !SpeedMessBlockStop.empty() || !SpeedMessLok.empty() || !SpeedMessSpurwert.empty();
}

}  // namespace

// Clears to zero and empty, not to the file's defaults: AutoLoadBld becomes 0 here but defaults to
// 1 in the table, the server port 0 instead of 6666. A new setting has to be added here as well as
// in sharedGroups().
void resetSharedPreferences() {
    AutoLoadGP = AutoLoadFP = AutoLoadDo = AutoLoadZe = 0;
    AutoLoadBWS.clear();
    AutoLoadFP3.clear();
    AutoLoadBld = 0;
    AutoEndeZE = 0;
    for (auto& c : FarbTabelle) c = 0;
    ServerGruppeName.clear();
    ServerGruppePort = 0;
    for (auto& c : ClientNamenTabelle) c = ClientNameEntry();
    BlueToothPort = 0;
    ClientServerName.clear();
    ClientServerPort = 0;
    BlockDicke = BlockWDicke = BlockLNAnz = BlockPfeil = 0;
    BlockVerz.clear();
    WeicheZeitSpule = WeicheZeitMotor = WeicheRMAus = WeicheDrehen = 0;
    SignaleSigSchalten = 0;
    SignaleSigZeit = 0;
    TasterEin = TasterAus = 0;
    TasterSize = 0;
    LedEin = LedAus = 0;
    TextFarbe = 0;
    TextFont.clear();
    TextGroesse = 0;
    TextStyle = 0;
    TextWeight = 0;
    for (auto& b : BusZuordnungTabelle) b = BusAssignment();
    ZentralePort = 0;
    for (auto& p : ComPortTabelle) p = ComPortDaten();
    AngezeigteSequenz = 0;
    FsMausStrg = FsMausZeit = 0;
    FpBeiZe = ZefpBeiCom = 0;
    TimerJustageF = TimerJustageS = TimerJustageM = TimerJustageL = 0;
    SpeedMessBlockNumber.clear();
    SpeedMessBlockLength.clear();
    SpeedMessBlockStop.clear();
    SpeedMessLok.clear();
    SpeedMessSpurwert.clear();
    measureGroupRead = false;
    // The def fields stay, since winPosGroup() takes its defaults from them.
    for (auto& g : FensterGeometrieTabelle) g.x = g.y = g.width = g.height = g.state = 0;
}

// Returns 0 with or without a file, so the result does not tell whether one was found.
int AlleEinstellungenLesenPr() {
    prefs::Reader r;
    const bool haveFile = r.open(EinstellungenDatei);
    // Runs even when the file could not be opened, because this is what gives the groups that are
    // not kept their defaults.
    for (const prefs::Group& g : sharedGroups()) prefs::readGroup(r, g);
    if (!haveFile) {
        // Without a file every window gets a standard place; its state stays.
        for (int k = 0; k < kSavedGeometryCount; ++k) {
            FensterGeometrieDaten& g = FensterGeometrieTabelle[k];
            g.x = 20;
            g.y = 50;
            g.width = kStandardPlaceWidth;
            g.height = kStandardPlaceHeight;
        }
        // ZentralePort and measureGroupRead stay as they were, in step with [Bus2Com] and
        // [Messen], which are kept without a file too.
        return 0;
    }
    // Only valid after the loop above has read [Bus2Com].
    ZentralePort = BusZuordnungTabelle[0].port;
    const ScreenMetrics screen = screenMetrics();
    // Saved places may come from a different screen arrangement, so each is checked against the
    // present one.
    for (int k = 0; k < kSavedGeometryCount; ++k) moveOntoScreen(FensterGeometrieTabelle[k], screen);
    measureGroupRead = r.hasGroup(kMeasureGroup);
    return 0;
}

// Returns 0 even when saving fails; success is reported only through writeOk, which may be null.
int AlleEinstellungenSchreibenPr(bool* writeOk) {
    prefs::Writer w;
    w.comment("");
    w.comment(" Einstellungen");
    w.comment("");
    // Writes in table order and leaves out [Messen] alone when it has nothing to keep.
    for (const prefs::Group& g : sharedGroups())
        if (g.name() != kMeasureGroup || writeMeasureGroup()) prefs::writeGroup(w, g);
    const bool ok = w.save(EinstellungenDatei);
    if (writeOk) *writeOk = ok;
    return 0;
}
