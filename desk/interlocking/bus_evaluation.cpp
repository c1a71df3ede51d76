// Bus value evaluation for blocks and turnouts, and the switching of turnouts by the desk.
#include "desk/interlocking/bus_evaluation.h"

#include <algorithm>
#include <array>
#include <functional>

#include "common/language.h"
#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "desk/interlocking/diagram_clicks.h"
#include "desk/interlocking/interlocking_buttons.h"
#include "desk/interlocking/interlocking_detectors.h"
#include "desk/interlocking/interlocking_signals.h"
#include "desk/server/server_link.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/bit_setter.h"
#include "desk/windows/object_protocol.h"
#include "layout/address_index.h"
#include "layout/draw_diagram.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/text.h"

int evaluationBus = 0, evaluationAddress = 0, evaluationValue = 0, evaluationNextValue = 0;
std::list<TurnoutWatchEntry> WeicheUeberwachungListe;
std::list<DelayedBlockRelease> BlockFreigabeListe;
std::list<AutofahrtDaten> AutofahrtListe;

namespace {

constexpr int kTurnoutSlots = kMaxTurnouts + 1;
std::array<int8_t, kTurnoutSlots> commandedPosition{};  // commanded position per turnout
std::array<int8_t, kTurnoutSlots> pairSwitching{};      // coupled pair switching in progress

// The turnout's supervision entry. The turnout record only marks that it has one; the entry is
// found by number, so it is never doubled.
std::list<TurnoutWatchEntry>::iterator watchEntry(int n) {
    return std::find_if(WeicheUeberwachungListe.begin(), WeicheUeberwachungListe.end(),
                        [n](const TurnoutWatchEntry& e) { return e.weiche == n; });
}

// The line is built only when the trace is on: the evaluation runs for every byte the server
// sends, and most of its lines name an object whose text would be put together for nothing.
template <class Text>
void traceLine(const Text& text) {
    if (!traceSwitch.load()) return;
    rxTrace.writeLine(plat::zeroPad(plat::msCounterRead(), 8) + " - " + plat::formatDate("%hh:%ii:%ss") +
                      " - " + text());
}

void releaseBlock(int b) {
    BlockDaten& blk = BlockTabelle[static_cast<size_t>(b)];
    const std::string lok = blk.anforderndeLok;
    blk.anforderndeLok.clear();
    blk.angezeigteLok.clear();
    blk.zustand = BlockZustandFrei;
    WeichenLokTextLoeschenPr(b, lok);
    SignalLokTextLoeschenPr(b, lok);
    BlockZeichnenPr(b, FarbTabelle[ColBlockFree], 1);
}

// The object protocol's line for the watched object of `kindWord`; `line` gets its number text.
void protocolLine(const char* kindWord, int n, const std::function<std::string(const std::string&)>& line) {
    std::string nummer;
    if (ObjektProtokollAktiv && objectProtocolWatches(kindWord, n, nummer))
        ObjektProtokollZeilePr(line(plat::zeroPad(static_cast<int>(plat::parseIntPrefix(nummer)), 3)));
}

// Block b's signals follow it while the switch of toolbar button 18 is on.
void signalsFollow(const BlockDaten& blk, int b, int occupied) {
    if (signalsFollowBlocksOn.load() && signalInCapacity(blk.signal)) signalsFollowBlock(b, occupied);
}

void applyBlockOccupancy(int b, int bus, int address, int z, bool occupied) {
    if (!blockInCapacity(b)) return;
    detectorStopwatchRestart();
    BlockDaten& blk = BlockTabelle[static_cast<size_t>(b)];
    std::string text;
    const std::string ort =
        "  (" + std::to_string(bus) + ":" + plat::threeDigits(address) + ":" + std::to_string(z + 1);
    if (occupied) {
        switch (blk.zustand) {
            case 0:
                blk.zustand = 1;
                text = "Block: frei   -> belegt";
                break;
            case 1:
                text = "Block: belegt -> belegt";
                break;
            case 2:
                blk.zustand = 3;
                text = "Block: angefordert -> belegt + angefordert";
                break;
            case 3:
                text = "Block: belegt + angefordert -> belegt + angefordert";
                break;
            case 4:
                blk.zustand = 5;
                text = "Block: anfordert-req -> anfordert-req-belegt";
                break;
            case 5:
                text = "Block: anfordert-req-belegt -> anfordert-req-belegt";
                break;
            default:
                break;
        }
        BlockZeichnenPr(b, FarbTabelle[ColBlockOccupied], 1);
        protocolLine("Block", b, [&](const std::string& nr) {
            return "Block " + nr + ort + "),  phy. bit = belegt -> " + text;
        });
        traceLine([&] {
            return " Auswertung für Block:  " + plat::threeDigits(b) + ort + "),  phy. bit = belegt -> " +
                   text;
        });
        if (blk.anfordernFahrstrasse > 0 && blk.fahrstrassenFlag != 0) autoRunStep(b);
        signalsFollow(blk, b, 1);
        return;
    }
    int farbe = -1;
    bool lokWeg = false;
    switch (blk.zustand) {
        case 0:
            farbe = ColBlockFree;
            lokWeg = true;
            text = "Block: frei -> frei";
            break;
        case 1:
            blk.zustand = 0;
            farbe = ColBlockFree;
            lokWeg = true;
            text = "Block: belegt -> frei";
            break;
        case 2:
            farbe = ColBlockRequested;
            text = "Block: angefordert -> angefordert";
            break;
        case 3:
            blk.zustand = 2;
            farbe = ColBlockRequested;
            lokWeg = true;
            text = "Block: angef + belegt -> angefordert";
            break;
        case 4:
            farbe = ColBlockFree;
            text = "Block: angefordert-req -> anforder-req";
            break;
        case 5:
            blk.zustand = 4;
            farbe = ColBlockFree;
            text = "Block: anforder-req-belegt -> anforder-req";
            break;
        default:
            break;
    }
    if (farbe >= 0) {
        if (lokWeg) blk.angezeigteLok.clear();
        BlockZeichnenPr(b, FarbTabelle[farbe], 1);
    }
    protocolLine("Block", b, [&](const std::string& nr) {
        return "Block " + nr + ort + "),  phy. bit = frei      -> " + text;
    });
    traceLine([&] {
        return " Auswertung für Block:  " + plat::threeDigits(b) + ort + "),  phy. bit = frei -> " + text;
    });
    // Release on leaving: at once, or after the "F-Timer" seconds with the block kept requested.
    if (blk.freigabeFlag != 0 && blk.zustand == BlockZustandAngefordert) {
        if (TimerJustageF > 0)
            BlockFreigabeListe.push_back({plat::DueTime::after(static_cast<uint64_t>(TimerJustageF) * 1000),
                                          static_cast<int16_t>(b), blk.anforderndeLok});
        else
            releaseBlock(b);
    }
    blk.fahrstrassenFlag = 0;  // the automatic-run flag
    signalsFollow(blk, b, 0);
}

// The place of a turnout's bit in the object protocol's lines.
std::string turnoutPlace(int bus, int address, int z) {
    return "  (" + std::to_string(bus) + ":" + plat::threeDigits(address) + ":" + std::to_string(z + 1) + ")";
}

void applyTurnoutSwitchBit(int n, int bus, int address, int value, int z) {
    if (!turnoutInCapacity(n)) return;
    WeicheDaten& w = WeicheTabelle[static_cast<size_t>(n)];
    const int b = (value >> z) & 1;
    const int wd = w.invertiert != 0 ? 1 : 0;
    const int gwd = WeicheDrehen != 0 ? 1 : 0;
    if (w.rmAdresse > 0 && WeicheRMAus == 0) {
        // The position comes from the feedback; the switching bit is only logged.
        protocolLine("Weiche", n, [&](const std::string& nr) {
            const bool ab = (b ^ wd ^ gwd) == 1;
            return "Weiche " + nr + turnoutPlace(bus, address, z) + ",  wurde gestellt, phy. Bit " +
                   std::to_string(b) + (wd ? " (+wd, " : " (-wd, ") + (gwd ? "+gwd)" : "-gwd)") +
                   (ab ? "  -> ab" : "  -> gerade");
        });
        return;
    }
    const int p = b ^ wd ^ gwd;
    // The bit text of the diverging position; the straight one carries none.
    static const char* const bitTexte[2][2] = {{"1, -dreh -umdrehen", "0, -dreh +umdrehen"},
                                               {"0, +dreh -umdrehen", "1, +dreh +umdrehen"}};
    const std::string bitText = p == 1 ? bitTexte[wd][gwd] : "";
    w.lage = static_cast<int8_t>(p);
    protocolLine("Weiche", n, [&](const std::string& nr) {
        return "Weiche " + nr + turnoutPlace(bus, address, z) + ", phy. bit " + bitText +
               (p == 1 ? " -> ab" : " -> gerade");
    });

    const int c = w.gekoppelteWeiche;
    if (turnoutInCapacity(c) && !plat::ctrlKeyDown()) {
        WeicheDaten& k = WeicheTabelle[static_cast<size_t>(c)];
        const bool gleich = k.bus == bus && k.adresse == address && k.bit - 1 == z;
        const int d = ((w.invertiert != 0) != (k.invertiert != 0)) ? 1 : 0;
        const int t = p ^ d;
        if (gleich) {
            k.lage = static_cast<int8_t>(t);
        } else if (k.bit >= 1 && k.bit <= 8 && busAddressValid(k.bus, k.adresse)) {
            int v = busValueInProgress(k.bus, k.adresse);
            // The bit that the partner's own evaluation reads as T ("Drehen" included).
            const int soll = t ^ RueckmeldeBitDrehenPr(c, k.invertiert);
            const int kb = k.bit - 1;
            if (((v >> kb) & 1) != soll) {
                v = soll ? (v | (1 << kb)) : (v & ~(1 << kb));
                // Through the one write path: on another address evaluated and reported at once,
                // on this address it joins the value stored and reported with it.
                if (writeBusLocally(k.bus, k.adresse, v, 12, ObjektTypWeiche)) {
                    k.lage = static_cast<int8_t>(t);
                    WeichenZeichnenEinzelnPr(c, 1, 1, 1);
                }
            }
        }
    }
    const int s = w.abhaengigesSignal;
    if (signalsFollowBlocksOn.load() && signalInCapacity(s)) {
        const SignalDaten& sd = SignalTabelle[static_cast<size_t>(s)];
        const int blk = p == 1 ? sd.zweiterBlock : sd.ersterBlock;
        if (blockInCapacity(blk)) {
            const int zustand = BlockTabelle[static_cast<size_t>(blk)].zustand;
            SignalAutomatikPr(s, zustand == BlockZustandBelegt || zustand == BlockZustandAngefBelegt ? 1 : 0);
        }
    }
    WeichenZeichnenEinzelnPr(n, 1, 1, 1);
}

void applyTurnoutFeedback(int n, int bus, int address, int value, int z) {
    if (!turnoutInCapacity(n)) return;
    WeicheDaten& w = WeicheTabelle[static_cast<size_t>(n)];
    if (w.rmAdresse <= 0 || WeicheRMAus != 0) return;
    const int p = RueckmeldeBitDrehenPr(n, w.invertiert);
    const int b = (value >> z) & 1;
    w.lage = static_cast<int8_t>(b == p ? 1 : 0);
    protocolLine("Weiche", n, [&](const std::string& nr) {
        return "Weiche " + nr + turnoutPlace(bus, address, z) + ",  Rückmeldung, phy. Bit " +
               std::to_string(b) + (p ? " (+wd)" : " (-wd)") + (w.lage == 1 ? "  -> ab" : "  -> gerade");
    });
    if (WrmSchalter.load()) {
        auto e = watchEntry(n);
        if (w.schaltEintrag >= 0 && e != WeicheUeberwachungListe.end()) {
            WeicheUeberwachungListe.erase(e);  // the change was expected
        } else {
            ProtokollMeldungPr("Weiche " + plat::threeDigits(n) + (w.name.empty() ? "" : "\\" + w.name) +
                               "  - wurde von Extern gestellt -");
            if (e != WeicheUeberwachungListe.end()) WeicheUeberwachungListe.erase(e);
        }
        w.schaltEintrag = -1;
    }
    if (pairSwitching[static_cast<size_t>(n)] != 0 && w.gekoppelteWeiche > 0) {
        WeicheSchaltenPr(w.gekoppelteWeiche, 2, 12);
        // The pair has switched once. A partner that does not name this turnout back cannot
        // clear the flag, which would make every later feedback (another desk, a hand) toggle
        // the partner again.
        pairSwitching[static_cast<size_t>(n)] = 0;
    }
    WeichenZeichnenEinzelnPr(n, 1, 1, 1);
}

}  // namespace

