// The control desk's only event loop: hand-over of waiting worker commands, one window event
// per pass (keys, gadgets, menus, closing windows, messages from the other threads), then the
// bus-monitor changes the worker collected.
#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

#include "desk/auxiliary_windows.h"
#include "desk/bit_setter.h"
#include "desk/bus_monitor.h"
#include "desk/clocks.h"
#include "desk/controller_events.h"
#include "desk/controller_windows.h"
#include "desk/globals.h"
#include "desk/handhelds.h"
#include "desk/interlocking_block_dialogs.h"
#include "desk/interlocking_routes.h"
#include "desk/keypad.h"
#include "desk/loco_assignment.h"
#include "desk/loco_list.h"
#include "desk/multiple_traction.h"
#include "desk/object_protocol.h"
#include "desk/sequence_windows.h"
#include "desk/server_link.h"
#include "desk/settings_window.h"
#include "desk/shared/desk_preferences.h"
#include "desk/shared/language.h"
#include "desk/shared/message_log.h"
#include "desk/shared/shared_preferences.h"
#include "desk/shell.h"
#include "desk/speech.h"
#include "desk/speed_measurement.h"
#include "desk/timetable_loading.h"
#include "desk/timetable_switching.h"
#include "desk/worker.h"
#include "layout/cell_grid.h"
#include "layout/operation_state.h"
#include "layout/pages.h"
#include "layout/state_files.h"
#include "layout/tables.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/help.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"

// tasteOhneStrg stores here, under TastenMutex, the code of a key it has no use for itself.
std::atomic<int32_t> LetzteTaste{0};
std::mutex TastenMutex;

namespace {

// Windows whose lists follow the height only (x is 2, list y and height = window height + delta).
struct FensterMitFesterBreite {
    // hoeheDelta is added to the window height to get the list height.
    int fenster, breite, y, hoeheDelta;
};
// Window 15 at height 400, for example, gets a list at y 30 that is 368 high.
constexpr FensterMitFesterBreite kFesteBreiten[] = {
    {1, 490, 2, 0}, {2, 730, 52, -50}, {8, 660, 2, 0}, {15, 506, 30, -32}};

// The list gadget each of these windows holds.
int listeVonFenster(int window) {
    switch (window) {
        case 1:
            return 88;
        case 7:
            return 94;
        case 8:
            return 93;
        case 15:
            return 351;
        default:
            return -1;
    }
}

constexpr int VkReturn = 13;
constexpr int VkEscape = 27;
// The arrow codes are contiguous (37 left, 38 up, 39 right, 40 down), so one range test from
// VkLeft to VkDown covers all four.
constexpr int VkLeft = 37;
constexpr int VkDown = 40;
// The other function keys follow in order: VkF1 + 4 is F5.
constexpr int VkF1 = 112;

// 0 stands for no program.
plat::ProgramHandle serverEditionProgramm = 0;
// Set while combo 603 (action number of the timetable window) has the focus.
bool FahrplanSprungFokus = false;
// Stays true from a successful start until serverEditionBeendetPruefen has dealt with the end of
// the program, and blocks a second start for that time.
bool serverEditionLaeuft = false;

void hilfeOeffnen(int program) {
    const std::string datei = hilfeDatei(program, Sprache);
    if (!plat::openHelpFile(datei)) ProtokollMeldungPr("Hilfe nicht gefunden: " + datei);
}

// Return in the route combo: a route in state 0 is requested (last argument 1), one in state 5 or
// 6 is released (0). In other states it is released only with Ctrl held, so a plain Return leaves
// it alone.
void routeAnfordernOderFreigeben() {
    const int route = fahrstrasseAusCombo();
    // fahrstrasseAusCombo gives 0 for no route. The size test is needed as well, because the table
    // may be shorter than kFahrstrasseMax.
    if (route < 1 || route > kFahrstrasseMax || route >= static_cast<int>(FahrstrasseTabelle.size())) return;
    const int zustand = FahrstrasseTabelle[route].zustand;
    if (zustand == 0)
        auftragEinreihen(AuftragFahrstrasse, route, 1);
    else if (zustand == 5 || zustand == 6 || plat::ctrlKeyState())
        auftragEinreihen(AuftragFahrstrasse, route, 0);
}

}  // namespace

void serverEditionStartenPr() {
    if (serverEditionLaeuft) return;
    // The program rests under the .obx name and gets its .exe name for the run;
    // serverEditionBeendetPruefen renames it back. A file of 100 bytes or less is not touched.
    if (plat::fileSize("Cadelvinserv.obx") > 100) plat::renameFile("Cadelvinserv.obx", "Cadelvinserv.exe");
    serverEditionProgramm = plat::startProgram("Cadelvinserv.exe", "VonStellwerk", false);
    // After a failed start the flag stays false, so the next call tries again.
    serverEditionLaeuft = serverEditionProgramm != 0;
}

