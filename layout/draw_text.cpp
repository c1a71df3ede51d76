// Label texts of the diagram from a cache. Rendering a text through the font engine costs
// several microseconds, and a whole pass writes some twenty thousand labels; each distinct
// (font, text) is therefore rendered once into a scratch image and kept as its pixel runs,
// which later drawings lay down as one-pixel boxes. Glyphs are drawn without anti-aliasing,
// so the runs give exactly the pixels the font engine gives.
#include <QImage>
#include <algorithm>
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

using Runs = std::vector<plat::PixelRun>;

std::mutex cacheLock;
std::unordered_map<std::string, std::shared_ptr<const Runs>> cache;
std::mutex scratchLock;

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
    auto runs = std::make_shared<Runs>();
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width();) {
            if ((row[x] & 0xFFFFFF) == 0) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < img.width() && (row[x] & 0xFFFFFF) != 0) ++x;
            runs->push_back({static_cast<int16_t>(y - pad), static_cast<int16_t>(from - pad),
                             static_cast<int16_t>(x - from)});
        }
    }
    return runs;
}

}  // namespace

namespace drawdetail {

void labelText(int x, int y, const std::string& text, int font, uint32_t colour) {
    if (text.empty() || !plat::fontExists(font)) return;
    thread_local std::string key;  // reused: no allocation per label
    key.assign(reinterpret_cast<const char*>(&font), sizeof font);
    key += text;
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
        if (cache.size() >= kMaxEntries) cache.clear();
        cache.emplace(key, runs);
    }
    plat::pixelRuns(runs->data(), runs->size(), x, y, colour);
}

void labelCacheClear() {
    std::lock_guard<std::mutex> g(cacheLock);
    cache.clear();
}

}  // namespace drawdetail
