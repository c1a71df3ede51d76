// The database writer against the reader: every field of a record written and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "common/loco_db_file.h"
#include "loco_db/loco_db.h"
#include "tests/common/temp_folder.h"

namespace {

// Builds the value from the highest byte down, so the byte at off ends up lowest: FF 01 00 00
// gives 0x1FF. The cast to uint8_t matters because a char of 0x80 or more may be negative and
// would set the upper bits. The caller must leave four bytes from off.
uint32_t u32(const std::string& r, int off) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(r[static_cast<size_t>(off + i)]);
    return v;
}

// The record starts as kRecordSize zero bytes, and without points every speed is zero, so a test
// sets only the fields it is about.
std::string encode(const locodb::LocoEntry& e, const std::array<float, 32>& points = {}) {
    std::string r(locodb::kRecordSize, '\0');
    locodb::encodeEntry(e, points, reinterpret_cast<uint8_t*>(&r[0]));
    return r;
}

// Reads straight from the string's buffer, so r must hold a whole record, as encode returns it.
locodb::LocoEntry decode(const std::string& r, bool ignoreFlags = false) {
    return locodb::decodeEntry(reinterpret_cast<const uint8_t*>(r.data()), 0, ignoreFlags);
}

TEST(LocoDbWriter, EveryFieldReadsBack) {
    locodb::LocoEntry e;
    e.name = "BR 218 123";  // ten characters: no terminator
    e.sxAddress = 74;
    e.delay = 12;
    e.maxSpeed = 140;
    e.runningTimeLimit = 32767;
    e.runningTime = (1 << 24) + 600;  // above 24 bits: only the low 24 come back
    // Needs 26 bits. It must come back whole, unlike runningTime above, of which 600 is left.
    e.totalRunningTime = (1 << 25);
    e.timerCorrection = -5;
    e.addressAt97 = 1;
    e.flag1018 = 1;
    e.flag1019 = 1;
    e.flag1012 = 1;
    e.flag1026 = 1;
    e.flag1017 = 1;
    e.soundFile = "Sound/pfiff.wav";
    e.pictureFile = "Bilder/lok.jpg";
    e.category = 7;
    e.secondAddress = 9999;
    e.decoderSystem = 3;
    e.params0[5] = 200;
    e.params311[62] = 9;
    e.params311[63] = 77;  // 374: memory only
    e.params900[65] = 4;
    e.functions1 = 1;
    e.functions2 = 1;
    e.text14 = "Diesellok";
    e.text32 = "218";
    e.text49 = "Märklin";
    e.text99 = "IV";
    e.text119 = "DB";
    e.number169 = "-17";
    e.text172 = "37740";
    e.text192 = "1.1.99";
    // Too large for 32 bits, so a field cut to four bytes would show when read back.
    e.number204 = 1234567890123LL;
    e.text380 = "Licht";
    e.text394 = "Horn";
    e.text408 = "Glocke";
    // These two are set to different texts so that an exchange of their places in the record would
    // show.
    e.text436 = "F4";
    e.text422 = "F5";
    e.text450 = "F6";
    e.sx1Values = {"1", "2", "3", "4"};
    e.checkBits466 = 0x1FF;
    e.combo1246 = 5;
    e.text841 = "Bemerkung";
    std::array<float, 32> points{};
    // Entry 0 stays zero. Multiples of 2.5 are exact in a float, and the last one, 31 * 2.5 =
    // 77.5, is what the desk's reader must return below.
    for (int k = 1; k <= 31; ++k) points[static_cast<size_t>(k)] = 2.5f * static_cast<float>(k);

    const std::string r = encode(e, points);
    EXPECT_EQ(r.substr(0, 10), "BR 218 123");
    EXPECT_EQ(static_cast<uint8_t>(r[locodb::kInUse]), 1);
    // The correction is kept as a magnitude with a sign bit, not as two's complement: -5 becomes
    // 16384 + 5 = 16389. The shift takes the upper half of the word at 24, and the mask leaves out
    // its top bit, which is not part of this number.
    EXPECT_EQ((u32(r, 24) >> 16) & 0x7FFF, 16389u);
    // Holds four of the six flags set above; flag1012 and flag1017 are also 1 and add nothing
    // here.
    EXPECT_EQ(static_cast<uint8_t>(r[598]), 0x0F);
    EXPECT_EQ(static_cast<uint8_t>(r[464]), 0x51);
    EXPECT_EQ(u32(r, 466), 0x1FFu);
    // Parameters from 311 on take one byte each from 712, so index 62 is parameter 373, the last
    // one stored.
    EXPECT_EQ(static_cast<uint8_t>(r[712 + 62]), 9);
    EXPECT_EQ(static_cast<uint8_t>(r[712 + 63]), 0) << "parameter 374 is never stored";
    // With nearly every field filled, a text or number running past its place into the end of the
    // record would show here.
    for (size_t i = 887; i < 1024; ++i) ASSERT_EQ(r[i], 0) << i;

    const locodb::LocoEntry d = decode(r);
    EXPECT_EQ(d.name, e.name);
    EXPECT_EQ(d.sxAddress, 74);
    EXPECT_EQ(d.delay, 12);
    EXPECT_EQ(d.maxSpeed, 140);
    EXPECT_EQ(d.runningTimeLimit, 32767);
    EXPECT_EQ(d.runningTime, 600);
    EXPECT_EQ(d.totalRunningTime, 1 << 25);
    EXPECT_EQ(d.timerCorrection, -5);
    // Each of the six was set to 1, so one lost flag makes the sum 5.
    EXPECT_EQ(d.addressAt97 + d.flag1018 + d.flag1019 + d.flag1012 + d.flag1026 + d.flag1017, 6);
    EXPECT_EQ(d.soundFile, e.soundFile);
    EXPECT_EQ(d.pictureFile, e.pictureFile);
    EXPECT_EQ(d.category, 7);
    EXPECT_EQ(d.secondAddress, 9999);
    EXPECT_EQ(d.decoderSystem, 3);
    EXPECT_EQ(d.params0[5], 200);
    EXPECT_EQ(d.params900[65], 4);
    EXPECT_EQ(d.functions1 + d.functions2, 2);
    EXPECT_EQ(d.text49, "Märklin");
    EXPECT_EQ(d.number169, "-17");
    EXPECT_EQ(d.number204, 1234567890123LL);
    EXPECT_EQ(d.text436, "F4");
    EXPECT_EQ(d.text422, "F5");
    EXPECT_EQ(d.sx1Values[3], "4");
    EXPECT_EQ(d.checkBits466, 0x1FF);
    EXPECT_EQ(d.combo1246, 5);
    EXPECT_EQ(d.text841, "Bemerkung");
    // The desk's reader sees the same values.
    const locodb::LocoRecord desk = locodb::decodeRecord(reinterpret_cast<const uint8_t*>(r.data()));
    EXPECT_EQ(desk.name, e.name);
    EXPECT_EQ(desk.secondAddress, 9999);
    EXPECT_EQ(desk.timerCorrection, -5);
    EXPECT_FLOAT_EQ(desk.speedPoints[31], 77.5f);
}