void runDueBlockReleases() {
    const uint64_t now = plat::msLineRead();
    for (auto it = BlockFreigabeListe.begin(); it != BlockFreigabeListe.end();) {
        if (!it->faellig.passedAt(now)) {
            ++it;
            continue;
        }
        // Only the block as it was left: still requested by the same loco.
        const int b = it->block;
        if (blockInCapacity(b) && BlockTabelle[static_cast<size_t>(b)].zustand == BlockZustandAngefordert &&
            BlockTabelle[static_cast<size_t>(b)].anforderndeLok == it->lok)
            releaseBlock(b);
        it = BlockFreigabeListe.erase(it);
    }
}

int commandedTurnoutPosition(int turnout) {
    return turnoutInCapacity(turnout) ? commandedPosition[static_cast<size_t>(turnout)] : 0;
}

void forgetTurnoutCommands() {
    commandedPosition.fill(0);
    pairSwitching.fill(0);
    WeicheUeberwachungListe.clear();
}

namespace {

std::string objectText(const AdressEintragDaten& e, int address, int value) {
    const int n = e.nummer;
    const std::string nr = plat::threeDigits(n);
    switch (e.art) {
        case ObjektTypBlock:
            return "Block " + nr + " (" +
                   (blockInCapacity(n) ? BlockTabelle[static_cast<size_t>(n)].kuerzel : "") + ")";
        case ObjektTypWeiche:
        case ObjektTypWeicheRM:
            return (e.art == ObjektTypWeiche ? "Weiche " : "Weiche-RM ") + nr + " (" +
                   (turnoutInCapacity(n) ? WeicheTabelle[static_cast<size_t>(n)].name : "") + ")";
        case ObjektTypSignal:
            return "Signal " + nr + " (" +
                   (signalInCapacity(n) ? SignalTabelle[static_cast<size_t>(n)].name : "") + ")";
        case ObjektTypTaster:
        case ObjektTypTasterMulti:
            return (e.art == ObjektTypTaster ? "Taster " : "Taster-Multi ") + nr + " (" +
                   (buttonInCapacity(n) ? TasterTabelle[static_cast<size_t>(n)].name : "") + ")";
        case ObjektTypLed:
            return "LED " + nr + " (" + (ledInCapacity(n) ? LedTabelle[static_cast<size_t>(n)].name : "") +
                   ")";
        case ObjektTypLok:
            return "Lok-Adr " + plat::threeDigits(address) + ": " + locoNameForAddress(address) +
                   ", FS: " + plat::zeroPad(value & 31, 2) + ((value & 32) ? ", rück." : ", vorw.") +
                   ((value & 64) ? ", L-ein" : ", L-aus") + ((value & 128) ? ", H-ein" : ", H-aus");
        case ObjektTypLokFunktion:
            return "Lok-Funktion " + nr;
        case ObjektTypLokFunktion2:
            return "Lok-Funktion2 " + nr;
        case ObjektTypSteller:
            return "Steller " + nr;
        case ObjektTypSchranke:
            return "Schranke " + nr;
        default:
            return "unbekannt! " + nr + "Bus: " + std::to_string(e.bus) +
                   ", Adr: " + plat::threeDigits(address) + ")";
    }
}

// What the evaluation does after an entry: the next entry, leave the bit loop (the report
// follows), or end without the report.
enum class Flow { Next, Leave, End };

Flow dispatchEntry(const AdressEintragDaten& e, int bus, int address, int value, int old, int z, int diff) {
    const int n = e.nummer;
    switch (e.art) {
        case ObjektTypBlock:
            applyBlockOccupancy(n, bus, address, z, ((value >> z) & 1) != 0);
            return Flow::Next;
        case ObjektTypWeiche:
            applyTurnoutSwitchBit(n, bus, address, value, z);
            return Flow::Next;
        case ObjektTypWeicheRM:
            applyTurnoutFeedback(n, bus, address, value, z);
            return Flow::Next;
        case ObjektTypSignal:
            evaluateSignalBit(n, bus, address, value, z);
            return Flow::Next;
        case ObjektTypTaster:
            evaluateButtonBit(n, bus, address, value, z);
            return Flow::Next;
        case ObjektTypTasterMulti:
            return Flow::Next;  // the pre-pass took it
        case ObjektTypLed:
            evaluateLedBit(n, bus, address, value, z);
            return Flow::Next;
        case ObjektTypSteller:
            StellerBitFolgenPr(n, z, (value >> z) & 1);
            return Flow::Next;
        case ObjektTypLok:
        case ObjektTypLokFunktion:
        case ObjektTypLokFunktion2:
        case ObjektTypKupplung:
        case ObjektTypLokDB:
            locoBusEntry(e.art, n, e.kupplung, bus, address, value, z, diff);
            return Flow::Next;
        case ObjektTypBlockDrm1:
            return evaluateDetectorStatus(bus, address, value, old) ? Flow::End : Flow::Leave;
        case ObjektTypBlockDrm2:
            evaluateDetectorLoco(bus, address, value & 0xFF);
            return Flow::Leave;
        case ObjektTypDrehscheibe:
            DrehscheibeRueckmeldungPr(n, value);
            return Flow::Leave;
        case ObjektTypDrehscheibePosition:
            evaluateTurntableSecondValue(n, value);
            return Flow::Leave;
        default:
            return Flow::Next;
    }
}

}  // namespace

