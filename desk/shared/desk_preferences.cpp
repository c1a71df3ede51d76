/*
 * Holds a program's preferences in global variables and describes their file form once, as a list
 * of groups that tie keys to variables and defaults. Reading and writing both walk the list from
 * deskPreferenceGroups, so a key added there takes effect in both directions. The toolbar state is
 * handed in as arguments: the reader passes the globals, the writer a snapshot of the toggles
 * taken just before. The reset sets plain start values; the keys' own defaults come in only with
 * the reading.
 */
#include "desk/shared/desk_preferences.h"

#include <algorithm>
#include <vector>

#include "desk/shared/geometry.h"
#include "desk/shared/language.h"
#include "platform/text.h"

std::string ZozuriridEinstellungenDatei = "RX_PREF_Zozuririd_Client_V3.pref";

// The file holds entries 1..60; entry 0 has no keys and is only reset.
ReglerEinstellungDaten ReglerEinstellungTabelle[61];
int32_t RegMask, RegMask1;
// Rows 1..4 are stored, with columns 0, 1 and 2 as the keys Bus, Adr and Sta. Row 0 and column 3
// have no key.
int16_t StellerTabelle[5][4];
int32_t StMask;
int8_t SequenzAktivTabelle[100];
DoppeltraktionDaten DoppeltraktionTabelle[9];
int8_t DoppeltraktionAnmelden;
EndeSchalterDaten EndeSchalter;
AutoloadSchalterDaten AutoloadSchalter;

// The order in which windows are reopened at start and the keys are written.
const RxpButtonDaten RxpButtonTabelle[kRxpButtonAnzahl] = {
    {"RXP-ButtonLup", 58}, {"RXP-ButtonAdr", 59}, {"RXP-ButtonFS", 60},
    {"RXP-ButtonSeq", 61}, {"RXP-ButtonCli", 62}, {"RXP-ButtonMel", 63},
    {"RXP-ButtonCom", 64}, {"RXP-ButtonBus", 65}, {"RXP-ButtonSig", 18},
    {"RXP-ButtonAnf", 75}, {"RXP-ButtonWRM", 77}, {"RXP-ButtonFSA", 81},
    {"RXP-ButtonVAn", 82}, {"RXP-ButtonDTr", 66}, {"RXP-ButtonUhr", kRxpClockButton},
};
// Indexed by the position in RxpButtonTabelle, not by the button number; rxpButtonGesetzt
// translates. Position 0 belongs to button 58.
int8_t RxpButtonGesetzt[kRxpButtonAnzahl];
int8_t RxpDigitalUhr;

int8_t AutofahrtWarteZeit, AutofahrtAnfahrSpeed, AutofahrtAnfahrFS, AutofahrtBlockSpeed, AutofahrtBlockFs,
    AutofahrtAnfahrDel, AutofahrtAbbremsDel, AutofahrtFSWarten, AutofahrtFSWartenZeit;
int8_t StrgA, StrgZ;
std::vector<std::string> GleisbildDateiListe;
std::vector<std::string> FahrplanDateiListe;

