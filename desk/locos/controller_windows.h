// The desk's locos folder: the controllers (this header) and their commands and events, the
// loco list, speed steps, ramps, loco assignment, multiple traction, loco values from the bus,
// and the keypad, handhelds and speech that drive the controllers.
//
// The controller windows of the loco control (window 150 + n for controller n = 1..60), the
// controllers' records and what the shell reads of them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/views.h"
#include "layout/message_text.h"
#include "platform/clock.h"

// One controller's state. Both threads read and write it; the worker-command queue orders the
// user's actions.
struct ReglerDaten {
    uint8_t belegt = 0;   // a loco is on the controller
    int16_t adresse = 0;  // SX address, or the second address of a slot loco
    uint8_t richtung = 0, licht = 0, horn = 0;
    int16_t verzoegerung = 0;    // delay of this controller's ramps
    uint8_t rampe = 0;           // ramp option
    int32_t beschleunigung = 0;  // id of its running ramp in BeschleunigungListe, 0 = none
    uint8_t rampeAktiv = 0;
    uint8_t umkehrZustand = 0;  // 0 none, 1 braking before a direction change, 2 back up
    uint8_t stufeVorUmkehr = 0;
    int32_t x = 0, y = 0;
    uint8_t gewaehlteStufe = 0, aktuelleStufe = 0, zielStufe = 0, maxStufe = 0;
    uint8_t bildOption = 0, funktionOption = 0, tachoOption = 0;
    uint8_t tachoZiel = 0;  // a step was chosen on the tacho
    std::string lokName;
    std::string bildDatei;
    int32_t lok = -1;  // index into LokListe, -1 = none
    uint8_t lokalGeschrieben = 0;
    uint8_t kupplung = 0;
    float gradProStufe = 0.0f;
    uint8_t protokoll = 0;  // decoder system; above 0 driven through a slot
    uint8_t slot = 255;     // 255 = none
    uint8_t decoderSystem = 0;
    plat::DueTime slotSperrzeit;   // after an emergency halt of a slot loco
    plat::DueTime meldeSperrzeit;  // no loco report to the server before
    uint8_t funktionAdressenRegistriert = 0;
    int16_t sperrArt = 0;  // object kind found on a function address
    uint8_t funktionen1 = 0, funktionen2 = 0;
};

constexpr int kNoController = 61;
// The popup menu of a controller window with the loco's running times.
constexpr int kRunningTimesPopup = 50;
// Life: a new run takes the stored controllers from the preferences (place, loco name, options;
// nothing held); a database arrival finds each loco again by name and assigns it anew, where
// the window stays; a layout read assigns the open controllers' locos again; the loco's place in
// the list is found again by name whenever the list changes.
extern ReglerDaten ReglerTabelle[61];

// The gadget base of controller n and its window number.
inline int controllerGadget(int n, int offset) {
    return 650 + 34 * n + offset;
}
inline int controllerWindow(int n) {
    return 150 + n;
}
// The controller's bit in RegMask / RegMask1.
bool controllerMasked(int n);
void setControllerMask(int n, bool on);

int ReglerFensterOeffnenPr(int controller, int flag);
// Controller n's title, kept as its parts, so that it reads anew after a language switch. It is
// shown whole where the caption holds it; else without the blanks that pad the loco combo's
// columns, and without as many of `spares` (the parts after the title, the last first) as it
// takes. Either thread; the window thread shows it, in call order.
// `last`: shorter forms, longest first, for a caption too short for the title alone.
void setControllerTitle(int n, const MessageText& title, const std::vector<MessageText>& spares = {},
                        const std::vector<MessageText>& last = {});
// The slot the controller's loco holds, "  (" + slot + ")", once at the title's end.
void markControllerTitleSlot(int n, int slot);
// The open list of controller n's loco combo shows its entries whole (at least 274 wide).
void fitLocoComboList(int n);
// The view of the controllers' titles: each open controller's caption shows its kept title.
views::View controllerTitlesView();
// The title as set (whole, in the current language), "" when none was set.
std::string controllerTitle(int n);
// The captions, tooltips and title of controller n's window (when open) in the current language;
// the same for every open controller window.
void setControllerTexts(int n);
// Controller n's title while its slot loco holds no slot: that it cannot run. Where the caption
// does not hold it whole, it says only that the loco has no slot.
void setNoSlotTitle(int n);
void setOpenControllersTexts();
// Opens the windows of every controller marked open in the preferences.
int ReglerFensterAlleOeffnenPr();
// Every controller 0..60 without a slot (255) and without an assigned loco (start-up, and
// a loco database arriving), before the open windows are restored.
void resetControllerSlots();
int ReglerFensterAlleSchliessenPr();
int ReglerFensterSchliessenPr(int window);
// Lays the controller's window out by its option flags.
int ReglerFensterAnpassenPr(int controller);
// Decoder kind of controller n's loco (0 = SX1 loco on the bus).
int controllerDecoderKind(int controller);
// Name of the loco controller n holds ("" when none).
std::string controllerLocoName(int controller);
// True while the controller windows are being created anew (their combos lose the focus then).
bool controllerWindowsRebuilding();
// The name in controller n's loco combo, when it is not the controller's loco, goes to the worker
// (the focus leaving the combo, or the window closing before it left).
void takeTypedControllerLoco(int n);
// What the keypad reads of controller n's record: a loco assigned, its direction (reverse),
// light and horn flags and its current speed step.
bool controllerInUse(int controller);
bool controllerReverse(int controller);
bool controllerLight(int controller);
bool controllerHorn(int controller);
int controllerCurrentStep(int controller);
// The keypad's change of direction while the loco runs: the direction-change flag is set and the
// step to resume is the current step (the ramp to 0 then turns the loco).
void controllerMarkDirectionChange(int controller);
// Copies the stored places, names and options of the preferences into the records and back.
void controllersFromSettings();
void controllersToSettings();
// Option 1..3 of the controller (picture, functions, tacho: the check boxes of its window).
void controllerSetOption(int controller, int option, int value);
// Texts of the controller window's popup menu (position 0 and 1: the running times).
void controllerPopupText(int controller, int position, const std::string& text);
// The running-times popup of the controller's loco: its whole running time and its present run.
// Reads the worker's tables (the worker itself, or the window thread with them in hand).
void fillRunningTimes(int controller);
// The address of controller n's loco (0 when none).
int controllerLocoAddress(int controller);
// True while controller n's window is open.
bool controllerWindowOpen(int controller);
// A command-station slot assigned to controller c: by the server (loco index from 0: client
// table, window title, step-mode picture, speedometer, direction, light) or by the KCU
// (loco index -1: the controller takes the slot and is in use).
void controllerSlotAssigned(int controller, int locoIndex, int slot, int32_t client, int speed, int light);
// The command station stopped answering: the controller's title is its number alone, it has no
// slot and its text field turns red.
void controllerSlotLost(int controller);
// The remote client controller n drives for (0: none).
int32_t controllerClient(int controller);
// For `ms` from now the controller's own reports of its loco wait (a value the server just sent).
void controllerHoldReports(int controller, uint64_t ms);
// The controller's next slot refresh, `ms` from now: its own speed reports wait until then.
void controllerRefreshIn(int controller, uint64_t ms);
