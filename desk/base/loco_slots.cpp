// Slot requests for a KCU on one of the desk's ports. The desk opens no port for operation, so
// outside the tests the KCU never runs: requests made during the start wait in
// ReglerNachholListe, and a format the command station cannot drive is reported.
#include "desk/base/loco_slots.h"

#include <algorithm>
#include <mutex>

#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "layout/operation_state.h"
#include "layout/services.h"

std::deque<KcuAuftragDaten> KcuAuftragListe;
plat::RecursiveLock KcuAuftragMutex;
std::deque<SlotAnforderungDaten> SlotAnforderungListe;
plat::RecursiveLock SlotAnforderungMutex;
// While this is neither 322 nor 418, KcuSlotAnfordernPr puts nothing into either list.
int32_t KcuAntwortFormat = 0;
uint8_t KcuPort = 0;

namespace {

struct AddressBytes {
    int32_t sent = 0;
    uint8_t high = 0, low = 0;
};

bool oneOf(int s, std::initializer_list<int> values) {
    return std::find(values.begin(), values.end(), s) != values.end();
}

// The formats the command station's system format s drives, the address ranges and the two
// address bytes of the log-in frame. False when the request does not fit.
bool formAddress(int address, int format, int s, AddressBytes& out) {
    if (address < 0) return false;
    if (format == 1) {
        if (!oneOf(s, {2, 4, 5, 11}) || address > 9999) return false;
        // The result is aa * 512 + bb * 4 split into two bytes; the bit of bb * 4 that no longer
        // fits the low byte moves into the high one. Address 1299 gives aa 12 and bb 99, so high
        // is 24 + 1 = 25 and low is 396 - 256 = 140.
        const int aa = address / 100, bb = address % 100;  // the address written as "AABB"
        out.sent = address;
        out.high = static_cast<uint8_t>(aa * 2 + ((bb / 64) & 1));
        out.low = static_cast<uint8_t>(bb * 4);
        return true;
    }
    // The limit is exclusive and starts at 0, so a format and system format that match none of the
    // lines below are refused for every address.
    int limit = 0;
    if (format >= 2 && format <= 4 && oneOf(s, {4, 6, 11})) limit = 128;
    if ((format == 5 || format == 6 || format == 9) && oneOf(s, {4, 6, 11})) limit = 10000;
    if ((format == 7 || format == 8) && oneOf(s, {5, 7, 11})) limit = 256;
    if (address >= limit) return false;
    // Address 300 in format 5 is sent as 1200, which splits into high 4 and low 176. The largest,
    // 9999, gives 39996 and still fits two bytes.
    out.sent = address * 4;
    out.high = static_cast<uint8_t>(out.sent / 256);
    out.low = static_cast<uint8_t>(out.sent & 255);
    return true;
}

// Only requests made for a sequence (controller 255) can be pending here. The range check comes
// first because the number is then used as an index into SequenzTabelle; sequence 0 counts as
// none.
bool slotPending(int controller, int sequence) {
    if (controller != 255 || sequence < 1 || sequence >= static_cast<int>(SequenzTabelle.size()))
        return false;
    return SequenzTabelle[static_cast<size_t>(sequence)].slotAusstehend != 0;
}

}  // namespace

int KcuProtokollCodePr(int decoderFormat) {
    // Entry 0 only fills the place below format 1. Formats 2 and 3 share code 1, and 7 and 8 share
    // code 2, so the code cannot be turned back into a format; the requests carry both.
    static const int codes[] = {0, 4, 1, 1, 5, 3, 7, 2, 2};
    return decoderFormat >= 1 && decoderFormat <= 8 ? codes[decoderFormat] : 0;
}

