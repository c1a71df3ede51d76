// Decoder identification: maker, type, version and protocols of the decoder on the
// programming track; the record form is switched to the decoder's system.
#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/gui.h"
#include "platform/text.h"

namespace {

// Asks the decoder on the programming track who made it, what it is and which protocol it speaks,
// then shows the findings in one box. The reads run strictly one after another, with a pause
// between them, and a cancelled read ends the run. The protocol answer picks one of three
// branches, each of which switches the form to the matching system and reads the address in that
// system's own way. The form's buttons stay disabled meanwhile, and the shared answer budget is
// settled at the end.
constexpr int kButtons[] = {1043, 1044, 1051, 1052, 1045};

std::string typeName(int value) {
    static const struct {
        int value;
        const char* name;
    } names[] = {{16, "DHP 160"}, {25, "DHP 250"}, {26, "DHP 260"}, {40, "FH05A"},  {50, "DH05A"},
                 {51, "DH05B"},   {52, "DH05C"},   {100, "DH10A"},  {101, "DH10B"}, {102, "DH10C"},
                 {120, "DH12A"},  {140, "DH14A"},  {141, "DH14B"},  {160, "DH16A"}, {180, "DH18A"},
                 {200, "DH21A"},  {216, "SD16A"},  {218, "SD18A"},  {221, "SD21A"}};
    for (const auto& n : names)
        if (n.value == value) return n.name;
    // A number missing from the table still gives a usable name: 30 becomes text 474 followed by
    // "30".
    return lokDbText(474) + std::to_string(value);
}

// One read of the identification: the bar stays full (progress from 200), waits of
// `waitMs` raising the progress by `step`.
ProgAntwort identRead(int selector, uint8_t command, int number, const std::string& title2, int waitMs,
                      float step) {
    ProgWarten w;
    w.title1 = lokDbText(310) + lokDbText(47);
    w.title2 = title2;
    w.startValue = 200;
    w.eventWaitMs = waitMs;
    w.step = step;
    // The number travels as two decimal parts, hundreds and remainder: parameter 102 is sent as 1
    // and 2.
    return progRequestRun(selector, command, static_cast<uint8_t>(number / 100),
                          static_cast<uint8_t>(number % 100), 0, w);
}

ProgAntwort parameterRead(int number, int waitMs = 12, float step = 1) {
    return identRead(ProgAuftragLesen, 0xC2, number, "- Par " + plat::zeroPad(number, 3), waitMs, step);
}

void switchSystem(int system) {
    // The combo, the shared variable and the form's fields must name the same system: the next
    // operation takes its commands from combo 1003, while the parameter choices are filled from
    // `AktuellesDecoderSystem`.
    plat::setGadgetState(1003, system);
    AktuellesDecoderSystem = system;
    SystemFormularPr(system);
}

// A value the identification shows: the number as `digits` digits, or that it was not read.
std::string shownValue(const ProgAntwort& a, int digits) {
    return a.status == 1 ? plat::zeroPad(a.value, digits) : progText(542);
}

}  // namespace

