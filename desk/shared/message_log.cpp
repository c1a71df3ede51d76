/*
 * Sends log lines to the display and, while tracing is switched on, to trace files.
 * ProtokollMeldungPr is the common path, which the platform's log output can also be routed into.
 * Each TraceDatei guards its file handle with its own mutex, so threads can write, open and close
 * it independently; the atomic switches are checked without that lock.
 */
#include "desk/shared/message_log.h"

#include <cstdio>

#include "layout/services.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/text.h"

TraceDatei RxTraceDatei("RX_TRACE.TXT");
TraceDatei DrmTraceDatei("DRM_Trace.dat");
TraceDatei FahrstrassenTraceDatei("FahrstrassenTrace.dat");
TraceDatei FpProtokollDatei("FP_PROTOKOLL.TXT");

std::atomic<bool> TraceSchalter{false};
std::atomic<bool> FahrstrassenTraceSchalter{false};
std::string FehlerDateiName = "Error.dat";

TraceDatei::~TraceDatei() {
    schliessen();
}

// Binary mode keeps the line ends as zeile writes them, and "w" empties an existing file, so each
// opening starts a new trace.
bool TraceDatei::oeffnen() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = std::fopen(plat::resolvePath(name_).c_str(), "wb");
    offen_ = file_ != nullptr;
    return file_ != nullptr;
}

void TraceDatei::schliessen() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
    offen_ = false;
}

// The handle is tested under the lock, so a concurrent close cannot fall between test and write.
// Flushing each line keeps it even if the program ends abruptly.
void TraceDatei::zeile(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!file_) return;
    const std::string bytes = plat::utf8ToCp1252(line) + "\r\n";
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::fflush(file_);
}

// Takes effect at the next oeffnen; a file already open goes on under its old name.
void TraceDatei::setName(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    name_ = name;
}

std::string protokollZeile(const std::string& text) {
    return plat::formatDate("%hh:%ii:%ss") + " - " + text;
}

int ProtokollMeldungPr(const std::string& text) {
    const std::string line = protokollZeile(text);
    showLogLine(line, !text.empty());
    if (TraceSchalter.load()) RxTraceDatei.zeile(plat::zeroPad(plat::systemTickCount(), 8) + " - " + line);
    return 0;
}

int FehlerDateiSchreibenPr(int32_t code) {
    const std::string line = plat::formatDate("%dd.%mm.%yyyy %hh:%ii:%ss") + ", " +
                             std::to_string(plat::systemTickCount()) + ", " + std::to_string(code);
    plat::appendLine(FehlerDateiName, line);  // an error file that cannot be opened gets nothing
    return 0;
}

int fahrstrassenTraceSchalten(bool ein) {
    if (ein) {
        if (!FahrstrassenTraceDatei.oeffnen()) {
            // oeffnen has already closed any earlier file, so the switch must not stay on.
            FahrstrassenTraceSchalter = false;
            ProtokollMeldungPr("Fahrstrassen-Trace kann nicht geöffnet werden: " +
                               FahrstrassenTraceDatei.name());
            return 0;
        }
        FahrstrassenTraceSchalter = true;
        ProtokollMeldungPr("öffne Fahrstrassen-Trace: " + FahrstrassenTraceDatei.name());
    } else {
        // The switch goes off before the file is closed, so that no new lines are started
        // meanwhile.
        FahrstrassenTraceSchalter = false;
        plat::sleepMs(100);  // lets a writer in the worker finish its line
        FahrstrassenTraceDatei.schliessen();
        ProtokollMeldungPr("schließe Fahrstrassen-Trace");
    }
    return 0;
}

void protokollAlsLogSinkSetzen() {
    plat::setLogSink([](const std::string& text) { ProtokollMeldungPr(text); });
}
