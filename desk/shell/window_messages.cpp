// Messages the worker, the server link and the keyboard hook post to the main window
// (FensterMeldung 1166): the window thread carries out what only it may do.
#include <iterator>

#include "common/desk_preferences.h"
#include "common/dispatch.h"
#include "common/language.h"
#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/interlocking/interlocking_block_dialogs.h"
#include "desk/locos/acceleration_ramps.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/keypad.h"
#include "desk/locos/loco_list.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/bit_setter.h"
#include "desk/worker/serial_exchange.h"
#include "desk/worker/track_power.h"
#include "layout/address_index.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/text.h"

namespace {

// The multiple-traction log-in results, one box per entry in list order.
void multiTractionReports() {
    if (DoppeltraktionMeldungListe.empty()) return;
    plat::activateWindow(kHauptFenster);
    for (const MultiTractionReport& m : DoppeltraktionMeldungListe) {
        const int r = m.outcome;
        if (r <= 59) {
            const std::string system =
                m.decoderSystem < std::size(decoderSystemNames) ? decoderSystemNames[m.decoderSystem] : "";
            const std::string format =
                m.systemFormat < std::size(SystemFormatTabelle) ? SystemFormatTabelle[m.systemFormat] : "";
            const std::string text = languageFileText(750) + std::to_string(r) + "\n" +
                                     languageFileText(751) + "\n\n" + languageFileText(752) + "\t" + system +
                                     "     \n" + languageFileText(753) + "\t" + format + "\n\n" +
                                     languageFileText(754) + "\n\n" + languageFileText(755) + "\n" +
                                     languageFileText(756) + "\n" + languageFileText(757) + "\n";
            plat::setWindowTopmost(kHauptFenster, false);
            plat::activateWindow(kHauptFenster);
            plat::messageRequester(languageFileText(758) + std::to_string(r), text);
            plat::setWindowTopmost(kHauptFenster, true);
        } else if (r == 255) {
            plat::messageRequester(languageFileText(759),
                                   languageFileText(759) + ":\n\n" + languageFileText(760) + "\n" +
                                       languageFileText(761) + "\n\n" + languageFileText(762));
        } else if (r >= 200) {
            plat::messageRequester(languageFileText(366),
                                   languageFileText(366) + ":\n\n" + languageFileText(760) + "\n" +
                                       languageFileText(761) + "\n\n" + languageFileText(762));
        }
    }
    DoppeltraktionMeldungListe.clear();
}

// One keypad speed step on the keypad's controller (nothing without one or with its window
// closed); the track bar's own range bounds the new state.
void keyboardStep(int subCode) {
    const int c = TastaturRegler;
    if (c < 1 || c > kControllerCount || !plat::windowExists(kReglerFensterBasis + c)) return;
    const int trackBar = kReglerGadgetBasis + kReglerGadgetsJeRegler * c + 3;
    plat::activateWindow(kReglerFensterBasis + c);
    plat::setActiveGadget(trackBar);
    const int art = controllerDecoderKind(c);
    const int schritt = (art == 1 || art == 4 || art == 6) ? kKeyboardSpeedStep : 1;
    const int delta = subCode == FensterMeldungTasteHoch     ? schritt
                      : subCode == FensterMeldungTasteRunter ? -schritt
                      : subCode == FensterMeldungTasteLinks  ? -1
                                                             : 1;
    plat::setGadgetState(trackBar, plat::gadgetState(trackBar) + delta);
}

// The title of the decoder-system menu (the sixth), present only with a KCU.
void systemFormatMenue() {
    const int format = busByte(0, 110) & 0x0F;
    const std::string titel = format < static_cast<int>(std::size(SystemFormatTabelle))
                                  ? SystemFormatTabelle[format]
                                  : std::string();
    if (plat::menuExists(kHauptMenue)) plat::setMenuTitleText(kHauptMenue, 5, titel);
}

void reportControllerSlot(int64_t regler) {
    if (regler < 1 || regler > kControllerCount) return;
    setControllerTitle(static_cast<int>(regler), MessageText(" R: " + plat::zeroPad(regler, 2)));
    plat::messageRequester(languageFileText(747),
                           languageFileText(748) + std::to_string(regler) + "\n" + languageFileText(749));
}

// The bus failed: track power and timetable off, then the user is told.
void busFailure() {
    pressToolbarButton(kKnopfZentrale, false);
    ZentraleEinAusPr(1);
    if (toolbarButtonDown(kKnopfFahrplan)) {
        pressToolbarButton(kKnopfFahrplan, false);
        requestTimetableSwitch(1, 1);
    }
    plat::messageRequester(languageFileText(694), languageFileText(695) + "\n\n" + languageFileText(696),
                           plat::MbOk | plat::MbIconError);
}

// The loco database came from the server: read it again, and give the controllers whose
// windows are restored their locos afresh (no release is told to the server first).
void locoDbLoaded() {
    clearLocoList();
    LokDbLadenPr(languageFileText(630) + "LokDB_V4.dat" + languageFileText(631));
    // The worker follows the controllers' registrations in the address index. The slot log-ins
    // that wait name their locos by their places in the old list: the controllers ask anew.
    withWorkerStopped([] {
        // A ramp under way would go on driving the loco's old address, or the slot let go.
        endControllerRamps();
        resetControllerSlots();
        clearServerLogIns();
    });
    // What the user did meanwhile stays queued for the main loop, which handles it next.
    if (RegMask != 0 || RegMask1 != 0) ReglerFensterAlleOeffnenPr();
    // The couplings of the new database's locos are registered as at start.
    KupplungsAdressenPruefenPr();
    // The bit setter holds no locos: an open one stays as it is (opening it again would close
    // it, as its toolbar button does); one marked open without a window is opened.
    if (StMask > 0 && !plat::windowExists(kStellerFenster)) StellerFensterPr();
    queueCommand(AuftragDoppeltraktionAnmelden);
}

void locoDbDiffers() {
    if (plat::messageRequester(languageFileText(420),
                               languageFileText(547) + "\n\n" + languageFileText(566) + "     \n\n" +
                                   languageFileText(567) + "  ",
                               plat::MbYesNo | plat::MbIconWarning) == plat::IdYes)
        queueCommand(AuftragLokDbAnfordern);
}

void busError(int64_t code) {
    if (code == 50)
        ProtokollMeldungPr("********* FEHLER bei Bus: " + std::to_string(busErrorBus.load()) +
                           ", Adr: " + std::to_string(busErrorAddress.load()) + " **********");
}

// A layout the server link named (ServerLayoutNamed). Only a load makes name and tables one
// layout; a name that is not loaded returns to the loaded layout's, whose tables stay.
void serverLayoutNamed(int64_t wert) {
    if (wert == LayoutServerNewer) {
        // A yes fetches it as at start (the main loop asks the server); a no keeps the tables'
        // layout under its own name. The question goes unanswered when its cause goes while it
        // is open (the server sends the layout itself, the link drops or logs in anew): what
        // happened then is carried out by the messages it posted.
        const uint32_t gefragt = serverLayoutEvents.load();
        const int antwort = plat::questionRequester(
            languageFileText(360), languageFileText(361) + "     \n\n" + languageFileText(362), plat::MbYesNo,
            [gefragt] { return ServerVerbunden.load() && serverLayoutEvents.load() == gefragt; });
        if (antwort == plat::IdYes) {
            GleisbildVomServerHolen = 1;
            return;
        }
        if (antwort != plat::IdNo) return;
        wert = LayoutFoundNotCurrent;
    }
    if (wert == LayoutReceived) {
        GleisbildLadenPr(GleisbildDateiName);
    } else if (!plat::equalsIgnoreCase(GleisbildDateiName, loadedLayoutName)) {
        if (wert == LayoutFoundCurrent)
            GleisbildLadenPr(GleisbildDateiName);
        else if (!loadedLayoutName.empty())
            GleisbildDateiName = loadedLayoutName;
    }
}

using MessageHandler = void (*)(int subCode, int64_t wParam);
constexpr dispatch::Row<MessageHandler> kMessageHandlers[] = {
    {FensterMeldungDoppeltraktion, [](int, int64_t) { multiTractionReports(); }},
    // The counters window is a view: the main loop's refresh after this message shows the counter.
    {FensterMeldungZaehler, [](int, int64_t) {}},
    {FensterMeldungMenue, [](int, int64_t) { systemFormatMenue(); }},
    {FensterMeldungReglerSlot, [](int, int64_t regler) { reportControllerSlot(regler); }},
    {FensterMeldungZentraleAus,
     [](int, int64_t) {
         if (toolbarButtonDown(kKnopfZentrale)) pressToolbarButton(kKnopfZentrale, false);
     }},
    {FensterMeldungZentraleEin,
     [](int, int64_t) {
         if (!toolbarButtonDown(kKnopfZentrale)) pressToolbarButton(kKnopfZentrale, true);
     }},
    {FensterMeldungFahrplanStopp,
     [](int, int64_t) {
         if (toolbarButtonDown(kKnopfFahrplan) && FpBeiZe) {
             pressToolbarButton(kKnopfFahrplan, false);
             requestTimetableSwitch(1, 1);
         }
     }},
    {FensterMeldungBusAusfall, [](int, int64_t) { busFailure(); }},
    {FensterMeldungTasteHoch, FensterMeldungTasteRechts, [](int subCode, int64_t) { keyboardStep(subCode); }},
    {FensterMeldungSequenzen, [](int, int64_t opening) { runnableSequencesTakenOver(opening); }},
    {FensterMeldungLokDbGeladen, [](int, int64_t) { locoDbLoaded(); }},
    {FensterMeldungGleisbildGeladen, [](int, int64_t wert) { serverLayoutNamed(wert); }},
    {FensterMeldungStellwerkAnfordern,
     [](int, int64_t) {
         if (ServerVerbunden.load()) ServerDateiAnfordernPr(kMenueServerGleisbild, 1);
     }},
    {FensterMeldungLokDbAbweichend, [](int, int64_t) { locoDbDiffers(); }},
    {FensterMeldungBusFehler, [](int, int64_t code) { busError(code); }},
    // The block dialog is a view: the refresh after this message shows the block's state.
    {FensterMeldungBlockInfo, [](int, int64_t) {}},
    {FensterMeldungNeuZeichnen, [](int, int64_t) { redrawWholeDiagram(false); }},
};
static_assert(dispatch::ordered(kMessageHandlers));

}  // namespace

// Any other sub-code is ignored.
void handleWindowMessage(int subCode, int64_t wParam) {
    dispatch::run(kMessageHandlers, subCode, wParam);
}
