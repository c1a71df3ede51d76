// Decoder programming of the SX2, DCC and Motorola decoders: the checks before every
// operation, the request cycle with its progress window, and the single-value operations.
#include <cmath>
#include <mutex>

#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/text.h"

// Carries out one programming operation on a decoder, from the user's choice to the answer in the
// form. `DecoderProgrammierenPr` checks that programming is possible, turns the chosen system into
// its commands and address places, and hands over to the operation. The single-value operations
// build on `progRead` and `progWrite`, which post a request and wait for it behind a progress
// window that can be cancelled. There is one current request and one progress value, shared by
// them all, so requests must follow one another and never overlap.
float progFortschritt = 0;
std::vector<HauptgleisAuftragDaten> HauptgleisAuftragListe;
int32_t FunktionsStartZeile = 0;
uint8_t FunktionsQuelleGespeichert = 0;

// ---- The programming request --------------------------------------------------------------
//
// One request at a time through the interface thread's request exchange; its id ties the
// answer to the request, so that the answer of a withdrawn request never lands in a later one.

namespace {

// Each post overwrites this id, and the checks, the answer and the withdrawal all refer to it. A
// request must therefore be settled or withdrawn before the next is posted, or it can no longer be
// reached from here.
uint32_t currentRequest = 0;

}  // namespace

void progRequestPost(int selector, uint8_t d0, uint8_t d1, uint8_t d2, uint8_t d3) {
    currentRequest = progRequestStart(static_cast<uint8_t>(selector), d0, d1, d2, d3);
}

bool progRequestSettled() {
    const ProgResult r = progRequestResult(currentRequest);
    // Settled means only that waiting longer is pointless; whether there is an answer to use must
    // still be tested against `Answered`.
    return r != ProgResult::Pending && r != ProgResult::Sent;
}

ProgAntwort progRequestAnswer() {
    // The shared cells are read only once the exchange reports an answer; in any other state the
    // caller gets an empty answer, not whatever the cells hold.
    if (progRequestResult(currentRequest) != ProgResult::Answered) return ProgAntwort{};
    return ProgAntwort{ProgAuftragDaten[0].load(), ProgAuftragDaten[1].load(), ProgAuftragDaten[2].load()};
}

ProgResult progRequestWithdraw() {
    // Returns the state the request was found in, from which `progCancelledAnswer` works out
    // whether it had already gone out.
    return progRequestCancel(currentRequest);
}

ProgAntwort progCancelledAnswer(ProgResult found) {
    ProgAntwort a;
    a.cancelled = true;
    // For a write this makes a difference: one that was sent may have changed the decoder, so
    // `endedByCancel` then shows text 541 instead of 540.
    a.sent = found == ProgResult::Sent || found == ProgResult::Answered;
    return a;
}

bool isProgressCancel(const plat::Event& e) {
    return e.kind == plat::EventGadget && e.gadget == 1276;
}

bool progressCancelPressed(int ms) {
    // This is also the heartbeat of the waiting loops: with no press it returns false after the
    // wait, and the loop moves the bar on.
    return waitKeepingInput(isProgressCancel, ms) == plat::EventGadget;
}

bool endedByCancel(const ProgAntwort& a, bool write) {
    // Callers test this before the status, because a cancelled answer carries no status of its own
    // and would otherwise be reported as a failure on top.
    if (!a.cancelled) return false;
    plat::messageRequester(progText(470), progText(write && a.sent ? 541 : 540));
    return true;
}

// ---- Shared helpers -----------------------------------------------------------------------

const std::string& progText(int number) {
    // A reference is returned, so the empty text for a number outside the table has to outlive the
    // call.
    static const std::string empty;
    return number >= 0 && number < kProgTextCount ? ProgTextTabelle[number] : empty;
}

std::string upperTitle(int uiText) {
    return plat::toUpperAscii(lokDbText(uiText));
}

void programmingFailure(int uiText, const std::string& code) {
    // The code behind the text tells apart places that share it: with text 225, " 3" comes from
    // the SX2 address read and " 5" from the Motorola one.
    plat::messageRequester(upperTitle(49), lokDbText(uiText) + code);
}

void progressShow() {
    // The progress is kept as a float because many steps are far below 1: at 0.007 the bar moves
    // by one only after some 140 waits. Only the shown value is rounded.
    if (plat::gadgetExists(1192)) plat::setGadgetState(1192, static_cast<int>(std::lround(progFortschritt)));
}

