// The desk's interlocking folder: the evaluation of changed bus bytes (this header), signals,
// push-buttons, detectors, routes, the block dialogs and the clicks on the diagram.
//
// Changed bus bytes become object states (each kind by its handler), and turnouts are switched
// by the desk. Everything here runs on the worker thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <list>
#include <string>

#include "layout/message_text.h"
#include "platform/clock.h"

// Evaluates a changed byte against the bus image (the caller stores the value afterwards).
// local 1: the desk's own change, reported to the server; 0: a value from the server.
void BusDatenAuswertenPr(int bus, int address, int value, int local);
// The same, giving the value the caller is to store: `value` with the bits that handlers set
// on the same address for a coupled object (a partner turnout on another bit).
int evaluateBusValue(int bus, int address, int value, int local);
// The evaluation alone, without the report (the one write path reports itself): every changed
// bit is evaluated. `value` is what to store, `changed` whether anything differed from the image,
// `merged` whether a handler answered on the same address (the desk's answer: reported, also
// for a value from the server).
struct EvaluatedByte {
    int value = 0;
    bool changed = false;
    bool merged = false;
};
EvaluatedByte evaluateBusByte(int bus, int address, int value);
// A handler's write to (bus, address) while that address is evaluated: it joins the value the
// caller stores and the report carries (it is not evaluated itself). False when no evaluation of
// that address is in progress.
bool mergeIntoEvaluatedValue(int bus, int address, int value);
// The byte of (bus, address) as an evaluation in progress has it, else the bus image's: what a
// handler builds a write on.
int busValueInProgress(int bus, int address);
// A handler of a whole byte runs once per evaluated value however many of its bits changed: true
// at the first visit of `key` in the innermost evaluation.
bool firstVisitInEvaluation(int key);
constexpr int kVisitMultipleTraction = -1;
constexpr int kVisitControllerBase = 1000;    // + controller
constexpr int kVisitDatabaseLocoBase = 2000;  // + loco index

// Switches a turnout: mode 0 straight, 1 diverging, 2 the other position. Returns 0.
int WeicheSchaltenPr(int turnout, int mode, int source);
// Logs the turnout's message line; an empty text is derived from its commanded position.
int WeicheProtokollPr(int turnout, const MessageText& text);

void WeichenLokTextLoeschenPr(int block, const std::string& loco);
void SignalLokTextLoeschenPr(int block, const std::string& loco);

// The position the desk last ordered per turnout (0 straight, 1 diverging) and the pair flag
// of coupled turnouts, both kept beside the turnout table. Life: a layout read forgets both.
int commandedTurnoutPosition(int turnout);
// A layout was read: no turnout of it has been ordered yet, no coupled pair waits for its
// feedback and no switching is supervised (all of them named turnouts of the layout before).
void forgetTurnoutCommands();

// Values of the evaluation in progress, shown by the turnout drawing's trace line. Life: each
// evaluation's.
extern int evaluationBus, evaluationAddress, evaluationValue, evaluationNextValue;

// Feedback supervision: one entry per turnout switched while the supervision switch is on,
// until its feedback arrives. Nothing acts on a passed due time. Worker thread only. Life: a
// layout read empties it.
struct TurnoutWatchEntry {
    int16_t weiche = 0;
    plat::DueTime faellig;
    int8_t lage = 0;  // commanded position
};
extern std::list<TurnoutWatchEntry> WeicheUeberwachungListe;

// Delayed releases of blocks left by a loco (release on leaving with "F-Timer" above 0): the
// block stays requested until the due time, then is released as if at once. Worker thread only.
// Life: a layout read empties it.
struct DelayedBlockRelease {
    plat::DueTime faellig;
    int16_t block = 0;
    std::string lok;  // the requesting loco, so a release never hits a block requested anew
};
extern std::list<DelayedBlockRelease> BlockFreigabeListe;
// Carries out the due releases (one worker-cycle step).
void runDueBlockReleases();

// Automatic runs (worker command 43): the route, its start block and the loco, taken up by the
// evaluation as the loco moves along the route. Worker thread only. Life: a layout read empties
// it (its routes and blocks are the old layout's).
struct AutofahrtDaten {
    int16_t fahrstrasse = 0;
    int16_t startBlock = 0;
    std::string lokName;
    int16_t zweitesWort = 0;
    plat::DueTime faellig;
    int16_t sequenz = 0;
    int16_t aktion = 0;
};
extern std::list<AutofahrtDaten> AutofahrtListe;

// ---- the loco half of the evaluation (desk/locos/loco_bus_values.cpp) -----------------------
// What the evaluation of a changed bus byte does for controllers' loco bytes, their function
// bytes, coupling bits, database locos and multiple-traction leads. Worker thread.
// For a changed bit z without an object: a changed byte of an active set's lead address on bus 0
// (below 104) is followed by the set (once per evaluated value). True when a set followed.
bool multipleTractionCheck(int bus, int address, int bit, int value);
// The entry of kind 20, 21, 39, 33 or 37 (number, coupling flag) for the changed byte; the
// evaluation goes on with the next entry and bit.
void locoBusEntry(int kind, int number, int flag, int bus, int address, int value, int bit, int diff);
// The automatic run of block b, which just became occupied: every loco on an automatic run over
// the block's route (not starting in b) ramps to the block's speed.
void autoRunStep(int block);
