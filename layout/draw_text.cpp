// Label texts of the diagram from a cache. Rendering a text through the font engine costs
// several microseconds, and a whole pass writes some twenty thousand labels; each distinct
// (font, text) is therefore rendered once into a scratch image and kept as its pixel runs,
// which later drawings lay down as one-pixel boxes. Glyphs are drawn without anti-aliasing,
// so the runs give exactly the pixels the font engine gives.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <QImage>
#include <QRect>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "layout/draw_diagram.h"
#include "platform/fonts.h"
#include "platform/image.h"

namespace {

constexpr int kScratchImage = 2000000001;  // private to this cache
constexpr size_t kMaxEntries = 200000;

// A label's lit pixels as runs, with the box they cover.
struct Runs {
    std::vector<plat::PixelRun> runs;
    plat::PixelRunBounds bounds;
};

std::mutex cacheLock;
std::unordered_map<std::string, std::shared_ptr<const Runs>> cache;
// Entries of the cache per font: dropping the texts of a font that has none (a font loaded
// for the first time) leaves the cache and the handles of the last pass as they are.
std::unordered_map<int, size_t> entriesPerFont;

void cacheAdd(const std::string& key, int font, std::shared_ptr<const Runs> runs) {
    if (cache.emplace(key, std::move(runs)).second) ++entriesPerFont[font];
}
std::mutex scratchLock;

// Bumped whenever cached texts are dropped, so that handles taken before stop matching.
std::atomic<uint64_t> generation{1};

// What the last whole preparation was asked for (its labels, and which of their fonts existed)
// and the generation it began in. A grid built anew for the same diagram, as when the same
// layout is opened again, asks for the same labels; each of them is then in the cache or was
// found unfit for it, and looking every one up again walks thousands of cache nodes for nothing.
uint64_t preparedFingerprint = 0;  // 0: none
uint64_t preparedGeneration = 0;

uint64_t labelsFingerprint(const std::vector<std::pair<int, std::string>>& labels) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    int font = 0;
    bool exists = false;
    for (size_t i = 0; i < labels.size(); ++i) {
        if (i == 0 || labels[i].first != font) {
            font = labels[i].first;
            exists = plat::fontExists(font);
        }
        const std::string& text = labels[i].second;
        const uint64_t head = (static_cast<uint64_t>(static_cast<uint32_t>(font)) << 33) |
                              (static_cast<uint64_t>(exists) << 32) | static_cast<uint32_t>(text.size());
        mix(&head, sizeof head);
        mix(text.data(), text.size());
    }
    return h | 1;
}

// A whole pass writes the same labels in the same order as the pass before it. Each label
// the pass writes keeps, at its place in that order, a handle to its rendered runs; the next
// pass takes the runs from there after comparing font and text, with no hashing and no
// lock. A label that differs from its place is looked up as usual and takes the place over.
struct PassSlot {
    int font = 0;
    uint64_t generation = 0;
    std::string text;
    std::shared_ptr<const Runs> runs;
};
thread_local std::vector<PassSlot> passSlots;
thread_local size_t passIndex = 0;
thread_local bool inLabelPass = false;

// The first pixel from `x` on (before `end`) that is lit; `end` when none is. Most of a cell
// is dark, so the dark stretches are passed over four pixels at a time.
int firstLit(const QRgb* row, int x, int end) {
#if defined(__SSE2__)
    const __m128i colour = _mm_set1_epi32(0xFFFFFF), zero = _mm_setzero_si128();
    for (; x + 4 <= end; x += 4) {
        const __m128i four =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), colour);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(four, zero)) != 0xFFFF) break;
    }
#endif
    while (x < end && (row[x] & 0xFFFFFF) == 0) ++x;
    return x;
}

// The lit pixels of `cell` of the scratch copy as runs relative to the text's anchor, which
// lies `pad` pixels inside the cell, gathered in a reused buffer and kept in one allocation.
std::shared_ptr<const Runs> scanRuns(const QImage& img, const QRect& cell, int pad) {
    thread_local std::vector<plat::PixelRun> found;
    found.clear();
    const int x0 = cell.left(), x1 = cell.right() + 1;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = firstLit(row, x0, x1); x < x1; x = firstLit(row, x, x1)) {
            const int from = x;
            while (x < x1 && (row[x] & 0xFFFFFF) != 0) ++x;
            found.push_back({static_cast<int16_t>(y - cell.top() - pad),
                             static_cast<int16_t>(from - x0 - pad), static_cast<int16_t>(x - from)});
        }
    }
    auto runs = std::make_shared<Runs>();
    runs->runs.assign(found.begin(), found.end());
    runs->bounds = plat::pixelRunBounds(runs->runs.data(), runs->runs.size());
    return runs;
}

