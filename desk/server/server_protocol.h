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

constexpr int kServerPaketSize = 1024;

struct ServerPaket {
    std::array<uint8_t, kServerPaketSize> b{};

    uint8_t code() const { return b[0]; }
    void clear() { b.fill(0); }
    // Raw access by position; the positions are those of `lay` below, and only the encoders
    // and decoders of this file use them.
    uint8_t u8(int pos) const { return b[static_cast<size_t>(pos)]; }
    void setU8(int pos, int v) { b[static_cast<size_t>(pos)] = static_cast<uint8_t>(v); }
    // Signed little-endian fields.
    int16_t i16(int pos) const;
    void setI16(int pos, int v);
    int32_t i32(int pos) const;
    void setI32(int pos, int64_t v);
    const char* data() const { return reinterpret_cast<const char*>(b.data()); }
    char* data() { return reinterpret_cast<char*>(b.data()); }
    std::string bytes() const { return std::string(data(), kServerPaketSize); }

    // Takes exactly one whole message; anything shorter or longer is refused.
    static bool fromBytes(const void* data, size_t size, ServerPaket& out);
};
static_assert(sizeof(ServerPaket) == kServerPaketSize, "a server message is 1024 bytes");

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
constexpr uint8_t Ignored = 'H';  // carries nothing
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
namespace request {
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
}  // namespace request

// Sub-codes of "D" (byte 1).
namespace fileSub {
constexpr int LayoutRequest = 1, TimetableRequest = 3, LocoDbRequest = 5;  // desk -> server
constexpr int LayoutAvailable = 11, TimetableAvailable = 13;               // announcements
constexpr int LocoDbFollows = 14, LocoDbPiece = 15;                        // database transfer
constexpr int Ready = 24, PieceReceived = 25;                              // the desk's answers
constexpr int EndMarker = 255;  // byte 2 of a 15 that ends the transfer instead of a piece
}  // namespace fileSub

// Kinds of "r" (byte 2) for the decoder systems 1..6; system 0 carries an SX address there.
namespace locoKind {
constexpr int SlotLogIn = 1, SlotAssigned = 2, SlotRelease = 3, SlotState = 4, Status = 5, Light = 6,
              Reverse = 7, FunctionsF1 = 8, FunctionsF9 = 9, Sx1OnController = 10;
}  // namespace locoKind

// ---------------------------------------------------------------------------------------------
// Byte positions per message (named after the message they belong to)
// ---------------------------------------------------------------------------------------------

