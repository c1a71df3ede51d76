// The wire format of the link to the layout server: fixed 1024-byte messages (`ServerPaket`)
// and the line form of a file transfer (`ServerZeile`). Every byte position of every message
// is defined here and nowhere else; senders and receivers go through these encoders and
// decoders. Texts are UTF-8 inside the program and cp1252 on the wire.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// The message frame
// ---------------------------------------------------------------------------------------------

constexpr int ServerPaketGroesse = 1024;

struct ServerPaket {
    std::array<uint8_t, ServerPaketGroesse> b{};

    uint8_t code() const { return b[0]; }
    void clear() { b.fill(0); }
    uint8_t u8(int pos) const { return b[static_cast<size_t>(pos)]; }
    void setU8(int pos, int v) { b[static_cast<size_t>(pos)] = static_cast<uint8_t>(v); }
    // Signed little-endian fields.
    int16_t i16(int pos) const;
    void setI16(int pos, int v);
    int32_t i32(int pos) const;
    void setI32(int pos, int64_t v);
    const char* data() const { return reinterpret_cast<const char*>(b.data()); }
    char* data() { return reinterpret_cast<char*>(b.data()); }
    std::string bytes() const { return std::string(data(), ServerPaketGroesse); }

    // Takes exactly one whole message; anything shorter or longer is refused.
    static bool fromBytes(const void* data, size_t size, ServerPaket& out);
};
static_assert(sizeof(ServerPaket) == ServerPaketGroesse, "a server message is 1024 bytes");

// ---------------------------------------------------------------------------------------------
// Codes (byte 0)
// ---------------------------------------------------------------------------------------------

namespace code {
constexpr uint8_t Y = 89;          // "Y" + ASCII digit in byte 1
constexpr uint8_t BusDaten0 = 20;  // 20 + bus (0..8)
constexpr uint8_t BusDaten8 = 28;
constexpr uint8_t Status = 19;
constexpr uint8_t Fahrplan = 'A';
constexpr uint8_t Block = 'B';
constexpr uint8_t Sequenz = 'C';
constexpr uint8_t Datei = 'D';
constexpr uint8_t BlockZustaende = 'E';
constexpr uint8_t Fahrstrasse = 'F';
constexpr uint8_t Gleisplan = 'G';
constexpr uint8_t Leer = 'H';
constexpr uint8_t Info = 'I';
constexpr uint8_t Signal = 'J';
constexpr uint8_t Led = 'L';
constexpr uint8_t LedZustaende = 'M';
constexpr uint8_t SignalAutomatik = 'S';
constexpr uint8_t Taster = 'T';
constexpr uint8_t TasterZustaende = 'U';
constexpr uint8_t Abgelehnt = 'X';
constexpr uint8_t Zentrale = 'Z';
constexpr uint8_t PortZustaende = 'c';
constexpr uint8_t Lebt = 'd';
constexpr uint8_t ComStatus = 'e';
constexpr uint8_t LokFahrstufe = 'f';
constexpr uint8_t Lok = 'r';
constexpr uint8_t Anzeige = 169;
constexpr uint8_t Signale = 172;
}  // namespace code

// Requests "Y" + digit.
namespace anfrage {
constexpr char Anmelden = '0';           // ServerPaketAnmelden
constexpr char AnmeldeAntwort = '1';     // answer to "Y0" and to "Y5"
constexpr char StellwerkQuittung = '2';  // ServerPaketStellwerkQuittung
constexpr char Bereit = '3';             // ServerPaketBereit
constexpr char FahrplanQuittung = '4';   // ServerPaketFahrplanQuittung
constexpr char BusAbbild = '5';          // ServerPaketBusAbbildAnfrage
constexpr char Status = '6';             // ServerPaketStatusAnfrage
constexpr char Block = '7';              // ServerPaketBlockAnfrage
constexpr char Taster = '8';             // ServerPaketTasterAnfrage
constexpr char FahrplanName = '9';       // ServerPaketFahrplanNameAnfrage
}  // namespace anfrage

// ---------------------------------------------------------------------------------------------
// Byte positions per message
// ---------------------------------------------------------------------------------------------

