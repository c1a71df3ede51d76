// What the server last said about the layout's objects: its answers to the log-in's fetches
// and its messages since. The layout's tables take it over whenever they are filled anew (a
// layout read, the operating-state files at start), so that the screen shows the server's state
// whatever came first, the log-in or the layout.
//
// Life: each fetch of a log-in replaces its part (bus image, blocks, push buttons and LEDs), a
// log-in forgets the signals (its answers hold none); a display text stays until the server says
// another (the server keeps it across log-ins); kept across a lost link and across layout reads;
// a new run and a change of server start empty. Written by whichever thread
// logs in and by the worker's receive step, read when the tables are filled: every access holds the store's
// lock.
#pragma once
#include <string>

namespace serverstate {

// A fetch starts: what the server said of that part before is forgotten.
void forgetBusImage();
void forgetBlocks();
void forgetButtonsAndLeds();
// A log-in: everything but the display texts is forgotten (the fetches that follow fill it
// again).
void forgetAll();
// A new run: nothing is known of the server, its display texts neither.
void newRun();

void busValue(int bus, int address, int value);
// `text` only where the server gave one (a free block in a fetch answer keeps its text).
void block(int number, int state, const std::string* text);
void button(int number, int state);
void led(int number, int state);
void signal(int number, int aspect);
void displayText(int number, const std::string& text);

// What the server said, put into the layout's tables (objects the layout has). Of an object's
// named state and the bit of its bus address, the one the server said last holds. The caller
// redraws.
void applyToLayout();

// For checks: the state the server last said, or -1 when it said none.
int blockState(int number);
int buttonState(int number);
int ledState(int number);
int signalAspect(int number);
int busValueSaid(int bus, int address);

}  // namespace serverstate
