// Procedures the worker, the server link and the bus evaluation call that other parts of the
// program provide. Until those parts exist, worker_calls_ahead.cpp gives each the least
// behaviour as a weak definition; whoever builds the real one deletes its stub line there
// (a weak stub in the archive would otherwise keep the real object from being pulled in).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "layout/draw_diagram.h"

// The drawers of single objects and the redraw queue come from layout/draw_diagram.h.

// ---- interlocking and loco control called by worker commands and received messages
int TasterSetzenPr(int button, int mode, int hold, int tell);
int SignalSchaltenPr(int signal, int source);
int LedSchaltenPr(int led, int onOff, int source);
int FahrstrasseAktivierenPr(int route, int activate, int third, int timetable, const std::string& loco,
                            int keep, int value);
int FahrstrassenAbbrechenPr();
int FahrplanSchaltenPr(int act, int tell);
int ZentraleEinAusPr(int tell);
int ReglerKommandoPr(int value, int controller, int command);
int ReglerBeschleunigungSetzenPr(int controller, int target);
int BeschleunigungAusfuehrenPr();
// A signal that follows blocks goes to stop when `occupied`, else to proceed.
int SignalAutomatikPr(int signal, int occupied);

// ---- window-thread services, reached through hooks the shell installs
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

// FensterMeldung sub-codes the worker and the server link post.
constexpr int FensterMeldungLokDbGeladen = 25;
constexpr int FensterMeldungGleisbildGeladen = 26;
constexpr int FensterMeldungStellwerkAnfordern = 27;
constexpr int FensterMeldungLokDbAbweichend = 28;
constexpr int FensterMeldungNeuZeichnen = 32;
