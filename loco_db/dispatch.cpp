// The event loop's rows for the programming, controller, measurement and COM-port gadgets.
#include <cmath>

#include "common/help_files.h"
#include "common/interface_settings.h"
#include "common/interface_table.h"
#include "common/language.h"
#include "common/shared_preferences.h"
#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/help.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"

namespace {

// Routes gadget and menu events to the procedures that do the work. programmingGadgetEvent tries
// single gadget numbers first and number ranges after them. testControllerMenuEvent takes items
// numbered like the controller's gadgets and sets a gadget's state itself where the choice needs
// it, before it calls the procedure. Edits in the measurement fields go straight into
// MessEinstellungen, and measurementWindowClosed calls EinstellungenSchreibenPr once that window
// is gone.
void toggle(int gadget) {
    plat::setGadgetState(gadget, plat::gadgetState(gadget) ? 0 : 1);
}

// The step shown goes to 0 before the send, the same order as for a typed step or a focused speed
// field. Both the gadget and the menu item 1220 end here.
void stopController() {
    testControllerShowStep(0);
    ReglerSendenPr(0);
}

}  // namespace

// The order matters: the interface thread is stopped first and started last, so the settings, the
// port and the buffers change while it is not running. Window 13 stays as it is; closing it is
// left to comPortWindowClosed.
void comPortSettingsTaken() {
    stopInterfaceThread(true);
    ComPortUebernehmenPr(1);
    AlleEinstellungenSchreibenPr();
    lokdb::ComPortSchliessenPr(0);
    PufferZuruecksetzenPr();
    startInterfaceThread();
}

