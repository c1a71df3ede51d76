// The commands that steer a sequence and keep its bookkeeping: jumps and subroutines (G),
// flags (F), counters (Z), timers and waits (I), the model clock (U), reloading (N), help-text
// lines (H) and the sequence's mark (M).
#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "common/language.h"
#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/engine/command_engine.h"
#include "desk/server/server_link.h"
#include "desk/timetable/timetable_loading.h"
#include "desk/timetable/timetable_switching.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "layout/timetable_commands.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/utf8_text.h"

namespace {

// The files command 50 reads, by sequence (NachladeDateiTabelle holds 1 while one is open).
// Life: as NachladeDateiTabelle.
std::map<int, plat::LineReader> reloadFiles;

// Writes the gadget only when the value differs from the one last shown. While the window is
// closed the remembered value stays untouched, so it keeps describing what was really displayed.
void counterShown(int c) {
    if (!plat::windowExists(kZaehlerFenster)) return;
    const int32_t v = ZaehlerTabelle[static_cast<size_t>(c)];
    if (v == ZaehlerAnzeigeTabelle[c]) return;
    plat::setGadgetText(kZaehlerTextBasis + c, std::to_string(v));
    ZaehlerAnzeigeTabelle[c] = v;
}

// "Fahrplan\" of "Fahrplan\Name.fp3": up to and including the last "\".
std::string timetableFolder() {
    const std::string name = timetableFileName();
    // A name without a backslash gives an empty folder, and the reload file's name then stands
    // alone.
    const size_t at = name.find_last_of('\\');
    return at == std::string::npos ? std::string() : name.substr(0, at + 1);
}

void reloadNotFound(const std::string& file) {
    ProtokollMeldungPr(languageFileText(496) + file + languageFileText(497));
}

}  // namespace

// Removes the reader and the flag together, because runSequenceTurn goes by the flag and
// KommandoNachladenPr by both. A reference to the reader is dead after this call. Calling it for a
// sequence with no open file does no harm.
void closeReloadFile(int sequenz) {
    reloadFiles.erase(sequenz);
    if (sequenz >= 0 && sequenz < 100) NachladeDateiTabelle[sequenz] = 0;
}

int KommandoGeheZuPr(int kommando) {
    // Cleared before the checks, so on every path the runner leaves the next action alone. A
    // target above 2999, or a return with nothing to return to, therefore keeps the sequence on
    // this action.
    AktionErledigt = 0;
    const int s = cmd::sequenz();
    const int64_t target = cmd::num1();
    if (s < 1 || s > SequenzAnzahl || target > 2999) return 0;
    if (kommando == KommandoGeheZuAktion) {
        cmd::setNextAction(static_cast<int>(target));
    } else if (kommando == KommandoUnterprogramm) {
        // Stores the number of the calling action itself; the return adds 1, so a call at action
        // 12 comes back to 13.
        UnterprogrammListe.push_back(SubroutineEntry{s, AktuelleAktion});
        cmd::setNextAction(static_cast<int>(target));
    } else {
        // The list is shared by the sequences, so entries of others are skipped. Searching from
        // the end finds this sequence's latest call first, which makes nested subroutines return
        // in reverse order.
        for (auto it = UnterprogrammListe.rbegin(); it != UnterprogrammListe.rend(); ++it) {
            if (it->sequenz != s) continue;
            cmd::setNextAction(it->aktion + 1);
            // The base of a reverse iterator lies one element behind the one it shows, so the base
            // of the following iterator is exactly the entry just used.
            UnterprogrammListe.erase(std::next(it).base());
            break;
        }
    }
    return 0;
}

int KommandoFlaggePr(int kommando) {
    const int64_t f = cmd::num1();
    // A number outside 1 to 255 changes nothing, and the sequence goes on.
    if (f < 1 || f > 255) return 0;
    const int value = kommando == KommandoFlaggeSetzen ? 1 : 0;
    FlaggeTabelle[static_cast<size_t>(f)] = value;
    if (plat::windowExists(kFlaggenFenster))
        plat::setGadgetState(kFlaggeSchalterBasis + static_cast<int>(f), value);
    return 0;
}