void queueBusWrites(std::initializer_list<std::pair<int, int>> addressValues) {
    // One lock covers the whole list, so the pairs are queued together and in the order given.
    std::unique_lock<std::recursive_mutex> lock = takeFirstLockPumping();
    for (const auto& av : addressValues) queueBusWriteLocked(0, av.first, av.second);
}

// The pauses keep the windows alive and leave every event in the queue: what the user does in
// them is handled by the event loop once the operation has ended, never dropped.
void waitEventsMs(int ms) {
    // More than `ms` pass while the windows run; what the user does is kept for the event loop.
    pauseKeepingInput(std::max(0, ms) + 1);
}

void programmingPause() {
    // 201 waits of up to 2 ms; what the user does meanwhile is kept for the event loop.
    pauseKeepingInput(201 * 2);
}

void FortschrittFensterPr(const std::string& first, const std::string& second, int cancel) {
    // The call toggles: with the window open it only closes it and ignores its arguments. A caller
    // that wants to close must check that the window exists, or it would open an empty one.
    if (plat::windowExists(23)) {
        plat::closeWindow(23);
        return;
    }
    // Remembered because the gadgets below are built in the new window's list; the last line makes
    // the caller's list current again.
    const int list = plat::currentGadgetListWindow();
    const bool parent = plat::windowExists(kLokDbFenster);
    // The cancel button stands at y 56 and is 26 high: the window takes it whole (82, not 80).
    if (!plat::openWindow(
            23, 0, 0, 320, cancel ? 82 : 50, "  " + first + "  " + second,
            plat::WinTitleBar | plat::WinTool | (parent ? plat::WinWindowCentered : plat::WinScreenCentered),
            parent ? kLokDbFenster : -1))
        return;
    plat::setWindowBackground(23, plat::rgb(224, 224, 224));
    plat::progressGadget(1192, 14, 4, 294, 24, 0, 100);
    plat::textGadget(1191, 2, 32, 316, 20, lokDbText(223), plat::GfCenter);
    plat::setGadgetBackColour(1191, plat::rgb(224, 224, 224));
    if (cancel) plat::buttonGadget(1276, 120, 56, 80, 26, lokDbText(371));
    if (list >= 0 && plat::windowExists(list)) plat::useGadgetList(list);
}

void FormularSperrenPr(int state) {
    const bool off = state != 0;
    for (int nr : {1024, 1025, 1058, 1060, 1250, 1251, 1252, 1253, 1255, 1185, 1062, 1063, 1064, 1072, 1071,
                   1070, 1073, 1065})
        plat::disableGadget(nr, off);
    // These gadgets may be absent, so each is checked first; those above are taken to exist
    // whenever the form is locked.
    for (int nr : {1211, 1267, 1269, 1273, 1274, 1271, 1270, 1272, 1268, 1265, 1266})
        if (plat::gadgetExists(nr)) plat::disableGadget(nr, off);
}

void ParameterDirektSchreibenPr(int32_t, int32_t, int32_t) {
    // Direct parameter writes have no frame to the KCU: nothing is sent.
}

DecoderSystemWerte decoderSystemValues(int system) {
    DecoderSystemWerte s;
    if (system == 1) {
        // In order: kind, read command, write command, title part, the numbers holding the low and
        // the high part of the address, and the progress step. For SX2, parameter 1 is the low
        // part and parameter 2 the high part.
        s = {DecoderArtSx2, 0xC2, 0xCA, "- Par ", 1, 2, 0.3f};
    } else if (system >= 2 && system <= 4) {
        s = {DecoderArtDcc, 0xC6, 0xCE, "- CV ", 0, 0, 0.007f};
    } else if (system == 5 || system == 6 || system == 9) {
        // The systems with long addresses: CV 18 holds the low byte, CV 17 the high one.
        s = {DecoderArtDcc, 0xC6, 0xCE, "- CV ", 18, 17, 0.007f};
    } else if (system == 7 || system == 8) {
        s = {DecoderArtMotorola, 0xC3, 0xCB, "- CV ", 1, 0, 0.007f};
    }
    // System 0, a combo without a choice (-1) and any other number keep the defaults of
    // `DecoderSystemWerte`.
    return s;
}