namespace lay {
// "Y0" log-in: host name counted at 2, text from 3, then a zero byte.
constexpr int AnmeldenLaenge = 2, AnmeldenName = 3;
// "Y1" log-in answer.
constexpr int AntwortNameLaenge = 2, AntwortDatum = 3, AntwortLokDbSaetze = 7, AntwortName = 11;
// "Y1" bus image answer: value of address a (0..111) of bus b at 2 + 112 b + a.
constexpr int BusAbbildStart = 2, BusAbbildAdressen = 112, BusAbbildBusse = 9;
static_assert(BusAbbildStart + BusAbbildAdressen * BusAbbildBusse <= ServerPaketGroesse, "bus image fits");
// "Y9" timetable name and any other "Y" text.
constexpr int YTextLaenge = 2, YText = 3;
// 19 status: track power, timetable running, signals follow blocks.
constexpr int StatusStrom = 1, StatusFahrplan = 2, StatusSignalAutomatik = 3;
// "E" block states: 50 entries of 12 bytes (state, zero-ended loco text in 11 bytes).
constexpr int BlockZustaendeStart = 1, BlockZustaendeEintraege = 3, BlockZustaendeEintrag = 12,
              BlockZustaendeAnzahl = 50, BlockZustaendeEnde = 2554;
static_assert(BlockZustaendeEintraege + BlockZustaendeEintrag * BlockZustaendeAnzahl <= ServerPaketGroesse,
              "block states fit");
// "U" / "M" push-button and LED states: 1000 state bytes.
constexpr int ZustaendeStart = 1, ZustaendeWerte = 3, ZustaendeAnzahl = 1000, TasterZustaendeEnde = 25554;
static_assert(ZustaendeWerte + ZustaendeAnzahl <= ServerPaketGroesse, "states fit");
// "c" port states: nine pairs (port, state) from byte 1.
constexpr int PortPaare = 1, PortAnzahl = 9;
// Bus data 20 + bus.
constexpr int BusAdresse = 1, BusWert = 2;
// General report form (ServerZustandMeldenPr): code, b1, b2, w3 (i16), w5 (i16).
constexpr int B1 = 1, B2 = 2, W3 = 3, W5 = 5;
// "B" block: block, sub-code / state, text length (i16 each), flag, text.
constexpr int BlockNummer = 1, BlockZustand = 3, BlockTextLaenge = 5, BlockFlag = 7, BlockText = 9;
constexpr int BlockTextMax = ServerPaketGroesse - BlockText;  // 1015
// "C" sequence: sequence, action.
constexpr int SequenzNummer = 1, SequenzAktion = 2;
// "D" file transfer.
constexpr int DateiSub = 1, DateiWert = 2, DateiAnkuendigung = 8, DateiStuecke = 3, DateiMarke = 2,
              DateiIndex = 3, DateiFertig = 3, DateiDatum = 4, DateiDaten = 10;
constexpr int DateiDatenLaenge = ServerPaketGroesse - DateiDaten;  // 1014 bytes of each record
// "F" route: activate in 1, route in 3-4.
constexpr int FsAktiv = 1, FsNummer = 3;
// "J" signal, "L" LED, "T" push button: state in 1, object in 3-4.
constexpr int ObjZustand = 1, ObjNummer = 3;
// "Z" track power and "S" signals-follow-blocks are read from byte 2.
constexpr int SchalterWert = 2;
// "d" keep-alive phase; "e" port number and state.
constexpr int LebtPhase = 1, ComPort = 1, ComZustand = 2;
// "f" loco speed step: sub-code, target step, SX address.
constexpr int FsSub = 1, FsZielstufe = 2, FsAdresse = 6;
// "r" loco: decoder system, kind (or SX address for system 0).
constexpr int LokSystem = 1, LokArt = 2;
// "r" slot assignment (system 1..6, kind 2).
constexpr int SlotLokIndex = 3, SlotRegler = 5, SlotNummer = 6, SlotClient = 7, SlotSpeed = 16, SlotF1 = 17,
              SlotF9 = 18, SlotLicht = 19;
// "r" slot state (kind 4) from the server; kind 5 status.
constexpr int SlotZSlot = 3, SlotZRegler = 4, SlotZSpeed = 5, SlotZLicht = 6, SlotZF1 = 7, SlotZF9 = 9,
              ZentraleStatusByte = 8;
// 169 display text.
constexpr int AnzeigeNummer = 1, AnzeigeLaenge = 3, AnzeigeText = 5;
constexpr int AnzeigeTextMax = ServerPaketGroesse - AnzeigeText;  // 1019
// 172 signal aspects: count in 1-2, entry k: aspect at 2+3k, signal at 3+3k.
constexpr int SignaleAnzahl = 1, SignaleMax = 340;
static_assert(3 + 3 * (SignaleMax - 1) + 2 <= ServerPaketGroesse, "340 signal entries fit");
static_assert(3 + 3 * SignaleMax + 2 > ServerPaketGroesse, "341 would not");
}  // namespace lay

// ---------------------------------------------------------------------------------------------
// Messages the desk sends
// ---------------------------------------------------------------------------------------------