namespace {

// The evaluations in progress on this thread, innermost last: a handler's write to another
// address evaluates that address inside the outer evaluation; a write to an address whose
// evaluation is in progress joins the value that evaluation stores and reports.
struct EvaluationFrame {
    int bus = 0, address = 0, value = 0;
    bool merged = false;       // a handler wrote into this address: the desk's answer
    std::vector<int> visited;  // the whole-byte handlers that ran for this value
};
thread_local std::vector<EvaluationFrame*> evaluations;

EvaluationFrame* frameOf(int bus, int address) {
    for (auto it = evaluations.rbegin(); it != evaluations.rend(); ++it)
        if ((*it)->bus == bus && (*it)->address == address) return *it;
    return nullptr;
}

// The globals the turnout drawing's trace shows follow the innermost evaluation.
void showFrame(const EvaluationFrame* f) {
    if (f == nullptr) return;
    evaluationBus = f->bus;
    evaluationAddress = f->address;
    evaluationValue = f->value;
    evaluationNextValue = busByte(f->bus, f->address + 1);
}

struct FrameGuard {
    EvaluationFrame frame;
    FrameGuard(int bus, int address, int value) {
        frame.bus = bus;
        frame.address = address;
        frame.value = value;
        evaluations.push_back(&frame);
        showFrame(&frame);
    }
    ~FrameGuard() {
        evaluations.pop_back();
        showFrame(evaluations.empty() ? nullptr : evaluations.back());
    }
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;
};

}  // namespace