ProgAntwort progRequestRun(int selector, uint8_t d0, uint8_t d1, uint8_t d2, uint8_t d3,
                           const ProgWarten& w) {
    // Posting and waiting are separate so that a caller can bring its own window, as the SX1 read
    // of the identification does.
    progRequestPost(selector, d0, d1, d2, d3);
    return progRequestAwait(w);
}

ProgAntwort progRequestAwait(const ProgWarten& w) {
    // Set even when no window is opened here, since the bar may belong to a window the caller
    // opened.
    progFortschritt = w.startValue;
    if (w.openWindow) {
        FortschrittFensterPr(w.title1, w.title2, w.cancelButton ? 1 : 0);
        if (w.barMaximum > 0) plat::setGadgetRange(1192, 0, w.barMaximum);
        progressShow();
    }
    // The limit starts before the pre-waits, so they use up part of it.
    const plat::DueTime limit = plat::DueTime::after(kProgAnswerLimitMs);
    bool given = false;
    // The pre-waits do not look at the answer, so they set a minimum time that only a cancel
    // shortens. Without a `preWaitMs` each lasts as long as a normal wait.
    for (int i = 0; i < w.preWaits && !given; ++i)
        given = progressCancelPressed(w.preWaitMs > 0 ? w.preWaitMs : w.eventWaitMs);
    while (!given && !progRequestSettled()) {
        given = progressCancelPressed(w.eventWaitMs);
        if (given) break;
        // The bar counts waits, not elapsed time: its speed follows from `step` and `eventWaitMs`
        // together and says nothing about the limit.
        progFortschritt += w.step;
        progressShow();
        if (limit.passed()) break;
    }
    if (w.openWindow && plat::windowExists(23)) FortschrittFensterPr("", "", 0);
    // The user's cancel ends the request even when its answer came at the same moment.
    if (!given && progRequestResult(currentRequest) == ProgResult::Answered) return progRequestAnswer();
    // Reached on a cancel, on the limit and on a request settled without an answer. Withdrawing
    // keeps a late answer from being taken up.
    const ProgResult found = progRequestWithdraw();
    if (given) return progCancelledAnswer(found);
    // An empty answer stands for "no answer"; callers report it like a failed status.
    return ProgAntwort{};
}

ProgAntwort progRead(const DecoderSystemWerte& s, int number, int digits) {
    ProgWarten w;
    w.title1 = lokDbText(310) + lokDbText(47);
    w.title2 = s.titlePart + plat::zeroPad(number, digits);
    w.step = s.progressStep;
    // CV 257 goes out as 2 and 57. `digits` shapes only the number in the title, not the request.
    return progRequestRun(ProgAuftragLesen, static_cast<uint8_t>(s.readCommand),
                          static_cast<uint8_t>(number / 100), static_cast<uint8_t>(number % 100), 0, w);
}

ProgAntwort progWrite(const DecoderSystemWerte& s, int number, int value, int digits) {
    ProgWarten w;
    w.title1 = lokDbText(310) + lokDbText(49);
    w.title2 = s.titlePart + plat::zeroPad(number, digits);
    w.step = s.progressStep;
    // A write succeeds with status 0, a read with status 1, so the two results must not be tested
    // alike. The value is cut to one byte here; its range has to be checked before.
    return progRequestRun(ProgAuftragSchreiben, static_cast<uint8_t>(s.writeCommand),
                          static_cast<uint8_t>(number / 100), static_cast<uint8_t>(number % 100),
                          static_cast<uint8_t>(value), w);
}

// ---- Single values ------------------------------------------------------------------------

