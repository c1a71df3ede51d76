// Starting the suite's programs from the installation folder, the single-instance check, the
// interface tool and the port list in place of the device manager.
#include <chrono>
#include <cstdio>

#include "common/geometry.h"
#include "common/interface_table.h"
#include "common/language.h"
#include "common/settings_window.h"
#include "common/shared_preferences.h"
#include "launcher/launcher.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/serial.h"
#include "platform/single_instance.h"

namespace {
constexpr const char* kInstanzName = "RX-VELON-Fenwarly";

// Runs the file without waiting; a start that fails is reported and the launcher stays. The
// launcher ends once the program runs: the settings it holds unconfirmed are asked about first.
bool runProgram(int entry) {
    const std::string& datei = ProgrammTabelle[entry];
    const auto notStarted = [&datei] {
        plat::messageRequester(languageFileText(221),
                               languageFileText(319) + " \n\n" + datei + "\n\n" + languageFileText(93),
                               plat::MbOk | plat::MbIconError);
        return false;
    };
    // A program that is not there is said before the settings are asked about: the launcher stays.
    if (!plat::fileExists(datei)) return notStarted();
    if (!settingsEndQuestion("RX-VELON", takeOverLauncherSettings)) return false;
    if (plat::startProgram(datei, StartParameterPr(entry), false) != 0) return true;
    return notStarted();
}
}  // namespace

int32_t startTickCount() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ms)));
}

std::string StartParameterPr(int entry) {
    if (entry == 5) return "RXVMenu";
    return std::to_string(startTickCount());
}

bool EinzelStartPruefenPr() {
    for (;;) {
        if (plat::acquireSingleInstance(kInstanzName, [] {
                // The running copy takes the request as the close of its main window.
                plat::Event e;
                e.kind = plat::EventCloseWindow;
                e.window = kHauptFenster;
                plat::postEvent(e);
            }))
            return true;
        const int antwort =
            plat::messageRequester("RX-VELON  ", languageFileText(110) + "\n" + languageFileText(304),
                                   plat::MbYesNo | plat::MbIconError);
        if (antwort != plat::IdYes) {
            launcherEnded = true;
            if (launcherExitAction) launcherExitAction(0);
            return false;
        }
        plat::sendCloseRequest(kInstanzName);
        plat::openWindow(kZweitstartFenster, 0, 0, 150, 0, languageFileText(305),
                         plat::WinTitleBar | plat::WinScreenCentered);
        handleEventsFor(5500);
        plat::closeWindow(kZweitstartFenster);
    }
}

void ProgrammKnopfStartenPr(int entry) {
    if (entry < 1 || entry > 5) return;
    const std::string& datei = ProgrammTabelle[entry];
    if (plat::fileSize(datei) >= 2) {
        ComPortSchliessenPr(0);
        if (runProgram(entry)) LauncherBeendenPr(0);
        return;
    }
    plat::messageRequester(languageFileText(221),
                           languageFileText(319) + " \n\n" + datei + "\n\n" + languageFileText(320),
                           plat::MbOk);
}

void ProgrammTasteStartenPr(int entry) {
    if (entry < 1 || entry > 6) return;
    if (plat::fileSize(ProgrammTabelle[entry]) < 1) return;
    if (runProgram(entry)) LauncherBeendenPr(0);
}

void InterfaceToolStartenPr() {
    plat::setWindowTopmost(kHauptFenster, false);
    ComPortStoppenPr();
    plat::startProgram("Holvenstad.exe", "", true);
    handleEventsFor(400);
    AlleEinstellungenLesenPr();
    handleEventsFor(200);
    plat::setWindowTopmost(kHauptFenster, true);
    ThreadStopp = false;
    if (!launcherReinitialise(ReinitLanguage::Kept)) launcherEnded = true;
}

void GeraeteManagerStartenPr() {
    // No device manager here: the serial ports found are listed instead, in a box of the
    // launcher's own, which shows over the settings window without any window put on top. Set
    // on top afterwards, the launcher's windows would cover every other program's windows (the
    // help page, another program's question) for as long as the launcher runs.
    const std::string liste = serialDeviceListText();
    plat::messageRequester("RX-VELON", liste.empty() ? "-" : liste, plat::MbOk | plat::MbIconInfo);
}
