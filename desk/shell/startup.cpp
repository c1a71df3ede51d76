// The control desk's start: preferences, language, start notice, main window, server link,
// layout, worker, operating state and the windows of the last run, then the main loop.
#include <algorithm>
#include <thread>

#include "common/desk_preferences.h"
#include "common/icons.h"
#include "common/interface_table.h"
#include "common/language.h"
#include "common/message_log.h"
#include "common/program_services.h"
#include "common/shared_preferences.h"
#include "desk/base/globals.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "desk/engine/command_engine.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/handhelds.h"
#include "desk/locos/keypad.h"
#include "desk/locos/loco_assignment.h"
#include "desk/locos/loco_list.h"
#include "desk/locos/multiple_traction.h"
#include "desk/locos/speech.h"
#include "desk/locos/speed_steps.h"
#include "desk/server/server_link.h"
#include "desk/server/server_state.h"
#include "desk/shell/settings_apply.h"
#include "desk/shell/shell.h"
#include "desk/timetable/timetable_loading.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/auxiliary_windows.h"
#include "desk/windows/bit_setter.h"
#include "desk/windows/clocks.h"
#include "desk/worker/serial_exchange.h"
#include "desk/worker/track_power.h"
#include "layout/address_index.h"
#include "layout/cell_grid.h"
#include "layout/operation_state.h"
#include "layout/pages.h"
#include "layout/services.h"
#include "layout/state_files.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "platform/text.h"

bool shiftAtStart = false;
int64_t startCounterValue = 0;
int8_t soundAvailableFlag = 0;
bool restoreCommandStationSlots = false;

// How long the start waits for the command station (nothing here ever reports it ready).
int commandStationWaitMs = 1500;

namespace {

void readDecoderSystems() {
    std::vector<std::string> lines;
    if (plat::readLines("LokDB_DecoderSystem_1.dat", lines) != plat::FileStatus::Ok) {
        plat::messageRequester("Error", "Language file not found:   LokDB_DecoderSystem_1.dat      ");
    } else {
        for (size_t row = 0; row < 10 && row < lines.size(); ++row) {
            std::vector<std::string> f;
            size_t pos = 0;
            for (;;) {
                size_t c = lines[row].find(',', pos);
                f.push_back(lines[row].substr(pos, c == std::string::npos ? std::string::npos : c - pos));
                if (c == std::string::npos) break;
                pos = c + 1;
            }
            f.resize(6);
            decoderSystemNames[row] = f[0];
            for (int k = 0; k < 4; ++k)
                decoderSystemNumbers[row][k] = static_cast<int16_t>(plat::parseIntPrefix(f[1 + k]));
            decoderSystemTexts[row] = f[5];
        }
    }
    static const std::pair<int, const char*> formate[] = {
        {0, "SX1"}, {2, "SX1+SX2"}, {4, "SX1+SX2+DCC"},    {5, "SX1+SX2+MM"},
        {6, "DCC"}, {7, "MM"},      {11, "SX1+SX2+DCC+MM"}};
    for (const auto& f : formate) SystemFormatTabelle[f.first] = f.second;

    lines.clear();
    if (plat::readLines("LokDB_DecoderSystem_2.dat", lines) != plat::FileStatus::Ok) {
        plat::messageRequester("Error", "Language file not found:   LokDB_DecoderSystem_2.dat      ");
        return;
    }
    for (size_t row = 0; row < 10 && row < lines.size(); ++row) {
        size_t pos = 0;
        for (int field = 1; field <= 32; ++field) {
            size_t c = lines[row].find(',', pos);
            const std::string v =
                lines[row].substr(pos, c == std::string::npos ? std::string::npos : c - pos);
            if (field >= 2)
                SystemFahrstufenTabelle[row][field - 1] = static_cast<uint8_t>(plat::parseIntPrefix(v));
            if (c == std::string::npos) break;
            pos = c + 1;
        }
    }
}

}  // namespace

void applyStateFileSwitches() {
    endStateSwitches.block = endSwitches.block;
    endStateSwitches.blockBelegt = endSwitches.blockBelegt;
    endStateSwitches.weiche = endSwitches.weiche;
    endStateSwitches.signal = endSwitches.signal;
    endStateSwitches.taster = endSwitches.taster;
    endStateSwitches.fahrstrasse = endSwitches.fahrstrasse;
    endStateSwitches.fahrplan = endSwitches.fahrplan;
    endStateSwitches.bus = endSwitches.bus;
    endStateSwitches.led = endSwitches.led;
    autoloadStateSwitches.block = autoloadSwitches.block;
    autoloadStateSwitches.weiche = autoloadSwitches.weiche;
    autoloadStateSwitches.signal = autoloadSwitches.signal;
    autoloadStateSwitches.taster = autoloadSwitches.taster;
    autoloadStateSwitches.fahrstrasse = autoloadSwitches.fahrstrasse;
    autoloadStateSwitches.fahrplan = autoloadSwitches.fahrplan;
    autoloadStateSwitches.uhr = autoloadSwitches.uhr;
    autoloadStateSwitches.bus = autoloadSwitches.bus;
    autoloadStateSwitches.led = autoloadSwitches.led;
}

