#include "common/geometry.h"

#include <algorithm>
#include <vector>

#include "platform/files.h"
#include "platform/gui.h"
#include "platform/text.h"

FensterGeometrieDaten FensterGeometrieTabelle[kGeometryCount];
int64_t FensterTabelle[kWindowHandleCount];
int8_t FensterOffenTabelle[kWindowOpenFlagCount];
std::string defaultGeometryFileName = "RX_VELON_Default_V3.pref";

namespace {

struct BuiltInGeometry {
    int32_t x, y, w, h;
};

// Used when the default geometry file cannot be opened; windows 16 and up stay 0.
const BuiltInGeometry kBuiltInGeometry[16] = {
    {15, 15, 973, 709},   {152, 43, 592, 571},  {204, 228, 462, 597}, {197, 326, 701, 524},
    {426, 497, 648, 693}, {449, 79, 960, 469},  {303, 201, 499, 353}, {220, 283, 1053, 713},
    {0, 382, 580, 768},   {266, 149, 200, 200}, {150, 313, 898, 655}, {150, 150, 0, 0},
    {466, 100, 972, 486}, {283, 253, 739, 685}, {484, 547, 730, 719}, {0, 0, 250, 500},
};

}  // namespace

void FensterStandardLesenPr() {
    for (auto& g : FensterGeometrieTabelle) g.defX = g.defY = g.defWidth = g.defHeight = 0;

    std::vector<std::string> lines;
    if (plat::readLines(defaultGeometryFileName, lines) != plat::FileStatus::Ok) {
        for (int k = 0; k < 16; ++k) {
            FensterGeometrieTabelle[k].defX = kBuiltInGeometry[k].x;
            FensterGeometrieTabelle[k].defY = kBuiltInGeometry[k].y;
            FensterGeometrieTabelle[k].defWidth = kBuiltInGeometry[k].w;
            FensterGeometrieTabelle[k].defHeight = kBuiltInGeometry[k].h;
        }
        return;
    }
    // Line k holds window k; the table has no room beyond window 52.
    const size_t count = std::min(lines.size(), static_cast<size_t>(kGeometryCount));
    for (size_t k = 0; k < count; ++k) {
        const std::string& line = lines[k];
        int32_t field[4] = {0, 0, 0, 0};
        size_t pos = 0;
        for (int f = 0; f < 4; ++f) {
            size_t semi = line.find(';', pos);
            if (semi == std::string::npos) break;  // a field without its ';' (and all after it) reads 0
            int64_t v = plat::parseIntPrefix(line.substr(pos, semi - pos));
            field[f] = static_cast<int32_t>(std::clamp<int64_t>(v, -1000000, 1000000));
            pos = semi + 1;
        }
        FensterGeometrieDaten& g = FensterGeometrieTabelle[k];
        g.defX = field[0];
        g.defY = field[1];
        g.defWidth = std::max<int32_t>(field[2], 0);
        g.defHeight = std::max<int32_t>(field[3], 0);
    }
}

void moveOntoScreen(FensterGeometrieDaten& g, const ScreenMetrics& screen) {
    if (g.x >= screen.width) {
        if (screen.monitors < 2)
            g.x = screen.width - 30;
        else if (g.x > screen.virtualWidth)
            g.x = screen.virtualWidth - 30;
    }
    if (g.y >= screen.height) {
        if (screen.monitors < 2)
            g.y = screen.height - 30;
        else if (g.y > screen.virtualHeight)
            g.y = screen.virtualHeight - 30;
    }
    if (static_cast<int64_t>(g.x) + g.width <= 0 || g.y < 0) {
        g.x = 20;
        g.y = 50;
        g.width = kStandardPlaceWidth;
        g.height = kStandardPlaceHeight;
    }
}

WindowPlace keptOnScreen(WindowPlace place, int width, int height, int frameWidth, int frameHeight,
                         const ScreenMetrics& screen) {
    if (screen.monitors >= 2) return place;
    if (static_cast<int64_t>(place.y) + height + frameHeight > screen.height)
        place.y = std::max(0, screen.height - height - frameHeight);
    if (static_cast<int64_t>(place.x) + width + frameWidth > screen.width)
        place.x = std::max(0, screen.width - width - frameWidth);
    return place;
}

// ---- open windows ------------------------------------------------------------------------

