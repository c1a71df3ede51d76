// The picture strips the editor holds in its data, drawn by code: the main tool bar's, the
// turnout palette's and the signal palette's, each with its mask (white = transparent).
#pragma once
#include <QImage>

void editorToolbarStrip(int cells, int cellSize, QImage& strip, QImage& mask);
// 24 pictures of 26 x 27 pixels (624 x 27).
void turnoutPaletteStrip(QImage& strip, QImage& mask);
// 17 pictures of 38 x 38 pixels (646 x 38).
void signalPaletteStrip(QImage& strip, QImage& mask);
