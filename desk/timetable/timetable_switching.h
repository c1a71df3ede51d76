// The desk's timetable folder: loading a timetable, switching it (this header), the sequence
// windows and the speed-measurement settings.
//
// Switching the timetable on and off in step with the server, the timetable window with its
// running protocol of the server's progress reports, and the jump to an action.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"

// Gadgets of window 7 that only this unit names.
constexpr int kFahrplanSprungZiel = 601;  // the last jump target

// act 1 switches to the state toolbar button 7 shows, 0 starts anew; `tell` reports it to the server.
// It runs on the worker (or before the worker starts): it resets the tables the worker works on.
int FahrplanSchaltenPr(int act, int tell);
// The switch asked for by the window thread: handed to the worker, or run at once while there
// is no worker.
void requestTimetableSwitch(int act, int tell);
// The body of the automatic start's thread: waits, presses button 7 and hands the switch to the
// worker.
int FahrplanAutostartPr(int ms);
// Starts the automatic start's thread (once; the start-up calls it).
void startTimetableAutostart(int ms);
// Opens the timetable window, or closes it when it is open.
int FahrplanFensterOeffnenPr();
// Window 7's texts, when open, in the current language (a language switch); the protocol shown
// stays.
void setTimetableWindowTexts();
// A timetable was read (window thread): window 7 names it and offers its sequences `names`
// (by number), window 14 names its file and shows its action again, and window 3 enables the
// boxes of the sequences that have a first action (`runnable`, by number); its ticks, made
// against the runnable-sequence table that a load keeps, stay.
void timetableWindowsFollow();
int TimerRuecksetzenPr();
int FlaggenLoeschenPr();
// The protocol row of the current action (worker thread).
int FahrplanProtokollZeilePr();
// The protocol row of action `a`.
struct FahrplanAktionDaten;
int protocolRow(const FahrplanAktionDaten* a);
// A new timetable: the protocol's memory of the last one's reports is forgotten (worker stopped
// or on the worker).
void forgetProtocolMemory();
// The jump to the action typed in combo 603.
int FahrplanSprungPr();

// A progress report of the server (message "C") on the worker thread.
void sequenceReported(int sequenz, int aktion);
// The window thread chose sequence `sequenz` to show (spin 95, combo 273): the protocol
// shows its next action again; the repeat counts stay, their keys are forgotten.
void showTimetableSequence(int sequenz);
void forgetRepeatKeys();

struct ProtokollWiederholungDaten {
    std::atomic<int32_t> key{0};  // (AngezeigteSequenz - 1) * 2999 + action
    std::atomic<int32_t> count{0};
};

// Life: a new run (off, sequence 0); the timetable switch, the server's timetable messages and
// each action run change them; the protocol rows' repeat memory is the timetable window's.
extern std::atomic<int8_t> FahrplanLaeuft;
extern std::atomic<int16_t> AktuelleSequenz;
extern std::atomic<int16_t> AktuelleAktion;
extern std::atomic<int16_t> LetzteProtokollAktion;  // 255 = none
extern int32_t LetzteProtokollSequenz;              // worker's
extern ProtokollWiederholungDaten ProtokollWiederholungTabelle[6];
extern int8_t ProtokollWiederholt;        // worker's
extern plat::DueTime ProtokollSperrzeit;  // worker's: repeated rows are suppressed until then

// ---- what switching asks of the locos (desk/locos) ------------------------------------------
// Takes the timetable's ramps off; the controllers' ramps stay.
void removeTimetableRamps();
// The speed step for `kmh` by the speed points in row `row`.
int8_t FahrstufeVonGeschwindigkeitPr(float kmh, int row);
