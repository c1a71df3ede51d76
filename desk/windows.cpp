// The window bookkeeping of the control desk: the message window, the small close
// procedures that store a window's place before it goes, and the reopening at start.
#include "desk/auxiliary_windows.h"
#include "desk/bus_monitor.h"
#include "desk/clocks.h"
#include "desk/handhelds.h"
#include "desk/interlocking_block_dialogs.h"
#include "desk/interlocking_routes.h"
#include "desk/sequence_windows.h"
#include "desk/server_link.h"
#include "desk/shared/desk_preferences.h"
#include "desk/shared/language.h"
#include "desk/shared/message_log.h"
#include "desk/shared/shared_preferences.h"
#include "desk/shell.h"
#include "desk/timetable_switching.h"
#include "desk/worker.h"
#include "platform/clock.h"
#include "platform/gui.h"

namespace {

// Stores the geometry, closes the window, clears its handle, releases its toolbar button and
// clears its window-open flag.
int fensterSchliessen(int window, int button, int flag) {
    // The place is stored first, while the window still exists and has a geometry to read.
    FensterPositionMerkenPr(FensterTabelle[window]);
    plat::closeWindow(window);
    fensterGeschlossen(window);
    toolbarKnopfSetzen(button, false);
    // A flag of 0 or less, or one past the end of the table, leaves the table untouched; flag 6,
    // for example, clears entry 6.
    if (flag > 0 && flag < kFensterOffenAnzahl) FensterOffenTabelle[flag] = 0;
    return 0;
}

}  // namespace

int MeldungFensterPr() {
    // Works as a toggle: a call while the window is open closes it through the close procedure,
    // which also releases button 63 and clears flag 6.
    if (plat::windowExists(kMeldungFenster)) return MeldungFensterSchliessenPr();
    // When the window cannot be opened, the return comes before button 63 and flag 6 are set, so
    // neither stands for a window that is not there.
    if (!fensterAnGespeicherterStelleOeffnen(kMeldungFenster, sprachText(392),
                                             plat::WinSystemMenu | plat::WinTitleBar | plat::WinSizeGadget,
                                             kHauptFenster))
        return 0;
    const int w = plat::windowWidth(kMeldungFenster);
    const int h = plat::windowHeight(kMeldungFenster);
    plat::useGadgetList(kMeldungFenster);
    plat::listViewGadget(kMeldungListe, 2, 42, w, h - 40, sprachText(393), 999,
                         plat::GfFullRowSelect | plat::GfGridLines);
    plat::setGadgetFontNr(kMeldungListe, 2);
    plat::setGadgetBackColour(kMeldungListe, 14745599);
    for (int i = 0; i < 101; ++i) plat::addGadgetItem(kMeldungListe, -1, "");
    // The two buttons stand 10 pixels either side of the middle: with w = 400 they cover 90 to 190
    // and 210 to 310.
    plat::buttonGadget(kMeldungAnhalten, w / 2 - 110, 8, 100, 26, "anhalten", plat::GfToggle);
    plat::buttonGadget(kMeldungLoeschen, w / 2 + 10, 8, 100, 26, "löschen");
    plat::showWindow(kMeldungFenster, true);
    toolbarKnopfSetzen(63, true);
    FensterOffenTabelle[6] = 1;
    return 0;
}

int MeldungFensterSchliessenPr() {
    return fensterSchliessen(kMeldungFenster, 63, 6);
}
int AdressListeFensterSchliessenPr() {
    return fensterSchliessen(1, 59, 2);
}

// Window 18 goes together with window 2, but its place is not stored. The trace, if on, is
// switched off before window 2 closes.
int FahrstrasseFensterSchliessenPr() {
    if (plat::windowExists(18)) {
        plat::closeWindow(18);
        fensterGeschlossen(18);
    }
    if (FahrstrassenTraceSchalter.load()) fahrstrassenTraceSchalten(false);
    return fensterSchliessen(2, 60, 3);
}

int SequenzenAktivFensterSchliessenPr() {
    // Without the window nothing is stored, and button 61 and flag 4 stay as they are.
    if (!plat::windowExists(3)) return 0;
    return fensterSchliessen(3, 61, 4);
}

int ClientListeFensterSchliessenPr() {
    return fensterSchliessen(4, 62, 5);
}
int BusListeFensterSchliessenPr() {
    return fensterSchliessen(8, 64, 6);
}

int BusMonitorFensterSchliessenPr() {
    // The command is queued before the window is touched, and the 100 ms pause below gives it time
    // to be taken up while the gadgets still exist. fensterSchliessen closes at once, without such
    // a pause.
    auftragEinreihen(AuftragBusMonitorZu);
    FensterPositionMerkenPr(FensterTabelle[12]);
    fensterGeschlossen(12);
    plat::sleepMs(100);
    plat::closeWindow(12);
    toolbarKnopfSetzen(65, false);
    FensterOffenTabelle[8] = 0;
    return 0;
}

// Presses each remembered toolbar button and then opens what belongs to it. It expects the windows
// to be closed still: MeldungFensterPr, for one, would close a window that is already open. The
// case numbers are the button numbers the close procedures release, so both must change together.
int FensterWiederOeffnenPr() {
    for (int i = 0; i < kRxpButtonAnzahl; ++i) {
        if (!RxpButtonGesetzt[i]) continue;
        const int button = RxpButtonTabelle[i].button;
        // The button goes down before its window opens, because AnzeigeFensterPr(0) opens only
        // while the toolbar button it checks is down.
        toolbarKnopfSetzen(button, true);
        switch (button) {
            case 58:
                FahrplanFensterOeffnenPr();
                break;
            case 59:
                AdressListeFensterPr();
                break;
            case 60:
                FahrstrasseFensterPr();
                break;
            case 61:
                SequenzenAktivFensterPr();
                break;
            case 62:
                ClientListeFensterPr();
                break;
            case 63:
                MeldungFensterPr();
                break;
            case 64:
                BusListeFensterPr();
                break;
            case 65:
                BusMonitorFensterPr();
                break;
            case 18:
                SignalAutomatikSchalter = true;
                // The switch is set in either case, but the worker gets its command only when
                // SignaleSigSchalten is on.
                if (SignaleSigSchalten) auftragEinreihen(AuftragSignalAutomatik);
                break;
            case 75:
                BlockFensterPr(1);
                break;
            case 77:
                ToolbarWrmSchalterPr();
                break;
            case 81:
                ToolbarFsaSchalterPr();
                break;
            case 82:
                AnzeigeFensterPr(0);
                break;
            case 431:
                UhrFensterPr();
                break;
            default:
                break;  // 66: the button only
        }
    }
    return 0;
}
