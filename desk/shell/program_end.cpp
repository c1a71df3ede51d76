// The end of the control desk: worker stopped, windows stored, both preference files
// written, the launcher started.
#include <cstdlib>

#include "common/desk_preferences.h"
#include "common/geometry.h"
#include "common/language.h"
#include "common/message_log.h"
#include "common/settings_window.h"
#include "common/shared_preferences.h"
#include "desk/base/worker.h"
#include "desk/locos/controller_windows.h"
#include "desk/shell/shell.h"
#include "desk/windows/bit_setter.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "platform/process.h"

std::atomic<bool> programEnded{false};
std::function<void(int exitCode)> exitProcessAction = [](int exitCode) {
    plat::shutdownGui();
    std::exit(exitCode);
};

void ProgrammEndePr(int8_t mode) {
    if (mode != 1 || programEnded.load()) return;
    // Asked before anything stops: Cancel, or a value the confirm refuses, keeps the desk running.
    if (!settingsEndQuestion(languageFileText(672), [] {
            EinstellungenUebernehmenPr(1);
            return !plat::windowExists(kSettingsWindow);
        }))
        return;
    if (programEnded.exchange(true)) return;
    Stoppflag = true;
    // The worker is asked to stop and waited for; it is never killed, so it leaves no lock
    // held and no file half written.
    if (workerRunning()) stopWorker();
    for (int i = 0; i < 21; ++i) plat::windowEvent();
    ReglerFensterAlleSchliessenPr();
    controllersToSettings();
    StellerFensterSchliessenPr(0);
    StMask = static_cast<int32_t>(FensterTabelle[16]);  // the bit-setter window was open
    // The windows that open again at the next start come back where they were left.
    storeOpenWindowPlaces();
    FensterPositionMerkenPr(FensterTabelle[kHauptFenster]);
    // A settings window still open was never confirmed: the colours its buttons changed are
    // given back before the shared file is written, as at any close without a confirm.
    if (plat::windowExists(kSettingsWindow)) closeSettingsWindow();

    bool ok = true;
    AlleEinstellungenSchreibenPr(&ok);
    if (!ok) ProtokollMeldungPr(messageText(388) + EinstellungenDatei);
    DeskPreferencesSource quelle;
    quelle.buttonDown = [](int button) { return toolbarButtonDown(button); };
    quelle.digitalClock = [] { return plat::gadgetState(433) != 0; };
    ZozuriridEinstellungenSchreibenPr(quelle, &ok);
    if (!ok) ProtokollMeldungPr(messageText(388) + deskPreferencesFile);

    plat::freeImage(kDiagramImage);
    const plat::ProgramHandle launcher = plat::startProgram("Fenwarly.exe", "", false);
    plat::releaseProgram(launcher);
    detectorTrace.close();
    rxTrace.close();
    routeTrace.close();
    timetableLog.close();
    if (exitProcessAction) exitProcessAction(0);
}