// Each case returns, so only a number without a case reaches the ranges below the switch. A number
// found in neither place does nothing.
void programmingGadgetEvent(int gadget, int type) {
    // Rows that test this ignore focus changes and clicks, so entering a field stores nothing.
    // Rows without the test act on whatever event type arrives.
    const bool change = type == plat::EtChange || type == plat::EtComboSelect;
    switch (gadget) {
        case 1043:
            Sx1ProgrammierenPr(0);
            return;
        case 1044:
            Sx1ProgrammierenPr(1);
            return;
        case 1051:
            Sx1ProgrammierenPr(2);
            return;
        case 1052:
            Sx1ProgrammierenPr(3);
            return;
        // The form has this button twice, once in the SX1 block and once in the block of the other
        // systems; both start the same action.
        case 1045:
        case 1256:
            DecoderProgrammierenPr(12);
            return;
        case 1250:
            DecoderProgrammierenPr(0);
            return;
        case 1251:
            DecoderProgrammierenPr(1);
            return;
        case 1252:
            DecoderProgrammierenPr(2);
            return;
        case 1253:
            DecoderProgrammierenPr(3);
            return;
        case 1265:
            DecoderProgrammierenPr(2, 1);
            return;
        // A left double click does what button 1265 does, a right one what 1271 does. Other events
        // of this gadget are ignored.
        case 1264:
            if (type == plat::EtLeftDoubleClick)
                DecoderProgrammierenPr(2, 1);
            else if (type == plat::EtRightDoubleClick)
                DecoderProgrammierenPr(8);
            return;
        // The same gadget number serves windows 26 and 29, so the open window decides the action.
        // Window 26 wins if both are open.
        case 1267:
            if (plat::windowExists(26))
                DecoderProgrammierenPr(4);
            else if (plat::windowExists(29))
                DecoderProgrammierenPr(16);
            return;
        // System 1 takes action 5, systems 2 to 6 and 9 take action 15. For 0, 7 and 8 nothing
        // happens; the form hides this button for them.
        case 1255:
            if (AktuellesDecoderSystem == 1)
                DecoderProgrammierenPr(5);
            else if ((AktuellesDecoderSystem >= 2 && AktuellesDecoderSystem <= 6) ||
                     AktuellesDecoderSystem == 9)
                DecoderProgrammierenPr(15);
            return;
        case 1266:
            DecoderProgrammierenPr(13);
            return;
        case 1268:
            DecoderProgrammierenPr(6);
            return;
        case 1269:
            DecoderProgrammierenPr(7);
            return;
        case 1271:
            DecoderProgrammierenPr(8);
            return;
        case 1270:
            DecoderProgrammierenPr(11);
            return;
        case 1272:
            DecoderProgrammierenPr(10);
            return;
        case 1273:
            DecoderProgrammierenPr(9);
            return;
        case 1274:
            DecoderProgrammierenPr(14);
            return;
        case 1185:
            MessFensterPr();
            return;
        case 1199:
            GeschwindigkeitMessenPr();
            return;
        case 1195:
            // Kept as text and taken over at every event, unlike the numeric fields below.
            MessEinstellungen.massstab = plat::gadgetText(1195);
            return;
        case 1194:
            if (change) messLokAdresse = static_cast<int>(plat::gadgetNumber(1194));
            return;
        case 1208:
            if (change) {
                // The radius also sets the distance to the full circle, rounded to a whole number:
                // radius 360 gives 2261.9, stored and shown as 2262. A distance typed later in
                // 1209 replaces it without changing the radius.
                MessEinstellungen.radius = static_cast<int32_t>(plat::gadgetNumber(1208));
                MessEinstellungen.strecke =
                    static_cast<int32_t>(std::lround(2.0 * MessEinstellungen.radius * M_PI));
                plat::setGadgetText(1209, std::to_string(MessEinstellungen.strecke));
            }
            return;
        case 1209:
            if (change) MessEinstellungen.strecke = static_cast<int32_t>(plat::gadgetNumber(1209));
            return;
        case 1205:
            if (change) MessEinstellungen.bmAdresse = static_cast<int16_t>(plat::gadgetNumber(1205));
            return;
        case 1206:
            if (change) MessEinstellungen.bit1 = static_cast<int8_t>(plat::gadgetNumber(1206));
            return;
        case 1207:
            if (change) MessEinstellungen.bit2 = static_cast<int8_t>(plat::gadgetNumber(1207));
            return;
        case 1196:
            if (change) MessEinstellungen.warmZeit = static_cast<int16_t>(plat::gadgetNumber(1196));
            return;
        case 1197:
            if (change) MessEinstellungen.startFs = static_cast<int16_t>(plat::gadgetNumber(1197));
            return;
        case 1198:
            if (change) MessEinstellungen.endFs = static_cast<int16_t>(plat::gadgetNumber(1198));
            return;
        case 1210:
            MessEinstellungen.bus = static_cast<int8_t>(plat::gadgetNumber(1210));
            return;
        case 1204:
            // Here the gadget's own state picks on or off, while 1239 and 1240 each stand for one
            // fixed direction.
            ZentraleSchaltenPr(plat::gadgetState(1204) ? 1 : 0);
            return;
        case 1239:
            ZentraleSchaltenPr(0);
            return;
        case 1240:
            ZentraleSchaltenPr(1);
            return;
        case 1211:
            ReglerFensterPr();
            return;
        case 1212:
            // The number field is brought in line with the slider before the step is sent, so both
            // show the same step.
            if (testControllerSliderMoved()) {
                plat::setGadgetText(1215, std::to_string(plat::gadgetState(1212)));
                testControllerHold();
                ReglerSendenPr(0);
            }
            return;
        case 1215:
            // A typed step is dropped while kcuPortIsType5 holds; the slider's row has no such
            // condition.
            if (change && !kcuPortIsType5()) {
                testControllerTypedStep(plat::gadgetNumber(1215));
                ReglerSendenPr(0);
            }
            return;
        case 1214:
            FunktionsFensterPr();
            return;
        case 1220:
            stopController();
            return;
        case 1216:
        case 1217:
        case 1218:
        case 1219:
            // The gadget's number goes along to tell which one was used; 0 is passed where only
            // the step has changed.
            ReglerSendenPr(gadget);
            return;
        case 1221:
        case 1222:
            ZentraleKommandoPr(gadget);
            return;
        case 435:
            comPortDeviceList();
            return;
        case 118:
            comPortSettingsTaken();
            return;
        case 119:
            comPortWindowClosed();
            return;
        case 442:
            openProgramHelp(3, Sprache);
            return;
        default:
            break;
    }
    // These sixteen gadgets share one procedure, which gets the number to tell them apart.
    if (gadget >= 1223 && gadget <= 1238) {
        Sx1ZusatzfunktionenPr(gadget);
    } else if (gadget >= 1123 && gadget <= 1153 && type == plat::EtFocus && plat::windowExists(24)) {
        // Focusing a speed field drives the loco at that field's step: 1123 gives step 1, 1153
        // gives step 31. Requiring window 24 keeps a click into the table from sending anything
        // while the controller is closed.
        testControllerShowStep(gadget - 1122);
        ReglerSendenPr(0);
    } else if (gadget >= 195 && gadget <= 202 && type == plat::EtComboSelect) {
        // Each combo has its baud combo eight numbers higher, and the choice is counted from 1:
        // the third item of 196 calls fillBaudCombo(204, 3).
        lokdb::fillBaudCombo(gadget + 8, plat::gadgetState(gadget) + 1);
    } else if (gadget >= 166 && gadget <= 173) {
        // Gadgets 166 to 173 become the numbers 1 to 8.
        comPortBusQuestion(gadget - 165);
    }
}

