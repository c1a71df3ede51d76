/*
 * Turns raw key reports from HID devices into desk actions: choosing a controller, driving its
 * loco, and switching functions, turnouts, signals and buttons, with spoken feedback. The reading
 * thread stores a report under a handle and posts that handle as an event; the window thread takes
 * the report out, looks up its command and runs it. What a digit or up/down means depends on
 * TastaturModus, and the range variables turn a digit into a full number. Switching goes to the
 * worker as queued commands, and values the worker owns are read while it is stopped. Separately,
 * a key hook passes arrow keys to the main window while a controller is chosen.
 */
#include "desk/locos/keypad.h"

#include <atomic>
#include <map>
#include <mutex>

#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "desk/interlocking/diagram_clicks.h"
#include "desk/locos/acceleration_ramps.h"
#include "desk/locos/controller_commands.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/speech.h"
#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/hid.h"
#include "platform/key_hook.h"
#include "platform/sound.h"
#include "platform/text.h"

std::atomic<int8_t> TastaturRegler{0};
std::atomic<int8_t> TastaturAktiv{0};
int8_t TastaturVorhanden = 0;
std::atomic<int8_t> TastaturShift{0};
// Bank 1 puts digits 1..8 on functions 1..8, bank 2 puts them on 9..16.
int8_t TastaturFunktionsbereich = 1;
// Ranges count from 1 and hold ten numbers: a digit d stands for (range - 1) * 10 + d. In range 3,
// digit 4 means 24 and digit 10 means 30. The signal and button ranges work the same way.
int16_t TastaturWeichenbereich = 1;
int16_t TastaturSignalbereich = 1;
int16_t TastaturTasterbereich = 1;
int8_t TastaturLokMenueOffen = 0;
int32_t TastaturGeraetAnzahl = 0;