namespace lay {
constexpr int Code = 0;

// "Y" + digit: the ASCII digit.
namespace Y {
constexpr int Digit = 1;
}
// "Y0" log-in: the host name counted at 2, its bytes from 3, then a zero byte.
namespace Anmelden {
constexpr int NameLength = 2, Name = 3;
}
// "Y1" answer to the log-in: the server's layout file (name without folder, date) and the
// record count of its locomotive database modulo 256.
namespace AnmeldeAntwort {
constexpr int NameLength = 2, Date = 3, LocoDbRecords = 7, Name = 11;
}
// "Y1" answer to "Y5": value of address a of bus b at Start + Addresses * b + a.
namespace BusAbbild {
constexpr int Start = 2, Addresses = 112, Buses = 9;
static_assert(Start + Addresses * Buses <= kServerPaketSize, "bus image fits");
}  // namespace BusAbbild
// "Y9" timetable name, and the text of any other "Y" message.
namespace YText {
constexpr int Length = 2, Text = 3;
}
// 19, answer to "Y6": the three operating switches (toolbar buttons 5, 7 and 18).
namespace Status {
constexpr int TrackPower = 1, TimetableRunning = 2, SignalsFollowBlocks = 3;
}
// "E", answers to "Y7": from Entries, EntryCount entries of EntrySize bytes for the blocks
// start + 1 ..: the BlockZustand byte, then the block's loco text zero-ended in the rest. A
// start above LastStart ends the answer.
namespace BlockZustaende {
constexpr int Start = 1, Entries = 3, EntrySize = 12, EntryCount = 50, LastStart = 2554;
static_assert(Entries + EntrySize * EntryCount <= kServerPaketSize, "block states fit");
}  // namespace BlockZustaende
// "U", answers to "Y8": the states of Count push buttons from start. A start above
// LastStart ends this kind of answer.
namespace TasterZustaende {
constexpr int Start = 1, States = 3, Count = 1000, LastStart = 25554;
static_assert(States + Count <= kServerPaketSize, "states fit");
}  // namespace TasterZustaende
// "M", answers to "Y8": LED indicators in the same form.
namespace LedZustaende = TasterZustaende;
// "c", answer to "Y8": PairCount pairs from Pairs, pair k: port number at Pairs + 2k, its
// PortZustand right after.
namespace PortZustaende {
constexpr int Pairs = 1, PairCount = 9;
}
// 20 + bus, both directions.
namespace BusDaten {
constexpr int Address = 1, Value = 2;
}
// The general report form of ServerZustandMeldenPr: code, b1, b2, w3 (i16), w5 (i16). A
// report repeats the last one when its first Compared bytes are equal: w5 takes no part, so a
// report that differs only there waits for a message from the server.
namespace Report {
constexpr int B1 = 1, B2 = 2, W3 = 3, W5 = 5, Compared = 5;
}  // namespace Report
// "A", both directions: take-over flag and timetable running.
namespace Fahrplan {
constexpr int TakeOver = 1, Running = 2;
}
// "B", both directions: block, state (sub-code 6 set / 7 clear when sent, BlockZustand
// when received), text length (i16 each), flag, text.
namespace Block {
constexpr int Number = 1, State = 3, TextLength = 5, Flag = 7, Text = 9;
constexpr int TextMax = kServerPaketSize - Text;  // 1015
}  // namespace Block
// "C": sequence and the number of the action now running.
namespace Sequenz {
constexpr int Sequence = 1, Action = 2;
}
// "D": sub-code at 1 (fileSub). Requests: value at 2. "Ready" answer (24): memory obtained at
// 2. Announcements (11, 13): zero-ended "!"-fields from AnnouncedText. Database follows (14):
// piece count at 3. Database piece (15): marker at 2 (EndMarker ends the transfer), then for
// a piece its index at 3 and the first DataLength bytes of the RecordSize-byte record from
// Data; for the end the complete flag at 3 and the database file's date (i32) at 4.
namespace Datei {
constexpr int Sub = 1, RequestValue = 2, Memory = 2, AnnouncedText = 8, Pieces = 3, Marker = 2, Index = 3,
              Complete = 3, Date = 4, Data = 10;
constexpr int DataLength = kServerPaketSize - Data;  // 1014 bytes of each record
constexpr int RecordSize = 1024;                     // a record of the locomotive database
}  // namespace Datei
// "F", "J", "L", "T", both directions: the object's state (route requested, aspect, LED
// state, push-button state) at 1, the object's number (i16) at 3-4.
namespace Object {
constexpr int State = 1, Number = 3;
}
// "S", "Z" from the server: the switch (signals follow blocks, track power) at 2.
namespace Switch {
constexpr int Value = 2;
}
// "d": keep-alive phase.
namespace Lebt {
constexpr int Phase = 1;
}
// "e": the server's serial port number and its PortZustand.
namespace ComStatus {
constexpr int Port = 1, PortZustand = 2;
}
// "f": sub-code, target speed step, SX address (sub-code 0).
namespace LokFahrstufe {
constexpr int Sub = 1, TargetStep = 2, Address = 6;
}
// "r": decoder system at 1, kind (locoKind) at 2.
namespace Lok {
constexpr int System = 1, Kind = 2;
// System 0 (SX1): the SX address takes the kind's byte; SX byte (i16) and function byte (i16).
constexpr int SxAddress = 2, SxByte = 3, SxFunctions = 5;
// Slot commands to the server (system 1): slot, controller, then up to three values.
constexpr int CommandSlot = 3, CommandController = 4, CommandValues = 5, CommandValueCount = 3;
// Slot assigned (kind 2) from the server.
constexpr int AssignedLocoIndex = 3, AssignedController = 5, AssignedSlot = 6, AssignedClient = 7,
              AssignedSpeed = 16, AssignedF1 = 17, AssignedF9 = 18, AssignedLight = 19;
// Slot state (kind 4) from the server.
constexpr int StateSlot = 3, StateController = 4, StateSpeed = 5, StateLight = 6, StateF1 = 7, StateF9 = 9;
// Status (kind 5) from the server: the command station's status byte.
constexpr int StatusByte = 8;
}  // namespace Lok
// 169, both directions: display, text length (i16 each), text (with a zero byte when sent).
namespace Anzeige {
constexpr int Number = 1, TextLength = 3, Text = 5;
constexpr int TextMax = kServerPaketSize - Text;  // 1019
}  // namespace Anzeige
// 172: count (i16) at 1-2; entry k from Entries + EntrySize * k: aspect, then signal (i16).
// The first entry's aspect is the count's high byte.
namespace Signale {
constexpr int Count = 1, Entries = 2, EntrySize = 3, Aspect = 0, Signal = 1, Max = 340;
static_assert(Entries + EntrySize * (Max - 1) + Signal + 2 <= kServerPaketSize, "340 entries fit");
static_assert(Entries + EntrySize * Max + Signal + 2 > kServerPaketSize, "341 would not");
}  // namespace Signale
// ObjNr and ObjDo, the two log texts of every received message.
namespace ObjText {
constexpr int ObjNr = 1, ObjDo = 4, Length = 3;
}
}  // namespace lay