namespace {

// Runs in each pass of the main loop and returns at once unless a started program has ended. It
// then handles the result file, frees the handle and puts the program file back under its resting
// name.
void serverEditionBeendetPruefen() {
    if (!serverEditionLaeuft || plat::programRunning(serverEditionProgramm)) return;
    std::vector<std::string> lines;
    // The first line of the file is the name of a timetable. No file means there is nothing to
    // offer, and only the tidying up below is done.
    if (plat::readLines("VonStellwerk.txt", lines) == plat::FileStatus::Ok) {
        const std::string name = lines.empty() ? std::string() : lines[0];
        // Deleted before the question is asked, so the same result is not offered again after a
        // later run.
        plat::deleteFile("VonStellwerk.txt");
        std::string text = sprachText(535) + "\n\n" + name + "\n\n" + sprachText(536) + "\n\n";
        // While toolbar button 7 is down, the message only informs; loading is offered only when
        // the button is up.
        if (toolbarKnopfUnten(7)) {
            plat::messageRequester(sprachText(585), text + sprachText(537));
        } else if (plat::messageRequester(sprachText(585), text + sprachText(538), plat::MbYesNo) ==
                   plat::IdYes) {
            FahrplanLadenPr(name);
        }
    }
    plat::releaseProgram(serverEditionProgramm);
    serverEditionProgramm = 0;
    serverEditionLaeuft = false;
    // If both names exist, the old .obx has to go first, or it would stand in the way of the
    // rename below.
    if (plat::fileSize("Cadelvinserv.obx") > 100 && plat::fileSize("Cadelvinserv.exe") > 100)
        plat::deleteFile("Cadelvinserv.obx");
    if (plat::fileSize("Cadelvinserv.exe") > 100) plat::renameFile("Cadelvinserv.exe", "Cadelvinserv.obx");
}

// Letters arrive as capital character codes. Many of these keys act as switches: they look at a
// window or toolbar button and do the opposite of its present state.
void tasteMitStrg(int key) {
    switch (key) {
        case 'A':
            // Nothing happens while StrgA is set; StrgZ blocks 'Z' in the same way.
            if (!StrgA) {
                // The command carries no argument, so the button is flipped first and already
                // holds the new state when the command is queued.
                toolbarKnopfSetzen(7, !toolbarKnopfUnten(7));
                auftragEinreihen(AuftragFahrplanSchalten);
            }
            break;
        case 'B':
            HandreglerInfoFensterPr();
            break;
        case 'C':
            drawOnDiagram([] { WeichenZeichenPr(); });
            break;
        case 'D':
            // An open window 15 is closed through AdressBeobachtungSetzenPr(0), the same call its
            // close button makes.
            if (plat::windowExists(15))
                AdressBeobachtungSetzenPr(0);
            else
                AdressBeobachtungFensterPr();
            break;
        case 'E':
            serverEditionStartenPr();
            break;
        case 'F':
            LokListeFensterPr(plat::windowExists(70) ? 0 : 1);
            break;
        case 'G':
            BildZeichnenPr();
            break;
        case 'H':
            // Every moving loco of the list stopped: its speed bits cleared on bus 0.
            for (const LokDaten& lok : LokListe) {
                const int wert = busWert(0, lok.adresse);
                // The lower five bits are the speed and the upper three stay as they are: 0x65 is
                // sent as 0x60. A loco whose speed bits are already 0 causes no command.
                if ((wert & 0x1F) != 0)
                    auftragEinreihen(AuftragBusDatenSenden, 0, lok.adresse, wert & ~0x1F, 13);
            }
            break;
        case 'K':
            ZaehlerFensterPr();
            break;
        case 'L':
            BelegtListeFensterPr();
            break;
        case 'M':
            GeschwindigkeitMessenFensterPr();
            break;
        case 'N':
            // Both buttons are set to off rather than flipped, so pressing the key again leaves
            // them off.
            toolbarKnopfSetzen(5, false);
            toolbarKnopfSetzen(7, false);
            auftragEinreihen(AuftragFahrplanSchalten);
            auftragEinreihen(AuftragZentrale);
            break;
        case 'O':
            ObjektProtokollFensterPr();
            break;
        case 'Q':
            // Controller n has window 150 + n.
            for (int n = 1; n <= 60; ++n)
                if (plat::windowExists(150 + n)) ReglerFensterSchliessenPr(150 + n);
            break;
        case 'R':
            ReglerFensterAnordnenPr();
            break;
        case 'S':
            ZustandSpeichernPr();
            break;
        case 'T':
            HauptMenueAuswertenPr(87);
            break;
        case 'W':
            ZustandLadenPr();
            break;
        case 'X':
            if (toolbarKnopfUnten(64))
                BusListeFensterSchliessenPr();
            else
                BusListeFensterPr();
            break;
        case 'Z':
            if (!StrgZ) {
                toolbarKnopfSetzen(5, !toolbarKnopfUnten(5));
                auftragEinreihen(AuftragZentrale);
            }
            break;
        default:
            // Ctrl with an arrow scrolls by 20, the plain arrow in tasteOhneStrg by 5.
            if (key >= VkLeft && key <= VkDown) GleisbildScrollenPr(key, 20);
            break;
    }
}

// Arrow keys depend on the active window; the other keys work the same whichever window is active.
// A key without a use here ends up in LetzteTaste.
void tasteOhneStrg(int key) {
    if (key >= VkLeft && key <= VkDown) {
        const int active = plat::activeWindow();
        // The main window scrolls, a controller window passes the arrow to its controller, and in
        // other windows the arrow has no effect here.
        if (active == kHauptFenster)
            GleisbildScrollenPr(key, 5);
        else if (active >= 150 && active <= 210)
            controllerArrowKey(active, key);
        return;
    }
    switch (key) {
        case VkReturn:
            // HauptFensterCallbackPr keeps this flag while combo 603 has the focus, so Return
            // there jumps to the chosen action.
            if (FahrplanSprungFokus) FahrplanSprungPr();
            // Return confirms a selection in window 66 by switching 608 on. Editing 606 or 607
            // switches it off again, see gadgetEreignis.
            if (plat::windowExists(66) && plat::gadgetState(608) == 0) {
                plat::setGadgetState(608, 1);
                ObjektProtokollAuswahlPr();
            }
            return;
        case 254:
            SequenzLoknameFensterPr();
            return;
        // Returning here keeps these two out of LetzteTaste.
        case 'A':
        case 'T':
            return;
        case 'C':
            DrehscheibeAnzeigeZeichnenPr(1, 4, 1, 255);
            return;
        case VkEscape:
            if (plat::messageRequester(sprachText(672), sprachText(673), plat::MbYesNo) == plat::IdYes)
                ProgrammEndePr(1);
            return;
        case VkF1:
            hilfeOeffnen(0);
            return;
        // F2 flips button 7 as Ctrl+A does, but queues AuftragZentrale as well and does not look
        // at StrgA.
        case VkF1 + 1:
            toolbarKnopfSetzen(7, !toolbarKnopfUnten(7));
            auftragEinreihen(AuftragFahrplanSchalten);
            auftragEinreihen(AuftragZentrale);
            return;
        case VkF1 + 2:
            // Button 58 decides between opening and closing, so it has to be kept in step with the
            // window.
            if (toolbarKnopfUnten(58)) {
                toolbarKnopfSetzen(58, false);
                FahrplanFensterSchliessenPr();
            } else {
                toolbarKnopfSetzen(58, true);
                FahrplanFensterOeffnenPr();
            }
            return;
        // F5 requests and F6 releases the chosen route whatever its state, unlike Return, which
        // picks one of the two by state.
        case VkF1 + 4: {
            const int route = fahrstrasseAusCombo();
            if (route >= 1 && route <= kFahrstrasseMax) auftragEinreihen(AuftragFahrstrasse, route, 1);
            return;
        }
        case VkF1 + 5: {
            const int route = fahrstrasseAusCombo();
            if (route >= 1 && route <= kFahrstrasseMax) auftragEinreihen(AuftragFahrstrasse, route, 0);
            return;
        }
        case VkF1 + 6:
            toolbarKnopfSetzen(81, !toolbarKnopfUnten(81));
            ToolbarFsaSchalterPr();
            return;
        case VkF1 + 7:
            BusMonitorFensterPr();
            return;
        default: {
            std::lock_guard<std::mutex> lock(TastenMutex);
            LetzteTaste = key;
        }
    }
}

// The timetable window's shown sequence changes: the protocol shows its next action again
// and forgets the lines it showed.
void protokollSequenzZeigen(int sequenz) {
    timetableProtocolSequence = static_cast<int16_t>(sequenz);
    // Without the reset, an action already shown would not count as new for the newly chosen
    // sequence.
    timetableProtocolLastAction = 0;
}

void protokollZeilenVergessen() {
    for (FahrplanProtokollDaten& p : FahrplanProtokollTabelle) p = FahrplanProtokollDaten{};
}

// Start-sequence field 95 of the timetable window: typed or stepped.
void startSequenzFeld(int type) {
    const int anzahl = SequenzAnzahl;
    // Above anzahl, so the test further down fails unless one of the branches finds a valid
    // number.
    int v = anzahl + 5;  // no value
    if (type == plat::EtChange) {
        const int64_t typed = plat::parseIntPrefix(plat::gadgetText(95));
        // Gadget 95 has a text and a state. Typing changes the text, so the state is brought into
        // line here; the arrows do the reverse below. A number above the count changes neither the
        // state nor the shown sequence.
        if (typed <= anzahl) {
            plat::setGadgetState(95, static_cast<int>(typed));
            v = static_cast<int>(typed);
        }
    } else if (type == plat::EtSpinUp || type == plat::EtSpinDown) {
        const int state = plat::gadgetState(95);
        if (state <= anzahl) {
            plat::setGadgetText(95, std::to_string(state));
            v = state;
        }
    }
    if (v <= anzahl) {
        protokollSequenzZeigen(v);
        // The combo counts from 0 and the sequences from 1: sequence 3 is entry 2.
        plat::setGadgetState(273, v - 1);
    }
    // Also done when the number was refused.
    protokollZeilenVergessen();
}

// Bus monitor canvas: a click on one bit of the shown bus (the gaps between the bit fields and
// addresses above 109 count for nothing).
void busMonitorKlick(int type) {
    if (type != plat::EtLeftClick && type != plat::EtRightClick) return;
    // 18 and 31 are the top and left margins; from here on the first bit field starts at (0, 0).
    const int y = plat::gadgetMouseY(106) - 18;
    const int x = plat::gadgetMouseX(106) - 31;
    if (y < 0 || x < 0) return;
    // Rows are 14 high with 12 counting, addresses are 100 apart, and the eight bits are 7 apart
    // with 6 counting.
    if (y % 14 > 11 || x % 100 > 54 || (x % 100) % 7 > 5) return;
    // Five addresses share a row, with bit 7 on the left. After the margins, (217, 30) is row 2,
    // column 2 and 17 pixels into the field: address 2 * 5 + 2 = 12, bit 7 - 2 = 5.
    const int address = (y / 14) * 5 + x / 100;
    if (address > 109) return;
    const int bit = 7 - (x % 100) / 7;
    // Read once, so the old value and the command refer to the same bus even if the choice changes
    // in between.
    const int bus = busMonitorBus.load();
    // A left click flips the one bit: 0x05 with bit 1 becomes 0x07. A right click writes the whole
    // byte, 0 or with Ctrl 255, whichever bit was hit.
    const int value = type == plat::EtRightClick ? (plat::ctrlKeyState() ? 255 : 0)
                                                 : (busWert(bus, address) ^ (1 << bit)) & 0xFF;
    auftragEinreihen(AuftragBusDatenSenden, bus, address, value, 5);
}

// Line widths of blocks (145) and turnouts (146) in the settings window, with a preview.
void linienBreiteVorschau(int gadget, int type) {
    if (!plat::windowExists(13)) return;
    if (type == plat::EtChange) {
        // Typed widths end at 15; state and text are both set so that they agree.
        if (plat::parseIntPrefix(plat::gadgetText(gadget)) > 15) {
            plat::setGadgetState(gadget, 15);
            plat::setGadgetText(gadget, "15");
        }
    } else {
        // The arrows change the state, and the text follows.
        plat::setGadgetText(gadget, std::to_string(plat::gadgetState(gadget)));
    }
    constexpr int kVorschauBild = 113;
    // The image is created on first use and drawn over afterwards.
    if (!plat::imageExists(kVorschauBild) && !plat::createImage(kVorschauBild, 100, 60, 0)) return;
    if (!plat::startDrawing(kVorschauBild)) return;
    plat::box(0, 0, 100, 60, static_cast<plat::Colour>(FarbTabelle[0]));
    // Both widths are read whichever field changed, because the preview shows a block line and a
    // turnout together.
    const int block = plat::gadgetState(145);
    const int weiche = plat::gadgetState(146);
    BildLinieZeichnenPr(0, 30, 100, 30, block, FarbTabelle[1]);
    BildLinieZeichnenPr(50, 30, 80, 0, block, FarbTabelle[1]);
    BildLinieZeichnenPr(40, 30, 60, 30, weiche, FarbTabelle[4]);
    BildLinieZeichnenPr(50, 30, 60, 20, weiche, FarbTabelle[4]);
    plat::stopDrawing();
    // The image is handed over only after drawing on it has ended.
    plat::setGadgetImage(141, kVorschauBild);
}

// Interface type of port 1..8 chosen: its baud rates, from the type's entry of the baud list
// up to the terminating 0, fill the port's baud combo.
void schnittstellenTypGewaehlt(int gadget) {
    // The type gadgets 195 to 202 have their baud combos at 203 to 210, so 197 fills 205.
    const int combo = gadget + 8;
    const int typ = plat::gadgetState(gadget);
    plat::clearGadgetItems(combo);
    // The combo has already been cleared, so without a valid type it stays empty.
    if (typ < 0 || typ >= static_cast<int>(std::size(SchnittstellenTypTabelle))) return;
    const int start = SchnittstellenTypTabelle[typ].baud;
    // All types share one list, so the loop has to stop at the 0 or the rates of the next type
    // would follow. The size test covers a last section without a 0.
    for (int i = std::max(start, 0); i < static_cast<int>(BaudListe.size()) && BaudListe[i] != 0; ++i)
        plat::addGadgetItem(combo, -1, std::to_string(BaudListe[i]));
    plat::setGadgetState(combo, 0);
}

// The loco list of window 70: the chosen loco goes to the first controller whose window
// exists while its open bit is clear; without one, to the block dialog's loco field.
void lokListeAuswahl() {
    if (plat::gadgetState(677) < 0) return;
    const std::string lok = plat::gadgetText(677);
    for (int n = 1; n <= kReglerAnzahl; ++n) {
        // Controllers 1 to 31 use bits 1 to 31 of RegMask, those from 32 on the bits from 1 of
        // RegMask1: 32 is bit 1, 60 is bit 29.
        int32_t& maske = n < 32 ? RegMask : RegMask1;
        const int bit = n < 32 ? n : n - 31;
        if (!plat::windowExists(kReglerFensterBasis + n) || ((maske >> bit) & 1)) continue;
        // The name goes into the controller's loco combo first, gadget 719 for n = 2, and then the
        // controller takes it over.
        plat::setGadgetText(kReglerGadgetBasis + kReglerGadgetsJeRegler * n + 1, lok);
        ReglerLokZuweisenPr(n);
        // With the bit set, the next choice from the list goes to another controller.
        maske |= 1 << bit;
        return;
    }
    if (plat::windowExists(6)) plat::setGadgetText(314, lok);
}

// A number field that takes only values in min..max; anything else is emptied.
void zahlFeldPruefen(int gadget, int min, int max) {
    const std::string text = plat::gadgetText(gadget);
    const int64_t v = plat::parseIntPrefix(text);
    if (!text.empty() && (v < min || v > max)) plat::setGadgetText(gadget, "");
}

// Number ranges are tested first and leave the function, single numbers follow in the switch. A
// new case whose number lies in one of the ranges would not be reached.
void gadgetEreignis(int gadget, int type) {
    if (gadget == kGleisbildGadget || gadget == kGleisbildScroll) {
        GleisbildGadgetEreignisPr(gadget, type);
        return;
    }
    // Controller n's gadgets are 650 + 34 n + 1..34 (n 1..60): 650..684 belong to other windows
    // (message list buttons, server files, the loco list and more).
    if (gadget >= kReglerGadgetBasis + kReglerGadgetsJeRegler + 1 && gadget <= 2724) {
        ReglerFensterEreignisPr(plat::eventWindow(), gadget, type);
        return;
    }
    if (gadget >= 3500 && gadget <= 3755) {
        // Gadget 3500 is timer 0; the flags from 4000 on are numbered the same way.
        auftragEinreihen(AuftragTimerAusloesen, gadget - 3500);
        return;
    }
    if (gadget >= 4000 && gadget <= 4255) {
        auftragEinreihen(AuftragFlaggeSetzen, gadget - 4000, plat::gadgetState(gadget) ? 1 : 0);
        return;
    }
    if (gadget >= 435 && gadget <= 442) {
        auftragEinreihen(AuftragStellerZeile, gadget);
        return;
    }
    if (gadget >= 443 && gadget <= 446) {
        auftragEinreihen(AuftragStellerAktiv, gadget);
        return;
    }
    if (gadget >= 447 && gadget <= 478) {
        // Four rows of eight: 447 to 454 are row 1, 460 is row 2 and 478 is row 4. A row whose
        // third table entry is 0 ignores the click.
        const int row = (gadget - 447) / 8 + 1;
        if (StellerTabelle[row][2]) auftragEinreihen(AuftragStellerBit, gadget, row);
        return;
    }
    if ((gadget >= 120 && gadget <= 133) || gadget == 674 || gadget == 675) {
        FarbeWaehlenPr(gadget);
        return;
    }
    if (gadget >= 166 && gadget <= 173) {
        KcuBusUmstellenPr(gadget);
        return;
    }
    if (gadget >= 195 && gadget <= 202) {
        if (type == plat::EtComboSelect) schnittstellenTypGewaehlt(gadget);
        return;
    }
    if (gadget >= 155 && gadget <= 157) {
        EinstellungenSpinGrenzenPr(gadget);
        return;
    }
    if (gadget >= 107 && gadget <= 115) {
        // Gadgets 107 to 115 choose bus 0 to 8.
        auftragEinreihen(AuftragBusMonitorBus, gadget - 107, 0, 6);
        return;
    }
    switch (gadget) {
        case 95:
            startSequenzFeld(type);
            break;
        case 102:
            VAnzeigeTextEingebenPr(plat::gadgetText(99), plat::gadgetText(100), plat::gadgetText(101));
            break;
        case 106:
            busMonitorKlick(type);
            break;
        case 145:
        case 146:
            linienBreiteVorschau(gadget, type);
            break;
        case 262:
            SequenzAktionAendernPr(0);
            break;
        case 263:
            zahlFeldPruefen(263, 1, 99);
            break;
        case 264:
            zahlFeldPruefen(264, 1, 2999);
            break;
        case 272:
            if (type == plat::EtLeftClick && plat::gadgetState(272) >= 0)
                plat::setGadgetText(257, plat::gadgetText(272));
            break;
        case 273: {
            // The entry text starts with the sequence number, in at most two characters.
            const int sequenz = static_cast<int>(plat::parseIntPrefix(plat::gadgetText(273).substr(0, 2)));
            protokollSequenzZeigen(sequenz);
            // The counterpart to startSequenzFeld: a choice in the combo is carried over into
            // state and text of field 95.
            plat::setGadgetState(95, sequenz);
            plat::setGadgetText(95, std::to_string(sequenz));
            protokollZeilenVergessen();
            break;
        }
        case 275:
            FahrstrassenListeFensterPr();
            break;
        case 606:
        case 607:
            // Only a text that differs from the applied choice counts as a change. It switches 608
            // off, and the selection is evaluated again without it.
            if (plat::gadgetText(gadget) != objectProtocolChosenText(gadget) && plat::gadgetState(608) != 0) {
                plat::setGadgetState(608, 0);
                ObjektProtokollAuswahlPr();
            }
            break;
        case 608:
            ObjektProtokollAuswahlPr();
            break;
        case 610:
            ObjektProtokollLeerenPr();
            break;
        case 611:
            ObjektProtokollDateiPr();
            break;
        case 630:
        case 631:
            // Passes 0 for gadget 630 and 1 for 631.
            SequenzStartSchalterPr(gadget - 630);
            break;
        case 635:
            // The click starts or stops the clock only while Modelluhr.laeuft is 1. On stopping,
            // the text changes here at once; on starting it is left alone.
            if (type == plat::EtLeftClick && Modelluhr.laeuft == 1) {
                if (UhrLaeuft) {
                    UhrLaeuft = 0;
                    plat::setGadgetText(637, "angehalten");
                } else {
                    UhrLaeuft = 1;
                }
            }
            break;
        case 654:
            // Kept in variables because 655 closes window 51 before it queues the loading, and the
            // list can then no longer be asked.
            ServerDateiName = plat::gadgetText(654);
            serverFileChoice = plat::gadgetState(654);
            break;
        case 664:
            BlockPaarDialogPr();
            break;
        case 677:
            if (type == plat::EtLeftClick) lokListeAuswahl();
            break;
        case 97:
            SequenzAktionFensterPr();
            break;
        case 98:
            auftragEinreihen(AuftragFahrplanProtokoll);
            break;
        case 103:
            toolbarKnopfSetzen(82, false);
            AnzeigeFensterPr(0);
            break;
        case 104:
            auftragEinreihen(AuftragSequenzenAktiv);
            break;
        case 105:
            SequenzenAktivFensterSchliessenPr();
            break;
        case 118:
            EinstellungenUebernehmenPr(1);
            break;
        case 119:
            EinstellungenUebernehmenPr(0);
            break;
        case 261:
            auftragEinreihen(AuftragSequenzFenster, 1);
            break;
        case 266:
            auftragEinreihen(AuftragSequenzFenster, 0);
            break;
        case 277:
            fahrstrassenTraceSchalten(plat::gadgetState(277) != 0);
            break;
        case 314:
            plat::comboAutoComplete(314);
            break;
        case 315:
        case 316:
        case 317:
            // 315 to 317 become 1 to 3; closing window 6 passes 3 as well, so it has the same
            // effect as 317.
            BlockLokTextSendenPr(gadget - 314);
            break;
        case 354:
            AdressBeobachtungSetzenPr(1);
            break;
        case 355:
            plat::clearGadgetItems(351);
            break;
        case 479:
            DoppeltraktionUebernehmenPr(1);
            break;
        case 480:
            DoppeltraktionUebernehmenPr(2);
            break;
        case 190:
            AutoLadenDateiWaehlenPr(1);
            break;
        case 191:
            AutoLadenDateiWaehlenPr(0);
            break;
        case 597:
            SchnittstellenFensterPr(kHauptFenster);
            if (plat::windowExists(13)) plat::setGadgetState(117, 9);
            break;
        case 602:
            FahrplanSprungPr();
            break;
        case kMeldungLoeschen:
            plat::clearGadgetItems(kMeldungListe);
            break;
        case 433:
        case 434: {
            // Each press shows or hides the large clock of its own.
            const int window = gadget == 433 ? 26 : 27;
            // Windows 26 and 27 stay in existence and are merely shown or hidden.
            plat::showWindow(window, !plat::windowVisible(window));
            break;
        }
        case 655:
            plat::closeWindow(51);
            auftragEinreihen(AuftragServerDateiLaden, 0);
            break;
        case 656:
            plat::closeWindow(51);
            // Declining clears the remembered name and choice as well as the offer itself, so no
            // later step finds an old selection.
            ServerDateiName.clear();
            serverFileChoice = 0;
            serverFileOfferClear();
            break;
        case 670:
            plat::clearGadgetItems(89);
            // The list is refilled with 100 blank rows instead of being left without any.
            for (int i = 0; i < 100; ++i) plat::addGadgetItem(89, -1, "");
            break;
        case 676:
            hilfeOeffnen(3);
            break;
        default:
            break;
    }
}

// Windows with work to do on closing have a case of their own and return from it. What gets past
// the switch is either a controller window or one that is simply closed.
void fensterSchliessenEreignis(int window) {
    switch (window) {
        case kHauptFenster:
            ProgrammEndePr(1);
            return;
        case 1:
            AdressListeFensterSchliessenPr();
            return;
        case 2:
            FahrstrasseFensterSchliessenPr();
            return;
        case 3:
            SequenzenAktivFensterSchliessenPr();
            return;
        case 4:
            ClientListeFensterSchliessenPr();
            return;
        case 5:
            MeldungFensterSchliessenPr();
            return;
        case 6:
            // Closing the block dialog goes the same way as its gadget 317.
            BlockLokTextSendenPr(3);
            return;
        case 7:
            FahrplanFensterSchliessenPr();
            return;
        case 8:
            BusListeFensterSchliessenPr();
            return;
        case 9:
            toolbarKnopfSetzen(82, false);
            AnzeigeFensterPr(0);
            return;
        case 10:
            // The same argument as gadget 480.
            DoppeltraktionUebernehmenPr(2);
            return;
        case 12:
            BusMonitorFensterSchliessenPr();
            return;
        case 13:
            EinstellungenUebernehmenPr(0);
            return;
        case 15:
            AdressBeobachtungSetzenPr(0);
            return;
        case 16:
            StellerFensterSchliessenPr(1);
            return;
        case 25:
            HandreglerInfoFensterPr();
            return;
        case 53:
            // The entries are saved before closing, since the fields disappear with the window.
            SpeedMessBlockNumber = plat::gadgetText(661);
            SpeedMessBlockLength = plat::gadgetText(662);
            SpeedMessBlockStop = plat::gadgetText(663);
            SpeedMessLok = plat::gadgetText(665);
            SpeedMessSpurwert = plat::gadgetText(666);
            plat::closeWindow(53);
            return;
        case 66:
            ObjektProtokollFensterSchliessenPr();
            return;
        case 18:
            plat::closeWindow(18);
            fensterGeschlossen(18);
            // The switch that opened the route list goes back to off.
            if (plat::gadgetExists(275)) plat::setGadgetState(275, 0);
            return;
        case 24:
            // The position has to be noted while the window still exists.
            FensterPositionMerkenPr(FensterTabelle[24]);
            plat::closeWindow(24);
            fensterGeschlossen(24);
            toolbarKnopfSetzen(431, false);
            FensterPositionMerkenPr(FensterTabelle[26]);
            // The large clocks go with window 24, but are hidden rather than closed.
            plat::showWindow(26, false);
            plat::showWindow(27, false);
            return;
        case 26:
        case 27:
            plat::showWindow(window, false);
            // Resets the button belonging to the clock, so that it matches the hidden window.
            plat::setGadgetState(window == 26 ? 433 : 434, 0);
            return;
        case 51:
        case 70:
            plat::closeWindow(window);
            return;
        default:
            break;
    }
    // Controller windows, numbered 150 + n.
    if (window >= 150 && window <= 210) {
        ReglerFensterSchliessenPr(window);
        return;
    }
    plat::closeWindow(window);
    if (window == 14 || window == 18 || (window >= 20 && window <= 23)) fensterGeschlossen(window);
}

}  // namespace

