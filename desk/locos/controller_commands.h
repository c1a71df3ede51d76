// The commands of a controller that reach its loco (speed, direction, light, horn, functions,
// uncoupling), the displays that follow a loco byte or a slot, the direct loco-byte writer and
// the command-station slot list the controllers append to.
#pragma once
#include <cstdint>
#include <string>

#include "desk/base/loco_slots.h"
#include "layout/message_text.h"
#include "platform/clock.h"

struct LokDaten;

// Appends a slot command to KcuAuftragListe: kind (2 log-off, 3 speed, 4 direction, 5 light,
// 6 F1-F8, 7 F9-F16), value, slot.
void appendSlotCommand(int art, int wert, int slot);

// Per controller 0..60: the slot the server assigned (ReglerClientDaten). Life: the server's
// slot assignment sets it, the controller's release clears it; the loco's place in the list it
// keeps is only shown, never followed.
struct ReglerClientDaten {
    int32_t verbindung = 0;
    int32_t lokIndex = 0;
    int32_t slot = 0;
    int32_t adresse = 0;
    int32_t protokoll = 0;
    plat::DueTime meldeSperrzeit;  // the next slot refresh: the controller's own speed reports wait
};
extern ReglerClientDaten ReglerClientTabelle[61];
// Hold-offs after a timetable emergency halt of a slot loco (controllers 1..60). Life: the halt
// sets one, the controller's next command after it clears it.
extern plat::DueTime ReglerSperrzeitTabelle[101];
// Forgets which field gave each controller's last speed input (a fresh process knows none).
void forgetSpeedInputEchoes();

// The slot image row byte of slot 0..31 (rows: 0 format, 2 state, 3 speed, 4 F1-F8, 5 F9-F16).
uint8_t& slotImageByte(int slot, int row);

void ReglerKommandoPr(int32_t value, int controller, int code);
void ReglerFahrstufeEingabePr(int gadget, int source, int eventType, int controller, int step);
// A controller whose loco goes through a command-station slot but holds none: it cannot drive
// it. Its speed input goes back to standing, with a log line that says why.
bool controllerWithoutSlot(int controller);
// Why a slot loco has no slot: no server, the command station not running, or no answer yet.
MessageText noSlotReason();
// Logs that controller c's loco cannot run without a slot, and why.
void sayNoSlot(int c);
void ReglerLokByteAnzeigenPr(int controller, int address, int force, int redraw);
void ReglerFunktionenAnzeigenPr(int controller);
void ReglerFunktionen2AnzeigenPr(int controller);
void LokFahrstufeSchreibenPr(int address, int value);
// Non-zero when controller n's loco may use its function address (kind 20, 21 or 39).
int ReglerAdresskonfliktPruefenPr(int controller, int kind);
// Shows a command-station slot change in the controller bound to the slot (kind 1 step, 2 light,
// 3 direction, 4 F1-F8, 5 F9-F16, 6 reset).
void ReglerSlotZustandPr(int slot, int kind, int value);
int SlotBelegtPr(int slot);
// The command station is running again: every open slot controller asks for a new slot.
void ReglerSlotNeuAnmeldenPr();
// The first controller 1..60 in use with this SX address, 0 when none.
int controllerForAddress(int address);
// Sends the SX1 loco report the ramp sends (114, 0, address, byte) straight to the server.
void sendSx1LocoByte(int address, int sxByte);
// Shows the direction, light and horn flags as button pictures.
void showControllerButtons(int controller);
// Starts a loco's running-time count when it drives off (speed step above 0) and adds the
// seconds run when it stops (byte 0).
void countRunningTime(LokDaten& l, int value);
