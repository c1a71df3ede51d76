/*
 * Turns values into fixed 1024-byte messages and back, and builds and splits the "!"-separated
 * lines of a file transfer. Apart from the two answers that copy a received message, encoders
 * start from zeroed bytes, put the code into byte 0 and then place their fields, with text
 * converted to cp1252. Decoders that return bool test the code first and leave their outputs alone
 * on a mismatch; text lengths are cut at the end of the message. No state is kept between calls.
 */
#include "desk/server_protocol.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"

int16_t ServerPaket::i16(int pos) const {
    if (pos < 0 || pos + 1 >= ServerPaketGroesse) return 0;
    return static_cast<int16_t>(static_cast<uint16_t>(b[pos]) | static_cast<uint16_t>(b[pos + 1]) << 8);
}

// Keeps the low 16 bits: 40000 is stored as the bytes 40 9C (hex), and i16 reads it back as
// -25536. Without room for both bytes nothing is written.
void ServerPaket::setI16(int pos, int v) {
    if (pos < 0 || pos + 1 >= ServerPaketGroesse) return;
    const auto u = static_cast<uint16_t>(v);
    b[pos] = static_cast<uint8_t>(u & 0xFF);
    b[pos + 1] = static_cast<uint8_t>(u >> 8);
}

int32_t ServerPaket::i32(int pos) const {
    if (pos < 0 || pos + 3 >= ServerPaketGroesse) return 0;
    uint32_t u = 0;
    // Runs from the highest byte down, so b[pos] is shifted in last and ends up as the lowest
    // eight bits.
    for (int i = 3; i >= 0; --i) u = (u << 8) | b[pos + i];
    return static_cast<int32_t>(u);
}

void ServerPaket::setI32(int pos, int64_t v) {
    if (pos < 0 || pos + 3 >= ServerPaketGroesse) return;
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) {
        b[pos + i] = static_cast<uint8_t>(u & 0xFF);
        u >>= 8;
    }
}

bool ServerPaket::fromBytes(const void* data, size_t size, ServerPaket& out) {
    if (data == nullptr || size != static_cast<size_t>(ServerPaketGroesse)) return false;
    std::memcpy(out.b.data(), data, ServerPaketGroesse);
    return true;
}

namespace {

// Copies cp1252 bytes of `text` to `pos`, at most `max` bytes; returns the count written.
int putText(ServerPaket& p, int pos, const std::string& utf8, int max) {
    // Converting first makes the limit count wire bytes: "ü" takes two bytes in UTF-8 but one in
    // cp1252.
    const std::string raw = plat::utf8ToCp1252(utf8);
    // The shortest of text, max and remaining space wins. No zero byte is added; the zeroed
    // message supplies it where there is room.
    const int n = std::min<int>(static_cast<int>(raw.size()), std::min(max, ServerPaketGroesse - pos));
    if (n > 0) std::memcpy(p.b.data() + pos, raw.data(), static_cast<size_t>(n));
    return n;
}

// `n` bytes from `pos`, never past the end of the message.
std::string getText(const ServerPaket& p, int pos, int n) {
    if (pos >= ServerPaketGroesse || n <= 0) return {};
    n = std::min(n, ServerPaketGroesse - pos);
    return plat::cp1252ToUtf8(std::string(p.data() + pos, static_cast<size_t>(n)));
}

// Zero-ended text from `pos`, at most `max` bytes.
std::string getZeroEnded(const ServerPaket& p, int pos, int max) {
    // The limit is cut before the scan, so the loop stays inside the message even when no zero
    // byte follows.
    max = std::min(max, ServerPaketGroesse - pos);
    int n = 0;
    while (n < max && p.b[pos + n] != 0) ++n;
    return getText(p, pos, n);
}

// The initialiser of b zeroes all 1024 bytes; encoders rely on this for unused fields and for the
// zero after a text.
ServerPaket withCode(int c) {
    ServerPaket p;
    p.setU8(0, c);
    return p;
}

}  // namespace

