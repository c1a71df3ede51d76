/*
 * Draws the track diagram's blocks, turnouts, push buttons, signals, LEDs and arrow glyphs for the
 * editors from the layout tables; editorZeichnerArt selects where the editors differ. The
 * single-object drawers take a flag `eigen`: nonzero for a drawing on its own, 0 when the caller
 * already has a pass open. drawEditorWholeDiagram opens the passes itself, points ZeichenDc at the
 * diagram image and calls the drawers with 0, track first and objects over it. The connect
 * functions enter the drawers into `services`, through which they can be called from then on.
 */
#include "editors/editor_drawers.h"

#include <algorithm>
#include <string>

#include "editors/view_centre.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/image.h"

EditorZeichnerArt editorZeichnerArt = EditorZeichnerArt::Gleisbild;
// While nonzero, drawing a block first centres the view on the start of its first segment; the
// timetable editor ignores it.
int8_t BlockZentrierenAnfrage = 0;
// Nonzero puts a red cross over every push-button symbol that editorButtonSingle draws.
int8_t buttonRedCross = 0;

namespace {

// Declared ahead because GleisbildBlockZeichnenPr calls it before its definition.
void blockZeichnen(int32_t block, const BlockDaten& b, int32_t farbe, int dicke, bool eigen);

constexpr plat::Colour kRot = 0x0000FF;

// Two red diagonals corner to corner over a push-button symbol centred on x, y.
void redCross(int x, int y) {
    // Half the side, from a size held within 2 to 100: 25 gives 12, 0 gives 1 and 300 gives 50, so
    // the cross neither vanishes nor runs over the picture.
    const int h = std::clamp<int>(buttonSize, 2, 100) / 2;
    plat::line(x - h, y - h, x + h, y + h, kRot);
    plat::line(x - h, y + h, x + h, y - h, kRot);
}

void flaecheAuffrischen() {
    // The drawing area repaints from the picture's change; the preview layer over it is wiped.
    plat::clearGadgetOverlay(1);
}

}  // namespace

// Draws the signal's symbol at each of its cells. ersteZelle counts from 1, and 0 means no cell:
// with ersteZelle 5 and three cells, positions 4, 5 and 6 of SignalZellenListe are drawn.
void SignalZellenZeichnenPr(int32_t signal, int8_t eigen) {
    if (!signalInCapacity(signal)) return;
    const SignalDaten& s = SignalTabelle[signal];
    if (s.zellenAnzahl <= 0 || s.ersteZelle <= 0) return;
    drawdetail::OwnDrawing pass(eigen != 0);
    if (!pass.ok()) return;
    // The track-diagram editor draws the body without lamps; the other editors the stored aspect.
    const int bild = editorZeichnerArt == EditorZeichnerArt::Gleisbild ? 100 : s.bild;
    for (int i = 0; i < s.zellenAnzahl; ++i) {
        const size_t pos = static_cast<size_t>(s.ersteZelle - 1 + i);
        // A count that reaches past the list's end draws the cells that exist and stops.
        if (pos >= SignalZellenListe.size()) break;
        const SignalCell& c = SignalZellenListe[pos];
        SignalSymbolZeichnenPr(s.art, bild, c.x, c.y - 1, c.richtung, c.longBody(), s.adresse, s.invertiert);
    }
}

// Draws one cell of an LED with its label. `zelle` is a position in LedZellenListe counted from 0;
// it is checked against the list's size but not against the LED, so the caller must pass a cell of
// this LED.
void LedSymbolZeichnenPr(int32_t led, int8_t eigen, int32_t zelle) {
    if (!ledInCapacity(led)) return;
    const LedDaten& l = LedTabelle[led];
    if (l.zellenAnzahl <= 0 || zelle < 0 || static_cast<size_t>(zelle) >= LedZellenListe.size()) return;
    drawdetail::OwnDrawing pass(eigen != 0);
    if (!pass.ok()) return;
    const LedCell& c = LedZellenListe[zelle];
    // A label marked vertical stands one character under the other, as the label tool shows it.
    if (c.labelX > 0 && c.labelY > 0)
        TextZeichnenPr(c.labelX, c.labelY, l.name.empty() ? std::to_string(led) : l.name,
                       c.labelVertical ? 3 : 4, 9, 0, 0);
    // The lamp comes after the label and so lies on top where they overlap.
    LedLampeZeichnenPr(c.x, c.y, l.zustand, c.colourOff, c.colourOn, 0);
}

