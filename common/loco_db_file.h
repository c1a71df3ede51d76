// The locomotive database file "LokDB_V4.dat": 1024-byte records without a header, and the
// two older forms it is converted from (805-byte records of "LokDB_V3.dat", 605-byte records of
// a version-1.7 file stored under the new name). Every program that reads the database goes
// through this codec; it links no widget code and asks its questions through the program
// services (layout/services.h).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace locodb {

constexpr int kRecordSize = 1024;
constexpr int kV3RecordSize = 805;   // bytes 0..803 kept
constexpr int kV17RecordSize = 605;  // bytes 0..603 kept

// Byte offsets and widths of the fields every program reads.
constexpr int kName = 0, kNameWidth = 10;
constexpr int kAddressText = 10, kAddressTextWidth = 3;
constexpr int kDelay = 13;
constexpr int kPackedWord = 24;  // running-time limit, timer correction, arrow reversal
constexpr int kRunningTime = 28;
constexpr int kSecondAddress = 97;
constexpr int kMaxSpeed = 170;
constexpr int kSoundFile = 212, kSoundFileWidth = 84;
constexpr int kPictureFile = 296, kPictureFileWidth = 84;
constexpr int kInUse = 465;
constexpr int kSpeedPoints = 474;  // point k (1..31) at 474 + 4 (k - 1), 32-bit floats
constexpr int kFlags = 598;        // bit 1 electric coupling, bit 2 horn sound
constexpr int kCategory = 599;
constexpr int kSecondCounter = 600;
constexpr int kDecoderSystem = 604;
constexpr int kFunctions1 = 885;
constexpr int kFunctions2 = 886;

constexpr const char* kFileName = "LokDB_V4.dat";
constexpr const char* kV3FileName = "LokDB_V3.dat";
constexpr const char* kV17BackupName = "LokDB_V3_SAVE_317.DAT";

// One record as the programs use it.
struct LocoRecord {
    bool inUse = false;
    std::string name;
    int16_t sxAddress = 0;
    uint8_t delay = 0;
    int32_t runningTimeLimit = 0;  // minutes, sign-extended from 16 bits
    int32_t timerCorrection = 0;
    uint8_t arrowReversal = 0;
    int32_t runningTime = 0;  // seconds
    int32_t secondCounter = 0;
    int16_t secondAddress = 0;
    int16_t maxSpeed = 0;
    std::string soundFile;
    std::string pictureFile;
    std::array<float, 32> speedPoints{};  // [1..31]; [0] unused and 0
    uint8_t electricCoupling = 0;
    uint8_t hornSound = 0;
    int8_t category = 0;
    int8_t decoderSystem = 0;
    uint8_t functions1 = 0;
    uint8_t functions2 = 0;
};

// A fixed-width text field: up to the first zero byte, blanks trimmed, cp1252 to UTF-8.
std::string readTextField(const uint8_t* record, int offset, int width);
// Decodes one 1024-byte record (shorter input counts as zero-padded).
LocoRecord decodeRecord(const uint8_t* record, size_t length = kRecordSize);
// Timer correction from bits 16..30 of the packed word: above 1000 it is minus its low 14 bits.
int32_t timerCorrectionFromPacked(int32_t packed);

// True when `size` counts as whole records of `recordSize`: the record count and the size
// divided by the record size agree to two decimals, i.e. the remainder is below 0.005 of a
// record (at most 5 bytes for 1024, at most 3 for 605).
bool countsAsWholeRecords(int64_t size, int recordSize);

// Copies bytes 0..recordSize-2 of each of `count` old records into 1024-byte records.
std::string convertRecords(const std::string& old, int recordSize, int64_t count);

// The version-1.7 question's title, read in the current language from the settings language
// file, and the question for `count` records (ask for the title first: it reads the texts).
std::string v17Title();
std::string v17Question(int64_t count);
// Tells the user that the version-1.7 file `fileName` was not converted: no loco is read from
// it, and it stays as it is.
void tellV17NotConverted(const std::string& fileName);
// True when `size` bytes are a version-1.7 file: not whole 1024-byte records, but whole 605-byte
// ones.
bool isV17Size(int64_t size);

