// SX1 decoder programming: through the KCU's programming request, or directly through the
// central's programming registers 104, 105, 106 and 109 of bus 0.
#include <algorithm>
#include <cmath>
#include <functional>

#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/text.h"

namespace {

// Converts between the form's fields and the two bytes of an SX1 decoder, and runs four
// operations: read, write, read extra byte, write extra byte. Sx1ProgrammierenPr picks the route:
// the KCU functions post one request and wait for its answer, while the direct ones go through
// Sx1ProgModusPr, Sx1LesenPr or Sx1SchreibenPr, and Sx1ProgEndePr. The direct steps write commands
// to 106 and poll bit 0x20 of 109. The form's fields carry the values between these steps:
// Sx1LesenPr fills them and Sx1SchreibenPr writes from them, so the extra-byte sequences rely on
// them to restore the decoder.
constexpr int kButtons[] = {1043, 1044, 1051, 1052, 1045};
constexpr int kValueFields[] = {1002, 1040, 1042, 1041, 1039};
constexpr int kExtraGadgets[] = {1054, 1055, 1056, 1057, 1046, 1047, 1048, 1050, 1049};

// A pause of the operation: the windows stay drawn; what the user does meanwhile waits until
// the operation ends, which then drops it (a click on a button of the direct path, which stays
// enabled, would otherwise program the decoder a second time).
void pause(int ms) {
    pauseKeepingInput(ms);
}

void enableButtons(bool on) {
    for (int nr : kButtons) plat::disableGadget(nr, !on);
}

void emptyValueFields() {
    for (int nr : kValueFields) plat::setGadgetText(nr, "");
}

void message(const std::string& text) {
    plat::messageRequester(upperTitle(49), text);
}

void statusLine(int uiText) {
    if (plat::gadgetExists(1191)) plat::setGadgetText(1191, lokDbText(uiText));
}

void progressTitle(const std::string& text) {
    if (plat::windowExists(23)) plat::setWindowTitle(23, "  " + text + "  ");
}

void progressOpen(const std::string& first) {
    if (!plat::windowExists(23)) FortschrittFensterPr(first, "", 0);
}

// Opening and closing both go through FortschrittFensterPr, so the test for window 23 decides
// whether there is anything to do. A second close does nothing, which lets extraReadDirect close
// early although DirectEnd closes again.
void progressClose() {
    if (plat::windowExists(23)) FortschrittFensterPr("", "", 0);
}

// The progress adds up across steps; a sequence that starts a new phase sets progFortschritt back
// to 0 first.
void advance(float step) {
    progFortschritt += step;
    progressShow();
}

// The lock is held for this one reading and released on return, so it is free during the pauses
// between two polls.
int read109Locked() {
    std::unique_lock<std::recursive_mutex> lock = takeFirstLockPumping();
    return lokDbBusValue(0, 109);
}

int readLocked(int address) {
    std::unique_lock<std::recursive_mutex> lock = takeFirstLockPumping();
    return lokDbBusValue(0, address);
}

// Polls address 109 until `met` holds; false when more than `limitMs` passed first. Each pass
// raises the progress by `step` and pauses `pauseMs`.
bool poll(int limitMs, int pauseMs, float step, bool underLock, const std::function<bool(int)>& met) {
    // The status is tested before the time, so at least one reading is taken even with a limit of
    // 0, and a condition met late but seen in the last pass still counts as success. The age
    // includes time spent waiting for the lock.
    const plat::MsStamp start = plat::MsStamp::now();
    for (;;) {
        advance(step);
        const int status = underLock ? read109Locked() : lokDbBusValue(0, 109);
        if (met(status)) return true;
        if (start.age() > static_cast<uint64_t>(std::max(0, limitMs))) return false;
        pause(pauseMs);
    }
}

bool bitSet(int status) {
    return (status & 0x20) != 0;
}

bool bitClear(int status) {
    return (status & 0x20) == 0;
}

// Asks to switch the track power off when the central reports it on; false when the user
// declines.
bool trackPowerOffAsked() {
    // Bit 0x80 of address 109 is the power report. With the bit clear there is no question, so a
    // second call within one operation asks again only if the power is still reported on.
    if (!(lokDbBusValue(0, 109) & 0x80)) return true;
    if (plat::messageRequester(lokDbText(334), lokDbText(336) + "\n" + lokDbText(337),
                               plat::MbOkCancel | plat::MbIconQuestion) != plat::IdOk)
        return false;
    queueBusWrites({{127, 0}});
    pause(500);
    return true;
}

// Bits 6 and 7 choose one of the four options 1054 to 1057, bits 0 to 2 are shown as they are,
// bits 3 and 5 inverted. For 0x4A, option 1055 and box 1047 are on, 1049 is off because bit 3 is
// set, and 1050 is on because bit 5 is clear. Bit 4 is not shown.
void showExtraByte(int b) {
    for (int nr : kExtraGadgets) plat::setGadgetState(nr, 0);
    plat::setGadgetState(1054 + ((b >> 6) & 3), 1);
    plat::setGadgetState(1046, b & 1 ? 1 : 0);
    plat::setGadgetState(1047, b & 2 ? 1 : 0);
    plat::setGadgetState(1048, b & 4 ? 1 : 0);
    plat::setGadgetState(1049, b & 8 ? 0 : 1);
    plat::setGadgetState(1050, b & 32 ? 0 : 1);
}

// The inverse of showExtraByte, and the two must change together. With 1049 and 1050 unticked
// their bits are set, so a form with nothing chosen gives 8 + 32 = 40, not 0. Bit 4 is always
// written as 0.
int buildExtraByte() {
    int b = 0;
    for (int i = 0; i < 4; ++i)
        if (plat::gadgetState(1054 + i)) {
            b = 64 * i;
            break;
        }
    if (plat::gadgetState(1046)) b += 1;
    if (plat::gadgetState(1047)) b += 2;
    if (plat::gadgetState(1048)) b += 4;
    if (!plat::gadgetState(1049)) b += 8;
    if (!plat::gadgetState(1050)) b += 32;
    return b;
}

// The address byte holds the address in its low seven bits and field 1042 less 1 in the top bit:
// 133 shows address 5 and 2. The data byte holds 1039 in bits 0 to 2, 1040 in bits 3 to 5 and 1041
// less 1 in bits 6 and 7: 157 shows 5, 3 and 3.
void showSx1Image(int addressByte, int dataByte) {
    plat::setGadgetText(1002, std::to_string(addressByte & 0x7F));
    plat::setGadgetText(1042, std::to_string((addressByte >> 7) + 1));
    plat::setGadgetText(1039, std::to_string(dataByte & 7));
    plat::setGadgetText(1040, std::to_string((dataByte >> 3) & 7));
    plat::setGadgetText(1041, std::to_string((dataByte >> 6) + 1));
}

// The KCU path's wait: `firstMs` of event waits of up to `firstStepMs`, then steps of
// `stepMs` raising the progress by `step`, until the answer, a cancel or the time limit.
ProgAntwort kcuAwait(int firstMs, int firstStepMs, float step, int stepMs) {
    ProgWarten w;
    w.openWindow = false;
    w.eventWaitMs = stepMs;
    w.step = step;
    w.preWaits = firstMs / std::max(1, firstStepMs);
    // The first waits are done here when their step differs from the later one, since ProgWarten
    // carries a single event wait time. readKcu gets 100 / 10 = 10 waits of 10 ms, then steps of 5
    // ms. A cancel in this stretch withdraws the posted request; preWaits is then cleared so the
    // waits are not repeated.
    if (firstStepMs != stepMs) {
        for (int i = 0; i < w.preWaits; ++i)
            if (progressCancelPressed(firstStepMs)) return progCancelledAnswer(progRequestWithdraw());
        w.preWaits = 0;
    }
    return progRequestAwait(w);
}

// Declared first in each direct operation, so that all its returns, early ones included, close the
// progress window and put AntwortBudgetMs back to 350.
struct DirectEnd {
    ~DirectEnd() {
        progressClose();
        AntwortBudgetMs = 350;
    }
};

// Writes the address and values the form shows back to the decoder after the extra-byte
// sequence failed past its zero write; when that fails too, the user is told them.
void tellSavedValues() {
    message(progText(534) + "\n\n" + lokDbText(100) + " " + plat::gadgetText(1002) + ",  " +
            plat::gadgetText(1039) + ", " + plat::gadgetText(1040) + ", " + plat::gadgetText(1041) + ", " +
            plat::gadgetText(1042));
}

void restoreAfterFailure() {
    // Some callers have closed the window before their message, others have not; progressOpen
    // handles both.
    progressOpen(lokDbText(214) + lokDbText(49));
    // Programming mode is entered anew before the write, and a refused mode skips the write.
    // Sx1SchreibenPr takes its bytes from the form, so the fields must still hold what Sx1LesenPr
    // read.
    if (!(Sx1ProgModusPr() && Sx1SchreibenPr())) tellSavedValues();
    Sx1ProgEndePr();
}

void readKcu() {
    enableButtons(false);
    FortschrittFensterPr(lokDbText(214) + lokDbText(47), "", 1);
    emptyValueFields();
    progRequestPost(ProgAuftragSx1Lesen, 0, 0, 0, 0);
    progFortschritt = 0;
    const ProgAntwort a = kcuAwait(100, 10, 1.0f, 5);
    progressClose();
    // A cancelled request ends without a further message here, and the value fields stay empty.
    if (endedByCancel(a)) {
    } else if (a.status == 2) {
        showSx1Image(a.value, a.value2);
    } else if (a.status < 0) {
        message(lokDbText(225) + " 2");  // no answer came: there is no status to show
    } else {
        message(lokDbText(225) + " 2   (" + std::to_string(a.status) + ")");
    }
    enableButtons(true);
    AntwortBudgetMs = 350;
}

void readDirect() {
    DirectEnd end;
    progressOpen(lokDbText(214) + lokDbText(47));
    emptyValueFields();
    if (!Sx1ProgModusPr()) return;
    statusLine(218);
    advance(1);
    // The result is not needed: Sx1LesenPr reports its own failure, and programming mode has to be
    // ended either way.
    Sx1LesenPr();
    Sx1ProgEndePr();
    pause(100);
}

bool fieldsValid() {
    const int fields[] = {1002, 1039, 1040, 1041, 1042};
    // Values 3 and 4 are read as 1..4 and 1..2: a 0 would be written as 4 or as 1.
    const int lowest[] = {0, 0, 0, 1, 1};
    const int limits[] = {111, 7, 7, 4, 2};
    const int texts[] = {100, 127, 128, 129, 130};
    for (int i = 0; i < 5; ++i) {
        const std::string t = plat::trimBlanks(plat::gadgetText(fields[i]));
        const int64_t v = plat::parseIntPrefix(t);
        // An empty field is refused on its own account, whatever number its text would parse to.
        // The first bad field gets the message and the focus, and the later ones are not looked
        // at.
        if (t.empty() || v < lowest[i] || v > limits[i]) {
            message(lokDbText(163) + lokDbText(texts[i]) + lokDbText(164));
            plat::setActiveGadget(fields[i]);
            return false;
        }
    }
    return true;
}

bool addressFree() {
    const int address = static_cast<int>(plat::gadgetNumber(1002));
    const std::string name = plat::gadgetText(1000);
    for (const LokDbEintragDaten& e : LokDbListe) {
        // Only entries of decoder system 0 can clash. An entry with the form's name counts as the
        // loco being programmed, and one flagged addressAt97 is compared by its second address.
        if (e.decoderSystem != 0) continue;
        const int own = e.addressAt97 ? e.secondAddress : e.sxAddress;
        if (own != address || e.name == name) continue;
        const std::string text = lokDbText(401) + "\n\n" + lokDbText(294) + e.name + "\n" + lokDbText(295) +
                                 plat::trimBlanks(plat::gadgetText(1002)) + lokDbText(296) + "\n\n" +
                                 lokDbText(297);
        // The first clash decides: Yes lets the write go on, and further entries with the same
        // address are not asked about.
        return plat::messageRequester(upperTitle(49), text, plat::MbYesNo | plat::MbIconWarning) ==
               plat::IdYes;
    }
    return true;
}

void write(bool kcu) {
    if (!fieldsValid() || !addressFree()) return;
    FortschrittFensterPr(lokDbText(214) + lokDbText(49), "", kcu ? 1 : 0);
    const int v1 = static_cast<int>(plat::gadgetNumber(1039)),
              v2 = static_cast<int>(plat::gadgetNumber(1040));
    const int v3 = static_cast<int>(plat::gadgetNumber(1041)),
              v4 = static_cast<int>(plat::gadgetNumber(1042));
    // Packs the fields the way showSx1Image unpacks them: 5, 3 and 3 give 128 + 24 + 5 = 157.
    // These bytes serve the KCU request; the direct path has Sx1SchreibenPr build them again from
    // the fields, so both packings must agree.
    const int dataByte = (((v3 - 1) << 6) + ((v2 << 3) | v1)) & 0xFF;
    const int addressByte = static_cast<int>(plat::gadgetNumber(1002)) + (v4 == 2 ? 128 : 0);
    if (kcu) {
        enableButtons(false);
        progRequestPost(ProgAuftragSx1Schreiben, 0, static_cast<uint8_t>(addressByte),
                        static_cast<uint8_t>(dataByte), 0);
        progFortschritt = 0;
        const ProgAntwort a = kcuAwait(0, 12, 0.2f, 12);
        progressClose();
        // Only the KCU's success status counts: an unexpected answer is no confirmed write.
        if (!endedByCancel(a, true) && a.status != 0) message(lokDbText(233));
        enableButtons(true);
        return;
    }
    DirectEnd end;
    if (!Sx1ProgModusPr()) return;
    AntwortBudgetMs = 6000;
    statusLine(221);
    advance(1);
    Sx1SchreibenPr();
    pause(300);
    Sx1ProgEndePr();
}

void extraReadKcu() {
    enableButtons(false);
    for (int nr : kExtraGadgets) plat::setGadgetState(nr, 0);
    FortschrittFensterPr(lokDbText(270) + lokDbText(47), "", 1);
    progRequestPost(ProgAuftragSx1ZusatzLesen, 0, 0, 0, 0);
    progFortschritt = 0;
    const ProgAntwort a = kcuAwait(0, 47, 0.1f, 47);
    progressClose();
    if (endedByCancel(a)) {
    } else if (a.status == 2) {
        showExtraByte(a.value2);
    } else {
        message(lokDbText(375));
    }
    enableButtons(true);
    AntwortBudgetMs = 350;
}

void extraReadDirect() {
    DirectEnd end;
    progressOpen(lokDbText(214) + lokDbText(47));
    emptyValueFields();
    AntwortBudgetMs = 6000;
    if (!Sx1ProgModusPr()) return;
    statusLine(218);
    advance(1);
    const auto pollSet = [](int limit, int pauseMs, float step) {
        return poll(limit, pauseMs, step, false, bitSet);
    };
    // Nothing has been written to the decoder's image registers yet, so a timeout here needs no
    // restore. The same holds for the second wait below, after the reading.
    if (!pollSet(3000, 20, 1)) {
        message(lokDbText(372));
        return;
    }
    // This reading puts the decoder's present address and values into the form, the copy that is
    // written back at the end. If it fails, the zero image is never written.
    bool readOk = Sx1LesenPr() != 0;
    if (readOk) {
        pause(100);
        if (!pollSet(3000, 20, 1)) {
            message(lokDbText(478));
            return;
        }
        progressTitle(lokDbText(270) + " I");
        progFortschritt = 0;
        statusLine(373);
        for (int nr : kExtraGadgets) plat::setGadgetState(nr, 0);
        pause(200);
        queueBusWrites({{104, 0}, {105, 0}});
        waitEventsMs(800);
        advance(10);
        // From here on the decoder holds the zero image: a failure writes its values back.
        queueBusWrites({{106, 0xC9}});
        Sx1ProgEndePr();
        if (!Sx1QuittungWartenPr()) {
            restoreAfterFailure();
            return;
        }
        waitEventsMs(400);
        advance(10);
        queueBusWrites({{106, 0x41}});
        pause(100);
        statusLine(370);
        if (!pollSet(4000, 10, 1)) {
            message(lokDbText(167) + "   2");
            restoreAfterFailure();
            return;
        }
        progressTitle(lokDbText(270) + " II");
        progFortschritt = 0;
        statusLine(374);
        queueBusWrites({{106, 0xC1}});
        // The bit must be seen to fall before it is awaited again; otherwise a bit still set from
        // the step before would pass for the new result.
        if (!poll(2000, 10, 0, false, bitClear)) {
            progressClose();
            message(lokDbText(167) + "   10");
            restoreAfterFailure();
            return;
        }
        if (!poll(2000, 20, 5, true, bitSet)) {
            progressClose();
            message(lokDbText(167) + "   11");
            restoreAfterFailure();
            return;
        }
        queueBusWrites({{106, 0x41}});
        waitEventsMs(200);
        advance(10);
        const int address = readLocked(105), extra = readLocked(104);
        // The extra byte is accepted only when the address part reads 0, as in the zero image
        // written above. For any other address the form shows status text 375 instead, and the
        // decoder still gets its old values back below.
        if ((address & 0x7F) != 0) {
            statusLine(375);
            pause(500);
        } else {
            showExtraByte(extra);
            pause(200);
        }
        progressTitle(lokDbText(214) + lokDbText(49));
        progFortschritt = 0;
        // The normal image goes back whether or not an extra byte was shown. If that fails, the
        // user is told the values, which by now exist only in the form.
        if (!Sx1SchreibenPr()) tellSavedValues();
    }
    AntwortBudgetMs = 350;
    Sx1ProgEndePr();
}

void extraWriteKcu() {
    enableButtons(false);
    // The byte is taken from the form before the wait, in which events are handled and the boxes
    // could change.
    const int extra = buildExtraByte();
    FortschrittFensterPr(lokDbText(270) + lokDbText(49), "", 1);
    progRequestPost(ProgAuftragSx1ZusatzSchreiben, 0, 0, static_cast<uint8_t>(extra), 0);
    progFortschritt = 0;
    const ProgAntwort a = kcuAwait(0, 47, 0.1f, 47);
    progressClose();
    if (!endedByCancel(a, true) && a.status != 0) message(lokDbText(377));
    enableButtons(true);
}

void extraWriteDirect() {
    DirectEnd end;
    progressOpen(lokDbText(214) + lokDbText(47));
    AntwortBudgetMs = 6000;
    if (!Sx1ProgModusPr()) return;
    emptyValueFields();
    statusLine(218);
    advance(1);
    // The reading comes first because the extra-byte image overwrites the address and values. When
    // it fails, nothing is written and only the mode is ended.
    if (Sx1LesenPr()) {
        const int extra = buildExtraByte();
        queueBusWrites({{104, extra}});
        waitEventsMs(600);
        advance(3);
        // 128 is address 0 with the top bit set, which marks the image as distinct from a normal
        // one written by Sx1SchreibenPr, whose address comes from the form.
        queueBusWrites({{105, 128}});
        waitEventsMs(600);
        advance(3);
        queueBusWrites({{106, 0xC9}});
        waitEventsMs(600);
        advance(3);
        queueBusWrites({{106, 0x41}});
        // The decoder now holds the extra-byte image without its address: a failure writes the
        // address and values read above back, or tells them.
        if (!Sx1QuittungWartenPr()) {
            restoreAfterFailure();
            return;
        }
        pause(200);
        // Puts the normal address and values back over the extra-byte image.
        if (!Sx1SchreibenPr()) tellSavedValues();
    }
    Sx1ProgEndePr();
}

}  // namespace

