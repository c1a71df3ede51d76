// Window geometry and window bookkeeping: where each window was, the default places from
// the default geometry file, the handles of the open windows and the window-open flags.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "layout/services.h"

// One window's geometry. X and Y are the outer top-left corner, width and height the inner
// (client) size; state 0 normal, 16777216 maximised, 536870912 minimised.
struct FensterGeometrieDaten {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t defX = 0;
    int32_t defY = 0;
    int32_t defWidth = 0;
    int32_t defHeight = 0;
    int32_t frameLeft = 0;
    int32_t frameRight = 0;
    int32_t frameTop = 0;
    int32_t frameBottom = 0;
    int32_t state = 0;
};

constexpr int kGeometryCount = 53;  // windows 0..52; 0..51 are saved
constexpr int kSavedGeometryCount = 52;
constexpr int kWindowHandleCount = 73;       // window handles 0..72
constexpr int kWindowOpenFlagCount = 21;     // window-open flags 0..20
constexpr int kTimetableWindowOpenFlag = 1;  // set while the timetable window 7 is open
constexpr int kDisplayDialogOpenFlag = 13;   // set while the display dialog window 9 is open

constexpr int32_t kWindowStateNormal = 0;
constexpr int32_t kWindowStateMaximised = 16777216;
constexpr int32_t kWindowStateMinimised = 536870912;

extern FensterGeometrieDaten FensterGeometrieTabelle[kGeometryCount];
// Handle of each open window by window number (0 = not open).
extern int64_t FensterTabelle[kWindowHandleCount];
extern int8_t FensterOffenTabelle[kWindowOpenFlagCount];

// Default geometry file name (not in the preference form: line k is "X;Y;W;H;").
extern std::string defaultGeometryFileName;

// Reads the default geometry file into the default fields; the built-in table when the file
// cannot be opened. Lines beyond window 52 are skipped; negative sizes read as 0.
void FensterStandardLesenPr();

// The place a record without a usable one (never stored, or off the screen) is given when the
// shared file is read: 20, 50 at 1000 x 700. A fixed-size window, whose own size is never this,
// takes a record of this size as "no place of its own yet".
constexpr int kStandardPlaceWidth = 1000;
constexpr int kStandardPlaceHeight = 700;
inline bool hasStandardPlaceSize(const FensterGeometrieDaten& g) {
    return g.width == kStandardPlaceWidth && g.height == kStandardPlaceHeight;
}
// Moves one stored window back onto the screen (rules of the shared preference reader).
void moveOntoScreen(FensterGeometrieDaten& g, const ScreenMetrics& screen);

// ---- open windows (window thread) ----------------------------------------------------------

// The handle FensterTabelle keeps for open window `window` (never 0).
int64_t storedWindowHandle(int window);
// Window number of a handle, testing the windows with stored geometry; any other handle gives 0.
int FensterNummerPr(int64_t handle);
// A program whose windows have other numbers (the diagram editor) hands in its own lookup of
// a handle's window number, which FensterPositionMerkenPr then uses; empty: FensterNummerPr.
void setWindowNumberLookup(std::function<int(int64_t handle)> lookup);
// Stores the open window's outer X, Y, inner size and state into its geometry. Returns 0.
int FensterPositionMerkenPr(int64_t handle);
// Stores the place of every window marked open whose geometry the shared file keeps (1..51),
// as its close would: a window still open when the program ends comes back where it was left.
void storeOpenWindowPlaces();
// Frame sizes of the window into fields 9..12; returns 1, or 0 when it is no window.
int FensterRahmenMerkenPr(int window);
// Marks window `window` as open / closed in FensterTabelle.
void markWindowOpen(int window);
void markWindowClosed(int window);
// Where window `window` opens: its stored place, or where the program puts a window that has no
// place of its own yet (nothing stored, or the shared file's stand-in place), when it gave one.
struct WindowPlace {
    int x = 0, y = 0;
};
WindowPlace storedOpeningPlace(int window);
// The outer corner `place` of a window of inner size width x height moved back from the right and
// bottom edges of a single screen as far as it fits there with its frame (frameWidth: left and
// right borders; frameHeight: caption and bottom border).
WindowPlace keptOnScreen(WindowPlace place, int width, int height, int frameWidth, int frameHeight,
                         const ScreenMetrics& screen);
bool hasNoOwnPlace(const FensterGeometrieDaten& g);
void setPlaceOfPlacelessWindows(std::function<WindowPlace()> place);
// Opens window `window` at its opening place (centred while Ctrl is held). False when it fails.
bool openAtStoredPlace(int window, const std::string& title, int flags, int parent);
