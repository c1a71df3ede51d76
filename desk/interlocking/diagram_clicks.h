// Clicks on the diagram (gadgets 1 and 2 of window 0): objects switched by a click, the mouse
// route selection and the loco chosen by a right click. Window thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "layout/message_text.h"
#include "platform/clock.h"

void diagramGadgetEvent(int gadget, int eventType);
// A switching that would go to the server while no link is held: the user is told (the object
// by its word, text `objectWord`, and its number) and true is returned; nothing is switched.
// The one refusal of every input (and of every write) that would change what the server holds.
bool switchingNeedsServer(int objectWord, int number);
// The same for an input that names what it switches in its own words.
bool switchingNeedsServerFor(const MessageText& what);
// The words of a raw bus write: "Bus 0, Adr. 020".
MessageText busWriteWords(int bus, int address);
// The same refusal for what only the server can do even when none is named (routes, the track
// power, the timetable): refused unless logged in.
bool refusedWithoutLink(const MessageText& what);
// The inputs that switch the track power or the timetable (toolbar, menu, keys, keypad): refused
// with the word, their button back to the state the desk knows. True when refused.
bool trackPowerSwitchRefused();
bool timetableSwitchRefused();
// The mouse route selection (window thread only): its deadline (not set = none), the start block of
// the first click and the routes that start there; the loco chosen by a right click on a block
// or a controller window and the deadline until which it is used. Life: a layout read ends a
// route selection (its blocks and routes are the old layout's); the chosen loco is a name.
extern plat::DueTime FsMausFrist;
extern int16_t FsMausStartblock;
extern std::vector<int32_t> FahrstrassenKandidatenListe;
extern plat::DueTime LokMausFrist;
extern std::string LokMausName;
// A deadline of the mouse route selection: FsMausZeit * factorMs ms from now.
plat::DueTime secondsAhead(int factorMs);
