/*
 * Converts the locomotive database between its file bytes and the records the programs use.
 * loadDatabase reads the file, lets convertV3 or convertV17 bring an older form to 1024-byte
 * records once the user agrees, and passes the bytes to decodeDatabase, which runs decodeRecord on
 * each record. The second half serves the editor: decodeEntry builds on decodeRecord, and
 * encodeEntry writes the same offsets back. The conversion messages come from the shared settings
 * text table, so SetupSpracheLesenPr has to run before st() is used. A conversion's failure text
 * travels back in LoadResult::error.
 */
#include "common/loco_db_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/language.h"
#include "layout/services.h"
#include "platform/files.h"
#include "platform/text.h"

namespace locodb {

namespace {

// Builds the value byte by byte, lowest first, so neither the machine's byte order nor an
// unaligned offset matters: 01 02 00 00 gives 513. Each byte is widened before its shift, which
// keeps the top byte out of a signed int's sign bit.
uint32_t u32(const uint8_t* r, int off) {
    return static_cast<uint32_t>(r[off]) | static_cast<uint32_t>(r[off + 1]) << 8 |
           static_cast<uint32_t>(r[off + 2]) << 16 | static_cast<uint32_t>(r[off + 3]) << 24;
}
// The last cast restores the sign: FF FF gives -1, 2C 01 gives 300.
int16_t i16(const uint8_t* r, int off) {
    return static_cast<int16_t>(static_cast<uint16_t>(r[off] | r[off + 1] << 8));
}

// An empty folder must give the bare name; a leading "/" would turn it into a path from the root.
std::string inFolder(const std::string& folder, const char* name) {
    return folder.empty() ? std::string(name) : folder + "/" + name;
}

// The conversions' texts are the settings file's, which every program that reads the database
// has; it is read again when a conversion asks, so the texts follow the current language.
enum ConversionText {
    kUpdateTitle = 217,
    kShallThe = 218,
    kTakeOver = 219,
    kConversionTitle = 220,
    kNewFile = 221,
    kCannotCreate = 222,
    kV17Title = 223,
    kOldV17 = 224,
    kCopyOver = 225,
    kBackupOf = 226,
    kFileCannotBeCreated = 227,
    kOutOfMemory = 228,
    kV17NotConverted = 240,
};
// There is no range check: n has to be a ConversionText number, all of which lie below
// kSetupTextCount. The reference points into the table, so a reload changes the text behind it.
const std::string& st(int n) {
    return SetupTextTabelle[n];
}

// Converts the old records of `path` in memory; false (with the message shown) when memory fails.
bool convertInMemory(const std::string& old, int recordSize, int64_t count, const std::string& caption,
                     std::string& converted, LoadResult& result) {
    // The new image is larger than the old one: 100 records of 605 bytes grow from 60500 to 102400
    // bytes. Running out of memory becomes a message and false, and the callers then return before
    // they write the new database.
    try {
        converted = convertRecords(old, recordSize, count);
        return true;
    } catch (const std::bad_alloc&) {
        result.error = st(kOutOfMemory) + "    ";
        showErrorBox(caption, result.error);
        return false;
    }
}

// Step 1: "LokDB_V4.dat" is missing and "LokDB_V3.dat" exists.
void convertV3(const std::string& folder, LoadResult& result) {
    std::string old;
    // An unreadable V3 file ends the step without a message. The function returns nothing:
    // loadDatabase learns the outcome by trying to read the new file again.
    if (plat::readBytes(inFolder(folder, kV3FileName), old) != plat::FileStatus::Ok) return;
    // The division drops an incomplete last record.
    const int64_t n = static_cast<int64_t>(old.size()) / kV3RecordSize;
    SetupSpracheLesenPr();
    if (!askYesNo(st(kUpdateTitle), st(kShallThe) + " " + std::to_string(n) + " " + st(kTakeOver) + " "))
        return;
    std::string converted;
    if (!convertInMemory(old, kV3RecordSize, n, st(kConversionTitle), converted, result)) return;
    // Only the new name is written, so the V3 file stays as it was whether this succeeds or not.
    if (plat::writeBytes(inFolder(folder, kFileName), converted) != plat::FileStatus::Ok) {
        result.error = st(kNewFile) + "   " + kFileName + "    " + st(kCannotCreate) + "    ";
        showErrorBox(st(kConversionTitle), result.error);
    }
}

// Step 4: a version-1.7 file under the new name. Returns true when it was converted.
bool convertV17(const std::string& folder, std::string& bytes, LoadResult& result) {
    // isV17Size lets through up to 3 surplus bytes, which the division drops: 6053 bytes are 10
    // records.
    const int64_t n = static_cast<int64_t>(bytes.size()) / kV17RecordSize;
    const std::string title = v17Title();  // reads the texts the question takes
    if (!askYesNo(title, v17Question(n))) return false;
    // The backup comes first and the new file replaces the old one in one rename, so a failure
    // at any point leaves the old database readable.
    if (plat::writeBytes(inFolder(folder, kV17BackupName), bytes) != plat::FileStatus::Ok) {
        result.error = st(kFileCannotBeCreated) + "    ";
        showErrorBox(st(kV17Title), result.error);
        return false;
    }
    std::string converted;
    if (!convertInMemory(bytes, kV17RecordSize, n, st(kV17Title), converted, result)) return false;
    if (plat::writeBytes(inFolder(folder, kFileName), converted) != plat::FileStatus::Ok) {
        result.error = st(kFileCannotBeCreated) + "    ";
        showErrorBox(st(kV17Title), result.error);
        return false;
    }
    // The caller gets the converted image in place of the old bytes and decodes it without reading
    // the file again. On each false return `bytes` still holds the old form.
    bytes.swap(converted);
    return true;
}

}  // namespace

std::string v17Title() {
    SetupSpracheLesenPr();
    return st(kV17Title);
}

void tellV17NotConverted(const std::string& fileName) {
    const std::string title = v17Title();  // reads the texts
    std::string text = st(kV17NotConverted);
    // Only the first '#' gives way to the file name; a text without one is shown unchanged.
    const size_t mark = text.find('#');
    if (mark != std::string::npos) text.replace(mark, 1, fileName);
    showMessageBox(title, text);
}

// The current form is tested first and wins when both fit, so an empty file is not taken for an
// old one. 6050 bytes leave 930 over at 1024 but nothing at 605, which makes them ten old records.
bool isV17Size(int64_t size) {
    return !countsAsWholeRecords(size, kRecordSize) && countsAsWholeRecords(size, kV17RecordSize);
}

std::string v17Question(int64_t count) {
    return st(kOldV17) + "\n" + st(kShallThe) + " " + std::to_string(count) + " " + st(kCopyOver) + "   " +
           "\n" + st(kBackupOf) + " '" + kV17BackupName + "'";
}

// A text that fills its field has no zero byte, so strnlen stops at the width. The cut comes
// before the conversion because the width counts cp1252 bytes, and a character may take several in
// UTF-8.
std::string readTextField(const uint8_t* record, int offset, int width) {
    const char* p = reinterpret_cast<const char*>(record + offset);
    const size_t len = strnlen(p, static_cast<size_t>(width));
    return plat::trimBlanks(plat::cp1252ToUtf8(std::string(p, len)));
}

// The mask 0x7FFF drops bit 31, which belongs to the arrow reversal. A field of 0x4005 is 16389,
// above 1000, and its low 14 bits make it -5; a field of 1000 stays 1000.
int32_t timerCorrectionFromPacked(int32_t packed) {
    const int32_t v = static_cast<int32_t>((static_cast<uint32_t>(packed) >> 16) & 0x7FFF);
    return v > 1000 ? -(v & 0x3FFF) : v;
}

LocoRecord decodeRecord(const uint8_t* data, size_t length) {
    // Decoding works on a zeroed full-size copy, so the fixed offsets below stay in range for
    // short input and the absent fields read as 0 or empty.
    uint8_t r[kRecordSize] = {};
    std::memcpy(r, data,
                length < static_cast<size_t>(kRecordSize) ? length : static_cast<size_t>(kRecordSize));
    LocoRecord d;
    d.inUse = static_cast<int8_t>(r[kInUse]) == 1;
    d.name = readTextField(r, kName, kNameWidth);
    d.sxAddress =
        static_cast<int16_t>(plat::parseIntPrefix(readTextField(r, kAddressText, kAddressTextWidth)));
    d.delay = r[kDelay];
    const int32_t packed = static_cast<int32_t>(u32(r, kPackedWord));
    // Going through int16_t restores the sign of the low half: FFFF becomes -1.
    d.runningTimeLimit = static_cast<int16_t>(packed & 0xFFFF);
    d.timerCorrection = timerCorrectionFromPacked(packed);
    d.arrowReversal = static_cast<uint8_t>((static_cast<uint32_t>(packed) >> 31) & 1);
    const int32_t whole = static_cast<int32_t>(u32(r, kRunningTime));
    // Only the low 24 bits count as running time, while the comparison below uses the whole stored
    // word.
    d.runningTime = whole & 0xFFFFFF;
    d.secondCounter = static_cast<int32_t>(u32(r, kSecondCounter));
    // Keeps the counter from falling behind the running time: with 3600 stored at 28 and 0 at 600,
    // it reads as 3600.
    if (d.secondCounter < whole) d.secondCounter = d.runningTime;
    d.secondAddress = i16(r, kSecondAddress);
    d.maxSpeed = i16(r, kMaxSpeed);
    d.soundFile = readTextField(r, kSoundFile, kSoundFileWidth);
    d.pictureFile = readTextField(r, kPictureFile, kPictureFileWidth);
    for (int k = 1; k <= 31; ++k) {
        // Point k sits at index k - 1 in the file, so point 31 occupies 594..597, directly before
        // kFlags. Copying the bits, instead of converting the integer, keeps the float's value.
        const uint32_t bits = u32(r, kSpeedPoints + 4 * (k - 1));
        std::memcpy(&d.speedPoints[k], &bits, sizeof(float));
    }
    d.electricCoupling = (r[kFlags] >> 1) & 1;
    d.hornSound = (r[kFlags] >> 2) & 1;
    d.category = static_cast<int8_t>(r[kCategory]);
    d.decoderSystem = static_cast<int8_t>(r[kDecoderSystem]);
    d.functions1 = r[kFunctions1];
    d.functions2 = r[kFunctions2];
    return d;
}

bool countsAsWholeRecords(int64_t size, int recordSize) {
    // These guards come first because a record size of 0 would divide by zero below. A size of 0
    // passes and counts as whole.
    if (size < 0 || recordSize <= 0) return false;
    // rest / recordSize < 0.005, in integers
    return (size % recordSize) * 200 < recordSize;
}

std::string convertRecords(const std::string& old, int recordSize, int64_t count) {
    // Offsets are the same in old and new records, so a plain copy is enough and the zero fill
    // supplies what the old form lacks. Records from 605 bytes therefore get 0 at kDecoderSystem,
    // and both old forms get 0 at kFunctions1 and kFunctions2.
    std::string out(static_cast<size_t>(count) * kRecordSize, '\0');
    for (int64_t i = 0; i < count; ++i) {
        const size_t from = static_cast<size_t>(i) * recordSize;
        // These two limits keep the copy inside `old` when `count` promises more than it holds;
        // the records left over stay zero.
        if (from >= old.size()) break;
        const size_t len = std::min(static_cast<size_t>(recordSize - 1), old.size() - from);
        std::memcpy(&out[static_cast<size_t>(i) * kRecordSize], old.data() + from, len);
    }
    return out;
}

LoadResult decodeDatabase(const std::string& bytes) {
    LoadResult result;
    result.opened = true;
    // Surplus bytes are ignored: 2050 bytes give two records. An empty image gives none but still
    // counts as opened.
    result.recordCount = static_cast<int64_t>(bytes.size()) / kRecordSize;
    result.records.reserve(static_cast<size_t>(result.recordCount));
    for (int64_t i = 0; i < result.recordCount; ++i)
        result.records.push_back(
            decodeRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + i * kRecordSize, kRecordSize));
    return result;
}

