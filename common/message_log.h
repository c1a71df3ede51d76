// The message log: one entry point for everything noteworthy, callable from the window thread
// and from the worker. A log line is the time "hh:mm:ss", " - " and the text; it goes to the
// status bar, the message window and, while tracing is on, "RX_TRACE.TXT". Failures are kept
// in "Error.dat".
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "layout/message_text.h"

// A trace file that stays open while its switch is on. Lines are written whole and flushed
// at once, from either thread.
class TraceFile {
  public:
    explicit TraceFile(std::string name) : name_(std::move(name)) {}
    ~TraceFile();
    // Opens the file anew (an older trace is replaced); false when it cannot be created.
    bool reopen();
    void close();
    bool isOpen() const { return open_.load(); }
    // Writes one line (cp1252, CRLF); nothing when the file is not open.
    void writeLine(const std::string& line);
    const std::string& name() const { return name_; }
    void setName(const std::string& name);

  private:
    std::string name_;
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::atomic<bool> open_{false};
};

extern TraceFile rxTrace;        // "RX_TRACE.TXT"
extern TraceFile detectorTrace;  // "DRM_Trace.dat", open for the whole run
extern TraceFile routeTrace;     // "FahrstrassenTrace.dat"
extern TraceFile timetableLog;   // "FP_PROTOKOLL.TXT"

// Trace switches, read by both threads.
extern std::atomic<bool> traceSwitch;  // lines go to "RX_TRACE.TXT"
extern std::atomic<bool> routeTraceSwitch;

extern std::string errorFileName;  // "Error.dat"

// Logs one message. Returns 0. A message made of language texts is given as its parts, so that
// the status line shows it anew after a language switch.
int ProtokollMeldungPr(const std::string& text);
int ProtokollMeldungPr(const MessageText& text);
// While tracing is on: one line of "RX_TRACE.TXT", the system's ms counter (8 digits), " - ",
// the time of day, then `text`.
void writeTraceLine(const std::string& text);
// The log line for a text at the current time: "hh:mm:ss - text".
std::string timedLogLine(const std::string& text);

// Appends one entry "dd.mm.yyyy hh:mm:ss, <ms counter>, <code>" to "Error.dat". Returns 0.
int FehlerDateiSchreibenPr(int32_t code);

// Switches the route trace; returns 0. The file is created anew when switched on; when it
// cannot be created the switch stays off and the failure is logged.
int switchRouteTrace(bool ein);

// Makes the message log the sink of library messages (plat::logMessage).
void logLibraryMessages();