// Returns 1 once the central reports programming mode, 0 when gadget 1191 is absent, the user
// keeps the track power on, or 7 seconds pass. The command follows the decoder system chosen in
// 1003; a choice outside 0 to 9 sends 0.
int Sx1ProgModusPr() {
    if (!plat::gadgetExists(1191)) return 0;
    if (!trackPowerOffAsked()) return 0;
    statusLine(224);
    progFortschritt = 0;
    progressShow();
    const int system = plat::gadgetState(1003);
    int command = 0;
    if (system == 0)
        command = 0x41;
    else if (system == 1)
        command = 0x42;
    else if ((system >= 2 && system <= 6) || system == 9)
        command = 0x46;
    else if (system == 7 || system == 8)
        command = 0x43;
    queueBusWrites({{106, command}});
    statusLine(224);
    pause(200);
    // Bits 0x40 and 0x20 must be set and 0x80 and 0x10 clear; the low four bits do not matter.
    // 0x65 is accepted, while 0xE5 is not, because the track power is still reported on.
    if (poll(7000, 50, 0.1f, true, [](int status) { return (status & 0xF0) == 0x60; })) return 1;
    message(lokDbText(163) + lokDbText(166));
    return 0;
}

int Sx1LesenPr() {
    queueBusWrites({{106, 0xC1}});
    statusLine(217);
    // The fall of bit 0x20 shows that the command was taken up, the rise awaited after 0x41 that
    // the result is there. Reading 104 and 105 without both could deliver old values.
    if (!poll(2000, 20, 1, true, bitClear)) {
        message(lokDbText(167) + "   1");
        return 0;
    }
    statusLine(219);
    queueBusWrites({{106, 0x41}});
    if (!poll(3000, 20, 1.06f, true, bitSet)) {
        message(lokDbText(167) + "   2");
        return 0;
    }
    statusLine(220);
    const int address = readLocked(105);
    // Addresses end at 111, so a byte such as 0xF0, address 112, counts as a failed reading. The
    // form is changed only after this test.
    if ((address & 0x7F) > 111) {
        message(lokDbText(225) + " 1");
        return 0;
    }
    showSx1Image(address, readLocked(104));
    return 1;
}

