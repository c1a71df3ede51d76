// The shared settings window as the editor uses it: its gadget numbers, its button 27, the
// editor's take-over and the diagram redrawn in the new colours.
#include "common/geometry.h"
#include "common/interface_table.h"
#include "common/settings_window.h"
#include "common/shared_preferences.h"
#include "diagram_editor/editor.h"
#include "editors/settings_takeover.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/pages.h"
#include "layout/tables.h"
#include "platform/gui.h"

bool confirmEditorSettings() {
    // A confirm refused for a value takes nothing: the file keeps what it holds, and the
    // window stays open with its colour previews until a confirm or a close.
    if (EinstellungenUebernehmenPr(1) != 0) return false;
    AlleEinstellungenSchreibenPr();
    ComPortSchliessenPr(0);
    return true;
}

void connectEditorSettingsWindow() {
    setSettingsNumbers(kEditorSettingsNumbers);
    setWindowNumberLookup(GleisbildFensterNummerPr);
    SettingsWindowHooks h;
    h.toolbarButton = [](bool down) { plat::setToolBarButtonState(kEditorToolbar, 27, down); };
    h.currentLayoutFile = [] { return GleisbildDateiName; };
    h.pageCount = [] { return static_cast<int>(SeitenAnzahl); };
    h.redrawDiagram = [] {
        {
            plat::DrawPass pass(kDiagrammBild);
            if (pass)
                plat::box(0, 0, plat::imageWidth(kDiagrammBild), plat::imageHeight(kDiagrammBild),
                          static_cast<plat::Colour>(FarbTabelle[ColBackground]));
        }
        BildZeichnenPr();
    };
    h.repaintDiagramArea = [] { plat::redrawWindow(kEditorFenster); };
    h.takeOver = [](int mode) {
        return EinstellungenUebernehmenVariantePr(static_cast<int8_t>(mode), TakeOverVariant::Editor);
    };
    setSettingsWindowHooks(h);
}