// The checks run in a fixed order: port running, address and format fit, status block length
// known, sequence not already waiting. The first that fails ends the call with 255. The further1
// to further5 values travel only with a request that goes into SlotAnforderungListe.
int KcuSlotAnfordernPr(int address, int decoderFormat, int controller, const std::string& locoName,
                       int sequence, int32_t further1, int32_t further2, int32_t further3, uint8_t further4,
                       int16_t further5) {
    // The low four bits of this bus value are the system format that formAddress tests; a value of
    // 27, for example, gives 11.
    const int s = busByte(0, 110) & 15;
    if (PortTabelle[KcuPort].zustand != PortZustandLaeuft) {
        // One entry per controller: a later request for the same controller is not noted, so the
        // first loco stays. The caller gets 255 whether or not the request was noted.
        if (StartPhase.load() != 0 &&
            std::none_of(ReglerNachholListe.begin(), ReglerNachholListe.end(),
                         [&](const ControllerCatchUpEntry& e) { return e.regler == controller; })) {
            ControllerCatchUpEntry e;
            e.lokAdresse = static_cast<int16_t>(address);
            e.format = static_cast<uint8_t>(decoderFormat);
            e.regler = static_cast<uint8_t>(controller);
            e.lokName = locoName;
            ReglerNachholListe.push_back(e);
        }
        return 255;
    }
    AddressBytes bytes;
    if (!formAddress(address, decoderFormat, s, bytes)) {
        MultiTractionReport m;
        // In this report `outcome` carries the controller number.
        m.outcome = static_cast<uint8_t>(controller);
        m.systemFormat = static_cast<uint8_t>(s);
        m.decoderSystem = static_cast<uint8_t>(decoderFormat);
        if (controller == 255) m.detail = static_cast<int16_t>(sequence);
        // Multiple-traction sets are numbered from 200 or from 210: both 203 and 213 give set 3.
        // For an ordinary controller detail stays 0.
        if (controller > 199 && controller != 255)
            m.detail = static_cast<int16_t>(controller >= 210 ? controller - 210 : controller - 200);
        DoppeltraktionMeldungListe.push_back(m);
        // Posted after the entry is in the list, so that the handler finds it there.
        postMainWindowMessage(FensterMeldungDoppeltraktion, 0);
        return 255;
    }
    if (KcuAntwortFormat != 322 && KcuAntwortFormat != 418) return 255;
    // The flag is only read here; queuing a request does not set it.
    if (slotPending(controller, sequence)) return 255;
    // A length of 322 sends the log-in straight to the command list; 418 goes on below to the list
    // of waiting requests.
    if (KcuAntwortFormat == 322) {
        KcuAuftragDaten k;
        k.art = KcuArtAnmelden;
        k.adresse = bytes.sent;
        k.adresseUebergeben = static_cast<int16_t>(address);
        k.adresseHoch = bytes.high;
        k.adresseNieder = bytes.low;
        k.format = static_cast<uint8_t>(decoderFormat);
        k.protokoll = static_cast<uint8_t>(KcuProtokollCodePr(decoderFormat));
        k.wert = 0;
        k.antwort = 2;
        k.regler = static_cast<uint8_t>(controller);
        k.sequenz = sequence;
        k.lokName = locoName;
        // The record is complete before the lock is taken, so the lock covers only the append.
        std::lock_guard<plat::RecursiveLock> l(KcuAuftragMutex);
        KcuAuftragListe.push_back(k);
        return 16;
    }
    // gesendet, art, wert and antwort keep their defaults, which already describe a log-in not yet
    // handed on.
    SlotAnforderungDaten r;
    r.adresse = bytes.sent;
    r.adresseUebergeben = static_cast<int16_t>(address);
    r.adresseHoch = bytes.high;
    r.adresseNieder = bytes.low;
    r.format = static_cast<uint8_t>(decoderFormat);
    r.protokoll = static_cast<uint8_t>(KcuProtokollCodePr(decoderFormat));
    r.regler = static_cast<uint8_t>(controller);
    r.sequenz = sequence;
    r.lokName = locoName;
    r.weiter1 = further1;
    r.weiter2 = further2;
    r.weiter3 = further3;
    r.weiter4 = further4;
    r.weiter5 = further5;
    std::lock_guard<plat::RecursiveLock> l(SlotAnforderungMutex);
    SlotAnforderungListe.push_back(r);
    return 32;
}
