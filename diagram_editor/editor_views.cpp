// The editor's views: the list windows, the address overview and the detector list (each with
// its own file), the drawing and the main window's title. They are registered once at start-up;
// the main loop, and every loop of a tool or dialog while it waits, brings them up to date.
#include "diagram_editor/editor_views.h"

#include "common/settings_window.h"
#include "common/views.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/files.h"
#include "layout/draw_settings.h"
#include "layout/pages.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/image.h"

namespace {

uint64_t gezeichnet = 0;  // what the picture was last drawn from as a whole

// Everything the drawing of the diagram is made from: the objects' places, names and kinds,
// the colours, line widths, grid and page. The operation's working fields stay out.
uint64_t drawingSource() {
    views::Fingerprint f;
    for (const BlockSegmentEntry& s : BlockSegmentListe)
        f.add(s.x1).add(s.y1).add(s.x2).add(s.y2).add(s.block);
    for (const BlockLabel& l : BlockBezeichnerListe) f.add(l.art).add(l.x).add(l.y).add(l.block);
    for (const BlockArrow& a : BlockPfeilListe) f.add(a.art).add(a.x).add(a.y).add(a.wert).add(a.block);
    for (const TurnoutCell& c : WeicheZellenListe)
        f.add(c.symbol).add(c.x).add(c.y).add(c.labelX).add(c.labelY).add(c.labelOrientation).add(c.weiche);
    for (const SignalCell& c : SignalZellenListe)
        f.add(c.x)
            .add(c.y)
            .add(c.labelX)
            .add(c.labelY)
            .add(c.richtung)
            .add(c.wert1)
            .add(c.wert2)
            .add(c.signal);
    for (const ButtonCell& c : TasterZellenListe)
        f.add(c.x)
            .add(c.y)
            .add(c.labelX)
            .add(c.labelY)
            .add(c.colourOff)
            .add(c.colourOn)
            .add(c.taster)
            .add(c.labelVertical);
    for (const LedCell& c : LedZellenListe)
        f.add(c.x)
            .add(c.y)
            .add(c.labelX)
            .add(c.labelY)
            .add(c.colourOff)
            .add(c.colourOn)
            .add(c.led)
            .add(c.labelVertical);
    for (const DisplayCell& c : VAnzeigeZellenListe)
        f.add(c.anzeige)
            .add(c.x)
            .add(c.y)
            .add(c.breite)
            .add(c.hoehe)
            .add(c.labelX)
            .add(c.labelY)
            .add(c.farbe1)
            .add(c.farbe2)
            .add(c.farbe3);
    for (const BarrierCell& c : SchrankeZellenListe)
        f.add(c.x).add(c.y).add(c.wert3).add(c.wert4).add(c.wert5).add(c.wert6).add(c.wert7).add(c.wert8).add(
            c.schranke);
    for (const TextDaten& t : TextListe)
        f.add(t.x)
            .add(t.y)
            .add(t.farbe)
            .add(t.stil)
            .add(t.behaltenerWert)
            .add(static_cast<int64_t>(t.groesse * 100))
            .add(t.schrift)
            .add(t.text);
    for (const SymbolDaten& s : SymbolListe)
        f.add(s.form).add(s.x).add(s.y).add(s.farbe).add(s.wert1).add(s.wert2).add(s.wert3);
    for (const SeparationPoint& p : TrennstellenListe) f.add(p.x).add(p.y);
    for (size_t b = 1; b < BlockTabelle.size(); ++b) {
        const BlockDaten& d = BlockTabelle[b];
        if (d.segmentAnzahl > 0)
            f.add(static_cast<int64_t>(b))
                .add(d.kuerzel)
                .add(d.name)
                .add(d.adresse)
                .add(d.bit)
                .add(d.drmOption);
    }
    for (size_t w = 1; w < WeicheTabelle.size(); ++w)
        if (WeicheTabelle[w].zellenAnzahl > 0)
            f.add(static_cast<int64_t>(w)).add(WeicheTabelle[w].name).add(WeicheTabelle[w].adresse);
    for (size_t s = 1; s < SignalTabelle.size(); ++s)
        if (SignalTabelle[s].zellenAnzahl > 0)
            f.add(static_cast<int64_t>(s))
                .add(SignalTabelle[s].name)
                .add(SignalTabelle[s].art)
                .add(SignalTabelle[s].adresse);
    for (size_t t = 1; t < TasterTabelle.size(); ++t) {
        const TasterDaten& d = TasterTabelle[t];
        if (d.zellenAnzahl > 0)
            f.add(static_cast<int64_t>(t))
                .add(d.name)
                .add(d.adresse)
                .add(d.bit)
                .add(d.haltezeit)
                .add(d.muster1);
    }
    for (size_t l = 1; l < LedTabelle.size(); ++l)
        if (LedTabelle[l].zellenAnzahl > 0)
            f.add(static_cast<int64_t>(l)).add(LedTabelle[l].name).add(LedTabelle[l].adresse);
    for (size_t a = 1; a < VAnzeigeTabelle.size(); ++a)
        if (VAnzeigeTabelle[a].zellenAnzahl > 0)
            f.add(static_cast<int64_t>(a))
                .add(VAnzeigeTabelle[a].name)
                .add(VAnzeigeTabelle[a].zweiterText)
                .add(VAnzeigeTabelle[a].timer);
    for (size_t n = 1; n < DrehscheibeTabelle.size(); ++n) {
        const DrehscheibeDaten& d = DrehscheibeTabelle[n];
        f.add(d.mitteX)
            .add(d.mitteY)
            .add(d.adresse)
            .add(d.bus)
            .add(d.behaltenerWert)
            .add(d.zeichenWert1)
            .add(d.zeichenWert2)
            .add(d.zeichenWert3)
            .add(d.zeichenWert4)
            .add(d.zweitePosition);
    }
    for (int32_t c : FarbTabelle) f.add(c);
    f.add(BlockDicke).add(BlockWDicke).add(TextFarbe).add(RasterAn).add(SeitenLayout);
    return f.value();
}

std::string titleShown() {
    return editorTitle();
}

}  // namespace

void noteDiagramDrawn() {
    gezeichnet = drawingSource();
}

bool diagramPictureCurrent() {
    return drawingSource() == gezeichnet;
}

void addEditorViews() {
    addListViews();
    addDetectorView();
    addPaletteViews();
    addBusChangeView();
    addSettingsWindowViews();
    views::add(views::titleView("title", kEditorFenster, titleShown));
    views::View drawing;
    drawing.name = "drawing";
    drawing.window = kEditorFenster;
    drawing.isOpen = [] { return plat::windowExists(kEditorFenster) && plat::imageExists(kDiagrammBild); };
    // A change drawn by its tool alone, or by none (a name changed in a dialog), is drawn
    // whole: what the picture shows is then what opening the diagram anew would show.
    drawing.refresh = [] {
        if (!diagramPictureCurrent()) editorRedraw();
    };
    drawing.diff = [] {
        return diagramPictureCurrent() ? std::string()
                                       : std::string("the picture is older than the diagram's tables");
    };
    views::add(drawing);
}