void testControllerMenuEvent(int item) {
    // The KCU path is the loco's, not the port's: an SX1 loco is driven by its byte also there.
    const bool kcu = KcuSystemPasstPr(0) != 0 && AktuellesDecoderSystem > 0;
    // Only the first eight of the gadgets 1223 to 1238 have menu items, and without the KCU path
    // they do nothing.
    if (item >= 1223 && item <= 1230) {
        if (kcu) ReglerSendenPr(item);
    } else if (item == 1220) {
        stopController();
    } else if (item == 1239 || item == 1240) {
        ZentraleSchaltenPr(item == 1240 ? 1 : 0);
    } else if (item == 1214) {
        // A menu choice does not move the gadget, so its state is flipped here first, as a click
        // on it would have done.
        toggle(1214);
        FunktionsFensterPr();
    } else if (item == 1217) {
        toggle(1217);
        ReglerSendenPr(0);
    } else if (item == 1216) {
        toggle(1216);
        // On the KCU path the send names the function; otherwise it is the plain send with 0.
        ReglerSendenPr(kcu ? 1216 : 0);
    } else if (item == 1219) {
        // Set rather than flipped, so choosing the item twice leaves it on.
        plat::setGadgetState(1219, 1);
        ReglerSendenPr(kcu ? 1219 : 0);
    } else if (item == 1218) {
        plat::setGadgetState(1218, 1);
        ReglerSendenPr(0);
        ReglerSendenPr(kcu ? 1218 : 0);
    }
}

// The flag falls before the window goes, and the 100 ms between them give code that watches the
// flag time to stop using the gadgets. The caller is held up for that long.
void measurementWindowClosed() {
    messFensterOffen = 0;
    plat::sleepMs(100);
    plat::closeWindow(22);
    EinstellungenSchreibenPr();
}

void testControllerWindowClosed() {
    // With window 24 gone, focusing a speed field no longer sends a step.
    plat::closeWindow(24);
    testControllerForgetHighlight();
    // Only the controller's own slot goes back: a search by the address would find, and free,
    // the slot of another loco with the same address bytes, and ask about a full KCU.
    testControllerLetGo();
}

// For a window that does not exist the contents come back as constructed, without asking for a
// position.
WindowContents placeOfWindow(int window) {
    WindowContents c;
    if (!plat::windowExists(window)) return c;
    c.open = true;
    c.x = plat::windowX(window);
    c.y = plat::windowY(window);
    return c;
}

// Only closes and clears the flag: the settings are not taken over and the interface thread keeps
// running.
void comPortWindowClosed() {
    plat::closeWindow(13);
    comPortWindowOpen = 0;
}
