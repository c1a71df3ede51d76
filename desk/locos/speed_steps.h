// Speed steps of the decoder kinds and the scale speeds of the speedometer (the tacho).
#pragma once
#include <cstdint>

// Returned by GeschwindigkeitVonFahrstufePr for a step beyond the decoder system's steps.
constexpr double kStepOutOfRange = 10000.1;

// km/h of step `step` of decoder system `system` for controller n's loco.
double GeschwindigkeitVonFahrstufePr(int system, int step, int controller);
// The step of the current LokListe element (foundLocoIndex) that reaches `kmh`, with its
// speed points in row `row`.
int8_t FahrstufeVonGeschwindigkeitPr(float kmh, int row);
int TachoSkalaBerechnenPr();
// Redraws image 183 + n from the background of the controller's decoder system; with `update`
// gadget G + 33 shows it.
int TachoZeichnenPr(int controller, int gadgetBase, int update);
// The step a click on scale point k chooses for decoder system `system`.
int tachoPointStep(int system, int k);
// The scale point hit by a click at (x, y) in tacho coordinates, -1 when none.
int tachoPointAt(int x, int y);
// End point of the needle for `step` at `degreesPerStep`.
void tachoNeedleEnd(int step, float degreesPerStep, int& x, int& y);
// The keyboard step and the highest step of a decoder system.
int keyboardStep(int system);
int highestStep(int system);
// Draws the tacho backgrounds (images 179..182) and the tacho font; the start-up calls it.
void createTachoPictures();
