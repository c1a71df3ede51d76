// The window bookkeeping of the control desk: the message window, the small close
// procedures that store a window's place before it goes, and the reopening at start.
#include "common/desk_preferences.h"
#include "common/dispatch.h"
#include "common/language.h"
#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "desk/base/worker.h"
#include "desk/interlocking/interlocking_block_dialogs.h"
#include "desk/interlocking/interlocking_routes.h"
#include "desk/locos/handhelds.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "desk/timetable/sequence_windows.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/auxiliary_windows.h"
#include "desk/windows/bus_monitor.h"
#include "desk/windows/clocks.h"
#include "platform/clock.h"
#include "platform/gui.h"

int MeldungFensterPr() {
    if (plat::windowExists(kMeldungFenster)) return MeldungFensterSchliessenPr();
    if (!openAtStoredPlace(kMeldungFenster, "", plat::WinSystemMenu | plat::WinTitleBar | plat::WinSizeGadget,
                           kHauptFenster))
        return 0;
    const int w = plat::windowWidth(kMeldungFenster);
    const int h = plat::windowHeight(kMeldungFenster);
    plat::useGadgetList(kMeldungFenster);
    plat::listViewGadget(kMeldungListe, 2, 42, w - 4, h - 44, "", 999,
                         plat::GfFullRowSelect | plat::GfGridLines);
    plat::setGadgetFontNr(kMeldungListe, 2);
    plat::setGadgetBackColour(kMeldungListe, 14745599);
    for (int i = 0; i < 101; ++i) plat::addGadgetItem(kMeldungListe, -1, "");
    plat::buttonGadget(kMeldungAnhalten, w / 2 - 110, 8, 100, 26, "", plat::GfToggle);
    plat::buttonGadget(kMeldungLoeschen, w / 2 + 10, 8, 100, 26, "");
    setMessageWindowTexts();
    plat::showWindow(kMeldungFenster, true);
    pressToolbarButton(kKnopfMeldung, true);
    FensterOffenTabelle[6] = 1;
    return 0;
}

void setMessageWindowTexts() {
    if (!plat::windowExists(kMeldungFenster)) return;
    plat::setWindowTitle(kMeldungFenster, languageFileText(392));
    plat::setListColumnTitle(kMeldungListe, 0, languageFileText(393));
    plat::setGadgetText(kMeldungAnhalten, languageFileText(372));
    plat::setGadgetText(kMeldungLoeschen, languageFileText(373));
}

int MeldungFensterSchliessenPr() {
    return closeStoredWindow(kMeldungFenster, kKnopfMeldung, 6);
}
namespace {

// What a toolbar button stored as pressed at the last end opens again; a button without a row
// (66) is only shown pressed.
using ReopenHandler = void (*)(int button);
constexpr dispatch::Row<ReopenHandler> kReopen[] = {
    {kKnopfSignalAutomatik,
     [](int) {
         signalsFollowBlocksOn = true;
         if (SignaleSigSchalten) queueCommand(AuftragSignalAutomatik);
     }},
    {kKnopfFahrplanFenster, [](int) { FahrplanFensterOeffnenPr(); }},
    {kKnopfAdressListe, [](int) { AdressListeFensterPr(); }},
    {kKnopfFahrstrasse, [](int) { FahrstrasseFensterPr(); }},
    {kKnopfSequenzenAktiv, [](int) { SequenzenAktivFensterPr(); }},
    {kKnopfClientListe, [](int) { ClientListeFensterPr(); }},
    {kKnopfMeldung, [](int) { MeldungFensterPr(); }},
    {kKnopfBusListe, [](int) { BusListeFensterPr(); }},
    {kKnopfBusMonitor, [](int) { BusMonitorFensterPr(); }},
    {kKnopfBlock, [](int) { BlockFensterPr(1); }},
    {kKnopfWrm, [](int) { ToolbarWrmSchalterPr(); }},
    {kKnopfFsa, [](int) { ToolbarFsaSchalterPr(); }},
    {kKnopfAnzeige, [](int) { AnzeigeFensterPr(0); }},
    {kKnopfUhr, [](int) { UhrFensterPr(); }},
};
static_assert(dispatch::ordered(kReopen));

}  // namespace

int FensterWiederOeffnenPr() {
    for (int i = 0; i < kRxpButtonCount; ++i) {
        if (!rxpButtonFlags[i]) continue;
        const int button = rxpButtonTable[i].button;
        pressToolbarButton(button, true);
        dispatch::run(kReopen, button);
    }
    return 0;
}
