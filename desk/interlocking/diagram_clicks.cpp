// Clicks on the track diagram (image gadget 1 of the main window) and the scroll positions of
// its scroll area (gadget 2). A click becomes the object under the mouse through the cell
// grid's hit test and then a worker command, a dialog or a route selection; whatever changes
// the layout or the route table is handed to the worker.
#include "desk/interlocking/diagram_clicks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/shared_preferences.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/interlocking/interlocking_block_dialogs.h"
#include "desk/interlocking/interlocking_buttons.h"
#include "desk/interlocking/interlocking_routes.h"
#include "desk/interlocking/interlocking_signals.h"
#include "desk/server/server_link.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/auxiliary_windows.h"
#include "layout/cell_grid.h"
#include "layout/pages.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/text.h"

// While this deadline is pending, a start block has been chosen and the next left click on a block
// counts as the target. Once it has passed, a click starts a new selection.
plat::DueTime FsMausFrist;
int16_t FsMausStartblock = 0;
// Numbers of the routes that start in the clicked block and have a target. The first click fills
// it, and the second accepts only routes found in it.
std::vector<int32_t> FahrstrassenKandidatenListe;
// While pending, LokMausName holds a loco picked by right click, which the next route set by mouse
// takes along.
plat::DueTime LokMausFrist;
std::string LokMausName;

// Negative settings or factors count as 0, and both are widened to 64 bits before multiplying, so
// the product cannot overflow an int. With FsMausZeit 5, factor 1000 gives 5000 and 1500 gives
// 7500.
plat::DueTime secondsAhead(int factorMs) {
    return plat::DueTime::after(static_cast<uint64_t>(std::max<int>(0, FsMausZeit)) *
                                static_cast<uint64_t>(std::max(0, factorMs)));
}

