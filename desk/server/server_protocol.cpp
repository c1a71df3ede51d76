/*
 * Translates between the byte messages exchanged with the layout server and the desk's own values,
 * without sending, receiving or keeping any state. Every builder in proto sets a code, either on a
 * new message or on a copy of a received one, and fills fields at the offsets that lay names. The
 * readers that fill an output argument check the code first and, when it is not theirs, return
 * false and leave the output as it was. Text is cp1252 inside a message and UTF-8 in the strings
 * handed in and out. fileLine handles the other form, lines whose fields are separated by
 * exclamation marks.
 */
#include "desk/server/server_protocol.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"

// Low byte first: the bytes 0x2C, 0x01 give 0x012C = 300. The result is signed, so 0xFF, 0xFF
// gives -1. A position whose second byte would lie outside the message reads as 0, which a caller
// cannot tell from a stored 0.
int16_t ServerPaket::i16(int pos) const {
    if (pos < 0 || pos + 1 >= kServerPaketSize) return 0;
    return static_cast<int16_t>(static_cast<uint16_t>(b[pos]) | static_cast<uint16_t>(b[pos + 1]) << 8);
}

// Keeps only the low 16 bits of v, so -1 is stored as 0xFF, 0xFF and i16 reads it back as -1. A
// position that does not fit changes nothing.
void ServerPaket::setI16(int pos, int v) {
    if (pos < 0 || pos + 1 >= kServerPaketSize) return;
    const auto u = static_cast<uint16_t>(v);
    b[pos] = static_cast<uint8_t>(u & 0xFF);
    b[pos + 1] = static_cast<uint8_t>(u >> 8);
}

int32_t ServerPaket::i32(int pos) const {
    if (pos < 0 || pos + 3 >= kServerPaketSize) return 0;
    uint32_t u = 0;
    // Starts at the highest byte, since the lowest is stored first; each turn moves the bytes
    // gathered so far up by eight bits. The sum is unsigned so that a set top bit causes no signed
    // overflow.
    for (int i = 3; i >= 0; --i) u = (u << 8) | b[pos + i];
    return static_cast<int32_t>(u);
}

// Takes 64 bits but stores the low 32, lowest byte first; a value outside that range comes back
// from i32 changed.
void ServerPaket::setI32(int pos, int64_t v) {
    if (pos < 0 || pos + 3 >= kServerPaketSize) return;
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) {
        b[pos + i] = static_cast<uint8_t>(u & 0xFF);
        u >>= 8;
    }
}

// Accepts exactly one whole message; with null data or any other size, `out` keeps its old
// content.
bool ServerPaket::fromBytes(const void* data, size_t size, ServerPaket& out) {
    if (data == nullptr || size != static_cast<size_t>(kServerPaketSize)) return false;
    std::memcpy(out.b.data(), data, kServerPaketSize);
    return true;
}

namespace {

// Copies cp1252 bytes of `text` to `pos`, at most `max` bytes; returns the count written.
int putText(ServerPaket& p, int pos, const std::string& utf8, int max) {
    // The conversion comes first because `max` and the returned count are bytes of the message:
    // "ü" takes two bytes in UTF-8 but one here. With one byte per character, the cut below cannot
    // split a character. No ending zero is written, so a caller that needs one must leave room for
    // it.
    const std::string raw = plat::utf8ToCp1252(utf8);
    const int n = std::min<int>(static_cast<int>(raw.size()), std::min(max, kServerPaketSize - pos));
    if (n > 0) std::memcpy(p.b.data() + pos, raw.data(), static_cast<size_t>(n));
    return n;
}

// `n` bytes from `pos`, never past the end of the message.
std::string getText(const ServerPaket& p, int pos, int n) {
    // The length often comes out of the message itself, so it is cut to what the message holds
    // instead of being relied on.
    if (pos >= kServerPaketSize || n <= 0) return {};
    n = std::min(n, kServerPaketSize - pos);
    return plat::cp1252ToUtf8(std::string(p.data() + pos, static_cast<size_t>(n)));
}

// Zero-ended text from `pos`, at most `max` bytes.
std::string getZeroEnded(const ServerPaket& p, int pos, int max) {
    // The limit is cut before the search, so the loop stays inside the message even when no zero
    // byte follows; the text then runs up to the limit.
    max = std::min(max, kServerPaketSize - pos);
    int n = 0;
    while (n < max && p.b[pos + n] != 0) ++n;
    return getText(p, pos, n);
}

ServerPaket withCode(int c) {
    ServerPaket p;
    p.setU8(lay::Code, c);
    return p;
}

// Whether the message's code is one of `codes`.
template <size_t N>
bool hasCode(const ServerPaket& p, const uint8_t (&codes)[N]) {
    for (uint8_t c : codes)
        if (p.code() == c) return true;
    return false;
}

}  // namespace

