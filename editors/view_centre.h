// Centring an editor's scrolled drawing area on a point of the diagram.
#pragma once
#include <cstdint>

// The window whose client size centres the view and the scroll area that scrolls: the main
// window 0 and scroll area 2 of the track-diagram editor; the route editor sets its diagram
// window 60 and its scroll area at start.
extern int ansichtFenster;
extern int ansichtScrollGadget;

void AnsichtZentrierenPr(int32_t x, int32_t y);
