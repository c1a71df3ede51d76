// What taking the settings over means for the desk beyond the preferences: its worker is
// stopped and started anew, and the diagram is drawn again in the new colours and widths.
#include "desk/shell/settings_apply.h"

#include "common/settings_window.h"
#include "common/shared_preferences.h"
#include "desk/base/worker.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "desk/timetable/timetable_switching.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/pages.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"

void connectSettingsWindow() {
    setSettingsNumbers(kDeskSettingsNumbers);
    SettingsWindowHooks h;
    h.timetableRunning = [] { return FahrplanLaeuft.load() != 0; };
    h.toolbarButton = [](bool down) { pressToolbarButton(kMenueEinstellungen, down); };
    h.currentLayoutFile = [] { return GleisbildDateiName; };
    h.currentTimetableFile = [] { return FahrplanDateiName; };
    h.pageCount = [] { return static_cast<int>(SeitenAnzahl); };
    // The worker leaves at its next step and is joined, never cut off in a command; the
    // commands queued meanwhile stay for the new worker.
    h.stopWorker = [] {
        Stoppflag = true;
        plat::sleepMs(200);
        stopWorker();
    };
    h.workerStopped = [] { return Stoppflag.load(); };
    h.startWorker = [] {
        Stoppflag = false;
        startWorker();
    };
    h.redrawDiagram = [] {
        // A new push-button size is drawn and hit at once: the cells a button takes follow it.
        if (buttonSize != TasterSize) {
            buttonSize = TasterSize;
            GleisbildZellenAufbauenPr();
        }
        redrawWholeDiagram(true);
    };
    h.repaintDiagramArea = [] { plat::redrawWindow(kHauptFenster); };
    // The worker draws the diagram in these colours.
    h.changeColours = [](const std::function<void()>& change) { withWorkerStopped(change); };
    h.serverTakenOver = [](bool changed) {
        if (changed)
            serverAddressChanged();
        else
            reconnectIfDown();
    };
    setSettingsWindowHooks(h);
}
