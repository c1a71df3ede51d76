// Where the diagram window and the route window open: at the places the user left them, kept in
// the route editor's own preference file; the first time, the diagram window where the
// track-diagram editor's window stands and the route window beside it.
#include <algorithm>

#include "common/geometry.h"
#include "common/preferences.h"
#include "layout/services.h"
#include "platform/gui.h"
#include "route_editor/route_editor.h"

FensterGeometrieDaten diagramWindowPlace;
FensterGeometrieDaten routeWindowPlace;
bool windowPlacesKept = false;

namespace {

// The screen the places were left on: on the same screen they come back as they were, also a
// window reaching a little beyond its edge; only a place left on another screen is moved onto
// this one.
int keptScreenWidth = 0, keptScreenHeight = 0;

bool sameScreenAsKept() {
    const ScreenMetrics screen = screenMetrics();
    return keptScreenWidth > 0 && keptScreenWidth == screen.width && keptScreenHeight == screen.height;
}

constexpr const char* kGroup = "WinPos";
// Narrower than this the diagram window shows too little of the diagram to pick from: the
// route window then keeps to the screen's edge over it.
constexpr int kMinDiagramWidth = 320;
// A frame not known yet (the window manager frames a window when it is first shown).
constexpr int kCommonFrame = 8;

std::string key(int window, const char* field) {
    return "WPos" + std::to_string(window) + field;
}

int frameOf(int window) {
    return std::max(plat::windowFrameLeft(window), kCommonFrame);
}

// A place left on another screen is brought onto this one, the whole window with its frame: a
// place made for a larger screen would leave part of the window, and its buttons, out of reach.
void bringOntoThisScreen(FensterGeometrieDaten& g, int window) {
    const ScreenMetrics screen = screenMetrics();
    moveOntoScreen(g, screen);
    const int border = frameOf(window);
    const int caption = std::max(plat::windowFrameCaption(window), 3 * kCommonFrame);
    const WindowPlace place =
        keptOnScreen({g.x, g.y}, g.width, g.height, 2 * border, caption + border, screen);
    g.x = place.x;
    g.y = place.y;
}

// Outer width of a window from its inner width.
int outerWidth(int window) {
    return plat::windowWidth(window) + 2 * frameOf(window);
}

// The first opening: the route window right of the diagram window, else left of it, where the
// screen has room. Without room the diagram window gives up width, so that the route window
// beside it at the screen's edge hides none of the diagram it shows.
void placeSideBySide() {
    const int sw = plat::screenWidth();
    const int breite = outerWidth(kFahrstrasseFenster);
    int links = plat::windowX(kDiagrammFenster);
    const int y = std::max(0, plat::windowY(kDiagrammFenster));
    const int rechts = links + outerWidth(kDiagrammFenster);
    if (rechts + breite <= sw) {
        plat::moveWindow(kFahrstrasseFenster, rechts, y);
        return;
    }
    if (links - breite >= 0) {
        plat::moveWindow(kFahrstrasseFenster, links - breite, y);
        return;
    }
    const int routeX = std::max(0, sw - breite);
    int width = routeX - links - 2 * frameOf(kDiagrammFenster);
    if (width < kMinDiagramWidth) {
        links = 0;
        width = routeX - 2 * frameOf(kDiagrammFenster);
    }
    if (width >= kMinDiagramWidth) {
        plat::moveWindow(kDiagrammFenster, links, plat::windowY(kDiagrammFenster));
        plat::resizeWindow(kDiagrammFenster, std::min(width, plat::windowWidth(kDiagrammFenster)), -1);
    }
    plat::moveWindow(kFahrstrasseFenster, routeX, y);
}

}  // namespace

