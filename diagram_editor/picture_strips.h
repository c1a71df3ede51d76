// The picture strips the editor holds in its data, drawn by code: the main tool bar's, the
// turnout palette's and the signal palette's, each with its mask (white = transparent).
#pragma once
#include <functional>

#include "platform/image.h"

void editorToolbarStrip(int cells, int cellSize, QImage& strip, QImage& mask);
// A picture per palette button of cellW x cellH: `draw` draws the button's object as the diagram
// draws it, around (x, y) in an image the strip then cuts and centres in the cell.
void drawnPaletteStrip(int cells, int cellW, int cellH,
                       const std::function<void(int cell, int x, int y)>& draw, QImage& strip, QImage& mask);
