#include "desk/shared/desk_preferences.h"

#include <algorithm>

#include "desk/shared/geometry.h"
#include "desk/shared/language.h"
#include "desk/shared/preferences.h"
#include "platform/text.h"

std::string ZozuriridEinstellungenDatei = "RX_PREF_Zozuririd_Client_V3.pref";

ReglerEinstellungDaten ReglerEinstellungTabelle[61];
int32_t RegMask, RegMask1;
int16_t StellerTabelle[5][4];
int32_t StMask;
int8_t SequenzAktivTabelle[100];
DoppeltraktionDaten DoppeltraktionTabelle[9];
int8_t DoppeltraktionAnmelden;
EndeSchalterDaten EndeSchalter;
AutoloadSchalterDaten AutoloadSchalter;

// The order in which windows are reopened at start and the keys are written.
const RxpButtonDaten RxpButtonTabelle[kRxpButtonAnzahl] = {
    {"RXP-ButtonLup", 58}, {"RXP-ButtonAdr", 59}, {"RXP-ButtonFS", 60},   {"RXP-ButtonSeq", 61},
    {"RXP-ButtonCli", 62}, {"RXP-ButtonMel", 63}, {"RXP-ButtonCom", 64},  {"RXP-ButtonBus", 65},
    {"RXP-ButtonSig", 18}, {"RXP-ButtonAnf", 75}, {"RXP-ButtonWRM", 77},  {"RXP-ButtonFSA", 81},
    {"RXP-ButtonVAn", 82}, {"RXP-ButtonDTr", 66}, {"RXP-ButtonUhr", 431},
};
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

const char* const kDtLok[] = {"", "", "Lok2", "Lok3", "Lok4"};

void readList(prefs::Reader& r, const char* group, std::vector<std::string>& list) {
    r.selectGroup(group);
    for (int k = 1; k <= 10; ++k) {
        std::string v = plat::trimBlanks(r.readText(std::to_string(k), ""));
        if (!v.empty()) list.push_back(v);
    }
}

void writeList(prefs::Writer& w, const char* group, const std::vector<std::string>& list) {
    w.group(group);
    for (size_t k = 0; k < list.size() && k < 10; ++k)
        if (!list[k].empty()) w.keyText(std::to_string(k + 1), list[k]);
    w.comment("");
}

}  // namespace

