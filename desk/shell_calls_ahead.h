// Procedures of other parts of the control desk that the shell calls: windows, the drawing of
// the whole diagram, loco control and the timetable. shell_calls_ahead.cpp gives each its
// least behaviour as a weak definition, which the real one replaces at link time.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "layout/draw_diagram.h"

// ---- clicks on the diagram (gadgets 1 and 2 of window 0)
void GleisbildGadgetEreignisPr(int gadget, int eventType);
// ---- controller windows (150..210) and their gadgets (650..2724)
void ReglerFensterEreignisPr(int window, int gadget, int eventType);
int ReglerFensterOeffnenPr(int controller, int flag);
int ReglerFensterAlleOeffnenPr();
int ReglerFensterAlleSchliessenPr();
int ReglerFensterSchliessenPr(int window);
int ReglerLokZuweisenPr(int controller);
// ---- loco database, timetable, sequences
int LokDbLadenPr(const std::string& statusText);
int LokListeLeerenPr();
int LokListeFensterPr(int open);
int FahrplanLadenPr(const std::string& name);
int FahrplanDateiLesenPr();
int FahrplanFensterOeffnenPr();
int FahrplanFensterSchliessenPr();
int SequenzenAktivFensterPr();
int DoppeltraktionFensterPr();
int DoppeltraktionUebernehmenPr(int mode);
int DoppeltraktionPruefenPr(int mode);
int HilfeTexteLadenPr();
int TimerRuecksetzenPr();
int FlaggenLoeschenPr();
int TachoSkalaBerechnenPr();
int GeschwindigkeitMessenFensterPr();
int SequenzLoknameFensterPr();
int FahrplanSprungPr();
// ---- auxiliary windows
int AdressListeFensterPr();
int BelegtListeFensterPr();
int ZaehlerFensterPr();
int TimerTastenFensterPr();
int FlaggenFensterPr();
int AnzeigeFensterPr(int mode);
int SequenzAktionFensterPr();
int ReglerFensterAnordnenPr();
int FahrstrasseFensterPr();
int BlockFensterPr(int mode);
int BlockLokTextSendenPr(int mode);
int ObjektProtokollFensterPr();
int ObjektProtokollFensterSchliessenPr();
int UhrFensterPr();
int ClientListeFensterPr();
int HandreglerInfoFensterPr();
int BusListeFensterPr();
int BusMonitorFensterPr();
int BusMonitorWertZeichnenPr(int bus, int address, int value);
int AdressBeobachtungFensterPr();
int AdressBeobachtungSetzenPr(int mode);
int StellerFensterPr();
int StellerFensterSchliessenPr(int mode);
int SchnittstellenFensterPr(int owner);
int SchnittstellenTabelleLesenPr();
int EinstellungenUebernehmenPr(int mode);
// ---- keypad, speech
int TastaturHidSuchenPr();
int TastaturHidAuswertenPr(int64_t lParam);
int SprachausgabeThreadStartenPr();
int TastaturKommandoPr(int command);
int BusMonitorZelleAuffrischenPr();
// ---- interlocking: the chosen block in the block information window
int BlockInfoAnzeigenPr();

// ---- keypad state (the keypad's controller 1..10, 0 = none; its mode; found at start)
extern int8_t TastaturRegler;
extern int8_t TastaturAktiv;
extern int8_t TastaturVorhanden;
// ---- announcement request fields of the speech output (fields first, the request last)
extern std::atomic<int32_t> AnsageWert;
extern std::atomic<int8_t> AnsageArt;
extern std::atomic<int8_t> AnsageAnfrage;
// ---- the last failing bus write of the interface exchange (bus, address)
extern std::atomic<int32_t> BusFehlerBus;
extern std::atomic<int32_t> BusFehlerAdresse;

// ---- object protocol (window 66): the chosen object's kind and number taken over
int ObjektProtokollAuswahlPr();
// An arrow key (virtual-key code) while controller window `window` is the active window.
void controllerArrowKey(int window, int key);

// ---- settings window (window 13), object protocol, sequences, interlocking dialogs
int FarbeWaehlenPr(int gadget);
int EinstellungenSpinGrenzenPr(int gadget);
int KcuBusUmstellenPr(int gadget);
int SequenzAktionAendernPr(int flag);
int SequenzStartSchalterPr(int on);
int FahrstrassenListeFensterPr();
int BlockPaarDialogPr();
int ObjektProtokollLeerenPr();
int ObjektProtokollDateiPr();
// The kind and number texts of the object chosen last in window 66 (606 / 607).
std::string objectProtocolChosenText(int gadget);

// ---- model clock: its run switch
extern int8_t UhrLaeuft;
// ---- bus monitor: the bus it shows (0..8)
extern std::atomic<int8_t> busMonitorBus;
// ---- timetable protocol: the sequence it shows, the last action shown (0 = show the next
// again) and the number of sequences in use
extern std::atomic<int16_t> timetableProtocolSequence;
extern std::atomic<int16_t> timetableProtocolLastAction;
extern int16_t SequenzAnzahl;
// ---- server files offered for download: the entry chosen in window 51; the offered list
extern int32_t serverFileChoice;
void serverFileOfferClear();

// ---- what the shell reads of the controllers' own data
// Decoder kind of controller n's loco (0 = SX1 loco on the bus).
int controllerDecoderKind(int controller);
// Name of the loco controller n holds ("" when none).
std::string controllerLocoName(int controller);
// True while the controller windows are being created anew (their combos lose the focus then).
bool controllerWindowsRebuilding();
