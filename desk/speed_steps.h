// Speed steps of the decoder kinds and the scale speeds of the speedometer.
#pragma once

int TachoSkalaBerechnenPr();
