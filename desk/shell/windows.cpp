// The window bookkeeping of the control desk: the message window, the small close
// procedures that store a window's place before it goes, and the reopening at start.
#include <deque>
#include <mutex>
#include <vector>

#include "common/desk_preferences.h"
#include "common/dispatch.h"
#include "common/language.h"
#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "common/views.h"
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

namespace {

// The messages of this run, oldest first, each with its number in the run: the message window
// shows them whenever it opens, so that it explains what happened while it was closed. Kept
// from the start to the end of the run, the last kRunMessagesKept of them; the window's clear
// button empties it. Either thread adds; the lock also keeps a line from reaching the window's
// list twice while the window opens and fills it (re-entrant: opening may log).
constexpr size_t kRunMessagesKept = 2000;
std::recursive_mutex runMessagesLock;
std::deque<std::pair<uint64_t, std::string>> runMessages;
uint64_t runMessagesCount = 0;
uint64_t runMessagesShown = 0;  // the last one in the window's list

// The lines logged since the window last showed one, at its top; none while it is paused. The
// caller holds the lock.
void showNewRunMessages() {
    const bool zeigen = plat::windowExists(kMeldungFenster) && plat::gadgetExists(kMeldungListe) &&
                        plat::gadgetState(kMeldungAnhalten) == 0;
    int neu = 0;
    for (const auto& [nr, line] : runMessages)
        if (nr > runMessagesShown && zeigen) {
            plat::addGadgetItem(kMeldungListe, 0, line);
            ++neu;
        }
    runMessagesShown = runMessagesCount;
    if (neu == 0) return;
    // The list keeps as many lines as the run does (and its empty first lines).
    for (int n = plat::countGadgetItems(kMeldungListe); n > static_cast<int>(kRunMessagesKept) + 101; --n)
        plat::removeGadgetItem(kMeldungListe, n - 1);
}

}  // namespace

void logRunMessage(const std::string& line) {
    std::lock_guard<std::recursive_mutex> l(runMessagesLock);
    runMessages.emplace_back(++runMessagesCount, line);
    while (runMessages.size() > kRunMessagesKept) runMessages.pop_front();
    showNewRunMessages();
}

void clearRunMessages() {
    std::lock_guard<std::recursive_mutex> l(runMessagesLock);
    runMessages.clear();
    runMessagesShown = runMessagesCount;
    if (plat::gadgetExists(kMeldungListe)) plat::clearGadgetItems(kMeldungListe);
}

int MeldungFensterPr() {
    if (plat::windowExists(kMeldungFenster)) return MeldungFensterSchliessenPr();
    std::lock_guard<std::recursive_mutex> l(runMessagesLock);
    if (!openAtStoredPlace(kMeldungFenster, "", plat::WinSystemMenu | plat::WinTitleBar | plat::WinSizeGadget,
                           kHauptFenster))
        return 0;
    const int w = plat::windowWidth(kMeldungFenster);
    const int h = plat::windowHeight(kMeldungFenster);
    plat::useGadgetList(kMeldungFenster);
    plat::listViewGadget(kMeldungListe, 2, 42, w - 4, h - 44, "", 999,
                         plat::GfFullRowSelect | plat::GfGridLines);
    views::showsNoTable(kMeldungListe);  // the run's messages
    plat::setGadgetFontNr(kMeldungListe, 2);
    plat::setGadgetBackColour(kMeldungListe, 14745599);
    // The run's messages so far, newest first, above the list's empty lines.
    for (auto it = runMessages.rbegin(); it != runMessages.rend(); ++it)
        plat::addGadgetItem(kMeldungListe, -1, it->second);
    runMessagesShown = runMessagesCount;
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
    // A display dialog marked open by the file but not reopened is not open.
    FensterOffenTabelle[kDisplayDialogOpenFlag] = plat::windowExists(kAnzeigeFenster) ? 1 : 0;
    return 0;
}
