// The loco database codec on small generated files: the fields every program reads, the size
// test and both conversions with their questions.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "common/language.h"
#include "common/loco_db_file.h"
#include "layout/services.h"
#include "temp_folder.h"

namespace {

// A 1024-byte record in use, with a name and an SX address.
std::string record(const std::string& name, const std::string& address, int inUse = 1) {
    // All bytes start as zero, so a field that a test does not set decodes as 0 or as an empty
    // text. The lengths are capped at the field widths to keep a long name or address out of the
    // neighbouring fields.
    std::string r(locodb::kRecordSize, '\0');
    std::memcpy(&r[locodb::kName], name.data(), std::min<size_t>(name.size(), locodb::kNameWidth));
    std::memcpy(&r[locodb::kAddressText], address.data(), std::min<size_t>(address.size(), 3));
    r[locodb::kInUse] = static_cast<char>(inUse);
    return r;
}

// Writes the low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
void put32(std::string& r, int off, uint32_t v) {
    for (int i = 0; i < 4; ++i) r[static_cast<size_t>(off + i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Stores the float's bit pattern unchanged, in the same byte order as put32.
void putFloat(std::string& r, int off, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    put32(r, off, v);
}

// Questions answered with `answer`; the questions asked are kept. The conversions take their
// texts from the installed settings language files.
struct Questions {
    std::vector<std::string> asked;
    // The language files are copied to plain names in the current folder, so the test's TempFolder
    // must exist first. Overwriting is needed because some tests create several Questions in one
    // folder.
    explicit Questions(bool answer) {
        for (const char* name : {"Setup_V4.Lang_DE", "Setup_V4.Lang_EN"})
            std::filesystem::copy_file(std::string(RXV_SOURCE_DIR) + "/data/" + name, name,
                                       std::filesystem::copy_options::overwrite_existing);
        // The hook holds this object's address, so a Questions must stay where it was made; its
        // destructor removes the hook.
        services.askYesNo = [this, answer](const std::string& caption, const std::string& text) {
            asked.push_back(caption + "|" + text);
            return answer;
        };
        // Messages are swallowed here; a test that wants to see them sets its own hook after
        // creating the Questions.
        services.messageBox = [](const std::string&, const std::string&, bool) {};
    }
    ~Questions() {
        // A test may have switched the language, and the next one expects German.
        Sprache = 1;
        services.askYesNo = nullptr;
        services.messageBox = nullptr;
    }
};

TEST(LocoDbFile, DecodesTheFieldsOfARecord) {
    std::string r = record(" V 200\0xx", "7  ");
    r[locodb::kDelay] = 12;
    // running-time limit -3 (low 16 bits), correction stored for -5 (16384 + 5), arrow bit set
    put32(r, locodb::kPackedWord, 0x80000000u | (16389u << 16) | 0xFFFDu);
    // The lower 24 bits are 0x64, so the running time is 100; the second counter's 50 is then
    // raised to the same 100.
    put32(r, locodb::kRunningTime, 0x7F000064u);  // the high byte is not running time
    put32(r, locodb::kSecondCounter, 50);         // below the whole value at 28: raised
    // Two bytes, low one first: 0x34 and 0x12 give 0x1234.
    r[locodb::kSecondAddress] = static_cast<char>(0x34);
    r[locodb::kSecondAddress + 1] = 0x12;
    r[locodb::kMaxSpeed] = 120;
    std::memcpy(&r[locodb::kSoundFile], "  horn.wav  ", 12);
    // Byte E4 is ä in the single-byte Western code; decoding has to turn it into the ä of the
    // expected text.
    std::memcpy(&r[locodb::kPictureFile], "Bild\xE4.png", 9);
    // The first stored float belongs to speedPoints[1], so the one 30 floats further on is
    // speedPoints[31]. Element 0 is not in the file and stays 0.
    putFloat(r, locodb::kSpeedPoints, 4.5f);
    putFloat(r, locodb::kSpeedPoints + 4 * 30, 160.0f);
    r[locodb::kFlags] = 0x06;
    r[locodb::kCategory] = 3;
    r[locodb::kDecoderSystem] = 2;
    r[locodb::kFunctions1] = 1;
    const locodb::LocoRecord d = locodb::decodeRecord(reinterpret_cast<const uint8_t*>(r.data()));
    EXPECT_TRUE(d.inUse);
    EXPECT_EQ(d.name, "V 200");
    EXPECT_EQ(d.sxAddress, 7);
    EXPECT_EQ(d.delay, 12);
    EXPECT_EQ(d.runningTimeLimit, -3);
    EXPECT_EQ(d.timerCorrection, -5);
    EXPECT_EQ(d.arrowReversal, 1);
    EXPECT_EQ(d.runningTime, 100);
    EXPECT_EQ(d.secondCounter, 100);
    EXPECT_EQ(d.secondAddress, 0x1234);
    EXPECT_EQ(d.maxSpeed, 120);
    EXPECT_EQ(d.soundFile, "horn.wav");
    EXPECT_EQ(d.pictureFile, "Bildä.png");
    EXPECT_FLOAT_EQ(d.speedPoints[1], 4.5f);
    EXPECT_FLOAT_EQ(d.speedPoints[31], 160.0f);
    EXPECT_EQ(d.speedPoints[0], 0.0f);
    EXPECT_EQ(d.electricCoupling, 1);
    EXPECT_EQ(d.hornSound, 1);
    EXPECT_EQ(d.category, 3);
    EXPECT_EQ(d.decoderSystem, 2);
    EXPECT_EQ(d.functions1, 1);
    EXPECT_EQ(d.functions2, 0);
}

// A stored correction up to 1000 is taken as it is, a larger one is negative. 16389 loses the
// offset 16384 and gives -5, while 1001 is too small to hold that offset and gives -1001. The
// second counter is never less than the running time.
TEST(LocoDbFile, TimerCorrectionAndSecondCounterEdges) {
    EXPECT_EQ(locodb::timerCorrectionFromPacked(static_cast<int32_t>(16389u << 16)), -5);
    EXPECT_EQ(locodb::timerCorrectionFromPacked(1000 << 16), 1000);
    EXPECT_EQ(locodb::timerCorrectionFromPacked(1001 << 16), -1001);
    std::string r = record("A", "1");
    put32(r, locodb::kRunningTime, 500);
    put32(r, locodb::kSecondCounter, 500);  // equal stays
    EXPECT_EQ(locodb::decodeRecord(reinterpret_cast<const uint8_t*>(r.data())).secondCounter, 500);
    put32(r, locodb::kSecondCounter, 900);  // larger stays
    EXPECT_EQ(locodb::decodeRecord(reinterpret_cast<const uint8_t*>(r.data())).secondCounter, 900);
}

// The quotient, rounded to two decimals, must equal the number of complete records. 1029 / 1024 is
// 1.0049 and rounds to 1.00, but 1030 / 1024 is 1.0059 and rounds to 1.01. A file slightly too
// short fails as well: 2043 / 1024 rounds to 2.00 but holds only one complete record.
TEST(LocoDbFile, SizeTestCountsWholeRecordsToTwoDecimals) {
    struct Case {
        int64_t size;
        int recordSize;
        bool whole;
    } cases[] = {{0, 1024, true},
                 {1029, 1024, true},
                 {1030, 1024, false},
                 {3 * 1024 + 4, 1024, true},
                 {2 * 1024 - 5, 1024, false},
                 {1210, 605, true},
                 {1213, 605, true},
                 {1214, 605, false},
                 {1210, 1024, false},
                 {int64_t(100000) * 1024 + 5, 1024, true}};
    for (const Case& c : cases)
        EXPECT_EQ(locodb::countsAsWholeRecords(c.size, c.recordSize), c.whole)
            << c.size << " / " << c.recordSize;
}

TEST(LocoDbFile, LoadsWholeRecordsAndKeepsRowsOfUnusedOnes) {
    TempFolder tmp;
    std::string unused = record("Alt", "3");
    // Only the value 1 is used here for a record in use; 2 must decode as unused. Such a record
    // still keeps its row, so the third one stays at index 2.
    unused[locodb::kInUse] = 2;
    // The four extra bytes make 3076, which still counts as three records, and they are not read
    // as a fourth.
    TempFolder::write(locodb::kFileName, record("Erste", "5") + unused + record("Dritte", "9") + "abcd");
    const locodb::LoadResult r = locodb::loadDatabase();
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(r.recordCount, 3);
    ASSERT_EQ(r.records.size(), 3u);
    EXPECT_TRUE(r.records[0].inUse);
    EXPECT_FALSE(r.records[1].inUse);
    EXPECT_EQ(r.records[2].name, "Dritte");
}

TEST(LocoDbFile, EmptyAndMissingFiles) {
    TempFolder tmp;
    EXPECT_FALSE(locodb::loadDatabase().opened);
    // An empty file counts as opened with no records, unlike a missing one.
    TempFolder::write(locodb::kFileName, "");
    const locodb::LoadResult r = locodb::loadDatabase();
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(r.recordCount, 0);
}

TEST(LocoDbFile, Version17FileIsConvertedWithBackupWhenTheUserAgrees) {
    TempFolder tmp;
    std::string old;
    for (const char* name : {"Eins", "Zwei"}) {
        // Cut to 605 bytes, the two records make a file of 1210 bytes, which the size test takes
        // as the old form.
        std::string r = record(name, "12").substr(0, locodb::kV17RecordSize);
        r[604] = 7;  // byte 604 of the old form is dropped
        old += r;
    }
    TempFolder::write(locodb::kFileName, old);
    Questions q(true);
    const locodb::LoadResult r = locodb::loadDatabase();
    ASSERT_EQ(q.asked.size(), 1u);
    EXPECT_NE(q.asked[0].find("LokDB der V1.7|Alte Lok-Datenbank der Version 1.7"), std::string::npos);
    EXPECT_NE(q.asked[0].find("Sollen die 2 Loks"), std::string::npos);
    EXPECT_NE(q.asked[0].find("'LokDB_V3_SAVE_317.DAT'"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(locodb::kFileName), 2048u);
    // The backup keeps both old records at their full 605 bytes.
    EXPECT_EQ(std::filesystem::file_size(locodb::kV17BackupName), 1210u);
    ASSERT_EQ(r.recordCount, 2);
    EXPECT_EQ(r.records[1].name, "Zwei");
    EXPECT_EQ(r.records[1].sxAddress, 12);
    // The current form has this field at byte 604, so the old 7 would show up here if that byte
    // were copied.
    EXPECT_EQ(r.records[1].decoderSystem, 0);
}

// A version-1.7 file that stays unconverted (declined, or its backup cannot be written) is not
// read as records of the current form, each of which would lie across two old ones: nothing is
// read, the user is told, and the file stays as it is.
TEST(LocoDbFile, AVersion17FileLeftUnconvertedIsNotReadAndStaysAsItIs) {
    TempFolder tmp;
    std::string old;
    for (const char* name : {"A", "B"}) old += record(name, "1").substr(0, locodb::kV17RecordSize);
    // The declined case has to run first, as the directory made for the other one stays in the
    // folder.
    for (const bool backupFails : {false, true}) {
        SCOPED_TRACE(backupFails ? "backup fails" : "declined");
        TempFolder::write(locodb::kFileName, old);
        // A directory of the backup's name keeps a file from being written there.
        if (backupFails) std::filesystem::create_directory(locodb::kV17BackupName);
        // The answer is no in the declined case and yes in the other, so that the conversion gets
        // as far as its backup.
        Questions q(backupFails);
        std::vector<std::string> told;
        // Set after q, whose constructor would otherwise replace it with the silent hook.
        services.messageBox = [&told](const std::string& caption, const std::string& text, bool) {
            told.push_back(caption + "|" + text);
        };
        const locodb::LoadResult r = locodb::loadDatabase();
        EXPECT_EQ(q.asked.size(), 1u);
        EXPECT_FALSE(r.opened);
        EXPECT_TRUE(r.unconverted);
        EXPECT_TRUE(r.records.empty());
        // Declining is no error; only the failed backup leaves an error text.
        EXPECT_EQ(r.error.empty(), !backupFails);
        ASSERT_FALSE(told.empty());
        EXPECT_NE(told.back().find("LokDB der V1.7|Die Lok-Datenbank LokDB_V4.dat ist noch in der Form der "
                                   "Version 1.7 und wurde nicht übertragen"),
                  std::string::npos)
            << told.back();
        EXPECT_EQ(TempFolder::read(locodb::kFileName), old);
        // Asks for a regular file because in the second case a directory of this name does exist.
        EXPECT_FALSE(std::filesystem::is_regular_file(locodb::kV17BackupName));
    }
}

// A size that fits neither form is read as whole 1024-byte records, without a question and
// without reading past the end.
TEST(LocoDbFile, ASizeOfNeitherFormReadsWholeRecordsOnly) {
    TempFolder tmp;
    // 1724 bytes are 1.68 new or 2.85 old records; the 700 bytes after the first are left out.
    TempFolder::write(locodb::kFileName, record("A", "1") + std::string(700, 'x'));
    Questions q(true);
    const locodb::LoadResult r = locodb::loadDatabase();
    EXPECT_TRUE(q.asked.empty());
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(r.recordCount, 1);
}

TEST(LocoDbFile, Version3FileIsConvertedOnlyWhenTheUserAgrees) {
    TempFolder tmp;
    std::string old;
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        std::string r = record(name, "20").substr(0, locodb::kV3RecordSize);
        // Unlike in the 1.7 form, byte 604 is carried over and comes back as decoderSystem.
        r[604] = 4;
        r[804] = 9;
        old += r;
    }
    TempFolder::write(locodb::kV3FileName, old);
    {
        // Each block ends its Questions before the next begins, so the hooks, the list of
        // questions and the language start afresh.
        Questions q(false);
        EXPECT_FALSE(locodb::loadDatabase().opened);
        ASSERT_EQ(q.asked.size(), 1u);
        EXPECT_EQ(q.asked[0], "RX-VELON LokDB Update|Sollen die 3 Loks der alten LokDB übernommen werden? ");
        // Declining writes no new file, so the next load asks again.
        EXPECT_FALSE(std::filesystem::exists(locodb::kFileName));
    }
    {
        Questions q(false);
        // The question must follow the language set at the time of loading.
        Sprache = 2;
        EXPECT_FALSE(locodb::loadDatabase().opened);
        ASSERT_EQ(q.asked.size(), 1u);
        EXPECT_EQ(q.asked[0],
                  "RX-VELON loco database update|Shall the 3 locos of the old loco database be taken over? ");
    }
    Questions q(true);
    const locodb::LoadResult r = locodb::loadDatabase();
    ASSERT_EQ(r.recordCount, 3);
    EXPECT_EQ(r.records[2].name, "Gamma");
    EXPECT_EQ(r.records[2].decoderSystem, 4);  // bytes 0..803 are kept
    EXPECT_EQ(std::filesystem::file_size(locodb::kFileName), 3u * 1024u);
    // The old file is still there at its full size after the conversion.
    EXPECT_EQ(std::filesystem::file_size(locodb::kV3FileName), 3u * 805u);
}

}  // namespace