// Draws a block in colour `farbe`. A block without segments draws nothing, not even its labels and
// arrows. The return value is 0 in every case and tells nothing about success.
int GleisbildBlockZeichnenPr(int32_t block, int32_t farbe, int8_t eigen) {
    if (!blockInCapacity(block)) return 0;
    const BlockDaten& b = BlockTabelle[block];
    int dicke = BlockDicke;
    // The choice goes by colour value, not by block state: if the free colour is set to the same
    // value as the occupied one, free blocks become 2 thinner as well.
    if (farbe == FarbTabelle[ColBlockOccupied] || farbe == FarbTabelle[ColBlockRequested]) dicke -= 2;
    if (b.segmentAnzahl <= 0) return 0;
    {
        drawdetail::OwnDrawing pass(eigen != 0);
        if (!pass.ok()) return 0;
        blockZeichnen(block, b, farbe, dicke, eigen != 0);
    }
    // Runs after the inner scope has ended the drawing pass, so the picture is complete when the
    // preview layer is wiped.
    if (eigen) flaecheAuffrischen();
    return 0;
}

namespace {
// Needs an open drawing pass. The order matters: segments first, then labels and arrows, then the
// turnouts, which the fresh track line has just painted over.
void blockZeichnen(int32_t block, const BlockDaten& b, int32_t farbe, int dicke, bool eigen) {
    // ersterSegment counts from 0. A negative value becomes a huge size_t in the comparison and
    // fails it, so the list is not read.
    if (BlockZentrierenAnfrage && editorZeichnerArt != EditorZeichnerArt::Fahrplan &&
        static_cast<size_t>(b.ersterSegment) < BlockSegmentListe.size()) {
        const BlockSegmentEntry& s = BlockSegmentListe[b.ersterSegment];
        AnsichtZentrierenPr(s.x1, s.y1);
    }
    for (int i = 0; i < b.segmentAnzahl; ++i) {
        const size_t pos = static_cast<size_t>(b.ersterSegment + i);
        if (pos >= BlockSegmentListe.size()) break;
        const BlockSegmentEntry& s = BlockSegmentListe[pos];
        BildLinieZeichnenPr(s.x1, s.y1, s.x2, s.y2, dicke, farbe);
        // A block in state 3 gets a thin centre line in the requested colour. With BlockDicke 4 a
        // block drawn in the requested colour has thickness 2 and gets none.
        if (b.zustand == 3 && dicke > 2)
            LinieXYZeichnenPr(s.x1, s.y1, s.x2, s.y2, 1, FarbTabelle[ColBlockRequested]);
    }
    for (int i = 0; i < b.bezeichnerAnzahl; ++i) {
        const size_t pos = static_cast<size_t>(b.ersterBezeichner + i);
        if (pos >= BlockBezeichnerListe.size()) break;
        const BlockLabel& e = BlockBezeichnerListe[pos];
        BlockBezeichnerZeichnenPr(block, e.x, e.y, e.art, 1);
    }
    for (int i = 0; i < b.pfeilAnzahl; ++i) {
        const size_t pos = static_cast<size_t>(b.ersterPfeil + i);
        if (pos >= BlockPfeilListe.size()) break;
        const BlockArrow& e = BlockPfeilListe[pos];
        BlockPfeilZeichnenPr(block, e.x, e.y, e.art, 0, 0);
    }
    // The route editor shows a block's turnouts grey.
    const int farbig = editorZeichnerArt == EditorZeichnerArt::Fahrstrassen ? 0 : 1;
    // The turnout table is searched for every block drawn, as the turnouts are matched by their
    // `block` field here and not by the block's chain.
    for (int w = 1; w <= 800 && turnoutInCapacity(w); ++w)
        if (WeicheTabelle[w].block == block) WeichenZeichnenEinzelnPr(w, 0, 1, farbig);
    TrennstellenZeichnenPr();
    // In a whole drawing (eigen 0) the remaining objects follow in the second pass, over all
    // blocks, so redrawing them per block is not needed.
    if (!eigen) return;
    // The objects chained to the block stand on its track: drawn again over it.
    int32_t z = b.ersteWeichenZelle;
    // z is a position counted from 1, while `naechste` counts from 0 and ends the chain with 0.
    // ersteWeichenZelle 5 reads position 4; a `naechste` of 7 there makes z 8, which reads
    // position 7. The guard ends a chain that loops back on itself.
    for (int guard = 0; z > 0 && static_cast<size_t>(z - 1) < WeicheZellenListe.size() && guard < 100000;
         ++guard) {
        const TurnoutCell& c = WeicheZellenListe[z - 1];
        WeichenZeichnenEinzelnPr(c.weiche, 0, 1, 1);
        z = c.naechste > 0 ? c.naechste + 1 : 0;
    }
    // Walks a chain of buttons, signals or LEDs. The start counts from 1 and the links from 0:
    // start 3 reads position 2, start 0 gives -1 and draws nothing, and a link of 0 ends the
    // chain.
    auto kette = [](const std::vector<BlockChainLink>& liste, int32_t erstes, auto&& zeichnen) {
        int32_t pos = erstes - 1;
        for (int guard = 0; pos >= 0 && static_cast<size_t>(pos) < liste.size() && guard < 100000; ++guard) {
            zeichnen(liste[pos].objekt);
            pos = liste[pos].naechste > 0 ? liste[pos].naechste : -1;
        }
    };
    kette(BlockTasterListe, b.tasterKette, [](int t) { TasterZeichnenEinzelnPr(t, 0); });
    kette(BlockSignalListe, b.signalKette, [](int s) { SignalZellenZeichnenPr(s, 0); });
    kette(BlockLedListe, b.ledKette, [](int l) {
        // The check has to come before the call, because LedTabelle[l] is read while the arguments
        // are formed.
        if (ledInCapacity(l)) LedSymbolZeichnenPr(l, 0, LedTabelle[l].ersteZelle);
    });
}
}  // namespace