bool mergeIntoEvaluatedValue(int bus, int address, int value) {
    EvaluationFrame* f = frameOf(bus, address);
    if (f == nullptr) return false;
    f->value = value & 0xFF;
    f->merged = true;
    if (f == evaluations.back()) evaluationValue = f->value;
    return true;
}

int busValueInProgress(int bus, int address) {
    const EvaluationFrame* f = frameOf(bus, address);
    return f != nullptr ? f->value : busByte(bus, address);
}

bool firstVisitInEvaluation(int key) {
    if (evaluations.empty()) return true;
    std::vector<int>& v = evaluations.back()->visited;
    if (std::find(v.begin(), v.end(), key) != v.end()) return false;
    v.push_back(key);
    return true;
}

EvaluatedByte evaluateBusByte(int bus, int address, int value) {
    EvaluatedByte out;
    out.value = value;
    if (address < 0 || address > 111 || bus < 0 || bus >= kBuses) return out;
    FrameGuard guard(bus, address, value);
    EvaluationFrame& frame = guard.frame;
    const int alt = busByte(bus, address);
    const int diff = (alt ^ value) & 0xFF;
    // Address 111 is neither evaluated nor reported; an unchanged byte changes nothing.
    if (address == 111 || diff == 0) return out;
    out.changed = true;

    buttonGroupPrePass(bus, address, value, diff);
    // Every changed bit is evaluated, whatever changed with it: a handler of the whole byte (a
    // loco's controller) runs at its first bit, the parts of each bit (a coupling, the direction
    // arrows) at theirs.
    Flow flow = Flow::Next;
    for (int z = 0; z < 8 && flow == Flow::Next; ++z) {
        if (((diff >> z) & 1) == 0) continue;
        // A bit that an earlier bit's handler answered on this address (a coupled turnout, a
        // partner signal) is that answer's, and its object already shows it: evaluating the
        // byte's own bit here would show the opposite and answer back.
        if (((frame.value ^ value) >> z) & 1) continue;
        AddressCell* zelle = addressCell(bus, address, z);
        const bool leer = zelle == nullptr || !zelle->erster || zelle->anzahl <= 0;
        if (leer) {
            if (firstVisitInEvaluation(kVisitMultipleTraction)) multipleTractionCheck(bus, address, z, value);
            continue;
        }
        auto it = zelle->erster.it;
        for (int i = 0; i < zelle->anzahl && it != AdressEintragListe.end() && flow == Flow::Next;
             ++i, ++it) {
            const AdressEintragDaten e = *it;  // a handler may change the index
            traceLine([&] {
                return " Auswertung:  Bit " + std::to_string(z) +
                       (((value >> z) & 1) ? " = 1.   Objekt:  " : " = 0.   Objekt:  ") +
                       objectText(e, address, value);
            });
            flow = dispatchEntry(e, bus, address, value, alt, z, diff);
        }
    }
    out.value = frame.value;
    out.merged = frame.merged;
    return out;
}