int64_t storedWindowHandle(int window) {
    return 0x10000 + window;
}

int FensterNummerPr(int64_t handle) {
    static const int order[] = {0, 1, 2, 3, 4, 5, 8, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 24, 26};
    for (int w : order)
        if (FensterTabelle[w] == handle) return w;
    return 0;
}

namespace {
std::function<int(int64_t)> windowNumberLookup;
}  // namespace

void setWindowNumberLookup(std::function<int(int64_t handle)> lookup) {
    windowNumberLookup = std::move(lookup);
}

namespace {
void storeWindowPlace(int w) {
    if (w < 0 || w >= kGeometryCount || !plat::windowExists(w)) return;
    FensterGeometrieDaten& g = FensterGeometrieTabelle[w];
    // Whatever its state: a maximised or minimised window's place is stored as well (a place
    // off the screen is moved back onto it when the preferences are read).
    g.state = plat::windowState(w);
    g.x = plat::windowX(w);
    g.y = plat::windowY(w);
    g.width = plat::windowWidth(w);
    g.height = plat::windowHeight(w);
}
}  // namespace

int FensterPositionMerkenPr(int64_t handle) {
    storeWindowPlace(windowNumberLookup ? windowNumberLookup(handle) : FensterNummerPr(handle));
    return 0;
}

void storeOpenWindowPlaces() {
    for (int w = 1; w < kSavedGeometryCount; ++w)
        if (FensterTabelle[w] != 0) storeWindowPlace(w);
}

int FensterRahmenMerkenPr(int window) {
    if (window < 0 || window >= kGeometryCount || !plat::windowExists(window)) return 0;
    FensterGeometrieDaten& g = FensterGeometrieTabelle[window];
    g.frameLeft = plat::windowFrameLeft(window);
    g.frameTop = plat::windowFrameTop(window);
    g.frameRight = g.frameLeft;
    g.frameBottom = g.frameLeft;
    return 1;
}

void markWindowOpen(int window) {
    if (window >= 0 && window < kWindowHandleCount) FensterTabelle[window] = storedWindowHandle(window);
}

void markWindowClosed(int window) {
    if (window >= 0 && window < kWindowHandleCount) FensterTabelle[window] = 0;
}

namespace {
std::function<WindowPlace()> placeOfPlaceless;
}  // namespace

bool hasNoOwnPlace(const FensterGeometrieDaten& g) {
    return (g.x == 0 && g.y == 0) || hasStandardPlaceSize(g);
}

void setPlaceOfPlacelessWindows(std::function<WindowPlace()> place) {
    placeOfPlaceless = std::move(place);
}

WindowPlace storedOpeningPlace(int window) {
    if (window < 0 || window >= kGeometryCount) return {};
    const FensterGeometrieDaten& g = FensterGeometrieTabelle[window];
    if (hasNoOwnPlace(g) && placeOfPlaceless) return placeOfPlaceless();
    // A place made for a larger screen is moved back as far as the window fits with its frame
    // (the stored place is the frame's outer corner, the size the inner one); a window the user
    // left on this screen opens where it was.
    const int main = plat::mainWindow();
    if (main < 0 || main == window || !plat::windowExists(main) || g.width <= 0 || g.height <= 0)
        return {g.x, g.y};
    // Its frame as the main window's: the caption above, a border on each other side (a sizeable
    // window's wider grip at the bottom may stand below the screen's edge).
    const int border = plat::windowFrameLeft(main);
    return keptOnScreen({g.x, g.y}, g.width, g.height, 2 * border, plat::windowFrameCaption(main) + border,
                        screenMetrics());
}

bool openAtStoredPlace(int window, const std::string& title, int flags, int parent) {
    if (window < 0 || window >= kGeometryCount) return false;
    const FensterGeometrieDaten& g = FensterGeometrieTabelle[window];
    int w = g.width > 0 ? g.width : (g.defWidth > 0 ? g.defWidth : 400);
    int h = g.height > 0 ? g.height : (g.defHeight > 0 ? g.defHeight : 300);
    if (plat::ctrlKeyDown()) flags |= plat::WinScreenCentered;
    const WindowPlace place = storedOpeningPlace(window);
    if (!plat::openWindow(window, place.x, place.y, w, h, title, flags, parent)) return false;
    markWindowOpen(window);
    return true;
}