std::shared_ptr<const Runs> render(int font, const std::string& text) {
    const int w = plat::textWidth(font, text), h = plat::textHeight(font);
    if (h <= 0 || w < 0 || w > 4000 || h > 400) return nullptr;
    const int pad = h;  // room for glyphs reaching beyond their advance or above the cell
    const int W = w + 2 * pad, H = h + 2 * pad;
    std::lock_guard<std::mutex> g(scratchLock);
    if (plat::imageWidth(kScratchImage) < W || plat::imageHeight(kScratchImage) < H) {
        if (!plat::createImage(kScratchImage, std::max(W, 512), std::max(H, 64), 0)) return nullptr;
    }
    if (!plat::startDrawing(kScratchImage)) return nullptr;
    plat::box(0, 0, W, H, 0);
    const bool ok = plat::text(pad, pad, text, font, 0xFFFFFF, 0, true, 0);
    plat::stopDrawing();
    if (!ok) return nullptr;
    const QImage img = plat::imageCopyRect(kScratchImage, QRect(0, 0, W, H));
    if (img.isNull()) return nullptr;
    return scanRuns(img, QRect(0, 0, W, H), pad);
}

void cacheKey(std::string& key, int font, const std::string& text) {
    key.assign(reinterpret_cast<const char*>(&font), sizeof font);
    key += text;
}

}  // namespace

