// Procedures of other parts of the control desk that the shell calls: windows, the drawing of
// the whole diagram, loco control and the timetable. shell_calls_ahead.cpp gives each its
// least behaviour as a weak definition, which the real one replaces at link time.
#pragma once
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
