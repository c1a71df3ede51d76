// Push buttons and LED indicators in operation.
#pragma once

// Mode 1 on, 2 off, 3 toggle, 0 keep; `tell` reports it to the server.
int TasterSetzenPr(int button, int mode, int hold, int tell);
// `onOff` 98 off, 99 on.
int LedSchaltenPr(int led, int onOff, int source);
// The bus value evaluation's handlers: the multi-bit push-button pre-pass over the whole
// changed byte, a push button's bit (kind 9), an LED's bit (kind 12), a turntable's feedback
// (kind 23) and its second value (kind 38).
void pushButtonGroupPrePass(int bus, int address, int value, int diff);
void pushButtonBitChanged(int button, int bus, int address, int value, int bit);
void ledBitChanged(int led, int bus, int address, int value, int bit);
void DrehscheibeRueckmeldungPr(int turntable, int value);
void turntableSecondValue(int turntable, int value);