// Writes whatever the form's fields hold and returns 1 once the write is acknowledged. The masks
// merely keep each value inside its bits and do not check it: write() has run fieldsValid before,
// and the extra-byte sequences rely on the fields filled by Sx1LesenPr.
int Sx1SchreibenPr() {
    const int addressByte =
        static_cast<int>(plat::gadgetNumber(1002) & 0x7F) + (plat::gadgetNumber(1042) == 2 ? 128 : 0);
    const int dataByte =
        static_cast<int>((plat::gadgetNumber(1039) & 7) + ((plat::gadgetNumber(1040) << 3) & 0x38) +
                         (((plat::gadgetNumber(1041) - 1) << 6) & 0xC0));
    // The image must be in 104 and 105 before 0xC9 goes to 106, so the event waits keep the two
    // writes apart.
    queueBusWrites({{104, dataByte}, {105, addressByte}});
    waitEventsMs(600);
    advance(10);
    queueBusWrites({{106, 0xC9}});
    waitEventsMs(1000);
    advance(10);
    queueBusWrites({{106, 0x49}});
    statusLine(222);
    if (!poll(2000, 20, 1, true, bitClear)) {
        message(lokDbText(167) + "   1");
        return 0;
    }
    statusLine(222);
    if (!poll(4000, 20, 1.05f, true, bitSet)) {
        message(lokDbText(167) + "   2");
        return 0;
    }
    return 1;
}