// Opens the diagram image, runs draw and refreshes the whole diagram on screen. If the image
// cannot be opened, draw is not called and the result is false.
bool drawOnDiagram(const std::function<void()>& draw) {
    if (!plat::startDrawing(kGleisbildBild)) return false;
    draw();
    plat::stopDrawing();
    plat::updateImageRect(kGleisbildGadget, 0, 0, GleisbildBreite, GleisbildHoehe);
    return true;
}

// The number stands in the first three characters of the entry. Anything outside 0 to
// kFahrstrasseMax becomes 0, which callers must treat as no route.
int fahrstrasseAusCombo() {
    const std::string text = plat::gadgetText(kFahrstrassenCombo);
    const int64_t route = plat::parseIntPrefix(text.substr(0, 3));
    return route >= 0 && route <= kFahrstrasseMax ? static_cast<int>(route) : 0;  // "-12" is no route
}

int StrgTastePr() {
    return plat::ctrlKeyDown() ? 1 : 0;
}

// "12a-" gives 2. An empty text gives 0 just as pure digits do, so a caller that needs a number
// must check for empty separately. Bytes are counted, so a character of several bytes counts more
// than once.
int NichtZiffernZaehlenPr(const std::string& text) {
    int n = 0;
    for (unsigned char c : text)
        if (c < '0' || c > '9') ++n;
    return n;
}

