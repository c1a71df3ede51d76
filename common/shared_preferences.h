// The settings all programs share, kept in "RX_PREF_Alle_Client_V3.pref": read by every
// program at start, written back by the programs that edit them. Each value lives in a
// global of the width its key has; the names follow group and key.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

// The colour table, line widths, turnout switches and text colour are defined with the
// drawers (layout/draw_settings.cpp), which every program links; this reader fills them.
#include "layout/draw_settings.h"

// File name of the shared preferences (current folder).
extern std::string EinstellungenDatei;

// [Autostart]
extern int8_t AutoLoadGP;  // 1: load AutoLoadBWS at start
extern int8_t AutoLoadFP;
extern int8_t AutoLoadDo;  // 1: switch a loaded timetable on 500 ms after start
extern int8_t AutoLoadZe;  // 1: switch the track power on at start
extern std::string AutoLoadBWS;
extern std::string AutoLoadFP3;
extern int8_t AutoLoadBld;  // page shown at start
// [AutoEnde]
extern int8_t AutoEndeZE;

// [Farben]: FarbTabelle, with its keys and defaults in kDiagramColourKeys (draw_settings.h).

// [Server] (read only when the file has the group)
extern std::string ServerGruppeName;
extern int32_t ServerGruppePort;
struct ClientNameEntry {
    int8_t aktiv = 0;
    std::string name;
};
extern ClientNameEntry ClientNamenTabelle[9];  // entries 0..7 for the keys numbered 1..8
// [BlueTooth]
extern int8_t BlueToothPort;
// [Client]: the server this client connects to; no connection while the name is empty or
// the port is 0 or less.
extern std::string ClientServerName;
extern int32_t ClientServerPort;

// [Block] (and BlockDicke, BlockWDicke)
extern int8_t BlockLNAnz;
extern int8_t BlockPfeil;
extern std::string BlockVerz;
// [Weiche] (and WeicheRMAus, WeicheDrehen)
extern int8_t WeicheZeitSpule;
extern int8_t WeicheZeitMotor;
// [Signale]
extern int8_t SignaleSigSchalten;
extern float SignaleSigZeit;
// [Taster]
extern int32_t TasterEin;
extern int32_t TasterAus;
extern int8_t TasterSize;
// [LED]
extern int32_t LedEin;
extern int32_t LedAus;
// [Text] (and TextFarbe)
extern std::string TextFont;
extern float TextGroesse;
extern int32_t TextStyle;
extern float TextWeight;

// [Bus2Com]: per bus 0..8 the port (1..8, 0 none), in use, SX1 side.
struct BusAssignment {
    int8_t port = 0;
    int8_t aktiv = 0;
    int8_t sx1 = 0;
};
extern BusAssignment BusZuordnungTabelle[9];
extern int8_t ZentralePort;  // bus 0's port, kept on its own for address 127
// The port that carries a bus; 0 for none and for a bus outside 0..8.
int portOfBus(int bus);

// [ComPorts]: per port 1..8 (element 0 unused).
struct ComPortDaten {
    int32_t baud = 0;  // position in the interface's list of rates, not bits per second
    int8_t typ = 0;    // interface row minus 1
    int8_t reserved = 0;
    int8_t used = 0;
    int8_t present = 0;    // the last probe could open the port (not saved)
    std::string baudText;  // not saved
};
extern ComPortDaten ComPortTabelle[9];

// [Lupe]
extern std::atomic<int16_t> AngezeigteSequenz;  // written by the window thread and the worker
// [FS-Maus]
extern int8_t FsMausStrg;
extern int8_t FsMausZeit;
// [FP_bei_ZE], [ZEFP_bei_COM]
extern int8_t FpBeiZe;
extern int8_t ZefpBeiCom;
// [TimerJustage]
extern int32_t TimerJustageF;
extern int32_t TimerJustageS;
extern int32_t TimerJustageM;
extern int32_t TimerJustageL;
// [Messen] (texts; written back only when the file had the group or a value is set)
extern std::string SpeedMessBlockNumber;
extern std::string SpeedMessBlockLength;
extern std::string SpeedMessBlockStop;
extern std::string SpeedMessLok;
extern std::string SpeedMessSpurwert;

// Sets every value to what the program start gives it (zeros, empty texts).
void resetSharedPreferences();
// Reads the shared preferences; the window-position defaults come from the default geometry
// (FensterStandardLesenPr first). Returns 0.
int AlleEinstellungenLesenPr();
// Writes the shared preferences anew. Returns 0; writeOk (when given) tells whether the file
// was written.
int AlleEinstellungenSchreibenPr(bool* writeOk = nullptr);
