// The command executor's frame: the dispatch of an action to its group's handler, the least
// sequence runner, and the helpers every group shares (parameters, the command write, the
// object-protocol reference, waits on the ms counter).
#include <algorithm>
#include <random>

#include "common/desk_preferences.h"
#include "common/message_log.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/engine/command_engine.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/timetable/timetable_loading.h"
#include "desk/timetable/timetable_switching.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "layout/timetable_commands.h"
#include "platform/clock.h"
#include "platform/text.h"

// Gives a timetable sequence its turn and runs one action in it. runSequenceTurn finds the action
// and publishes the sequence and action numbers, KommandoAusfuehrenPr copies the action into
// `current`, and the handler picked by handlerOf reads its parameters from that copy through the
// cmd functions. The handler answers through AktionErledigt, which is preset to 1: left alone, the
// sequence steps to the following number; cleared, the sequence stays where its next action
// stands. All of this is shared state without a lock, so turns must not overlap.
uint8_t AktionErledigt = 1;
std::list<SequenzFahrstrasseDaten> SequenzFahrstrasseListe;
std::list<MarkierungDaten> MarkierungListe;
int32_t NachladeDateiTabelle[100] = {};
int16_t NachladeSequenz = 0;
int32_t ZaehlerAnzeigeTabelle[256] = {};
uint8_t VAnzeigeEingabeLaeuft = 0;

namespace {

// The action being executed, copied at the dispatch: commands 49 and 50 replace or remove the
// list element while their handler still reads the parameters. Life: one call.
FahrplanAktionDaten current;
bool haveCurrent = false;

using Handler = int (*)(int);

// The ranges do not overlap, so the order of the tests is free. Together they cover 1 to 146
// without a gap; a new command number needs an entry here before its handler can be reached.
Handler handlerOf(int kommando) {
    if (kommando >= 1 && kommando <= 4) return KommandoSxAdressePr;
    if (kommando >= 5 && kommando <= 10) return KommandoBlockPr;
    if (kommando == 11 || kommando == 12) return KommandoZentralePr;
    if (kommando == 13 || kommando == 14 || kommando == 15 || kommando == 120 || kommando == 139)
        return KommandoSoundPr;
    if ((kommando >= 16 && kommando <= 20) || kommando == 124 || kommando == 125 ||
        (kommando >= 141 && kommando <= 144))
        return KommandoFahrstrassePr;
    if (kommando == 21 || kommando == 22) return KommandoFlaggePr;
    if (kommando >= 23 && kommando <= 25) return KommandoGeheZuPr;
    if (kommando == 26) return KommandoHilfeTextPr;
    if ((kommando >= 27 && kommando <= 30) || kommando == 132) return KommandoTimerPr;
    if (kommando >= 103 && kommando <= 119) return KommandoAutoobjektPr;
    if (kommando == 31) return KommandoKommentarPr;
    if ((kommando >= 32 && kommando <= 45) || kommando == 121 || kommando == 123 || kommando == 126 ||
        kommando == 130 || kommando == 137 || kommando == 138)
        return KommandoLokPr;
    if (kommando >= 46 && kommando <= 48) return KommandoMarkierungPr;
    if (kommando == 49 || kommando == 50) return KommandoNachladenPr;
    if (kommando >= 51 && kommando <= 54) return KommandoLoknamenPr;
    if (kommando == 55) return KommandoPicturePr;
    if (kommando == 128 || kommando == 129) return KommandoSchrankePr;
    if (kommando == 56 || kommando == 57) return KommandoTasterPr;
    if (kommando >= 58 && kommando <= 63) return KommandoSignalPr;
    if ((kommando >= 64 && kommando <= 82) || kommando == 122 || kommando == 127 || kommando == 131 ||
        kommando == 134 || kommando == 140 || kommando == 145 || kommando == 146)
        return KommandoTestePr;
    if (kommando == 83 || kommando == 84) return KommandoUhrPr;
    if (kommando >= 85 && kommando <= 87) return KommandoVAnzeigePr;
    if (kommando >= 88 && kommando <= 92) return KommandoWeichePr;
    if (kommando >= 93 && kommando <= 97) return KommandoDrehscheibePr;
    if (kommando == 98 || kommando == 99) return KommandoLedPr;
    if ((kommando >= 100 && kommando <= 102) || kommando == 133 || kommando == 135 || kommando == 136)
        return KommandoZaehlerPr;
    // For a number outside 1 to 146 the caller runs nothing and AktionErledigt keeps its preset 1,
    // so the sequence passes over the action.
    return nullptr;
}

// Sequences count from 1, so row 0 is refused. The limit and the real table size are both tested
// because the table can be shorter than the limit.
bool sequenceValid(int s) {
    return s >= 1 && s <= SequenzAnzahl && static_cast<size_t>(s) < SequenzTabelle.size();
}

// The handlers index the operating tables by numbers they have checked against these sizes.
bool operatingTablesReady() {
    // The action index is one flat table in which sequence s starts at s * kTimetableIndexActions,
    // hence the product in the last test.
    return TimerTabelle.size() >= size_t{kTimerTableSize} &&
           ZaehlerTabelle.size() >= size_t{kCounterTableSize} &&
           FlaggeTabelle.size() >= size_t{kFlagTableSize} &&
           SequenzTabelle.size() >= size_t{kSequenceTableSize} &&
           FahrplanAktionIndex.size() >=
               static_cast<size_t>(kTimetableIndexSequences) * kTimetableIndexActions;
}

}  // namespace

