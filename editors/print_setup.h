// The editors' printer set-up: a job after the printer dialog, the measured page, and the
// conversions from millimetres and centimetres to printer pixels.
#pragma once
#include <string>

struct DruckSeiteRecord {
    float breiteMm = 0;  // printable width and height in millimetres
    float hoeheMm = 0;
    float pixelProMmX = 0;  // printable pixels per millimetre across and down
    float pixelProMmY = 0;
    int breitePixel = 0;  // printable width and height in printer pixels
    int hoehePixel = 0;
};
extern DruckSeiteRecord DruckSeiteDaten;

// Shows the printer dialog and starts the job `jobTitel` with drawing on its first page:
// 1 when printing has begun, 0 when the dialog was cancelled or the job could not start.
int DruckerEinrichtenPr(const std::string& jobTitel);
int DruckMmXPr(float mm);
int DruckMmYPr(float mm);
// Centimetres on a portrait page: the printable width over 29.7 resp. 21.0 cm, rounded.
int DruckMassPr(float cm);
int DruckMassHochPr(float cm);
// Ends drawing and the job, which sends the last page; false when the job could not be
// completed.
bool DruckAuftragBeendenPr();
