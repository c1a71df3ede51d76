// Records of the symbols the diagram repeats thousands of times. A push button or LED lamp
// is a few dozen small boxes and spans; laying down its recorded pixels is a handful of row
// copies. Each record is made by the symbol's own drawer, so it holds exactly its pixels.
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "layout/draw_diagram.h"
#include "platform/image.h"

namespace {

// Keys hold every input of the symbol's pixels, so a changed colour or size simply selects
// another record; the bound only keeps the table from growing without end.
constexpr size_t kMaxRecords = 4096;

std::mutex recordLock;
std::unordered_map<std::uint64_t, std::shared_ptr<const plat::RecordedDrawing>> records;
std::atomic<bool> forceDirect{false};

}  // namespace

namespace drawdetail {

std::shared_ptr<const plat::RecordedDrawing> findRecordedSymbol(std::uint64_t key, bool& found) {
    std::lock_guard<std::mutex> g(recordLock);
    auto it = records.find(key);
    found = it != records.end();
    return found ? it->second : nullptr;
}

std::shared_ptr<const plat::RecordedDrawing> recordedSymbol(std::uint64_t key, int half,
                                                            const std::function<void(int, int)>& draw) {
    if (forceDirect) return nullptr;
    auto rec = std::make_shared<plat::RecordedDrawing>();
    std::shared_ptr<const plat::RecordedDrawing> kept;
    // The drawers check for a drawing on the diagram; the record stands in for it.
    const int vorher = ZeichenDc;
    ZeichenDc = kDiagramImage;
    if (plat::recordDrawing(*rec, half, draw)) kept = std::move(rec);
    ZeichenDc = vorher;
    std::lock_guard<std::mutex> g(recordLock);
    if (records.size() >= kMaxRecords) records.clear();
    records[key] = kept;
    return kept;
}

void setDirectDrawing(bool on) {
    forceDirect = on;
}

bool directDrawing() {
    return forceDirect;
}

void recordedSymbolsClear() {
    std::lock_guard<std::mutex> g(recordLock);
    records.clear();
}

}  // namespace drawdetail
