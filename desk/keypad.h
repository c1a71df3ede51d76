// The keypad that drives the desk blind, and its state.
#pragma once
#include <cstdint>

int TastaturHidSuchenPr();
int TastaturHidAuswertenPr(int64_t lParam);
int TastaturKommandoPr(int command);
// The keypad's controller 1..10 (0 = none), its mode, and whether one was found at start.
extern int8_t TastaturRegler;
extern int8_t TastaturAktiv;
extern int8_t TastaturVorhanden;