namespace drawdetail {

void labelText(int x, int y, const std::string& text, int font, uint32_t colour) {
    if (text.empty() || !plat::fontExists(font)) return;
    PassSlot* slot = nullptr;
    const uint64_t gen = generation.load(std::memory_order_acquire);
    if (inLabelPass && passIndex < kMaxEntries) {
        if (passIndex >= passSlots.size()) passSlots.emplace_back();
        slot = &passSlots[passIndex++];
        if (slot->runs && slot->generation == gen && slot->font == font && slot->text == text) {
            plat::pixelRuns(slot->runs->runs.data(), slot->runs->runs.size(), x, y, colour,
                            slot->runs->bounds);
            return;
        }
    }
    thread_local std::string key;  // reused: no allocation per label
    cacheKey(key, font, text);
    std::shared_ptr<const Runs> runs;
    {
        std::lock_guard<std::mutex> g(cacheLock);
        auto it = cache.find(key);
        if (it != cache.end()) runs = it->second;
    }
    if (!runs) {
        runs = render(font, text);
        if (!runs) {
            plat::text(x, y, text, font, colour);
            return;
        }
        std::lock_guard<std::mutex> g(cacheLock);
        if (cache.size() >= kMaxEntries) {
            cache.clear();
            entriesPerFont.clear();
            generation.fetch_add(1, std::memory_order_acq_rel);
        }
        cacheAdd(key, font, runs);
    }
    if (slot) {
        slot->font = font;
        slot->generation = gen;
        slot->text = text;
        slot->runs = runs;
    }
    plat::pixelRuns(runs->runs.data(), runs->runs.size(), x, y, colour, runs->bounds);
}

void prepareLabels(const std::vector<std::pair<int, std::string>>& labels) {
    const uint64_t fingerprint = labelsFingerprint(labels);
    uint64_t startGeneration = 0;
    // The texts not in the cache yet, each once.
    std::vector<std::pair<int, std::string>> neu;
    {
        std::string key;
        std::lock_guard<std::mutex> g(cacheLock);
        startGeneration = generation.load(std::memory_order_acquire);
        if (fingerprint == preparedFingerprint && startGeneration == preparedGeneration) return;
        std::unordered_map<std::string, bool> gesehen;
        for (const auto& [font, text] : labels) {
            if (text.empty() || !plat::fontExists(font)) continue;
            cacheKey(key, font, text);
            if (cache.count(key) || !gesehen.emplace(key, true).second) continue;
            neu.emplace_back(font, text);
        }
        if (cache.size() + neu.size() > kMaxEntries) return;  // would not stay: drawn as met
        cache.reserve(cache.size() + neu.size());
    }
    // Laid out in rows on one scratch image and drawn in one pass, so that the font engine
    // is set up once per batch rather than once per text.
    // A sheet small enough to stay in the caches while it is cleared, drawn on and read.
    constexpr int kSheetWidth = 2048, kSheetHeight = 256;
    std::lock_guard<std::mutex> g(scratchLock);
    size_t i = 0;
    while (i < neu.size()) {
        struct Cell {
            size_t label;
            QRect rect;
            int pad;
            int room;  // the width the text was given
        };
        std::vector<Cell> cells;
        int x = 0, y = 0, rowHeight = 0;
        for (; i < neu.size(); ++i) {
            const auto& [font, text] = neu[i];
            // The characters' own widths rather than the measured text: measuring shapes the
            // text once more than drawing it does.
            const int w = plat::textRoughWidth(font, text), h = plat::textHeight(font);
            const int pad = h;
            const int cw = w + 2 * pad, ch = h + 2 * pad;
            if (h <= 0 || w < 0 || cw > kSheetWidth || ch > kSheetHeight) continue;  // drawn as met
            if (x + cw > kSheetWidth) x = 0, y += rowHeight, rowHeight = 0;
            if (y + ch > kSheetHeight) break;
            cells.push_back({i, QRect(x, y, cw, ch), pad, w});
            x += cw;
            rowHeight = std::max(rowHeight, ch);
        }
        if (cells.empty()) continue;
        if (plat::imageWidth(kScratchImage) < kSheetWidth ||
            plat::imageHeight(kScratchImage) < kSheetHeight) {
            if (!plat::createImage(kScratchImage, kSheetWidth, kSheetHeight, 0)) return;
        }
        if (!plat::startDrawing(kScratchImage)) return;
        plat::box(0, 0, kSheetWidth, std::min(kSheetHeight, y + rowHeight), 0);
        std::vector<bool> ok(cells.size());
        for (size_t c = 0; c < cells.size(); ++c) {
            const auto& [font, text] = neu[cells[c].label];
            ok[c] = plat::textUnmeasured(cells[c].rect.x() + cells[c].pad, cells[c].rect.y() + cells[c].pad,
                                         text, font, 0xFFFFFF);
        }
        plat::stopDrawing();
        // The sheet is read where it lies: it is this cache's own, and a copy of its 2 MB per
        // batch cost more than the scan.
        auto scanSheet = [&](const QImage& img) {
            std::string key;
            int spiltRow = -1;  // a cell of this row reached beyond its room, maybe into the next
            for (size_t c = 0; c < cells.size(); ++c) {
                if (!ok[c] || cells[c].rect.top() == spiltRow) continue;
                auto runs = scanRuns(img, cells[c].rect, cells[c].pad);
                // A text wider than its room (joined or kerned characters, one from another
                // font) and the rest of its row are left to be rendered alone when first drawn.
                if (runs->bounds.right >= cells[c].room + cells[c].pad / 2) {
                    spiltRow = cells[c].rect.top();
                    continue;
                }
                const auto& [font, text] = neu[cells[c].label];
                cacheKey(key, font, text);
                std::lock_guard<std::mutex> lock(cacheLock);
                cacheAdd(key, font, std::move(runs));
            }
        };
        if (!plat::withImage(kScratchImage, scanSheet)) return;
    }
    std::lock_guard<std::mutex> lock(cacheLock);
    preparedFingerprint = fingerprint;
    preparedGeneration = startGeneration;  // texts dropped meanwhile make the next call look again
}

size_t utf8CharLength(const std::string& text, size_t at) {
    size_t len = 1;
    while (at + len < text.size() && (static_cast<unsigned char>(text[at + len]) & 0xC0) == 0x80) ++len;
    return len;
}

LabelPass::LabelPass() : outer_(!inLabelPass) {
    if (outer_) passIndex = 0;
    inLabelPass = true;
}

LabelPass::~LabelPass() {
    if (outer_) inLabelPass = false;
}

void labelCacheClear(const std::vector<int>& fonts) {
    std::lock_guard<std::mutex> g(cacheLock);
    // Entries leave the cache only here and in a clear, both of which retire every handle
    // taken before; a font without entries therefore has no live handle either.
    bool any = false;
    for (int f : fonts) {
        auto it = entriesPerFont.find(f);
        any = any || (it != entriesPerFont.end() && it->second > 0);
    }
    if (!any) return;
    generation.fetch_add(1, std::memory_order_acq_rel);
    for (auto it = cache.begin(); it != cache.end();) {
        int font = 0;
        std::memcpy(&font, it->first.data(), sizeof font);  // every key starts with its font
        if (std::find(fonts.begin(), fonts.end(), font) != fonts.end()) {
            it = cache.erase(it);
            --entriesPerFont[font];
        } else {
            ++it;
        }
    }
}

void labelCacheClear() {
    std::lock_guard<std::mutex> g(cacheLock);
    generation.fetch_add(1, std::memory_order_acq_rel);
    cache.clear();
    entriesPerFont.clear();
}

}  // namespace drawdetail
