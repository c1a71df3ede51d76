#include "desk/locos/controller_events.h"

#include <algorithm>

#include "common/language.h"
#include "common/shared_preferences.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "desk/interlocking/diagram_clicks.h"
#include "desk/locos/acceleration_ramps.h"
#include "desk/locos/controller_commands.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/speed_steps.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "platform/utf8_text.h"

plat::MsStamp controllerInputStamp[61];
bool controllerEventEndsPass = false;

namespace {

struct ShownColours {
    bool valid = false;
    plat::Colour brush = 0, stepBrush = 0, text = 0, kmhText = 0;
    bool operator==(const ShownColours& o) const {
        return valid == o.valid && brush == o.brush && stepBrush == o.stepBrush && text == o.text &&
               kmhText == o.kmhText;
    }
};
ShownColours shownColours[61];

int controllerOfWindow(int window) {
    const int n = window - kReglerFensterBasis;
    return n >= 1 && n <= kControllerCount ? n : 0;
}

// The stamp rule: a stamp set and earlier than now + 500 ms is cleared and the event dropped.
// Nothing here sets a stamp: the platform gives no event for what the program writes into a
// field, so no repaint echoes as a speed input, and every speed event comes from the user.
bool stampDrops(int n) {
    // A stamp is a moment already past, so every stamp set is earlier than now + 500 ms.
    if (!controllerInputStamp[n].isSet()) return false;
    controllerInputStamp[n].clear();
    return true;
}

void setStep(int n, int step) {
    const int g = controllerGadget(n, 0);
    plat::setGadgetText(g + 2, std::to_string(step));
    plat::setGadgetState(g + 2, step);
    plat::setGadgetState(g + 3, step);
}

// While the server's link is down a controller's input reaches no loco: it is refused with the
// word a diagram click gets, and the controller goes on showing what the loco has.
bool refusedWithoutServer(int n, int k, int type) {
    if (type == plat::EtFocus || type == plat::EtLostFocus) return false;
    const int gadget = controllerGadget(n, k);
    const bool speed =
        (k == 2 && (type == plat::EtChange || type == plat::EtSpinUp || type == plat::EtSpinDown)) ||
        k == 3 || (k == 33 && type == plat::EtLeftClick);
    const bool button = (k >= 6 && k <= 9) || (k >= 16 && k <= 31);
    // Unticking the ramp option sends the track bar's step at once.
    const bool rampOff = k == 11 && plat::gadgetState(gadget) == 0;
    const ReglerDaten& r = ReglerTabelle[n];
    if ((!speed && !button && !rampOff) || r.lokName.empty() || !switchingNeedsServer(201, n)) return false;
    if (speed) setStep(n, r.rampe ? r.gewaehlteStufe : r.aktuelleStufe);
    if (rampOff) plat::setGadgetState(gadget, 1);
    if (k >= 16 && k <= 31) plat::setGadgetState(gadget, plat::gadgetState(gadget) != 0 ? 0 : 1);
    if (k >= 6 && k <= 8) showControllerButtons(n);
    return true;
}

// A number field emptied is an entry the user has not finished: it is judged when the user leaves
// the field or confirms (Return leaves it), not as it is typed (a speed of 0 would stop the loco on
// the way to 12). Left empty, the field shows its value again.
bool unfinishedEntry(int n, int k, int type) {
    const int gadget = controllerGadget(n, k);
    if ((k != 2 && k != 12) || !plat::trimBlanks(plat::gadgetText(gadget)).empty()) return false;
    if (type == plat::EtLostFocus) plat::setGadgetText(gadget, std::to_string(plat::gadgetState(gadget)));
    return type == plat::EtChange;
}

// A speed typed into the speed field drives the loco once it is finished: when no further digit
// could make it another step (12 of 31 steps, 5), or when the user leaves the field (Return
// leaves it). Until then it waits here (window thread), so the loco never gets the 1 of 12.
bool typedSpeedWaits[kControllerCount + 1] = {};

bool finishedNumber(int value, int highest) {
    return value * 10 > highest;
}

// The speed the user set on field k (2 the spin field, 3 the track bar) with an event of `type`;
// false when it is no speed input yet.
bool speedInput(int n, int k, int type, int& step) {
    const int gadget = controllerGadget(n, k);
    if (k == 3) {
        step = plat::gadgetState(gadget);
        return true;
    }
    if (type == plat::EtSpinUp || type == plat::EtSpinDown) {
        typedSpeedWaits[n] = false;
        step = plat::gadgetState(gadget);
        plat::setGadgetText(gadget, std::to_string(step));
        return true;
    }
    step = static_cast<int>(plat::parseIntPrefix(plat::gadgetText(gadget)));
    if (type == plat::EtChange) {
        const int highest = highestStep(ReglerTabelle[n].decoderSystem) > 0
                                ? highestStep(ReglerTabelle[n].decoderSystem)
                                : 31;
        typedSpeedWaits[n] = !finishedNumber(step, highest);
        return !typedSpeedWaits[n];
    }
    // The focus coming or going is no speed input, unless it finishes a number typed.
    if (type == plat::EtLostFocus && typedSpeedWaits[n]) {
        typedSpeedWaits[n] = false;
        return true;
    }
    return false;
}

}  // namespace

