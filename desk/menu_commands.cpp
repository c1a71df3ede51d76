// One choice of the main window: a menu item, a toolbar button, a status-bar popup item or a
// keyboard shortcut, all in one number space.
#include "desk/auxiliary_windows.h"
#include "desk/bit_setter.h"
#include "desk/bus_monitor.h"
#include "desk/clocks.h"
#include "desk/controller_windows.h"
#include "desk/globals.h"
#include "desk/handhelds.h"
#include "desk/interlocking_block_dialogs.h"
#include "desk/interlocking_routes.h"
#include "desk/loco_list.h"
#include "desk/multiple_traction.h"
#include "desk/object_protocol.h"
#include "desk/sequence_windows.h"
#include "desk/server_link.h"
#include "desk/settings_window.h"
#include "desk/shared/language.h"
#include "desk/shared/message_log.h"
#include "desk/shell.h"
#include "desk/timetable_loading.h"
#include "desk/timetable_switching.h"
#include "desk/track_power.h"
#include "desk/worker.h"
#include "layout/pages.h"
#include "platform/gui.h"
#include "platform/help.h"
#include "platform/process.h"

namespace {

// Message A: with the timetable running, asks whether to go on. True = go on.
bool fahrplanFrageA() {
    // With toolbar button 7 up, the caller goes straight on without a question. With it down, the
    // box has its second button as the default, and an answer other than Yes counts as a refusal.
    if (!toolbarKnopfUnten(7)) return true;
    return plat::messageRequester(
               sprachText(521),
               "Soll diese Aktion wirklich bei eingeschaltetem Fahrplan ausgeführt werden?        ",
               plat::MbYesNo | plat::MbIconError | plat::MbDefButton2) == plat::IdYes;
}

// The file name depends on the language in Sprache. A failed opening goes to the message log and
// the program carries on.
void hilfe() {
    const std::string datei = hilfeDatei(0, Sprache);
    if (!plat::openHelpFile(datei)) ProtokollMeldungPr("Hilfe nicht gefunden: " + datei);
}

// Turns a shortcut number into a page number, where 0 means that the item is no page shortcut. The
// blocks give 331 to 339 pages 1 to 9, 330 page 10, 320 to 328 pages 11 to 19, 319 page 20 and 342
// to 346 pages 21 to 25. So 325 gives 325 - 309 = 16, while 329, 340 and 341 give 0.
int seiteVonTaste(int item) {
    if (item >= 331 && item <= 339) return item - 330;
    if (item == 330) return 10;
    if (item >= 320 && item <= 328) return item - 309;
    if (item == 319) return 20;
    if (item >= 342 && item <= 346) return item - 321;
    return 0;
}

}  // namespace

