// The speed-measurement settings window.
#pragma once

int GeschwindigkeitMessenFensterPr();
// The window's texts, when open, in the current language (a language switch).
void setSpeedMeasurementTexts();