namespace {

std::string nn(int n) {
    return plat::zeroPad(n, 2);
}

// The row starts again at controller 32, but the column runs on. Controller 6 stands at x 205, y
// 134; 31 at x 410, y 938; 32 at x 615, y 0; 33 at x 0, y 0.
prefs::Group reglerGroup() {
    prefs::Group g("Regler");
    for (int n = 1; n <= 60; ++n) {
        const std::string k = "Reg" + nn(n);
        ReglerEinstellungDaten& c = ReglerEinstellungTabelle[n];
        // Standard places: four controllers a row, the second set of rows from the top again.
        g.key(k + "-X", c.x, ((n - 1) % 4) * 205)
            .key(k + "-Y", c.y, (n <= 31 ? (n - 1) / 4 : (n - 32) / 4) * 134)
            .key(k + "-Lok", c.lok, "")
            .key(k + "-Sta", c.zustand, 0)
            .key(k + "-Vrz", c.verzoegerung, 10)
            .key(k + "-VAk", c.rampeAktiv, 0)
            .key(k + "-BAk", c.bildAktiv, 0)
            .key(k + "-FAk", c.funktionenAktiv, 0)
            .key(k + "-TAk", c.tachoAktiv, 0);
    }
    return g.key("RegMask", RegMask, 0).key("RegMask1", RegMask1, 0);
}

prefs::Group stellerGroup() {
    prefs::Group g("Steller");
    for (int n = 1; n <= 4; ++n) {
        const std::string k = "St" + std::to_string(n);
        g.key(k + "Bus", StellerTabelle[n][0], 0)
            .key(k + "Adr", StellerTabelle[n][1], 0)
            .key(k + "Sta", StellerTabelle[n][2], 0);
    }
    return g.key("StMask", StMask, 0);
}

// Entry n goes with the key prefix + two-digit n, starting at 1, so `values` needs at least last +
// 1 entries and its entry 0 stays out of the file.
prefs::Group numberedGroup(const char* name, const char* prefix, int8_t* values, int last, int64_t def) {
    prefs::Group g(name);
    for (int n = 1; n <= last; ++n) g.key(prefix + nn(n), values[n], def);
    return g;
}

// Lok 1 of a set has only a name key, such as V3Lok1N. Lok 2 to 4 have three keys each, such as
// V3Lok2N, V3Lok2A and V3Lok2D; the first two entries of kLok are empty only so that it can be
// indexed by the lok number.
prefs::Group doppeltraktionGroup() {
    static const char* const kLok[] = {"", "", "Lok2", "Lok3", "Lok4"};
    prefs::Group g("Doppeltraktion");
    for (int n = 1; n <= 8; ++n) {
        const std::string v = "V" + std::to_string(n);
        DoppeltraktionDaten& d = DoppeltraktionTabelle[n];
        g.key(v + "Aktiv", d.aktiv, 0).key(v + "Lok1N", d.lok[1], "");
        for (int l = 2; l <= 4; ++l)
            g.key(v + kLok[l] + "N", d.lok[l], "")
                .key(v + kLok[l] + "A", d.folgt[l], 0)
                .key(v + kLok[l] + "D", d.gegen[l], 0);
        g.key(v + "Licht", d.licht, 0).key(v + "Speed", d.speed, 0).key(v + "FN", d.fn, 0);
    }
    return g.key("Anmelden", DoppeltraktionAnmelden, 0);
}

// A toolbar key is written, as 1, only while its toggle is down; the digital-clock choice
// follows the clock's key, only while that is down.
prefs::Group rxpButtonGroup(int8_t (&buttons)[kRxpButtonAnzahl], int8_t& digitalUhr) {
    // The state comes in by reference so that reading fills the caller's variables, while writing
    // can offer a temporary array of the same length.
    prefs::Group g("RXP-Button");
    for (int i = 0; i < kRxpButtonAnzahl; ++i) {
        g.flag(RxpButtonTabelle[i].key, buttons[i], 0).leftOutWhenEmpty();
        if (RxpButtonTabelle[i].button == kRxpClockButton)
            g.key("RXP-DigitalUhr", digitalUhr, 0).writtenWhen(buttons[i]);
    }
    return g;
}

}  // namespace

// The groups refer to the variables rather than holding values, so `buttons` and `digitalUhr` must
// live as long as the list is in use. The order here is the order of the groups in the written
// file.
std::vector<prefs::Group> deskPreferenceGroups(int8_t (&buttons)[kRxpButtonAnzahl], int8_t& digitalUhr) {
    return {
        reglerGroup(),
        stellerGroup(),
        numberedGroup("TB_Schalter", "TB_", FensterOffenTabelle, 14, 0),
        numberedGroup("Ablaufbare Sequenzen", "Seq_", SequenzAktivTabelle, 99, 1),
        doppeltraktionGroup(),
        prefs::Group("Ende")
            .key("Block", EndeSchalter.block, 0)
            .key("BlockBelegt", EndeSchalter.blockBelegt, 0)
            .key("Weiche", EndeSchalter.weiche, 0)
            .key("Signal", EndeSchalter.signal, 0)
            .key("Taster", EndeSchalter.taster, 0)
            .key("Fahrstrasse", EndeSchalter.fahrstrasse, 0)
            .key("Fahrplan", EndeSchalter.fahrplan, 0)
            .key("Bus", EndeSchalter.bus, 0)
            .key("Wartung", EndeSchalter.wartung, 0)
            .key("LED", EndeSchalter.led, 0),
        prefs::Group("Autoload")
            .key("Block", AutoloadSchalter.block, 0)
            .key("Weiche", AutoloadSchalter.weiche, 0)
            .key("Signal", AutoloadSchalter.signal, 0)
            .key("Taster", AutoloadSchalter.taster, 0)
            .key("Fahrstrasse", AutoloadSchalter.fahrstrasse, 0)
            .key("Fahrplan", AutoloadSchalter.fahrplan, 0)
            .key("Uhr", AutoloadSchalter.uhr, 0)
            .key("Bus", AutoloadSchalter.bus, 0)
            .key("LED", AutoloadSchalter.led, 0),
        prefs::Group("Sprache").key("Sprache", Sprache, 1),
        rxpButtonGroup(buttons, digitalUhr),
        prefs::Group("Autofahrt")
            .key("WarteZeit", AutofahrtWarteZeit, 20)
            .key("AnfahrSpeed", AutofahrtAnfahrSpeed, 50)
            .key("AnfahrFS", AutofahrtAnfahrFS, 12)
            .key("BlockSpeed", AutofahrtBlockSpeed, 90)
            .key("BlockFs", AutofahrtBlockFs, 26)
            .key("AnfahrDel", AutofahrtAnfahrDel, 10)
            .key("AbbremsDel", AutofahrtAbbremsDel, 10)
            .key("FSWarten", AutofahrtFSWarten, 1)
            .key("FSWartenZeit", AutofahrtFSWartenZeit, 20),
        prefs::Group("Strg").key("StrgA", StrgA, 0).key("StrgZ", StrgZ, 0),
        prefs::Group("Dateien").textList(GleisbildDateiListe, kRecentFilesKept),
        prefs::Group(kTimetableFilesGroup).textList(FahrplanDateiListe, kRecentFilesKept),
    };
}