namespace proto {

// The name is cut at 255 bytes, the largest count byte 2 can hold. It then fills bytes 3 to 257
// and leaves byte 258 zero.
ServerPaket anmelden(const std::string& hostName) {
    ServerPaket p = withCode(code::Y);
    p.setU8(1, anfrage::Anmelden);
    // The name, its zero byte and the count byte must fit; names are far shorter in practice.
    const int n = putText(p, lay::AnmeldenName, hostName, 255);
    p.setU8(lay::AnmeldenLaenge, n);
    return p;  // the byte after the name is already zero
}

ServerPaket yAnfrage(char digit) {
    ServerPaket p = withCode(code::Y);
    p.setU8(1, static_cast<uint8_t>(digit));
    return p;
}

// The bus number travels in the code: bus 3 gives 23. Callers must keep it within 0 to 8, the
// range busDatenLesen accepts.
ServerPaket busDaten(int bus, int address, int value) {
    ServerPaket p = withCode(code::BusDaten0 + bus);
    p.setU8(lay::BusAdresse, address);
    p.setU8(lay::BusWert, value);
    return p;
}

ServerPaket zustand(int c, int b1, int b2, int w3, int w5) {
    ServerPaket p = withCode(c);
    p.setU8(lay::B1, b1);
    p.setU8(lay::B2, b2);
    p.setI16(lay::W3, w3);
    p.setI16(lay::W5, w5);
    return p;
}

ServerPaket block(int blockNr, int subCode, const std::string& text, int flag) {
    ServerPaket p = withCode(code::Block);
    p.setI16(lay::BlockNummer, blockNr);
    // The cast extends the sign over both bytes: 255 becomes -1 and goes out as FF FF, while 6
    // goes out as 06 00.
    p.setI16(lay::BlockZustand, static_cast<int8_t>(subCode));
    p.setU8(lay::BlockFlag, flag);
    const int n = putText(p, lay::BlockText, text, lay::BlockTextMax);
    // Written after the text because only putText knows the length left after the cut. A full
    // 1015-byte text has no zero behind it, so readers depend on this count.
    p.setI16(lay::BlockTextLaenge, n);
    return p;
}

ServerPaket dateiAnfrage(int kind, int value) {
    ServerPaket p = withCode(code::Datei);
    p.setU8(lay::DateiSub, kind);
    p.setU8(lay::DateiWert, value);
    return p;
}

// Starts from a copy so that the bytes from 3 onward go back to the server unchanged.
ServerPaket dateiBereit(const ServerPaket& received, bool memoryObtained) {
    ServerPaket p = received;
    p.setU8(0, code::Datei);
    p.setU8(1, 24);
    p.setU8(2, memoryObtained ? 1 : 0);
    return p;
}

ServerPaket dateiStueckErhalten(const ServerPaket& received) {
    ServerPaket p = received;
    p.setU8(0, code::Datei);
    p.setU8(1, 25);
    return p;
}

ServerPaket anzeige(int display, const std::string& text) {
    ServerPaket p = withCode(code::Anzeige);
    p.setI16(lay::AnzeigeNummer, display);
    const int n = putText(p, lay::AnzeigeText, text, lay::AnzeigeTextMax - 1);  // room for the zero
    p.setI16(lay::AnzeigeLaenge, n);
    return p;
}

ServerPaket lokSlot(int kind, int slot, int controller, int v5, int v6, int v7) {
    ServerPaket p = withCode(code::Lok);
    p.setU8(lay::LokSystem, 1);
    p.setU8(lay::LokArt, kind);
    p.setU8(3, slot);
    p.setU8(4, controller);
    p.setU8(5, v5);
    p.setU8(6, v6);
    p.setU8(7, v7);
    return p;
}

ServerPaket lokSx1(int address, int sxByte) {
    ServerPaket p = withCode(code::Lok);
    p.setU8(lay::LokSystem, 0);
    p.setU8(lay::LokArt, address);
    p.setU8(3, sxByte);
    return p;
}

bool istAnfrage(const ServerPaket& p, char digit) {
    return p.code() == code::Y && p.u8(1) == static_cast<uint8_t>(digit);
}

// The bus image answer carries the same code and digit, so this test cannot tell the two apart;
// the caller must know which request it sent.
bool anmeldeAntwort(const ServerPaket& p, AnmeldeAntwort& out) {
    if (!istAnfrage(p, anfrage::AnmeldeAntwort)) return false;
    out.name = getText(p, lay::AntwortName, p.u8(lay::AntwortNameLaenge));
    out.datum = p.i32(lay::AntwortDatum);
    out.lokDbSaetze = p.u8(lay::AntwortLokDbSaetze);
    return true;
}

bool busAbbild(const ServerPaket& p, std::array<uint8_t, 9 * 112>& values) {
    if (!istAnfrage(p, anfrage::AnmeldeAntwort)) return false;
    // Copies 9 * 112 = 1008 bytes: bus 3, address 5 comes from byte 343 and lands at index 341.
    std::memcpy(values.data(), p.b.data() + lay::BusAbbildStart, values.size());
    return true;
}

bool yText(const ServerPaket& p, std::string& text) {
    if (p.code() != code::Y) return false;
    text = getText(p, lay::YText, p.u8(lay::YTextLaenge));
    return true;
}

bool busDatenLesen(const ServerPaket& p, BusWert& out) {
    if (p.code() < code::BusDaten0 || p.code() > code::BusDaten8) return false;
    out.bus = p.code() - code::BusDaten0;
    out.adresse = p.u8(lay::BusAdresse);
    out.wert = p.u8(lay::BusWert);
    return true;
}

bool blockZustaende(const ServerPaket& p, BlockZustaende& out) {
    if (p.code() != code::BlockZustaende) return false;
    out.start = p.i16(lay::BlockZustaendeStart);
    for (int i = 0; i < lay::BlockZustaendeAnzahl; ++i) {
        const int pos = lay::BlockZustaendeEintraege + lay::BlockZustaendeEintrag * i;
        out.eintraege[i].zustand = p.u8(pos);
        // The 11-byte limit keeps a text without a zero byte from running into the state of the
        // next entry.
        out.eintraege[i].text = getZeroEnded(p, pos + 1, lay::BlockZustaendeEintrag - 1);
    }
    return true;
}

// On success states points into p itself, so it is valid only as long as that message exists;
// nothing is copied.
bool zustaende(const ServerPaket& p, uint8_t expectedCode, int& start, const uint8_t*& states) {
    if (p.code() != expectedCode) return false;
    start = p.i16(lay::ZustaendeStart);
    states = p.b.data() + lay::ZustaendeWerte;
    return true;
}

bool blockMeldung(const ServerPaket& p, BlockMeldung& out) {
    if (p.code() != code::Block) return false;
    out.block = p.i16(lay::BlockNummer);
    out.zustand = p.i16(lay::BlockZustand);
    out.flag = p.u8(lay::BlockFlag);
    // The count is signed on the wire: a negative one gives an empty text, one above 1015 is cut
    // to 1015.
    const int n = std::clamp<int>(p.i16(lay::BlockTextLaenge), 0, lay::BlockTextMax);
    out.text = getText(p, lay::BlockText, n);
    return true;
}

std::string dateiAnkuendigungName(const ServerPaket& p) {
    return zeile::feld(getZeroEnded(p, lay::DateiAnkuendigung, ServerPaketGroesse), 2);
}

bool anzeigeText(const ServerPaket& p, AnzeigeText& out) {
    if (p.code() != code::Anzeige) return false;
    out.anzeige = p.i16(lay::AnzeigeNummer);
    const int n = std::clamp<int>(p.i16(lay::AnzeigeLaenge), 0, lay::AnzeigeTextMax);
    out.text = getText(p, lay::AnzeigeText, n);
    return true;
}

bool signale(const ServerPaket& p, std::vector<SignalAspekt>& out) {
    if (p.code() != code::Signale) return false;
    const int n = std::clamp<int>(p.i16(lay::SignaleAnzahl), 0, lay::SignaleMax);
    out.clear();
    out.reserve(static_cast<size_t>(n));
    // The aspect stands before the signal number on the wire but after it in SignalAspekt: entry 2
    // has its aspect in byte 8 and its signal in bytes 9-10.
    for (int k = 0; k < n; ++k) out.push_back({p.i16(3 + 3 * k), p.u8(2 + 3 * k)});
    return true;
}

// Accepts the same codes that serverPaketAnwenden has a branch for, so a new message type belongs
// in both places.
bool codeVomServerBekannt(uint8_t c) {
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
        case code::Leer:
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

std::string objNr(const ServerPaket& p) {
    return getText(p, 1, 3);
}
std::string objDo(const ServerPaket& p) {
    return getText(p, 4, 3);
}

}  // namespace proto

namespace zeile {

bool kodieren(const std::string& line, std::string& out) {
    const std::string raw = plat::utf8ToCp1252(line);
    // A "!" inside the line would shift the fields that feld counts.
    if (raw.find('!') != std::string::npos) return false;
    const std::string framed = "!" + raw + "!";
    // "abc" becomes "5!abc!". With a four-digit length the frame may take 1020 bytes, which leaves
    // 1018 for the line.
    std::string s = std::to_string(framed.size()) + framed;
    if (s.size() > static_cast<size_t>(ServerPaketGroesse)) return false;
    out = std::move(s);
    return true;
}

std::string text(const char* data, size_t size) {
    if (data == nullptr) return {};
    size = std::min(size, static_cast<size_t>(ServerPaketGroesse));
    const void* z = std::memchr(data, 0, size);
    const size_t n = z ? static_cast<size_t>(static_cast<const char*>(z) - data) : size;
    return plat::cp1252ToUtf8(std::string(data, n));
}

// Skips n - 1 separators and takes what stands before the next one, or the rest if none follows.
// In "5!abc!" field 1 is "5", field 2 is "abc" and field 3 is empty.
std::string feld(const std::string& t, int n) {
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
std::string prefixed(const std::string& body) {
    return std::to_string(body.size()) + body;
}
}  // namespace

// Dates 1 and 2 with route "R" give "14!S-ENDE!1!2!R!"; without a route the result is
// "!S-ENDE!1!2! !". Field 2 is S-ENDE in both, because the missing prefix just leaves field 1
// empty.
std::string stellwerkEnde(int64_t created, int64_t modified, const std::string& route) {
    const std::string dates = std::to_string(created) + "!" + std::to_string(modified);
    if (route.empty()) return "!S-ENDE!" + dates + "! !";
    return prefixed("!S-ENDE!" + dates + "!" + plat::utf8ToCp1252(route) + "!");
}

// The two blanks belong to the second date's field: dates 1 and 2 give "14!F-ENDE!1!2  !", where
// field 4 is "2  ".
std::string fahrstrassenEnde(int64_t created, int64_t modified) {
    return prefixed("!F-ENDE!" + std::to_string(created) + "!" + std::to_string(modified) + "  !");
}

std::string fahrplanEnde(int64_t created, int64_t modified) {
    return prefixed("!P-ENDE!" + std::to_string(created) + "!" + std::to_string(modified) + "  !");
}

}  // namespace zeile