void TastenkuerzelSetzenPr(int window) {
    // Ctrl with a digit reports 319 to 328, Alt with a digit 330 to 339.
    for (int d = 0; d <= 9; ++d) {
        plat::addKeyboardShortcut(window, ('0' + d) | plat::ModControl, 319 + d);
        plat::addKeyboardShortcut(window, ('0' + d) | plat::ModAlt, 330 + d);
    }
    // Shift with 1 to 5 reports 342 to 346.
    for (int d = 1; d <= 5; ++d) plat::addKeyboardShortcut(window, ('0' + d) | plat::ModShift, 341 + d);
    plat::addKeyboardShortcut(window, VkReturn, 359);
    plat::addKeyboardShortcut(window, 'R', 358);
    plat::addKeyboardShortcut(window, 'X', 123);
    plat::addKeyboardShortcut(window, 'Y', 124);
}

// Sees the size and command messages of the windows directly. Sizes are turned into new gadget
// sizes; commands are used for the focus of combo 603 and for the loco combos of the controllers.
void HauptFensterCallbackPr(int window, int message, int64_t wParam, int64_t lParam) {
    if (message == plat::WmSize) {
        // The size message packs the width into the low and the height into the high 16 bits.
        const int width = static_cast<int>(lParam & 0xFFFF);
        const int height = static_cast<int>((lParam >> 16) & 0xFFFF);
        switch (window) {
            case kHauptFenster:
                // Between the toolbar and the status bar, whatever heights they have here.
                plat::resizeGadget(kGleisbildScroll, 0, plat::toolBarHeight(kToolbar) - 1, width,
                                   std::max(20, height - (plat::toolBarHeight(kToolbar) - 1) -
                                                    plat::statusBarHeight(kStatusLeiste)));
                break;
            case kMeldungFenster:
                plat::resizeGadget(kMeldungListe, 2, 42, width, height - 40);
                break;
            case 7:
                plat::resizeGadget(listeVonFenster(7), 2, 30, width, height - 12);
                break;
            default:
                // These windows change only in height: the width is set back first.
                for (const FensterMitFesterBreite& f : kFesteBreiten)
                    if (f.fenster == window) {
                        if (width != f.breite) plat::resizeWindow(window, f.breite, -1);
                        plat::resizeGadget(listeVonFenster(window), 2, f.y, f.breite, height + f.hoeheDelta);
                    }
                break;
        }
        return;
    }
    if (message != plat::WmCommand) return;
    // The notification code is in the high 16 bits of wParam, the gadget number in lParam.
    const int code = static_cast<int>((wParam >> 16) & 0xFFFF);
    const int gadget = static_cast<int>(lParam);
    // Keeps FahrplanSprungFokus up to date, which tells Return in tasteOhneStrg whether to jump.
    if (gadget == 603 && plat::gadgetExists(603)) {
        if (code == plat::CbnKillFocus) FahrplanSprungFokus = false;
        if (code == plat::CbnSetFocus) FahrplanSprungFokus = true;
        return;
    }
    // The loco combo of controller n is gadget 650 + 34 n + 1.
    const int offset = gadget - kReglerGadgetBasis;
    // Gadget 719 gives offset 69, remainder 1 and so controller 2. Gadget 651 also leaves
    // remainder 1 but gives n = 0, which the next test drops.
    if (offset > 0 && offset % kReglerGadgetsJeRegler == 1) {
        const int n = offset / kReglerGadgetsJeRegler;
        if (n < 1 || n > kReglerAnzahl) return;
        // A new loco is assigned on leaving the combo, and only if the text differs from the
        // current name, so passing through the field queues nothing. Focus lost while the windows
        // are being rebuilt is ignored.
        if (code == plat::CbnKillFocus && !controllerWindowsRebuilding() &&
            plat::gadgetText(gadget) != controllerLocoName(n))
            auftragEinreihen(AuftragReglerLok, n);
        if (code == plat::CbnSelChange && n == TastaturRegler && n <= 10 && plat::gadgetExists(gadget)) {
            // AnsageAnfrage is set last, when gadget and kind of the announcement are already in
            // place.
            AnsageWert = gadget;
            AnsageArt = 4;
            AnsageAnfrage = 1;
        }
    }
}

