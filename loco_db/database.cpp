// Reading the database file into LokDbListe and GeschwindigkeitTabelle, the name sort and the
// writer of the whole file.
#include <algorithm>
#include <cstring>
#include <map>

#include "loco_db/loco_db.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "platform/text.h"

std::vector<LokDbEintragDaten> LokDbListe;
int LokDbAktuell = -1;
std::vector<std::array<float, 32>> GeschwindigkeitTabelle;
int8_t LokAngezeigt = 0;
int8_t LokDbImportFlag = 0;
std::string LokDbDateiName = locodb::kFileName;
bool lokDbConversionFailed = false;
bool lokDbFileUnconverted = false;
bool lokDbReadUnconverted = false;

namespace {

std::mutex snapshotLock;
CurrentLocoSnapshot snapshot;

// Reads a database other than the program's own (the version-2 import): a version-1.7 file is
// converted in memory only, the old installation's file is never written; one the user does not
// convert is not read at all (lokDbReadUnconverted).
bool readForeignDatabase(std::string& bytes) {
    if (plat::readBytes(LokDbDateiName, bytes) != plat::FileStatus::Ok) return false;
    const int64_t size = static_cast<int64_t>(bytes.size());
    if (locodb::isV17Size(size)) {
        const int64_t n = size / locodb::kV17RecordSize;
        const std::string title = locodb::v17Title();
        if (plat::messageRequester(title, locodb::v17Question(n), plat::MbYesNo) == plat::IdYes) {
            bytes = locodb::convertRecords(bytes, locodb::kV17RecordSize, n);
        } else {
            locodb::tellV17NotConverted(LokDbDateiName);
            lokDbReadUnconverted = true;
            bytes.clear();
        }
    }
    return true;
}

// Letters A-Z and a-z compare alike; every other byte by its code-page value.
int foldedByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

}  // namespace

CurrentLocoSnapshot currentLocoSnapshot() {
    std::lock_guard<std::mutex> hold(snapshotLock);
    return snapshot;
}

std::string shownDatabasePath() {
    if (!LokDbDateiName.empty() && LokDbDateiName[0] == '/') return LokDbDateiName;
    std::string folder = plat::currentFolder();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + LokDbDateiName;
}

void updateCurrentLocoSnapshot() {
    CurrentLocoSnapshot s;
    if (LokDbAktuell >= 0 && LokDbAktuell < static_cast<int>(LokDbListe.size())) {
        const LokDbEintragDaten& e = LokDbListe[static_cast<size_t>(LokDbAktuell)];
        s.name = e.name;
        s.decoderSystem = e.decoderSystem;
        s.address = e.decoderSystem != 0 ? e.secondAddress : e.sxAddress;
    }
    std::lock_guard<std::mutex> hold(snapshotLock);
    snapshot = s;
}

namespace {

// The 31 speed points of a record ([0] unused).
std::array<float, 32> speedPointsOf(const uint8_t* r) {
    std::array<float, 32> points{};
    for (int k = 1; k <= 31; ++k) {
        uint32_t bits = 0;
        for (int b = 3; b >= 0; --b) bits = bits << 8 | r[locodb::kSpeedPoints + 4 * (k - 1) + b];
        std::memcpy(&points[static_cast<size_t>(k)], &bits, 4);
    }
    return points;
}

// A loco as a record of the file holds it (its speed points from its row).
std::string recordOf(const LokDbEintragDaten& e) {
    const size_t row = static_cast<size_t>(e.recordNumber);
    const std::array<float, 32> none{};
    std::string record(locodb::kRecordSize, '\0');
    locodb::encodeEntry(e, row < GeschwindigkeitTabelle.size() ? GeschwindigkeitTabelle[row] : none,
                        reinterpret_cast<uint8_t*>(&record[0]));
    return record;
}

}  // namespace

std::vector<std::string> locosNotSaved() {
    // The file's locos as a reading makes them, each written again as a save would write it.
    std::multimap<std::string, std::string> file;  // record -> name
    std::string bytes;
    if (!lokDbFileUnconverted && plat::readBytes(LokDbDateiName, bytes) == plat::FileStatus::Ok &&
        !locodb::isV17Size(static_cast<int64_t>(bytes.size())))
        for (size_t i = 0; i + locodb::kRecordSize <= bytes.size(); i += locodb::kRecordSize) {
            const auto* r = reinterpret_cast<const uint8_t*>(bytes.data()) + i;
            if (r[locodb::kInUse] != 1) continue;
            const LokDbEintragDaten e = locodb::decodeEntry(r, 0);
            std::string record(locodb::kRecordSize, '\0');
            locodb::encodeEntry(e, speedPointsOf(r), reinterpret_cast<uint8_t*>(&record[0]));
            file.emplace(record, e.name);
        }
    std::vector<std::string> names;
    for (const LokDbEintragDaten& e : LokDbListe) {
        const auto same = file.find(recordOf(e));
        if (same != file.end())
            file.erase(same);
        else
            names.push_back(lokDbText(484) + e.name);
    }
    // A loco of the file the list does not hold as it is: changed (named above) or deleted.
    for (const auto& gone : file)
        if (std::find(names.begin(), names.end(), lokDbText(484) + gone.second) == names.end())
            names.push_back(lokDbText(484) + gone.second);
    return names;
}