// Gives the state as read from the file, not the toggle as it stands now, since writing leaves
// RxpButtonGesetzt alone. A number that is not in the table gives false.
bool rxpButtonGesetzt(int button) {
    for (int i = 0; i < kRxpButtonAnzahl; ++i)
        if (RxpButtonTabelle[i].button == button) return RxpButtonGesetzt[i] != 0;
    return false;
}

// These are not the defaults of the keys: AutofahrtWarteZeit is 0 here but 20 after reading a file
// without that key, and the sequences are 0 here but 1 then.
void ZozuriridEinstellungenStartwertePr() {
    for (auto& r : ReglerEinstellungTabelle) r = ReglerEinstellungDaten();
    RegMask = RegMask1 = 0;
    for (auto& row : StellerTabelle)
        for (auto& v : row) v = 0;
    StMask = 0;
    for (auto& s : SequenzAktivTabelle) s = 0;
    for (auto& d : DoppeltraktionTabelle) d = DoppeltraktionDaten();
    DoppeltraktionAnmelden = 0;
    EndeSchalter = EndeSchalterDaten();
    AutoloadSchalter = AutoloadSchalterDaten();
    for (auto& b : RxpButtonGesetzt) b = 0;
    RxpDigitalUhr = 0;
    AutofahrtWarteZeit = AutofahrtAnfahrSpeed = AutofahrtAnfahrFS = AutofahrtBlockSpeed = AutofahrtBlockFs =
        AutofahrtAnfahrDel = AutofahrtAbbremsDel = AutofahrtFSWarten = AutofahrtFSWartenZeit = 0;
    StrgA = StrgZ = 0;
    GleisbildDateiListe.clear();
    FahrplanDateiListe.clear();
    for (auto& f : FensterOffenTabelle) f = 0;
    Sprache = 1;
}

int ZozuriridEinstellungenLesenPr() {
    // A missing file gives the defaults of the keys too (sequences allowed to run, the
    // automatic-run values, the controllers' standard places), as a file without keys would.
    prefs::Reader r;
    // The result can be ignored because a reader that failed to open has no lines, and every
    // lookup then falls back to its default.
    r.open(ZozuriridEinstellungenDatei);
    for (const prefs::Group& g : deskPreferenceGroups(RxpButtonGesetzt, RxpDigitalUhr))
        prefs::readGroup(r, g);
    // A missing key already gives 1; this catches a stored 0 and a value without digits, which is
    // read as 0.
    if (Sprache == 0) Sprache = 1;
    return 0;
}

// Always returns 0; whether the file was really saved is told only through `writeOk`, which may be
// null.
int ZozuriridEinstellungenSchreibenPr(const ZozuriridSchreibQuelle& quelle, bool* writeOk) {
    // The toolbar toggles as they are now (as read when no one tells).
    int8_t unten[kRxpButtonAnzahl];
    // Stays as read unless the clock's toggle is down and the source can tell the current choice.
    int8_t digitalUhr = RxpDigitalUhr;
    for (int i = 0; i < kRxpButtonAnzahl; ++i) {
        const int button = RxpButtonTabelle[i].button;
        // Brought to 0 or 1 here. The snapshot is local, so saving does not change what
        // rxpButtonGesetzt reports.
        unten[i] = (quelle.buttonUnten ? quelle.buttonUnten(button) : RxpButtonGesetzt[i] != 0) ? 1 : 0;
        if (button == kRxpClockButton && unten[i] && quelle.digitalUhr)
            digitalUhr = quelle.digitalUhr() ? 1 : 0;
    }
    prefs::Writer w;
    // The snapshot must be complete before the groups are built, because the clock's entry decides
    // whether RXP-DigitalUhr is written.
    for (const prefs::Group& g : deskPreferenceGroups(unten, digitalUhr)) prefs::writeGroup(w, g);
    const bool ok = w.save(ZozuriridEinstellungenDatei);
    if (writeOk) *writeOk = ok;
    return 0;
}

// Puts a new name at the front and returns true: with b, a in the list, adding c gives c, b, a.
// Adding a again returns false and leaves the order as it is, so the list is ordered by first
// entry, not by last use. Names are compared exactly, including case.
bool zuletztBenutztEintragen(std::vector<std::string>& liste, const std::string& datei) {
    if (datei.empty() || std::find(liste.begin(), liste.end(), datei) != liste.end()) return false;
    liste.insert(liste.begin(), datei);
    return true;
}
