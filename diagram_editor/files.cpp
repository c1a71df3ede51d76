#include "diagram_editor/files.h"

#include <algorithm>
#include <functional>

#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/editor_views.h"
#include "diagram_editor/view.h"
#include "layout/address_index.h"
#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/draw_diagram.h"
#include "layout/file_names.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

std::string t(int n) {
    return languageText(n);
}

// The fingerprint of both files as last opened or saved (diagramFilesFingerprint): a command changed
// the diagram when the files it would write now differ from those.
uint64_t gespeicherterStand = 0;
// The title of a diagram made new names the program's version as the new command gives it;
// opening or saving gives the program title again.
bool titelNachNeu = false;

void afterOpening(const std::string& name) {
    gleisbildNameGelesen = true;
    GleisbildGeaendert = false;
    rememberSavedDiagram();
    setEditorTitle(name);
    if (std::find(LetzteDateienListe.begin(), LetzteDateienListe.end(), name) == LetzteDateienListe.end()) {
        LetzteDateienListe.push_front(name);
        GleisbildMenueErstellenPr();
    }
}

// The accepted form of a name typed for saving, or "" when its extension is another one. Only
// the file name is looked at: a dot in a folder's name ("Anlagen.v3", "john.doe") is no
// extension.
std::string acceptedSaveName(const std::string& name) {
    const std::string gross = plat::toUpperAscii(fileNameOfPath(name));
    if (gross.find(".BWS", 1) != std::string::npos) return name;
    if (gross.find('.', 1) == std::string::npos) return name + ".BWS";
    return std::string();
}

}  // namespace

bool gleisbildNameGelesen = false;

void initialDiagramName() {
    GleisbildDateiName = "Stellwerk\\Noname.bws";
    gleisbildNameGelesen = false;
}

void openStartDiagram() {
    // The start diagram is only what the start reads, or the requester's default: until a
    // diagram is read the name stays the initial one, so Save never writes the start diagram's
    // file with what was not read from it.
    const std::string startDiagramm = AutoLoadBWS;
    if (plat::ctrlKeyDown()) {
        GleisbildOeffnenPr(1, startDiagramm);
    } else if (AutoLoadGP != 0 && !startDiagramm.empty() &&
               plat::fileSize(plat::resolvePath(startDiagramm)) > 0) {
        GleisbildOeffnenPr(0, startDiagramm);
    } else {
        GleisbildOeffnenPr(1, startDiagramm);
    }
}

void connectEditorFileServices() {
    services.diagramIndexSteps = editorIndexSteps;
    diagramIndexLastSteps = editorIndexLastSteps;
    // The layout code's one question in the editor is whether to overwrite a diagram file; it
    // carries the exclamation icon.
    services.askYesNo = [](const std::string& caption, const std::string& text) {
        return plat::isGuiThread() &&
               plat::messageRequester(caption, text, plat::MbYesNo | plat::MbIconWarning) == plat::IdYes;
    };
    gleisbildOeffnenVariante = DiagramOpenVariant::Editor;
    setDiagramOpenHooks({changesMayBeDropped, afterOpening, {}});
}

void rememberSavedDiagram() {
    gespeicherterStand = diagramFilesFingerprint();
}

void noteDiagramChanges() {
    if (!GleisbildGeaendert && diagramFilesFingerprint() != gespeicherterStand) GleisbildGeaendert = true;
}

bool changesMayBeDropped() {
    if (!detectorTicksMayBeDropped()) return false;
    noteDiagramChanges();
    if (!GleisbildGeaendert) return true;
    // Opening or importing drops the changes; the end's question (text 18) asks about ending.
    return plat::messageRequester("RX-VELON", t(1011) + "     ", plat::MbYesNo | plat::MbIconQuestion) ==
           plat::IdYes;
}

void emptyDiagram() {
    GleisbildTabellenLeerenPr();
    clearLayoutForReading();
    forgetDiagramMarkers();
    detectorListMarksFromTable();
}

void setEditorTitle(const std::string& name) {
    (void)name;  // the title view names GleisbildDateiName, which the opener and saver have set
    titelNachNeu = false;
}

std::string editorTitle() {
    if (titelNachNeu) return "   " + t(40) + "     V4.00          " + GleisbildDateiName;
    return editorWindowCaption();
}

