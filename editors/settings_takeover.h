// Taking the settings window's values over, as the diagram editor and the launcher do it: the
// values are checked first and nothing is stored while one is refused, so the shared
// preference file never gets a value the control desk's window would refuse.
#pragma once
#include <cstdint>

enum class TakeOverVariant {
    Editor,    // redraws the diagram and puts the focus on a refused field
    Launcher,  // returns the result code to its caller, no redraw; cancel only closes
};
// Result codes.
constexpr int kTakeOverDone = 10;
constexpr int kTakeOverStartPage = 1;
constexpr int kTakeOverSignalTime = 4;

// take 1: check and take the values (the window stays open); 0: close the window.
// Returns the result code for the launcher; for the editor 0 once the values are taken, else
// the code of the warning that refused them (nothing taken, so nothing is to be written).
int EinstellungenUebernehmenVariantePr(int8_t take, TakeOverVariant variant);