TEST(LocoDbWriter, TimerCorrectionAndTextWidths) {
    // What is written need not be what is read: 1000 survives, while 1001 comes back as -1001. The
    // last case, -16383, fills all 14 bits below the sign bit.
    const struct {
        int32_t stored, read;
    } cases[] = {{-5, -5}, {0, 0}, {1000, 1000}, {1001, -1001}, {-16383, -16383}};
    for (const auto& c : cases) {
        locodb::LocoEntry e;
        e.timerCorrection = c.stored;
        EXPECT_EQ(decode(encode(e)).timerCorrection, c.read) << c.stored;
    }
    locodb::LocoEntry e;
    e.name = "ABCDEFGHIJK";  // an eleventh character is lost, the next field untouched
    e.sxAddress = 5;
    const std::string r = encode(e);
    EXPECT_EQ(decode(r).name, "ABCDEFGHIJ");
    // The address stands as text directly behind the ten bytes of the name. A name written one
    // byte too far would leave K here.
    EXPECT_EQ(r.substr(10, 1), "5");
}

TEST(LocoDbWriter, ImportFlagReadsTheFourFlagsAsZero) {
    locodb::LocoEntry e;
    e.addressAt97 = e.flag1018 = e.flag1019 = e.flag1026 = 1;
    const std::string r = encode(e);
    // Shows first that the bits are in the record, so the zeros below come from the reader's
    // ignoreFlags and not from the writer.
    ASSERT_EQ(static_cast<uint8_t>(r[598]), 15);
    const locodb::LocoEntry d = decode(r, true);
    EXPECT_EQ(d.addressAt97 + d.flag1018 + d.flag1019 + d.flag1026, 0);
}

}  // namespace