// ---------------------------------------------------------------------------------------------
// Messages the desk sends
// ---------------------------------------------------------------------------------------------

namespace proto {

// Every encoder starts from a cleared message, so no remains of earlier messages leave.
ServerPaket logIn(const std::string& hostName);  // "Y0"
ServerPaket yRequest(char digit);                // "Y2" .. "Y9"
// Bus data 20 + bus: address and value (the zero words 3-6 of a report come with the clear).
ServerPaket busData(int bus, int address, int value);
// The general report form of ServerZustandMeldenPr: code, b1, b2, w3, w5.
ServerPaket report(int code, int b1, int b2, int w3, int w5);
// "B": block loco text (sub-code 6 set, 7 clear); the text is cut to 1015 bytes.
ServerPaket block(int block, int subCode, const std::string& text, int flag);
// "D" request: kind fileSub::LayoutRequest, TimetableRequest or LocoDbRequest; value 1.
ServerPaket fileRequest(int kind, int value);
// "D" 24 / 25 answers during the database transfer: the received message with bytes 0-1
// (and 2 for 24) replaced.
ServerPaket fileReady(const ServerPaket& received, bool memoryObtained);
ServerPaket filePieceReceived(const ServerPaket& received);
// 169 display text with its zero byte; cut to 1018 bytes.
ServerPaket displayText(int display, const std::string& text);
// "r" slot command (system 1): kind, slot, controller, then up to three value bytes at 5..7.
ServerPaket locoSlot(int kind, int slot, int controller, int v5, int v6 = 0, int v7 = 0);
// "r" SX1 loco byte from a ramp step: bytes 0-3 only.
ServerPaket locoSx1(int address, int sxByte);

// ---------------------------------------------------------------------------------------------
// Messages the desk receives. Each decoder refuses (false) a message of another code and
// leaves `out` as it was then; receivers read no byte position themselves.
// ---------------------------------------------------------------------------------------------

bool isRequest(const ServerPaket& p, char digit);  // "Y" + digit

struct LogInAnswer {
    std::string name;  // file name of the server's layout, without folder
    int32_t date = 0;
    int locoDbRecords = 0;  // record count modulo 256
};
bool logInAnswer(const ServerPaket& p, LogInAnswer& out);
// "Y1" bus image: values[bus * 112 + address].
using BusImage = std::array<uint8_t, lay::BusAbbild::Buses * lay::BusAbbild::Addresses>;
bool busImage(const ServerPaket& p, BusImage& values);
// "Y9" (and any "Y"): the counted text from byte 3, cut at the message's end.
bool yText(const ServerPaket& p, std::string& text);

// 19: states of toolbar buttons 5, 7 and 18 (1 down).
struct StatusAnswer {
    int trackPower = 0, timetableRunning = 0, signalsFollowBlocks = 0;
};
bool status(const ServerPaket& p, StatusAnswer& out);

struct BusValue {
    int bus = 0, address = 0, value = 0;
};
bool readBusData(const ServerPaket& p, BusValue& out);

struct BlockEntry {
    int state = 0;  // BlockZustand
    std::string text;
};
struct BlockStates {
    int start = 0;
    std::array<BlockEntry, lay::BlockZustaende::EntryCount> entries;
    bool isLast() const { return start > lay::BlockZustaende::LastStart; }
};
bool blockStates(const ServerPaket& p, BlockStates& out);

// "U" / "M": start index and 1000 states.
bool statesFrom(const ServerPaket& p, uint8_t expectedCode, int& start, const uint8_t*& states);

struct PortState {
    int port = 0, state = 0;  // state: PortZustand
};
using PortStates = std::array<PortState, lay::PortZustaende::PairCount>;
bool portStates(const ServerPaket& p, PortStates& out);

// "A": take-over flag (the receiver follows byte `running`) and timetable running.
struct TimetableSwitch {
    int takeOver = 0, running = 0;
};
bool timetableSwitch(const ServerPaket& p, TimetableSwitch& out);

struct SequenceReport {
    int sequence = 0, action = 0;  // both one unsigned byte
};
bool sequenceReport(const ServerPaket& p, SequenceReport& out);

struct BlockMessage {
    int block = 0, state = 0, flag = 0;  // state: BlockZustand
    std::string text;
};
bool blockMessage(const ServerPaket& p, BlockMessage& out);

// "D": the fields of whichever sub-code it carries (the others stay at their defaults).
struct FileMessage {
    int sub = 0;
    std::string name;  // 11, 13: the announced file
    int pieces = 0;    // 14
    // 15: either a piece (index, DataLength bytes at `data`, inside the message) or the end.
    bool end = false;
    int index = 0;
    const uint8_t* data = nullptr;
    bool complete = false;
    int32_t date = 0;
};
bool fileMessage(const ServerPaket& p, FileMessage& out);
// "D" 11 / 13: the second "!"-field of the zero-ended text from byte 8.
std::string announcedFileName(const ServerPaket& p);

// "F", "J", "L", "T": the object's number and the state byte.
struct ObjectState {
    int number = 0, state = 0;
};
bool objectState(const ServerPaket& p, ObjectState& out);
// "S", "Z": the switch's byte.
bool switchValue(const ServerPaket& p, int& value);
// "d": the keep-alive phase.
bool alive(const ServerPaket& p, int& phase);

// "e": the server's serial port and its PortZustand.
bool comStatus(const ServerPaket& p, PortState& out);

// "r": system and kind; for system 0 the SX address and byte, for kind 5 the command
// station's status byte.
struct LocoMessage {
    int system = 0, kind = 0;
    int sxAddress = 0, sxByte = 0;
    int statusByte = 0;
    // Kind 2 (slot assigned) and kind 4 (slot state): the bytes the slot shows.
    int locoIndex = 0, controller = 0, slot = 0;
    int32_t client = 0;
    int speed = 0, light = 0, f1 = 0, f9 = 0;
};
bool locoMessage(const ServerPaket& p, LocoMessage& out);

// "f": sub-code, target step and (sub-code 0) the SX address of the loco.
struct LocoTargetStep {
    int sub = 0, targetStep = 0, address = 0;
};
bool locoTargetStep(const ServerPaket& p, LocoTargetStep& out);

struct DisplayText {
    int display = 0;
    std::string text;
};
bool readDisplayText(const ServerPaket& p, DisplayText& out);

struct SignalAspect {
    int signal = 0, aspect = 0;
};
// 172: up to 340 entries.
bool signalAspects(const ServerPaket& p, std::vector<SignalAspect>& out);

// True for every code the desk knows to receive (0 and "H" included: they are ignored).
bool isKnownServerCode(uint8_t c);

// The two log texts of a received message: bytes 1-3 and 4-6 as characters.
std::string objNr(const ServerPaket& p);
std::string objDo(const ServerPaket& p);

}  // namespace proto

// ---------------------------------------------------------------------------------------------
// File lines (`ServerZeile`)
// ---------------------------------------------------------------------------------------------

namespace fileLine {

// A line of a text file framed as "<length>!<line>!" in cp1252 (the length counts the two
// "!"). Refused (false) when the line holds "!" or does not fit into 1024 bytes with its frame.
bool encode(const std::string& line, std::string& out);
// Bytes as received (at most 1024): the text up to the first zero byte, as UTF-8.
std::string text(const char* data, size_t size);
// The n-th "!"-separated field (1-based); empty when there is none.
std::string nthField(const std::string& text, int n);
// A received line: its second field.
inline std::string payload(const char* data, size_t size) {
    return nthField(text(data, size), 2);
}

// End lines. `route` empty gives the "! !" form, which goes out without a length prefix.
std::string layoutEndLine(int64_t created, int64_t modified, const std::string& route);
std::string routesEndLine(int64_t created, int64_t modified);
std::string timetableEndLine(int64_t created, int64_t modified);

}  // namespace fileLine
