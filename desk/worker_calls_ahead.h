// Window-thread services the worker, the server link and the bus evaluation reach through
// hooks the shell installs.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct WorkerHooks {
    // FensterMeldung (1166) to the main window: sub-code and value.
    std::function<void(int subCode, int64_t value)> fensterMeldung;
    // A yes/no question; only asked on the window thread (the worker never waits on it).
    std::function<bool(const std::string& caption, const std::string& text)> frageJaNein;
    // An OK box; from the worker it is handed to the window thread without waiting.
    std::function<void(const std::string& caption, const std::string& text)> hinweis;
    // Status bar field text / picture of the main window.
    std::function<void(int field, const std::string& text)> statusText;
    std::function<void(int field, int picture)> statusBild;
    // Shift held at this moment (refusal overrides).
    std::function<bool()> shiftGehalten;
    // Language text n.
    std::function<std::string(int n)> text;
    // A toolbar button's state (5 track power, 7 timetable, 18 signals follow blocks).
    std::function<void(int button, int state)> toolbarKnopf;
    // A beep (frequency, duration); none without the hook.
    std::function<void(int hz, int ms)> piep;
    // Toolbar button 5 (track power) is down.
    std::function<bool()> stromEin;
};
extern WorkerHooks workerHooks;

void fensterMeldungSenden(int subCode, int64_t value);
std::string workerText(int n);
bool shiftGehalten();
