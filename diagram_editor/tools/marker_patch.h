// The red-circle markers of the block labels and arrows with the picture patches they cover;
// apart from tools.h so that the tools that never mark do not parse the picture class.
#pragma once
#include <QImage>
#include <cstdint>
#include <vector>

// A red-circle marker: the 50 x 50 patch of the diagram picture it covers, whose top-left
// corner is (x - 25, y - 25), and the marked cell's position in its cell list.
struct MarkerDaten {
    QImage fleck;
    int32_t x = 0, y = 0;
    int32_t index = 0;
};
extern std::vector<MarkerDaten> BezeichnerMarkerListe;
extern std::vector<MarkerDaten> PfeilMarkerListe;

// Saves the patch of a marker (top-left corner x - 25, y - 25) into the list and draws red
// circles of radius r1..r2 around (cx, cy) on the picture.
void markerSetzen(std::vector<MarkerDaten>& liste, int x, int y, int index, int cx, int cy, int r1, int r2);
// Puts the saved patches back, last first, shows the picture and empties the list.
void markerEntfernen(std::vector<MarkerDaten>& liste);