// Draws all cells of a turnout in its stored position. The turnout colour needs farbig 1 and an
// address from 1 to 128; address 0 or 129 gives grey.
int editorTurnoutSingle(int turnout, int eigen, int, int farbig) {
    if (!turnoutInUse(turnout)) return 0;
    const WeicheDaten& w = WeicheTabelle[turnout];
    const int32_t farbe =
        farbig == 1 && w.adresse >= 1 && w.adresse <= 128 ? FarbTabelle[ColTurnout] : 0xC0C0C0;
    if (w.zellenAnzahl < 1 || w.ersteZelle < 1) return 0;
    {
        drawdetail::OwnDrawing pass(eigen != 0);
        if (!pass.ok()) return 0;
        for (int32_t i = 0; i < w.zellenAnzahl; ++i) {
            // ersteZelle counts from 1 here, unlike the button's, which counts from 0.
            const size_t pos = static_cast<size_t>(w.ersteZelle) - 1 + i;
            if (pos >= WeicheZellenListe.size()) break;
            const TurnoutCell& c = WeicheZellenListe[pos];
            WeichenSymbolZeichnenPr(c.symbol, c.x, c.y - 1, farbe, w.lage, turnout);
        }
    }
    if (eigen) flaecheAuffrischen();
    return 0;
}

