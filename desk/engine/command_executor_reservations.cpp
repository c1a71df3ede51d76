// The reservation commands of blocks (B), signals (S) and turnouts (W): a sequence reserves
// objects for its loco through the same fields the route engine uses.
#include <mutex>

#include "common/message_log.h"
#include "desk/engine/command_engine.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/interlocking/interlocking_signals.h"
#include "desk/locos/acceleration_ramps.h"
#include "desk/windows/object_protocol.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "layout/timetable_commands.h"
#include "layout/timetable_states.h"
#include "platform/text.h"

namespace {

// Names for the object protocol, indexed by the block state, so their order must follow the values
// of the BlockZustand constants. BlockAnfordernFahrplanPr checks for 0 to 5 before it reads here.
const char* const kBlockStateNames[6] = {"BlockZustandFrei",        "BlockZustandBelegt",
                                         "BlockZustandAngefordert", "BlockZustandAngefBelegt",
                                         "BlockZustandAnforderReq", "BlockZustandAnforderReqBelegt"};

// A sequence number below 1 or beyond the table counts as not marked.
bool sequenceMarked() {
    const int s = cmd::sequenz();
    return s >= 1 && static_cast<size_t>(s) < SequenzTabelle.size() &&
           SequenzTabelle[static_cast<size_t>(s)].markierung != 0;
}

// Records which sequence took which object, as long as that sequence has its markierung set. The
// request commands call it when an object is newly taken and not when the loco already holds it,
// so repeated requests add no second entry.
void mark(uint8_t art, int nummer) {
    if (sequenceMarked())
        MarkierungListe.push_back(
            MarkierungDaten{static_cast<int16_t>(cmd::sequenz()), art, static_cast<int16_t>(nummer)});
}

// Slot handed on with each speed ramp; 255 stands in when the sequence number is not in the table.
int sequenceSlot() {
    const int s = cmd::sequenz();
    return s >= 1 && static_cast<size_t>(s) < SequenzTabelle.size()
               ? SequenzTabelle[static_cast<size_t>(s)].slot
               : 255;
}

// Drops all pending ramps of one address under the mutex of the list. It is called before a
// stopped loco starts again, as the ramp towards 0 could otherwise still be pending beside the new
// one.
void removeRamps(int address) {
    std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
    BeschleunigungListe.remove_if([address](const BeschleunigungDaten& e) { return e.adresse == address; });
}

void blockLine(int block, const std::string& text) {
    if (objectProtocolWatches("Block", block))
        ObjektProtokollZeilePr("Block " + plat::threeDigits(block) + text);
}

}  // namespace

// Requests a block for the loco. The caller must have found that loco with findLoco just before,
// because the loco data come from foundLocoIndex and not from the name. With stop set the loco is
// braked while the block is taken and starts again once it is free; without stop the answer is the
// choice of the next action.
int BlockAnfordernFahrplanPr(int block, const std::string& loco, int release, int stop) {
    if (!blockInCapacity(block) || foundLocoIndex < 0 ||
        static_cast<size_t>(foundLocoIndex) >= LokListe.size())
        return 0;
    BlockDaten& b = BlockTabelle[static_cast<size_t>(block)];
    LokDaten& lok = LokListe[static_cast<size_t>(foundLocoIndex)];
    // Without stop the NEIN action is set first, and the branch for a free block replaces it with
    // JA.
    if (!stop) cmd::setNextAction(cmd::nein());
    const bool free = b.zustand == BlockZustandFrei;
    // The name is compared only for a block that is not free, so a name left in a free block does
    // not count as a reservation.
    const bool own = !free && b.anforderndeLok == loco;
    std::string message;
    if (free) {
        message = "Block war frei";
    } else if (own) {
        message = "ist schon von dieser Lok angefordert";
    } else {
        const int z = b.zustand;
        // The state is tested against the six names first; any other value is logged without a
        // name.
        message = std::string("nicht frei - ") + (z >= 0 && z <= 5 ? kBlockStateNames[z] : "");
        if (!b.anforderndeLok.empty()) message += "(von Lok  " + b.anforderndeLok + ")";
    }
    blockLine(block, " anfordern (FP S: " + cmd::actionRef() + ") von " + loco + " -> " + message);
    if (own) {
        AktionErledigt = 1;
        return 0;
    }
    // Locos with format 0 run under adresse, all others under adresse2. The ramp is the delay
    // given by the command if it is at least 1, otherwise the loco's own: 0 and 12 give 12, 5 and
    // 12 give 5.
    const int address = lok.format == 0 ? lok.adresse : lok.adresse2;
    const int ramp = lok.befehlVerzoegerung >= 1 ? lok.befehlVerzoegerung : lok.verzoegerung;
    if (free) {
        // The loco was braked on an earlier turn while the block was taken. The order matters:
        // first the old ramp goes, then the brake mark, and then a new ramp leads back to
        // zielFahrstufe, which braking left unchanged.
        if (stop && lok.gebremst) {
            ProtokollMeldungPr("Block " + std::to_string(block) + " ist frei. Lok  " + loco +
                               " wird wieder beschleunigt...");
            removeRamps(address);
            lok.gebremst = 0;
            BeschleunigungSetzenPr(address, lok.zielFahrstufe, ramp, sequenceSlot(), lok.format);
        }
        b.freigabeFlag = static_cast<int8_t>(release);
        b.haltFlag = static_cast<int8_t>(stop);
        b.anforderndeLok = loco;
        // With stop the action is simply finished and the sequence goes on; without stop the free
        // block sends it to the JA action.
        if (stop)
            AktionErledigt = 1;
        else
            cmd::setNextAction(cmd::ja());
        b.zustand = BlockZustandAngefordert;
        BlockZeichnenPr(block, FarbTabelle[ColBlockRequested], 1);
        mark(kMarkierungBlock, block);
        return 0;
    }
    // The gebremst mark lets the message and the braking ramp happen once, although this point is
    // reached on each turn while the block stays taken. AktionErledigt is still 0 from
    // KommandoBlockPr, so the request is repeated until the block is free.
    if (stop && !lok.gebremst) {
        // "Block 7 ist nicht frei. ...", as the line that starts the loco again names it.
        ProtokollMeldungPr(languageText(202) + " " + std::to_string(block) + languageText(490) + loco +
                           languageText(491));
        lok.gebremst = 1;
        BeschleunigungSetzenPr(address, 0, ramp, sequenceSlot(), lok.format);
    }
    return 0;
}

