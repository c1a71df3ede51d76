/*
 * Reads and writes the settings file shared by the suite's programs, moving its keys to and from
 * global variables. AlleEinstellungenStartwertePr clears the variables, AlleEinstellungenLesenPr
 * fills them from the file or from defaults, and AlleEinstellungenSchreibenPr writes them back.
 * The reset belongs before the first read, because some variables keep their value when the file
 * or their group is missing. Reader and writer list the keys separately and saving replaces the
 * whole file, so a new key must be added to both or it is lost at the next save.
 */
#include "desk/shared/shared_preferences.h"

#include <cmath>

#include "desk/shared/geometry.h"
#include "desk/shared/preferences.h"
#include "platform/text.h"

std::string EinstellungenDatei = "RX_PREF_Alle_Client_V3.pref";

int8_t AutoLoadGP, AutoLoadFP, AutoLoadDo, AutoLoadZe;
std::string AutoLoadBWS, AutoLoadFP3;
int8_t AutoLoadBld;
int8_t AutoEndeZE;
std::string ServerGruppeName;
int32_t ServerGruppePort;
// Client n of the file is kept at index n - 1, so indices 0..7 are filled, unlike ComPortTabelle,
// which uses the port number itself.
ClientNamenDaten ClientNamenTabelle[9];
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
// Indexed by the bus number 0..8, so all entries are stored.
BusZuordnungDaten BusZuordnungTabelle[9];
// A copy of the port of bus 0, set when a file is read; the file holds it only as Bus0Com.
int8_t ZentralePort;
// Ports 1..8 are stored; entry 0 has no keys.
ComPortDaten ComPortTabelle[9];
int16_t LupeSequenz;
int8_t FsMausStrg, FsMausZeit;
int8_t FpBeiZe, ZefpBeiCom;
int32_t TimerJustageF, TimerJustageS, TimerJustageM, TimerJustageL;
std::string SpeedMessBlockNumber, SpeedMessBlockLength, SpeedMessBlockStop, SpeedMessLok, SpeedMessSpurwert;

namespace {

// Lets the writer keep the group even when all its values are empty.
bool messenGelesen = false;  // the file had a [Messen] group

std::string nn(int n) {
    return plat::zeroPad(n, 2);
}

// Reads the groups that have a default also when the file is missing; `r` may be a reader
// without a file, which then gives every default.
void readDefaultedGroups(prefs::Reader& r) {
    // The result of selectGroup is not needed here: a missing group leaves an empty range, and
    // each key then gives its default.
    r.selectGroup("Autostart");
    AutoLoadGP = r.readI8("AutoLoadGP", 0);
    AutoLoadFP = r.readI8("AutoLoadFP", 0);
    AutoLoadDo = r.readI8("AutoLoadDo", 0);
    AutoLoadZe = r.readI8("AutoLoadZe", 0);
    AutoLoadBWS = r.readText("AutoLoadBWS", "");
    AutoLoadFP3 = r.readText("AutoLoadFP3", "");
    // Defaults to 1, although the reset sets it to 0, so the value differs before and after the
    // first read.
    AutoLoadBld = r.readI8("AutoLoadBld", 1);

    r.selectGroup("AutoEnde");
    AutoEndeZE = r.readI8("AutoEndeZE", 0);

    r.selectGroup("Farben");
    // The table pairs each key with its index in FarbTabelle and its factory colour; the writer
    // walks the same table, so a colour added there is both read and saved.
    for (const DiagramColourKey& c : kDiagramColourKeys) FarbTabelle[c.colour] = r.readI32(c.key, c.factory);
}

void readBlockToText(prefs::Reader& r) {
    r.selectGroup("Block");
    BlockDicke = r.readI8("Dicke", kFactoryBlockWidth);
    // The default follows the width read just before, so Dicke must come first: a file with Dicke
    // = 8 and no WDicke gives 6.
    BlockWDicke = r.readI8("WDicke", BlockDicke - 2);
    BlockLNAnz = r.readI8("LNAnz", 1);
    BlockPfeil = r.readI8("Pfeil", 1);
    // Kept as text with its decimal comma. As a number it would be read only as far as the parser
    // accepts the characters.
    BlockVerz = r.readText("Verz", "1,5");

    r.selectGroup("Weiche");
    WeicheZeitSpule = r.readI8("ZeitSpule", 1);
    WeicheZeitMotor = r.readI8("ZeitMotor", 3);
    WeicheRMAus = r.readI8("RMAus", 0);
    WeicheDrehen = r.readI8("Drehen", 0);

    r.selectGroup("Signale");
    SignaleSigSchalten = r.readI8("SigSchalten", 0);
    // A double is read and narrowed to float, so a value with many digits loses precision.
    SignaleSigZeit = static_cast<float>(r.readFloat("SigZeit", 0));

    r.selectGroup("Taster");
    TasterEin = r.readI32("Ein", 255);
    TasterAus = r.readI32("Aus", 12632256);
    TasterSize = r.readI8("Size", 10);

    r.selectGroup("LED");
    LedEin = r.readI32("Ein", 4210943);
    LedAus = r.readI32("Aus", 128);

    r.selectGroup("Text");
    TextFarbe = r.readI32("Farbe", 0);
    TextFont = r.readText("Font", "Arial");
    TextGroesse = static_cast<float>(r.readFloat("Groesse", 10));
    // The writer stores this integer in floating form, such as 1.000000, so it is read as a float,
    // rounded to the nearest whole number and cut to 32 bits.
    TextStyle = prefs::cutI32(static_cast<int64_t>(std::llround(r.readFloat("Style", 0))));
    TextWeight = static_cast<float>(r.readFloat("Weight", 400));
}

void readLupeToZefp(prefs::Reader& r) {
    r.selectGroup("Lupe");
    LupeSequenz = r.readI16("Sequenz", 1);
    r.selectGroup("FS-Maus");
    FsMausStrg = r.readI8("Strg", 0);
    FsMausZeit = r.readI8("Zeit", 10);
    r.selectGroup("FP_bei_ZE");
    FpBeiZe = r.readI8("FP_ZE", 0);
    r.selectGroup("ZEFP_bei_COM");
    ZefpBeiCom = r.readI8("FPZE_Com", 0);
}

}  // namespace

