// Small drawing routines of the editor's view: the arrow glyphs of block arrow positions, the
// dot grid under the diagram and the rubber band of the block tool.
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "platform/gui.h"
#include "platform/image.h"

int8_t PfeilNurUmriss = 0;

namespace {

constexpr plat::Colour kWeiss = 0xFFFFFF;

struct Dreieck {
    int x1, y1, x2, y2, x3, y3;
};
struct Punkt {
    int x, y;
};
struct PfeilForm {
    int dreiecke;
    Dreieck d[2];
    Punkt saat[2];
    int punkte;
    Punkt punkt;
};

// Triangles, fill seeds and single pixels of the twelve glyph kinds, relative to the anchor.
const PfeilForm kPfeile[12] = {
    {2, {{-5, -9, -5, -1, -14, -5}, {-3, -9, -3, -1, 6, -5}}, {{-8, -5}, {0, -5}}, 0, {0, 0}},
    {1, {{-5, -9, -5, -1, -14, -5}, {}}, {{-8, -5}, {}}, 0, {0, 0}},
    {1, {{-2, -9, -2, -1, 7, -5}, {}}, {{1, -5}, {}}, 0, {0, 0}},
    {2, {{-9, 1, -1, 1, -5, 10}, {-9, -1, -1, -1, -5, -10}}, {{-7, 3}, {-7, -3}}, 0, {0, 0}},
    {1, {{-9, -2, -1, -2, -5, -11}, {}}, {{-7, -4}, {}}, 0, {0, 0}},
    {1, {{-9, 1, -1, 1, -5, 10}, {}}, {{-7, 3}, {}}, 0, {0, 0}},
    {2, {{-6, -7, 1, 0, 6, -10}, {-7, -6, 0, 1, -10, 4}}, {{-2, -4}, {-6, 0}}, 1, {-9, 3}},
    {1, {{-9, -4, -2, 3, 3, -7}, {}}, {{-5, -1}, {}}, 0, {0, 0}},
    {1, {{-5, -7, 2, 0, -9, 4}, {}}, {{-4, -1}, {}}, 1, {-8, 3}},
    {2, {{-9, -6, -2, -13, -11, -16}, {-8, -5, -1, -12, 2, -2}}, {{-8, -10}, {-2, -4}}, 1, {1, -3}},
    {1, {{-8, -5, -1, -12, -10, -15}, {}}, {{-7, -9}, {}}, 0, {0, 0}},
    {1, {{-6, -4, 1, -11, 4, -1}, {}}, {{0, -3}, {}}, 1, {3, -2}},
};

}  // namespace

void BlockPfeilZeichnenPr(int32_t, int32_t x, int32_t y, int32_t art, int32_t, int32_t) {
    const int w = plat::drawingWidth(), h = plat::drawingHeight();
    if (x < 1 || y < 1 || x > w || y > h || art < 1 || art > 12) return;
    const PfeilForm& f = kPfeile[art - 1];
    for (int i = 0; i < f.dreiecke; ++i) {
        const Dreieck& d = f.d[i];
        plat::lineXY(x + d.x1, y + d.y1, x + d.x2, y + d.y2, kWeiss);
        plat::lineXY(x + d.x2, y + d.y2, x + d.x3, y + d.y3, kWeiss);
        plat::lineXY(x + d.x3, y + d.y3, x + d.x1, y + d.y1, kWeiss);
    }
    if (!PfeilNurUmriss)
        for (int i = 0; i < f.dreiecke; ++i) plat::floodFill(x + f.saat[i].x, y + f.saat[i].y, kWeiss, kWeiss);
    if (f.punkte) plat::plot(x + f.punkt.x, y + f.punkt.y, kWeiss);
}

int RasterZeichnenPr() {
    if (!RasterAn) return 0;
    // The editor's redraw lays the grid before the diagram's own pass: without a pass of the
    // caller the grid opens one.
    const bool eigen = plat::drawingImage() < 0;
    if (eigen && !plat::startDrawing(kDiagrammBild)) return 0;
    const int w = plat::drawingWidth(), h = plat::drawingHeight();
    for (int x = 5; x <= w; x += 10)
        for (int y = 5; y <= h; y += 10) plat::plot(x, y, 0);
    if (eigen) plat::stopDrawing();
    return 0;
}

void GummibandZeichnenPr(int8_t xorStift, int8_t insBild) {
    if (GummibandListe.empty()) return;
    if (insBild) {
        plat::DrawPass pass(kDiagrammBild);
        if (!pass) return;
        const int vorher = ZeichenDc;
        ZeichenDc = kDiagrammBild;
        if (xorStift) plat::setXorMode(true);
        for (const GummibandSegment& s : GummibandListe) BildLinieZeichnenPr(s.x1, s.y1, s.x2, s.y2, BlockDicke, 0xFF);
        if (xorStift) plat::setXorMode(false);
        ZeichenDc = vorher;
        return;
    }
    // The preview while the mouse moves: the layer over the drawing area is emptied, then
    // the current segments are drawn into it. The layer combines with the picture by XOR, so
    // white shows the segments inverted over whatever lies beneath.
    refreshDrawingArea();
    plat::DrawPass pass(kVorschauBild);
    if (!pass) return;
    const int vorher = ZeichenDc;
    ZeichenDc = kVorschauBild;
    for (const GummibandSegment& s : GummibandListe) BildLinieZeichnenPr(s.x1, s.y1, s.x2, s.y2, BlockDicke, kWeiss);
    ZeichenDc = vorher;
}