// Starts with the action not done, so each early return keeps it waiting: a block outside the
// table, a next action above 2999 or an unknown loco. findLoco must run before the switch, since
// the request function relies on the loco it found.
int KommandoBlockPr(int kommando) {
    AktionErledigt = 0;
    const int64_t block = cmd::num1();
    const std::string loco = cmd::p2();
    // Blocks from 1: a number outside the table keeps the action waiting, as one above it does.
    if (block < 1 || block > kMaxBlocks || !blockInCapacity(static_cast<int>(block)) || cmd::ja() > 2999 ||
        cmd::nein() > 2999)
        return 0;
    LokDaten* found = findLoco(loco, 0);
    if (!found) return 0;
    const int n = static_cast<int>(block);
    BlockDaten& b = BlockTabelle[static_cast<size_t>(n)];
    LokDaten& lok = *found;
    switch (kommando) {
        case KommandoBlockAnfordern:
            BlockAnfordernFahrplanPr(n, loco, 0, 0);
            break;
        case KommandoBlockAnfordernMitLokhalt:
            // The third parameter is the delay of the ramp. It is stored in the loco, where the
            // request function picks it up; a value below 1 makes it use the loco's own delay.
            lok.befehlVerzoegerung = static_cast<int16_t>(cmd::num3());
            BlockAnfordernFahrplanPr(n, loco, 0, 1);
            break;
        case KommandoBlockAnfordernMitLokhaltUndFreigabe:
            lok.befehlVerzoegerung = static_cast<int16_t>(cmd::num3());
            BlockAnfordernFahrplanPr(n, loco, 1, 1);
            break;
        case KommandoBlockAnfordernMitFreigabe:
            cmd::setNextAction(cmd::nein());
            BlockAnfordernFahrplanPr(n, loco, 1, 0);
            break;
        case KommandoBlockFreigeben: {
            const std::string head = " freigeben (Fahrplan S: " + cmd::actionRef() + ")";
            // Only the loco that holds the request can release it. For another loco the block
            // stays untouched and the protocol names the holder, but the action still counts as
            // done, so the sequence does not hang on it.
            if (b.anforderndeLok == loco) {
                b.anforderndeLok.clear();
                b.anfordernFahrstrasse = 0;
                std::string text;
                // The train is still in the block, so only the request goes: the block becomes
                // occupied, keeps the occupied colour and remembers the loco in sequenzLok.
                if (b.zustand == BlockZustandAngefBelegt) {
                    b.zustand = BlockZustandBelegt;
                    b.sequenzLok = loco;
                    BlockZeichnenPr(n, FarbTabelle[ColBlockOccupied], 1);
                    text = "ist noch belegt";
                } else {
                    b.zustand = BlockZustandFrei;
                    b.sequenzLok.clear();
                    BlockZeichnenPr(n, FarbTabelle[ColBlockFree], 1);
                    text = "ist frei";
                }
                blockLine(n, head + "   -> " + text);
            } else {
                blockLine(n, head + "  -> von " + loco + " ist angefordert von " + b.anforderndeLok);
            }
            AktionErledigt = 1;
            break;
        }
        case KommandoBlockNamenSetzen: {
            // Tested before the state changes below, so that an occupied block keeps its occupied
            // colour while a free one turns into a requested one.
            const bool occupied = b.zustand == BlockZustandBelegt || b.zustand == BlockZustandAngefBelegt;
            if (b.zustand == BlockZustandFrei) b.zustand = BlockZustandAngefordert;
            BlockZeichnenPr(n, FarbTabelle[occupied ? ColBlockOccupied : ColBlockRequested], 1);
            // The name replaces an earlier one in sequenzLok but does not fill an empty field. The
            // request name after it is overwritten in either case, even if another loco held the
            // block.
            if (!b.sequenzLok.empty()) b.sequenzLok = loco;
            b.anforderndeLok = loco;
            AktionErledigt = 1;
            blockLine(n, " Name (Fahrplan S: " + cmd::actionRef() + ")  -> " + loco);
            break;
        }
        default:
            break;
    }
    return 0;
}

