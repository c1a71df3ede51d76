/*
 * Paints the colour swatches of an object dialog and handles the gadget events such dialogs share.
 * A swatch is a small picture of the push-button symbol in both colours. When a colour changes,
 * the event handler calls the dialog's drawing callback, which can repaint the swatches through
 * colourSwatch.
 */
#include "diagram_editor/tools/cell_objects.h"

#include "diagram_editor/tools/object_kinds.h"

namespace cellobjects {

void colourSwatch(int bild, int gadget, bool gedrueckt, int32_t aus, int32_t ein, int32_t taster) {
    plat::createImage(bild, 20, 20, 0xC0C0C0);
    {
        objtools::ToolDrawing pass(bild);
        if (pass) TasterSymbolZeichnenPr(10, 10, gedrueckt ? 1 : 0, aus, ein, 0, 0, taster);
    }
    if (plat::gadgetExists(gadget)) plat::setGadgetImage(gadget, bild);
}

bool dialogGadgetEvent(const DialogGadgets& g, const plat::Event& e) {
    if (e.kind != plat::EventGadget) return false;
    if (e.gadget == g.bus || e.gadget == g.adresse || e.gadget == g.bit) {
        if (e.type == plat::EtChange) plat::comboAutoComplete(e.gadget);
        return true;
    }
    if (e.gadget == g.swatchAus || e.gadget == g.swatchEin) {
        // The colour requester is reached with the pointer free.
        confinePointer(false);
        int32_t& farbe = e.gadget == g.swatchAus ? g.farbeAus : g.farbeEin;
        const int64_t neu = plat::colourRequester(static_cast<plat::Colour>(farbe), g.fenster);
        // A negative result leaves the colour as it was; the 64-bit type keeps that apart from
        // real colours.
        if (neu >= 0) farbe = static_cast<int32_t>(neu);
        g.zeichnen();
        return true;
    }
    if (e.gadget == g.lernen) {
        if (plat::gadgetState(g.lernen)) objtools::learnToggle(g.lernen, g.bus);
        return true;
    }
    return false;
}

}  // namespace cellobjects