// Single numbers are handled in the switch, and number ranges are tested after it. The result is
// 0, also for an unknown number, except when the timetable question of items 67 to 72 is refused,
// which gives IdNo.
int HauptMenueAuswertenPr(int item) {
    switch (item) {
        case 3:
            GleisbildLadenPr("");
            return 0;
        case 4:
            FahrplanLadenPr("");
            return 0;
        case 5:
            zentraleKnopfBildSetzenPr();
            auftragEinreihen(AuftragZentrale);
            return 0;
        case 6:
            ReglerFensterOeffnenPr(0, 1);
            return 0;
        case 7:
            FahrplanSchaltenPr(1, 1);
            return 0;
        case 8:
            FahrplanSchaltenPr(0, 1);
            return 0;
        case 14:
            StellerFensterPr();
            return 0;
        case 18:
            // The button position is stored before the job is queued, so a job that reads the
            // switch finds the new value.
            SignalAutomatikSchalter = toolbarKnopfUnten(18);
            auftragEinreihen(AuftragSignalAutomatik);
            return 0;
        case 27:
            SchnittstellenFensterPr(kHauptFenster);
            return 0;
        case 28:
            // Both buttons are released before the two calls. From then on fahrplanFrageA reads
            // button 7 as up and no longer asks.
            toolbarKnopfSetzen(5, false);
            toolbarKnopfSetzen(7, false);
            ZentraleEinAusPr(1);
            FahrplanSchaltenPr(1, 1);
            return 0;
        case 29:
        case 30:
        case 31:
        case 32:
            // Items 29 to 32 stand for languages 1 to 4. Choosing the current language does
            // nothing.
            if (item - 28 != Sprache) SpracheWechselnPr(static_cast<int8_t>(item - 28), 1);
            return 0;
        case 58:
            FahrplanFensterOeffnenPr();
            return 0;
        case 59:
            AdressListeFensterPr();
            return 0;
        case 60:
            FahrstrasseFensterPr();
            return 0;
        case 61:
            SequenzenAktivFensterPr();
            return 0;
        case 62:
            ClientListeFensterPr();
            return 0;
        case 63:
            MeldungFensterPr();
            return 0;
        case 64:
            BusListeFensterPr();
            return 0;
        case 65:
            BusMonitorFensterPr();
            return 0;
        case 66:
            DoppeltraktionFensterPr();
            return 0;
        case 67:
        case 68:
        case 69:
        case 70:
        case 71:
        case 72: {
            // Two questions in a row: the first comes up only with the timetable button down, the
            // second for each choice. Refusing the first returns IdNo, while a No to the second
            // still returns 0.
            if (!fahrplanFrageA()) return plat::IdNo;
            // The distance from item 67 picks both texts and the job: item 69 uses texts 828 and
            // 524 and job AuftragWeichenGruppeGerade + 2. The six texts of each set and the six
            // job numbers must therefore stay consecutive and in menu order.
            const int answer = plat::messageRequester(menueText(826 + (item - 67)),
                                                      sprachText(522 + (item - 67)), plat::MbYesNo);
            if (answer == plat::IdYes) auftragEinreihen(AuftragWeichenGruppeGerade + (item - 67));
            return 0;
        }
        case 73:
            TimerTastenFensterPr();
            return 0;
        case 74:
            FlaggenFensterPr();
            return 0;
        case 75:
            BlockFensterPr(1);
            return 0;
        case 76:
            if (plat::messageRequester(sprachText(238), sprachText(239),
                                       plat::MbYesNo | plat::MbIconQuestion) == plat::IdYes)
                auftragEinreihen(AuftragFahrstrassenAbbrechen);
            return 0;
        case 77:
            ToolbarWrmSchalterPr();
            return 0;
        case 78:
            // The route is read from the combo box now and travels with the job, so a later change
            // of the selection does not alter the request.
            auftragEinreihen(AuftragFahrstrasseAnfordernServer, fahrstrasseAusCombo());
            return 0;
        case 80:
            auftragEinreihen(AuftragFahrstrasseFreigebenServer, fahrstrasseAusCombo());
            return 0;
        case 81:
            ToolbarFsaSchalterPr();
            return 0;
        case 82:
            AnzeigeFensterPr(0);
            return 0;
        case 83:
            hilfe();
            return 0;
        case 84:
            ProgrammEndePr(1);
            return 0;
        case 85:
            AdressBeobachtungFensterPr();
            return 0;
        case 86:
            BelegtListeFensterPr();
            return 0;
        case 87:
            // exchange returns the value from before the flip. True means that tracing was on, so
            // this branch clears the check mark and queues the switch-off job.
            if (TraceEingeschaltet.exchange(!TraceEingeschaltet.load())) {
                plat::setMenuItemState(kHauptMenue, 87, false);
                plat::setMenuItemText(kHauptMenue, 87, menueText(818));
                auftragEinreihen(AuftragTraceAus);
            } else {
                plat::setMenuItemState(kHauptMenue, 87, true);
                plat::setMenuItemText(kHauptMenue, 87, menueText(819));
                auftragEinreihen(AuftragTraceEin);
            }
            return 0;
        case 97:
            SequenzAktionFensterPr();
            return 0;
        case 397:
        case 398:
            SchnittstellenFensterPr(kHauptFenster);
            // The gadget is touched only if it exists after the call. Items 397 and 398 select
            // state 7, items 401 to 407 further down state 6.
            if (plat::gadgetExists(117)) plat::setGadgetState(117, 7);
            return 0;
        case 431:
            UhrFensterPr();
            return 0;
        case 605:
            ObjektProtokollFensterPr();
            return 0;
        case 646:
            serverEditionStartenPr();
            return 0;
        case 648:
        case 650:
        case 652:
            // Without a server connection the choice is dropped without a message.
            if (ServerVerbunden.load()) ServerDateiAnfordernPr(item, 1);
            return 0;
        case 671:
            ZaehlerFensterPr();
            return 0;
        case 678:
            LokListeFensterPr(1);
            return 0;
        case 683:
            HandreglerInfoFensterPr();
            return 0;
        default:
            break;
    }
    // Page 0 is the "no shortcut" answer and makes the condition false, so the remaining ranges
    // still get their turn.
    if (const int seite = seiteVonTaste(item)) {
        SeiteWechselnPr(seite);
        return 0;
    }
    // The file to load is the text of the menu item itself, so that text must stay usable as a
    // file name. Items 612 to 619 pass 1 as the second argument, items 620 to 627 pass 0.
    if (item >= 612 && item <= 627) {
        DateiAusListeLadenPr(plat::menuItemText(kHauptMenue, item), item <= 619 ? 1 : 0);
        return 0;
    }
    // Menu items 371 to 396 give pages 1 to 26, one page more than the shortcuts reach.
    if (item >= 371 && item <= 396) {
        SeiteWechselnPr(item - 370);
        return 0;
    }
    if (item >= 401 && item <= 407) {
        SchnittstellenFensterPr(kHauptFenster);
        if (plat::gadgetExists(117)) plat::setGadgetState(117, 6);
    }
    return 0;
}