// Sets zeros and empty texts, not the defaults of the keys: ClientServerPort is 0 here and becomes
// 6666 only when a missing file, or a Client group without a port, is read.
void AlleEinstellungenStartwertePr() {
    AutoLoadGP = AutoLoadFP = AutoLoadDo = AutoLoadZe = 0;
    AutoLoadBWS.clear();
    AutoLoadFP3.clear();
    AutoLoadBld = 0;
    AutoEndeZE = 0;
    for (auto& c : FarbTabelle) c = 0;
    ServerGruppeName.clear();
    ServerGruppePort = 0;
    for (auto& c : ClientNamenTabelle) c = ClientNamenDaten();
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
    for (auto& b : BusZuordnungTabelle) b = BusZuordnungDaten();
    ZentralePort = 0;
    for (auto& p : ComPortTabelle) p = ComPortDaten();
    LupeSequenz = 0;
    FsMausStrg = FsMausZeit = 0;
    FpBeiZe = ZefpBeiCom = 0;
    TimerJustageF = TimerJustageS = TimerJustageM = TimerJustageL = 0;
    SpeedMessBlockNumber.clear();
    SpeedMessBlockLength.clear();
    SpeedMessBlockStop.clear();
    SpeedMessLok.clear();
    SpeedMessSpurwert.clear();
    messenGelesen = false;
    // Only the current place and state are cleared. The defX, defY, defWidth and defHeight fields
    // must survive, since the reading uses them as defaults.
    for (auto& g : FensterGeometrieTabelle) g.x = g.y = g.width = g.height = g.state = 0;
}