LoadResult loadDatabase(const std::string& folder) {
    LoadResult result;
    const std::string path = inFolder(folder, kFileName);
    std::string bytes;
    if (plat::readBytes(path, bytes) != plat::FileStatus::Ok) {
        // The second read decides: it succeeds only if a readable file now stands under the
        // current name.
        convertV3(folder, result);
        if (plat::readBytes(path, bytes) != plat::FileStatus::Ok) {
            // A fresh result keeps `opened` false and carries over only the error text, which is
            // empty when the user declined or there was no V3 file.
            LoadResult missing;
            missing.error = result.error;
            return missing;
        }
    }
    // convertV17 runs only when the size matches. On success it has replaced `bytes`, and control
    // falls through to the normal decoding.
    if (isV17Size(static_cast<int64_t>(bytes.size())) && !convertV17(folder, bytes, result)) {
        tellV17NotConverted(kFileName);
        LoadResult old;
        old.unconverted = true;
        old.error = result.error;
        return old;
    }
    // A file of neither form is read as whole 1024-byte records.
    LoadResult decoded = decodeDatabase(bytes);
    decoded.error = result.error;
    return decoded;
}

}  // namespace locodb

namespace locodb {

namespace {

// The counterpart of i16: 300 is stored as 2C 01.
void put16(uint8_t* r, int off, uint16_t v) {
    r[off] = static_cast<uint8_t>(v & 0xFF);
    r[off + 1] = static_cast<uint8_t>(v >> 8);
}
// The counterpart of u32, again lowest byte first.
void put32(uint8_t* r, int off, uint32_t v) {
    for (int i = 0; i < 4; ++i) r[off + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

constexpr int kText14 = 14, kText32 = 32, kText49 = 49, kText99 = 99, kText119 = 119;
constexpr int kNumber169 = 169, kText172 = 172, kText192 = 192, kNumber204 = 204;
constexpr int kFlags464 = 464, kCheckBits466 = 466, kSx1Values = 470;
// These blocks adjoin without a gap: 608 + 104 = 712, 712 + 63 = 775, 775 + 66 = 841, and the 44
// bytes of text841 end at kFunctions1.
constexpr int kParams0 = 608, kParams311 = 712, kParams900 = 775, kText841 = 841;
// Copying the whole 67-byte array would overwrite the first four bytes of params900.
constexpr int kParams311Stored = 63;  // 311..373; 374..377 live in memory only

// Ties a place in the record to a member of LocoEntry, so decodeEntry and encodeEntry walk one
// table and cannot disagree about a text's position.
struct TextSlot {
    int offset, width;
    std::string LocoEntry::*field;
};
// The address text at 10 is not listed, because LocoEntry holds it as a number and encodeEntry
// writes it separately.
const TextSlot kTexts[] = {
    {kName, kNameWidth, &LocoEntry::name},
    {kText14, 10, &LocoEntry::text14},
    {kText32, 17, &LocoEntry::text32},
    {kText49, 48, &LocoEntry::text49},
    {kText99, 20, &LocoEntry::text99},
    {kText119, 50, &LocoEntry::text119},
    {kText172, 20, &LocoEntry::text172},
    {kText192, 12, &LocoEntry::text192},
    {kSoundFile, kSoundFileWidth, &LocoEntry::soundFile},
    {kPictureFile, kPictureFileWidth, &LocoEntry::pictureFile},
    {380, 14, &LocoEntry::text380},
    {394, 14, &LocoEntry::text394},
    {408, 14, &LocoEntry::text408},
    {422, 14, &LocoEntry::text422},
    {436, 14, &LocoEntry::text436},
    {450, 14, &LocoEntry::text450},
    {kText841, 44, &LocoEntry::text841},
};

}  // namespace

// A longer text is cut at the width and then has no closing zero, which readTextField allows for.
// cp1252 uses one byte per character, so the cut cannot split one. "ABC" in a 10-byte field is
// followed by seven zeros.
void writeTextField(uint8_t* record, int offset, int width, const std::string& utf8) {
    const std::string bytes = plat::utf8ToCp1252(utf8);
    const size_t n = std::min(bytes.size(), static_cast<size_t>(width));
    std::memcpy(record + offset, bytes.data(), n);
    std::memset(record + offset + n, 0, static_cast<size_t>(width) - n);
}

// -5 becomes 0x4005 and, shifted, 0x40050000, which timerCorrectionFromPacked turns back into -5.
// Values from -16383 to 1000 survive the round trip. The mask keeps bit 31 free for the arrow
// reversal.
uint32_t timerCorrectionToPacked(int32_t correction) {
    const uint32_t field =
        correction >= 0 ? static_cast<uint32_t>(correction) : (static_cast<uint32_t>(-correction) | 0x4000u);
    return (field & 0x7FFFu) << 16;
}

LocoEntry decodeEntry(const uint8_t* r, int32_t recordNumber, bool ignoreFlags598) {
    // Fields that need interpreting come from decodeRecord, so the editor and the other programs
    // see the same address, times and correction.
    const LocoRecord base = decodeRecord(r, kRecordSize);
    LocoEntry e;
    for (const TextSlot& t : kTexts) e.*t.field = readTextField(r, t.offset, t.width);
    e.sxAddress = base.sxAddress;
    e.delay = r[kDelay];
    e.recordNumber = recordNumber;
    e.maxSpeed = base.maxSpeed;
    e.runningTimeLimit = base.runningTimeLimit;
    e.runningTime = base.runningTime;
    e.totalRunningTime = base.secondCounter;
    e.timerCorrection = base.timerCorrection;
    const uint8_t flags = ignoreFlags598 ? 0 : r[kFlags];
    e.addressAt97 = flags & 1;
    e.flag1018 = (flags >> 1) & 1;
    e.flag1026 = (flags >> 2) & 1;
    e.flag1019 = (flags >> 3) & 1;
    e.flag1012 = base.arrowReversal;
    e.category = r[kCategory];
    e.secondAddress = base.secondAddress;
    e.decoderSystem = r[kDecoderSystem];
    std::memcpy(e.params0.data(), r + kParams0, e.params0.size());
    // The last four elements keep their initial 0.
    std::memcpy(e.params311.data(), r + kParams311, kParams311Stored);
    std::memcpy(e.params900.data(), r + kParams900, e.params900.size());
    e.functions1 = r[kFunctions1];
    e.functions2 = r[kFunctions2];
    // The byte is signed: FF becomes "-1".
    e.number169 = std::to_string(static_cast<int8_t>(r[kNumber169]));
    e.flag1017 = r[kFlags464] & 1;
    // 0x51 splits into flag1017 = 1 and combo1246 = 5.
    e.combo1246 = static_cast<uint8_t>(r[kFlags464] >> 4);
    int64_t n204 = 0;
    // Runs from the highest byte down, so the byte at 204 ends up lowest. The shift is done
    // unsigned because shifting a signed value into its sign bit is not portable.
    for (int i = 7; i >= 0; --i)
        n204 = static_cast<int64_t>(static_cast<uint64_t>(n204) << 8 | r[kNumber204 + i]);
    e.number204 = n204;
    for (int i = 0; i < 4; ++i) e.sx1Values[i] = std::to_string(static_cast<int8_t>(r[kSx1Values + i]));
    e.checkBits466 = static_cast<int32_t>(u32(r, kCheckBits466));
    return e;
}

void encodeEntry(const LocoEntry& e, const std::array<float, 32>& speedPoints, uint8_t* r) {
    for (const TextSlot& t : kTexts) writeTextField(r, t.offset, t.width, e.*t.field);
    writeTextField(r, kAddressText, kAddressTextWidth, std::to_string(e.sxAddress));
    r[kDelay] = static_cast<uint8_t>(e.delay);
    // The three parts fill separate bits, 0..15, 16..30 and 31; masking the limit keeps a negative
    // one from spilling upwards. Limit 60, correction -5 and reversal set give 0xC005003C.
    put32(r, kPackedWord,
          (static_cast<uint32_t>(e.runningTimeLimit) & 0xFFFFu) | timerCorrectionToPacked(e.timerCorrection) |
              (e.flag1012 ? 0x80000000u : 0u));
    put32(r, kRunningTime, static_cast<uint32_t>(e.runningTime));
    put16(r, kSecondAddress, static_cast<uint16_t>(e.secondAddress));
    r[kNumber169] = static_cast<uint8_t>(static_cast<int8_t>(plat::parseIntPrefix(e.number169)));
    put16(r, kMaxSpeed, static_cast<uint16_t>(e.maxSpeed));
    const uint64_t n204 = static_cast<uint64_t>(e.number204);
    for (int i = 0; i < 8; ++i) r[kNumber204 + i] = static_cast<uint8_t>((n204 >> (8 * i)) & 0xFF);
    r[kFlags464] = static_cast<uint8_t>((e.flag1017 & 1) | (e.combo1246 & 0x0F) << 4);
    r[kInUse] = 1;
    // Only the low nine bits are stored, although decodeEntry reads all 32.
    put32(r, kCheckBits466, static_cast<uint32_t>(e.checkBits466) & 0x1FFu);
    for (int i = 0; i < 4; ++i)
        r[kSx1Values + i] = static_cast<uint8_t>(static_cast<int8_t>(plat::parseIntPrefix(e.sx1Values[i])));
    for (int k = 1; k <= 31; ++k) {
        uint32_t bits;
        std::memcpy(&bits, &speedPoints[k], sizeof bits);
        put32(r, kSpeedPoints + 4 * (k - 1), bits);
    }
    // Same bit order as in decodeEntry. An entry decoded with ignoreFlags598 and left unchanged
    // therefore stores these bits as 0.
    r[kFlags] = static_cast<uint8_t>((e.addressAt97 & 1) | (e.flag1018 & 1) << 1 | (e.flag1026 & 1) << 2 |
                                     (e.flag1019 & 1) << 3);
    r[kCategory] = e.category;
    put32(r, kSecondCounter, static_cast<uint32_t>(e.totalRunningTime));
    r[kDecoderSystem] = e.decoderSystem;
    std::memcpy(r + kParams0, e.params0.data(), e.params0.size());
    std::memcpy(r + kParams311, e.params311.data(), kParams311Stored);
    std::memcpy(r + kParams900, e.params900.data(), e.params900.size());
    r[kFunctions1] = e.functions1;
    r[kFunctions2] = e.functions2;
}

}  // namespace locodb