int KommandoZaehlerPr(int kommando) {
    const int64_t c64 = cmd::num1(), v = cmd::num3();
    // Out-of-range parameters leave the counter alone and the flag at 1. The two conditional
    // commands then take neither branch, and the sequence goes to the following action.
    if (c64 < 1 || c64 > 255 || v < 0 || v > 999) return 0;
    const int c = static_cast<int>(c64);
    // A reference into the table: the cases below change the counter in place.
    int32_t& z = ZaehlerTabelle[static_cast<size_t>(c)];
    switch (kommando) {
        case KommandoZaehlerSetzen:
            z = static_cast<int32_t>(v);
            break;
        // A counter at the end of its 32 bits (a state file can hold one there) starts again as
        // at 999 and 0.
        case KommandoZaehlerPlus:
            z = z == 999 || z == std::numeric_limits<int32_t>::max() ? 0 : z + 1;
            break;
        case KommandoZaehlerMinus:
            z = z == 0 || z == std::numeric_limits<int32_t>::min() ? 999 : z - 1;
            break;
        case KommandoZaehlerZufallswert:
            // No number below 2 could ever be drawn: the command refuses instead of drawing forever.
            if (v < 2) {
                cmd::logForAction(languageFileText(kNoRandomValueText) + std::to_string(c));
                return 0;
            }
            z = cmd::randomFromTwo(static_cast<int>(v));
            break;
        case KommandoZaehlerPlusWennKleiner:
            // The branch chosen here sets the next action, so the runner must not step on by
            // itself.
            AktionErledigt = 0;
            // Compared before counting: with limit 5, a counter at 4 becomes 5 and takes the JA
            // action, and at 5 it stays and takes NEIN. A loop over this command thus stops
            // exactly at the limit.
            if (z < v) {
                ++z;
                cmd::setNextAction(cmd::ja());
            } else {
                cmd::setNextAction(cmd::nein());
            }
            break;
        case KommandoZaehlerMinusWennGroesser:
            AktionErledigt = 0;
            // The mirror of the case above: with limit 0, a counter at 1 becomes 0 and takes JA,
            // and at 0 it takes NEIN.
            if (z > v) {
                --z;
                cmd::setNextAction(cmd::ja());
            } else {
                cmd::setNextAction(cmd::nein());
            }
            break;
        default:
            return 0;
    }
    // The two conditional commands send no message to the main window; they only refresh the
    // counter window below.
    if (kommando == KommandoZaehlerSetzen || kommando == KommandoZaehlerPlus ||
        kommando == KommandoZaehlerMinus || kommando == KommandoZaehlerZufallswert)
        plat::postWindowMessage(kHauptFenster, plat::WmFensterMeldung, c, FensterMeldungZaehler);
    counterShown(c);
    return 0;
}

int TimerAnzeigenPr(int t, int waiting) {
    if (t < 1 || t > 255) return 0;
    const TimerDaten& timer = TimerTabelle[static_cast<size_t>(t)];
    const int d = timer.anzeige;
    if (d < 1 || !displayInCapacity(d)) return 0;
    VAnzeigeDaten& a = VAnzeigeTabelle[static_cast<size_t>(d)];
    if (!waiting) {
        cmd::displayText(d, "   ");
        // The display shows no count now: the next wait shows its first count whatever it is.
        a.arbeitsWert = -1;
        return 0;
    }
    // Rounded up, so 1 ms left still shows 1, 2000 ms shows 2 and 2001 ms shows 3. The bound is
    // applied before narrowing to 32 bits.
    const int32_t seconds =
        static_cast<int32_t>(std::min<uint64_t>((timer.faelligkeit.remaining() + 999) / 1000, INT32_MAX));
    // A waiting command calls this again on every turn; the display is written only when the
    // second changes.
    if (seconds == a.arbeitsWert) return 0;
    a.arbeitsWert = seconds;
    cmd::displayText(d, "T" + std::to_string(t) + ": " + std::to_string(seconds) + " Sek");
    return 0;
}