namespace {

// Set when the settings name a layout to load at start but there is no server to load it with.
bool layoutLeftForServer = false;

// The layout at start: asked only while logged in at the server and when the preferences
// name an existing file to load.
void loadLayoutAtStart() {
    layoutLeftForServer = false;
    if (AutoLoadGP == 0 || AutoLoadBWS.empty()) return;
    if (plat::fileSize(AutoLoadBWS) <= 0) return;
    if (!ServerVerbunden.load()) {
        layoutLeftForServer = true;  // told once the windows of the last run are open again
        return;
    }
    const int answer = plat::messageRequester(
        languageFileText(426),
        languageFileText(427) + "\n\n" + AutoLoadBWS + "\n\n" + languageFileText(428) + " ", plat::MbYesNo);
    if (answer == plat::IdYes || !GleisbildAktuell.load()) GleisbildDateiName = AutoLoadBWS;
    GleisbildOeffnenPr(0);
}

}  // namespace

std::string FensterTitelPr() {
    return " RX-VELON Client  " + languageFileText(40) + "          V4." + plat::zeroPad(22, 2);
}

namespace {

// The desk's own parts of the program services; everything else is the shared GUI form.
ProgramParts deskParts() {
    ProgramParts p;
    p.mainWindow = kHauptFenster;
    p.statusBar = kStatusLeiste;
    p.toolbar = kToolbar;
    p.diagramScroll = kGleisbildScroll;
    // The tool bar's route combo and the address usage list are views (desk_views.cpp): no read
    // of a file fills them.
    p.messageWindow = kMeldungFenster;
    p.messageList = kMeldungListe;
    p.messagePause = kMeldungAnhalten;
    p.busValue = [](int bus, int address) { return busByte(bus, address) & 0xFF; };
    // A bus is in use when the interface table assigns it (the in-use mark of [Bus2Com]).
    p.busInUse = [](int bus) { return bus >= 0 && bus < kBuses && BusZuordnungTabelle[bus].aktiv != 0; };
    p.queueBusWrite = [](int bus, int address, int value, int source) {
        queueCommand(AuftragBusDatenSenden, bus, address, value, source);
    };
    p.reportSignal = reportSignalAspect;
    p.reportLed = reportLedState;
    p.handheldNotification = handheldNotify;
    p.reportDisplayText = [](int display, const std::string& text) {
        return displayTextReported(display, text);
    };
    p.controllerLocoField = [](int controller, std::string& name) {
        const int field = kReglerGadgetBasis + kReglerGadgetsJeRegler * controller + 1;  // its loco combo
        if (!plat::gadgetExists(field)) return false;
        name = plat::gadgetText(field);
        return true;
    };
    // The desk's operation lists so far: the pending bus writes.
    p.createOperationLists = clearBusWriteList;
    p.clearOperationLists = clearBusWriteList;
    // The desk writes no timetable: its timetable window follows the running one by itself.
    p.showTimetable = [] {};
    p.toolbarButtonChanged = [](int button) {
        if (button == 5) updateTrackPowerPicture();
    };
    return p;
}

}  // namespace

void loadStateFiles() {
    // The loco-exchange questions are asked while the worker runs on (the bus and the server
    // link go on meanwhile); the values the worker writes in operation change while it stands.
    std::vector<std::string> locos;
    withWorkerStopped([&locos] { locos = sequenceLocoNames(); });
    const std::vector<LocoExchange> agreed = askLocoExchanges(locos);
    withWorkerStopped([&agreed] {
        readStateFiles(agreed);
        // The counters window shows the values read; the counter commands compare with these.
        for (int n = 1; n <= 255; ++n) ZaehlerAnzeigeTabelle[n] = ZaehlerTabelle[static_cast<size_t>(n)];
    });
}

