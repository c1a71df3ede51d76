/*
 * Keeps the desk's settings in global variables and moves them to and from one preferences file.
 * deskPreferenceGroups ties each key to its variable and its default, and both reading and saving
 * walk that same list, so a key added there takes part in both. Reading fills the globals
 * directly, while saving hands in its own copies of the toolbar toggles. resetDeskPreferences
 * clears the variables without touching the file, and mostly to zero, not to the key defaults.
 */
#include "common/desk_preferences.h"

#include <algorithm>
#include <vector>

#include "common/geometry.h"
#include "common/language.h"
#include "platform/text.h"

std::string deskPreferencesFile = "RX_PREF_Zozuririd_Client_V3.pref";

// Controllers are numbered from 1, so element 0 has no keys in the file. The same holds for
// element 0 of SequenzAktivTabelle and DoppeltraktionTabelle.
ControllerSettings controllerSettings[61];
std::atomic<int32_t> RegMask{0}, RegMask1{0};
// Rows 1 to 4 are saved, with columns 0, 1 and 2 under the endings Bus, Adr and Sta; row 0 and
// column 3 have no key.
int16_t StellerTabelle[5][4];
int32_t StMask;
int8_t SequenzAktivTabelle[100];
DoppeltraktionDaten DoppeltraktionTabelle[9];
int8_t DoppeltraktionAnmelden;
EndSwitches endSwitches;
AutoloadSwitches autoloadSwitches;

// The order in which windows are reopened at start and the keys are written.
const RxpButton rxpButtonTable[kRxpButtonCount] = {
    {"RXP-ButtonLup", 58}, {"RXP-ButtonAdr", 59}, {"RXP-ButtonFS", 60},
    {"RXP-ButtonSeq", 61}, {"RXP-ButtonCli", 62}, {"RXP-ButtonMel", 63},
    {"RXP-ButtonCom", 64}, {"RXP-ButtonBus", 65}, {"RXP-ButtonSig", 18},
    {"RXP-ButtonAnf", 75}, {"RXP-ButtonWRM", 77}, {"RXP-ButtonFSA", 81},
    {"RXP-ButtonVAn", 82}, {"RXP-ButtonDTr", 66}, {"RXP-ButtonUhr", kRxpClockButton},
};
// Flag i belongs to entry i of rxpButtonTable, so the two are always indexed together.
int8_t rxpButtonFlags[kRxpButtonCount];
int8_t RxpDigitalUhr;

int16_t AutofahrtWarteZeit, AutofahrtAnfahrSpeed, AutofahrtAnfahrFS, AutofahrtBlockSpeed, AutofahrtBlockFs,
    AutofahrtAnfahrDel, AutofahrtAbbremsDel, AutofahrtFSWarten, AutofahrtFSWartenZeit;
int8_t StrgA, StrgZ;
std::vector<std::string> GleisbildDateiListe;
std::vector<std::string> FahrplanDateiListe;

// Standard places: four controllers a row, the second set of rows from the top again.
int controllerStandardX(int n) {
    // Numbers start at 1: controller 6 stands in column (6 - 1) % 4 = 1, so at x 205.
    return ((n - 1) % 4) * 205;
}

// Controller 31 is in row 30 / 4 = 7, at y 938. From 32 on the rows count from 0 again: 32 stands
// at x 615, y 0, and 33 at x 0, y 0, the same place as controller 1.
int controllerStandardY(int n) {
    return (n <= 31 ? (n - 1) / 4 : (n - 32) / 4) * 134;
}

