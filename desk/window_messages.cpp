// Messages the worker, the server link and the keyboard hook post to the main window
// (FensterMeldung 1166): the window thread carries out what only it may do.
#include <iterator>

#include "desk/bit_setter.h"
#include "desk/controller_windows.h"
#include "desk/globals.h"
#include "desk/interlocking_block_dialogs.h"
#include "desk/keypad.h"
#include "desk/loco_list.h"
#include "desk/serial_exchange.h"
#include "desk/server_link.h"
#include "desk/shared/desk_preferences.h"
#include "desk/shared/language.h"
#include "desk/shared/message_log.h"
#include "desk/shared/shared_preferences.h"
#include "desk/shell.h"
#include "desk/timetable_switching.h"
#include "desk/track_power.h"
#include "desk/worker.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/text.h"

namespace {

// The multiple-traction log-in results, one box per entry in list order.
void doppeltraktionMeldungen() {
    if (DoppeltraktionMeldungListe.empty()) return;
    plat::activateWindow(kHauptFenster);
    for (const DoppeltraktionMeldungDaten& m : DoppeltraktionMeldungListe) {
        const int r = m.ergebnis;
        if (r <= 59) {
            const std::string system =
                m.decoderSystem < std::size(DecoderSystemNamen) ? DecoderSystemNamen[m.decoderSystem] : "";
            const std::string format =
                m.systemFormat < std::size(SystemFormatTabelle) ? SystemFormatTabelle[m.systemFormat] : "";
            const std::string text = sprachText(750) + std::to_string(r) + "\n" + sprachText(751) + "\n\n" +
                                     sprachText(752) + "\t" + system + "     \n" + sprachText(753) + "\t" +
                                     format + "\n\n" + sprachText(754) + "\n\n" + sprachText(755) + "\n" +
                                     sprachText(756) + "\n" + sprachText(757) + "\n";
            plat::setWindowTopmost(kHauptFenster, false);
            plat::activateWindow(kHauptFenster);
            plat::messageRequester(sprachText(758) + std::to_string(r), text);
            plat::setWindowTopmost(kHauptFenster, true);
        } else if (r == 255) {
            plat::messageRequester(sprachText(759), sprachText(759) + ":\n\n" + sprachText(760) + "\n" +
                                                        sprachText(761) + "\n\n" + sprachText(762));
        } else if (r >= 200) {
            plat::messageRequester("Lok anmelden - für Doppeltraktion",
                                   "Lok anmelden - für Doppeltraktion:\n\n" + sprachText(760) + "\n" +
                                       sprachText(761) + "\n\n" + sprachText(762));
        }
    }
    DoppeltraktionMeldungListe.clear();
}

// One keypad speed step on the keypad's controller (nothing without one or with its window
// closed); the track bar's own range bounds the new state.
void tastaturSchritt(int subCode) {
    const int c = TastaturRegler;
    if (c < 1 || c > kReglerAnzahl || !plat::windowExists(kReglerFensterBasis + c)) return;
    const int trackBar = kReglerGadgetBasis + kReglerGadgetsJeRegler * c + 3;
    plat::activateWindow(kReglerFensterBasis + c);
    plat::setActiveGadget(trackBar);
    const int art = controllerDecoderKind(c);
    const int schritt = (art == 1 || art == 4 || art == 6) ? kTastaturFahrstufenSchritt : 1;
    const int delta = subCode == 19 ? schritt : subCode == 20 ? -schritt : subCode == 21 ? -1 : 1;
    plat::setGadgetState(trackBar, plat::gadgetState(trackBar) + delta);
}

}  // namespace

void FensterMeldungAuswertenPr(int subCode, int64_t wParam) {
    switch (subCode) {
        case 3:
            doppeltraktionMeldungen();
            break;
        case 8:
            if (plat::windowExists(22) && wParam >= 1 && wParam <= 255 &&
                static_cast<size_t>(wParam) < ZaehlerTabelle.size())
                plat::setGadgetText(4500 + static_cast<int>(wParam),
                                    "  " + std::to_string(ZaehlerTabelle[wParam]));
            break;
        case 9: {
            const int format = busWert(0, 110) & 0x0F;
            const std::string titel = format < static_cast<int>(std::size(SystemFormatTabelle))
                                          ? SystemFormatTabelle[format]
                                          : std::string();
            // The title of the decoder-system menu (the sixth), present only with a KCU.
            if (plat::menuExists(kHauptMenue)) plat::setMenuTitleText(kHauptMenue, 5, titel);
            break;
        }
        case 19:
        case 20:
        case 21:
        case 22:
            tastaturSchritt(subCode);
            break;
        case 31:
            BlockInfoAnzeigenPr();
            break;
        case 10:
            if (wParam >= 1 && wParam <= 60) {
                plat::setWindowTitle(150 + static_cast<int>(wParam), " R: " + plat::zeroPad(wParam, 2));
                plat::messageRequester(sprachText(747),
                                       sprachText(748) + std::to_string(wParam) + "\n" + sprachText(749));
            }
            break;
        case 15:
            if (toolbarKnopfUnten(5)) toolbarKnopfSetzen(5, false);
            break;
        case 16:
            if (!toolbarKnopfUnten(5)) toolbarKnopfSetzen(5, true);
            break;
        case 17:
            if (toolbarKnopfUnten(7) && FpBeiZe) {
                toolbarKnopfSetzen(7, false);
                FahrplanSchaltenPr(1, 1);
            }
            break;
        case 18:
            toolbarKnopfSetzen(5, false);
            ZentraleEinAusPr(1);
            if (toolbarKnopfUnten(7)) {
                toolbarKnopfSetzen(7, false);
                FahrplanSchaltenPr(1, 1);
            }
            plat::messageRequester(sprachText(694), sprachText(695) + "\n\n" + sprachText(696),
                                   plat::MbOk | plat::MbIconError);
            break;
        case 24:
            SequenzenAktivFensterSchliessenPr();
            break;
        case FensterMeldungLokDbGeladen:
            LokListeLeerenPr();
            LokDbLadenPr(sprachText(630) + "LokDB_V4.dat" + sprachText(631));
            if (RegMask != 0 || RegMask1 != 0) {
                ReglerFensterAlleOeffnenPr();
                plat::flushEvents();
            }
            if (StMask > 0) {
                StellerFensterPr();
                plat::flushEvents();
            }
            auftragEinreihen(AuftragDoppeltraktionAnmelden);
            break;
        case FensterMeldungGleisbildGeladen:
            GleisbildLadenPr(GleisbildDateiName);
            break;
        case FensterMeldungStellwerkAnfordern:
            if (ServerVerbunden.load()) ServerDateiAnfordernPr(648, 1);
            break;
        case FensterMeldungLokDbAbweichend:
            if (plat::messageRequester(
                    "LokDB",
                    "ACHTUNG:\n\nDie LokDB hier im Client stimmt nicht mit der im Server überein!     "
                    "\n\nSoll die LokDB vom Server hierher kopiert werden?  ",
                    plat::MbYesNo | plat::MbIconWarning) == plat::IdYes)
                auftragEinreihen(AuftragLokDbAnfordern);
            break;
        case 30:
            if (wParam == 50)
                ProtokollMeldungPr("********* FEHLER bei Bus: " + std::to_string(BusFehlerBus.load()) +
                                   ", Adr: " + std::to_string(BusFehlerAdresse.load()) + " **********");
            break;
        case FensterMeldungNeuZeichnen:
            BildZeichnenPr();
            break;
        default:
            break;
    }
}
