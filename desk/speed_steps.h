// Speed steps of the decoder kinds and the scale speeds of the speedometer.
#pragma once

int TachoSkalaBerechnenPr();
// The speed step of the current loco of LokListe for `kmh`, by its speed-table row.
int FahrstufeVonGeschwindigkeitPr(float kmh, int row);

int TachoZeichnenPr(int controller, int gadget, int flag);
