// What the tools of turnouts, signals, push-buttons, LEDs, displays, turntables and barriers
// share beyond the common mechanics: their defaults for new objects and their own helpers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "diagram_editor/tools/tools.h"

// Mechanics the kinds use (defined with the other common mechanics).
extern int32_t WeicheZelleAktuell;
extern int32_t SignalZelleAktuell;
extern int32_t TasterZelleAktuell;
extern int32_t LedZelleAktuell;
extern int32_t WeicheAbschnitt;
extern int32_t SignalAbschnitt;
extern int32_t TasterZelleNr;
extern int32_t LedZelleNr;
extern int32_t MarkierteWeiche;
extern int32_t MarkiertesSignal;
int WeicheAnklickenPr(const std::string& prompt);
int SignalAnklickenPr(const std::string& prompt);
int WeicheBezeichnerAnklickenPr(const std::string& prompt);
int SignalBezeichnerAnklickenPr(const std::string& prompt);
void WeicheBezeichnerVerschiebenPr(const std::string& text);
void WeicheZellenSortierenPr();
void SignalZellenSortierenPr();
bool toolWaitEvent();
int toolMouseX();
int toolMouseY();
void hidePointer(bool hidden);
void confinePointer(bool on);

// ---- turnouts (turnout_tools.cpp) -------------------------------------------------------------
// Bus, drive kind and inversion of the last new turnout, offered to the next one.
extern int8_t NeueWeicheBus;
extern int8_t NeueWeicheAntrieb;
extern int8_t NeueWeicheInvertiert;
// The block the cell being placed lies on.
extern int32_t WeichePlatzierBlock;
int WeicheUebernehmenPr(int32_t geoeffnet);
void WeicheVerschiebenPr(int32_t weiche);
// The symbol code the turnout search finds at grid cell (c, r), 0 for none.
int weichenSuchMuster(int c, int r);

// ---- signals (signal_tools.cpp) ---------------------------------------------------------------
// The two drawing variants of the chosen palette code (the direction is SignalRichtung).
extern uint8_t SignalLangerKoerper;
extern uint8_t SignalZweiteVariante;
void SignalSymbolCodeSetzenPr(int typ);
int SignalUebernehmenPr(int32_t geoeffnet);
void SignalVerschiebenPr(int32_t signal);