namespace {

// The turnout command's "other position" mode and the source code of a manual operation.
constexpr int kModeToggle = 2;
constexpr int kSourceManual = 6;

bool deadlineRunning(const plat::DueTime& deadline) {
    return deadline.pending();
}

// Starts a selection: the candidates of an earlier click are dropped, then the table is walked
// from 1, bounded by both kMaxRoute and the table's real size. Each candidate is announced with
// its number and target, so a block with three such routes logs three messages.
void firstRouteClick(int b) {
    FahrstrassenKandidatenListe.clear();
    for (int k = 1; k <= kMaxRoute && k < static_cast<int>(FahrstrasseTabelle.size()); ++k) {
        const FahrstrasseDaten& fs = FahrstrasseTabelle[static_cast<size_t>(k)];
        if (fs.startBlock != b) continue;
        FsMausFrist = secondsAhead(1000);
        FsMausStartblock = static_cast<int16_t>(b);
        if (fs.zielBlock > 0) {
            MeldungEinreihenPr(messageText(550) + " " + plat::zeroPad(b, 3) + " " + messageText(553) + " " +
                               plat::zeroPad(k, 3) + ". " + messageText(551) + " " +
                               plat::zeroPad(fs.zielBlock, 3));
            FahrstrassenKandidatenListe.push_back(k);
        }
    }
    if (FahrstrassenKandidatenListe.empty()) {
        MeldungEinreihenPr(messageText(202) + " " + plat::zeroPad(b, 3) + " " + messageText(552));
    }
}

// Takes the lowest-numbered candidate that ends in b. When none does, nothing is changed: the
// deadline keeps running and another target can still be clicked.
void secondRouteClick(int b) {
    for (int k = 1; k <= kMaxRoute && k < static_cast<int>(FahrstrasseTabelle.size()); ++k) {
        const FahrstrasseDaten& fs = FahrstrasseTabelle[static_cast<size_t>(k)];
        if (fs.zielBlock != b) continue;
        bool candidate = false;
        for (int32_t c : FahrstrassenKandidatenListe) candidate |= c == k;
        if (!candidate) continue;
        // The route table belongs to the worker: the route's state is read with it standing,
        // and the activation goes there as command 22.
        int zustand = 0;
        withWorkerStopped([&] { zustand = fs.zustand; });
        // The same pair of clicks works both ways: a route already set gets the command with 0, a
        // free one with 1. The server check applies only to the free route. In any other state
        // nothing is queued, but the selection still ends below.
        if (zustand == FahrstrasseZustandGestelltManuell || zustand == FahrstrasseZustandGestelltFahrplan) {
            queueCommand(AuftragFahrstrasse, k, 0);
        } else if (zustand == FahrstrasseZustandFrei && !routeRequestNeedsServer(k)) {
            if (!deadlineRunning(LokMausFrist)) {
                queueCommand(AuftragFahrstrasse, k, 1);
            } else {
                // The route request with the loco is queued ahead of the automatic run over that
                // route. Clearing the deadline between them makes the pick good for one route
                // only; the name itself stays for the second command.
                queueCommand(AuftragFahrstrasseMitLok, k, 0, 0, 0, 0, 0, {}, LokMausName);
                LokMausFrist.clear();
                queueCommand(AuftragAutofahrt, k, b, 0, 0, 0, 0, {}, LokMausName);
            }
        }
        FsMausFrist.clear();
        FsMausStartblock = 0;
        return;
    }
}

// With FsMausStrg set, a plain click only reports the block's status and route selection needs
// Ctrl held. With it 0, every left click takes part in the selection.
void leftClickOnBlock(int b) {
    if (FsMausStrg != 0 && StrgTastePr() == 0) {
        BlockStatusMeldenPr(b);
        return;
    }
    if (!deadlineRunning(FsMausFrist))
        firstRouteClick(b);
    else
        secondRouteClick(b);
}

// Picks the displayed loco, or the requesting one if none is displayed. A block with neither
// leaves an earlier pick untouched. The factor 1500 keeps the pick half as long again as a route
// selection, and it may be made before the start click or between the two clicks.
void rightClickOnBlock(int b) {
    if (!blockInCapacity(b)) return;
    const BlockDaten& blk = BlockTabelle[static_cast<size_t>(b)];
    const std::string name = blk.angezeigteLok.empty() ? blk.anforderndeLok : blk.angezeigteLok;
    if (name.empty()) return;
    LokMausName = name;
    LokMausFrist = secondsAhead(1500);
    MeldungEinreihenPr(messageText(633) + name + messageText(634));
}

void doubleClickOnBlock(int b) {
    if (plat::windowExists(kBlockFenster)) {
        plat::setGadgetText(kBlockNummerFeld, std::to_string(b));
        plat::setActiveGadget(kBlockLokCombo);
    } else {
        BlockFensterPr(0);
    }
}

// If the window is already open, only the number is replaced, and its text field is not refilled.
// A newly opened window also gets the display's stored second text and the focus. The capacity
// check guards the table index.
void clickOnDisplay(int d) {
    if (!displayInCapacity(d)) return;
    if (plat::windowExists(kAnzeigeFenster)) {
        plat::setGadgetText(kVAnzeigeNummer, std::to_string(d));
        return;
    }
    AnzeigeFensterPr(1);
    plat::setGadgetText(kVAnzeigeNummer, std::to_string(d));
    plat::setGadgetText(kVAnzeigeText, VAnzeigeTabelle[static_cast<size_t>(d)].zweiterText);
    plat::setActiveGadget(kVAnzeigeText);
}

}  // namespace

// True means refused, with the message already logged. Callers therefore test the click type
// first, so that other clicks log nothing.
bool switchingNeedsServer(int objectWord, int number) {
    if (!serverLinkDown()) return false;
    MeldungEinreihenPr(messageText(698) + messageText(objectWord) + " " + plat::zeroPad(number, 3));
    return true;
}

bool switchingNeedsServerFor(const MessageText& what) {
    if (!serverLinkDown()) return false;
    MeldungEinreihenPr(messageText(698) + what);
    return true;
}

// Stricter than the two checks above: it passes only with ServerVerbunden set and the link not
// down, so a desk without that flag is refused here even when serverLinkDown() is false.
bool refusedWithoutLink(const MessageText& what) {
    if (ServerVerbunden.load() && !serverLinkDown()) return false;
    MeldungEinreihenPr(messageText(698) + what);
    return true;
}