namespace proto {

// Every encoder starts from a cleared message, so no remains of earlier messages leave.
ServerPaket anmelden(const std::string& hostName);  // "Y0"
ServerPaket yAnfrage(char digit);                   // "Y2" .. "Y9"
// Bus data 20 + bus: address and value (the zero words 3-6 of a report come with the clear).
ServerPaket busDaten(int bus, int address, int value);
// The general report form of ServerZustandMeldenPr: code, b1, b2, w3, w5.
ServerPaket zustand(int code, int b1, int b2, int w3, int w5);
// "B": block loco text (sub-code 6 set, 7 clear); the text is cut to 1015 bytes.
ServerPaket block(int block, int subCode, const std::string& text, int flag);
// "D" request: kind 1 layout, 3 timetable, 5 locomotive database; value 1.
ServerPaket dateiAnfrage(int kind, int value);
// "D" 24 / 25 answers during the database transfer: the received message with bytes 0-1
// (and 2 for 24) replaced.
ServerPaket dateiBereit(const ServerPaket& received, bool memoryObtained);
ServerPaket dateiStueckErhalten(const ServerPaket& received);
// 169 display text with its zero byte; cut to 1018 bytes.
ServerPaket anzeige(int display, const std::string& text);
// "r" slot command (system 1): kind, slot, controller, then up to three value bytes at 5..7.
ServerPaket lokSlot(int kind, int slot, int controller, int v5, int v6 = 0, int v7 = 0);
// "r" SX1 loco byte from a ramp step: bytes 0-3 only.
ServerPaket lokSx1(int address, int sxByte);

// ---------------------------------------------------------------------------------------------
// Messages the desk receives
// ---------------------------------------------------------------------------------------------

bool istAnfrage(const ServerPaket& p, char digit);  // "Y" + digit

struct AnmeldeAntwort {
    std::string name;  // file name of the server's layout, without folder
    int32_t datum = 0;
    int lokDbSaetze = 0;  // record count modulo 256
};
bool anmeldeAntwort(const ServerPaket& p, AnmeldeAntwort& out);
// "Y1" bus image: values[bus * 112 + address].
bool busAbbild(const ServerPaket& p, std::array<uint8_t, 9 * 112>& values);
// "Y9" (and any "Y"): the counted text from byte 3, cut at the message's end.
bool yText(const ServerPaket& p, std::string& text);

struct BusWert {
    int bus = 0, adresse = 0, wert = 0;
};
bool busDatenLesen(const ServerPaket& p, BusWert& out);

struct BlockEintrag {
    int zustand = 0;
    std::string text;
};
struct BlockZustaende {
    int start = 0;
    std::array<BlockEintrag, 50> eintraege;
    bool ende() const { return start > lay::BlockZustaendeEnde; }
};
bool blockZustaende(const ServerPaket& p, BlockZustaende& out);

// "U" / "M": start index and 1000 states.
bool zustaende(const ServerPaket& p, uint8_t expectedCode, int& start, const uint8_t*& states);

struct BlockMeldung {
    int block = 0, zustand = 0, flag = 0;
    std::string text;
};
bool blockMeldung(const ServerPaket& p, BlockMeldung& out);

// "D" 11 / 13: the second "!"-field of the zero-ended text from byte 8.
std::string dateiAnkuendigungName(const ServerPaket& p);

struct AnzeigeText {
    int anzeige = 0;
    std::string text;
};
bool anzeigeText(const ServerPaket& p, AnzeigeText& out);

struct SignalAspekt {
    int signal = 0, aspekt = 0;
};
// 172: up to 340 entries.
bool signale(const ServerPaket& p, std::vector<SignalAspekt>& out);

// Object number in bytes 3-4 and state in byte 1 ("F", "J", "L", "T").
inline int objektNummer(const ServerPaket& p) {
    return p.i16(lay::ObjNummer);
}

// True for every code the desk knows to receive (0 and "H" included: they are ignored).
bool codeVomServerBekannt(uint8_t c);

// The two log texts of a received message: bytes 1-3 and 4-6 as characters.
std::string objNr(const ServerPaket& p);
std::string objDo(const ServerPaket& p);

}  // namespace proto

// ---------------------------------------------------------------------------------------------
// File lines (`ServerZeile`)
// ---------------------------------------------------------------------------------------------

namespace zeile {

// A line of a text file framed as "<length>!<line>!" in cp1252 (the length counts the two
// "!"). Refused (false) when the line holds "!" or does not fit into 1024 bytes with its frame.
bool kodieren(const std::string& line, std::string& out);
// Bytes as received (at most 1024): the text up to the first zero byte, as UTF-8.
std::string text(const char* data, size_t size);
// The n-th "!"-separated field (1-based); empty when there is none.
std::string feld(const std::string& text, int n);
// A received line: its second field.
inline std::string lesen(const char* data, size_t size) {
    return feld(text(data, size), 2);
}

// End lines. `route` empty gives the "! !" form, which goes out without a length prefix.
std::string stellwerkEnde(int64_t created, int64_t modified, const std::string& route);
std::string fahrstrassenEnde(int64_t created, int64_t modified);
std::string fahrplanEnde(int64_t created, int64_t modified);

}  // namespace zeile