namespace {

constexpr int kWmInput = 255;
constexpr int kTasterBereichMax = 950;  // push buttons 1..9500

// Reports handed over by the reading thread, by the handle WM_INPUT carries.
std::mutex reportLock;
// An entry lives from keypadReport until TastaturHidAuswertenPr takes it out. Both this map and
// nextHandle are touched under reportLock.
std::map<int64_t, std::vector<uint8_t>> reports;
int64_t nextHandle = 1;
// The window the reports are posted to: the registration's target, the main window until the
// keypad chooses a controller. The main loop takes them from any window.
std::atomic<int> reportWindow{kHauptFenster};

// Registers the device table again: its last entry's target window receives the reports.
void registerKeypadDevices(int window) {
    // This affects later reports; an event already posted keeps the window it was given.
    reportWindow = window;
}

void announce(int art) {
    // The kind goes in before the request is raised. Callers likewise fill AnsageWert,
    // AnsageZustand and AnsageObjekt before they call, so the request does not go up over
    // half-filled values.
    AnsageArt = static_cast<int8_t>(art);
    AnsageAnfrage = 1;
}

// Quietly guarded: only while the keypad's sound is on.
void announceQuietly(int art) {
    if (!AnsageTonAus) announce(art);
}

// Guarded: also only once the keypad has chosen a controller.
void announceGuarded(int art) {
    if (TastaturAktiv == 1 && !AnsageTonAus) announce(art);
}

// Gadget numbers come in one block per controller. Offsets used here are 1 for the loco combo, 3
// for the gadget that takes the focus, 4 for the text read out by command 22, 16..23 for function
// bank 1 and 24..31 for bank 2.
int gadgetBase(int c) {
    return kReglerGadgetBasis + kReglerGadgetsJeRegler * c;
}

// One key: the byte's index in the report, the exact value that byte must have, and the command it
// gives.
struct Row {
    int byte, value, command;
};
// Values are compared whole, not as bit masks. Two keys held in the same byte add up, for example
// 1 + 2 = 3 in byte 1, and match no row. Several values may share a command, as 1 and 2 in byte 6
// both give 20.
constexpr Row kRows[] = {
    {1, 1, 23},   {1, 2, 27},   {1, 4, 1},   {1, 8, 2},   {1, 16, 3},  {1, 32, 105}, {1, 64, 4},
    {1, 128, 5},  {2, 1, 6},    {2, 2, 26},  {2, 4, 7},   {2, 8, 8},   {2, 16, 9},   {2, 32, 22},
    {2, 128, 10}, {3, 1, 25},   {3, 2, 100}, {3, 4, 101}, {3, 8, 102}, {3, 16, 103}, {3, 32, 104},
    {4, 64, 11},  {4, 128, 24}, {5, 1, 18},  {5, 2, 12},  {5, 4, 106}, {5, 8, 19},   {6, 1, 20},
    {6, 2, 20},   {6, 4, 21},   {6, 8, 21},  {6, 16, 14}, {6, 32, 15}, {6, 64, 16},  {6, 128, 17},
};

// Moves a range one up (bounded so that its last number stays within `count`) or one down.
void stepRange(int16_t& range, int command, int count) {
    if (command == 11) {
        // With a count of 45, range 3 moves to 4 because 40 fits, but 4 stays because 50 does not.
        if ((range + 1) * 10 <= count) ++range;
    } else if (range > 1) {
        --range;
    }
}

void chooseController(int c) {
    // Digit 0 arrives here too and is dropped by the lower bound.
    if (c < 1 || c > kControllerCount || !plat::windowExists(kReglerFensterBasis + c)) return;
    const int b = gadgetBase(c);
    plat::activateWindow(kReglerFensterBasis + c);
    plat::setActiveGadget(b + 3);
    // The controller is already the keypad's: its window comes to the front and it is announced
    // again, while the registration and the stored state stay as they are.
    if (c == TastaturRegler) {
        AnsageZustand = 1;
        announceQuietly(1);
        return;
    }
    // Without a window handle there is no target for the reports, so the keypad keeps its earlier
    // controller.
    if (ReglerFensterTabelle[c].handle == 0) return;
    // The reports follow the keypad's controller window (the registration's target).
    if (TastaturGeraetAnzahl > 0) {
        TastaturGeraetTabelle[TastaturGeraetAnzahl - 1].handle = ReglerFensterTabelle[c].handle;
        registerKeypadDevices(kReglerFensterBasis + c);
    }
    TastaturRegler = static_cast<int8_t>(c);
    TastaturAktiv = 1;
    AnsageWert = b + 1;
    AnsageZustand = 1;
    announceQuietly(1);
}

void switchFunction(int d) {
    const int c = TastaturRegler;
    // A bank has eight functions, so digits 0, 9 and 10 do nothing in this mode.
    if (d < 1 || d > 8) return;
    // The controller's record and the address index are the worker's: read with it standing.
    bool usable = false;
    withWorkerStopped([&] { usable = controllerInUse(c) && ReglerAdresskonfliktPruefenPr(c, 20) != 0; });
    if (!usable) return;
    // This check must come before the button is toggled, or a refused press would leave the button
    // showing a state that was not sent.
    if (switchingNeedsServer(201, c)) return;
    const int b = gadgetBase(c);
    const bool zweiter = TastaturFunktionsbereich == 2;
    const int g = zweiter ? b + 23 + d : b + 15 + d;
    const int an = plat::gadgetState(g) != 0 ? 0 : 1;
    plat::setGadgetState(g, an);
    AnsageZustand = an != 0 ? 0 : 1;
    // Digit 3 in bank 2 toggles gadget b + 26, is announced as function 11 and queues 26; in bank
    // 1 the same digit gives b + 18, 3 and 18.
    AnsageObjekt = static_cast<int16_t>(zweiter ? d + 8 : d);
    // The command carries the state the button now shows, as the button's own click does.
    queueCommand(AuftragRegler, an, c, zweiter ? 23 + d : 15 + d);
    announceGuarded(19);
}

void switchTurnout(int d) {
    const int t = (TastaturWeichenbereich - 1) * 10 + d;
    // The number is stored before the checks, so the announcement for a missing turnout can name
    // it too.
    GefundeneWeiche = static_cast<int16_t>(t);
    AnsageObjekt = static_cast<int16_t>(t);
    if (!turnoutInCapacity(t) || WeicheTabelle[static_cast<size_t>(t)].ersteZelle < 1) {
        announceQuietly(27);
        return;
    }
    // The turnout's position and its block's state are the worker's: read with it standing.
    bool abzweig = false, belegt = false;
    withWorkerStopped([&] {
        const WeicheDaten& w = WeicheTabelle[static_cast<size_t>(t)];
        abzweig = w.lage != 0;
        belegt = blockInCapacity(w.block) && BlockTabelle[static_cast<size_t>(w.block)].zustand != 0;
    });
    AnsageZustand = abzweig ? 1 : 0;
    // An occupied block holds the turnout back unless the keypad's Shift is on.
    if (belegt && TastaturShift == 0) {
        announceQuietly(26);
        return;
    }
    if (switchingNeedsServer(203, t)) return;
    announceQuietly(20);
    queueCommand(AuftragWeiche, t, 2, 6);
}

void switchSignal(int d) {
    const int s = (TastaturSignalbereich - 1) * 10 + d;
    GefundenesSignal = static_cast<int16_t>(s);
    AnsageObjekt = static_cast<int16_t>(s);
    // The capacity test must come first, as it guards the table index after it.
    if (!signalInCapacity(s) || SignalTabelle[static_cast<size_t>(s)].zellenAnzahl == 0) {
        announceQuietly(28);
        return;
    }
    if (switchingNeedsServer(205, s)) return;
    const SignalDaten& sig = SignalTabelle[static_cast<size_t>(s)];
    // The aspect travels with the command; the worker stores it when it carries it out, so the
    // aspect shown now is read with the worker standing.
    int8_t bild = 0;
    withWorkerStopped([&] { bild = sig.bild; });
    // A signal showing a nonzero aspect goes to 0, whatever Shift says. From 0 it goes to 1, or to
    // 4 when it is a two-bit signal and Shift is on. AnsageZustand gets 0, 1 or 2 to match.
    int aspect = 1;
    if (bild != 0) {
        aspect = 0;
        AnsageZustand = 0;
    } else if (SignalZweiBitPr(sig.art) && TastaturShift) {
        aspect = 4;
        AnsageZustand = 2;
    } else {
        AnsageZustand = 1;
    }
    queueCommand(AuftragSignal, s, 6, sig.bus, sig.adresse, aspect, 1, std::to_string(sig.bit),
                 std::string());
    announceQuietly(21);
}

void switchButton(int d) {
    const int p = (TastaturTasterbereich - 1) * 10 + d;
    GefundenerTaster = static_cast<int16_t>(p);
    AnsageObjekt = static_cast<int16_t>(p);
    if (!buttonInCapacity(p) || TasterTabelle[static_cast<size_t>(p)].zellenAnzahl == 0) {
        announceQuietly(29);
        return;
    }
    if (switchingNeedsServer(206, p)) return;
    int8_t zustand = 0;
    withWorkerStopped([&] { zustand = TasterTabelle[static_cast<size_t>(p)].zustand; });  // the worker's
    // The announcement names the state the press leads to, the opposite of the one just read.
    AnsageZustand = zustand == 0 ? 1 : 0;
    queueCommand(AuftragTaster, p, 3, 6);
    announceQuietly(22);
}

void digit(int k) {
    // Modes 3 to 5 drop digit 0 here because it would fall on the last number of the range before:
    // range 2 with 0 would give 10. Modes 1 and 2 check the digit in the method they call.
    switch (TastaturModus) {
        case 1:
            chooseController(k);
            break;
        case 2:
            switchFunction(k);
            break;
        case 3:
            if (k >= 1) switchTurnout(k);
            break;
        case 4:
            if (k >= 1) switchSignal(k);
            break;
        case 5:
            if (k >= 1) switchButton(k);
            break;
        default:
            break;
    }
}

// Commands 11 and 12; in mode 1 the result is a controller number for step B.
int upDown(int k) {
    switch (TastaturModus) {
        case 1: {
            // The choice wraps around: up from 10 gives 1, down from 1 gives 10. With no
            // controller yet (0), up gives 1 and down gives -1, which becomes 10.
            int c = TastaturRegler + (k == 11 ? 1 : -1);
            if (c > 10) c = 1;
            if (c < 1) c = 10;
            return c;
        }
        case 2:
            // There are just two banks, so up and down both swap them.
            TastaturFunktionsbereich = TastaturFunktionsbereich == 1 ? 2 : 1;
            announceGuarded(9);
            break;
        case 3:
            stepRange(TastaturWeichenbereich, k, turnoutCount);
            announceGuarded(10);
            break;
        case 4:
            stepRange(TastaturSignalbereich, k, signalCount);
            announceGuarded(11);
            break;
        case 5:
            stepRange(TastaturTasterbereich, k, kTasterBereichMax * 10);
            announceGuarded(12);
            break;
        default:
            break;
    }
    // A negative result tells TastaturKommandoPr that the command is finished and no digit
    // follows.
    return -1;
}

// Reverse (20) or forward (21): a running loco first ramps to 0.
void direction(int k) {
    const int c = TastaturRegler;
    const bool rueckwaerts = k == 20;
    // The worker's ramps read and write the controller's direction, step and reversal: they are
    // read, and the reversal marked, with the worker standing.
    withWorkerStopped([&] {
        if (controllerReverse(c) == rueckwaerts || (c >= 1 && switchingNeedsServer(201, c))) return;
        if (controllerCurrentStep(c) > 0) {
            // A running loco gets no direction command here. The reversal is marked first and the
            // target step then set to 0, both while the worker stands, so the ramp cannot run in
            // between without the mark.
            controllerMarkDirectionChange(c);
            ReglerBeschleunigungSetzenPr(c, 0);
        } else {
            queueCommand(AuftragRegler, 0, c, rueckwaerts ? 50 : 49);
        }
    });
    // The returns above leave just the lambda, so the requested direction is announced even when
    // the loco already had it.
    AnsageObjekt = rueckwaerts ? 1 : 0;
    announceQuietly(17);
}

void other(int k) {
    const int c = TastaturRegler;
    const int b = gadgetBase(c);
    const bool aktiv = TastaturAktiv == 1;
    // The stop, the horn and the light reach the loco through the server only.
    if (aktiv && c >= 1 && (k == 14 || k == 15 || k == 16) && switchingNeedsServer(201, c)) return;
    switch (k) {
        case 14:
            if (!aktiv) return;
            // Both go to the same list, in this order: holding the (re-entrant) lock keeps the
            // worker from taking the list between them.
            {
                std::unique_lock<plat::RecursiveLock> lock(AuftragsListeMutex, std::try_to_lock);
                queueCommand(AuftragReglerRampeAbbrechen, c);
                queueCommand(AuftragRegler, 0, c, 55);
            }
            announceQuietly(14);
            return;
        case 15:
        case 16: {
            if (!aktiv) return;
            // The horn and the light are the worker's, which switches them: read with it standing.
            bool an = false;
            withWorkerStopped([&] { an = k == 15 ? controllerHorn(c) : controllerLight(c); });
            // The command is picked from the state just read: 54 or 52 when the horn or light is
            // on, 53 or 51 when it is off. The announcement kind equals the key command, 15 or 16.
            queueCommand(AuftragRegler, 0, c, k == 15 ? (an ? 54 : 53) : (an ? 52 : 51));
            AnsageZustand = an ? 0 : 1;
            announceQuietly(k);
            return;
        }
        case 17:
            if (aktiv && plat::soundAvailable()) queueCommand(AuftragLokSound, c);
            return;
        case 18:
            if (!aktiv || AnsageTonAus) return;
            // Volume moves in steps of 4: 96 still rises to 100, and on the way down 8 becomes 4
            // and stays there. At a limit nothing is announced.
            if (AnsageLautstaerke <= 96) {
                AnsageLautstaerke += 4;
                announce(0);
            }
            return;
        case 19:
            if (!aktiv || AnsageTonAus) return;
            if (AnsageLautstaerke > 4) {
                AnsageLautstaerke -= 4;
                announce(0);
            }
            return;
        case 20:
        case 21:
            if (aktiv) direction(k);
            return;
        case 22:
            if (!aktiv || AnsageTonAus || c < 1 || ReglerFensterTabelle[c].handle == 0) return;
            // Speed and direction share one number, with 2048 added for reverse: a displayed 80 is
            // passed as 80 forward and 2128 in reverse.
            AnsageWert = static_cast<int32_t>(plat::parseIntPrefix(plat::gadgetText(b + 4))) +
                         (controllerReverse(c) ? 2048 : 0);
            announce(2);
            return;
        case 23:
            if (!aktiv) return;
            AnsageTonAus = AnsageTonAus ? 0 : 1;
            // This calls announce directly because the quiet variant would swallow the message
            // that the sound has just gone off.
            announce(3);
            return;
        case 24:
            if (!aktiv) return;
            // The flag, not the combo itself, decides whether this press opens or closes the list.
            // Closing gives the focus back to gadget b + 3.
            if (!TastaturLokMenueOffen) {
                TastaturLokMenueOffen = 1;
                plat::showComboDropDown(b + 1, true);
                plat::setActiveGadget(b + 1);
                AnsageZustand = 1;
            } else {
                TastaturLokMenueOffen = 0;
                plat::showComboDropDown(b + 1, false);
                plat::setActiveGadget(b + 3);
                AnsageZustand = 0;
            }
            announceQuietly(24);
            return;
        case 25:
            // Works before a controller is chosen and while the sound is off, as neither is
            // checked.
            AnsagePipsModus = AnsagePipsModus ? 0 : 1;
            announce(23);
            return;
        case 26:
            if (!aktiv) return;
            AnsageWert = b + 1;
            AnsageZustand = 4;
            announce(1);
            return;
        case 27: {
            if (trackPowerSwitchRefused()) return;
            // Read before the press, so the new button state and the announced state are both its
            // opposite.
            const bool an = toolbarButtonDown(kKnopfZentrale);
            pressToolbarButton(kKnopfZentrale, !an);
            AnsageZustand = an ? 0 : 1;
            queueCommand(AuftragZentrale);
            AnsageWert = b + 1;
            announce(6);
            return;
        }
        case 100:
        case 101:
        case 102:
        case 103:
        case 104:
            // Commands 100..104 give modes 1..5 and announcements 8..12. Kinds 9..12 are the ones
            // upDown uses when it changes the bank or range of modes 2..5.
            TastaturModus = static_cast<int8_t>(k - 99);
            announceQuietly(k - 92);
            return;
        case 105:
            if (timetableSwitchRefused()) return;
            pressToolbarButton(kKnopfFahrplan, !toolbarButtonDown(kKnopfFahrplan));
            queueCommand(AuftragFahrplanSchalten);
            AnsageWert = b + 1;
            announce(5);
            return;
        case 106:
            // Shift latches: one press turns it on and the next turns it off. Letting go of the
            // key has no effect, since an all-zero report gives no command.
            TastaturShift = TastaturShift.load() != 0 ? 0 : 1;
            AnsageWert = b + 1;
            announce(25);
            return;
        default:  // 13, 28..99, 107..127: nothing
            return;
    }
}

}  // namespace