bool trackPowerSwitchRefused() {
    if (!refusedWithoutLink(messageText(571))) return false;
    pressToolbarButton(kKnopfZentrale, busByte(0, 127) == 128);  // back to what the desk knows
    return true;
}

// On refusal the button is set from FahrplanLaeuft: pressed for 1, released for any other value.
bool timetableSwitchRefused() {
    if (!refusedWithoutLink(messageText(400))) return false;
    pressToolbarButton(kKnopfFahrplan, FahrplanLaeuft.load() == 1);
    return true;
}

MessageText busWriteWords(int bus, int address) {
    return messageText(219) + " " + std::to_string(bus) + ", " + messageText(211) + " " +
           plat::zeroPad(address, 3);
}

void diagramGadgetEvent(int gadget, int eventType) {
    if (plat::eventWindow() != kHauptFenster) return;
    if (gadget == kGleisbildScroll) {
        // Each scroll event carries one axis and its position, so the other axis keeps its value.
        const int64_t richtung = plat::eventwParam();
        if (richtung == plat::ScrollHorizontal) GleisbildScrollX = static_cast<int32_t>(plat::eventlParam());
        if (richtung == plat::ScrollVertical) GleisbildScrollY = static_cast<int32_t>(plat::eventlParam());
        return;
    }
    if (gadget != kGleisbildGadget) return;
    if (eventType != plat::EtLeftClick && eventType != plat::EtRightClick &&
        eventType != plat::EtLeftDoubleClick && eventType != plat::EtRightDoubleClick)
        return;
    const int x = plat::gadgetMouseX(kGleisbildGadget);
    const int y = plat::gadgetMouseY(kGleisbildGadget);
    // The hit test must precede the switch: it returns the kind, and the number is then read from
    // the Gefundene... variable of that kind.
    const int art = GleisbildObjektSuchenPr(x, y, 0, 0);
    const bool left = eventType == plat::EtLeftClick;
    const bool right = eventType == plat::EtRightClick;
    switch (art) {
        case ObjektTypBlock:
            if (right) rightClickOnBlock(GefundenerBlock);
            if (eventType == plat::EtLeftDoubleClick || eventType == plat::EtRightDoubleClick)
                doubleClickOnBlock(GefundenerBlock);
            if (left && blockInCapacity(GefundenerBlock)) leftClickOnBlock(GefundenerBlock);
            break;
        case ObjektTypWeiche:
            if (!turnoutInCapacity(GefundeneWeiche)) break;
            // Whether an occupied block or a holding loco refuses it (and Shift overrides that)
            // is decided by the worker when it takes the command.
            if (left && !switchingNeedsServer(203, GefundeneWeiche))
                queueCommand(AuftragWeiche, GefundeneWeiche, kModeToggle, kSourceManual);
            // Logging is queued without the server check, so it stays available while switching is
            // refused.
            if (right) queueCommand(kCommandTurnoutLog, GefundeneWeiche);
            break;
        case ObjektTypSignal:
            if (left && !switchingNeedsServer(205, GefundenesSignal)) SignalKlickPr(GefundenesSignal, x, y);
            if (right) queueCommand(kCommandSignalLog, GefundenesSignal);
            break;
        case ObjektTypTaster:
            if (left && !switchingNeedsServer(206, GefundenerTaster)) TasterKlickPr(GefundenerTaster);
            break;
        case ObjektTypLed:
            if (left && !switchingNeedsServer(208, GefundeneLed))
                queueCommand(AuftragLed, GefundeneLed, 0, kSourceManual);
            break;
        case ObjektTypVAnzeige:
            if (left) clickOnDisplay(GefundeneVAnzeige);
            break;
        // The integer division maps five buttons to one turntable: 9501 to 9505 give 1, 9506 gives
        // 2.
        case ObjektTypDrehscheibe:
            // The button's bus write belongs to the worker; Ctrl counts as it was at the click.
            // The refusal names the turntable (buttons 9501.. are its five per turntable).
            if (left && !switchingNeedsServer(209, (GefundenerTaster - 9501) / 5 + 1))
                queueCommand(kCommandTurntableButton, GefundenerTaster, StrgTastePr());
            break;
        default:
            break;
    }
}