void decoderIdentification(const DecoderSystemWerte& s) {
    for (int nr : kButtons) plat::disableGadget(nr, true);
    // Set on the exits that must leave `AntwortBudgetMs` as it stands. The work sits in a lambda
    // so that an early return still reaches the lines that enable the buttons and settle the
    // budget.
    bool keepBudget = false;
    // Every read may be cancelled: the cancel ends the whole identification and says so.
    [&] {
        const ProgAntwort maker = parameterRead(101, 100, 0);
        if (endedByCancel(maker)) return;
        if (maker.status != 1) {
            // A request that got no answer has no status to show.
            programmingFailure(225,
                               maker.status < 0 ? " 12" : " 12    (" + std::to_string(maker.status) + ")");
            keepBudget = true;
            return;
        }
        std::string makerText;
        // Makers 97, 131 and 0 go on, 0 with an empty name; any other number ends the
        // identification with a message, before type or protocol are asked for.
        if (maker.value == 97)
            makerText = "D&H";
        else if (maker.value == 131)
            makerText = "TRIX";
        else if (maker.value != 0) {
            plat::messageRequester(upperTitle(368), lokDbText(389) + "   ");
            keepBudget = true;
            return;
        }
        programmingPause();
        const ProgAntwort type = parameterRead(102);
        if (endedByCancel(type)) return;
        // A value not read is shown as such, never as the 0 a failed answer leaves.
        const std::string m = makerText + "\n" + lokDbText(388) + "\t" +
                              (type.status == 1 ? typeName(type.value) : progText(542)) + "\n";
        programmingPause();
        const ProgAntwort version = parameterRead(103);
        if (endedByCancel(version)) return;
        // Version 3 with sub-version 7 shows as "03.07"; a part that failed is replaced by text
        // 542 and the run continues.
        std::string v = lokDbText(395) + "\t" + shownValue(version, 2) + ".";
        programmingPause();
        const ProgAntwort subVersion = parameterRead(105);
        if (endedByCancel(subVersion)) return;
        v += shownValue(subVersion, 2) + "\n\n";
        programmingPause();
        const ProgAntwort protocol = identRead(ProgAuftragProtokollLesen, 0xC2, 41, "- Par 041", 12, 1);
        if (endedByCancel(protocol)) return;
        // Without the protocol there is no branch to take, so the run ends here and the values
        // read so far are not shown.
        if (protocol.status != 1) {
            programmingFailure(225, " 15");
            return;
        }
        std::string r;
        // Only the low three bits count, and they are compared as a whole: 9 gives 1 and takes the
        // first branch, while 3 matches none, leaves the form's system alone and shows the box
        // without a protocol.
        const int kind = protocol.value & 7;
        if (kind == 1) {
            r = "SX1, ";
            switchSystem(0);
            // The window is opened by hand because the wait below runs with `openWindow` off; the
            // 1 gives it the cancel button that the wait listens for.
            FortschrittFensterPr(lokDbText(214) + lokDbText(47), "", 1);
            // Emptied before the read, so that a failure or cancel leaves no values of another
            // decoder in the form.
            for (int nr : {1002, 1040, 1042, 1041, 1039}) plat::setGadgetText(nr, "");
            programmingPause();
            progRequestPost(ProgAuftragSx1Lesen, 0, 0, 0, 0);
            ProgWarten w;
            w.openWindow = false;
            w.startValue = 200;
            // Up to ten waits of 10 ms pass before the answer is first looked at; a cancel ends
            // them early.
            w.preWaits = 10;
            w.preWaitMs = 10;
            w.eventWaitMs = 5;
            w.step = 1;
            const ProgAntwort a = progRequestAwait(w);
            // The wait leaves a window it did not open, so it is closed here, ahead of the return
            // on a cancel.
            if (plat::windowExists(23)) FortschrittFensterPr("", "", 0);
            if (endedByCancel(a)) return;
            // This read reports success as status 2, not 1 as the parameter and CV reads do.
            if (a.status == 2) {
                r += " " + lokDbText(315) + " " + plat::zeroPad(a.value, 2);
                // The first value packs two fields: 133 gives 133 & 127 = 5 for gadget 1002 and
                // (133 >> 7) + 1 = 2 for 1042.
                plat::setGadgetText(1002, std::to_string(a.value & 0x7F));
                plat::setGadgetText(1042, std::to_string((a.value >> 7) + 1));
                // The second value packs three fields: 106 gives 2 from its low three bits, 5 from
                // the next three, and (106 >> 6) + 1 = 2 from the rest.
                plat::setGadgetText(1039, std::to_string(a.value2 & 7));
                plat::setGadgetText(1040, std::to_string((a.value2 >> 3) & 7));
                plat::setGadgetText(1041, std::to_string((a.value2 >> 6) + 1));
            } else {
                programmingFailure(225, " 13");
            }
        } else if (kind == 2) {
            r = "DCC, ";
            const auto cvRead = [&](int cv) {
                // The command is fixed to the DCC read because `s` still describes the system
                // chosen before the identification began.
                return identRead(ProgAuftragLesen, 0xC6, cv, s.titlePart + plat::zeroPad(cv, 3), 50, 0.1f);
            };
            programmingPause();
            const ProgAntwort cv29 = cvRead(29);
            if (endedByCancel(cv29)) return;
            programmingPause();
            // A failed read is reported and the identification goes on: the decoder speaks DCC, so
            // the form is switched all the same. A value that was not read counts as 0 (short
            // address) rather than whatever the failed answer carried.
            if (cv29.status != 1) programmingFailure(225, " 14");
            const int cv29Value = cv29.status == 1 ? cv29.value : 0;
            // Bit 0x20 of CV 29 selects the long address in CV 17 and 18: 38 has it set, 6 does
            // not and leads to the short address in CV 1.
            if (cv29Value & 0x20) {
                r += lokDbText(399);
                programmingPause();
                switchSystem(6);
                const ProgAntwort cv17 = cvRead(17);
                if (endedByCancel(cv17)) return;
                if (cv17.status == 1) {
                    programmingPause();
                    const ProgAntwort cv18 = cvRead(18);
                    if (endedByCancel(cv18)) return;
                    // CV 17 holds the high part under two marker bits: 196 and 210 give 4 * 256 +
                    // 210 = 1234. If either read fails, the number is left out of the text.
                    if (cv18.status == 1) r += "  " + std::to_string((cv17.value & 0x3F) * 256 + cv18.value);
                }
            } else {
                r += lokDbText(398);
                programmingPause();
                switchSystem(3);
                const ProgAntwort cv1 = cvRead(1);
                if (endedByCancel(cv1)) return;
                if (cv1.status == 1) r += " " + std::to_string(cv1.value);
            }
        } else if (kind == 4) {
            r = "SX2, ";
            programmingPause();
            switchSystem(1);
            const ProgAntwort p3 = parameterRead(3, 10, 1);
            if (endedByCancel(p3)) return;
            if (p3.status != 1) {
                programmingFailure(225, "");
                keepBudget = true;
                return;
            }
            // Below 112, parameter 3 is itself the short address. From 112 on the address is in
            // parameters 1 and 2, which is why `addressWrite` puts 112 there.
            if (p3.value < 112) {
                r += lokDbText(392) + plat::zeroPad(p3.value, 2);
                plat::setGadgetState(1248, 2);
                plat::setGadgetText(1254, plat::zeroPad(p3.value, 2));
            } else {
                programmingPause();
                const ProgAntwort p1 = parameterRead(1, 10, 1);
                if (endedByCancel(p1)) return;
                ProgAntwort p2;
                if (p1.status == 1) {
                    programmingPause();
                    p2 = parameterRead(2, 10, 1);
                    if (endedByCancel(p2)) return;
                }
                if (p1.status == 1 && p2.status == 1) {
                    // Parameter 2 is the leading pair of digits: 12 in it and 34 in parameter 1
                    // give "1234". The padding matters, since 5 and 7 must become "0507".
                    const std::string address = plat::zeroPad(p2.value, 2) + plat::zeroPad(p1.value, 2);
                    plat::setGadgetText(1249, address);
                    r += " " + lokDbText(315) + " " + address;
                } else {
                    // The failure is reported, yet the result box still follows with what was
                    // found.
                    programmingFailure(225, "");
                }
            }
        }
        plat::messageRequester(lokDbText(378), m + v + lokDbText(379) + "  " + r + "   ");
    }();
    for (int nr : kButtons) plat::disableGadget(nr, false);
    if (!keepBudget) AntwortBudgetMs = 350;
}
