// The windows of the timetable's sequences: showing and changing one action (window 14), the
// runnable sequences with their start switch (window 3) and a waiting sequence's loco name
// (window 11).
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "desk/base/worker.h"
#include "desk/windows/auxiliary_windows.h"

constexpr int kSequenzLoknameFenster = 11;

// Gadgets of windows 14, 3 and 11 that only this unit names.
constexpr int kSequenzAktionEingabe = 260;
constexpr int kSequenzAktionBezeichnung = 267;
constexpr int kSequenzAktionWert = 268;
constexpr int kSequenzAktionBezeichnung2 = 269;
constexpr int kSequenzAktionText = 271;
constexpr int kSequenzAktivBasis = 3000;  // + sequence 1..99: its box
constexpr int kSequenzLokCombo = 632;
constexpr int kSequenzLokOk = 633;
constexpr int kSequenzAktivLabelBasis = 3100;  // + sequence 1..99: the number over its box

// Worker command 7: shows (0) or changes (1) the chosen part of the action; the window
// thread closes window 14 with 0 through button 262.
int SequenzAktionAnzeigenPr();
int SequenzAktionAendernPr(int flag);
int SequenzenAktivFensterPr();
int SequenzLoknameFensterPr();
// The texts of windows 3 and 11, when open, in the current language (a language switch).
void setSequenceWindowsTexts();
// OK of window 11: the chosen loco becomes the waiting sequence's loco name.
int SequenzStartSchalterPr(int on);
// Button 104 of window 3: worker command 44 with the boxes the user changed (t1, one character per
// sequence: '0' cleared, '1' ticked, '-' left alone), Ctrl held at the click (a1) and the window's
// opening (a2).
void queueRunnableSequencesTakeOver();
// Worker command 44: those states become the runnable sequences; window message 24 carries the
// opening back.
void takeOverRunnableSequences(const AuftragDaten& a);
// Message 24: the take-over of this opening of window 3 closes it; one from an earlier opening
// leaves it open and shows its result in the boxes the user left alone.
void runnableSequencesTakenOver(int64_t opening);
// Window 3's view: the boxes the user left alone show the runnable sequences as last taken over.
void showRunnableSequencesTaken();
std::string runnableSequencesTakenDiff();
// Button 633 of window 11.
void sequenceLocoChosen();

// The sequence that waits for a loco name typed at the keyboard, 0 = none.
// Life: set while the sequence loco-name window waits for a typed name; a timetable load ends
// the wait (forgetLocoNameWait).
extern std::atomic<int32_t> LoknameTastaturSequenz;
// A new timetable replaces the sequence that waited for a typed name: nothing waits any more,
// and window 11, which would write its choice into the new timetable's sequence of that
// number, closes.
void forgetLocoNameWait();

// Stores the window's place and closes it.
int SequenzenAktivFensterSchliessenPr();