// The result of reading the database folder.
struct LoadResult {
    bool opened = false;  // "LokDB_V4.dat" could be read as the current form
    // The file is a version-1.7 one that was not converted (the user declined, or the conversion
    // failed): nothing was read, the user was told, and the file stays as it is.
    bool unconverted = false;
    int64_t recordCount = 0;          // records read (rows of the speed table are 0..recordCount)
    std::vector<LocoRecord> records;  // every record read, in file order (inUse tells)
    std::string error;                // a conversion that failed, as shown to the user
};

// Reads "LokDB_V4.dat" in `folder` ("" = current folder), converting a "LokDB_V3.dat" or a
// version-1.7 file first when the user agrees. A failed conversion leaves every file as it
// was and shows its message; an old file that stays unconverted is never read as records of
// the current form, whose fields would lie across two old records.
LoadResult loadDatabase(const std::string& folder = std::string());

// Decodes a database image already in memory: whole 1024-byte records only, no conversion.
LoadResult decodeDatabase(const std::string& bytes);

// Every field of a record, as the locomotive database edits it (its list element). Texts are
// UTF-8; decoder parameters are indexed by their parameter number's position in the record.
struct LocoEntry {
    std::string name;
    int16_t sxAddress = 0;
    int16_t delay = 0;
    int32_t recordNumber = 0;
    int16_t maxSpeed = 0;
    int32_t runningTimeLimit = 0;  // minutes
    int32_t runningTime = 0;       // seconds
    int32_t totalRunningTime = 0;  // seconds
    int32_t timerCorrection = 0;
    uint8_t addressAt97 = 0;  // bit 0 of 598
    uint8_t flag1018 = 0;     // bit 1 of 598
    uint8_t flag1019 = 0;     // bit 3 of 598
    uint8_t flag1012 = 0;     // bit 31 of 24
    std::string soundFile;
    std::string pictureFile;
    uint8_t category = 0;
    uint8_t flag1026 = 0;  // bit 2 of 598
    int16_t secondAddress = 0;
    uint8_t decoderSystem = 0;
    std::array<uint8_t, 104> params0{};  // parameters 0..103
    uint8_t functions1 = 0, functions2 = 0;
    std::array<uint8_t, 67> params311{};  // parameters 311..377 (374..377 never stored)
    std::array<uint8_t, 66> params900{};  // parameters 900..965
    std::string text14, text32, text49, text99, text119;
    std::string number169;  // -128..127 as decimal text
    uint8_t flag1017 = 0;   // bit 0 of 464
    std::string text172, text192;
    int64_t number204 = 0;  // the decimal number x 10000
    std::string text380, text394, text408, text436, text422, text450;
    std::array<std::string, 4> sx1Values;  // 470..473 as decimal texts
    int32_t checkBits466 = 0;
    uint8_t combo1246 = 0;  // bits 4..7 of 464
    std::string text841;
};

// Decodes every field of one 1024-byte record; `ignoreFlags598` reads the four bits of 598 as 0.
LocoEntry decodeEntry(const uint8_t* record, int32_t recordNumber, bool ignoreFlags598 = false);
// Encodes the entry and its speed points [1..31] into one record marked in use. The record
// must be zero on entry: fields are only written, reserved bytes stay as they are.
void encodeEntry(const LocoEntry& entry, const std::array<float, 32>& speedPoints, uint8_t* record);
// Stores a text field: at most `width` bytes of its cp1252 form, zero bytes after a shorter one.
void writeTextField(uint8_t* record, int offset, int width, const std::string& utf8);
// Bits 16..30 of the packed word for a timer correction (negative: -v with bit 14 set).
uint32_t timerCorrectionToPacked(int32_t correction);

}  // namespace locodb
