// Small drawing routines of the editor's view: the dot grid under the diagram and the rubber
// band of the block tool, and the editor's whole-diagram drawing.
#include <algorithm>
#include <string>

#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/signal_labels.h"
#include "layout/services.h"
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

int editorWholeDiagram() {
    if (!plat::imageExists(kDiagrammBild)) return 0;
    loadDiagramFonts();
    createSignalPictures();
    const int vorher = ZeichenDc;
    {
        plat::DrawPass pass(kDiagrammBild);
        if (!pass) return 0;
        ZeichenDc = kDiagrammBild;
        // The grid lies under everything; blocks show no occupancy, only whether they have an
        // address.
        RasterZeichnenPr();
        SymboleZeichnenPr();
        const int n = std::min<int>(blockCount, static_cast<int>(BlockTabelle.size()) - 1);
        for (int b = 1; b <= n; ++b) {
            const BlockDaten& bd = BlockTabelle[b];
            if (bd.segmentAnzahl < 1) continue;
            GleisbildBlockZeichnenPr(b, FarbTabelle[bd.adresse == 0 ? ColBlockNoAddress : ColBlockFree], 0);
        }
        VAnzeigenZeichnenPr();
        ZeichenDc = vorher;
    }
    TexteZeichnenPr();
    {
        plat::DrawPass pass(kDiagrammBild);
        if (!pass) return 0;
        ZeichenDc = kDiagrammBild;
        SchrankenZeichnenPr();
        SignaleZeichnenPr();
        DrehscheibenZeichnenPr();
        for (int t = 1; t <= kMaxButton && buttonInCapacity(t); ++t)
            if (TasterTabelle[t].zellenAnzahl > 0) editorButtonSingle(t, 0);
        for (size_t i = 0; i < LedZellenListe.size(); ++i)
            LedSymbolZeichnenPr(LedZellenListe[i].led, 0, static_cast<int32_t>(i));
        for (int w = 1; w <= 800 && turnoutInCapacity(w); ++w) editorTurnoutSingle(w, 0, 1, 1);
        for (const TurnoutCell& c : WeicheZellenListe) {
            if (c.labelX <= 0 || !turnoutInUse(c.weiche)) continue;
            const WeicheDaten& w = WeicheTabelle[c.weiche];
            const std::string text = w.name.empty() ? std::to_string(c.weiche) : w.name;
            TextZeichnenPr(c.labelX, c.labelY - 6, text, c.labelOrientation == 0 ? 4 : 3, 4, 1, 0);
        }
        ZeichenDc = vorher;
    }
    return 0;
}

void connectEditorDrawers() {
    services.drawWholeDiagram = editorWholeDiagram;
    services.redrawWholeDiagram = editorRedraw;
    signalLabelsByOrientation = true;
    connectEditorObjectDrawers();
}
