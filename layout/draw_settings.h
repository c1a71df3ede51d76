// What the diagram drawers read of the shared settings: the colour table of group "Farben",
// the line widths of group "Block", the turnout switches of group "Weiche" and the colour of
// group "Text". The preference reader of the programs fills these; layout/ only reads them.
//
// They are defined here, in the library every program links, with the factory defaults, so
// that a program or test without the preference reader draws in the defaults.
#pragma once
#include <cstdint>

// Entries 0..14 are the keys of group "Farben" (0x00BBGGRR); the table has room for 21.
extern int32_t FarbTabelle[21];
extern int8_t BlockDicke;    // [Block] "Dicke": block line width
extern int8_t BlockWDicke;   // [Block] "WDicke": turnout line width
extern int8_t WeicheRMAus;   // [Weiche] "RMAus": 1 = turnout feedback ignored
extern int8_t WeicheDrehen;  // [Weiche] "Drehen": 1 = every turnout bit reversed
extern int32_t TextFarbe;    // [Text] "Farbe"

// Positions in FarbTabelle.
enum DiagramColour : int {
    ColBackground = 0,      // "Hintergrund"
    ColBlockFree = 1,       // "BlockFrei"
    ColBlockRequested = 2,  // "BlockAngef"
    ColBlockOccupied = 3,   // "BlockBel"
    ColTurnout = 4,         // "Weiche"
    ColTurnoutMoving = 5,   // "WeicheSchalt"
    ColSeparation = 6,      // "Trenn"
    ColBlockNoAddress = 7,  // "BlockOAdr"
    ColPlate = 8,           // "Bezeichner"
    ColPlateDrm = 9,        // "BezeichnerDRM"
    ColPlateText = 10,      // "BezSchrift"
    ColDisplayBack = 11,    // "VAHintergrund"
    ColDisplayText = 12,    // "VAText"
    ColDisplayLabel = 13,   // "VABezeichner"
    ColTurntable = 14,      // "Drehscheibe"
};

// The factory defaults of the values above (the definitions start with them; tests reset to
// them).
void drawSettingsDefaults();

// Colour of table entry `i` as a 24-bit value.
inline uint32_t diagramColour(int i) {
    return static_cast<uint32_t>(FarbTabelle[i]) & 0xFFFFFFu;
}
