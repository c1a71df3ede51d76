// Gadget events of the control desk's windows: one row per gadget or range of gadgets and what
// it does. Clicks on the diagram and the controller windows' gadgets go on to their own parts.
#include <algorithm>
#include <iterator>

#include "common/desk_preferences.h"
#include "common/dispatch.h"
#include "common/language.h"
#include "common/message_log.h"
#include "common/settings_window.h"
#include "common/shared_preferences.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/engine/command_engine.h"
#include "desk/interlocking/diagram_clicks.h"
#include "desk/interlocking/interlocking_block_dialogs.h"
#include "desk/interlocking/interlocking_routes.h"
#include "desk/locos/controller_events.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/loco_assignment.h"
#include "desk/locos/multiple_traction.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "desk/timetable/sequence_windows.h"
#include "desk/timetable/timetable_loading.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/auxiliary_windows.h"
#include "desk/windows/bit_setter.h"
#include "desk/windows/bus_monitor.h"
#include "desk/windows/clocks.h"
#include "desk/windows/object_protocol.h"
#include "layout/draw_diagram.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/text.h"

namespace {

// The start-sequence field of the timetable window: typed or stepped.
void startSequenceField(int type) {
    const int anzahl = SequenzAnzahl;
    int v = anzahl + 5;  // no value
    if (type == plat::EtChange) {
        // No sequence 0: an emptied field or a leading zero waits for the number typed next.
        const int64_t typed = plat::parseIntPrefix(plat::gadgetText(kStartSequenzFeld));
        if (typed >= 1 && typed <= anzahl) {
            plat::setGadgetState(kStartSequenzFeld, static_cast<int>(typed));
            v = static_cast<int>(typed);
        }
    } else if (type == plat::EtSpinUp || type == plat::EtSpinDown) {
        const int state = plat::gadgetState(kStartSequenzFeld);
        if (state <= anzahl) {
            plat::setGadgetText(kStartSequenzFeld, std::to_string(state));
            v = state;
        }
    }
    if (v <= anzahl) {
        showTimetableSequence(v);
        plat::setGadgetState(kSequenzCombo, v - 1);
    }
    forgetRepeatKeys();
}

// Bus monitor canvas: a click on one bit of the shown bus (the gaps between the bit fields and
// addresses above 109 count for nothing).
void busMonitorClick(int type) {
    if (type != plat::EtLeftClick && type != plat::EtRightClick) return;
    const int y = plat::gadgetMouseY(kBusMonitorFeld) - 18;
    const int x = plat::gadgetMouseX(kBusMonitorFeld) - 31;
    if (y < 0 || x < 0) return;
    if (y % 14 > 11 || x % 100 > 54 || (x % 100) % 7 > 5) return;
    const int address = (y / 14) * 5 + x / 100;
    if (address > 109) return;
    const int bit = 7 - (x % 100) / 7;
    const int bus = busMonitorBus.load();
    // Without the server's link the click reaches no bus: refused, the monitor keeps its byte.
    if (switchingNeedsServerFor(busWriteWords(bus, address))) return;
    const int value = type == plat::EtRightClick ? (plat::ctrlKeyState() ? 255 : 0)
                                                 : (busByte(bus, address) ^ (1 << bit)) & 0xFF;
    queueCommand(AuftragBusDatenSenden, bus, address, value, 5);
}

// Line widths of blocks and turnouts in the settings window, with a preview.
void lineWidthPreview(int gadget, int type) {
    if (!plat::windowExists(kEinstellungenFenster)) return;
    if (type == plat::EtChange) {
        if (plat::parseIntPrefix(plat::gadgetText(gadget)) > 15) {
            plat::setGadgetState(gadget, 15);
            plat::setGadgetText(gadget, "15");
        }
    } else {
        plat::setGadgetText(gadget, std::to_string(plat::gadgetState(gadget)));
    }
    paintLineWidthPreview();
}

// Interface type of port 1..8 chosen: its baud rates, from the type's entry of the baud list
// up to the terminating 0, fill the port's baud combo.
void portTypeChosen(int gadget) {
    const int combo = kSchnittstellenBaudErster + (gadget - kSchnittstellenTypErster);
    const int typ = plat::gadgetState(gadget);
    plat::clearGadgetItems(combo);
    for (int32_t baud : interfaceBaudRates(typ + 1)) plat::addGadgetItem(combo, -1, std::to_string(baud));
    plat::setGadgetState(combo, 0);
}

// The loco list window's list: the chosen loco goes to the first controller whose window
// exists while its open bit is clear; without one, to the block dialog's loco field.
void locoListChoice() {
    if (plat::gadgetState(kLokListe) < 0) return;
    const std::string lok = plat::gadgetText(kLokListe);
    for (int n = 1; n <= kControllerCount; ++n) {
        if (!plat::windowExists(kReglerFensterBasis + n) || controllerMasked(n)) continue;
        // Putting a loco on goes to the server: without the link it is refused.
        if (switchingNeedsServer(201, n)) return;
        plat::setGadgetText(kReglerGadgetBasis + kReglerGadgetsJeRegler * n + 1, lok);
        // The worker's ramps and bus values read the controller's record and the address index
        // that the assignment rewrites.
        withWorkerStopped([n] {
            ReglerLokZuweisenPr(n);
            setControllerMask(n, true);
        });
        return;
    }
    if (plat::windowExists(kBlockFenster)) plat::setGadgetText(kBlockLokCombo, lok);
}

// A number field that takes only values in min..max; a value above becomes "1", as the sequence
// action window's own rule has it. An empty text or leading zeros are a number still being typed
// (show and apply find no action for it).
void checkNumberField(int gadget, int min, int max) {
    const std::string text = plat::gadgetText(gadget);
    const int64_t v = plat::parseIntPrefix(text);
    if (v > max || (v < min && text.find_first_not_of('0') != std::string::npos))
        plat::setGadgetText(gadget, "1");
}

// The timetable window's sequence combo: its first two characters are the sequence shown.
void sequenceChosen() {
    const int sequenz = static_cast<int>(plat::parseIntPrefix(plat::gadgetText(kSequenzCombo).substr(0, 2)));
    showTimetableSequence(sequenz);
    plat::setGadgetState(kStartSequenzFeld, sequenz);
    plat::setGadgetText(kStartSequenzFeld, std::to_string(sequenz));
    forgetRepeatKeys();
}

// Kind or number of the object protocol changed: a running protocol stops and is chosen anew.
void watchedObjectChanged(int gadget, int) {
    if (plat::gadgetText(gadget) != objectProtocolChosenText(gadget) &&
        plat::gadgetState(kObjektProtokollSchalter) != 0) {
        plat::setGadgetState(kObjektProtokollSchalter, 0);
        ObjektProtokollAuswahlPr();
    }
}

// A click on the clock face stops the running model clock or lets it run again.
void toggleModelClock(int type) {
    if (type != plat::EtLeftClick || Modelluhr.isRunning != 1) return;
    if (UhrLaeuft) {
        UhrLaeuft = 0;
        plat::setGadgetText(kUhrZeitText, languageFileText(kModelClockStoppedText));
    } else {
        UhrLaeuft = 1;
    }
}

// Each press shows or hides the large clock of its own.
void toggleLargeClock(int gadget, int) {
    const int window = gadget == kGrosseUhrSchalter ? kGrosseUhrFenster : kBahnhofsUhrFenster;
    plat::showWindow(window, !plat::windowVisible(window));
}

// A bit box of a Steller row counts only while the row is switched on, and only over the
// server's link: the worker's command asks both, after the row's own commands given before the
// press, and refuses a press the row cannot carry out with a line.
void bitSetterBox(int gadget, int) {
    queueBitSetterBit(gadget, (gadget - kStellerBitErster) / 8 + 1);
}

void cancelServerFile() {
    plat::closeWindow(kServerDateiFenster);
    serverFileChosen.clear();
    serverFileChoice = 0;
    serverFileOfferClear();
}

using GadgetHandler = void (*)(int gadget, int type);
constexpr dispatch::Row<GadgetHandler> kGadgets[] = {
    {kGleisbildGadget, kGleisbildScroll, diagramGadgetEvent},
    {kStartSequenzFeld, [](int, int type) { startSequenceField(type); }},
    {kSequenzAktionKnopf, [](int, int) { SequenzAktionFensterPr(); }},
    {kFahrplanProtokollSchalter,
     [](int, int) {
         queueCommand(AuftragFahrplanProtokoll, 0, 0,
                      plat::gadgetState(kFahrplanProtokollSchalter) != 0 ? 1 : 0, 0, 0, 0, GleisbildDateiName,
                      FahrplanDateiName);
     }},
    {kVAnzeigeSetzen,
     [](int, int) {
         // Without the server the text would show on the diagram only: refused, the window stays.
         if (switchingNeedsServer(250,
                                  static_cast<int>(plat::parseIntPrefix(plat::gadgetText(kVAnzeigeNummer)))))
             return;
         VAnzeigeTextEingebenPr(plat::gadgetText(kVAnzeigeNummer), plat::gadgetText(kVAnzeigeName),
                                plat::gadgetText(kVAnzeigeText));
         // Opened for a timetable's input, the window closes with it and the input is done.
         if (displayInputOpen()) {
             pressToolbarButton(kKnopfAnzeige, false);
             AnzeigeFensterPr(0);
             displayInputClosed();
         }
     }},
    {kAnzeigeSchliessen,
     [](int, int) {
         pressToolbarButton(kKnopfAnzeige, false);
         AnzeigeFensterPr(0);
         displayInputClosed();
     }},
    {kSequenzenUebernehmen, [](int, int) { queueRunnableSequencesTakeOver(); }},
    {kSequenzenSchliessen, [](int, int) { SequenzenAktivFensterSchliessenPr(); }},
    {kBusMonitorFeld, [](int, int type) { busMonitorClick(type); }},
    {kBusMonitorBusErster, kBusMonitorBusLetzter,
     [](int gadget, int) { queueCommand(AuftragBusMonitorBus, gadget - kBusMonitorBusErster, 0, 6); }},
    {kEinstellungenOk, [](int, int) { EinstellungenUebernehmenPr(1); }},
    {kEinstellungenAbbrechen, [](int, int) { EinstellungenUebernehmenPr(0); }},
    {kFarbKnopfErster, kFarbKnopfLetzter, [](int gadget, int) { FarbeWaehlenPr(gadget); }},
    {kBlockLinienBreite, kWeichenLinienBreite, lineWidthPreview},
    {kTimerJustageErster, kTimerJustageLetzter, [](int gadget, int) { EinstellungenSpinGrenzenPr(gadget); }},
    {kKcuBusErster, kKcuBusLetzter, [](int gadget, int) { KcuBusUmstellenPr(gadget); }},
    {kAutoLadenGleisbildKnopf, [](int, int) { AutoLadenDateiWaehlenPr(1); }},
    {kAutoLadenFahrplanKnopf, [](int, int) { AutoLadenDateiWaehlenPr(0); }},
    {kSchnittstellenTypErster, kSchnittstellenTypLetzter,
     [](int gadget, int type) {
         if (type == plat::EtComboSelect) portTypeChosen(gadget);
     }},
    {kSequenzAktionUebernehmen, [](int, int) { queueCommand(AuftragSequenzFenster, 1); }},
    {kSequenzAktionSchliessen, [](int, int) { SequenzAktionAendernPr(0); }},
    {kSequenzAktionSequenz, [](int, int) { checkNumberField(kSequenzAktionSequenz, 1, 99); }},
    {kSequenzAktionNummer, [](int, int) { checkNumberField(kSequenzAktionNummer, 1, 2999); }},
    {kSequenzAktionZeigen, [](int, int) { queueCommand(AuftragSequenzFenster, 0); }},
    {kClientNamenListe,
     [](int, int type) {
         if (type == plat::EtLeftClick && plat::gadgetState(kClientNamenListe) >= 0)
             plat::setGadgetText(kClientNameFeld, plat::gadgetText(kClientNamenListe));
     }},
    {kSequenzCombo, [](int, int) { sequenceChosen(); }},
    {kFahrstrassenListeSchalter, [](int, int) { FahrstrassenListeFensterPr(); }},
    {kFahrstrassenTraceSchalter,
     [](int, int) { switchRouteTrace(plat::gadgetState(kFahrstrassenTraceSchalter) != 0); }},
    {kBlockLokCombo, [](int, int) { plat::comboAutoComplete(kBlockLokCombo); }},
    {kBlockLokKnopfErster, kBlockLokKnopfLetzter,
     [](int gadget, int) { BlockLokTextSendenPr(gadget - kBlockLokKnopfErster + 1); }},
    {kAdressBeobachtungSetzen, [](int, int) { AdressBeobachtungSetzenPr(1); }},
    // The button says "Close" and closes, as Ctrl+D and the close box do.
    {kAdressBeobachtungSchliessen, [](int, int) { AdressBeobachtungSetzenPr(0); }},
    {kGrosseUhrSchalter, kBahnhofsUhrSchalter, toggleLargeClock},
    // Only a choice changes a row: the list losing the focus (to the row's switch) is none.
    {kStellerZeileErster, kStellerZeileLetzter,
     [](int gadget, int type) {
         if (type == plat::EtComboSelect || type == plat::EtChange) queueBitSetterRowChange(gadget);
     }},
    {kStellerAktivErster, kStellerAktivLetzter, [](int gadget, int) { queueBitSetterSwitch(gadget); }},
    {kStellerBitErster, kStellerBitLetzter, bitSetterBox},
    {kDoppeltraktionUebernehmen, [](int, int) { DoppeltraktionUebernehmenPr(1); }},
    {kDoppeltraktionSchliessen, [](int, int) { DoppeltraktionUebernehmenPr(2); }},
    // The sets' combos and boxes: what the user sets there is the user's until taken over.
    {kDoppeltraktionSchliessen + 1, kDoppeltraktionSchliessen + 112,
     [](int gadget, int) { multipleTractionEdited(gadget); }},
    {kSchnittstellenKnopf,
     [](int, int) {
         SchnittstellenFensterPr(kHauptFenster);
         if (plat::windowExists(kEinstellungenFenster)) plat::setGadgetState(kEinstellungenPanel, 9);
     }},
    {kFahrplanSprungKnopf, [](int, int) { FahrplanSprungPr(); }},
    {kObjektArtCombo, kObjektNummerFeld, watchedObjectChanged},
    {kObjektProtokollSchalter, [](int, int) { ObjektProtokollAuswahlPr(); }},
    {kObjektProtokollLeeren, [](int, int) { ObjektProtokollLeerenPr(); }},
    {kObjektProtokollDatei, [](int, int) { ObjektProtokollDateiPr(); }},
    {kSequenzStartAlleAus, kSequenzStartAlleEin,
     [](int gadget, int) { SequenzStartSchalterPr(gadget - kSequenzStartAlleAus); }},
    {kSequenzLokOk, [](int, int) { sequenceLocoChosen(); }},
    {kUhrBild, [](int, int type) { toggleModelClock(type); }},
    {kDoppeltraktionAnmelden,
     [](int gadget, int) { DoppeltraktionAnmelden = static_cast<int8_t>(plat::gadgetState(gadget)); }},
    {kServerDateiCombo,
     [](int, int) {
         serverFileChosen = plat::gadgetText(kServerDateiCombo);
         serverFileChoice = plat::gadgetState(kServerDateiCombo);
     }},
    {kServerDateiLaden,
     [](int, int) {
         plat::closeWindow(kServerDateiFenster);
         queueCommand(AuftragServerDateiLaden, 0, 0, 0, 0, 0, 0, serverFileChosen);
     }},
    {kServerDateiAbbrechen, [](int, int) { cancelServerFile(); }},
    {kMeldungLoeschen, [](int, int) { clearRunMessages(); }},
    {kMessBlockPaarSchalter, [](int, int) { BlockPaarDialogPr(); }},
    {kSerielleGeraeteKnopf, [](int, int) { showSerialDevices(); }},
    {kFahrstrassenTraceLeeren,
     [](int, int) {
         plat::clearGadgetItems(kFahrstrassenTraceListe);
         for (int i = 0; i < 100; ++i) plat::addGadgetItem(kFahrstrassenTraceListe, -1, "");
     }},
    {kFarbKnopfWeichenSchalten, kFarbenStandard, [](int gadget, int) { FarbeWaehlenPr(gadget); }},
    {kEinstellungenHilfe, [](int, int) { showHelp(3); }},
    {kLokListe,
     [](int, int type) {
         if (type == plat::EtLeftClick) locoListChoice();
     }},
    // Controller n's gadgets are 650 + 34 n + 1..34 (n 1..60): 650..684 belong to the windows
    // above (message list buttons, server files, the loco list and more).
    {kReglerGadgetBasis + kReglerGadgetsJeRegler + 1,
     kReglerGadgetBasis + kReglerGadgetsJeRegler*(kControllerCount + 1),
     [](int gadget, int type) {
         if (!controllerWindowEvent(plat::eventWindow(), gadget, type)) controllerEventEndsPass = true;
     }},
    {kTimerKnopfBasis, kTimerKnopfBasis + 255,
     [](int gadget, int) { queueCommand(AuftragTimerAusloesen, gadget - kTimerKnopfBasis); }},
    {kFlaggeSchalterBasis, kFlaggeSchalterBasis + 255,
     [](int gadget, int) { flagBoxClicked(gadget - kFlaggeSchalterBasis, plat::gadgetState(gadget)); }},
};
static_assert(dispatch::ordered(kGadgets));

}  // namespace

// Gadgets without a row do nothing.
void gadgetEvent(int gadget, int type) {
    dispatch::run(kGadgets, gadget, type);
}