// A wait is spread over many turns. The first turn sets the due time and state 1 and clears
// AktionErledigt, so the same action comes again; later turns find state 1 and only test the time.
// Once it is due the timer is reset and the flag stays 1, which lets the sequence go on.
int KommandoTimerPr(int kommando) {
    const int64_t t64 = cmd::num1(), s = cmd::num3();
    if (t64 < 1 || t64 > 255) return 0;
    const int t = static_cast<int>(t64);
    switch (kommando) {
        case KommandoTimerMillisekundenWarten:
            if (s < 0 || s > 9) return 0;
            break;
        case KommandoTimerZufaelligWarten:
            // The lower limit is 2 because the random draw starts there.
            if (s < 2 || s > 3600) return 0;
            break;
        default:
            if (s < 0 || s >= 3601) return 0;
            break;
    }
    TimerDaten& timer = TimerTabelle[static_cast<size_t>(t)];
    const int seq = cmd::sequenz();
    // Starts the timer without waiting: state 2 marks it as running, and the flag stays 1, so the
    // sequence moves on at once.
    if (kommando == KommandoTimerSekundenAbsetzen) {
        timer.faelligkeit = cmd::after(s * 1000 + TimerJustageS);
        timer.zustand = 2;
        timer.sequenz = static_cast<int16_t>(seq);
        return 0;
    }
    // Waits of tenths of a second are too short for a count in seconds.
    const bool shows = kommando != KommandoTimerMillisekundenWarten;
    if (timer.zustand == 1) {
        if (!cmd::due(timer.faelligkeit)) {
            AktionErledigt = 0;
            if (shows) TimerAnzeigenPr(t, 1);
        } else {
            // Back to state 0, so that the next wait command on this timer starts a new time
            // instead of finding this one expired.
            timer.faelligkeit.clear();
            timer.zustand = 0;
            timer.sequenz = 0;
            if (shows) TimerAnzeigenPr(t, 0);
        }
        return 0;
    }
    timer.zustand = 1;
    timer.sequenz = static_cast<int16_t>(seq);
    AktionErledigt = 0;
    switch (kommando) {
        case KommandoTimerMillisekundenWarten:
            // The parameter counts tenths of a second: 5 gives 500 ms plus the adjustment.
            timer.faelligkeit = cmd::after(s * 100 + TimerJustageM);
            break;
        case KommandoTimerLokanpassungAbwarten: {
            int64_t seconds = s;
            // The loco's correction may be negative: 3 seconds with -5 would give -2, which the
            // next line raises to 0. Without a matching loco the plain seconds count.
            if (const LokDaten* lok = findLoco(cmd::p2(), 0)) seconds += lok->timerKorrektur;
            if (seconds < 0) seconds = 0;
            timer.faelligkeit = cmd::after(seconds * 1000 + TimerJustageS);
            break;
        }
        case KommandoTimerSekundenWarten:
            timer.faelligkeit = cmd::after(s * 1000 + TimerJustageS);
            break;
        default: {
            // Drawn once per wait, since later turns leave through the state 1 branch. A parameter
            // of 10 gives 2 to 10 whole seconds.
            const int r = cmd::randomFromTwo(static_cast<int>(s));
            timer.faelligkeit = cmd::after(r * 1000);
            ProtokollMeldungPr(" Seq: " + plat::zeroPad(AktuelleSequenz, 2) +
                               ", Akt: " + plat::zeroPad(cmd::nextAction(), 4) + ". Zufallswert für Timer " +
                               std::to_string(t) + " ist: " + std::to_string(r) + " Sek.");
            break;
        }
    }
    return 0;
}