bool runStartUp() {
    StartPhase = 1;
    connectProgramServices(deskParts());
    registerDeskViews();
    clearRunMessages();  // a new run
    // The message window's list shows the run's messages, kept whether it is open or not.
    services.logLine = [statusBar = services.logLine](const std::string& line, bool toList) {
        statusBar(line, false);
        if (toList) logRunMessage(line);
    };
    // The layout's loco lookup names the timetable's place, which only the desk knows.
    services.timetablePosition = [](int& sequence, int& action) {
        sequence = AktuelleSequenz.load();
        action = AktuelleAktion.load();
    };
    connectSettingsWindow();
    FensterStandardLesenPr();
    AlleEinstellungenLesenPr();
    buttonSize = TasterSize;
    SchnittstellenTabelleLesenPr();
    plat::msCounterStart();
    SpracheLesenPr();
    StartFensterPr("Start: " + languageFileText(40));

    int x = FensterGeometrieTabelle[0].x;
    int y = FensterGeometrieTabelle[0].y;
    const int w = FensterGeometrieTabelle[0].width > 0 ? FensterGeometrieTabelle[0].width : 973;
    const int h = FensterGeometrieTabelle[0].height > 0 ? FensterGeometrieTabelle[0].height : 709;
    shiftAtStart = plat::shiftKeyDown();
    if (shiftAtStart) x = y = 20;
    startCounterValue = plat::msCounterRead();
    plat::msCounterStart();

    loadDiagramFonts();
    IconsLadenPr();
    ListenAnlegenPr();
    soundAvailableFlag = plat::soundStart() ? 1 : 0;
    // The warning of a missing database waits for the second load below: at this point the
    // texts are still German, whatever language the user chose.
    LokDbLadenPr("");
    if (plat::fileExists(errorFileName)) plat::deleteFile(errorFileName);
    if (detectorTrace.reopen()) {
        detectorTrace.writeLine("Start: " + plat::zeroPad(plat::msCounterRead(), 6));
        plat::msCounterStart();
    }
    // The counter was restarted above (up to three times): every time the start-up keeps is
    // taken from here on, so none of them lies in an earlier count.
    startTime = plat::MsStamp::now();
    KcuTaktZeit = 10000;
    KcuStartFrist.store(plat::DueTime::at(startTime.lineMs() + 3000));
    FehlerDateiSchreibenPr(120);
    ZozuriridEinstellungenLesenPr();
    applyStateFileSwitches();
    SeitenLayout = configuredPageLayout;
    TastaturHidSuchenPr();
    SpracheWechselnPr(Sprache, 0);
    SeitenLayoutBerechnenPr();

    if (!plat::openWindow(kHauptFenster, x, y, w, h, FensterTitelPr(),
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinSizeGadget |
                              plat::WinMinimizeGadget | plat::WinMaximizeGadget)) {
        plat::closeWindow(kStartFenster);
        return false;
    }
    markWindowOpen(kHauptFenster);
    setPlaceOfPlacelessWindows([] { return placeBelowMainMenus(); });
    if (!HauptFensterEinrichtenPr()) return false;
    plat::setWindowCallback([](int window, int message, int64_t wParam, int64_t lParam) {
        HauptFensterCallbackPr(window, message, wParam, lParam);
    });
    FensterRahmenMerkenPr(kHauptFenster);
    PopupMenuesErstellenPr();

    // Downloads from the server land in these folders; an installation may lack an empty one.
    plat::createFolder("Stellwerk");
    plat::createFolder("Fahrplan");
    NetzwerkStartenPr();
    if (!ServerVerbunden.load()) ProtokollMeldungPr(messageText(565));
    loadLayoutAtStart();
    if (FahrplanNachladen.load()) {
        takeServerTimetableName();
        FahrplanDateiLesenPr();
        FahrplanNachladen = false;
    }
    HilfeTexteLadenPr();
    clearLocoList();
    LokDbLadenPr(languageFileText(630) + "LokDB_V4.dat" + languageFileText(631));
    GleisbildZellenAufbauenPr();
    startWorker();

    // Wait for the command station; the windows repaint meanwhile, and whatever the user does
    // and the other threads report stays queued for the main loop.
    // Nothing sets the command station's port, so the entry read is that of port 0.
    const plat::DueTime deadline =
        plat::DueTime::after(static_cast<uint64_t>(std::max(0, commandStationWaitMs)));
    while (deadline.pending() && PortTabelle[0].zustand.load() != PortZustandLaeuft)
        plat::pauseKeepingEvents(static_cast<int>(std::min<uint64_t>(50, deadline.remaining())));
    if (commandStationWaitMs > 0) plat::pauseKeepingEvents(150);

    // The state files (read with or without a layout) and the whole pass set loco names and block states,
    // which the worker writes in operation: they change while it stands (the state files' questions
    // are asked while it runs). What the server said at the log-in, before the layout was read,
    // is what the layout shows.
    if (!shiftAtStart) loadStateFiles();
    withWorkerStopped([] {
        serverstate::applyToLayout();
        BildZeichnenPr();
    });
    TastenkuerzelSetzenPr(kHauptFenster);
    startSpeechThread();
    // The decoder-system tables and the controllers' stored settings are read in bulk, which
    // the worker's ramps and bus evaluation read: while it is stopped.
    withWorkerStopped([] {
        readDecoderSystems();
        controllersFromSettings();
        resetControllerSlots();  // what the settings say was held is assigned again by the windows
    });
    // What the user does meanwhile stays queued for the main loop.
    if (RegMask != 0 || RegMask1 != 0) ReglerFensterAlleOeffnenPr();
    if (StMask > 0) StellerFensterPr();
    plat::activateWindow(kHauptFenster);
    FensterOffenTabelle[12] = 0;
    // The worker resets them too, when the server switches the timetable.
    // FahrplanGeladen is the worker's, as the rest of the timetable.
    bool timetableLoaded = false;
    withWorkerStopped([&timetableLoaded] {
        TimerRuecksetzenPr();
        FlaggenLoeschenPr();
        timetableLoaded = FahrplanGeladen == 1;
    });
    SpracheWechselnPr(Sprache, 1);
    if (AutoLoadZe) {
        pressToolbarButton(5, true);
        ZentraleEinAusPr(1);
    }
    if (AutoLoadBld > 1) SeiteWechselnPr(AutoLoadBld);
    if (AutoLoadDo == 1 && timetableLoaded) startTimetableAutostart(500);
    KupplungsAdressenPruefenPr();
    // The main window stays on top from here on (lifted only for the reports that need it).
    plat::setWindowTopmost(kHauptFenster, true);
    plat::showWindow(kHauptFenster, true);
    plat::setWindowTopmost(kHauptFenster, true);
    SetupSpracheLesenPr();
    if (AngezeigteSequenz > 99) AngezeigteSequenz = 99;
    FensterWiederOeffnenPr();
    if (layoutLeftForServer) {
        // The layout is loaded at start only with the server. The desk would otherwise start
        // empty without a word: the log says why and what to do. The last line, which the status
        // bar keeps, names where the server address is entered; a message window the last run
        // left open shows both lines.
        ProtokollMeldungPr(messageText(184));
        ProtokollMeldungPr(messageText(ClientServerName.empty()     ? 182
                                       : serverConnectionDeclined() ? 187
                                                                    : 183));
    }
    plat::closeWindow(kStartFenster);
    plat::setWaitCursor(false);
    TachoSkalaBerechnenPr();
    if (plat::createPopupMenu(kRunningTimesPopup)) {
        plat::menuItem(1, "");
        plat::menuItem(2, "");
    }
    StartPhase = 0;
    KcuTaktZeit = 800;
    plat::activateWindow(kHauptFenster);
    for (const ControllerCatchUpEntry& r : ReglerNachholListe) ReglerLokZuweisenPr(r.regler);
    ReglerNachholListe.clear();
    if (!DoppeltraktionMeldungListe.empty())
        plat::postWindowMessage(kHauptFenster, plat::WmFensterMeldung,
                                DoppeltraktionMeldungListe.front().outcome, FensterMeldungDoppeltraktion);
    if (FensterGeometrieTabelle[0].state == kWindowStateMaximised) plat::maximizeWindow(kHauptFenster);
    // Slots read from the state files: the interface exchange restores them on a Yes.
    if (!KcuSlotListe.empty())
        restoreCommandStationSlots =
            plat::messageRequester(
                languageFileText(555),
                languageFileText(556) + "\n\n" + languageFileText(557) + "\n" + languageFileText(558),
                plat::MbYesNo) == plat::IdYes;
    // The worker runs already: the stops are written between two of its cycles, as its own
    // writes and their evaluation are.
    withWorkerStopped([] {
        for (int t = 1; t < static_cast<int>(DrehscheibeTabelle.size()) && t <= 4; ++t) {
            DrehscheibeDaten& d = DrehscheibeTabelle[t];
            if (d.mitteX <= 0 || !busAddressValid(d.bus, d.adresse)) continue;
            d.arbeitsWerte3[2] = 1;
            // The stop goes to the turntable through the server, as every write of the desk does.
            writeBusLocally(d.bus, d.adresse, 240, 6, ObjektTypDrehscheibe);
        }
    });
    // The block plates show loco names, which the worker writes in operation.
    withWorkerStopped([] { BloeckeZeichnenPr(); });
    drawOnDiagram([] { WeichenZeichenPr(); });
    DoppeltraktionPruefenPr(0);
    UhrLaeuft = 1;
    drawOnDiagram([] { TasterZeichnenPr(); });
    queueCommand(AuftragServerBereit);
    plat::activateWindow(kHauptFenster);
    return true;
}

void MainPR() {
    if (!runStartUp()) return;
    while (!programEnded.load()) mainLoopStep(20);
}

int ProgrammStartPr() {
    createGlobalTables();
    MainPR();
    return 0;
}