// One pass of the event loop: work left by other threads first, then at most one window event,
// then the bus monitor. Returns the kind of the event, so the caller can tell what the pass
// handled.
int HauptSchleifeDurchlaufPr(int waitMs) {
    auftragsWarteListeUebernehmen();
    serverEditionBeendetPruefen();
    if (GleisbildVomServerHolen.load()) {
        // Cleared before the work, so a request that arrives in the meantime stays set for the
        // next pass.
        GleisbildVomServerHolen = 0;
        std::string name = GleisbildDateiName;
        // Only the bare file name is kept, with either kind of slash: "plan\nord.dat" becomes
        // "nord.dat".
        const size_t cut = name.find_last_of("\\/");
        ServerDateiName = cut == std::string::npos ? name : name.substr(cut + 1);
        auftragEinreihen(AuftragServerDateiLaden, 0);
    }
    if (FahrplanNachladen.load()) {
        FahrplanDateiLesenPr();
        // Reset after reading, so the flag stays set until the timetable has been read in.
        FahrplanNachladen = false;
    }

    const int kind = plat::waitWindowEvent(waitMs);
    // A copy, so the values stay the same whatever the handlers below do.
    const plat::Event ev = plat::currentEvent();
    switch (kind) {
        case plat::EventTimer:
            if (ev.window == kHauptFenster) {
                // Timer n moves the focus to gadget 650 + 34 n + 3 of controller n, 721 for n = 2.
                // It is removed at once and so fires a single time.
                plat::setActiveGadget(34 * ev.gadget + 653);
                plat::removeWindowTimer(kHauptFenster, ev.gadget);
            }
            break;
        case plat::EventKey: {
            const int key = static_cast<int>(ev.wParam);
            // These actions come on releasing Return. Pressing it has already gone through
            // tasteMitStrg or tasteOhneStrg, so one keystroke can do both.
            if (ev.type == plat::WmKeyUp && key == VkReturn) {
                const int active = plat::activeWindow();
                if (active == 13) EinstellungenUebernehmenPr(0);
                // In a controller window the focus goes to gadget 650 + 34 n + 12, which is 730
                // for window 152.
                if (active >= 150 && active <= 210) plat::setActiveGadget(34 * (active - 150) + 662);
                if (plat::activeGadget() == kFahrstrassenCombo) routeAnfordernOderFreigeben();
            } else if (ev.type == plat::WmKeyDown) {
                // The modifier keys arrive in lParam, and the Ctrl bit decides which of the two
                // key tables applies.
                if ((ev.lParam & plat::ModControl) != 0)
                    tasteMitStrg(key);
                else
                    tasteOhneStrg(key);
            }
            break;
        }
        case plat::EventMessage:
            if (ev.type == plat::WmFensterMeldung)
                FensterMeldungAuswertenPr(static_cast<int>(ev.lParam), ev.wParam);
            break;
        case plat::EventGadget:
            gadgetEreignis(ev.gadget, ev.type);
            break;
        case plat::EventMenu:
            HauptMenueAuswertenPr(ev.gadget);
            break;
        case plat::EventCloseWindow:
            fensterSchliessenEreignis(ev.window);
            break;
        case plat::EventActivateWindow:
            // Only controllers 1..10 are keypad choices: other numbers are other keypad commands
            // (27 would switch the track power merely by focusing a window).
            if (ev.window >= 151 && ev.window <= 160 && TastaturVorhanden && TastaturModus == 1)
                TastaturKommandoPr(ev.window - 150);
            break;
        case plat::EventStatusBar:
            // The low 16 bits of lParam are the x position of the click.
            if (ev.type == plat::WmLButtonDown) statusLeisteKlickPr(static_cast<int>(ev.lParam & 0xFFFF));
            break;
        default:
            break;
    }

    // The collected changes are fetched in one go and then drawn, after the event, so a change of
    // bus or a closed window is already in effect.
    std::vector<BusMonitorDaten> changes;
    if (busMonitorAbholen(changes))
        for (const BusMonitorDaten& c : changes) BusMonitorWertZeichnenPr(c.bus, c.adresse, c.wert);
    // Runs once per pass, with or without new changes, as long as window 12 is open and Stoppflag
    // is not set.
    if (plat::windowExists(12) && !Stoppflag.load()) BusMonitorZelleAuffrischenPr();
    return kind;
}
