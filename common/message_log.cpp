/*
 * Stamps messages with the time and passes them to the log display, the trace files and an error
 * file. Plain text is wrapped as MessageText and handed to showLogLine, and to rxTrace as well
 * while traceSwitch is set. Each TraceFile guards its handle with its own mutex, so two threads
 * cannot mix their lines. Setting traceSwitch opens nothing here: rxTrace drops its lines until it
 * has been reopened.
 */
#include "common/message_log.h"

#include <cstdio>

#include "layout/services.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/text.h"

TraceFile rxTrace("RX_TRACE.TXT");
TraceFile detectorTrace("DRM_Trace.dat");
TraceFile routeTrace("FahrstrassenTrace.dat");
TraceFile timetableLog("FP_PROTOKOLL.TXT");

std::atomic<bool> traceSwitch{false};
std::atomic<bool> routeTraceSwitch{false};
std::string errorFileName = "Error.dat";

TraceFile::~TraceFile() {
    close();
}

// The former file is closed first, so after a failure nothing is open and writeLine drops its
// lines.
bool TraceFile::reopen() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_) std::fclose(file_);
    // Binary mode keeps the "\r\n" from writeLine as it is; text mode on Windows would make it
    // "\r\r\n".
    file_ = std::fopen(plat::resolvePath(name_).c_str(), "wb");
    open_ = file_ != nullptr;
    return file_ != nullptr;
}

void TraceFile::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
    open_ = false;
}

void TraceFile::writeLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!file_) return;
    const std::string bytes = plat::utf8ToCp1252(line) + "\r\n";
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::fflush(file_);
}

// Takes effect at the next reopen; a file already open goes on under its old name.
void TraceFile::setName(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    name_ = name;
}

std::string timedLogLine(const std::string& text) {
    return plat::formatDate("%hh:%ii:%ss") + " - " + text;
}

void writeTraceLine(const std::string& text) {
    if (!traceSwitch.load()) return;
    rxTrace.writeLine(plat::zeroPad(plat::systemTickCount(), 8) + " - " + plat::formatDate("%hh:%ii:%ss") +
                      text);
}

int ProtokollMeldungPr(const std::string& text) {
    return ProtokollMeldungPr(MessageText(text));
}

int ProtokollMeldungPr(const MessageText& text) {
    // Taken once, so display and trace show the same time for one message.
    const std::string lead = plat::formatDate("%hh:%ii:%ss") + " - ";
    const std::string shown = text.str();
    showLogLine(lead, text, !shown.empty());
    if (traceSwitch.load())
        rxTrace.writeLine(plat::zeroPad(plat::systemTickCount(), 8) + " - " + lead + shown);
    return 0;
}

int FehlerDateiSchreibenPr(int32_t code) {
    const std::string line = plat::formatDate("%dd.%mm.%yyyy %hh:%ii:%ss") + ", " +
                             std::to_string(plat::systemTickCount()) + ", " + std::to_string(code);
    plat::appendLine(errorFileName, line);  // an error file that cannot be opened gets nothing
    return 0;
}

int switchRouteTrace(bool ein) {
    if (ein) {
        if (!routeTrace.reopen()) {
            routeTraceSwitch = false;
            ProtokollMeldungPr("Fahrstrassen-Trace kann nicht geöffnet werden: " + routeTrace.name());
            return 0;
        }
        // Set only once the file is open, so the switch never announces a file that could not be
        // created.
        routeTraceSwitch = true;
        ProtokollMeldungPr("öffne Fahrstrassen-Trace: " + routeTrace.name());
    } else {
        // The switch goes off before the file closes; a line that still arrives after the close is
        // dropped by writeLine.
        routeTraceSwitch = false;
        plat::sleepMs(100);  // lets a writer in the worker finish its line
        routeTrace.close();
        ProtokollMeldungPr("schließe Fahrstrassen-Trace");
    }
    return 0;
}

void logLibraryMessages() {
    plat::setLogSink([](const std::string& text) { ProtokollMeldungPr(text); });
}
