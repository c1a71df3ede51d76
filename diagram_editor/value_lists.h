// The value lists of the property dialogs' combo boxes and the address check that a dialog
// runs before it takes an address.
#pragma once
#include <cstdint>

// Empties combo `gadget` and fills it with its items in ascending order; the object number
// combos (655, 694, 734, 782, 792, 797) list `current` (when 1 or more) and every free number,
// and show the first free number in their edit field.
void AuswahlListeFuellenPr(int16_t gadget, int16_t current);
// 1 when the address may be used: no address, nothing registered there, or (without force,
// and not a block) the user accepts sharing it; 0 when refused.
int AdresseBelegtPruefenPr(uint8_t bus, int16_t address, uint8_t bit, uint8_t force);
