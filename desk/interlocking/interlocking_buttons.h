// Push buttons, LED indicators and turntables: operated by clicks and commands, and following
// the bus values of their addresses.
#pragma once
#include <cstdint>

// A click on the push button: a message and `AuftragTaster` (toggle) for the worker. Returns 0.
int TasterKlickPr(int button);
// Mode 1 on, 2 off, 3 toggle, 0 keep; `tell` reports a button without address to the server.
int TasterSetzenPr(int button, int mode, int source, int tell);
// A push button switched by the user's click; false when it was refused or the server did not hear of it.
bool switchButtonFromClick(int button, int mode, int source);
// A state the server reported for a push button: shown, never written to the bus again nor
// reported back (the server told it; a button with an address reaches the bus through it).
void showButtonFromServer(int button, int mode);
// `onOff` 98 off, 99 on.
int LedSchaltenPr(int led, int onOff, int source);
// As LedSchaltenPr; false when the LED's byte could not go out (refused, or the link lost on the way).
bool switchLedBit(int led, int onOff, int source);
// One of the twenty turntable control buttons (9501..9520). Returns 0.
int DrehscheibeTastenPr(int button);
// The same with the Ctrl state as it was when the button was clicked.
int turntableButton(int button, bool ctrlHeld);

// The evaluation's push-button group pre-pass, once per changed byte.
void buttonGroupPrePass(int bus, int address, int value, int diff);
// The evaluation's handlers for a push button (kind 9) and an LED (kind 12) on bit `z`.
void evaluateButtonBit(int button, int bus, int address, int value, int z);
void evaluateLedBit(int led, int bus, int address, int value, int z);
// Turntable feedback on its address (kind 23) and on address + 1 (kind 38).
int DrehscheibeRueckmeldungPr(int turntable, int value);
void evaluateTurntableSecondValue(int turntable, int value);

// Colours of the turntable's state box.
constexpr int32_t kTurntableBlack = 0;
constexpr int32_t kTurntableRed = 255;
constexpr int32_t kTurntableGreen = 0xBB00;
constexpr int32_t kTurntableTarget = 0xFF0000;
