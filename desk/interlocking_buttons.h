// Push buttons and LED indicators in operation.
#pragma once

// Mode 1 on, 2 off, 3 toggle, 0 keep; `tell` reports it to the server.
int TasterSetzenPr(int button, int mode, int hold, int tell);
// `onOff` 98 off, 99 on.
int LedSchaltenPr(int led, int onOff, int source);
