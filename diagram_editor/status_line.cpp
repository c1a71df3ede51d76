// The editor's status line: the message field with the message shown before it, and the clock
// thread that keeps the time of day in its own field.
#include <thread>

#include "diagram_editor/editor.h"
#include "platform/clock.h"
#include "platform/gui.h"

std::string AktuelleMeldung;
std::string VorigeMeldung;

namespace {
std::thread uhrThread;
std::atomic<bool> uhrStopp{false};
}  // namespace

// By value: restoring passes VorigeMeldung itself, which step 1 overwrites.
void StatusMeldungPr(std::string text) {
    VorigeMeldung = AktuelleMeldung;
    AktuelleMeldung = std::move(text);
    if (plat::statusBarExists(kEditorStatus))
        plat::setStatusBarText(kEditorStatus, kFeldMeldung, AktuelleMeldung);
}

void showMessageInPlace(const std::string& text) {
    AktuelleMeldung = text;
    if (plat::statusBarExists(kEditorStatus)) plat::setStatusBarText(kEditorStatus, kFeldMeldung, text);
}

void UhrThreadPr(int) {
    std::string gezeigt;
    bool etwasGezeigt = false;
    while (!uhrStopp) {
        const std::string jetzt = plat::formatDate("%hh:%ii:%ss");
        if (!etwasGezeigt || jetzt != gezeigt) {
            gezeigt = jetzt;
            etwasGezeigt = true;
            if (plat::statusBarExists(kEditorStatus))
                plat::setStatusBarText(kEditorStatus, kFeldUhr, " " + jetzt);
            for (int i = 0; i < 20 && !uhrStopp; ++i) plat::sleepMs(10);
        }
        plat::sleepMs(10);
    }
}

// The thread is ended by its flag and joined, never killed.
void startClockThread() {
    stopClockThread();
    uhrStopp = false;
    uhrThread = std::thread(UhrThreadPr, 0);
}

void stopClockThread() {
    if (!uhrThread.joinable()) return;
    uhrStopp = true;
    uhrThread.join();
}

bool clockThreadRunning() {
    return uhrThread.joinable();
}