// Returns 0 with or without a file, so a caller cannot tell the two cases apart by the result.
int AlleEinstellungenLesenPr() {
    prefs::Reader r;
    if (!r.open(EinstellungenDatei)) {
        // Without a file: the defaults of the groups that have them, the client port 6666 and a
        // standard place for every window; the rest keeps its start value.
        prefs::Reader none;
        // This reader was never opened and has no lines, so the same functions that read a file
        // deliver the pure defaults.
        readDefaultedGroups(none);
        readBlockToText(none);
        readLupeToZefp(none);
        ClientServerName.clear();
        ClientServerPort = 6666;
        // Every stored window gets the same place here, not its own default fields, and its state
        // is left untouched.
        for (int k = 0; k < kFensterGespeichert; ++k) {
            FensterGeometrieDaten& g = FensterGeometrieTabelle[k];
            g.x = 20;
            g.y = 50;
            g.width = 1000;
            g.height = 700;
        }
        return 0;
    }

    readDefaultedGroups(r);

    // Server, BlueTooth and Client are read only if their group exists; otherwise their variables
    // keep what they had. Inside an existing group a missing key still gives its default, such as
    // port 6666.
    if (r.selectGroup("Server")) {
        ServerGruppeName = r.readText("Name", "");
        ServerGruppePort = r.readI32("Port", 6666);
        for (int n = 1; n <= 8; ++n) {
            ClientNamenTabelle[n - 1].name = r.readText("ClientName" + std::to_string(n), "");
            ClientNamenTabelle[n - 1].aktiv = r.readI8("ClientAktiv" + std::to_string(n), 0);
        }
    }
    if (r.selectGroup("BlueTooth")) BlueToothPort = r.readI8("Port", 0);
    if (r.selectGroup("Client")) {
        ClientServerName = r.readText("Name", "");
        ClientServerPort = r.readI32("Port", 6666);
    }

    readBlockToText(r);

    r.selectGroup("Bus2Com");
    for (int n = 0; n <= 8; ++n) {
        const std::string b = "Bus" + std::to_string(n);
        BusZuordnungTabelle[n].port = r.readI8(b + "Com", 0);
        BusZuordnungTabelle[n].aktiv = r.readI8(b + "Akt", 0);
        // Any value other than 0 counts as 1. The cut to 8 bits comes first, so 256 becomes 0 and
        // 257 becomes 1.
        BusZuordnungTabelle[n].sx1 = r.readI8(b + "SX1", 0) != 0 ? 1 : 0;
    }
    // Must follow the loop, which has just read the port of bus 0.
    ZentralePort = BusZuordnungTabelle[0].port;

    r.selectGroup("ComPorts");
    for (int p = 1; p <= 8; ++p) {
        const std::string c = "ComPort" + nn(p);
        // A port without this key counts as used. The keys carry a two-digit number, such as
        // ComPort03used.
        ComPortTabelle[p].used = r.readI8(c + "used", 1);
        ComPortTabelle[p].typ = r.readI8(c + "Typ", 0);
        ComPortTabelle[p].baud = r.readI32(c + "Baud", 0);
    }

    readLupeToZefp(r);

    r.selectGroup("WinPos");
    // Fetched once, so that all windows are fitted against the same screen data.
    const ScreenMetrics screen = currentScreenMetrics();
    for (int k = 0; k < kFensterGespeichert; ++k) {
        FensterGeometrieDaten& g = FensterGeometrieTabelle[k];
        const std::string w = "WPos" + nn(k);
        // Unlike the case without a file, a missing key falls back to the window's own default
        // place.
        g.x = r.readI32(w + "X", g.defX);
        g.y = r.readI32(w + "Y", g.defY);
        g.width = r.readI32(w + "B", g.defWidth);
        g.height = r.readI32(w + "H", g.defHeight);
        g.state = r.readI32(w + "M", 0);
        // Called after all five values are set, since it works on the complete entry.
        fensterAufBildschirmPr(g, screen);
    }

    r.selectGroup("TimerJustage");
    TimerJustageF = r.readI32("F-Timer", 0);
    TimerJustageS = r.readI32("S-Timer", 0);
    TimerJustageM = r.readI32("M-Timer", 0);
    TimerJustageL = r.readI32("L-Delay", 0);

    // Remembered for the writer. If the group is missing, the lookups below find nothing and empty
    // the five texts.
    messenGelesen = r.selectGroup("Messen");
    SpeedMessBlockNumber = r.readText("SpeedMessBlockNumber", "");
    SpeedMessBlockLength = r.readText("SpeedMessBlockLength", "");
    SpeedMessBlockStop = r.readText("SpeedMessBlockStop", "");
    SpeedMessLok = r.readText("SpeedMessLok", "");
    SpeedMessSpurwert = r.readText("SpeedMessSpurwert", "");
    return 0;
}