// Waits for the same fall and rise of bit 0x20 as Sx1SchreibenPr, but sends no command: the caller
// must have written its own to 106 just before.
int Sx1QuittungWartenPr() {
    statusLine(222);
    if (!poll(3000, 10, 1, false, bitClear)) {
        message(lokDbText(167) + "   1");
        return 0;
    }
    statusLine(370);
    if (!poll(4000, 10, 0.8f, false, bitSet)) {
        message(lokDbText(167) + "   2");
        return 0;
    }
    return 1;
}

// Sends 0 to 106 with a pause on either side, so a sequence that goes on afterwards, such as the
// zero write in extraReadDirect, starts at least 800 ms after the command was queued.
void Sx1ProgEndePr() {
    pause(100);
    queueBusWrites({{106, 0}});
    pause(800);
}

void Sx1ProgrammierenPr(int operation) {
    if (!SchnittstelleLaeuft) {
        plat::messageRequester(lokDbText(334), lokDbText(335));
        return;
    }
    // Needed here for the KCU path, which does not go through Sx1ProgModusPr. Declining ends the
    // operation before anything is posted or written.
    if (!trackPowerOffAsked()) return;
    const bool kcu = lokdb::KcuVorhanden != 0;
    switch (operation) {
        case 0:
            kcu ? readKcu() : readDirect();
            break;
        case 1:
            write(kcu);
            break;
        case 2:
            kcu ? extraReadKcu() : extraReadDirect();
            break;
        case 3:
            kcu ? extraWriteKcu() : extraWriteDirect();
            break;
        default:
            break;
    }
    // Clicks made while the operation ran have no effect; the threads' reports stay queued.
    plat::flushInputEvents();
}