// Draws a push button at all its cells. Labels go first in one walk and symbols in a second, so no
// label covers a symbol of the same button.
int editorButtonSingle(int button, int eigen) {
    if (button < 1 || button > kMaxButton || !buttonInCapacity(button)) return 0;
    const TasterDaten& td = TasterTabelle[button];
    if (td.zellenAnzahl < 1 || td.ersteZelle < 0 ||
        static_cast<size_t>(td.ersteZelle) >= TasterZellenListe.size())
        return 0;
    const size_t von = static_cast<size_t>(td.ersteZelle);
    // The button's own cells: at most its count, and only while they belong to it.
    auto zellen = [&](auto&& zeichnen) {
        for (size_t i = von; i < TasterZellenListe.size() && static_cast<int32_t>(i - von) < td.zellenAnzahl;
             ++i) {
            // A cell of another button ends the walk, so a count that is too large cannot draw
            // foreign cells in this button's state.
            if (TasterZellenListe[i].taster != button) break;
            zeichnen(TasterZellenListe[i]);
        }
    };
    {
        drawdetail::OwnDrawing pass(eigen != 0);
        if (!pass.ok()) return 0;
        if (button <= kMaxDiagramButton) {
            std::string text = td.name;
            const size_t a = text.find_first_not_of(' ');
            // Blanks around the name are cut off; a name of blanks alone becomes empty and the
            // button's number is shown instead.
            text =
                a == std::string::npos ? std::string() : text.substr(a, text.find_last_not_of(' ') - a + 1);
            if (text.empty()) text = std::to_string(button);
            zellen([&](const ButtonCell& c) {
                if (c.labelX >= 1 && c.labelY >= 1)
                    TextZeichnenPr(c.labelX - 2, c.labelY - 4, text, c.labelVertical ? 3 : 4, 9, 0, 0);
            });
        }
        zellen([&](const ButtonCell& c) {
            int x = c.x, y = c.y;
            // The shift depends on the place within a group of five: 9501 gives i = 0 and moves 5
            // left and 4 down, 9503 gives 2 and moves 4 down, 9504 gives 3 and moves 1 up.
            if (button >= 9501 && button <= 9521) {
                // The five control buttons of each turntable sit around its display alike.
                const int i = (button - 9501) % 5;
                y += i >= 3 ? -1 : 4;
                if (i <= 1) x -= 5;
            }
            TasterSymbolZeichnenPr(x, y, td.zustand, c.colourOff, c.colourOn, td.adresse, td.haltezeit,
                                   button);
            // Uses the shifted x and y, so the cross stays centred on the symbol, and comes last
            // to lie over it.
            if (buttonRedCross) redCross(x, y);
        });
    }
    if (eigen) flaecheAuffrischen();
    return 0;
}

void connectEditorObjectDrawers() {
    services.drawTurnoutSingle = editorTurnoutSingle;
    services.drawButtonSingle = editorButtonSingle;
}

