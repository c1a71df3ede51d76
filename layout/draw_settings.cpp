/*
 * Defines the drawing settings, constant-initialised so that initialisers in other files already
 * see the factory values, and resets them from the same key list.
 */
#include "layout/draw_settings.h"

namespace {

constexpr std::array<int32_t, kColourTableSize> factoryColours() {
    // Zeroes entries 15..20, which no key names.
    std::array<int32_t, kColourTableSize> table{};
    for (const DiagramColourKey& c : kDiagramColourKeys) table[c.colour] = c.factory;
    return table;
}

}  // namespace

std::array<int32_t, kColourTableSize> FarbTabelle = factoryColours();
int8_t BlockDicke = kFactoryBlockWidth;
int8_t BlockWDicke = kFactoryTurnoutWidth;
int8_t WeicheRMAus = 0;
int8_t WeicheDrehen = 0;
int32_t TextFarbe = 0;

void drawSettingsDefaults() {
    // Writes by position, not list order: the fifth key goes to entry 7. Entries 15..20 keep their
    // values.
    for (const DiagramColourKey& c : kDiagramColourKeys) FarbTabelle[c.colour] = c.factory;
    BlockDicke = kFactoryBlockWidth;
    BlockWDicke = kFactoryTurnoutWidth;
    WeicheRMAus = 0;
    WeicheDrehen = 0;
    TextFarbe = 0;
}
