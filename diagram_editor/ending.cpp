// The editor's one orderly end: the questions about unsaved changes and about blocks that wait
// for a loco-number detector, then the clock stopped, the preferences written and the launcher
// started.
#include "common/geometry.h"
#include "common/interface_table.h"
#include "common/settings_window.h"
#include "common/shared_preferences.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/files.h"
#include "diagram_editor/tools/tools.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "platform/process.h"
#include "platform/text.h"

namespace {

std::string ohneFuehrendeBlanks(const std::string& s) {
    const size_t i = s.find_first_not_of(" \t");
    return i == std::string::npos ? "" : s.substr(i);
}

// The first block with segments and the detector option whose detector address carries no flag.
int unwatchedDetectorBlock() {
    for (int b = 1; b <= blockCount && b < static_cast<int>(BlockTabelle.size()); ++b) {
        const BlockDaten& d = BlockTabelle[b];
        if (d.segmentAnzahl == 0 || d.drmOption == 0) continue;
        const int bus = d.bus, adresse = static_cast<uint8_t>(d.adresse);
        if (bus >= 0 && bus < kBusCount && adresse < kDetectorAddresses && Drm1Tabelle[bus][adresse][0] != 0)
            continue;
        return b;
    }
    return 0;
}

}  // namespace

std::string drmHinweis() {
    return ohneFuehrendeBlanks(T(766)) + "\n\n" + ohneFuehrendeBlanks(T(767)) + "\n\n" +
           ohneFuehrendeBlanks(T(768)) + "\n  " + T(810) + " -> " + T(249) + " -> " + T(826) + "\n\n" +
           ohneFuehrendeBlanks(T(769));
}

int GleisbildFensterNummerPr(int64_t handle) {
    for (int w : {0, 36, 41, 42, 43, 44, 45, 38, 31, 32, 13})
        if (FensterTabelle[w] != 0 && FensterTabelle[w] == handle) return w;
    return 0;
}

void GleisbildBeendenPr() {
    if (!settingsEndQuestion("RX-VELON", confirmEditorSettings)) return;
    // Ticks set in the open detector list and not yet confirmed are the user's input: he says
    // whether they are taken over, dropped, or the editor keeps running.
    if (detectorListHoldsChanges()) {
        const int antwort =
            plat::messageRequester(T(399), meldungText(1061, {}), plat::MbYesNoCancel | plat::MbIconQuestion);
        if (antwort == plat::IdCancel) return;
        if (antwort == plat::IdYes) DrmListeOkPr();
    }
    noteDiagramChanges();
    if (GleisbildGeaendert) {
        if (plat::messageRequester("RX-VELON", T(18) + "     ", plat::MbYesNo | plat::MbIconQuestion) !=
            plat::IdYes)
            return;
    }
    if (unwatchedDetectorBlock() != 0) {
        if (plat::messageRequester(T(399), drmHinweis(), plat::MbYesNo | plat::MbIconInfo) == plat::IdYes) {
            plat::postWindowMessage(kEditorFenster, plat::WmFensterMeldung, 0, 29);
            return;
        }
    }
    stopClockThread();
    plat::sleepMs(100);
    ComPortSchliessenPr(0);
    // Palettes and lists still open keep the place the user gave them, as when they close.
    storeOpenWindowPlaces();
    FensterPositionMerkenPr(storedWindowHandle(kEditorFenster));
    // A settings window still open was never confirmed: its colour previews are given back
    // before the shared file is written, as at any close without a confirm.
    if (plat::windowExists(kSettingsWindow)) closeSettingsWindow();
    AlleEinstellungenSchreibenPr();
    GleisbildEinstellungenSchreibenPr();
    plat::freeImage(kDiagrammBild);
    // From the installation folder by the platform, never through PATH.
    plat::releaseProgram(plat::startProgram("Fenwarly.exe", "", false));
    editorEnded = true;
    if (editorExitAction) editorExitAction(0);
}