// Draws the diagram onto the image as it stands, without clearing it; redrawEditorWholeDiagram
// clears first. Without a diagram image it does nothing.
int drawEditorWholeDiagram() {
    if (!plat::imageExists(kDiagramImage)) return 0;
    loadDiagramFonts();
    createSignalPictures();
    // The labels come in the same order at every whole drawing: each finds its pixels where
    // the last drawing left them, without a look-up in the label cache.
    const drawdetail::LabelPass labels;
    const int vorher = ZeichenDc;
    {
        plat::DrawPass pass(kDiagramImage);
        if (!pass) return 0;
        ZeichenDc = kDiagramImage;
        SymboleZeichnenPr();
        // No occupancy in the editors: a block shows only whether it has an address.
        const int n = std::min<int>(blockCount, static_cast<int>(BlockTabelle.size()) - 1);
        for (int b = 1; b <= n; ++b) {
            const BlockDaten& bd = BlockTabelle[b];
            if (bd.segmentAnzahl < 1) continue;
            GleisbildBlockZeichnenPr(b, FarbTabelle[bd.adresse == 0 ? ColBlockNoAddress : ColBlockFree], 0);
        }
        VAnzeigenZeichnenPr();
        // ZeichenDc is put back before the pass closes, since TexteZeichnenPr runs between the two
        // passes and the second may fail to open.
        ZeichenDc = vorher;
    }
    TexteZeichnenPr();
    {
        plat::DrawPass pass(kDiagramImage);
        if (!pass) return 0;
        ZeichenDc = kDiagramImage;
        SchrankenZeichnenPr();
        SignaleZeichnenPr();
        DrehscheibenZeichnenPr();
        if (editorZeichnerArt == EditorZeichnerArt::Fahrstrassen) {
            // The route editor takes push buttons, LEDs and turnouts through the operating
            // passes: states and positions from the bus image, which no server fills here,
            // so the marks a shown route left on them go with the redraw.
            TasterZeichnenPr();
            LedsZeichnenPr();
            WeichenZeichenPr();
        } else {
            for (int t = 1; t <= kMaxButton && buttonInCapacity(t); ++t)
                if (TasterTabelle[t].zellenAnzahl > 0) editorButtonSingle(t, 0);
            // Goes by cell rather than by LED, so an LED with several cells appears at each of
            // them.
            for (size_t i = 0; i < LedZellenListe.size(); ++i)
                LedSymbolZeichnenPr(LedZellenListe[i].led, 0, static_cast<int32_t>(i));
            for (int w = 1; w <= 800 && turnoutInCapacity(w); ++w) editorTurnoutSingle(w, 0, 1, 1);
            // Turnout labels wait until all turnout symbols are drawn, so no symbol covers them. A
            // labelX of 0 or less means the cell has no label.
            for (const TurnoutCell& c : WeicheZellenListe) {
                if (c.labelX <= 0 || !turnoutInUse(c.weiche)) continue;
                const WeicheDaten& w = WeicheTabelle[c.weiche];
                const std::string text = w.name.empty() ? std::to_string(c.weiche) : w.name;
                TextZeichnenPr(c.labelX, c.labelY - 6, text, c.labelOrientation == 0 ? 4 : 3, 4, 1, 0);
            }
        }
        ZeichenDc = vorher;
    }
    return 0;
}

int redrawEditorWholeDiagram() {
    if (!plat::imageExists(kDiagramImage)) return 0;
    {
        // The scope closes this pass before drawEditorWholeDiagram opens its own.
        plat::DrawPass pass(kDiagramImage);
        if (pass)
            plat::box(0, 0, plat::imageWidth(kDiagramImage), plat::imageHeight(kDiagramImage),
                      diagramColour(ColBackground));
    }
    drawEditorWholeDiagram();
    flaecheAuffrischen();
    return 0;
}

// Enters the whole-diagram drawers alone; the single-object drawers need
// connectEditorObjectDrawers. Calling it after connectEditorDrawers would replace the diagram
// editor's own routine, which also drops the marker patches and lays the grid.
void connectEditorWholeDiagram() {
    services.drawWholeDiagram = drawEditorWholeDiagram;
    services.redrawWholeDiagram = redrawEditorWholeDiagram;
}

// Nonzero leaves the arrow triangles as white outlines without filling them.
int8_t PfeilNurUmriss = 0;

namespace {

constexpr plat::Colour kWeiss = 0xFFFFFF;

struct Dreieck {
    int x1, y1, x2, y2, x3, y3;
};
struct Punkt {
    int x, y;
};
// One arrow glyph of one or two triangles; saat[i] must lie inside d[i], or the fill would spread
// outside the outline. `punkt` counts only when `punkte` is not 0.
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

// Draws glyph `art` (1 to 12) into the open pass. Kind 2 at (100, 50) has corners (95, 41), (95,
// 49) and (86, 45) and is filled from (92, 45). An anchor outside the picture draws nothing; the
// corners themselves are not checked.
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
    // The fill stops at white, so the outlines must be closed before it starts.
    if (!PfeilNurUmriss)
        for (int i = 0; i < f.dreiecke; ++i)
            plat::floodFill(x + f.saat[i].x, y + f.saat[i].y, kWeiss, kWeiss);
    // The extra pixel sits diagonally beside a corner of the glyph and is set even when only
    // outlines are drawn.
    if (f.punkte) plat::plot(x + f.punkt.x, y + f.punkt.y, kWeiss);
}