// The sample database shipped in data/: a first start finds locos of every decoder system kind.
// The database program's own writer makes it; RXV_WRITE_SAMPLE=1 writes it into data/ again
// after a change here, otherwise the shipped file must equal what the writer writes now.
namespace sample {

struct Loco {
    const char* name;
    int system;  // 0 SX1, 1 SX2, 2-6 and 9 DCC, 7-8 Motorola
    // Goes into sxAddress for system 0 and into secondAddress for the others.
    int address;
    int maxSpeed;  // km/h at the top step
    int category;
    const char* type;
    std::array<const char*, 3> functions;
};

// The test below relies on these rows: names are unique and at most ten characters, since records
// are found again by the name read back; every system from 0 to 9 occurs; category, speed and
// first label are never empty. The order is free, as fill sorts.
const Loco kLocos[] = {
    {"BR 212 001", 0, 12, 100, 2, "Diesellok", {"Licht", "Horn", "Rangiergang"}},
    {"BR 64 118", 0, 23, 80, 1, "Dampflok", {"Licht", "Pfeife", "Rauch"}},
    {"BR 110 212", 1, 34, 150, 3, "E-Lok", {"Licht", "Horn", "Fernlicht"}},
    {"VT 98 9716", 5, 9716, 90, 4, "Triebwagen", {"Licht", "Horn", "Innenlicht"}},
    {"BR 218 430", 2, 3, 140, 2, "Diesellok", {"Licht", "Horn", "Kupplung"}},
    {"BR 101 055", 3, 56, 220, 3, "E-Lok", {"Licht", "Horn", "Fernlicht"}},
    {"BR 01 118", 4, 78, 130, 1, "Dampflok", {"Licht", "Pfeife", "Glocke"}},
    {"ICE 401 08", 6, 4010, 280, 4, "Triebwagen", {"Licht", "Horn", "Innenlicht"}},
    {"BR 294 817", 9, 2948, 80, 2, "Diesellok", {"Licht", "Horn", "Rangiergang"}},
    {"BR 150 091", 7, 15, 100, 3, "E-Lok", {"Licht", "Pfeife", ""}},
    {"BR 86 457", 8, 60, 80, 1, "Dampflok", {"Licht", "Pfeife", "Kupplung"}},
};

// Measured points rise steeply at first and level off towards the top step, which reaches
// the loco's top speed.
std::array<float, 32> speeds(int maxSpeed) {
    std::array<float, 32> points{};
    for (int k = 1; k <= 31; ++k) {
        const double x = k / 31.0;
        // The factor x * (1.6 - 0.6 * x) is 1 at x = 1, so step 31 gives maxSpeed. For 100 km/h,
        // step 1 gives 5.099, rounded to tenths 5.1, where a straight line would give 3.2.
        points[static_cast<size_t>(k)] =
            static_cast<float>(std::round(maxSpeed * x * (1.6 - 0.6 * x) * 10) / 10);
    }
    return points;
}

// Replaces the program's global list and speed table. Both are filled in the same order, and
// recordNumber keeps an entry tied to its speed row once sorting has moved the entry.
void fill() {
    LokDbListe.clear();
    GeschwindigkeitTabelle.clear();
    int32_t row = 0;
    for (const Loco& l : kLocos) {
        locodb::LocoEntry e;
        e.name = l.name;
        e.recordNumber = row++;
        e.decoderSystem = static_cast<uint8_t>(l.system);
        // Set for every system but 0, matching the choice of address field below.
        e.addressAt97 = l.system != 0 ? 1 : 0;
        if (l.system != 0)
            e.secondAddress = static_cast<int16_t>(l.address);
        else
            e.sxAddress = static_cast<int16_t>(l.address);
        e.maxSpeed = static_cast<int16_t>(l.maxSpeed);
        e.category = static_cast<uint8_t>(l.category);
        e.text14 = l.type;
        e.text380 = l.functions[0];
        e.text394 = l.functions[1];
        e.text408 = l.functions[2];
        e.functions1 = 1;
        e.delay = 2;
        LokDbListe.push_back(e);
        GeschwindigkeitTabelle.push_back(speeds(l.maxSpeed));
    }
    GeschwindigkeitTabelle.emplace_back();  // the spare row after the last record
    // As every save leaves the file: sorted by name.
    sortLokDbListe();
}

const Loco& byName(const std::string& name) {
    for (const Loco& l : kLocos)
        if (name == l.name) return l;
    // Marks the test as failed without ending it; the first row is returned only so that the
    // reference is valid.
    ADD_FAILURE() << name;
    return kLocos[0];
}

}  // namespace sample

