// What the tools of turnouts, signals, push-buttons, LEDs, displays, turntables and barriers
// share beyond the common mechanics: their defaults for new objects and their own helpers.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "diagram_editor/tools/tools.h"
#include "layout/tables.h"

// ---- turnouts (turnout_tools.cpp) -------------------------------------------------------------
// Drive kind and inversion of the last new turnout, offered to the next one; its bus is the
// layout's (letzterBus.weiche), which reading a diagram sets as well.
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

// ---- push-buttons (button_tools.cpp) ----------------------------------------------------------
// Colours of the next new cell and the bus of the last new push-button.
extern int32_t TasterFarbeAus;
extern int32_t TasterFarbeEin;
extern int8_t TasterLetzterBus;
// The barrier element whose switch the push-button dialog edits (list position, -1 none).
extern int32_t SchrankeAktuellesElement;
int TasterAnklickenPr(const std::string& prompt);
int TasterBezeichnerAnklickenPr(const std::string& prompt);
void TasterZelleGitterLoeschenPr(int32_t taster);
void TasterZelleVerschiebenPr(int32_t taster);
int TasterUebernehmenPr(int32_t alt, int8_t schranke);
bool TasterMusterPruefenPr(const std::string& text, int welches);
void TasterFarbfeldAusPr(int32_t aus, int32_t ein, int32_t taster);
void TasterFarbfeldEinPr(int32_t aus, int32_t ein, int32_t taster);

// ---- LEDs (led_tools.cpp) ---------------------------------------------------------------------
extern int32_t LedFarbeAus;
extern int32_t LedFarbeEin;
extern int8_t LedLetzterBus;
int LedAnklickenPr(const std::string& prompt);
int LedBezeichnerAnklickenPr(const std::string& prompt);
void LedZelleGitterLoeschenPr(int32_t led);
void LedZelleVerschiebenPr();
int LedUebernehmenPr(int32_t alt);
void LedFarbfeldAusPr(int32_t aus, int32_t ein);
void LedFarbfeldEinPr(int32_t aus, int32_t ein);

// ---- displays (display_tools.cpp) -------------------------------------------------------------
extern int32_t VAnzeigeZelleAktuell;
int VAnzeigeAnklickenPr(const std::string& prompt);
int VAnzeigeBezeichnerAnklickenPr(const std::string& prompt);
void VAnzeigeVorschauZeichnenPr(int32_t x, int32_t y);
void displayCountsFromCells();

// ---- turntables (turntable_tools.cpp) ---------------------------------------------------------
// The colour the dialog offers and takes for the next turntable.
extern int32_t DrehscheibeFarbe;
int DrehscheibeAnklickenPr(const std::string& prompt);
int DrehscheibeBezeichnerAnklickenPr(const std::string& prompt);
void DrehscheibeVorschauZeichnenPr(int32_t x, int32_t y, int32_t drehscheibe);

// ---- barriers (barrier_tools.cpp) -------------------------------------------------------------
int SchrankeAnklickenPr();
void SchrankeZellenSortierenPr();
int SchrankeTasterNeuPr(int32_t schranke);
// A key's effect on the working values of a barrier element being placed.
void barrierKey(int vk, BarrierCell& w);
