// The acceleration ramps of the controllers and of the automatic operation, the pending
// direction changes, the uncoupling jobs and the electric-coupling switch-off; one step per
// worker cycle.
#pragma once
#include <cstdint>
#include <list>
#include <mutex>
#include <string>

#include "platform/clock.h"

struct BeschleunigungDaten {
    plat::DueTime faellig;  // not set = worked on in the next cycle
    int32_t verzoegerung = 0;
    int16_t adresse = 0;  // SX address, or the second address of a slot loco
    int16_t ziel = 0;
    uint8_t regler = 0;  // 1..60, 0 = automatic
    uint8_t slot = 255;
    uint8_t decoderSystem = 0;
    int32_t id = 0;         // what a controller's running-ramp field refers to
    bool pausiert = false;  // held while the server's link is down (automatic runs only)
};
// Changed only under BeschleunigungListeMutex, which the worker's walk holds.
// Life of the three lists: a new run; an entry lives until its job is done, whatever layout is
// read meanwhile (a loco's address and controller belong to no layout); switching the timetable
// off removes its ramps.
extern std::list<BeschleunigungDaten> BeschleunigungListe;
extern std::recursive_mutex BeschleunigungListeMutex;

struct EntkuppelnDaten {
    std::string name;
    int16_t adresse = 0;
    int16_t byte = 0;
    uint8_t zustand = 1;  // 1..17
    plat::DueTime faellig;
    bool pausiert = false;  // held while the server's link is down
};
extern std::list<EntkuppelnDaten> EntkuppelnListe;  // worker thread only

struct KupplungZeitDaten {
    plat::DueTime faellig;
    int16_t adresse = 0;
};
extern std::list<KupplungZeitDaten> KupplungZeitListe;  // worker thread only

void ReglerBeschleunigungSetzenPr(int controller, int target);
void BeschleunigungSetzenPr(int address, int target, int delay, int slot, int decoderSystem);
struct LokDaten;
// The delay of a ramp the timetable or a route starts for the loco without a delay of its own:
// the delay given with its last command, else its database delay plus the "L-Delay"
// adjustment, of which a ramp takes the low byte.
int automaticRampDelay(const LokDaten& lok);
void ReglerBeschleunigungAbbrechenPr(int controller);
// Worker command 55: the delay of the controller's running ramp.
void setRunningRampDelay(int controller, int delay);
// One step of every due ramp, uncoupling job and coupling switch-off. Result 0.
int BeschleunigungAusfuehrenPr();
// Removes the ramps of the timetable (controller number 0) from BeschleunigungListe; the
// controllers' ramps stay.
void removeTimetableRamps();
// The ramps of the controllers' locos end where they stand, a slot loco's automatic ones too:
// the controllers are about to be given their locos afresh (perhaps on other addresses). The
// worker is stopped.
void endControllerRamps();
// Starts an uncoupling job for a standing loco (state 1, due now).
void startUncoupling(const std::string& name, int address, int sxByte);
// Empties the three lists (another layout is loaded) and frees the controllers of their ramps.
void clearRampLists();
