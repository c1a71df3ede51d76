// The command station's loco slots on a KCU at one of the desk's ports: the slot request, the
// protocol codes, and the two lists through which requests and slot commands reach the
// interface exchange.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "platform/threads.h"

// A slot log-in request waiting for its turn.
struct SlotAnforderungDaten {
    uint8_t gesendet = 0;  // handed to KcuAuftragListe
    int32_t adresse = 0;   // as sent (formats 2..9: times 4)
    int16_t adresseUebergeben = 0;
    uint8_t adresseHoch = 0;
    uint8_t adresseNieder = 0;
    uint8_t format = 0;  // the loco's decoder system 1..9
    uint8_t protokoll = 0;
    uint8_t art = 1;  // 1 log-in
    uint8_t wert = 0;
    uint8_t antwort = 2;
    uint8_t regler = 0;  // 1..60, 200 + n / 210 + n a multiple-traction set, 255 a sequence
    int32_t sequenz = 0;
    std::string lokName;
    int32_t weiter1 = 0, weiter2 = 0, weiter3 = 0;
    uint8_t weiter4 = 0;
    int16_t weiter5 = 0;
};

// A command for the KCU.
enum KcuArt : uint8_t {
    KcuArtAnmelden = 1,
    KcuArtAbmelden = 2,
    KcuArtFahrstufe = 3,
    KcuArtRichtung = 4,
    KcuArtLicht = 5,
    KcuArtFunktionen1 = 6,
    KcuArtFunktionen2 = 7,
};
struct KcuAuftragDaten {
    int32_t adresse = 0;
    int16_t adresseUebergeben = 0;
    uint8_t adresseHoch = 0;
    uint8_t adresseNieder = 0;
    uint8_t protokoll = 0;
    uint8_t format = 0;  // decoder system
    uint8_t art = 0;     // a KcuArt
    uint8_t wert = 0;
    uint8_t antwort = 0;  // 2: a log-in expecting the slot
    uint8_t slot = 0;
    uint8_t regler = 0;
    int32_t sequenz = 0;
    std::string lokName;
    uint8_t folgeBefehl = 0;  // a log-in that gets the light command after its answer
    int64_t handregler = 0;   // the TCP handheld's connection the log-in was made for (0: none)
    int8_t bluetooth = 0;     // 1: made for the Bluetooth handheld
    int32_t client = 0;       // the remote client the log-in answers (0: none)
};

// Life: a new run; the interface exchange takes each command (no KCU port is ever open in the
// desk, so they wait there); a request leaves when its log-in is answered.
extern std::deque<KcuAuftragDaten> KcuAuftragListe;
extern plat::RecursiveLock KcuAuftragMutex;
extern std::deque<SlotAnforderungDaten> SlotAnforderungListe;
extern plat::RecursiveLock SlotAnforderungMutex;
// Length of the KCU's status block, 322 or 418; 0 while nothing set it (always in the desk).
extern int32_t KcuAntwortFormat;
// The port the KCU sits on (0: none, as always in the desk).
extern uint8_t KcuPort;

// 16: the request went into KcuAuftragListe, 32: into SlotAnforderungListe, 255: none made.
int KcuSlotAnfordernPr(int address, int decoderFormat, int controller, const std::string& locoName,
                       int sequence, int32_t further1 = 0, int32_t further2 = 0, int32_t further3 = 0,
                       uint8_t further4 = 0, int16_t further5 = 0);
// The KCU protocol code of a decoder format (0 for formats it does not know).
int KcuProtokollCodePr(int decoderFormat);