int KommandoAusfuehrenPr() {
    // Preset before the dispatch, so a handler only has to act on the flag when it wants to repeat
    // or jump.
    AktionErledigt = 1;
    if (!operatingTablesReady()) return 0;
    haveCurrent = FahrplanAktuelleAktion != nullptr;
    current = haveCurrent ? *FahrplanAktuelleAktion : FahrplanAktionDaten{};
    const int kommando = current.kommando;
    if (Handler h = handlerOf(kommando)) h(kommando);
    return 0;
}

// Does nothing, and with the preset flag at 1 the sequence goes on to the next action.
int KommandoKommentarPr(int) {
    return 0;
}

int KommandoAutoobjektPr(int) {
    return 0;
}

bool runSequenceTurn(int s) {
    if (!sequenceValid(s) || s >= static_cast<int>(std::size(SequenzAktivTabelle)) || !SequenzAktivTabelle[s])
        return false;
    if (!operatingTablesReady()) return false;
    SequenzDaten& seq = SequenzTabelle[static_cast<size_t>(s)];
    // Kept in a local, because a handler may change the sequence's next action before the step at
    // the end is worked out.
    const int a = seq.naechsteAktion;
    // Set before any handler runs: commandWrite and logForAction take the sequence and action
    // numbers from these globals.
    AktuelleSequenz = static_cast<int16_t>(s);
    AktuelleAktion = static_cast<int16_t>(a);
    if (NachladeDateiTabelle[s] != 0) {
        // Its own command 50 may be gone with the sequence's old actions: the file is read on.
        FahrplanAktuelleAktion = nullptr;
        haveCurrent = false;
        // Built by hand and passed straight to the handler. KommandoAusfuehrenPr would overwrite
        // it with an empty record, since there is no current action here. Parameters are empty on
        // these turns.
        current = FahrplanAktionDaten{};
        current.sequenz = static_cast<int16_t>(s);
        current.aktion = static_cast<int16_t>(a);
        current.kommando = KommandoSequenzNachladen;
        AktionErledigt = 1;
        KommandoNachladenPr(KommandoSequenzNachladen);
    } else {
        ListenVerweis element = timetableAction(s, a);
        // No action under this number: the sequence keeps its number and looks again on its next
        // turn.
        if (element == nullptr) return false;
        FahrplanAktuelleAktion = element;
        KommandoAusfuehrenPr();
    }
    // Overwrites whatever the handler put in as next action, so a handler that jumps must clear
    // the flag. The table is checked and indexed afresh instead of through `seq`, because command
    // 49 reads a whole timetable in between.
    if (AktionErledigt == 1 && sequenceValid(s))
        SequenzTabelle[static_cast<size_t>(s)].naechsteAktion = static_cast<int16_t>(a + 1);
    return true;
}

void resetCommandEngine() {
    for (int s = 0; s < 100; ++s) {
        if (NachladeDateiTabelle[s] != 0) closeReloadFile(s);
        NachladeDateiTabelle[s] = 0;
    }
    for (SequenzDaten& s : SequenzTabelle) {
        // The places a renaming had reached in the old actions; at 0 it begins from the front.
        s.fortschritt[0] = 0;
        s.fortschritt[1] = 0;
    }
    VAnzeigeEingabeLaeuft = 0;
    VAnzeigeEingabeFertig = 0;
}

