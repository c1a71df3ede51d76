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
#include "desk/shared/dispatch.h"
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
    // With no results waiting it returns before the main window is activated, so an empty message
    // takes no focus from another window.
    if (DoppeltraktionMeldungListe.empty()) return;
    plat::activateWindow(kHauptFenster);
    for (const DoppeltraktionMeldungDaten& m : DoppeltraktionMeldungListe) {
        const int r = m.ergebnis;
        // The result number picks the box: up to 59 shows the number with the decoder's system and
        // format, 255 has its own title, 200 to 254 share the fixed one. 255 must be tested before
        // the 200 range, which would match it too. A result from 60 to 199, such as 100, passes
        // all three tests and shows nothing.
        if (r <= 59) {
            // A system number past the end of the name table gives an empty name instead of a read
            // outside the table; the format below is guarded the same way.
            const std::string system =
                m.decoderSystem < std::size(DecoderSystemNamen) ? DecoderSystemNamen[m.decoderSystem] : "";
            const std::string format =
                m.systemFormat < std::size(SystemFormatTabelle) ? SystemFormatTabelle[m.systemFormat] : "";
            const std::string text = sprachText(750) + std::to_string(r) + "\n" + sprachText(751) + "\n\n" +
                                     sprachText(752) + "\t" + system + "     \n" + sprachText(753) + "\t" +
                                     format + "\n\n" + sprachText(754) + "\n\n" + sprachText(755) + "\n" +
                                     sprachText(756) + "\n" + sprachText(757) + "\n";
            // The main window gives up its topmost place while the box is open, since it could
            // otherwise cover it, and takes it back once the box is answered.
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
    // Emptied only after the loop, so each result gets its turn once and the next message starts
    // with new entries; results that had no box go as well.
    DoppeltraktionMeldungListe.clear();
}

// One keypad speed step on the keypad's controller (nothing without one or with its window
// closed); the track bar's own range bounds the new state.
void tastaturSchritt(int subCode) {
    const int c = TastaturRegler;
    if (c < 1 || c > kReglerAnzahl || !plat::windowExists(kReglerFensterBasis + c)) return;
    // Each controller owns a block of kReglerGadgetsJeRegler gadget numbers, and the track bar is
    // number 3 within block c.
    const int trackBar = kReglerGadgetBasis + kReglerGadgetsJeRegler * c + 3;
    plat::activateWindow(kReglerFensterBasis + c);
    plat::setActiveGadget(trackBar);
    const int art = controllerDecoderKind(c);
    // The larger step is for decoder kinds 1, 4 and 6 and applies to up and down only; left and
    // right move by 1 for every kind.
    const int schritt = (art == 1 || art == 4 || art == 6) ? kTastaturFahrstufenSchritt : 1;
    // Whatever is not up, down or left counts as right, so the table may hand only the four key
    // sub-codes to this method. With kind 4, down gives -kTastaturFahrstufenSchritt and left gives
    // -1.
    const int delta = subCode == FensterMeldungTasteHoch     ? schritt
                      : subCode == FensterMeldungTasteRunter ? -schritt
                      : subCode == FensterMeldungTasteLinks  ? -1
                                                             : 1;
    plat::setGadgetState(trackBar, plat::gadgetState(trackBar) + delta);
}

void zaehlerZeigen(int64_t zaehler) {
    // The number is both table index and gadget offset: 7 shows ZaehlerTabelle[7] in gadget
    // kZaehlerTextBasis + 7. Entry 0 is never shown, and the size test covers a table shorter than
    // 256 entries.
    if (plat::windowExists(kZaehlerFenster) && zaehler >= 1 && zaehler <= 255 &&
        static_cast<size_t>(zaehler) < ZaehlerTabelle.size())
        plat::setGadgetText(kZaehlerTextBasis + static_cast<int>(zaehler),
                            "  " + std::to_string(ZaehlerTabelle[zaehler]));
}

// The title of the decoder-system menu (the sixth), present only with a KCU.
void systemFormatMenue() {
    // Only the low four bits hold the format: 0x35 gives 5. A format beyond the table leaves the
    // title blank.
    const int format = busWert(0, 110) & 0x0F;
    const std::string titel = format < static_cast<int>(std::size(SystemFormatTabelle))
                                  ? SystemFormatTabelle[format]
                                  : std::string();
    if (plat::menuExists(kHauptMenue)) plat::setMenuTitleText(kHauptMenue, 5, titel);
}

void reglerSlotMelden(int64_t regler) {
    if (regler < 1 || regler > kReglerAnzahl) return;
    // The title is set before the box opens, so the window already shows the bare number while the
    // user reads the message.
    plat::setWindowTitle(kReglerFensterBasis + static_cast<int>(regler), " R: " + plat::zeroPad(regler, 2));
    plat::messageRequester(sprachText(747),
                           sprachText(748) + std::to_string(regler) + "\n" + sprachText(749));
}

// The bus failed: track power and timetable off, then the user is told.
void busAusfall() {
    toolbarKnopfSetzen(kKnopfZentrale, false);
    ZentraleEinAusPr(1);
    // Track power is switched off in any case, the timetable only if its button is down. The
    // button goes up before the call because act 1 is declared as switching to the state the
    // button shows.
    if (toolbarKnopfUnten(kKnopfFahrplan)) {
        toolbarKnopfSetzen(kKnopfFahrplan, false);
        FahrplanSchaltenPr(1, 1);
    }
    // The box comes last because it waits for an answer, and the switching must not wait with it.
    plat::messageRequester(sprachText(694), sprachText(695) + "\n\n" + sprachText(696),
                           plat::MbOk | plat::MbIconError);
}

// The loco database came from the server: read it again and give the controllers and the
// Steller window their locos back.
void lokDbGeladen() {
    // The old list is emptied first, so the read starts without entries of the previous database.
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
    // Queued after the read, so that the log-in job finds the new loco list.
    auftragEinreihen(AuftragDoppeltraktionAnmelden);
}

void lokDbAbweichend() {
    // Only Yes queues the request; any other answer keeps the local database.
    if (plat::messageRequester(
            "LokDB",
            "ACHTUNG:\n\nDie LokDB hier im Client stimmt nicht mit der im Server überein!     "
            "\n\nSoll die LokDB vom Server hierher kopiert werden?  ",
            plat::MbYesNo | plat::MbIconWarning) == plat::IdYes)
        auftragEinreihen(AuftragLokDbAnfordern);
}

void busFehler(int64_t code) {
    // Codes other than 50 leave no line. The message carries just the code; bus and address are
    // read from the shared values as they stand now.
    if (code == 50)
        ProtokollMeldungPr("********* FEHLER bei Bus: " + std::to_string(BusFehlerBus.load()) +
                           ", Adr: " + std::to_string(BusFehlerAdresse.load()) + " **********");
}

using MeldungHandler = void (*)(int subCode, int64_t wParam);
// Handlers share one signature, so those without a use for wParam ignore it. A row with two
// sub-codes covers the range between them.
constexpr dispatch::Row<MeldungHandler> kMeldungen[] = {
    {FensterMeldungDoppeltraktion, [](int, int64_t) { doppeltraktionMeldungen(); }},
    {FensterMeldungZaehler, [](int, int64_t zaehler) { zaehlerZeigen(zaehler); }},
    {FensterMeldungMenue, [](int, int64_t) { systemFormatMenue(); }},
    {FensterMeldungReglerSlot, [](int, int64_t regler) { reglerSlotMelden(regler); }},
    {FensterMeldungZentraleAus,
     [](int, int64_t) {
         // Only the button follows the reported state here; ZentraleEinAusPr is not called, so the
         // report does not set off another switch.
         if (toolbarKnopfUnten(kKnopfZentrale)) toolbarKnopfSetzen(kKnopfZentrale, false);
     }},
    {FensterMeldungZentraleEin,
     [](int, int64_t) {
         if (!toolbarKnopfUnten(kKnopfZentrale)) toolbarKnopfSetzen(kKnopfZentrale, true);
     }},
    {FensterMeldungFahrplanStopp,
     [](int, int64_t) {
         // The timetable stops only if FpBeiZe is set and its button is still down.
         if (toolbarKnopfUnten(kKnopfFahrplan) && FpBeiZe) {
             toolbarKnopfSetzen(kKnopfFahrplan, false);
             FahrplanSchaltenPr(1, 1);
         }
     }},
    {FensterMeldungBusAusfall, [](int, int64_t) { busAusfall(); }},
    {FensterMeldungTasteHoch, FensterMeldungTasteRechts,
     [](int subCode, int64_t) { tastaturSchritt(subCode); }},
    {FensterMeldungSequenzen, [](int, int64_t) { SequenzenAktivFensterSchliessenPr(); }},
    {FensterMeldungLokDbGeladen, [](int, int64_t) { lokDbGeladen(); }},
    {FensterMeldungGleisbildGeladen, [](int, int64_t) { GleisbildLadenPr(GleisbildDateiName); }},
    {FensterMeldungStellwerkAnfordern,
     [](int, int64_t) {
         // The link is tested when the message is handled, as it may have gone since the message
         // was posted.
         if (ServerVerbunden.load()) ServerDateiAnfordernPr(kMenueServerGleisbild, 1);
     }},
    {FensterMeldungLokDbAbweichend, [](int, int64_t) { lokDbAbweichend(); }},
    {FensterMeldungBusFehler, [](int, int64_t code) { busFehler(code); }},
    {FensterMeldungBlockInfo, [](int, int64_t) { BlockInfoAnzeigenPr(); }},
    {FensterMeldungNeuZeichnen, [](int, int64_t) { redrawWholeDiagram(false); }},
};
// A new row belongs at its sub-code's place; one out of order stops the build.
static_assert(dispatch::ordered(kMeldungen));

}  // namespace

// Any other sub-code is ignored.
void FensterMeldungAuswertenPr(int subCode, int64_t wParam) {
    dispatch::run(kMeldungen, subCode, wParam);
}
