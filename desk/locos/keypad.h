// The keypad that drives the desk blind, its state, and the arrow-key hook.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

int TastaturHidSuchenPr();
// One WM_INPUT event: lParam names the report the reading thread handed over.
int TastaturHidAuswertenPr(int64_t lParam);
int TastaturKommandoPr(int command);
// The hook's procedure: code 0, wParam 256 / 260 (key down), lParam the virtual-key code.
// Returns 1 for a key it takes, else 0 (the key goes on).
int TastaturHookPr(int code, int64_t wParam, int64_t lParam);
// Hands one report (byte 0 the report id, 0 without) to the window thread as WM_INPUT; the
// reading thread calls it, and tests inject reports through it.
void keypadReport(const std::vector<uint8_t>& report);
// The command a report stands for, 0 for none (a release, or no row matches).
int keypadCommandOfReport(const std::vector<uint8_t>& report);

// The keypad's controller 1..10 (0 = none), whether one was ever chosen, and whether a keypad
// was found at start. Life: a new run; the keypad's keys change them. The controller, the
// chosen flag and the Shift key are changed on the window thread and read by the worker too
// (a turnout command's override, a controller's loco assignment): atomics.
extern std::atomic<int8_t> TastaturRegler;
extern std::atomic<int8_t> TastaturAktiv;
extern int8_t TastaturVorhanden;
extern std::atomic<int8_t> TastaturShift;
extern int8_t TastaturFunktionsbereich;
extern int16_t TastaturWeichenbereich;
extern int16_t TastaturSignalbereich;
// Wider than the other ranges: it goes up to 950.
extern int16_t TastaturTasterbereich;
extern int8_t TastaturLokMenueOffen;
extern int32_t TastaturGeraetAnzahl;
// Puts the keypad's state back to its start values (a new run; tests).
void resetKeypad();
