// Byte layouts of the server messages and the file-line form, checked against bytes written
// out by hand (not against the encoders themselves).
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "desk/server/server_protocol.h"

namespace {

// Expected message: listed bytes set, every other byte zero.
struct Expect {
    const char* what;
    // The message is built by the encoder under test while the case table is filled, so an encoder
    // that misbehaves does so before the first comparison.
    ServerPaket got;
    // Keyed by byte position. Values are plain ints from 0 to 255, so a high byte is written as
    // 0xFE and not as a negative char.
    std::map<int, int> bytes;
};

// Walks the whole message, not just the listed positions, so a stray byte written by an encoder
// fails as well. ASSERT_EQ leaves this helper alone: the first wrong byte ends the check of this
// message, and the caller's loop goes on with the next case.
void checkBytes(const Expect& e) {
    for (int i = 0; i < kServerPaketSize; ++i) {
        auto it = e.bytes.find(i);
        const int want = it == e.bytes.end() ? 0 : it->second;
        ASSERT_EQ(e.got.b[static_cast<size_t>(i)], want) << e.what << ", byte " << i;
    }
}

TEST(ServerProtocol, EncodedMessagesHaveTheWireLayout) {
    // Two-byte numbers lie low byte first: 300 is 0x012C, written 0x2C, 0x01; 999 is 0x03E7; -2 is
    // 0xFFFE in two's complement. Bus data carries the bus in its code, 20 + 3 = 23. The text
    // length counts bytes after conversion to cp1252, so four UTF-8 bytes in the block text give
    // length 3.
    const Expect cases[] = {
        {"Y0 log-in", proto::logIn("pc7"), {{0, 'Y'}, {1, '0'}, {2, 3}, {3, 'p'}, {4, 'c'}, {5, '7'}}},
        {"Y3 ready", proto::yRequest('3'), {{0, 'Y'}, {1, '3'}}},
        {"Y2 layout ack", proto::yRequest('2'), {{0, 'Y'}, {1, '2'}}},
        {"bus data bus 3", proto::busData(3, 17, 5), {{0, 23}, {1, 17}, {2, 5}}},
        {"report bus 0 via general form", proto::report(20, 100, 255, 0, 0), {{0, 20}, {1, 100}, {2, 255}}},
        {"route request F", proto::report('F', 1, 0, 999, 0), {{0, 'F'}, {1, 1}, {3, 0xE7}, {4, 0x03}}},
        {"push button T, negative w5",
         proto::report('T', 1, 0, 12, -2),
         {{0, 'T'}, {1, 1}, {3, 12}, {5, 0xFE}, {6, 0xFF}}},
        {"block loco text",
         proto::block(300, 6, "ab\xC3\xA4", 1),  // "abä": ä is one cp1252 byte 0xE4
         {{0, 'B'}, {1, 0x2C}, {2, 0x01}, {3, 6}, {5, 3}, {7, 1}, {9, 'a'}, {10, 'b'}, {11, 0xE4}}},
        {"block clear, empty text", proto::block(2, 7, "", 0), {{0, 'B'}, {1, 2}, {3, 7}}},
        {"file request database", proto::fileRequest(5, 1), {{0, 'D'}, {1, 5}, {2, 1}}},
        {"display text", proto::displayText(127, "Hi"), {{0, 169}, {1, 127}, {3, 2}, {5, 'H'}, {6, 'i'}}},
        {"slot speed", proto::locoSlot(4, 3, 12, 20), {{0, 'r'}, {1, 1}, {2, 4}, {3, 3}, {4, 12}, {5, 20}}},
        {"slot reverse, three values",
         proto::locoSlot(7, 31, 60, 1, 2, 3),
         {{0, 'r'}, {1, 1}, {2, 7}, {3, 31}, {4, 60}, {5, 1}, {6, 2}, {7, 3}}},
        {"SX1 ramp step", proto::locoSx1(45, 0x23), {{0, 'r'}, {2, 45}, {3, 0x23}}},
    };
    for (const auto& c : cases) checkBytes(c);
}

TEST(ServerProtocol, DatabaseAnswersEchoTheReceivedMessage) {
    ServerPaket in;
    in.setU8(0, 'D');
    in.setU8(1, 15);
    in.setU8(2, 1);
    in.setU8(3, 7);  // piece index
    // A non-zero byte far behind the header: an answer built afresh instead of from the received
    // message would lose it.
    in.setU8(500, 0x55);
    const ServerPaket a25 = proto::filePieceReceived(in);
    EXPECT_EQ(a25.u8(0), 'D');
    EXPECT_EQ(a25.u8(1), 25);
    EXPECT_EQ(a25.u8(3), 7);
    EXPECT_EQ(a25.u8(500), 0x55);
    // Byte 2 arrived as 1, so the 0 expected below must come from the false passed here and cannot
    // be left over from the received message.
    const ServerPaket a24 = proto::fileReady(in, false);
    EXPECT_EQ(a24.u8(1), 24);
    EXPECT_EQ(a24.u8(2), 0);
    EXPECT_EQ(a24.u8(3), 7);
}

// Builds a message from position and value pairs without using an encoder, so a mistake shared by
// encoder and decoder cannot cancel out. A position given twice keeps the later value.
ServerPaket raw(std::initializer_list<std::pair<int, int>> bytes) {
    ServerPaket p;
    for (auto [pos, v] : bytes) p.setU8(pos, v);
    return p;
}

TEST(ServerProtocol, DecodesServerMessages) {
    // "Y1" log-in answer: name length 8 at 2, date at 3-6, records at 7, name from 11.
    ServerPaket y1 = raw({{0, 'Y'}, {1, '1'}, {2, 8}, {3, 0x00}, {4, 0xF1}, {5, 0x53}, {6, 0x65}, {7, 10}});
    const std::string nm = "Anla.bws";
    // Writes bytes 11 to 18, exactly the eight characters that byte 2 announces.
    for (size_t i = 0; i < nm.size(); ++i) y1.setU8(11 + static_cast<int>(i), nm[i]);
    proto::LogInAnswer a;
    ASSERT_TRUE(proto::logInAnswer(y1, a));
    EXPECT_EQ(a.name, "Anla.bws");
    // Low byte first: 00 F1 53 65 from byte 3 on reads as 0x6553F100.
    EXPECT_EQ(a.date, 0x6553F100);
    EXPECT_EQ(a.locoDbRecords, 10);

    // bus data for bus 3, address 17, value 5
    proto::BusValue w;
    ASSERT_TRUE(proto::readBusData(raw({{0, 23}, {1, 17}, {2, 5}}), w));
    // The bus is the code less 20, so 23 gives 3. The refused 29 would be bus 9, one past bus 8,
    // the highest in the bus image below.
    EXPECT_EQ(w.bus, 3);
    EXPECT_EQ(w.address, 17);
    EXPECT_EQ(w.value, 5);
    EXPECT_FALSE(proto::readBusData(raw({{0, 29}}), w));

    // bus image: bus 2 address 5 at 2 + 224 + 5
    proto::BusImage img{};
    // The second position is 2 + 896 + 111 = 1009, the last address of bus 8; it catches a table
    // cut short or a wrong step of 112 per bus.
    ASSERT_TRUE(proto::busImage(raw({{0, 'Y'}, {1, '1'}, {231, 0x81}, {2 + 8 * 112 + 111, 9}}), img));
    EXPECT_EQ(img[2 * 112 + 5], 0x81);
    EXPECT_EQ(img[8 * 112 + 111], 9);

    // "E": start 50, entry 2 (block 52) state 3 with text "Lok7"
    ServerPaket e = raw({{0, 'E'}, {1, 50}, {3 + 12, 3}, {16, 'L'}, {17, 'o'}, {18, 'k'}, {19, '7'}});
    proto::BlockStates bz;
    ASSERT_TRUE(proto::blockStates(e, bz));
    EXPECT_EQ(bz.start, 50);
    // Entries are twelve bytes apart with the state first: index 1 has its state at 3 + 12 = 15
    // and its text from 16. Its block is start + index + 1 = 52.
    EXPECT_EQ(bz.entries[1].state, 3);
    EXPECT_EQ(bz.entries[1].text, "Lok7");
    EXPECT_FALSE(bz.isLast());
    // Changes the start number and leaves the entries alone, so the last-message mark is seen to
    // hang on the value 2555 and not on empty entries.
    e.setI16(1, 2555);
    ASSERT_TRUE(proto::blockStates(e, bz));
    EXPECT_TRUE(bz.isLast());

    // "B" with an oversized length field is cut at the message's end
    ServerPaket b = raw({{0, 'B'}, {1, 5}, {3, 4}, {5, 0xFF}, {6, 0x7F}, {9, 'x'}});
    proto::BlockMessage bm;
    // The length field claims 0x7FFF = 32767 bytes, yet the message is accepted. Text starts at
    // byte 9, which leaves 1024 - 9 = 1015. The zeros behind the 'x' stay in the text, since the
    // length decides where it ends.
    ASSERT_TRUE(proto::blockMessage(b, bm));
    EXPECT_EQ(bm.block, 5);
    EXPECT_EQ(bm.state, 4);
    EXPECT_EQ(bm.text.size(), 1015u);  // every byte to 1023, as UTF-8 one byte each (ASCII/zero)
    EXPECT_EQ(bm.text[0], 'x');

    // 172: count 1, aspect 0 at byte 2, signal 7 at 3-4
    std::vector<proto::SignalAspect> sig;
    // The same vector serves all three calls; the sizes 1, 256 and 340 show that a call replaces
    // the earlier entries instead of adding to them.
    ASSERT_TRUE(proto::signalAspects(raw({{0, 172}, {1, 1}, {2, 0}, {3, 7}}), sig));
    ASSERT_EQ(sig.size(), 1u);
    EXPECT_EQ(sig[0].signal, 7);
    EXPECT_EQ(sig[0].aspect, 0);
    // count 256: the high byte (1) is the first aspect too
    ASSERT_TRUE(proto::signalAspects(raw({{0, 172}, {1, 0}, {2, 1}, {3, 9}}), sig));
    ASSERT_EQ(sig.size(), 256u);
    EXPECT_EQ(sig[0].aspect, 1);
    EXPECT_EQ(sig[0].signal, 9);
    // a huge count is cut to 340 entries
    ASSERT_TRUE(proto::signalAspects(raw({{0, 172}, {1, 0xFF}, {2, 0x7F}}), sig));
    // An entry takes three bytes from byte 2 on, so 340 of them end at byte 1021; entry 341 would
    // need byte 1024, one past the message.
    EXPECT_EQ(sig.size(), 340u);

    // 169 with length beyond the message
    proto::DisplayText at;
    ASSERT_TRUE(proto::readDisplayText(raw({{0, 169}, {1, 3}, {3, 0xFF}, {4, 0x0F}, {5, 'Q'}}), at));
    EXPECT_EQ(at.display, 3);
    // The claimed length is 0x0FFF = 4095; the text starts at byte 5, so 1024 - 5 = 1019 bytes are
    // left.
    EXPECT_EQ(at.text.size(), 1019u);

    // "D" 11: second "!"-field of the text from byte 8
    ServerPaket d = raw({{0, 'D'}, {1, 11}});
    // "x" is the first field and "Neu.bws" the second; what follows the second "!" must not reach
    // the name.
    const std::string t = "x!Neu.bws!rest";
    for (size_t i = 0; i < t.size(); ++i) d.setU8(8 + static_cast<int>(i), t[i]);
    EXPECT_EQ(proto::announcedFileName(d), "Neu.bws");

    // ObjNr / ObjDo are bytes 1-3 and 4-6
    ServerPaket g = raw({{0, 'G'}, {1, 'a'}, {2, 'b'}, {3, 'c'}, {4, 'd'}, {5, 'e'}, {6, 'f'}});
    EXPECT_EQ(proto::objNr(g), "abc");
    EXPECT_EQ(proto::objDo(g), "def");
}

// The messages the receive step takes apart field by field: each case lists the decoded
// fields in order; the same bytes under another code are refused.
TEST(ServerProtocol, DecodesTheFieldsOfEachReceivedMessage) {
    using Fields = std::vector<int>;
    using Decode = std::function<bool(const ServerPaket&, Fields&)>;
    // Each of these adapters gives one decoder the common Decode signature and flattens its result
    // into ints, so a single table can hold messages of different types. On refusal the adapter
    // returns before touching the fields.
    const Decode status = [](const ServerPaket& p, Fields& f) {
        proto::StatusAnswer s;
        if (!proto::status(p, s)) return false;
        f = {s.trackPower, s.timetableRunning, s.signalsFollowBlocks};
        return true;
    };
    // Serves several codes with one layout: state in byte 1, number in bytes 3 and 4 as a signed
    // value, so 0xFF 0xFF reads as -1. The 9 in byte 2 of the "J" case must not show up.
    const Decode objekt = [](const ServerPaket& p, Fields& f) {
        proto::ObjectState o;
        if (!proto::objectState(p, o)) return false;
        f = {o.number, o.state};
        return true;
    };
    const Decode schalter = [](const ServerPaket& p, Fields& f) {
        // No byte value reads as -1, so a decoder that reports success without storing anything is
        // caught by the comparison.
        int v = -1;
        if (!proto::switchValue(p, v)) return false;
        f = {v};
        return true;
    };
    const Decode fahrplan = [](const ServerPaket& p, Fields& f) {
        proto::TimetableSwitch t;
        if (!proto::timetableSwitch(p, t)) return false;
        f = {t.takeOver, t.running};
        return true;
    };
    const Decode lebt = [](const ServerPaket& p, Fields& f) {
        int v = -1;
        if (!proto::alive(p, v)) return false;
        f = {v};
        return true;
    };
    const Decode com = [](const ServerPaket& p, Fields& f) {
        proto::PortState c;
        if (!proto::comStatus(p, c)) return false;
        f = {c.port, c.state};
        return true;
    };
    const Decode ports = [](const ServerPaket& p, Fields& f) {
        proto::PortStates ps;
        if (!proto::portStates(p, ps)) return false;
        // Needed because the loop below appends, where the other adapters assign the whole list.
        f.clear();
        for (const auto& e : ps) f.insert(f.end(), {e.port, e.state});
        return true;
    };
    const Decode lok = [](const ServerPaket& p, Fields& f) {
        proto::LocoMessage m;
        if (!proto::locoMessage(p, m)) return false;
        // In both table cases kind and sxAddress carry the same byte 2, hence the repeated 45, 45
        // and 5, 5 in the expected lists.
        f = {m.system, m.kind, m.sxAddress, m.sxByte, m.statusByte};
        return true;
    };
    // sub, pieces, end, index, complete, date, first and last data byte (-1 without data)
    const Decode datei = [](const ServerPaket& p, Fields& f) {
        proto::FileMessage m;
        if (!proto::fileMessage(p, m)) return false;
        // Data may be null, as for an announcement or an end message, and is then shown as -1. The
        // piece 7 case has its first data byte at 10 and its last at 1023, which pins DataLength
        // to the rest of the message.
        f = {m.sub,
             m.pieces,
             m.end,
             m.index,
             m.complete,
             m.date,
             m.data ? m.data[0] : -1,
             m.data ? m.data[lay::Datei::DataLength - 1] : -1};
        return true;
    };
    // Nine pairs of port and state. The first comes from bytes 1 and 2, the ninth from 17 and 18;
    // byte 19 is set in the message to show that reading stops before it.
    Fields allPorts(18, 0);
    allPorts[0] = 3, allPorts[1] = 5, allPorts[16] = 8, allPorts[17] = 2;
    struct Case {
        const char* what;
        ServerPaket p;
        Decode decode;
        Fields want;
    };
    // In the "D" 15 cases byte 2 decides how the rest is read. With 1 it is a piece and byte 3 its
    // index; with 255 it is the end, byte 3 tells whether the file is complete, and bytes 4 to 7
    // hold the date.
    const Case cases[] = {
        {"19 status", raw({{0, 19}, {1, 1}, {3, 1}, {4, 9}}), status, {1, 0, 1}},
        {"F route 999 released", raw({{0, 'F'}, {1, 0}, {3, 0xE7}, {4, 0x03}}), objekt, {999, 0}},
        {"J signal 7 aspect 5", raw({{0, 'J'}, {1, 5}, {2, 9}, {3, 7}}), objekt, {7, 5}},
        {"L LED 9999 on", raw({{0, 'L'}, {1, 1}, {3, 0x0F}, {4, 0x27}}), objekt, {9999, 1}},
        {"T negative button number", raw({{0, 'T'}, {1, 3}, {3, 0xFF}, {4, 0xFF}}), objekt, {-1, 3}},
        {"S switch in byte 2", raw({{0, 'S'}, {1, 9}, {2, 1}}), schalter, {1}},
        {"Z track power", raw({{0, 'Z'}, {2, 128}}), schalter, {128}},
        {"A take over, stopped", raw({{0, 'A'}, {1, 1}, {2, 0}}), fahrplan, {1, 0}},
        {"d phase", raw({{0, 'd'}, {1, 1}}), lebt, {1}},
        {"e COM3 running", raw({{0, 'e'}, {1, 3}, {2, 5}}), com, {3, 5}},
        {"c first and last pair", raw({{0, 'c'}, {1, 3}, {2, 5}, {17, 8}, {18, 2}, {19, 7}}), ports,
         allPorts},
        {"r SX1 loco byte",
         raw({{0, 'r'}, {1, 0}, {2, 45}, {3, 0x23}, {4, 0x7F}}),
         lok,
         {0, 45, 45, 0x23, 0}},
        {"r command station status", raw({{0, 'r'}, {1, 2}, {2, 5}, {8, 1}}), lok, {2, 5, 5, 0, 1}},
        {"D 14 database follows", raw({{0, 'D'}, {1, 14}, {3, 3}}), datei, {14, 3, 0, 0, 0, 0, -1, -1}},
        {"D 15 piece 7",
         raw({{0, 'D'}, {1, 15}, {2, 1}, {3, 7}, {10, 'x'}, {1023, 'y'}}),
         datei,
         {15, 0, 0, 7, 0, 0, 'x', 'y'}},
        {"D 15 end, complete",
         raw({{0, 'D'}, {1, 15}, {2, 255}, {3, 1}, {4, 0x00}, {5, 0xF1}, {6, 0x53}, {7, 0x65}}),
         datei,
         {15, 0, 1, 0, 1, 0x6553F100, -1, -1}},
        {"D 15 end, abandoned",
         raw({{0, 'D'}, {1, 15}, {2, 255}, {3, 0}}),
         datei,
         {15, 0, 1, 0, 0, 0, -1, -1}},
    };
    for (const auto& c : cases) {
        Fields got;
        ASSERT_TRUE(c.decode(c.p, got)) << c.what;
        EXPECT_EQ(got, c.want) << c.what;
        // Changes nothing but the code. No decoder in the table takes 'H', so a refusal can only
        // come from the code check.
        ServerPaket other = c.p;
        other.setU8(0, 'H');
        EXPECT_FALSE(c.decode(other, got)) << c.what;
    }

    // "D" 11 and 13 carry the announced name
    ServerPaket d = raw({{0, 'D'}, {1, 13}});
    // The name is again the second field, after the "13".
    const std::string t = "13!Plan.fp3!";
    for (size_t i = 0; i < t.size(); ++i) d.setU8(8 + static_cast<int>(i), t[i]);
    proto::FileMessage m;
    ASSERT_TRUE(proto::fileMessage(d, m));
    EXPECT_EQ(m.sub, 13);
    EXPECT_EQ(m.name, "Plan.fp3");
}

TEST(ServerProtocol, ShortOversizedAndUnknownMessagesAreRefused) {
    ServerPaket p;
    // One byte too few and one too many, both filled with 'd', a known code, so it is the size
    // that gets them refused.
    const std::string shortMsg(1023, 'd');
    const std::string longMsg(1025, 'd');
    const std::string exact(1024, '\x17');
    EXPECT_FALSE(ServerPaket::fromBytes(shortMsg.data(), shortMsg.size(), p));
    EXPECT_FALSE(ServerPaket::fromBytes(longMsg.data(), longMsg.size(), p));
    EXPECT_FALSE(ServerPaket::fromBytes(nullptr, 1024, p));
    ASSERT_TRUE(ServerPaket::fromBytes(exact.data(), exact.size(), p));
    EXPECT_EQ(p.code(), 0x17);

    // The element type is spelled out because a braced list mixing int and char gives the compiler
    // no single type to deduce. Known is not the same as decodable: 19, 'E' and 'c' have decoders
    // tested above and still count as unknown here.
    for (int c : std::initializer_list<int>{19, 'E', 'U', 'c', 'M', 'K', 1, 29, 255})
        EXPECT_FALSE(proto::isKnownServerCode(c)) << c;
    for (int c : std::initializer_list<int>{0, 20, 28, 'A', 'B', 'D', 'H', 'X', 'd', 'r', 169, 172})
        EXPECT_TRUE(proto::isKnownServerCode(c)) << c;

    // a decoder never accepts another code
    proto::BlockMessage bm;
    EXPECT_FALSE(proto::blockMessage(raw({{0, 'E'}}), bm));
    proto::LogInAnswer a;
    // The "Y" messages are told apart by their second byte, so a matching first byte is not
    // enough.
    EXPECT_FALSE(proto::logInAnswer(raw({{0, 'Y'}, {1, '9'}}), a));
}

TEST(ServerProtocol, FileLineForm) {
    struct Case {
        std::string line, wire;
    };
    const Case enc[] = {
        {"abc", "5!abc!"},
        {"", "2!!"},
        {"1234, 1, 0, 17, 3", "19!1234, 1, 0, 17, 3!"},
        {"Gr\xC3\xBC\xC3\x9F", std::string("6!Gr\xFC\xDF!")},  // cp1252 on the wire
    };
    for (const auto& c : enc) {
        std::string out;
        ASSERT_TRUE(fileLine::encode(c.line, out)) << c.line;
        EXPECT_EQ(out, c.wire);
        EXPECT_EQ(fileLine::payload(out.data(), out.size()), c.line);
    }
    std::string out;
    // "!" is the frame's own separator, so a line containing it could not be read back whole.
    EXPECT_FALSE(fileLine::encode("a!b", out));
    // One character too long: 1019 + 2 framing bytes + 4 digits make 1025, and a message holds
    // 1024.
    EXPECT_FALSE(fileLine::encode(std::string(1019, 'x'), out));
    EXPECT_TRUE(fileLine::encode(std::string(1018, 'x'), out));  // "1020" + 1020 framed bytes
    EXPECT_EQ(out.size(), 1024u);

    struct Dec {
        std::string wire, line;
    };
    // The case with an embedded zero passes its length of 14, since a string made from the bare
    // literal would already end at that zero. Text without any "!" yields an empty line.
    const Dec dec[] = {
        {"5!abc!", "abc"},  {std::string("5!abc!\0garbage", 14), "abc"},  // text ends at the first zero
        {"9!ab!cd!", "ab"},                                               // a line holding "!" arrives cut
        {"garbage", ""},    {"", ""},
    };
    for (const auto& d : dec) EXPECT_EQ(fileLine::payload(d.wire.data(), d.wire.size()), d.line) << d.wire;

    EXPECT_EQ(fileLine::layoutEndLine(100, 200, "A.FS"), "21!S-ENDE!100!200!A.FS!");
    // With no file name the count in front is dropped and a single space stands in the name's
    // place.
    EXPECT_EQ(fileLine::layoutEndLine(100, 200, ""), "!S-ENDE!100!200! !");
    // The two spaces before the closing "!" belong to the form and are counted: "!F-ENDE!1!2  !"
    // is 14 bytes.
    EXPECT_EQ(fileLine::routesEndLine(1, 2), "14!F-ENDE!1!2  !");
    EXPECT_EQ(fileLine::timetableEndLine(1, 2), "14!P-ENDE!1!2  !");
    const std::string e = fileLine::text("21!S-ENDE!100!200!A.FS!", 23);
    // Fields count from 1 and the leading number is the first, so the keyword is field 2. A field
    // past the end comes back empty.
    EXPECT_EQ(fileLine::nthField(e, 2), "S-ENDE");
    EXPECT_EQ(fileLine::nthField(e, 3), "100");
    EXPECT_EQ(fileLine::nthField(e, 4), "200");
    EXPECT_EQ(fileLine::nthField(e, 5), "A.FS");
    EXPECT_EQ(fileLine::nthField(e, 9), "");
}

}  // namespace