bool controllerWindowEvent(int window, int gadget, int type) {
    (void)window;
    if (gadget < 651 || gadget > 650 + 34 * kControllerCount + 34) return true;
    const int n = (gadget - 651) / 34;
    const int k = gadget - 34 * n - 650;
    if (n < 1 || n > kControllerCount || !controllerMasked(n)) return true;
    ReglerDaten& r = ReglerTabelle[n];
    const int g = controllerGadget(n, 0);
    if (unfinishedEntry(n, k, type) || refusedWithoutServer(n, k, type)) return true;
    switch (k) {
        case 1:
            // The name typed is completed; the focus coming or going completes nothing, or the
            // field would show a whole list entry in place of the loco's name.
            // The letters typed stay as the user typed them; the name is the loco's once chosen.
            if (type == plat::EtChange) plat::comboAutoComplete(gadget, true);
            break;
        case 2:
        case 3: {
            int step = 0;
            if (!speedInput(n, k, type, step)) break;
            if (stampDrops(n)) return false;
            queueCommand(AuftragReglerEingabe, gadget, k, type, n, step);
            break;
        }
        case 6:
            queueCommand(AuftragRegler, gadget, n, r.richtung ? 49 : 50);
            break;
        case 7:
            queueCommand(AuftragRegler, gadget, n, r.licht ? 52 : 51);
            break;
        case 8:
            if (r.horn)
                queueCommand(AuftragRegler, gadget, n, 54);
            else if (plat::ctrlKeyDown())
                queueCommand(AuftragRegler, gadget, n, 138);
            else
                queueCommand(AuftragRegler, gadget, n, 53);
            break;
        case 9:
            if (plat::ctrlKeyState()) {
                queueCommand(AuftragReglerStopp, n);
            } else {
                queueCommand(AuftragReglerRampeAbbrechen, n);
                queueCommand(AuftragRegler, gadget, n, 55);
                if (!r.rampe) setStep(n, 0);
            }
            break;
        case 10:
            if (plat::soundAvailable())
                queueCommand(AuftragLokSound, n);
            else
                MeldungEinreihenPr(messageText(635));
            break;
        case 11:
            if (plat::gadgetState(gadget)) {
                r.rampe = 1;
                r.verzoegerung = static_cast<int16_t>(plat::parseIntPrefix(plat::gadgetText(g + 12)));
            } else {
                r.rampe = 0;
                queueCommand(AuftragRegler, plat::gadgetState(g + 3), n, 56);
            }
            // The step texts take the ramp option's background at once, read with the worker's
            // tables in hand (their steps are the worker's); while a long step holds the tables,
            // the worker colours them.
            if (!readWorkerTables([n] { controllerTextColours(n); })) queueCommand(AuftragReglerFarben, n);
            plat::redrawWindow(controllerWindow(n));
            break;
        case 12: {
            int wert = 0;
            if (type == 768) {
                const std::string text = plat::gadgetText(gadget);
                wert = static_cast<int>(plat::parseIntPrefix(text));
                if (wert > 255) {
                    // The text is cut to its first two characters; the running ramp keeps its delay.
                    const std::string cut = plat::utf8Left(text, 2);
                    plat::setGadgetText(gadget, cut);
                    wert = static_cast<int>(plat::parseIntPrefix(cut));
                    plat::setGadgetState(gadget, wert);
                } else {
                    plat::setGadgetState(gadget, wert);
                    queueCommand(AuftragReglerZielstufe, wert, n);
                }
            } else if (type == plat::EtSpinUp || type == plat::EtSpinDown) {
                wert = plat::gadgetState(gadget);
                plat::setGadgetText(gadget, std::to_string(wert));
                queueCommand(AuftragReglerZielstufe, wert, n);
            } else {
                break;
            }
            r.verzoegerung = static_cast<int16_t>(wert);
            break;
        }
        // The option boxes' commands carry the box as the user set it.
        case 13:
            queueCommand(AuftragReglerOption1, gadget, n, plat::gadgetState(gadget) != 0 ? 1 : 0);
            break;
        case 14:
            queueCommand(AuftragReglerOption2, gadget, n, plat::gadgetState(gadget) != 0 ? 1 : 0);
            break;
        case 32:
            queueCommand(AuftragReglerOption3, gadget, n, plat::gadgetState(gadget) != 0 ? 1 : 0);
            break;
        case 33:
            if (type == plat::EtLeftClick)
                controllerTachoClick(n, plat::gadgetX(gadget) + plat::gadgetMouseX(gadget),
                                     plat::gadgetY(gadget) + plat::gadgetMouseY(gadget));
            break;
        default:
            if (k >= 16 && k <= 31) {
                const bool erlaubt =
                    r.belegt &&
                    (k <= 23 ? ReglerAdresskonfliktPruefenPr(n, 21) != 0
                             : (r.decoderSystem != 0 || ReglerAdresskonfliktPruefenPr(n, 39) != 0));
                if (erlaubt) {
                    queueCommand(AuftragRegler, plat::gadgetState(gadget), n, k);
                } else {
                    plat::setGadgetState(gadget, 0);
                    if (controllerWithoutSlot(n)) sayNoSlot(n);
                }
            } else if (stampDrops(n)) {
                return false;
            }
            break;
    }
    return true;
}