int KommandoUhrPr(int kommando) {
    ModelClock& u = Modelluhr;
    if (kommando == KommandoUhrAus) {
        // Only the running flag changes; the time and the factor stay as they are.
        u.isRunning = 0;
        if (plat::windowExists(kUhrFenster)) {
            plat::setWindowTitle(kUhrFenster, languageFileText(660));
            if (plat::windowExists(kGrosseUhrFenster))
                plat::setWindowTitle(kGrosseUhrFenster, languageFileText(660));
        }
        return 0;
    }
    std::string t = cmd::p1();
    while (t.size() < 4) t = "0" + t;
    // Only the low byte counts, so 256 becomes 0 and then 1. The replacement of 0 also protects
    // the division below.
    int64_t factor = cmd::num3() & 0xFF;
    if (factor == 0) factor = 1;
    u.speedFactor = static_cast<int32_t>(factor);
    // The real time per tick in whole milliseconds: factor 4 gives 250, factor 3 gives 333, and
    // the largest factor, 255, still gives 3.
    u.nextTick = cmd::after(1000 / factor);
    // The time is read as four digits without a colon: "930" has been filled up to "0930" and
    // gives 9 hours and 30 minutes.
    u.hours = static_cast<int32_t>(cmd::number(t.substr(0, 2)));
    u.minutes = static_cast<int32_t>(cmd::number(t.substr(2, 2)));
    u.seconds = 0;
    u.isRunning = 1;
    u.changed = 1;
    u.weekdayText = cmd::p2();
    // The weekday's number is the first character of its text; anything but a digit there gives 0.
    u.weekday = static_cast<int8_t>(cmd::number(u.weekdayText.substr(0, 1)));
    plat::setStatusBarText(kStatusLeiste, 4,
                           "    M:" + plat::zeroPad(factor, 2) + "   " + plat::zeroPad(u.hours, 2) + ":" +
                               plat::zeroPad(u.minutes, 2));
    if (plat::windowExists(kUhrFenster)) {
        const std::string title = languageFileText(660) + " M: " + plat::zeroPad(factor, 2);
        plat::setWindowTitle(kUhrFenster, title);
        if (plat::windowExists(kGrosseUhrFenster)) plat::setWindowTitle(kGrosseUhrFenster, title);
    }
    return 0;
}

// Command 49 swaps the whole timetable in one call. Command 50 reloads one sequence over many
// turns: the first opens the file and removes the old actions, each later one reads a single line,
// and the turn that finds the end of the file sends the sequence to action 1. AktionErledigt stays
// 0 throughout, so the runner never steps on by itself.
int KommandoNachladenPr(int kommando) {
    AktionErledigt = 0;
    const int s = cmd::sequenz();
    // The reload table has 100 entries, and 0 stands for no current action.
    if (s < 1 || s >= 100) return 0;
    const std::string name = cmd::p2();
    const std::string file = timetableFolder() + name;
    if (kommando == KommandoFahrplanNachladen) {
        if (!cmd::plainFileName(name) || !plat::fileReadable(file)) {
            reloadNotFound(file);
            return 0;
        }
        // The new timetable replaces every action the runner and the cursors point at; the
        // sequences keep where they stand (their next actions, marks, slots), only the
        // renaming cursors go: a renaming starts again on the new actions.
        const std::vector<SequenzDaten> before = SequenzTabelle;
        // Must come before the reading, while the old actions that the cursors refer to still
        // exist.
        resetCommandEngine();
        onWindowThread([file] { setTimetableFileName(file); });
        readTimetableFile(file);
        for (size_t i = 0; i < before.size() && i < SequenzTabelle.size(); ++i) {
            const SequenzDaten& old = before[i];
            SequenzDaten& now = SequenzTabelle[i];
            // A 0 from before does not replace the start the new timetable gave. The running
            // sequence also gets its number back, so its next turn takes the action of the same
            // number from the new timetable.
            if (old.naechsteAktion != 0) now.naechsteAktion = old.naechsteAktion;
            now.markierung = old.markierung;
            now.slot = old.slot;
            now.slotAusstehend = old.slotAusstehend;
            now.slotZeit = old.slotZeit;
            now.getauschteLok = old.getauschteLok;
            now.warteZustand =
                old.warteZustand == LoknameErsetzen ? int8_t{LoknameUebernommen} : old.warteZustand;
        }
        return 0;
    }
    auto open = reloadFiles.find(s);
    // Flag and reader must agree; if either is missing, the file is opened from the start.
    if (NachladeDateiTabelle[s] == 0 || open == reloadFiles.end()) {
        const int64_t wanted = cmd::num3();
        if (wanted < 1 || wanted > SequenzAnzahl) return 0;
        plat::LineReader reader;
        // Opened before anything is removed, so a missing file or a name with a folder leaves the
        // sequence's actions as they were.
        if (!cmd::plainFileName(name) || reader.open(plat::resolvePath(file)) != plat::FileStatus::Ok) {
            reloadNotFound(file);
            return 0;
        }
        // Kept outside the action because the runner supplies later turns with a record that has
        // no parameters.
        NachladeSequenz = static_cast<int16_t>(wanted);
        // Every action of the sequence goes, the one running now included.
        if (FahrplanAktuelleAktion != nullptr && FahrplanAktuelleAktion->sequenz == s)
            FahrplanAktuelleAktion = nullptr;
        // The index holds pointers into the action list, so they are emptied before the elements
        // are destroyed. The handler itself goes on reading from the copy made at the dispatch.
        for (size_t a = 0; a < kTimetableIndexActions; ++a) {
            const size_t at = static_cast<size_t>(s) * kTimetableIndexActions + a;
            if (at < FahrplanAktionIndex.size()) FahrplanAktionIndex[at] = nullptr;
        }
        FahrplanAktionListe.remove_if([s](const FahrplanAktionDaten& d) { return d.sequenz == s; });
        reloadFiles[s] = std::move(reader);
        // From here on runSequenceTurn calls this handler directly, without looking for an action.
        NachladeDateiTabelle[s] = 1;
        return 0;
    }
    plat::LineReader& reader = open->second;
    if (reader.atEnd()) {
        // Destroys the reader, so it must not be used after this line.
        closeReloadFile(s);
        cmd::setNextAction(1);
        return 0;
    }
    const std::string line = reader.next();
    const size_t comma = line.find(',');
    // Lines of other sequences and lines without a comma are passed over; each still takes up one
    // turn.
    if (comma == std::string::npos || cmd::number(line.substr(0, comma)) != NachladeSequenz) return 0;
    // Puts the running sequence's number in place of the file's: with 7 wanted and sequence 3
    // running, "7,1,..." becomes " 3,1,...". One sequence can so take over the actions of another.
    const std::string changed =
        plat::utf8Left(" " + std::to_string(int{AktuelleSequenz}) + line.substr(comma), 255);
    FahrplanZeileLesenPr(changed, 0);
    return 0;
}