int evaluateBusValue(int bus, int address, int value, int local) {
    const EvaluatedByte e = evaluateBusByte(bus, address, value);
    // Partner bits set on this very address are part of what the desk stores and reports.
    if (e.changed && (local != 0 || e.merged) &&
        !serverReportRepeats(code::BusDaten0 + bus, address, e.value))
        ServerZustandMeldenPr(code::BusDaten0 + bus, address, e.value, 0, 0);
    return e.value;
}

void BusDatenAuswertenPr(int bus, int address, int value, int local) {
    evaluateBusValue(bus, address, value, local);
}

int WeicheSchaltenPr(int turnout, int mode, int source) {
    if (!turnoutInCapacity(turnout)) return 0;
    WeicheDaten& w = WeicheTabelle[static_cast<size_t>(turnout)];
    const int address = static_cast<int8_t>(w.adresse & 0xFF);
    if (address < 1 || address > 127 || w.bus < 0 || w.bus >= kBuses) return 0;
    // Without the server nothing is switched, ordered, supervised or logged as switched.
    if (switchingNeedsServer(203, turnout)) return 0;
    int value = busByte(w.bus, address);
    const int polaritaet = RueckmeldeBitDrehenPr(turnout, w.invertiert);
    const int n = w.bit - 1;
    // Texts kept by number, so the status line writes them anew in a language switched to.
    MessageText text;
    int8_t soll = commandedPosition[static_cast<size_t>(turnout)];
    bool aufsichtLage = false;
    int8_t neueAufsichtLage = 0;
    if (n >= 0 && n <= 7) {
        if (mode == 1) {
            value = polaritaet ? (value & ~(1 << n)) : (value | (1 << n));
            soll = 1;
            aufsichtLage = true;
            neueAufsichtLage = 1;
            text = "-> " + messageText(216);
        } else if (mode == 0) {
            value = polaritaet ? (value | (1 << n)) : (value & ~(1 << n));
            soll = 0;
            aufsichtLage = true;
            neueAufsichtLage = 0;
            text = "-> " + messageText(217);
        } else if (mode == 2) {
            value ^= (1 << n);
            // The new bit read with the polarity its evaluation uses ("Drehen" included), so
            // that the shown position set below is the one the bit gives.
            soll = static_cast<int8_t>(((value >> n) & 1) ^ polaritaet);
            text = "-> " + messageText(soll ? 216 : 217);
        }
    }
    removeBusWrites(w.bus, address);
    int8_t& befohlen = commandedPosition[static_cast<size_t>(turnout)];
    const int8_t vorher = befohlen;
    befohlen = soll;
    if (!writeBusLocally(w.bus, address, value, source, ObjektTypWeiche, AktuelleSequenz.load(),
                         AktuelleAktion.load())) {
        befohlen = vorher;  // the link was lost on the way: nothing is shown or logged as switched
        return 0;
    }
    if (WrmSchalter.load() && w.rmAdresse > 0 && WeicheRMAus == 0) {
        auto e = watchEntry(turnout);
        if (e == WeicheUeberwachungListe.end())
            e = WeicheUeberwachungListe.insert(WeicheUeberwachungListe.end(), TurnoutWatchEntry{});
        w.schaltEintrag = 0;
        e->weiche = static_cast<int16_t>(turnout);
        const int seconds = w.antriebsArt == 1 ? WeicheZeitMotor : WeicheZeitSpule;
        e->faellig = plat::DueTime::after(static_cast<uint64_t>(std::max(0, seconds)) * 1000);
        if (aufsichtLage) e->lage = neueAufsichtLage;
    }
    value = busValueInProgress(w.bus, address);
    if (w.lage != soll && w.zellenAnzahl > 0) {
        if (w.rmAdresse > 0) {
            WeichenZeichnenEinzelnPr(turnout, 1, 0, 1);
        } else {
            w.lage = soll;
            WeichenZeichnenEinzelnPr(turnout, 1, 1, 1);
        }
    }
    if (traceSwitch.load()) {
        std::string prefix;
        switch (source) {
            case 2:
                prefix = "FP   ";
                break;
            case 3:
                prefix = "FS   ";
                break;
            case 12:
                prefix = "Pa   ";
                break;
            case 16:
                prefix = "Ar   ";
                break;
            case 17:
                prefix = "Ag   ";
                break;
            default:
                break;
        }
        rxTrace.writeLine(plat::zeroPad(plat::msCounterRead(), 8) + " - " + plat::formatDate("%hh:%ii:%ss") +
                          "  Weiche " + std::to_string(turnout) + ", Adr: " + plat::threeDigits(address) +
                          ", Bit: " + std::to_string(w.bit) + ": " +
                          plat::binary8(static_cast<unsigned>(value)) + "   " + prefix + text.str());
    }
    if (turnoutInCapacity(w.gekoppelteWeiche)) {
        int8_t& kp = pairSwitching[static_cast<size_t>(w.gekoppelteWeiche)];
        if (kp != 0)
            kp = 0;
        else
            pairSwitching[static_cast<size_t>(turnout)] = 1;
    }
    WeicheProtokollPr(turnout, text);
    return 0;
}