void controllerTachoClick(int n, int x, int y) {
    if (n < 1 || n > kControllerCount) return;
    // A slot loco without its slot cannot run: the speedometer stays, and the user is told why.
    if (controllerWithoutSlot(n)) {
        sayNoSlot(n);
        return;
    }
    ReglerDaten& r = ReglerTabelle[n];
    x -= 3;
    y -= 121;
    if (r.funktionOption) y -= 48;
    const int k = tachoPointAt(x, y);
    if (k < 0) return;
    const int s = tachoPointStep(r.decoderSystem, k);
    const int g = controllerGadget(n, 0);
    setStep(n, s);
    plat::setGadgetState(g + 11, 1);
    r.gewaehlteStufe = static_cast<uint8_t>(s);
    r.zielStufe = static_cast<uint8_t>(s);
    r.verzoegerung = static_cast<int16_t>(plat::gadgetState(g + 12));
    r.tachoZiel = 1;
    queueCommand(AuftragReglerTacho2, g, n, s);
    ReglerBeschleunigungSetzenPr(n, s);
}

void controllerArrowKey(int window, int key) {
    const int n = controllerOfWindow(window);
    if (n == 0) return;
    const int g = controllerGadget(n, 0);
    const int sys = ReglerTabelle[n].decoderSystem;
    plat::setActiveGadget(g + 3);
    const bool stepKey =
        key == plat::VkLeft || key == plat::VkRight || key == plat::VkUp || key == plat::VkDown;
    if (stepKey && !ReglerTabelle[n].lokName.empty() && switchingNeedsServer(201, n)) return;
    // A slot loco without its slot cannot run: the step stays at 0, and the user is told why.
    if (controllerWithoutSlot(n)) {
        if (key == plat::VkRight || key == plat::VkUp) sayNoSlot(n);
        setStep(n, 0);
        // The worker takes the step 0 as the chosen one, as it does for the fields' own input.
        queueCommand(AuftragReglerEingabe, g + 3, 3, plat::EtChange, n, 0);
        return;
    }
    int v = plat::gadgetState(g + 2);
    const int hoechste = highestStep(sys) > 0 ? highestStep(sys) : 31;
    switch (key) {
        case plat::VkLeft:
            v = std::max(0, v - keyboardStep(sys));
            break;
        case plat::VkRight:
            v = std::min(hoechste, v + keyboardStep(sys));
            break;
        case plat::VkUp:
            v = std::min(hoechste, v + 1);
            break;
        case plat::VkDown:
            v = std::max(0, v - 1);
            break;
        default:
            return;
    }
    setStep(n, v);
    // The step shown is the step driven, once per key: the fields take no arrow of their own.
    queueCommand(AuftragReglerEingabe, g + 3, 3, plat::EtChange, n, v);
}