// The devices found and TastaturVorhanden are kept, as are the sound settings. Reports go to the
// main window again until a controller is chosen.
void resetKeypad() {
    TastaturRegler = 0;
    TastaturAktiv = 0;
    TastaturShift = 0;
    TastaturFunktionsbereich = 1;
    TastaturWeichenbereich = 1;
    TastaturSignalbereich = 1;
    TastaturTasterbereich = 1;
    TastaturLokMenueOffen = 0;
    TastaturModus = 1;
    registerKeypadDevices(kHauptFenster);
}

int keypadCommandOfReport(const std::vector<uint8_t>& report) {
    // Byte 0 is the report id and the keys lie in bytes 1..6, so a shorter report cannot be read.
    if (report.size() < 7) return 0;
    bool leer = true;
    for (int i = 1; i <= 6; ++i) leer = leer && report[static_cast<size_t>(i)] == 0;
    if (leer) return 0;
    // The lowest byte with a matching row wins, so keys held in different bytes give one command.
    // A byte without a match does not stop the search.
    for (int byte = 1; byte <= 6; ++byte) {
        for (const Row& r : kRows)
            if (r.byte == byte && report[static_cast<size_t>(byte)] == r.value) return r.command;
    }
    return 0;
}

void keypadReport(const std::vector<uint8_t>& report) {
    int64_t handle = 0;
    {
        std::lock_guard<std::mutex> lock(reportLock);
        handle = nextHandle++;
        // Stored before the event is posted, so the window thread finds the report however soon it
        // handles the event.
        reports[handle] = report;
    }
    plat::Event e;
    e.kind = plat::EventMessage;
    e.window = reportWindow;
    e.type = kWmInput;
    e.lParam = handle;
    plat::postEvent(e);
}

