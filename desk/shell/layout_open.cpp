// Opening a layout (the track-diagram file with its detector and route files) and the
// complete load in operation: worker stopped, layout read into empty tables, grid rebuilt,
// diagram redrawn, controllers given their locos again, worker started anew.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/desk_preferences.h"
#include "common/language.h"
#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/engine/command_engine.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/interlocking/diagram_clicks.h"
#include "desk/interlocking/interlocking_block_dialogs.h"
#include "desk/interlocking/interlocking_routes.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/loco_assignment.h"
#include "desk/server/server_link.h"
#include "desk/server/server_state.h"
#include "desk/shell/shell.h"
#include "desk/timetable/timetable_loading.h"
#include "desk/windows/auxiliary_windows.h"
#include "desk/windows/bit_setter.h"
#include "layout/address_index.h"
#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/draw_diagram.h"
#include "layout/file_names.h"
#include "layout/route_reader.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "platform/text.h"

// Later copies of a segment within one block are dropped (a reversed copy is kept).
void removeDuplicateBlockSegments() {
    removeRepeatedBlockSegments();
}

// Callers that open without asking set GleisbildDateiName first, so a refused file must
// not keep it: the state files written later are named after GleisbildDateiName.

// Pending jobs that name blocks, routes and turnouts of the layout they were made for: a due
// block release, a detector's loco, an automatic run over a route, the turnouts' commanded
// positions and a coupled pair awaiting its feedback must not act on the layout read in their
// place. The locos' jobs (ramps, uncoupling, an electric coupling's switch-off) stay: a loco's
// address and its controller do not depend on the layout, and a dropped job would leave a loco
// at an in-between step or its coupling powered.
// A mouse route selection begun on the old layout and the block pair chosen for a speed
// measurement name its blocks and routes too, and so do the marks of the sequences'
// reservations and the routes the sequences obtained (their numbers are the old route file's).
// The loaded timetable stays: its actions that name an object find it again by
// name in the new layout.
// Commands that name a push button, turnout, signal, LED, turntable or route of the layout by
// number, and the bit setter's registrations (the read registers the shown rows anew). Loco,
// controller, timetable and server commands name nothing of the layout and stay.
static bool namesLayoutObject(const AuftragDaten& a) {
    switch (a.code) {
        case AuftragTaster:
        case AuftragWeiche:
        case AuftragSignal:
        case AuftragLed:
        case AuftragFahrstrasseFreigebenServer:
        case AuftragFahrstrasseAnfordernServer:
        case AuftragFahrstrasse:
        case AuftragFahrstrasseMitLok:
        case AuftragAutofahrt:
        case AuftragAdressEintragHinzufuegen:
        case AuftragAdressEintragEntfernen:
        case kCommandTurnoutLog:
        case kCommandTurntableButton:
        case kCommandSignalLog:
            return true;
        default:
            return false;
    }
}

static void forgetPreviousLayoutJobs() {
    BlockFreigabeListe.clear();
    DrmLokListe.clear();
    AutofahrtListe.clear();
    forgetTurnoutCommands();
    FsMausFrist.clear();
    FsMausStartblock = 0;
    FahrstrassenKandidatenListe.clear();
    speedMeasurementBlocks = SpeedMeasurementBlocks{};
    MarkierungListe.clear();
    SequenzFahrstrasseListe.clear();
    resolveTimetableObjectsAgain();
    // Redraws and the commands still queued for the old layout's objects (clicks, the keypad's
    // commands, a group's switch-off, due or not) name objects by number.
    clearDrawQueue();
    dropQueuedCommands(namesLayoutObject);
}

std::atomic<uint64_t> layoutReads{0};

std::string mainWindowTitle() {
    // Only a loaded layout is named: before one is, the name is a default that may not exist.
    std::string title = "   " + FensterTitelPr();
    if (!loadedLayoutName.empty()) title += "          " + loadedLayoutName;
    return title;
}

void setMainWindowTitle() {
    plat::setWindowTitle(kHauptFenster, mainWindowTitle());
}

// The requester reads no table: the worker runs on while it is open, so the holds it times end
// on time and the server's watchdog keeps its count. Empty when cancelled.
static std::string askForLayoutFile() {
    // A name whose file is gone is not offered: the requester opens in the layouts' folder.
    const std::string vorschlag = plat::fileExists(GleisbildDateiName) ? GleisbildDateiName : "Stellwerk";
    const std::string chosen = plat::openFileRequester(
        languageFileText(42), vorschlag, languageFileText(44) + "|*.BWS|  " + languageFileText(45) + "|*.*");
    return chosen.empty() ? std::string() : plat::toProgramPath(chosen);
}

// Opens GleisbildDateiName; `bisher` is the name it returns to when nothing is read.
static bool openLayoutFile(const std::string& bisher) {
    auto refused = [&] {
        GleisbildDateiName = bisher;
        FahrstrassenDateiName = routeFileNameFor(bisher);
        return false;
    };
    if (GleisbildDateiName.empty()) return refused();

    // Only the first line is read for the check: the reader reads the file once more.
    std::string ersteZeile;
    if (plat::readFirstLine(GleisbildDateiName, ersteZeile) == plat::FileStatus::Ok &&
        ersteZeile != "RXV-GB-V3") {
        plat::messageRequester(
            languageFileText(42),
            GleisbildDateiName + "    \n\n" + languageFileText(46) + "\n" + languageFileText(47) + "\n    ",
            plat::MbOk | plat::MbIconWarning);
        return refused();
    }

    FahrstrassenDateiName = routeFileNameFor(GleisbildDateiName);
    // The reader starts from empty tables, so nothing of a previous layout survives; a hold in
    // progress still ends on time on the bus.
    const std::vector<CarriedButtonHold> holds = takeButtonHolds();
    if (!GleisbildDateiLesenPr()) {
        // An unreadable file leaves the loaded layout, its name and the recent list alone.
        ProtokollMeldungPr(messageText(42) + ": " + GleisbildDateiName + messageText(631));
        return refused();
    }
    loadedLayoutName = GleisbildDateiName;
    ++layoutReads;
    carryButtonHolds(holds);
    forgetPreviousLayoutJobs();
    removeDuplicateBlockSegments();
    FahrstrassenDateiLesenPr();
    if (addRecentFile(GleisbildDateiListe, GleisbildDateiName)) HauptMenueErstellenPr();
    if (signalsFollowBlocksOn.load() && SignaleSigSchalten == 1) SignalAutomatikMeldenPr(1);
    queueCommand(AuftragClientsInformieren);
    return true;
}

