// The editor's view services beside those the frame calls (calls_ahead.h).
#pragma once
#include <cstdint>

// 1 when the shape (client coordinates of window 0) stays inside the visible part, or forced.
int RechteckImBildPr(int32_t x, int32_t y, int32_t w, int32_t h, int8_t erzwingen);
// Confines the pointer to the main window's drawing part; the tools release it themselves.
void MausEinfangenPr();
