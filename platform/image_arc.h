// Elliptic arcs with a pen width, drawn into the current pass of the calling thread with the
// pixel rules of platform/image.h (no anti-aliasing).
#pragma once
#include "platform/image.h"

namespace plat {

// The arc of the ellipse bounded by (left, top)-(right, bottom), drawn counter-clockwise from
// where the ray from the centre through (xStart, yStart) meets it to where the ray through
// (xEnd, yEnd) does, with a round pen `width` pixels wide (equal start and end: the whole ellipse).
void arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd, Colour colour,
         int width = 1);

}  // namespace plat
