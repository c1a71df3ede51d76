// The loco-name commands (group O): a sequence takes a new loco name and replaces it in its
// actions.
#include <chrono>
#include <thread>

#include "common/message_log.h"
#include "desk/base/desk_numbers.h"
#include "desk/engine/command_engine.h"
#include "desk/timetable/sequence_windows.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "layout/timetable_commands.h"
#include "platform/gui.h"
#include "platform/text.h"

int16_t LoknameWarteBlock = 0;

namespace {

constexpr int kLocoNameKey = 254;
constexpr int kActionsPerTurn = 20;

// The cursor counts the sequence's own actions (1 = its first, 0 = none): a reload of another
// sequence adds and removes elements before them without moving it, and a list rebuilt by a
// timetable reload never leaves it pointing at a freed element.
std::list<FahrplanAktionDaten>::iterator atOwnAction(int s, int cursor) {
    if (cursor < 1) return FahrplanAktionListe.end();
    int n = 0;
    for (auto it = FahrplanAktionListe.begin(); it != FahrplanAktionListe.end(); ++it)
        if (it->sequenz == s && ++n == cursor) return it;
    return FahrplanAktionListe.end();
}

// The cursor of `element` among the actions of sequence s (0 when it is not there).
int ownCursor(int s, const FahrplanAktionDaten* element) {
    int n = 0;
    for (const FahrplanAktionDaten& a : FahrplanAktionListe) {
        if (a.sequenz == s) ++n;
        if (&a == element) return a.sequenz == s ? n : 0;
    }
    return 0;
}

std::string where(int s) {
    return "Seq: " + plat::zeroPad(s, 2) + ",  Akt: " + plat::zeroPad(cmd::nextAction(), 4) + ", ";
}

// One turn of the renaming: at most 20 actions of the sequence from the cursor on.
void rename(int s, SequenzDaten& seq) {
    FahrplanAktionDaten* const saved = FahrplanAktuelleAktion;
    auto it = atOwnAction(s, seq.fortschritt[0]);
    bool ended = it == FahrplanAktionListe.end();
    for (int i = 0; i < kActionsPerTurn && !ended; ++i) {
        if (it->sequenz != s) {
            ended = true;
            break;
        }
        if (plat::trimSpaces(seq.lokName).empty()) {
            ProtokollMeldungPr("LokName-Kommando Akt:" + plat::zeroPad(cmd::nextAction(), 4) +
                               ". Keine Lok im Lok-Name Feld der Sequenz " + std::to_string(s) +
                               " vorhanden!");
            seq.warteZustand = LoknameFehler;
            FahrplanAktuelleAktion = saved;
            return;
        }
        if (it->parameterWert2 == seq.lokName) it->parameterWert2 = seq.getauschteLok;
        ++it;
        if (it == FahrplanAktionListe.end())
            ended = true;
        else
            seq.fortschritt[0] = seq.fortschritt[0] + 1;
    }
    if (ended) {
        AktionErledigt = 1;
        seq.warteZustand = LoknameRuht;
        seq.fortschritt[0] = 0;
        // Only this sequence's wait for the keyboard ends here. A sequence renamed from a
        // block, a display or a direct name never held the keyboard: clearing it for them would
        // drop another sequence's pending wait, and window 11 would never open or answer for it.
        if (LoknameTastaturSequenz.load() == s) LoknameTastaturSequenz = 0;
        seq.lokName = seq.getauschteLok;
    }
    FahrplanAktuelleAktion = saved;
}

void postLocoNameKey() {
    plat::Event e;
    e.kind = plat::EventKey;
    e.window = kHauptFenster;
    e.type = plat::WmKeyDown;
    e.wParam = kLocoNameKey;
    plat::postEvent(e);
    e.type = plat::WmKeyUp;
    plat::postEvent(e);
}

}  // namespace

int KommandoLoknamenPr(int kommando) {
    const int s = cmd::sequenz();
    if (s < 1 || static_cast<size_t>(s) >= SequenzTabelle.size()) return 0;
    SequenzDaten& seq = SequenzTabelle[static_cast<size_t>(s)];
    const int64_t p1 = cmd::num1();
    AktionErledigt = 0;
    switch (seq.warteZustand) {
        case LoknameUebernommen:
            if (LokSuchenPr(seq.getauschteLok, 0) == 1) {
                seq.fortschritt[0] = ownCursor(s, timetableAction(s, 1));
                seq.warteZustand = LoknameErsetzen;
            } else {
                ProtokollMeldungPr(where(s) + languageText(498) + " >" + seq.getauschteLok + "<  " +
                                   languageText(497) + "! ");
                seq.warteZustand = LoknameFehler;
            }
            return 0;
        case LoknameErsetzen:
            rename(s, seq);
            return 0;
        case LoknameRuht:
            break;
        default:  // waiting for the keyboard, or failed for good
            return 0;
    }
    seq.getauschteLok.clear();
    std::string status = "leer...";
    const std::string head = " " + where(s);
    switch (kommando) {
        case KommandoLoknameUeberBlock: {
            if (p1 < 1 || p1 > kMaxBlocks || !blockInCapacity(static_cast<int>(p1))) return 0;
            const BlockDaten& b = BlockTabelle[static_cast<size_t>(p1)];
            if (!b.angezeigteLok.empty()) {
                seq.getauschteLok = b.angezeigteLok;
                status = "DRM";
            } else if (!b.anforderndeLok.empty()) {
                seq.getauschteLok = b.anforderndeLok;
                status = "angefordert";
            } else if (!b.sequenzLok.empty()) {
                seq.getauschteLok = b.sequenzLok;
                status = "belegt";
            }
            const std::string line = head + "LoknameBlock >" + seq.getauschteLok + "<,  Block " +
                                     std::to_string(p1) + ",  " + status;
            if (!seq.getauschteLok.empty()) {
                ProtokollMeldungPr(line + ",  Status = 0, wird 10");
                seq.warteZustand = LoknameUebernommen;
                LoknameWarteBlock = 0;
            } else if (LoknameWarteBlock == 0) {
                LoknameWarteBlock = static_cast<int16_t>(p1);
                ProtokollMeldungPr(line + ",  warte auf Lokname!");
            }
            break;
        }
        case KommandoLoknameDirekt:
            seq.getauschteLok = cmd::p2();
            seq.warteZustand = LoknameUebernommen;
            ProtokollMeldungPr(head + "LoknameDirekt >" + cmd::p2() + "<");
            break;
        case KommandoLoknameUeberTastatur:
            if (LoknameTastaturSequenz.load() != 0) break;
            seq.warteZustand = LoknameWartetAufTastatur;
            LoknameTastaturSequenz = s;
            // The desk answers the key by opening window 11, where the name is chosen.
            postLocoNameKey();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            break;
        case KommandoLoknameUeberVAnzeige:
            if (p1 >= 1 && p1 <= kMaxDisplay && displayInCapacity(static_cast<int>(p1)) &&
                !VAnzeigeTabelle[static_cast<size_t>(p1)].zweiterText.empty())
                seq.getauschteLok = VAnzeigeTabelle[static_cast<size_t>(p1)].zweiterText;
            seq.warteZustand = LoknameUebernommen;
            break;
        default:
            break;
    }
    return 0;
}