namespace proto {

ServerPaket logIn(const std::string& hostName) {
    ServerPaket p = withCode(code::Y);
    p.setU8(lay::Y::Digit, request::Anmelden);
    // The name, its zero byte and the count byte must fit; names are far shorter in practice.
    const int n = putText(p, lay::Anmelden::Name, hostName, 255);
    p.setU8(lay::Anmelden::NameLength, n);
    return p;  // the byte after the name is already zero
}

ServerPaket yRequest(char digit) {
    ServerPaket p = withCode(code::Y);
    p.setU8(lay::Y::Digit, static_cast<uint8_t>(digit));
    return p;
}

// The bus is carried in the code itself: bus 3 is sent as BusDaten0 + 3, and readBusData subtracts
// it again. The bus is not checked here; readBusData knows 0 to 8, and a higher number would
// become some other code.
ServerPaket busData(int bus, int address, int value) {
    ServerPaket p = withCode(code::BusDaten0 + bus);
    p.setU8(lay::BusDaten::Address, address);
    p.setU8(lay::BusDaten::Value, value);
    return p;
}

// The common form of the desk's reports: b1 and b2 take one byte each, w3 and w5 take 16 bits
// each, low byte first.
ServerPaket report(int c, int b1, int b2, int w3, int w5) {
    ServerPaket p = withCode(c);
    p.setU8(lay::Report::B1, b1);
    p.setU8(lay::Report::B2, b2);
    p.setI16(lay::Report::W3, w3);
    p.setI16(lay::Report::W5, w5);
    return p;
}

ServerPaket block(int blockNr, int subCode, const std::string& text, int flag) {
    ServerPaket p = withCode(code::Block);
    p.setI16(lay::Block::Number, blockNr);
    // Passing through int8_t keeps the sign: a sub-code handed over as 255 becomes -1 and fills
    // both bytes with 0xFF, which blockMessage reads back as -1.
    p.setI16(lay::Block::State, static_cast<int8_t>(subCode));
    p.setU8(lay::Block::Flag, flag);
    const int n = putText(p, lay::Block::Text, text, lay::Block::TextMax);
    // The length stored is the count of bytes written after conversion and cutting, not the length
    // of `text`, so the reader takes exactly what is there.
    p.setI16(lay::Block::TextLength, n);
    return p;
}

ServerPaket fileRequest(int kind, int value) {
    ServerPaket p = withCode(code::Datei);
    p.setU8(lay::Datei::Sub, kind);
    p.setU8(lay::Datei::RequestValue, value);
    return p;
}

// Answers with a copy of the received message, so the bytes not set here go back as they came. The
// last field says whether memory for the announced data was obtained.
ServerPaket fileReady(const ServerPaket& received, bool memoryObtained) {
    ServerPaket p = received;
    p.setU8(lay::Code, code::Datei);
    p.setU8(lay::Datei::Sub, fileSub::Ready);
    p.setU8(lay::Datei::Memory, memoryObtained ? 1 : 0);
    return p;
}

// Acknowledges a piece with a copy of the message that brought it; only the code and the sub-code
// are replaced, so the rest of the piece's bytes travel back too.
ServerPaket filePieceReceived(const ServerPaket& received) {
    ServerPaket p = received;
    p.setU8(lay::Code, code::Datei);
    p.setU8(lay::Datei::Sub, fileSub::PieceReceived);
    return p;
}

ServerPaket displayText(int display, const std::string& text) {
    ServerPaket p = withCode(code::Anzeige);
    p.setI16(lay::Anzeige::Number, display);
    const int n = putText(p, lay::Anzeige::Text, text, lay::Anzeige::TextMax - 1);  // room for the zero
    p.setI16(lay::Anzeige::TextLength, n);
    return p;
}

// The form for locos with a slot, marked by system 1; locoSx1 writes system 0 and uses other
// fields. The values v5, v6 and v7 go into consecutive bytes in that order.
ServerPaket locoSlot(int kind, int slot, int controller, int v5, int v6, int v7) {
    ServerPaket p = withCode(code::Lok);
    p.setU8(lay::Lok::System, 1);
    p.setU8(lay::Lok::Kind, kind);
    p.setU8(lay::Lok::CommandSlot, slot);
    p.setU8(lay::Lok::CommandController, controller);
    const int values[lay::Lok::CommandValueCount] = {v5, v6, v7};
    for (int i = 0; i < lay::Lok::CommandValueCount; ++i) p.setU8(lay::Lok::CommandValues + i, values[i]);
    return p;
}

ServerPaket locoSx1(int address, int sxByte) {
    ServerPaket p = withCode(code::Lok);
    p.setU8(lay::Lok::System, 0);
    p.setU8(lay::Lok::SxAddress, address);
    p.setU8(lay::Lok::SxByte, sxByte);
    return p;
}

bool isRequest(const ServerPaket& p, char digit) {
    return p.code() == code::Y && p.u8(lay::Y::Digit) == static_cast<uint8_t>(digit);
}

// The name's length is a byte of the message, and getText cuts it at the message's end. busImage
// reads the bus values out of this same answer, so one received message serves both.
bool logInAnswer(const ServerPaket& p, LogInAnswer& out) {
    if (!isRequest(p, request::AnmeldeAntwort)) return false;
    out.name = getText(p, lay::AnmeldeAntwort::Name, p.u8(lay::AnmeldeAntwort::NameLength));
    out.date = p.i32(lay::AnmeldeAntwort::Date);
    out.locoDbRecords = p.u8(lay::AnmeldeAntwort::LocoDbRecords);
    return true;
}

bool busImage(const ServerPaket& p, BusImage& values) {
    if (!isRequest(p, request::AnmeldeAntwort)) return false;
    std::memcpy(values.data(), p.b.data() + lay::BusAbbild::Start, values.size());
    return true;
}

// Checks the code but not the digit, so it accepts any "Y" message; the caller must know which
// request the text answers.
bool yText(const ServerPaket& p, std::string& text) {
    if (p.code() != code::Y) return false;
    text = getText(p, lay::YText::Text, p.u8(lay::YText::Length));
    return true;
}

bool status(const ServerPaket& p, StatusAnswer& out) {
    if (p.code() != code::Status) return false;
    out.trackPower = p.u8(lay::Status::TrackPower);
    out.timetableRunning = p.u8(lay::Status::TimetableRunning);
    out.signalsFollowBlocks = p.u8(lay::Status::SignalsFollowBlocks);
    return true;
}

// The codes of the nine buses follow one another, so the range check also guarantees a bus from 0
// to 8.
bool readBusData(const ServerPaket& p, BusValue& out) {
    if (p.code() < code::BusDaten0 || p.code() > code::BusDaten8) return false;
    out.bus = p.code() - code::BusDaten0;
    out.address = p.u8(lay::BusDaten::Address);
    out.value = p.u8(lay::BusDaten::Value);
    return true;
}

bool blockStates(const ServerPaket& p, BlockStates& out) {
    namespace L = lay::BlockZustaende;
    if (p.code() != code::BlockZustaende) return false;
    out.start = p.i16(L::Start);
    for (int i = 0; i < L::EntryCount; ++i) {
        // Entries have a fixed size: one state byte, then the text in the remaining EntrySize - 1
        // bytes. A text that fills them all has no zero byte and ends with its entry, so it never
        // runs into the next one.
        const int pos = L::Entries + L::EntrySize * i;
        out.entries[i].state = p.u8(pos);
        out.entries[i].text = getZeroEnded(p, pos + 1, L::EntrySize - 1);
    }
    return true;
}

// Reads the LED and the button states alike, with the offsets of TasterZustaende; the assertion
// stops the build if the states of the two should begin at different places. `states` points into
// `p` and is valid only as long as `p` lives unchanged.
bool statesFrom(const ServerPaket& p, uint8_t expectedCode, int& start, const uint8_t*& states) {
    static_assert(lay::LedZustaende::States == lay::TasterZustaende::States, "one form for both");
    if (p.code() != expectedCode) return false;
    start = p.i16(lay::TasterZustaende::Start);
    states = p.b.data() + lay::TasterZustaende::States;
    return true;
}

bool portStates(const ServerPaket& p, PortStates& out) {
    if (p.code() != code::PortZustaende) return false;
    for (int k = 0; k < lay::PortZustaende::PairCount; ++k) {
        const int pos = lay::PortZustaende::Pairs + 2 * k;
        out[static_cast<size_t>(k)] = {p.u8(pos), p.u8(pos + 1)};
    }
    return true;
}

bool sequenceReport(const ServerPaket& p, SequenceReport& out) {
    if (p.code() != code::Sequenz) return false;
    out.sequence = p.u8(lay::Sequenz::Sequence);
    out.action = p.u8(lay::Sequenz::Action);
    return true;
}

bool timetableSwitch(const ServerPaket& p, TimetableSwitch& out) {
    if (p.code() != code::Fahrplan) return false;
    out.takeOver = p.u8(lay::Fahrplan::TakeOver);
    out.running = p.u8(lay::Fahrplan::Running);
    return true;
}

bool blockMessage(const ServerPaket& p, BlockMessage& out) {
    if (p.code() != code::Block) return false;
    out.block = p.i16(lay::Block::Number);
    out.state = p.i16(lay::Block::State);
    out.flag = p.u8(lay::Block::Flag);
    // The length is a signed number from the message: a negative one gives an empty text, one that
    // is too large gives TextMax bytes.
    const int n = std::clamp<int>(p.i16(lay::Block::TextLength), 0, lay::Block::TextMax);
    out.text = getText(p, lay::Block::Text, n);
    return true;
}

bool fileMessage(const ServerPaket& p, FileMessage& out) {
    if (p.code() != code::Datei) return false;
    // Emptied first, because each sub-code fills only its own fields; the others then hold their
    // defaults and not those of an earlier message.
    out = FileMessage{};
    out.sub = p.u8(lay::Datei::Sub);
    switch (out.sub) {
        case fileSub::LayoutAvailable:
        case fileSub::TimetableAvailable:
            out.name = announcedFileName(p);
            break;
        case fileSub::LocoDbFollows:
            out.pieces = p.u8(lay::Datei::Pieces);
            break;
        case fileSub::LocoDbPiece:
            // A piece message has two forms. With the end marker it carries no data but says
            // whether the transfer was complete and gives the date; otherwise it carries an index
            // and data.
            out.end = p.u8(lay::Datei::Marker) == fileSub::EndMarker;
            if (out.end) {
                out.complete = p.u8(lay::Datei::Complete) != 0;
                out.date = p.i32(lay::Datei::Date);
            } else {
                out.index = p.u8(lay::Datei::Index);
                // Points into `p` without copying: the bytes must be used or copied before that
                // message is overwritten or goes away.
                out.data = p.b.data() + lay::Datei::Data;
            }
            break;
        // An unknown sub-code still counts as a file message: the result is true with only `sub`
        // set, and the caller decides what to do with it.
        default:
            break;
    }
    return true;
}

std::string announcedFileName(const ServerPaket& p) {
    // The name is the second field: "17!x.bws!" gives "x.bws". The limit passed is the whole
    // message size, which getZeroEnded shortens to what is left after the start. The name is
    // returned as the server sent it, with no check of its path.
    return fileLine::nthField(getZeroEnded(p, lay::Datei::AnnouncedText, kServerPaketSize), 2);
}

// Four codes share this form, and `out` does not say which one came; the caller tells them apart
// by the message's code.
bool objectState(const ServerPaket& p, ObjectState& out) {
    static const uint8_t codes[] = {code::Fahrstrasse, code::Signal, code::Led, code::Taster};
    if (!hasCode(p, codes)) return false;
    out.number = p.i16(lay::Object::Number);
    out.state = p.u8(lay::Object::State);
    return true;
}

bool switchValue(const ServerPaket& p, int& value) {
    static const uint8_t codes[] = {code::SignalAutomatik, code::Zentrale};
    if (!hasCode(p, codes)) return false;
    value = p.u8(lay::Switch::Value);
    return true;
}

bool alive(const ServerPaket& p, int& phase) {
    if (p.code() != code::Lebt) return false;
    phase = p.u8(lay::Lebt::Phase);
    return true;
}

bool comStatus(const ServerPaket& p, PortState& out) {
    if (p.code() != code::ComStatus) return false;
    out.port = p.u8(lay::ComStatus::Port);
    out.state = p.u8(lay::ComStatus::PortZustand);
    return true;
}

// The fields up to the status byte are read from every loco message, whatever its system; the
// caller must go by `system` and `kind` to know which of them count.
bool locoMessage(const ServerPaket& p, LocoMessage& out) {
    if (p.code() != code::Lok) return false;
    out.system = p.u8(lay::Lok::System);
    out.kind = p.u8(lay::Lok::Kind);
    out.sxAddress = p.u8(lay::Lok::SxAddress);
    out.sxByte = p.u8(lay::Lok::SxByte);
    out.statusByte = p.u8(lay::Lok::StatusByte);
    namespace L = lay::Lok;
    // The two slot forms keep the same facts at different offsets, so `kind` must be known first.
    // For any other kind the slot fields in `out` keep what they held before the call.
    if (out.kind == locoKind::SlotAssigned) {
        out.locoIndex = p.u8(L::AssignedLocoIndex);
        out.controller = p.u8(L::AssignedController);
        out.slot = p.u8(L::AssignedSlot);
        out.client = p.i32(L::AssignedClient);
        out.speed = p.u8(L::AssignedSpeed);
        out.f1 = p.u8(L::AssignedF1);
        out.f9 = p.u8(L::AssignedF9);
        out.light = p.u8(L::AssignedLight);
    } else if (out.kind == locoKind::SlotState) {
        out.slot = p.u8(L::StateSlot);
        out.controller = p.u8(L::StateController);
        out.speed = p.u8(L::StateSpeed);
        out.light = p.u8(L::StateLight);
        out.f1 = p.u8(L::StateF1);
        out.f9 = p.u8(L::StateF9);
    }
    return true;
}

bool locoTargetStep(const ServerPaket& p, LocoTargetStep& out) {
    if (p.code() != code::LokFahrstufe) return false;
    out.sub = p.u8(lay::LokFahrstufe::Sub);
    out.targetStep = p.u8(lay::LokFahrstufe::TargetStep);
    out.address = p.u8(lay::LokFahrstufe::Address);
    return true;
}

bool readDisplayText(const ServerPaket& p, DisplayText& out) {
    if (p.code() != code::Anzeige) return false;
    out.display = p.i16(lay::Anzeige::Number);
    const int n = std::clamp<int>(p.i16(lay::Anzeige::TextLength), 0, lay::Anzeige::TextMax);
    out.text = getText(p, lay::Anzeige::Text, n);
    return true;
}

bool signalAspects(const ServerPaket& p, std::vector<SignalAspect>& out) {
    namespace L = lay::Signale;
    if (p.code() != code::Signale) return false;
    // The count is limited to the entries a message can hold, so a wrong or negative count cannot
    // lead the loop past them.
    const int n = std::clamp<int>(p.i16(L::Count), 0, L::Max);
    out.clear();
    out.reserve(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const int entry = L::Entries + L::EntrySize * k;
        out.push_back({p.i16(entry + L::Signal), p.u8(entry + L::Aspect)});
    }
    return true;
}

// A code that gets a reader above also needs its case here, or it counts as unknown. Code 0 counts
// as known.
bool isKnownServerCode(uint8_t c) {
    if (c >= code::BusDaten0 && c <= code::BusDaten8) return true;
    switch (c) {
        case 0:
        case code::Y:
        case code::Fahrplan:
        case code::Block:
        case code::Sequenz:
        case code::Datei:
        case code::Fahrstrasse:
        case code::Gleisplan:
        case code::Ignored:
        case code::Info:
        case code::Signal:
        case code::Led:
        case code::SignalAutomatik:
        case code::Taster:
        case code::Abgelehnt:
        case code::Zentrale:
        case code::Lebt:
        case code::ComStatus:
        case code::LokFahrstufe:
        case code::Lok:
        case code::Anzeige:
        case code::Signale:
            return true;
        default:
            return false;
    }
}

// Takes the full fixed length without stopping at a zero byte and without looking at the message's
// code; objDo does the same for its field.
std::string objNr(const ServerPaket& p) {
    return getText(p, lay::ObjText::ObjNr, lay::ObjText::Length);
}
std::string objDo(const ServerPaket& p) {
    return getText(p, lay::ObjText::ObjDo, lay::ObjText::Length);
}

}  // namespace proto