// Reserves, releases or switches a turnout. Requests answer at once through the JA or NEIN action.
// Switching can take several turns, and fahrplanWarteZeit of the turnout tells them apart: not set
// means that the command has yet to be given, set means that the timer is running.
int KommandoWeichePr(int kommando) {
    const int64_t nummer = cmd::num1();
    if (nummer < 1 || nummer > kMaxTurnouts || !turnoutInCapacity(static_cast<int>(nummer))) return 0;
    const int t = static_cast<int>(nummer);
    WeicheDaten& w = WeicheTabelle[static_cast<size_t>(t)];
    const std::string loco = cmd::p2();
    std::string text;
    switch (kommando) {
        case KommandoWeicheAnfordern:
            // The way on is chosen by setNextAction in each of the three branches, which is why
            // the action itself is left as not done.
            AktionErledigt = 0;
            if (w.anforderndeLok.empty()) {
                w.anforderndeLok = loco;
                cmd::setNextAction(cmd::ja());
                mark(kMarkierungWeiche, t);
                text = "-> anfordern von Lok  " + loco + "   OK";
            } else if (w.anforderndeLok == loco) {
                cmd::setNextAction(cmd::ja());
                text = "-> ist anfordert von Lok  " + loco + "   OK";
            } else {
                // The turnout belongs to another loco; its name stays in place and the sequence
                // takes the NEIN way without waiting.
                cmd::setNextAction(cmd::nein());
                text = "-> NICHT anfordern von " + loco + "  (" + w.anforderndeLok + ")";
            }
            break;
        case KommandoWeicheFreigeben:
            // A release by a loco that is not the holder changes nothing and is only logged.
            if (w.anforderndeLok == loco) {
                w.anforderndeLok.clear();
                text = "-> freigeben von Lok " + loco + "   OK";
            } else {
                text = "-> NICHT freigeben von " + loco + "  (" + w.anforderndeLok + ")";
            }
            break;
        case KommandoWeicheGerade:
        case KommandoWeicheRund:
        case KommandoWeicheUmschalten: {
            // For the switching commands the second parameter gives the manner of switching and
            // not a loco, though it sits in the variable loco. W waits for the time to pass, T
            // tests the position, and a blank switches without a timer.
            const TimetableState how = timetableStateOf(kommando, loco);
            const char mode = how == TimetableState::SwitchWait   ? 'W'
                              : how == TimetableState::SwitchTest ? 'T'
                                                                  : ' ';
            if (!w.fahrplanWarteZeit.isSet()) {
                // This inner how is the position code (0 straight, 1 diverging, 2 change over) and
                // hides the TimetableState of the same name, from which mode has already been
                // taken.
                const int how = kommando == KommandoWeicheGerade ? 0 : kommando == KommandoWeicheRund ? 1 : 2;
                WeicheSchaltenPr(t, how, 2);
                text = how == 0 ? "-> gerade" : how == 1 ? "-> ab" : "-> umschalten";
                if (mode == 'W' || mode == 'T') {
                    // The third parameter is multiplied by 100: 20 becomes 2000. Setting the timer
                    // also makes the next turn skip the switching, so the turnout is commanded
                    // once.
                    w.fahrplanWarteZeit = cmd::after(cmd::num3() * 100);
                    AktionErledigt = 0;
                    text +=
                        ". Timer auf " + std::to_string(plat::counterValueAt(w.fahrplanWarteZeit.lineMs()));
                }
            } else if (mode == 'W') {
                // W holds the action until the time is up, whatever the turnout does. Clearing the
                // timer afterwards lets the next command switch this turnout again.
                if (!cmd::due(w.fahrplanWarteZeit))
                    AktionErledigt = 0;
                else
                    w.fahrplanWarteZeit.clear();
            } else if (mode == 'T') {
                AktionErledigt = 0;
                if (!cmd::due(w.fahrplanWarteZeit)) {
                    const int commanded = commandedTurnoutPosition(t);
                    // The reported position must match the commanded one: 1 needs a lage of 1,
                    // anything else a lage of 0. Some other lage fits neither, so the test goes on
                    // until the time is up. A match takes the JA way at once, without using up the
                    // rest of the time.
                    if ((commanded == 1 && w.lage == 1) || (commanded != 1 && w.lage == 0)) {
                        cmd::setNextAction(cmd::ja());
                        w.fahrplanWarteZeit.clear();
                    }
                } else {
                    // The time ran out without a match, so the sequence takes the NEIN way. The
                    // timer is cleared here too, or the next switching command would be taken for
                    // a later turn of this one.
                    cmd::setNextAction(cmd::nein());
                    w.fahrplanWarteZeit.clear();
                }
            }
            break;
        }
        default:
            break;
    }
    // Turns that only wait leave the text empty and so write no line.
    if (!text.empty() && objectProtocolWatches("Weiche", t))
        ObjektProtokollZeilePr("Weiche " + plat::threeDigits(t) + ",  Fahrplan  S: " + cmd::actionRef() +
                               ")   " + text);
    return 0;
}