int WeicheProtokollPr(int turnout, const MessageText& text) {
    if (!turnoutInCapacity(turnout)) return 0;
    const WeicheDaten& w = WeicheTabelle[static_cast<size_t>(turnout)];
    MessageText t(text);
    if (t.empty()) {
        // The commanded position is the position itself (polarity already applied when it was
        // set), so its text is not swapped again for an inverted turnout.
        const bool ab = commandedPosition[static_cast<size_t>(turnout)] == 1;
        t = "-> " + messageText(ab ? 216 : 217);
    }
    const int port = portOfBus(w.bus);
    MessageText line = messageText(218) + " " + plat::threeDigits(turnout);
    if (!w.name.empty()) line += "/" + w.name;
    line += ", " + messageText(219) + " " + std::to_string(w.bus) + " (Com " + std::to_string(port) + "), " +
            messageText(211) + " " + plat::threeDigits(w.adresse) + ", " + messageText(212) + " " +
            std::to_string(w.bit) + "  " + t;
    if (!w.anforderndeLok.empty()) line += "  (" + w.anforderndeLok + ")";
    ProtokollMeldungPr(line);
    return 0;
}

void WeichenLokTextLoeschenPr(int block, const std::string& loco) {
    if (!blockInCapacity(block) || loco.empty()) return;
    // The first cell is 1-based, each link to the next cell 0-based with 0 ending the chain.
    int idx = BlockTabelle[static_cast<size_t>(block)].ersteWeichenZelle - 1;
    for (int guard = 0; idx >= 0 && idx < static_cast<int>(WeicheZellenListe.size()) && guard < 100000;
         ++guard) {
        const TurnoutCell& z = WeicheZellenListe[static_cast<size_t>(idx)];
        if (turnoutInCapacity(z.weiche) &&
            WeicheTabelle[static_cast<size_t>(z.weiche)].anforderndeLok == loco)
            WeicheTabelle[static_cast<size_t>(z.weiche)].anforderndeLok.clear();
        idx = z.naechste > 0 ? z.naechste : -1;
    }
}

void SignalLokTextLoeschenPr(int block, const std::string& loco) {
    if (!blockInCapacity(block) || loco.empty()) return;
    const int s = BlockTabelle[static_cast<size_t>(block)].signal;
    if (signalInCapacity(s) && SignalTabelle[static_cast<size_t>(s)].anforderndeLok == loco)
        SignalTabelle[static_cast<size_t>(s)].anforderndeLok.clear();
}