// Writes the variables as they stand now, in a fixed group order. Returns 0 even when saving
// fails; only `writeOk`, if given, tells.
int AlleEinstellungenSchreibenPr(bool* writeOk) {
    prefs::Writer w;
    w.comment("");
    w.comment(" Einstellungen");
    w.comment("");

    w.group("Autostart");
    w.key("AutoLoadGP", AutoLoadGP);
    w.key("AutoLoadFP", AutoLoadFP);
    w.key("AutoLoadDo", AutoLoadDo);
    w.key("AutoLoadZe", AutoLoadZe);
    w.keyText("AutoLoadBWS", AutoLoadBWS);
    w.keyText("AutoLoadFP3", AutoLoadFP3);
    w.key("AutoLoadBld", AutoLoadBld);
    w.comment("");

    w.group("AutoEnde");
    w.key("AutoEndeZE", AutoEndeZE);
    w.comment("");

    w.group("Farben");
    // Uses the same key table as the reading, so the two cannot drift apart.
    for (const DiagramColourKey& c : kDiagramColourKeys) w.key(c.key, FarbTabelle[c.colour]);
    w.comment("");

    w.group("Server");
    w.keyText("Name", ServerGruppeName);
    w.key("Port", ServerGruppePort);
    for (int n = 1; n <= 8; ++n) {
        w.keyText("ClientName" + std::to_string(n), ClientNamenTabelle[n - 1].name);
        w.key("ClientAktiv" + std::to_string(n), ClientNamenTabelle[n - 1].aktiv);
    }
    w.comment("");

    w.group("BlueTooth");
    w.key("Port", BlueToothPort);
    w.comment("");

    w.group("Client");
    w.keyText("Name", ClientServerName);
    w.key("Port", ClientServerPort);
    w.comment("");

    w.group("Block");
    w.key("Dicke", BlockDicke);
    w.key("WDicke", BlockWDicke);
    w.key("LNAnz", BlockLNAnz);
    w.key("Pfeil", BlockPfeil);
    w.keyText("Verz", BlockVerz);
    w.comment("");

    w.group("Weiche");
    w.key("ZeitSpule", WeicheZeitSpule);
    w.key("ZeitMotor", WeicheZeitMotor);
    w.key("RMAus", WeicheRMAus);
    w.key("Drehen", WeicheDrehen);
    w.comment("");

    w.group("Signale");
    w.key("SigSchalten", SignaleSigSchalten);
    // Written with six decimals: 0.5 becomes 0.500000.
    w.keyFloat("SigZeit", SignaleSigZeit);
    w.comment("");

    w.group("Taster");
    w.key("Ein", TasterEin);
    w.key("Aus", TasterAus);
    w.key("Size", TasterSize);
    w.comment("");

    w.group("LED");
    w.key("Ein", LedEin);
    w.key("Aus", LedAus);
    w.comment("");

    w.group("Text");
    w.key("Farbe", TextFarbe);
    w.keyText("Font", TextFont);
    w.keyFloat("Groesse", TextGroesse);
    // The integer is turned into a float on the way out, 1 becoming 1.000000; readBlockToText
    // rounds it back.
    w.keyFloat("Style", TextStyle);
    w.keyFloat("Weight", TextWeight);
    w.comment("");

    w.group("Bus2Com");
    for (int n = 0; n <= 8; ++n) {
        const std::string b = "Bus" + std::to_string(n);
        // For bus 0 this is also the only place where the central port is saved, so a change made
        // to ZentralePort alone does not reach the file.
        w.key(b + "Com", BusZuordnungTabelle[n].port);
        w.key(b + "Akt", BusZuordnungTabelle[n].aktiv);
        w.key(b + "SX1", BusZuordnungTabelle[n].sx1);
    }
    w.comment("");

    w.group("ComPorts");
    for (int p = 1; p <= 8; ++p) {
        const std::string c = "ComPort" + nn(p);
        w.key(c + "used", ComPortTabelle[p].used);
        w.key(c + "Typ", ComPortTabelle[p].typ);
        w.key(c + "Baud", ComPortTabelle[p].baud);
    }
    w.comment("");

    w.group("Lupe");
    w.key("Sequenz", LupeSequenz);
    w.comment("");
    w.group("FS-Maus");
    w.key("Strg", FsMausStrg);
    w.key("Zeit", FsMausZeit);
    w.comment("");
    w.group("FP_bei_ZE");
    w.key("FP_ZE", FpBeiZe);
    w.comment("");
    w.group("ZEFP_bei_COM");
    w.key("FPZE_Com", ZefpBeiCom);
    w.comment("");

    w.group("WinPos");
    // Saves the places as they are after the fitting to the screen, so a corrected place replaces
    // the one the file had.
    for (int k = 0; k < kFensterGespeichert; ++k) {
        const FensterGeometrieDaten& g = FensterGeometrieTabelle[k];
        const std::string p = "WPos" + nn(k);
        w.key(p + "X", g.x);
        w.key(p + "Y", g.y);
        w.key(p + "B", g.width);
        w.key(p + "H", g.height);
        w.key(p + "M", g.state);
    }
    w.comment("");

    w.group("TimerJustage");
    w.key("F-Timer", TimerJustageF);
    w.key("S-Timer", TimerJustageS);
    w.key("M-Timer", TimerJustageM);
    w.key("L-Delay", TimerJustageL);
    w.comment("");

    // The speed-measurement settings are kept: no program writes them, so dropping the group
    // would lose what the user entered.
    if (messenGelesen || !SpeedMessBlockNumber.empty() || !SpeedMessBlockLength.empty() ||
        !SpeedMessBlockStop.empty() || !SpeedMessLok.empty() || !SpeedMessSpurwert.empty()) {
        // Once entered, all five keys are written, also the empty ones, so the next reading finds
        // the group and keeps it again.
        w.group("Messen");
        w.keyText("SpeedMessBlockNumber", SpeedMessBlockNumber);
        w.keyText("SpeedMessBlockLength", SpeedMessBlockLength);
        w.keyText("SpeedMessBlockStop", SpeedMessBlockStop);
        w.keyText("SpeedMessLok", SpeedMessLok);
        w.keyText("SpeedMessSpurwert", SpeedMessSpurwert);
        w.comment("");
    }

    // Nothing reaches the disk before this call; if it fails, the old file stays.
    const bool ok = w.save(EinstellungenDatei);
    if (writeOk) *writeOk = ok;
    return 0;
}
