// The control desk's own preferences, "RX_PREF_Zozuririd_Client_V3.pref": the controllers'
// places and options, the bit-setter rows, the toolbar toggles and windows to reopen, the
// sequences allowed to run, the multiple-traction sets, which operating-state files are
// saved and loaded, the language, the automatic-run values, two keyboard switches and the
// recently used files. Read once at start, written once when the program ends by saving.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/preferences.h"

extern std::string deskPreferencesFile;

// What the preferences keep of controller n (1..60).
struct ControllerSettings {
    int32_t x = 0;
    int32_t y = 0;
    std::string lok;
    int8_t zustand = 0;
    int16_t verzoegerung = 0;
    int8_t rampOn = 0;
    int8_t pictureOn = 0;
    int8_t functionsOn = 0;
    int8_t speedometerOn = 0;
};
extern ControllerSettings controllerSettings[61];
// The standard place of controller n's window (the preferences' default).
int controllerStandardX(int n);
int controllerStandardY(int n);
// The worker's loco assignment sets a controller's bit that the window thread reads.
extern std::atomic<int32_t> RegMask;   // bit n: controller n (1..31) was open
extern std::atomic<int32_t> RegMask1;  // bit n - 31: controller n (32..60) was open

// Bit-setter rows 1..4: [row][0] bus, [1] address, [2] active.
extern int16_t StellerTabelle[5][4];
extern int32_t StMask;  // not 0: the bit-setter window was open

// Sequences 1..99 allowed to run.
extern int8_t SequenzAktivTabelle[100];

// A multiple-traction set 1..8; coupled locos 2..4 at index 2..4.
struct DoppeltraktionDaten {
    int8_t aktiv = 0;
    std::string lok[5];    // [1] lead loco, [2..4] coupled locos
    int8_t folgt[5] = {};  // "A": the coupled loco follows
    int8_t gegen[5] = {};  // "D": it runs the other way
    int8_t licht = 0;
    int8_t speed = 0;
    int8_t fn = 0;
    // Set by the check: the locos found (index into LokListe, -1 none), the lead's address and
    // every loco's decoder system.
    int32_t lokIndex[5] = {-1, -1, -1, -1, -1};
    int16_t fuehrungsAdresse = 0;
    uint8_t system[5] = {};
};
extern DoppeltraktionDaten DoppeltraktionTabelle[9];
extern int8_t DoppeltraktionAnmelden;

// Which operating-state files are written ([Ende]) and loaded ([Autoload]).
struct EndSwitches {
    int8_t block = 0, blockBelegt = 0, weiche = 0, signal = 0, taster = 0, fahrstrasse = 0, fahrplan = 0,
           bus = 0, wartung = 0, led = 0;
};
struct AutoloadSwitches {
    int8_t block = 0, weiche = 0, signal = 0, taster = 0, fahrstrasse = 0, fahrplan = 0, uhr = 0, bus = 0,
           led = 0;
};
extern EndSwitches endSwitches;
extern AutoloadSwitches autoloadSwitches;

// [RXP-Button]: toolbar toggles that were down at the last end, by button number.
struct RxpButton {
    const char* key;
    int button;
};
constexpr int kRxpButtonCount = 15;
constexpr int kRxpClockButton = 431;  // the clock's toggle; the digital-clock choice goes with it
extern const RxpButton rxpButtonTable[kRxpButtonCount];
extern int8_t rxpButtonFlags[kRxpButtonCount];  // as read (0 or 1), in the order of the table
extern int8_t RxpDigitalUhr;
// True when the flag of that toolbar button was read as set.
bool isRxpButtonSet(int button);

// [Autofahrt] (the delays take up to 255, beyond a signed byte)
extern int16_t AutofahrtWarteZeit, AutofahrtAnfahrSpeed, AutofahrtAnfahrFS, AutofahrtBlockSpeed,
    AutofahrtBlockFs, AutofahrtAnfahrDel, AutofahrtAbbremsDel, AutofahrtFSWarten, AutofahrtFSWartenZeit;
// [Strg]
extern int8_t StrgA;  // 1: Ctrl+A does not switch the timetable
extern int8_t StrgZ;  // 1: Ctrl+Z does not switch the track power

// Recently used files, newest first; the file keeps ten of each.
constexpr int kRecentFilesKept = 10;
extern std::vector<std::string> GleisbildDateiListe;
extern std::vector<std::string> FahrplanDateiListe;

// The groups of the file in the order they are written, each a table of its keys (the
// launcher reads and writes the same groups, all but kTimetableFilesGroup). The toolbar group
// reads into and writes from `buttons` (in the order of rxpButtonTable) and `digitalClock`.
constexpr const char* kTimetableFilesGroup = "FPDateien";
std::vector<prefs::Group> deskPreferenceGroups(int8_t (&buttons)[kRxpButtonCount], int8_t& digitalClock);

// Sets every value to what the program start gives it (zeros, empty texts, language 1).
void resetDeskPreferences();
// Reads the file; a missing file gives every key its default. Returns 0.
int ZozuriridEinstellungenLesenPr();

// State the writer asks for at the end: whether a toolbar toggle is down, and the digital
// clock choice. Without it the values read at start are written back.
struct DeskPreferencesSource {
    std::function<bool(int button)> buttonDown;
    std::function<bool()> digitalClock;
};
// Writes the file anew. Returns 0; writeOk tells whether the file was written.
int ZozuriridEinstellungenSchreibenPr(const DeskPreferencesSource& quelle = {}, bool* writeOk = nullptr);

// Inserts a file at the head of a recent-files list unless an equal entry is there already.
// Returns true when the list changed.
bool addRecentFile(std::vector<std::string>& liste, const std::string& datei);