// What the name returns to when an open changes nothing: the loaded layout's name, or, before
// any layout was loaded, the name as it stood (the asked one keeps the old name).
static std::string nameBeforeOpen(bool asked) {
    return !loadedLayoutName.empty() ? loadedLayoutName : asked ? GleisbildDateiName : kDefaultLayoutFile;
}

bool GleisbildOeffnenPr(int ask) {
    const std::string bisher = nameBeforeOpen(ask != 0);
    if (ask) {
        const std::string chosen = askForLayoutFile();
        // A cancelled requester keeps the loaded layout's name: the operating-state files and
        // the title still belong to it.
        if (chosen.empty()) return false;
        GleisbildDateiName = chosen;
    }
    return openLayoutFile(bisher);
}

void GleisbildLadenPr(const std::string& name) {
    const bool asked = name.empty();
    const std::string bisher = nameBeforeOpen(asked);
    // The file is chosen before the worker stops: a cancelled requester leaves the layout, its
    // routes and the worker as they are.
    if (asked) {
        const std::string chosen = askForLayoutFile();
        if (chosen.empty()) return;
        GleisbildDateiName = chosen;
    }
    const bool workerLief = workerRunning();
    if (workerLief) stopWorker();
    Stoppflag = true;

    const bool gelesen = openLayoutFile(bisher);
    GleisbildZellenAufbauenPr();
    // Only a layout that was read is logged as loaded: after a cancelled, refused or unreadable
    // open the line would name a file that is not the one on screen.
    if (gelesen) ProtokollMeldungPr(messageText(41) + GleisbildDateiName);
    // A read starts from an empty address index, so the run-time registrations of the
    // electric couplings are made again (at start MainPR makes them after this load).
    if (gelesen && StartPhase.load() == 0) KupplungsAdressenPruefenPr();
    // A layout read starts from empty tables: it shows what the server last said.
    if (gelesen) serverstate::applyToLayout();
    if (gelesen) forgetMissingLocosTold();

    if (plat::startDrawing(kDiagramImage)) {
        plat::box(0, 0, GleisbildBreite, GleisbildHoehe,
                  static_cast<plat::Colour>(FarbTabelle[ColBackground]));
        plat::stopDrawing();
    }
    BildZeichnenPr();
    Stoppflag = false;

    // Every open controller gets its loco again, also one with an electric coupling: the read
    // emptied the address index, and a controller left out would no longer follow its loco's
    // bus byte nor be found on the address list. One without a loco has nothing to register:
    // assigning it would take it as the user emptying its field, close it to its gadgets and tell
    // the server of a release nobody made.
    for (int n = 1; n <= 60; ++n) {
        const bool offen = n < 32 ? (RegMask >> n) & 1 : (RegMask1 >> (n - 31)) & 1;
        if (offen && !plat::trimBlanks(controllerLocoName(n)).empty()) ReglerLokZuweisenPr(n);
    }
    // The open windows that show the layout's tables show the new layout's rows.
    if (gelesen) registerShownBitSetterRows();
    if (workerLief || StartPhase.load() == 0) startWorker();
}

void DateiAusListeLadenPr(const std::string& itemText, int istGleisbild) {
    // The first four characters of a recent-files item are its number, never part of the name.
    const std::string name = itemText.size() > 4 ? itemText.substr(4, 100) : std::string();
    if (istGleisbild) {
        GleisbildDateiName = name;
        GleisbildLadenPr(GleisbildDateiName);
        redrawWholeDiagram(true);
    } else {
        FahrplanLadenPr(name);
    }
}

void AutoLadenDateiWaehlenPr(int layout) {
    std::string proposed;
    if (layout == 1) {
        if (!plat::trimBlanks(AutoLoadBWS).empty())
            proposed = AutoLoadBWS;
        else if (!plat::trimBlanks(GleisbildDateiName).empty())
            proposed = GleisbildDateiName;
        // Text 44 names the file type in full ("Gleisbild-Dateien (*.bws)"): a "Gleisbild" after
        // it would only repeat it, so the filter reads as the open requester's does.
        const std::string chosen =
            plat::openFileRequester(languageFileText(42), proposed,
                                    languageFileText(44) + "|*.bws|  " + languageFileText(45) + "|*.*");
        if (!chosen.empty()) plat::setGadgetText(188, plat::toProgramPath(chosen));
    } else {
        if (!plat::trimBlanks(AutoLoadFP3).empty())
            proposed = AutoLoadFP3;
        else if (!plat::trimBlanks(FahrplanDateiName).empty())
            proposed = FahrplanDateiName;
        const std::string chosen =
            plat::openFileRequester(languageFileText(440), proposed, languageFileText(441));
        if (!chosen.empty()) plat::setGadgetText(189, plat::toProgramPath(chosen));
    }
}
