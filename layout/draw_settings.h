// What the diagram drawers read of the shared settings: the colour table of group "Farben",
// the line widths of group "Block", the turnout switches of group "Weiche" and the colour of
// group "Text". The preference reader of the programs fills these; layout/ only reads them.
//
// They are defined here, in the library every program links, with the factory defaults, so
// that a program or test without the preference reader draws in the defaults.
#pragma once
#include <array>
#include <cstdint>

// Entries 0..14 are the keys of group "Farben" (0x00BBGGRR); the table has room for 21.
constexpr int kColourTableSize = 21;
constexpr int kDiagramColourCount = 15;
extern std::array<int32_t, kColourTableSize> FarbTabelle;

constexpr int8_t kFactoryBlockWidth = 7;
constexpr int8_t kFactoryTurnoutWidth = kFactoryBlockWidth - 2;
extern int8_t BlockDicke;    // [Block] "Dicke": block line width
extern int8_t BlockWDicke;   // [Block] "WDicke": turnout line width
extern int8_t WeicheRMAus;   // [Weiche] "RMAus": 1 = turnout feedback ignored
extern int8_t WeicheDrehen;  // [Weiche] "Drehen": 1 = every turnout bit reversed
extern int32_t TextFarbe;    // [Text] "Farbe"

// Positions in FarbTabelle.
enum DiagramColour : int {
    ColBackground = 0,
    ColBlockFree = 1,
    ColBlockRequested = 2,
    ColBlockOccupied = 3,
    ColTurnout = 4,
    ColTurnoutMoving = 5,
    ColSeparation = 6,
    ColBlockNoAddress = 7,
    ColPlate = 8,
    ColPlateDrm = 9,
    ColPlateText = 10,
    ColDisplayBack = 11,
    ColDisplayText = 12,
    ColDisplayLabel = 13,
    ColTurntable = 14,
};

// The keys of group "Farben" in the order the shared preferences write them, each with its
// position in FarbTabelle and its factory default.
struct DiagramColourKey {
    const char* key;
    DiagramColour colour;
    int32_t factory;
};
inline constexpr DiagramColourKey kDiagramColourKeys[kDiagramColourCount] = {
    {"Hintergrund", ColBackground, 0xC0C0C0},     {"BlockFrei", ColBlockFree, 0x000000},
    {"BlockAngef", ColBlockRequested, 0xEE0000},  {"BlockBel", ColBlockOccupied, 0x0000FF},
    {"BlockOAdr", ColBlockNoAddress, 0x909090},   {"Weiche", ColTurnout, 0x00FFFF},
    {"WeicheSchalt", ColTurnoutMoving, 0xE7FFCE}, {"Trenn", ColSeparation, 0xFFFF80},
    {"Bezeichner", ColPlate, 0xDCFFFF},           {"BezeichnerDRM", ColPlateDrm, 0xFFFBBB},
    {"BezSchrift", ColPlateText, 0x0000FF},       {"VAHintergrund", ColDisplayBack, 0xC0C0C0},
    {"VAText", ColDisplayText, 0x000000},         {"VABezeichner", ColDisplayLabel, 0x000000},
    {"Drehscheibe", ColTurntable, 0x909090},
};

// The factory defaults of the values above (the definitions start with them; tests reset to
// them).
void drawSettingsDefaults();

// Colour of table entry `i` as a 24-bit value.
inline uint32_t diagramColour(int i) {
    return static_cast<uint32_t>(FarbTabelle[i]) & 0xFFFFFFu;
}
