// What a window keeps of its place, and how that place is put back: the outer top-left corner
// (the frame a window manager draws around the window included) and the inner size of the
// client area, the area below the menu bar. Saving and restoring meet exactly: a window put
// back at the place it was saved from is saved at that place again, whatever its frame.
#pragma once

namespace plat {

// The sizes of the frame around a window's own area: border and caption.
struct FrameSizes {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A rectangle on the screen.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A window's place as the preferences keep it.
struct WindowPlace {
    int x = 0;       // outer left
    int y = 0;       // outer top
    int width = 0;   // inner (client) width
    int height = 0;  // inner (client) height, below the menu bar
};

// The place of a window whose own area (menu bar and client area) lies at `own` on the screen,
// inside a frame of `frame`, with a menu bar `menuHeight` high.
inline WindowPlace placeOfWindow(const ScreenRect& own, const FrameSizes& frame, int menuHeight) {
    return WindowPlace{own.x - frame.left, own.y - frame.top, own.width, own.height - menuHeight};
}

// Where the window's own area goes so that, inside a frame of `frame` and with a menu bar
// `menuHeight` high, the window stands at `place`.
inline ScreenRect ownAreaForPlace(const WindowPlace& place, const FrameSizes& frame, int menuHeight) {
    return ScreenRect{place.x + frame.left, place.y + frame.top, place.width, place.height + menuHeight};
}

}  // namespace plat