// The result is 0 on every path; success shows in TastaturVorhanden, which is set once reading has
// started.
int TastaturHidSuchenPr() {
    // Keyboards and mice never reach this raw input; every other collection counts as a keypad.
    const std::vector<plat::HidCollection> gefunden = plat::listHidCollections();
    std::vector<plat::HidCollection> registriert;
    TastaturGeraetAnzahl = 0;
    for (const plat::HidCollection& c : gefunden) {
        // At most ten collections are entered, and just those are read.
        if (TastaturGeraetAnzahl >= 10) break;
        KeyboardDevice& d = TastaturGeraetTabelle[TastaturGeraetAnzahl];
        d.name = c.path;
        d.handle = 0;
        // Usage page in the upper 16 bits, usage in the lower: page 1 with usage 5 gives 65541.
        d.typ = (c.usagePage << 16) | c.usage;
        ++TastaturGeraetAnzahl;
        registriert.push_back(c);
    }
    if (registriert.empty() || plat::startHidReading(registriert, keypadReport) == 0) return 0;
    TastaturVorhanden = 1;
    plat::installKeyHook([](int message, int key) { return TastaturHookPr(0, message, key) == 1; });
    return 0;
}

int TastaturHidAuswertenPr(int64_t lParam) {
    std::vector<uint8_t> report;
    {
        std::lock_guard<std::mutex> lock(reportLock);
        auto it = reports.find(lParam);
        if (it == reports.end()) return 0;
        // Taken out under the lock but evaluated after it is released, so a long command does not
        // block the reading thread. Erasing the entry means a handle works once.
        report = std::move(it->second);
        reports.erase(it);
    }
    const int command = keypadCommandOfReport(report);
    if (command != 0) TastaturKommandoPr(command);
    return 0;
}