namespace {

void offerAddressForLoco() {
    // Compared as numbers, so "0012" and "12" count as equal and no question is asked.
    if (plat::numberInText(plat::gadgetText(1002)) == plat::numberInText(plat::gadgetText(1249))) return;
    if (plat::messageRequester(progText(470), lokDbText(346), plat::MbYesNo) == plat::IdYes)
        plat::setGadgetText(1002, plat::gadgetText(1249));
}

void addressRead(const DecoderSystemWerte& s) {
    // Emptied first, so that a failed or cancelled read does not leave the previous address
    // looking like the result.
    plat::setGadgetText(1249, "");
    if (s.art == DecoderArtSx2) {
        const ProgAntwort low = progRead(s, s.addressLow);
        // The empty branch is deliberate: the cancel has been announced already, and control must
        // still reach the budget line at the end.
        if (endedByCancel(low)) {
        } else if (low.status != 1) {
            programmingFailure(225, " 3");
        } else {
            const ProgAntwort high = progRead(s, s.addressHigh);
            if (endedByCancel(high)) {
            } else if (high.status != 1) {
                programmingFailure(225, "");
            } else {
                // The high parameter gives the first two digits: 12 and 34 become "1234", while 1
                // and 5 become "0105".
                plat::setGadgetText(1249, plat::zeroPad(high.value, 2) + plat::zeroPad(low.value, 2));
                offerAddressForLoco();
            }
        }
    } else if (s.art == DecoderArtDcc) {
        // CV 29 is read first and kept until the address is known; if it cannot be read, the
        // address is not tried.
        const ProgAntwort cv29 = progRead(s, 29);
        if (endedByCancel(cv29)) {
        } else if (cv29.status == 1) {
            const ProgAntwort high = progRead(s, s.addressHigh);
            if (endedByCancel(high)) {
            } else if (high.status != 1) {
                programmingFailure(225, " 4");
            } else {
                const ProgAntwort low = progRead(s, s.addressLow);
                if (endedByCancel(low)) {
                } else if (low.status != 1) {
                    programmingFailure(225, "");
                } else {
                    // The two top bits of the high byte are markers and are masked off: 195 and
                    // 232 give 3 * 256 + 232 = 1000.
                    plat::setGadgetText(1249, std::to_string((high.value & 0x3F) * 256 + low.value));
                    // With bit 0x20 clear the decoder answers to its short address, not the long
                    // one just read, hence the extra message.
                    if (!(cv29.value & 0x20)) plat::messageRequester(progText(470), lokDbText(396));
                    offerAddressForLoco();
                }
            }
        }
    } else if (s.art == DecoderArtMotorola) {
        ProgWarten w;
        w.title1 = lokDbText(310) + lokDbText(47);
        w.title2 = s.titlePart + "001";
        w.step = 0.00041f;
        const ProgAntwort a = progRequestRun(ProgAuftragLesen, 0xC3, 0, 0, 0, w);
        if (endedByCancel(a)) {
        } else if (a.status != 1) {
            programmingFailure(225, " 5");
        } else {
            // One register holds the whole address, so a single read is enough; it is not offered
            // to the loco as the other two kinds are.
            plat::setGadgetText(1249, std::to_string(a.value));
        }
    }
    // Every branch ends here, whether it succeeded, failed or was cancelled.
    AntwortBudgetMs = 350;
}

struct BudgetAtEnd {
    // A destructor does the reset because `addressWrite` returns from many places, and each of
    // them must restore the budget.
    ~BudgetAtEnd() { AntwortBudgetMs = 350; }
};

// A value beyond what its field's target takes: a box names the field and the range, and the
// field gets the focus.
void outOfRange(const std::string& field, int low, int high, int gadget) {
    plat::messageRequester(progText(470), field + ":  " + lokDbText(560) + std::to_string(low) +
                                              lokDbText(561) + std::to_string(high) + lokDbText(136));
    if (plat::gadgetExists(gadget)) plat::setActiveGadget(gadget);
}

void addressWrite(const DecoderSystemWerte& s) {
    BudgetAtEnd budget;
    std::string a = plat::trimBlanks(plat::gadgetText(1249));
    if (a.empty()) {
        plat::messageRequester(progText(470), progText(491));
        return;
    }
    while (a.size() < 4) a = "0" + a;
    // SX2 takes the address as two decimal pairs: "123", padded to "0123", gives low 23 and high
    // 1. The padding also makes sure there are two digits to cut at either end.
    int low = static_cast<int>(plat::parseIntPrefix(a.substr(a.size() - 2)));
    int high = static_cast<int>(plat::parseIntPrefix(a.substr(0, 2)));
    if (s.art == DecoderArtMotorola) {
        // The register takes the whole address, 0 to 255: its last two digits alone would write
        // another address (123 as 23).
        const int64_t address = plat::parseIntPrefix(a);
        if (address > 255) {
            outOfRange(lokDbText(100), 0, 255, 1249);
            return;
        }
        ProgWarten w;
        w.title1 = lokDbText(310) + lokDbText(49);
        w.title2 = s.titlePart + "001";
        w.step = 0.0035f;
        const ProgAntwort r =
            progRequestRun(ProgAuftragSchreiben, 0xCB, 0, 1, static_cast<uint8_t>(address), w);
        if (!endedByCancel(r, true) && r.status != 0) programmingFailure(233, "");
        return;
    }
    if (s.art == DecoderArtDcc) {
        // DCC takes the address as binary bytes with both top bits set: 1000 becomes 0xC3E8, so
        // high is 195 and low 232. `addressRead` removes the same bits again.
        const int v = static_cast<int>(plat::parseIntPrefix(a)) | 0xC000;
        high = (v >> 8) & 0xFF;
        low = v & 0xFF;
    }
    const ProgAntwort first = progWrite(s, s.addressLow, low, 3);
    // A cancel or failure here returns before the high part is touched.
    if (endedByCancel(first, true)) return;
    if (first.status != 0) {
        programmingFailure(233, "");
        return;
    }
    const ProgAntwort second = progWrite(s, s.addressHigh, high, 3);
    if (endedByCancel(second, true)) return;
    if (second.status != 0) {
        programmingFailure(233, " 9");
        return;
    }
    if (s.art == DecoderArtSx2) {
        ProgWarten w;
        w.title1 = lokDbText(310) + lokDbText(49);
        w.title2 = " - Par 003";
        w.step = s.progressStep;
        // Written last, once both halves stand: 112 in parameter 3 tells that the address is in
        // parameters 1 and 2, which is how the identification reads it.
        const ProgAntwort r =
            progRequestRun(ProgAuftragSchreiben, static_cast<uint8_t>(s.writeCommand), 0, 3, 112, w);
        if (!endedByCancel(r, true) && r.status != 0) programmingFailure(225, " 8");
    } else if (s.art == DecoderArtDcc) {
        // The long address takes effect only with bit 0x20 of CV 29 set, so the CV is read after
        // the write and changed only if the user agrees.
        const ProgAntwort cv29 = progRead(s, 29);
        if (endedByCancel(cv29)) return;
        if (cv29.status != 1) {
            programmingFailure(225, " 7");
            return;
        }
        if (!(cv29.value & 0x20) &&
            plat::messageRequester(progText(470), progText(529), plat::MbYesNo) == plat::IdYes) {
            // The bit is added to the value just read so that the other settings survive: 6
            // becomes 38.
            const ProgAntwort r = progWrite(s, 29, cv29.value | 0x20, 3);
            if (!endedByCancel(r, true) && r.status != 0) programmingFailure(225, " 6");
        }
    }
}

// The parameter number of a combo item or list row: "Par 029:  ..." gives 29.
int numberOfText(const std::string& text) {
    // Takes four characters from position 3, " 029" in the example. The length test gives 0 for
    // shorter texts and keeps `substr` from throwing on them.
    return text.size() > 3 ? static_cast<int>(plat::numberInText(text.substr(3, 4))) : 0;
}

void singleRead(const DecoderSystemWerte& s, int flag) {
    // The flag picks both the source and the target: the selected row of list 1264, with the value
    // going back into that row, or combo 1248 with value field 1254.
    const int source = flag ? 1264 : 1248;
    // A missing gadget is treated like a missing choice, so both end in the same message.
    const int row = plat::gadgetExists(source) ? plat::gadgetState(source) : -1;
    if (row < 0) {
        plat::messageRequester(progText(490), progText(493) + "     1");
        AntwortBudgetMs = 350;
        return;
    }
    const int n = numberOfText(plat::gadgetItemText(source, row, 0));
    int preWaits = 0;
    // Stays -1 when neither list window is open; the value is then read but written into no cell.
    // The column differs because windows 26 and 29 share the gadget but not its layout.
    int column = -1;
    if (!flag) {
        plat::setGadgetText(1254, "");
    } else if (plat::windowExists(26)) {
        column = 3;
        preWaits = 110;
    } else if (plat::windowExists(29)) {
        column = 2;
        preWaits = 10;
    }
    // Cleared before the read, so that after a failure the row shows no old value.
    if (column >= 0) plat::setGadgetItemText(1264, row, "", column);
    ProgWarten w;
    w.title1 = lokDbText(310) + lokDbText(47);
    w.title2 = s.titlePart + plat::zeroPad(n, 4);
    w.startValue = 100;
    // The extra one gives even a read from the combo one wait before the answer is first checked.
    w.preWaits = preWaits + 1;
    const ProgAntwort a = progRequestRun(ProgAuftragLesen, static_cast<uint8_t>(s.readCommand),
                                         static_cast<uint8_t>(n / 100), static_cast<uint8_t>(n % 100), 0, w);
    if (endedByCancel(a)) {
    } else if (a.status == 1) {
        if (!flag)
            plat::setGadgetText(1254, std::to_string(a.value));
        else if (column >= 0)
            plat::setGadgetItemText(1264, row, plat::zeroPad(a.value, 3), column);
        // CV 1 is the short address, which a decoder with bit 0x20 set in CV 29 does not use. A
        // failure of this second read stays silent, as the value asked for is already shown.
        if (s.art == DecoderArtDcc && n == 1) {
            const ProgAntwort cv29 = progRead(s, 29);
            if (!endedByCancel(cv29) && cv29.status == 1 && (cv29.value & 0x20))
                plat::messageRequester(progText(470), lokDbText(397));
        }
    } else {
        programmingFailure(225, " 10");
    }
    AntwortBudgetMs = 350;
}

void singleWrite(const DecoderSystemWerte& s) {
    const int item = plat::gadgetState(1248);
    if (item < 0) {
        plat::messageRequester(progText(470), progText(493) + "     2");
        return;
    }
    const int n = numberOfText(plat::gadgetItemText(1248, item, 0));
    if (plat::trimBlanks(plat::gadgetText(1254)).empty()) {
        plat::messageRequester(progText(470), progText(494));
        return;
    }
    const int64_t value = plat::numberInText(plat::gadgetText(1254));
    if (value > 255) {
        // A decoder value is one byte: 300 would be written as 44.
        outOfRange(progText(474), 0, 255, 1254);
        return;
    }
    // Bit 0x80 means that the track power is on. It can be set here because
    // `DecoderProgrammierenPr` does not ask to switch the power off for this operation. The value
    // is then offered as a main track order; after a No it goes the way of the programming request
    // below.
    if (lokDbBusValue(0, 109) & 0x80) {
        std::string a = plat::trimBlanks(plat::gadgetText(1002));
        while (a.size() < 4) a = "0" + a;
        const std::string m = plat::zeroPad(n, 4);
        const int system = plat::gadgetState(1003);
        HauptgleisAuftragDaten r;
        r.value = static_cast<uint8_t>(value);
        // The system decides the kind of order: 122 for SX2, 123 for systems 2 to 4, 124 for 5, 6
        // and 9.
        if (system == 1) {
            r.kind = 122;
            // Kind 122 carries decimal pairs: address "1234" becomes 12 and 34, parameter 29
            // ("0029") becomes 0 and 29.
            r.address1 = static_cast<uint8_t>(plat::parseIntPrefix(a.substr(0, 2)));
            r.address2 = static_cast<uint8_t>(plat::parseIntPrefix(a.substr(a.size() - 2)));
            r.parameter1 = static_cast<uint8_t>(plat::parseIntPrefix(m.substr(0, 2)));
            r.parameter2 = static_cast<uint8_t>(plat::parseIntPrefix(m.substr(2)));
        } else if (system >= 2 && system <= 6) {
            r.kind = system <= 4 ? 123 : 124;
        } else if (system == 9) {
            r.kind = 124;
        }
        if (r.kind == 123 || r.kind == 124) {
            const int address = static_cast<int>(plat::parseIntPrefix(a));
            // Kinds 123 and 124 carry binary bytes instead: address 1000 becomes 3 and 232.
            r.address1 = static_cast<uint8_t>(address >> 8);
            r.address2 = static_cast<uint8_t>(address & 0xFF);
            r.parameter1 = static_cast<uint8_t>(n >> 8);
            r.parameter2 = static_cast<uint8_t>(n & 0xFF);
        }
        const std::string& p531 = progText(531);
        // Text 531 is a template with "#" marks: the address goes in at the first, and the text
        // from there to the second mark, or to the end if there is none, follows on a new line.
        // Without any mark the whole text comes before the address.
        const size_t h1 = p531.find('#');
        const size_t h2 = h1 == std::string::npos ? std::string::npos : p531.find('#', h1 + 1);
        const std::string before = p531.substr(0, h1);
        const std::string between =
            h1 == std::string::npos
                ? ""
                : p531.substr(h1 + 1, h2 == std::string::npos ? std::string::npos : h2 - h1 - 1);
        const std::string text = progText(530) + "\n\n" + before + a + "\n" + between;
        if (plat::messageRequester(progText(470), text, plat::MbYesNo | plat::MbIconQuestion) ==
            plat::IdYes) {
            std::unique_lock<std::recursive_mutex> lock = takeFirstLockPumping();
            HauptgleisAuftragListe.push_back(r);
            // Released before the message box, which waits for the user and would hold the lock
            // all that time.
            lock.unlock();
            // The main track has no frame to the KCU: the user learns that nothing was sent.
            plat::messageRequester(progText(470), progText(532));
            return;
        }
    }
    const ProgAntwort r = progWrite(s, n, static_cast<int>(value));
    if (!endedByCancel(r, true) && r.status != 0) programmingFailure(233, "");
}

void decoderReset() {
    if (plat::messageRequester(progText(470), lokDbText(329) + "?", plat::MbYesNo) == plat::IdYes) {
        AntwortBudgetMs = 6000;
        ParameterDirektSchreibenPr(101, 101, 1);
        waitEventsMs(200);
        // No frame carries the reset: say so instead of pretending it was done.
        plat::messageRequester(progText(470), progText(533));
    }
    AntwortBudgetMs = 350;
}

// Check A3: the track power is switched off when the user agrees; false when not.
bool trackPowerOff() {
    // With the power already off there is nothing to ask, and the check passes at once.
    if (!(lokDbBusValue(0, 109) & 0x80)) return true;
    if (plat::messageRequester(lokDbText(334), lokDbText(336) + "\n" + lokDbText(337),
                               plat::MbOkCancel | plat::MbIconQuestion) != plat::IdOk)
        return false;
    queueBusWrites({{127, 0}});
    // The write is only queued, so time is left for it to go out before programming begins.
    waitEventsMs(500);
    return true;
}

}  // namespace