TEST(LocoDbWriter, ShippedSampleIsWhatTheWriterWritesAndReadsBack) {
    const std::string shipped = std::string(RXV_SOURCE_DIR) + "/data/" + locodb::kFileName;
    TempFolder folder;
    sample::fill();
    LokDbDateiName = locodb::kFileName;
    ASSERT_TRUE(writeLokDbFile());
    const std::string written = TempFolder::read(locodb::kFileName);
    // An unset variable gives null, which is tested before the string is built. Any value but 1
    // leaves the shipped file alone.
    if (const char* w = std::getenv("RXV_WRITE_SAMPLE"); w && std::string(w) == "1")
        TempFolder::write(shipped, written);
    ASSERT_EQ(TempFolder::read(shipped), written) << "data/LokDB_V4.dat differs from the writer's sample";

    // The desk's reader: every loco in use, with its system, address, speeds and labels.
    const locodb::LoadResult desk = locodb::loadDatabase();
    ASSERT_TRUE(desk.opened);
    // Fatal, because the loop and the comparison of names further down expect one record for each
    // row.
    ASSERT_EQ(desk.records.size(), std::size(sample::kLocos));
    std::set<int> systems;
    std::vector<std::string> names;
    for (size_t i = 0; i < desk.records.size(); ++i) {
        const locodb::LocoRecord& r = desk.records[i];
        // Looked up by name, since the file is sorted and index i does not match the row in
        // kLocos.
        const sample::Loco& l = sample::byName(r.name);
        names.push_back(r.name);
        EXPECT_TRUE(r.inUse);
        EXPECT_EQ(r.name, l.name);
        EXPECT_EQ(r.decoderSystem, l.system);
        EXPECT_EQ(l.system != 0 ? r.secondAddress : r.sxAddress, l.address) << l.name;
        EXPECT_GT(r.category, 0);
        EXPECT_FLOAT_EQ(r.speedPoints[31], static_cast<float>(l.maxSpeed));
        EXPECT_GT(r.speedPoints[1], 0.0f);
        systems.insert(r.decoderSystem);
    }
    // A set drops repeats: eleven locos, two of them with system 0, give ten entries.
    EXPECT_EQ(systems, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // The database's own reader, after its sort by name.
    LokDbListe.clear();
    // The list was emptied just before, so its entries now come from the file and not from fill.
    LokDbEinlesenPr("");
    sortLokDbListe();
    ASSERT_EQ(LokDbListe.size(), std::size(sample::kLocos));
    std::vector<std::string> sorted;
    for (const LokDbEintragDaten& e : LokDbListe) sorted.push_back(e.name);
    // names was collected in file order, so equality shows that the file was already sorted when
    // written.
    EXPECT_EQ(names, sorted) << "the records stand in the order of their names";
    for (const LokDbEintragDaten& e : LokDbListe) {
        EXPECT_FALSE(e.text380.empty()) << e.name;
        EXPECT_NE(e.category, 0) << e.name;
        // The speed row is found through recordNumber, not through the entry's place in the sorted
        // list.
        EXPECT_GT(GeschwindigkeitTabelle[static_cast<size_t>(e.recordNumber)][31], 0.0f) << e.name;
    }
}