bool rxpButtonGesetzt(int button) {
    for (int i = 0; i < kRxpButtonAnzahl; ++i)
        if (RxpButtonTabelle[i].button == button) return RxpButtonGesetzt[i] != 0;
    return false;
}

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
    r.open(ZozuriridEinstellungenDatei);

    r.selectGroup("Regler");
    for (int n = 1; n <= 60; ++n) {
        const std::string k = "Reg" + nn(n);
        ReglerEinstellungDaten& c = ReglerEinstellungTabelle[n];
        c.x = r.readI32(k + "-X", ((n - 1) % 4) * 205);
        c.y = r.readI32(k + "-Y", (n <= 31 ? (n - 1) / 4 : (n - 32) / 4) * 134);
        c.lok = r.readText(k + "-Lok", "");
        c.zustand = r.readI8(k + "-Sta", 0);
        c.verzoegerung = r.readI16(k + "-Vrz", 10);
        c.rampeAktiv = r.readI8(k + "-VAk", 0);
        c.bildAktiv = r.readI8(k + "-BAk", 0);
        c.funktionenAktiv = r.readI8(k + "-FAk", 0);
        c.tachoAktiv = r.readI8(k + "-TAk", 0);
    }
    RegMask = r.readI32("RegMask", 0);
    RegMask1 = r.readI32("RegMask1", 0);

    r.selectGroup("Steller");
    for (int n = 1; n <= 4; ++n) {
        const std::string k = "St" + std::to_string(n);
        StellerTabelle[n][0] = r.readI16(k + "Bus", 0);
        StellerTabelle[n][1] = r.readI16(k + "Adr", 0);
        StellerTabelle[n][2] = r.readI16(k + "Sta", 0);
    }
    StMask = r.readI32("StMask", 0);

    r.selectGroup("TB_Schalter");
    for (int n = 1; n <= 14; ++n) FensterOffenTabelle[n] = r.readI8("TB_" + nn(n), 0);

    r.selectGroup("Ablaufbare Sequenzen");
    for (int n = 1; n <= 99; ++n) SequenzAktivTabelle[n] = r.readI8("Seq_" + nn(n), 1);

    r.selectGroup("Doppeltraktion");
    for (int n = 1; n <= 8; ++n) {
        const std::string v = "V" + std::to_string(n);
        DoppeltraktionDaten& d = DoppeltraktionTabelle[n];
        d.aktiv = r.readI8(v + "Aktiv", 0);
        d.lok[1] = r.readText(v + "Lok1N", "");
        for (int l = 2; l <= 4; ++l) {
            d.lok[l] = r.readText(v + kDtLok[l] + "N", "");
            d.folgt[l] = r.readI8(v + kDtLok[l] + "A", 0);
            d.gegen[l] = r.readI8(v + kDtLok[l] + "D", 0);
        }
        d.licht = r.readI8(v + "Licht", 0);
        d.speed = r.readI8(v + "Speed", 0);
        d.fn = r.readI8(v + "FN", 0);
    }
    DoppeltraktionAnmelden = r.readI8("Anmelden", 0);

    r.selectGroup("Ende");
    EndeSchalter.block = r.readI8("Block", 0);
    EndeSchalter.blockBelegt = r.readI8("BlockBelegt", 0);
    EndeSchalter.weiche = r.readI8("Weiche", 0);
    EndeSchalter.signal = r.readI8("Signal", 0);
    EndeSchalter.taster = r.readI8("Taster", 0);
    EndeSchalter.fahrstrasse = r.readI8("Fahrstrasse", 0);
    EndeSchalter.fahrplan = r.readI8("Fahrplan", 0);
    EndeSchalter.bus = r.readI8("Bus", 0);
    EndeSchalter.wartung = r.readI8("Wartung", 0);
    EndeSchalter.led = r.readI8("LED", 0);

    r.selectGroup("Autoload");
    AutoloadSchalter.block = r.readI8("Block", 0);
    AutoloadSchalter.weiche = r.readI8("Weiche", 0);
    AutoloadSchalter.signal = r.readI8("Signal", 0);
    AutoloadSchalter.taster = r.readI8("Taster", 0);
    AutoloadSchalter.fahrstrasse = r.readI8("Fahrstrasse", 0);
    AutoloadSchalter.fahrplan = r.readI8("Fahrplan", 0);
    AutoloadSchalter.uhr = r.readI8("Uhr", 0);
    AutoloadSchalter.bus = r.readI8("Bus", 0);
    AutoloadSchalter.led = r.readI8("LED", 0);

    r.selectGroup("Sprache");
    Sprache = r.readI8("Sprache", 1);
    if (Sprache == 0) Sprache = 1;

    r.selectGroup("RXP-Button");
    for (int i = 0; i < kRxpButtonAnzahl; ++i) RxpButtonGesetzt[i] = r.readI8(RxpButtonTabelle[i].key, 0);
    RxpDigitalUhr = r.readI8("RXP-DigitalUhr", 0);

    r.selectGroup("Autofahrt");
    AutofahrtWarteZeit = r.readI8("WarteZeit", 20);
    AutofahrtAnfahrSpeed = r.readI8("AnfahrSpeed", 50);
    AutofahrtAnfahrFS = r.readI8("AnfahrFS", 12);
    AutofahrtBlockSpeed = r.readI8("BlockSpeed", 90);
    AutofahrtBlockFs = r.readI8("BlockFs", 26);
    AutofahrtAnfahrDel = r.readI8("AnfahrDel", 10);
    AutofahrtAbbremsDel = r.readI8("AbbremsDel", 10);
    AutofahrtFSWarten = r.readI8("FSWarten", 1);
    AutofahrtFSWartenZeit = r.readI8("FSWartenZeit", 20);

    r.selectGroup("Strg");
    StrgA = r.readI8("StrgA", 0);
    StrgZ = r.readI8("StrgZ", 0);

    readList(r, "Dateien", GleisbildDateiListe);
    readList(r, "FPDateien", FahrplanDateiListe);
    return 0;
}

