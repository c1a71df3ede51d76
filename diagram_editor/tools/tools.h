// The object tools of the editor: placing, editing and deleting every kind of object, as the
// frame, the menu dispatch and the view call them.
#pragma once
#include <cstdint>

// ---- blocks, turnouts, signals, push buttons, LEDs (track_tools.cpp) -------------------------
int WeichePlatzierenPr(int32_t x, int32_t y);
int SignalPlatzierenPr(int32_t x, int32_t y);
int TasterPlatzierenPr(int32_t x, int32_t y);
int LedPlatzierenPr(int32_t x, int32_t y);
int BlockEigenschaftenPr(int32_t block);
// Waits for a click on block track: the block, 0 when cancelled (segment in MausTreffer).
int32_t BlockAnklickenPr();
void BlockMarkenZellenAufbauenPr();
void BlockEntfernenPr(int32_t block, int8_t segmente, int8_t a, int8_t weichen, int8_t signale, int8_t taster,
                      int8_t leds, int8_t b);
void BlockVerschiebenPr(int8_t pick, int8_t ganz);
void BlockKopierenPr(int8_t pick, int8_t ganz);
void BlockLoeschenPr(int8_t pick);
void BlockDurchgehenPr();
void BlockBezeichnerPlatzierenPr(int32_t a, int32_t b, int32_t block);
void BlockBezeichnerLoeschenPr(int8_t pick);
void BlockPfeilPlatzierenPr(int32_t a, int32_t b, int32_t block);
void WeicheBefehlPr(int8_t pick, int32_t aktion, int32_t nummer);
void SignalBefehlPr(int32_t aktion, int32_t nummer);
void TasterBefehlPr(int32_t aktion, int32_t nummer);
void LedBefehlPr(int32_t aktion, int32_t nummer);
void WeichenSuchenPr();
void WeichenDurchgehenPr();
void SignalDurchgehenPr();
void TasterDurchgehenPr();
void LedDurchgehenPr();
void WeichenEigenschaftenReihumPr();
int WeicheEigenschaftenPr(int32_t weiche, int8_t flag);
int SignalEigenschaftenPr(int32_t signal, int8_t flag);
int TasterEigenschaftenPr(int32_t taster, int8_t flag, int8_t c);
int LedEigenschaftenPr(int32_t led, int8_t flag);
void SignalBezeichnerVerschiebenPr(int32_t signal);
void TasterBezeichnerVerschiebenPr(int32_t taster);
void LedBezeichnerVerschiebenPr(int32_t led);
int WeicheHatZellePr(int32_t n);
int SignalHatZellePr(int32_t n);
int TasterHatZellePr(int32_t n);
int LedHatZellePr(int32_t n);
void WeicheMarkierenPr(int32_t n);
void SignalMarkierenPr(int32_t n);
void TasterMarkierenPr(int32_t n);
void LedMarkierenPr(int32_t n);
int SignalSymbolAuswertenPr();
void SignalVorschauZeichnenPr(int32_t x, int32_t y);

// ---- the block tool's rubber band (block_rubber_band.cpp) -------------------------------------
// Direction of (x, y) from the open segment's start: 1 horizontal (also the start itself),
// 2 vertical, 3 diagonal right-below or left-above, 4 diagonal right-above or left-below, 0 none.
int GummibandRichtungPr(int32_t x, int32_t y);
// Drops the open segment and redraws the diagram.
void GummibandZuruecknehmenPr();

// ---- texts, symbols, displays, turntables, barriers (decor_tools.cpp) ------------------------
void TextSchriftSetzenPr(int32_t x, int32_t y, int8_t neu);
void TextPlatzierenPr(int32_t text);
void TextLoeschenPr(int32_t text);
void TextKopierenPr(int32_t text);
void TextSchriftWaehlenPr(int32_t was, int32_t gewaehlt, int32_t text);
void TextVorlageUebernehmenPr();
void SymbolNeuPr(int32_t form);
void SymbolBearbeitenPr(int8_t treffer, int8_t b);
void SymbolLoeschenPr(int8_t treffer);
void SymbolKopierenPr(int8_t treffer);
void SymbolFarbeWaehlenPr(int8_t treffer, int8_t b);
void SymbolAuswaehlenPr();
int VAnzeigePlatzierenPr(int32_t anzeige, int8_t flag);
int VAnzeigeEigenschaftenPr(int32_t anzeige, int8_t flag);
void VAnzeigeBezeichnerVerschiebenPr(int32_t anzeige);
void VAnzeigeBezeichnerLoeschenPr(int32_t anzeige);
void VAnzeigeBezeichnerPlatzierenPr(int32_t anzeige);
void VAnzeigeLoeschenPr(int32_t anzeige);
void VAnzeigeZelleKopierenPr(int32_t anzeige);
int DrehscheibePlatzierenPr(int32_t drehscheibe, int8_t flag);
int DrehscheibeEigenschaftenPr(int32_t drehscheibe, int8_t flag);
void DrehscheibeLoeschenPr(int32_t drehscheibe);
void DrehscheibeBezeichnerVerschiebenPr(int32_t drehscheibe);
void DrehscheibeBezeichnerLoeschenPr(int32_t drehscheibe);
void DrehscheibeBezeichnerPlatzierenPr(int32_t drehscheibe);
int SchrankePlatzierenPr(int8_t flag);
int SchrankeEigenschaftenPr(int32_t schranke, int8_t flag);
void SchrankeLoeschenPr(int32_t schranke);
void SchrankeEigenschaftenAufrufenPr();
void SchrankeTasterEigenschaftenPr(int32_t schranke);
void SchrankeTasterVerschiebenPr(int32_t schranke);
void SchrankeTasterLoeschenPr(int32_t schranke);
void SchrankeTasterPlatzierenPr(int32_t schranke);
