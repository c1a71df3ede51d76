// The database writer against the reader: every field of a record written and read back.
#include <gtest/gtest.h>

#include <cstring>

#include "desk/shared/loco_db_file.h"

namespace {

uint32_t u32(const std::string& r, int off) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(r[static_cast<size_t>(off + i)]);
    return v;
}

std::string encode(const locodb::LocoEntry& e, const std::array<float, 32>& points = {}) {
    std::string r(locodb::kRecordSize, '\0');
    locodb::encodeEntry(e, points, reinterpret_cast<uint8_t*>(&r[0]));
    return r;
}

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
    e.number204 = 1234567890123LL;
    e.text380 = "Licht";
    e.text394 = "Horn";
    e.text408 = "Glocke";
    e.text436 = "F4";
    e.text422 = "F5";
    e.text450 = "F6";
    e.sx1Values = {"1", "2", "3", "4"};
    e.checkBits466 = 0x1FF;
    e.combo1246 = 5;
    e.text841 = "Bemerkung";
    std::array<float, 32> points{};
    for (int k = 1; k <= 31; ++k) points[static_cast<size_t>(k)] = 2.5f * static_cast<float>(k);

    const std::string r = encode(e, points);
    EXPECT_EQ(r.substr(0, 10), "BR 218 123");
    EXPECT_EQ(static_cast<uint8_t>(r[locodb::kInUse]), 1);
    EXPECT_EQ((u32(r, 24) >> 16) & 0x7FFF, 16389u);
    EXPECT_EQ(static_cast<uint8_t>(r[598]), 0x0F);
    EXPECT_EQ(static_cast<uint8_t>(r[464]), 0x51);
    EXPECT_EQ(u32(r, 466), 0x1FFu);
    EXPECT_EQ(static_cast<uint8_t>(r[712 + 62]), 9);
    EXPECT_EQ(static_cast<uint8_t>(r[712 + 63]), 0) << "parameter 374 is never stored";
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
    EXPECT_EQ(r.substr(10, 1), "5");
}

TEST(LocoDbWriter, ImportFlagReadsTheFourFlagsAsZero) {
    locodb::LocoEntry e;
    e.addressAt97 = e.flag1018 = e.flag1019 = e.flag1026 = 1;
    const std::string r = encode(e);
    ASSERT_EQ(static_cast<uint8_t>(r[598]), 15);
    const locodb::LocoEntry d = decode(r, true);
    EXPECT_EQ(d.addressAt97 + d.flag1018 + d.flag1019 + d.flag1026, 0);
}

}  // namespace