void controllerMouseButton(int window, int message, int x, int y) {
    const int n = controllerOfWindow(window);
    if (n == 0) return;
    ReglerDaten& r = ReglerTabelle[n];
    const bool zone = x >= 22 && x <= 82 && y >= 54 && y <= 74;
    const bool rampeOffen = r.rampe && r.gewaehlteStufe != r.aktuelleStufe;
    if (message == plat::WmLButtonDown) {
        if (zone && rampeOffen && !switchingNeedsServer(201, n))
            ReglerBeschleunigungSetzenPr(n, r.gewaehlteStufe);
        return;
    }
    if (message != plat::WmRButtonDown || (zone && rampeOffen)) return;
    if (plat::ctrlKeyState()) {
        // The times as they are now, read here with the worker's tables in hand (waiting a fixed
        // while for the worker to write them showed the times before when it lagged); while a
        // long step holds the tables, the worker writes them into the open popup.
        if (!readWorkerTables([n] { fillRunningTimes(n); })) queueCommand(AuftragLokLaufzeit, n);
        if (plat::menuExists(kRunningTimesPopup)) plat::displayPopupMenu(kRunningTimesPopup, window);
        return;
    }
    LokMausName = plat::gadgetText(controllerGadget(n, 1));
    if (LokMausName.empty()) return;
    LokMausFrist = secondsAhead(1500);
    MeldungEinreihenPr(messageText(633) + LokMausName + messageText(634));
}

void forgetControllerColours(int n) {
    if (n >= 0 && n <= kControllerCount) shownColours[n] = ShownColours{};
}

void controllerTextColours(int n) {
    if (n < 1 || n > kControllerCount || !controllerMasked(n)) return;
    ReglerDaten& r = ReglerTabelle[n];
    const int g = controllerGadget(n, 0);
    if (!plat::gadgetExists(g + 4)) return;
    plat::Colour brush = r.rampe ? 0xD0FFFF : 0xF0F0F0;
    bool roteFlaeche = false;
    if (r.rampeAktiv || r.tachoZiel) {
        int verglichen = -1;
        if (r.decoderSystem == 0) {
            verglichen = r.aktuelleStufe;
        } else if (r.slot <= 31) {
            verglichen = slotImageByte(r.slot, 2) == 4 ? r.aktuelleStufe
                                                       : (r.aktuelleStufe > 1 ? r.aktuelleStufe - 1 : 0);
        }
        if (verglichen >= 0) {
            if (verglichen == r.zielStufe) {
                brush = 0xF0F0F0;
                r.rampeAktiv = 0;
            } else {
                brush = 0xD0D0FF;
            }
        }
    } else if (r.decoderSystem != 0 && r.slot > 31) {
        roteFlaeche = true;
    }
    // The step text is blue while the loco runs; with a maximum step known, both texts turn red
    // while the loco runs above it (the tacho's needle turns red there too). Without one, the
    // km/h text keeps the plain text colour.
    plat::Colour text = r.aktuelleStufe > 0 ? plat::rgb(0, 0, 255) : plat::rgb(0, 0, 0);
    if (r.maxStufe > 0 && r.maxStufe < r.aktuelleStufe) text = plat::rgb(255, 0, 0);
    const plat::Colour kmhText = r.maxStufe > 0 ? text : plat::rgb(0, 0, 0);
    // Colours change far less often than the steps: only a change reaches the widgets.
    const plat::Colour stepBrush = roteFlaeche ? 0x0000FF : brush;
    const ShownColours now{true, brush, stepBrush, text, kmhText};
    ShownColours& shown = shownColours[n];
    if (shown == now) return;
    shown = now;
    plat::setGadgetBackColour(g + 5, brush);
    plat::setGadgetBackColour(g + 4, stepBrush);
    plat::setGadgetFrontColour(g + 4, text);
    plat::setGadgetFrontColour(g + 5, kmhText);
}
