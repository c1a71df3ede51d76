// Small drawing routines of the editor's view: the dot grid under the diagram and the rubber
// band of the block tool, and the editor's whole-diagram drawing.
#include <algorithm>
#include <string>

#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/tools/marker_patch.h"
#include "diagram_editor/tools/tools.h"
#include "diagram_editor/view.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/services.h"
#include "layout/signal_labels.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/image.h"

namespace {
constexpr plat::Colour kWeiss = 0xFFFFFF;
}  // namespace

int RasterZeichnenPr() {
    if (!RasterAn) return 0;
    // The editor's redraw lays the grid before the diagram's own pass: without a pass of the
    // caller the grid opens one.
    const bool eigen = plat::drawingImage() < 0;
    if (eigen && !plat::startDrawing(kDiagrammBild)) return 0;
    // A dot every 10 pixels; over the background's fill the dots stay part of it, so the next
    // redraw clears and lays again only what the diagram covered.
    plat::dotGrid(5, 10, 0);
    if (eigen) plat::stopDrawing();
    return 0;
}

// The open segment has no end yet (it is kept as 0, 0 until a click fixes it): only the fixed
// segments are drawn, the open one follows the mouse as the preview line.
void GummibandZeichnenPr(int8_t xorStift, int8_t insBild) {
    if (GummibandListe.empty()) return;
    if (insBild) {
        {
            plat::DrawPass pass(kDiagrammBild);
            if (!pass) return;
            const int vorher = ZeichenDc;
            ZeichenDc = kDiagrammBild;
            if (xorStift) plat::setXorMode(true);
            for (const GummibandSegment& s : GummibandListe)
                if (s.fest) BildLinieZeichnenPr(s.x1, s.y1, s.x2, s.y2, BlockDicke, 0xFF);
            if (xorStift) plat::setXorMode(false);
            ZeichenDc = vorher;
        }
        // The picture now holds the segments: the inverted preview over them is wiped.
        refreshDrawingArea();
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
    for (const GummibandSegment& s : GummibandListe)
        if (s.fest) BildLinieZeichnenPr(s.x1, s.y1, s.x2, s.y2, BlockDicke, kWeiss);
    ZeichenDc = vorher;
}

int editorWholeDiagram() {
    // The picture is drawn anew: no marker's saved patch belongs to it any more.
    dropMarkerPatches();
    BezeichnerMarkerListe.clear();
    PfeilMarkerListe.clear();
    // The grid lies under everything; the rest is the editors' shared drawing.
    RasterZeichnenPr();
    return drawEditorWholeDiagram();
}

void connectEditorDrawers() {
    services.drawWholeDiagram = editorWholeDiagram;
    services.redrawWholeDiagram = editorRedraw;
    signalLabelsByOrientation = true;
    connectEditorObjectDrawers();
}