int ZozuriridEinstellungenSchreibenPr(const ZozuriridSchreibQuelle& quelle, bool* writeOk) {
    prefs::Writer w;

    w.group("Regler");
    for (int n = 1; n <= 60; ++n) {
        const std::string k = "Reg" + nn(n);
        const ReglerEinstellungDaten& c = ReglerEinstellungTabelle[n];
        w.key(k + "-X", c.x);
        w.key(k + "-Y", c.y);
        w.keyText(k + "-Lok", c.lok);
        w.key(k + "-Sta", c.zustand);
        w.key(k + "-Vrz", c.verzoegerung);
        w.key(k + "-VAk", c.rampeAktiv);
        w.key(k + "-BAk", c.bildAktiv);
        w.key(k + "-FAk", c.funktionenAktiv);
        w.key(k + "-TAk", c.tachoAktiv);
    }
    w.key("RegMask", RegMask);
    w.key("RegMask1", RegMask1);
    w.comment("");

    w.group("Steller");
    for (int n = 1; n <= 4; ++n) {
        const std::string k = "St" + std::to_string(n);
        w.key(k + "Bus", StellerTabelle[n][0]);
        w.key(k + "Adr", StellerTabelle[n][1]);
        w.key(k + "Sta", StellerTabelle[n][2]);
    }
    w.key("StMask", StMask);
    w.comment("");

    w.group("TB_Schalter");
    for (int n = 1; n <= 14; ++n) w.key("TB_" + nn(n), FensterOffenTabelle[n]);
    w.comment("");

    w.group("Ablaufbare Sequenzen");
    for (int n = 1; n <= 99; ++n) w.key("Seq_" + nn(n), SequenzAktivTabelle[n]);
    w.comment("");

    w.group("Doppeltraktion");
    for (int n = 1; n <= 8; ++n) {
        const std::string v = "V" + std::to_string(n);
        const DoppeltraktionDaten& d = DoppeltraktionTabelle[n];
        w.key(v + "Aktiv", d.aktiv);
        w.keyText(v + "Lok1N", d.lok[1]);
        for (int l = 2; l <= 4; ++l) {
            w.keyText(v + kDtLok[l] + "N", d.lok[l]);
            w.key(v + kDtLok[l] + "A", d.folgt[l]);
            w.key(v + kDtLok[l] + "D", d.gegen[l]);
        }
        w.key(v + "Licht", d.licht);
        w.key(v + "Speed", d.speed);
        w.key(v + "FN", d.fn);
    }
    w.key("Anmelden", DoppeltraktionAnmelden);
    w.comment("");

    w.group("Ende");
    w.key("Block", EndeSchalter.block);
    w.key("BlockBelegt", EndeSchalter.blockBelegt);
    w.key("Weiche", EndeSchalter.weiche);
    w.key("Signal", EndeSchalter.signal);
    w.key("Taster", EndeSchalter.taster);
    w.key("Fahrstrasse", EndeSchalter.fahrstrasse);
    w.key("Fahrplan", EndeSchalter.fahrplan);
    w.key("Bus", EndeSchalter.bus);
    w.key("Wartung", EndeSchalter.wartung);
    w.key("LED", EndeSchalter.led);
    w.comment("");

    w.group("Autoload");
    w.key("Block", AutoloadSchalter.block);
    w.key("Weiche", AutoloadSchalter.weiche);
    w.key("Signal", AutoloadSchalter.signal);
    w.key("Taster", AutoloadSchalter.taster);
    w.key("Fahrstrasse", AutoloadSchalter.fahrstrasse);
    w.key("Fahrplan", AutoloadSchalter.fahrplan);
    w.key("Uhr", AutoloadSchalter.uhr);
    w.key("Bus", AutoloadSchalter.bus);
    w.key("LED", AutoloadSchalter.led);
    w.comment("");

    w.group("Sprache");
    w.key("Sprache", Sprache);
    w.comment("");

    w.group("RXP-Button");
    for (int i = 0; i < kRxpButtonAnzahl; ++i) {
        const int button = RxpButtonTabelle[i].button;
        const bool down = quelle.buttonUnten ? quelle.buttonUnten(button) : RxpButtonGesetzt[i] != 0;
        if (!down) continue;
        w.key(RxpButtonTabelle[i].key, 1);
        if (button == 431)
            w.key("RXP-DigitalUhr", quelle.digitalUhr ? (quelle.digitalUhr() ? 1 : 0) : RxpDigitalUhr);
    }
    w.comment("");

    w.group("Autofahrt");
    w.key("WarteZeit", AutofahrtWarteZeit);
    w.key("AnfahrSpeed", AutofahrtAnfahrSpeed);
    w.key("AnfahrFS", AutofahrtAnfahrFS);
    w.key("BlockSpeed", AutofahrtBlockSpeed);
    w.key("BlockFs", AutofahrtBlockFs);
    w.key("AnfahrDel", AutofahrtAnfahrDel);
    w.key("AbbremsDel", AutofahrtAbbremsDel);
    w.key("FSWarten", AutofahrtFSWarten);
    w.key("FSWartenZeit", AutofahrtFSWartenZeit);
    w.comment("");

    w.group("Strg");
    w.key("StrgA", StrgA);
    w.key("StrgZ", StrgZ);
    w.comment("");

    writeList(w, "Dateien", GleisbildDateiListe);
    writeList(w, "FPDateien", FahrplanDateiListe);

    const bool ok = w.save(ZozuriridEinstellungenDatei);
    if (writeOk) *writeOk = ok;
    return 0;
}

bool zuletztBenutztEintragen(std::vector<std::string>& liste, const std::string& datei) {
    if (datei.empty() || std::find(liste.begin(), liste.end(), datei) != liste.end()) return false;
    liste.insert(liste.begin(), datei);
    return true;
}