void endTimetableRun() {
    SequenzFahrstrasseListe.clear();
    MarkierungListe.clear();
    UnterprogrammListe.clear();
    // Runs without a sequence were not started by the timetable and go on.
    AutofahrtListe.remove_if([](const AutofahrtDaten& e) { return e.sequenz >= 1; });
    for (LokDaten& lok : LokListe) lok.gebremst = 0;
    for (WeicheDaten& w : WeicheTabelle) w.fahrplanWarteZeit.clear();
    NachladeSequenz = 0;
    LoknameWarteBlock = 0;
}

namespace cmd {

std::string p1() {
    return current.wert1;
}
// Falls back to the evaluated value when no raw text was kept or the raw text begins with "=".
std::string p1Text() {
    return current.wert1Text.empty() || current.wert1Text[0] == '=' ? current.wert1 : current.wert1Text;
}
std::string p2() {
    return current.parameterWert2;
}
std::string p3() {
    return current.wert3;
}
int64_t number(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    // Takes one sign at most, directly before the digits: "-12a" gives -12, while "- 5" and "+-5"
    // give 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t n = 0;
    // Digits stop counting once n has reached 100000000000, so the value cannot overflow:
    // "1234567890123" is read as 123456789012.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (n < 100000000000LL) n = n * 10 + (text[i] - '0');
    return negative ? -n : n;
}
// Stays 64 bits wide so that handlers can test the range before narrowing; 4294967297 cut to 32
// bits would pass as 1.
int64_t num1() {
    return number(current.wert1);
}
int64_t num3() {
    return number(current.wert3);
}
int ja() {
    return current.ja;
}
int nein() {
    return current.nein;
}
int sequenz() {
    return current.sequenz;
}
// During a turn this is still the running action's number until the handler sets another, because
// runSequenceTurn steps on only afterwards.
int nextAction() {
    const int s = current.sequenz;
    return sequenceValid(s) ? SequenzTabelle[static_cast<size_t>(s)].naechsteAktion : 0;
}
// Lasts only if the handler also leaves AktionErledigt at 0. With the flag at 1, a jump from
// action 7 to 20 would end at 8.
void setNextAction(int aktion) {
    const int s = current.sequenz;
    if (sequenceValid(s))
        SequenzTabelle[static_cast<size_t>(s)].naechsteAktion = static_cast<int16_t>(aktion);
}

void commandWrite(int bus, int address, int value, bool replace) {
    if (!busAddressValid(bus, address)) return;
    // Must come before the write, or it would drop the new entry along with the old ones.
    if (replace) removeBusWrites(bus, address);
    writeBusLocally(bus, address, value, 2, 0, AktuelleSequenz, AktuelleAktion);
}

std::string actionRef() {
    return std::to_string(sequenz()) + ", A: " + std::to_string(nextAction());
}

// Names the running action from the globals, so the number stays right even after the handler has
// set a jump target, unlike actionRef.
void logForAction(const std::string& text) {
    ProtokollMeldungPr("Sequenz: " + std::to_string(int{AktuelleSequenz}) +
                       ", Aktion: " + std::to_string(int{AktuelleAktion}) + ".  " + text);
}

plat::DueTime after(int64_t ms) {
    // Without the lower bound a wait of -1 would turn into a huge unsigned number.
    return plat::DueTime::after(static_cast<uint64_t>(std::max<int64_t>(0, ms)));
}
bool due(const plat::DueTime& when) {
    return !when.isSet() || when.passed();
}

int slotImage(int row, int slot) {
    // Slots 16 to 31 lie in a second bank with the same rows, 96 bytes further on: in row 48, slot
    // 3 is byte 51 and slot 16 is 48 + 16 + 80 = 144.
    const int at = row + slot + (slot < 16 ? 0 : 80);
    if (slot < 0 || slot > 31 || at < 0 || at >= static_cast<int>(std::size(SlotReglerTabelle))) return 0;
    return SlotReglerTabelle[at];
}

int randomFromTwo(int upper) {
    // Seeded once and kept between calls; it has no lock, so draws belong on one thread at a time.
    static std::mt19937 generator{std::random_device{}()};
    // Both ends can be drawn. The upper bound is raised to 2 because the distribution requires
    // that it is not below the lower one.
    std::uniform_int_distribution<int> d(2, upper < 2 ? 2 : upper);
    return d(generator);
}

}  // namespace cmd