bool programmingPossible(bool checkTrackPower) {
    // Each refusal has had its own box by the time false is returned, so callers just stop without
    // a further message.
    if (!SchnittstelleLaeuft) {
        plat::messageRequester(progText(470), lokDbText(335));
        return false;
    }
    if (!lokdb::KcuVorhanden) {
        plat::messageRequester(progText(470), lokDbText(433));
        return false;
    }
    if (checkTrackPower && !trackPowerOff()) return false;
    if (plat::windowExists(24)) {
        plat::messageRequester(progText(470), progText(376));
        return false;
    }
    return true;
}

void DecoderProgrammierenPr(int operation, int flag) {
    // The single parameter write is the one operation that leaves the track power alone, because
    // with power on it can address a loco on the main track.
    if (!programmingPossible(operation != DecoderProgParameterSchreiben)) return;
    // Taken from the combo at this moment and passed on by reference, so an operation keeps the
    // same commands even if it switches the form's system on the way.
    const DecoderSystemWerte s = decoderSystemValues(plat::gadgetState(1003));
    switch (operation) {
        case DecoderProgAdresseLesen:
            addressRead(s);
            break;
        case DecoderProgAdresseSchreiben:
            addressWrite(s);
            break;
        case DecoderProgParameterLesen:
            singleRead(s, flag);
            break;
        case DecoderProgParameterSchreiben:
            singleWrite(s);
            break;
        case DecoderProgWertEingeben:
            programmingValueWindow(s);
            break;
        case DecoderProgReset:
            decoderReset();
            break;
        case DecoderProgErkennen:
            decoderIdentification(s);
            break;
        case DecoderProgAlleLesen:
        case DecoderProgParameterFenster:
        case DecoderProgListeUebernehmen:
        case DecoderProgFunktionsFenster:
        case DecoderProgFunktionenSchreiben:
        case DecoderProgListeSchreiben:
        case DecoderProgAlleLesenPruefen:
        case DecoderProgExport:
        case DecoderProgCvFenster:
        case DecoderProgCvAlleLesen:
            // The list operations share one handler, which gets the operation's number to tell
            // them apart.
            programmingListOperation(operation, s);
            break;
        default:
            break;
    }
    // The single write keeps the interface's answer budget; the list write after a failure
    // and the identification decide it themselves.
    if (operation != DecoderProgParameterSchreiben && operation != DecoderProgListeSchreiben &&
        operation != DecoderProgErkennen)
        AntwortBudgetMs = 350;
}
