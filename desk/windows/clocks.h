// The clock windows (24 the small clock, 26 the large digital clock, 27 the station clock), their
// faces and seven-segment panels, and the worker's clock step that keeps the model time.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image.h"

// Opens the clock window, or closes it when it is open.
int UhrFensterPr();
// The clock windows' titles and captions, when open, in the current language (a language
// switch, window thread).
void setClocksTexts();
// The clocks drawn now, their dates naming the weekday in the current language (the worker,
// after a language switch: it alone draws the clocks in operation).
void drawClocksNow();
// Language text: what the small clock's time line says while the user holds the model clock.
constexpr int kModelClockStoppedText = 374;
// Shown flags of windows 26 and 27.
extern std::atomic<int8_t> grosseUhrGezeigt, bahnhofsUhrGezeigt;
// Creates window 26 once (hidden), or stores its geometry when it exists.
int GrosseUhrFensterPr();
// Creates window 27 once, hidden.
int BahnhofsUhrFensterPr();
// Adds a seven-segment panel with its image and image gadget in the current gadget list; returns
// the panel's index.
int SiebenSegmentFeldAnlegenPr(int x, int y, int width, int height, plat::Colour outline, plat::Colour lit,
                               plat::Colour background);
int SiebenSegmentZifferPr(int panel, int digit);
int UhrZifferblattPr();
// The German name of today's weekday.
std::string WochentagPr();
double CosinusGradPr(double degrees);
double SinusGradPr(double degrees);
int MsZaehlerStartenPr();
int32_t MsZaehlerLesenPr();
// Steps 2 and 3 of the worker cycle: the model time, and the clocks every 500 ms.
int UhrSchrittPr();

// The model clock runs.
// Life: a new run (the model clock itself, Modelluhr, also from the operating-state files); the
// clock window and its picture start and stop it.
extern std::atomic<int8_t> UhrLaeuft;

struct SiebenSegmentDaten {
    int32_t x = 0, y = 0, breite = 0, hoehe = 0;
    int32_t bild = 0, gadget = 0;
    int32_t ziffer = -1;
    int32_t punkt = 0;
    plat::Colour rand = 0, leucht = 0, hintergrund = 0;
};
extern std::vector<SiebenSegmentDaten> SiebenSegmentListe;

// Images and gadgets of the clocks (the pictures are drawn by the program).
constexpr int kUhrZifferblattBild = 311;      // the clean face of window 24
constexpr int kUhrLeinwandBild = 312;         // face with hands, shown in gadget 635
constexpr int kBahnhofsUhrFaceBild = 314;     // the station clock's clean face
constexpr int kBahnhofsUhrLeinwand = 315;     // with hands, shown in gadget 668
constexpr int kSiebenSegmentBildBasis = 320;  // + panel index
constexpr int kSiebenSegmentGadgetBasis = 5100;
constexpr int kUhrDatumText = 636;
constexpr int kGrosseUhrDatum = 432;
constexpr int kBahnhofsUhrBild = 668;
// The last status text of the real-time update (status-bar field 5).
std::string clockStatusText();