void readWindowPlaces(prefs::Reader& r) {
    windowPlacesKept = false;
    diagramWindowPlace = {};
    routeWindowPlace = {};
    keptScreenWidth = keptScreenHeight = 0;
    if (!r.selectGroup(kGroup)) return;
    diagramWindowPlace.x = r.readI32(key(kDiagrammFenster, "X"), 0);
    diagramWindowPlace.y = r.readI32(key(kDiagrammFenster, "Y"), 0);
    diagramWindowPlace.width = r.readI32(key(kDiagrammFenster, "B"), 0);
    diagramWindowPlace.height = r.readI32(key(kDiagrammFenster, "H"), 0);
    diagramWindowPlace.state = r.readI32(key(kDiagrammFenster, "M"), 0);
    routeWindowPlace.x = r.readI32(key(kFahrstrasseFenster, "X"), 0);
    routeWindowPlace.y = r.readI32(key(kFahrstrasseFenster, "Y"), 0);
    keptScreenWidth = r.readI32("WPosScreenB", 0);
    keptScreenHeight = r.readI32("WPosScreenH", 0);
    windowPlacesKept = diagramWindowPlace.width > 0 && diagramWindowPlace.height > 0;
}

void writeWindowPlaces(prefs::Writer& w) {
    // A window minimised or gone keeps the place it had when it was read.
    const auto take = [](int window, FensterGeometrieDaten& g, bool withSize) {
        if (!plat::windowExists(window) || plat::windowState(window) == plat::WindowStateMinimized) return;
        g.x = plat::windowX(window);
        g.y = plat::windowY(window);
        g.state = plat::windowState(window);
        if (!withSize) return;
        g.width = plat::windowWidth(window);
        g.height = plat::windowHeight(window);
    };
    take(kDiagrammFenster, diagramWindowPlace, true);
    take(kFahrstrasseFenster, routeWindowPlace, false);
    if (diagramWindowPlace.width <= 0 || diagramWindowPlace.height <= 0) return;
    w.group(kGroup);
    w.key(key(kDiagrammFenster, "X"), diagramWindowPlace.x);
    w.key(key(kDiagrammFenster, "Y"), diagramWindowPlace.y);
    w.key(key(kDiagrammFenster, "B"), diagramWindowPlace.width);
    w.key(key(kDiagrammFenster, "H"), diagramWindowPlace.height);
    w.key(key(kDiagrammFenster, "M"),
          diagramWindowPlace.state == plat::WindowStateMaximized ? plat::WindowStateMaximized : 0);
    w.key(key(kFahrstrasseFenster, "X"), routeWindowPlace.x);
    w.key(key(kFahrstrasseFenster, "Y"), routeWindowPlace.y);
    const ScreenMetrics screen = screenMetrics();
    w.key("WPosScreenB", screen.width);
    w.key("WPosScreenH", screen.height);
}

FensterGeometrieDaten diagramWindowOpening() {
    FensterGeometrieDaten g = windowPlacesKept ? diagramWindowPlace : FensterGeometrieTabelle[0];
    if (g.width <= 0) g.width = 800;
    if (g.height <= 0) g.height = 600;
    if (windowPlacesKept && !sameScreenAsKept()) bringOntoThisScreen(g, kDiagrammFenster);
    return g;
}

void placeWindowsAtStart() {
    if (!windowPlacesKept) {
        // The track-diagram editor's record gives its drawing area below its menu bar: this
        // window, without a menu bar, is as high as that window on the screen.
        plat::resizeWindow(
            kDiagrammFenster, -1,
            plat::windowHeight(kDiagrammFenster) + plat::windowMenuBarHeight(kFahrstrasseFenster));
        placeSideBySide();
        return;
    }
    FensterGeometrieDaten g = routeWindowPlace;
    g.width = plat::windowWidth(kFahrstrasseFenster);
    g.height = plat::windowHeight(kFahrstrasseFenster) + plat::windowMenuBarHeight(kFahrstrasseFenster);
    if (!sameScreenAsKept()) bringOntoThisScreen(g, kFahrstrasseFenster);
    plat::moveWindow(kFahrstrasseFenster, g.x, g.y);
}

bool diagramWindowLeftMaximised() {
    return windowPlacesKept && diagramWindowPlace.state == plat::WindowStateMaximized;
}