void editorIndexSteps() {
    // A block wider or higher than the main window is marked whole when the pointer is over it.
    const int breite = plat::windowWidth(kEditorHauptFenster),
              hoehe = plat::windowHeight(kEditorHauptFenster);
    for (size_t b = 1; b < BlockTabelle.size(); ++b) {
        BlockDaten& d = BlockTabelle[b];
        if (d.segmentAnzahl <= 0 || d.ersterSegment < 0 ||
            static_cast<size_t>(d.ersterSegment) + d.segmentAnzahl > BlockSegmentListe.size())
            continue;
        int minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30);
        for (int32_t i = 0; i < d.segmentAnzahl; ++i) {
            const BlockSegmentEntry& s = BlockSegmentListe[d.ersterSegment + i];
            minX = std::min({minX, int(s.x1), int(s.x2)});
            maxX = std::max({maxX, int(s.x1), int(s.x2)});
            minY = std::min({minY, int(s.y1), int(s.y2)});
            maxY = std::max({maxY, int(s.y1), int(s.y2)});
        }
        if (maxX - minX > breite - 20 || maxY - minY > hoehe - 90) d.uebergross = 1;
    }
}

// After the address index and the push-button groups: a diagram was read.
void editorIndexLastSteps() {
    TasterZellenSortierenPr();
    LedZellenSortierenPr();
    detectorListMarksFromTable();
}

void GleisbildEditorLadenPr(const std::string& name) {
    const int gelesen = name.empty() ? GleisbildOeffnenPr(1) : GleisbildOeffnenPr(0, name);
    if (gelesen) forgetDiagramMarkers();
    GleisbildZellenAufbauenPr();
    // Only a diagram that was read is reported as opened.
    if (gelesen && GleisbildGeladen) ProtokollMeldungPr(t(41) + GleisbildDateiName);
    BlockMarkenZellenAufbauenPr();
    BildNeuZeichnenPr();
}

void GleisbildAusListeLadenPr(const std::string& itemText) {
    const std::string name = itemText.size() > 4 ? itemText.substr(4, 100) : std::string();
    GleisbildEditorLadenPr(name);
    BildNeuZeichnenPr();
}

void GleisbildNeuPr() {
    if (plat::messageRequester(t(23), t(24), plat::MbYesNo) != plat::IdYes) return;
    if (!detectorTicksMayBeDropped()) return;
    GleisbildDateiName = "Noname.bws";
    gleisbildNameGelesen = false;
    emptyDiagram();
    GleisbildGeaendert = false;
    rememberSavedDiagram();
    titelNachNeu = true;
    GleisbildZellenAufbauenPr();
    BildNeuZeichnenPr();
}

DiagramWriteResult GleisbildSpeichernUnterPr(int8_t as) {
    std::string name = GleisbildDateiName;
    // A name that was neither read nor chosen never writes over its file unasked.
    if (!gleisbildNameGelesen && plat::fileExists(plat::resolvePath(name))) as = 1;
    if (as) {
        const std::string gewaehlt =
            plat::saveFileRequester(t(49), GleisbildDateiName, t(44) + "|*.bws|  " + t(45) + "|*.*");
        // A cancelled requester keeps the current name.
        if (gewaehlt.empty()) return DiagramWriteResult::Declined;
        name = plat::toProgramPath(gewaehlt);
    }
    if (name.empty()) return DiagramWriteResult::Declined;
    const std::string akzeptiert = acceptedSaveName(name);
    if (akzeptiert.empty()) {
        plat::messageRequester(t(180), t(181), plat::MbOk);
        return DiagramWriteResult::Declined;
    }
    // The diagram takes the new name only once it is saved under it.
    const std::string bisher = GleisbildDateiName;
    GleisbildDateiName = akzeptiert;
    const DiagramWriteResult ergebnis = GleisbildDateiSchreibenPr();
    if (ergebnis != DiagramWriteResult::Written) {
        GleisbildDateiName = bisher;
        return ergebnis;
    }
    rememberSavedDiagram();
    gleisbildNameGelesen = true;
    // The routes belong to the layout: a copy under a new name takes the route file along,
    // never over one that the new name already has.
    const std::string alteRouten = routeFileNameFor(bisher),
                      neueRouten = routeFileNameFor(GleisbildDateiName);
    if (plat::toUpperAscii(plat::resolvePath(alteRouten)) !=
            plat::toUpperAscii(plat::resolvePath(neueRouten)) &&
        plat::fileExists(alteRouten) && !plat::fileExists(neueRouten))
        plat::copyFile(alteRouten, neueRouten);
    setEditorTitle(GleisbildDateiName);
    return ergebnis;
}
