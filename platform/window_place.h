// A window's place as the preferences keep it is the outer top-left corner, the frame a window
// manager draws around the window included; the window system places the window's own area.
// The two meet exactly: a window put back at the corner it was saved from is saved there again,
// whatever its frame.
#pragma once

namespace plat {

// The sizes of the frame around a window's own area: border and caption.
struct FrameSizes {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// The outer corner of a window whose own area begins at `own`, inside a frame of `frame`.
inline ScreenPoint outerCornerOf(ScreenPoint own, const FrameSizes& frame) {
    return ScreenPoint{own.x - frame.left, own.y - frame.top};
}

// Where the window's own area begins so that, inside a frame of `frame`, its outer corner
// stands at `outer`.
inline ScreenPoint ownAreaFor(ScreenPoint outer, const FrameSizes& frame) {
    return ScreenPoint{outer.x + frame.left, outer.y + frame.top};
}

}  // namespace plat