namespace fileLine {

// Builds the line as length, "!", text, "!", where the length counts the text with both marks:
// "abc" becomes "5!abc!". On false, `out` is unchanged.
bool encode(const std::string& line, std::string& out) {
    const std::string raw = plat::utf8ToCp1252(line);
    // The mark separates fields, so a line containing one would be split in the wrong place by
    // nthField; it is refused instead.
    if (raw.find('!') != std::string::npos) return false;
    const std::string framed = "!" + raw + "!";
    std::string s = std::to_string(framed.size()) + framed;
    // Measured after the conversion and with the length digits in front, since that is what has to
    // fit into one message.
    if (s.size() > static_cast<size_t>(kServerPaketSize)) return false;
    out = std::move(s);
    return true;
}

std::string text(const char* data, size_t size) {
    if (data == nullptr) return {};
    // Cut before the search for the zero byte, so at most one message's worth is looked at;
    // without a zero byte, all of that is the text.
    size = std::min(size, static_cast<size_t>(kServerPaketSize));
    const void* z = std::memchr(data, 0, size);
    const size_t n = z ? static_cast<size_t>(static_cast<const char*>(z) - data) : size;
    return plat::cp1252ToUtf8(std::string(data, n));
}

// Fields count from 1, and whatever stands before the first mark is field 1: in "5!abc!" field 1
// is "5", field 2 is "abc" and field 3 is empty. A missing field also gives "", so the two cannot
// be told apart. A last field without a closing mark runs to the end.
std::string nthField(const std::string& t, int n) {
    if (n < 1) return {};
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        const size_t bang = t.find('!', start);
        if (bang == std::string::npos) return {};
        start = bang + 1;
    }
    const size_t end = t.find('!', start);
    return t.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

namespace {
// The length counts bytes, so `body` must already be in cp1252; that is why layoutEndLine converts
// the route name before calling this.
std::string prefixed(const std::string& body) {
    return std::to_string(body.size()) + body;
}
}  // namespace

// Without a route the line has no length in front and a single space as its last field. The fields
// still keep their places, since the text before the first mark counts as field 1: the marker is
// field 2, the dates are 3 and 4, the route is 5. For dates 1 and 2 and the route "a.fs" the
// result is "17!S-ENDE!1!2!a.fs!".
std::string layoutEndLine(int64_t created, int64_t modified, const std::string& route) {
    const std::string dates = std::to_string(created) + "!" + std::to_string(modified);
    if (route.empty()) return "!S-ENDE!" + dates + "! !";
    return prefixed("!S-ENDE!" + dates + "!" + plat::utf8ToCp1252(route) + "!");
}

// The two spaces belong to the field of the modification date and are counted in the length: dates
// 1 and 2 give "14!F-ENDE!1!2  !". timetableEndLine has the same form with its own marker.
std::string routesEndLine(int64_t created, int64_t modified) {
    return prefixed("!F-ENDE!" + std::to_string(created) + "!" + std::to_string(modified) + "  !");
}

std::string timetableEndLine(int64_t created, int64_t modified) {
    return prefixed("!P-ENDE!" + std::to_string(created) + "!" + std::to_string(modified) + "  !");
}

}  // namespace fileLine