// Sets the aspect of a signal or reserves it for a loco. The second parameter, the loco name,
// matters only for reserving and releasing. Reservations follow the same rules as for turnouts:
// the first loco gets it, its own repeated request succeeds again, and another loco is sent the
// NEIN way.
int KommandoSignalPr(int kommando) {
    const int64_t nummer = cmd::num1();
    if (nummer < 1 || nummer > kMaxSignals || !signalInCapacity(static_cast<int>(nummer))) return 0;
    const int n = static_cast<int>(nummer);
    SignalDaten& s = SignalTabelle[static_cast<size_t>(n)];
    const bool inverted = s.invertiert != 0;
    const std::string loco = cmd::p2();
    std::string text;
    // Stores the aspect before switching, because SignalSchaltenPr is not given it. The word is
    // the aspect asked for, so an inverted signal that stores 1 for HP0 is still logged as HP0.
    auto put = [&](int aspect, const char* word) {
        s.bild = static_cast<int8_t>(aspect);
        SignalSchaltenPr(n, 2);
        text = std::string("    schalten -> ") + word;
    };
    switch (kommando) {
        case KommandoSignalHp0:
            // An inverted signal swaps the values 0 and 1 and nothing else; HP2 and SH1 keep 2 and
            // 3.
            put(inverted ? 1 : 0, "HP0");
            break;
        case KommandoSignalHp1:
            put(inverted ? 0 : 1, "HP1");
            break;
        case KommandoSignalHp2:
            put(2, "HP2");
            break;
        case KommandoSignalSh1:
            put(3, "SH1");
            break;
        case KommandoSignalAnfordern:
            AktionErledigt = 0;
            if (s.anforderndeLok.empty()) {
                s.anforderndeLok = loco;
                cmd::setNextAction(cmd::ja());
                mark(kMarkierungSignal, n);
                text = "   anfordern von Lok: " + loco + "   -> ok";
            } else if (s.anforderndeLok == loco) {
                cmd::setNextAction(cmd::ja());
                text = "  anfordern -> Ist schon von Lok: " + loco + "  angefordert  -> OK";
            } else {
                cmd::setNextAction(cmd::nein());
                text = "   anfordern von Lok: " + loco + "  -> NICHT OK  (" + s.anforderndeLok + ")";
            }
            break;
        case KommandoSignalFreigeben:
            // As with turnouts, only the holder can release; otherwise the reservation stays and
            // the protocol names the holder.
            if (s.anforderndeLok == loco) {
                s.anforderndeLok.clear();
                text = "    freigenen von Lok: " + loco + "   -> OK";
            } else {
                text = "    freigenen von Lok: " + loco + "   -> NICHT OK  (" + s.anforderndeLok + ")";
            }
            break;
        default:
            break;
    }
    if (!text.empty() && objectProtocolWatches("Signal", n))
        ObjektProtokollZeilePr("Signal " + plat::threeDigits(n) + ",  Fahrplan  S: " + cmd::actionRef() +
                               ")  " + text);
    return 0;
}