int TastaturKommandoPr(int command) {
    int k = command;
    if (k == 11 || k == 12) {
        // In mode 1 the result replaces the command and runs on as a digit: with controller 10
        // chosen, command 11 becomes 1 and chooses controller 1.
        k = upDown(k);
        if (k < 0) return 0;
    }
    if (k >= 0 && k <= 10)
        digit(k);
    else
        other(k);
    return 0;
}

int TastaturHookPr(int code, int64_t wParam, int64_t lParam) {
    const int c = TastaturRegler;
    // Arrow keys are taken just while the keypad has a controller whose window exists; otherwise
    // they go on to whichever window has the focus.
    if (c == 0 || !plat::windowExists(kReglerFensterBasis + c) || code != 0 ||
        (wParam != plat::WmKeyDown && wParam != plat::WmSysKeyDown))
        return 0;
    int sub = 0;
    switch (lParam) {
        case plat::VkUp:
            sub = FensterMeldungTasteHoch;
            break;
        case plat::VkDown:
            sub = FensterMeldungTasteRunter;
            break;
        case plat::VkLeft:
            sub = FensterMeldungTasteLinks;
            break;
        case plat::VkRight:
            sub = FensterMeldungTasteRechts;
            break;
        default:
            return 0;
    }
    // The key is posted as a message, so the hook returns without waiting for its effect.
    postMainWindowMessage(sub, 0);
    return 1;
}