int LokDbEinlesenPr(const std::string& message) {
    std::string bytes;
    bool opened;
    lokDbReadUnconverted = false;
    if (LokDbDateiName == locodb::kFileName) {
        // The codec converts the older forms after asking; an old file it leaves unconverted
        // (declined, or failed) is not read.
        const locodb::LoadResult converted = locodb::loadDatabase();
        if (!converted.error.empty() || converted.unconverted) {
            // The old file stays as it is: nothing may be written over it from here on.
            lokDbConversionFailed = !converted.error.empty();
            lokDbFileUnconverted = true;
            lokDbReadUnconverted = converted.unconverted;
            GeschwindigkeitTabelle.assign(6, {});
            return 0;
        }
        opened = plat::readBytes(LokDbDateiName, bytes) == plat::FileStatus::Ok;
    } else {
        opened = readForeignDatabase(bytes);
    }
    if (!opened) {
        if (!message.empty()) plat::messageRequester("RX-VELON", message, plat::MbOk | plat::MbIconWarning);
        GeschwindigkeitTabelle.assign(6, {});
        return 0;
    }
    const int64_t n = static_cast<int64_t>(bytes.size()) / locodb::kRecordSize;
    GeschwindigkeitTabelle.assign(static_cast<size_t>(n + 1), {});
    for (int64_t i = 0; i < n; ++i) {
        const auto* r = reinterpret_cast<const uint8_t*>(bytes.data()) + i * locodb::kRecordSize;
        if (r[locodb::kInUse] != 1) continue;
        LokDbListe.push_back(locodb::decodeEntry(r, static_cast<int32_t>(i), LokDbImportFlag != 0));
        GeschwindigkeitTabelle[static_cast<size_t>(i)] = speedPointsOf(r);
    }
    return 0;
}

int32_t currentRecordNumber() {
    if (LokDbAktuell < 0 || LokDbAktuell >= static_cast<int>(LokDbListe.size())) return -1;
    return LokDbListe[static_cast<size_t>(LokDbAktuell)].recordNumber;
}

void findCurrentAgain(int32_t recordNumber) {
    LokDbAktuell = -1;
    for (size_t i = 0; i < LokDbListe.size() && recordNumber >= 0; ++i)
        if (LokDbListe[i].recordNumber == recordNumber) {
            LokDbAktuell = static_cast<int>(i);
            break;
        }
    updateCurrentLocoSnapshot();
}

void eraseLoco(size_t position) {
    if (position >= LokDbListe.size()) return;
    const int32_t keep = currentRecordNumber();
    LokDbListe.erase(LokDbListe.begin() + static_cast<std::ptrdiff_t>(position));
    findCurrentAgain(keep);
}

std::string textSortKey(const std::string& text) {
    std::string key = plat::utf8ToCp1252(text);
    for (char& c : key) c = static_cast<char>(foldedByte(static_cast<unsigned char>(c)));
    return key;
}

void sortLokDbListe() {
    const int32_t keep = currentRecordNumber();
    // By the name's cp1252 bytes, folded; a name that is the start of another comes first.
    stableSortLokDbListe([](const LokDbEintragDaten& e) { return textSortKey(e.name); });
    findCurrentAgain(keep);
}

bool writeLokDbFile() {
    if (lokDbFileUnconverted) {
        // The user's old file is kept for a conversion at the next start.
        if (!lokDbConversionFailed)
            plat::messageRequester(locodb::v17Title(), lokDbText(576) + "\n\n" + lokDbText(577),
                                   plat::MbOk | plat::MbIconWarning);
        return false;
    }
    std::string buffer(LokDbListe.size() * locodb::kRecordSize, '\0');
    for (size_t k = 0; k < LokDbListe.size(); ++k)
        buffer.replace(k * locodb::kRecordSize, locodb::kRecordSize, recordOf(LokDbListe[k]));
    // The platform writes a temporary file, checks it and renames it over the old one.
    if (plat::writeBytes(LokDbDateiName, buffer) == plat::FileStatus::Ok) return true;
    plat::messageRequester("Error", lokDbText(476) + LokDbDateiName, plat::MbOk | plat::MbIconError);
    return false;
}