int KommandoHilfeTextPr(int) {
    const int64_t line = cmd::num1();
    // A line number outside 1 to 511 logs nothing, and the sequence goes on.
    if (line >= 1 && line <= 511) ProtokollMeldungPr(HilfeTextTabelle[line]);
    return 0;
}

int KommandoMarkierungPr(int kommando) {
    const int s = cmd::sequenz();
    if (s < 1 || static_cast<size_t>(s) >= SequenzTabelle.size()) return 0;
    SequenzDaten& seq = SequenzTabelle[static_cast<size_t>(s)];
    if (kommando == KommandoMarkierungSetzen) {
        seq.markierung = 1;
        return 0;
    }
    seq.markierung = 0;
    // Both remaining commands take the mark away, but only this one also gives back what was
    // reserved under it. After the other, the entries stay in the list.
    if (kommando != KommandoMarkierungZuruecksetzen) return 0;
    for (auto it = MarkierungListe.begin(); it != MarkierungListe.end();) {
        if (it->sequenz != s) {
            ++it;
            continue;
        }
        const int n = it->nummer;
        if (it->art == kMarkierungBlock && blockInCapacity(n)) {
            BlockDaten& b = BlockTabelle[static_cast<size_t>(n)];
            // A block is freed in full: no requesting loco, state 0, and redrawn in the free
            // colour. Turnouts and signals below only lose their requesting loco.
            b.anforderndeLok.clear();
            b.zustand = 0;
            BlockZeichnenPr(n, FarbTabelle[ColBlockFree], 1);
        } else if (it->art == kMarkierungWeiche && turnoutInCapacity(n)) {
            WeicheTabelle[static_cast<size_t>(n)].anforderndeLok.clear();
        } else if (it->art == kMarkierungSignal && signalInCapacity(n)) {
            SignalTabelle[static_cast<size_t>(n)].anforderndeLok.clear();
        }
        // The entry goes even when its number no longer fits the layout. erase returns the
        // following entry, so the loop must not advance again.
        it = MarkierungListe.erase(it);
    }
    return 0;
}