namespace {

std::string nn(int n) {
    return plat::zeroPad(n, 2);
}

prefs::Group controllersGroup() {
    prefs::Group g("Regler");
    for (int n = 1; n <= 60; ++n) {
        // These texts are the file format, as in "Reg07-X": with a changed spelling the values in
        // existing files are no longer found and the defaults apply.
        const std::string k = "Reg" + nn(n);
        // A reference, not a copy, because reading must store into the global table through these
        // keys.
        ControllerSettings& c = controllerSettings[n];
        g.key(k + "-X", c.x, controllerStandardX(n))
            .key(k + "-Y", c.y, controllerStandardY(n))
            .key(k + "-Lok", c.lok, "")
            .key(k + "-Sta", c.zustand, 0)
            .key(k + "-Vrz", c.verzoegerung, 10)
            .key(k + "-VAk", c.rampOn, 0)
            .key(k + "-BAk", c.pictureOn, 0)
            .key(k + "-FAk", c.functionsOn, 0)
            .key(k + "-TAk", c.speedometerOn, 0);
    }
    return g.key("RegMask", RegMask, 0).key("RegMask1", RegMask1, 0);
}

prefs::Group bitSettersGroup() {
    prefs::Group g("Steller");
    for (int n = 1; n <= 4; ++n) {
        // The number is not padded here, unlike the controllers' keys: "St1Bus".
        const std::string k = "St" + std::to_string(n);
        g.key(k + "Bus", StellerTabelle[n][0], 0)
            .key(k + "Adr", StellerTabelle[n][1], 0)
            .key(k + "Sta", StellerTabelle[n][2], 0);
    }
    return g.key("StMask", StMask, 0);
}

// `values` is indexed from 1 to `last` inclusive, so the array needs last + 1 elements: 99
// sequences need the 100 of SequenzAktivTabelle.
prefs::Group numberedGroup(const char* name, const char* prefix, int8_t* values, int last, int64_t def) {
    prefs::Group g(name);
    for (int n = 1; n <= last; ++n) g.key(prefix + nn(n), values[n], def);
    return g;
}

prefs::Group multiTractionGroup() {
    // The two empty entries let the locomotive number index the array directly.
    static const char* const kLok[] = {"", "", "Lok2", "Lok3", "Lok4"};
    prefs::Group g("Doppeltraktion");
    for (int n = 1; n <= 8; ++n) {
        const std::string v = "V" + std::to_string(n);
        DoppeltraktionDaten& d = DoppeltraktionTabelle[n];
        // The first locomotive has only a name key; 2 to 4 also have the endings A and D, as in
        // "V1Lok2A".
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
prefs::Group rxpButtonGroup(int8_t (&buttons)[kRxpButtonCount], int8_t& digitalClock) {
    prefs::Group g("RXP-Button");
    for (int i = 0; i < kRxpButtonCount; ++i) {
        g.flag(rxpButtonTable[i].key, buttons[i], 0).leftOutWhenEmpty();
        // Placed inside the loop so that this key comes straight after the clock's own key.
        if (rxpButtonTable[i].button == kRxpClockButton)
            g.key("RXP-DigitalUhr", digitalClock, 0).writtenWhen(buttons[i]);
    }
    return g;
}

}  // namespace

// The caller chooses the toggles the keys work on: reading passes the globals, saving a local
// array. They must outlive the use of the returned groups. The order of the list is the order in
// which the groups are read and written.
std::vector<prefs::Group> deskPreferenceGroups(int8_t (&buttons)[kRxpButtonCount], int8_t& digitalClock) {
    return {
        controllersGroup(),
        bitSettersGroup(),
        numberedGroup("TB_Schalter", "TB_", FensterOffenTabelle, 14, 0),
        numberedGroup("Ablaufbare Sequenzen", "Seq_", SequenzAktivTabelle, 99, 1),
        multiTractionGroup(),
        prefs::Group("Ende")
            .key("Block", endSwitches.block, 0)
            .key("BlockBelegt", endSwitches.blockBelegt, 0)
            .key("Weiche", endSwitches.weiche, 0)
            .key("Signal", endSwitches.signal, 0)
            .key("Taster", endSwitches.taster, 0)
            .key("Fahrstrasse", endSwitches.fahrstrasse, 0)
            .key("Fahrplan", endSwitches.fahrplan, 0)
            .key("Bus", endSwitches.bus, 0)
            .key("Wartung", endSwitches.wartung, 0)
            .key("LED", endSwitches.led, 0),
        prefs::Group("Autoload")
            .key("Block", autoloadSwitches.block, 0)
            .key("Weiche", autoloadSwitches.weiche, 0)
            .key("Signal", autoloadSwitches.signal, 0)
            .key("Taster", autoloadSwitches.taster, 0)
            .key("Fahrstrasse", autoloadSwitches.fahrstrasse, 0)
            .key("Fahrplan", autoloadSwitches.fahrplan, 0)
            .key("Uhr", autoloadSwitches.uhr, 0)
            .key("Bus", autoloadSwitches.bus, 0)
            .key("LED", autoloadSwitches.led, 0),
        prefs::Group("Sprache").key("Sprache", Sprache, 1),
        rxpButtonGroup(buttons, digitalClock),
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

// Answers from the stored flags, which saving does not update, so the result can differ from a
// toggle pressed since they were read. A button number not in the table gives false.
bool isRxpButtonSet(int button) {
    for (int i = 0; i < kRxpButtonCount; ++i)
        if (rxpButtonTable[i].button == button) return rxpButtonFlags[i] != 0;
    return false;
}

// The cleared state is not what reading an empty file gives: sequences become 0 where their key
// default is 1, and AutofahrtWarteZeit 0 where it is 20. Reading afterwards brings in the key
// defaults.
void resetDeskPreferences() {
    for (auto& r : controllerSettings) r = ControllerSettings();
    // These are two separate atomic stores, so another thread can see one mask cleared and the
    // other not yet.
    RegMask = RegMask1 = 0;
    for (auto& row : StellerTabelle)
        for (auto& v : row) v = 0;
    StMask = 0;
    for (auto& s : SequenzAktivTabelle) s = 0;
    for (auto& d : DoppeltraktionTabelle) d = DoppeltraktionDaten();
    DoppeltraktionAnmelden = 0;
    endSwitches = EndSwitches();
    autoloadSwitches = AutoloadSwitches();
    for (auto& b : rxpButtonFlags) b = 0;
    RxpDigitalUhr = 0;
    AutofahrtWarteZeit = AutofahrtAnfahrSpeed = AutofahrtAnfahrFS = AutofahrtBlockSpeed = AutofahrtBlockFs =
        AutofahrtAnfahrDel = AutofahrtAbbremsDel = AutofahrtFSWarten = AutofahrtFSWartenZeit = 0;
    StrgA = StrgZ = 0;
    GleisbildDateiListe.clear();
    FahrplanDateiListe.clear();
    for (auto& f : FensterOffenTabelle) f = 0;
    // The language goes to 1, not 0, matching its key default and the correction made after
    // reading.
    Sprache = 1;
}

int ZozuriridEinstellungenLesenPr() {
    // A missing file gives the defaults of the keys too (sequences allowed to run, the
    // automatic-run values, the controllers' standard places), as a file without keys would.
    prefs::Reader r;
    r.open(deskPreferencesFile);
    for (const prefs::Group& g : deskPreferenceGroups(rxpButtonFlags, RxpDigitalUhr)) prefs::readGroup(r, g);
    // The key default covers only a missing key; a 0 stored in the file is turned into 1 here.
    if (Sprache == 0) Sprache = 1;
    return 0;
}

int ZozuriridEinstellungenSchreibenPr(const DeskPreferencesSource& quelle, bool* writeOk) {
    // The toolbar toggles as they are now (as read when no one tells).
    int8_t unten[kRxpButtonCount];
    // Starts from the choice last read and is replaced only while the clock's toggle is down and
    // the source can tell.
    int8_t digitalClock = RxpDigitalUhr;
    for (int i = 0; i < kRxpButtonCount; ++i) {
        const int button = rxpButtonTable[i].button;
        // Each toggle is reduced to 0 or 1 in the local array, so the global flags stay as they
        // were.
        unten[i] = (quelle.buttonDown ? quelle.buttonDown(button) : rxpButtonFlags[i] != 0) ? 1 : 0;
        if (button == kRxpClockButton && unten[i] && quelle.digitalClock)
            digitalClock = quelle.digitalClock() ? 1 : 0;
    }
    prefs::Writer w;
    for (const prefs::Group& g : deskPreferenceGroups(unten, digitalClock)) prefs::writeGroup(w, g);
    const bool ok = w.save(deskPreferencesFile);
    // The return value is 0 even when saving failed; the outcome reaches only a caller that passes
    // `writeOk`, which may be null.
    if (writeOk) *writeOk = ok;
    return 0;
}

// Puts a new name at the front: "c" added to {"b", "a"} gives {"c", "b", "a"}. A name already
// listed keeps its place and gives false, as does an empty one, so true means the list changed.
// Names are compared exactly, and the list is not shortened here; kRecentFilesKept is applied
// through the groups' textList.
bool addRecentFile(std::vector<std::string>& liste, const std::string& datei) {
    if (datei.empty() || std::find(liste.begin(), liste.end(), datei) != liste.end()) return false;
    liste.insert(liste.begin(), datei);
    return true;
}
