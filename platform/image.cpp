// Numbered images, drawing passes and the pixel primitives. Primitives write the RGB32 pixels
// directly (exact pixel rules, no per-call allocation); only text goes through a QPainter,
// which is begun once per pass on first use.
#include "platform/image.h"

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QColorSpace>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTransform>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/font_use.h"
#include "platform/image_arc.h"
#include "platform/memory.h"

namespace plat {

static_assert(std::is_same_v<Rgb, QRgb>, "image.h names QRgb as Rgb");

namespace {

constexpr int kMaxSide = 32767;
constexpr long long kMaxBytes = 0x7FFFFFFFLL;

// A dot at every (offset + i * step, offset + j * step) of an image; no dots when step is 0.
struct DotGrid {
    int offset = 0;
    int step = 0;
    quint32 value = 0;
    bool operator==(const DotGrid& o) const {
        return offset == o.offset && step == o.step && value == o.value;
    }
    // The rectangle that holds every dot inside a width x height image (empty without any).
    QRect bounds(int width, int height) const {
        if (step <= 0 || offset >= width || offset >= height) return QRect();
        const int lastX = offset + (width - 1 - offset) / step * step;
        const int lastY = offset + (height - 1 - offset) / step * step;
        return QRect(QPoint(offset, offset), QPoint(lastX, lastY));
    }
};

struct Slot {
    QImage img;
    quint32* bits = nullptr;  // taken once, before the slot is published, so no pass detaches
    int width = 0;
    int height = 0;
    qsizetype stride = 0;  // in pixels

    std::recursive_mutex passLock;  // held by the thread that has passes open on the image
    int depth = 0;                  // open passes of that thread
    // Under passLock: when `filled`, every pixel outside `painted` holds `fillValue`, the
    // colour the whole image was last filled with (a large image only), or, when `fillDots`
    // has a step, the dot colour where it puts a dot. Filling it whole again in that colour
    // writes only what was painted since (and the dots), and a dot grid laid again over such a
    // fill only the dots in what was painted since.
    bool filled = false;
    quint32 fillValue = 0;
    DotGrid fillDots;
    QRect painted;
    bool changed = false;  // a pixel changed during the open passes
    QPainter painter;      // for text; begun lazily, ended with the outermost pass
    bool painterActive = false;

    std::mutex dirtyLock;
    QRect dirty;

    // Under passLock and dirtyLock: renewed (from `versions`) when a pass that changed pixels
    // closes, so no two pixel states of any images share one. The image's pixels other
    // than one transparent colour, as runs, kept for drawing it transparently again while the
    // pixels stay as they were.
    unsigned long long version = 0;
    std::shared_ptr<const RecordedDrawing> opaqueRuns;
    Colour opaqueRunsKey = 0;
    unsigned long long opaqueRunsVersion = 0;
};

using SlotPtr = std::shared_ptr<Slot>;

std::atomic<unsigned long long> versions{0};

std::mutex registryLock;
std::unordered_map<int, SlotPtr> images;

std::mutex hookLock;
std::shared_ptr<const std::function<void(int)>> changedHook;

SlotPtr findSlot(int nr) {
    std::lock_guard<std::mutex> g(registryLock);
    auto it = images.find(nr);
    return it == images.end() ? nullptr : it->second;
}

void notifyChanged(int nr) {
    std::shared_ptr<const std::function<void(int)>> h;
    {
        std::lock_guard<std::mutex> g(hookLock);
        h = changedHook;
    }
    if (h && *h) (*h)(nr);
}

// Takes ownership of an RGB32 image that shares its pixels with nothing.
SlotPtr makeSlot(QImage img) {
    auto s = std::make_shared<Slot>();
    s->img = std::move(img);
    s->bits = reinterpret_cast<quint32*>(s->img.bits());
    s->width = s->img.width();
    s->height = s->img.height();
    s->stride = s->img.bytesPerLine() / 4;
    s->dirty = QRect(0, 0, s->width, s->height);
    s->version = ++versions;
    return s;
}

void publish(int nr, SlotPtr s) {
    {
        std::lock_guard<std::mutex> g(registryLock);
        images[nr] = std::move(s);
    }
    notifyChanged(nr);
}

bool sizeOk(int w, int h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && 4LL * w * h <= kMaxBytes;
}

QImage rgb32Copy(const QImage& src);

// An RGB32 copy that shares no pixels with `src` (a slot writes its pixels in place).
QImage ownCopy(const QImage& src) {
    QImage out = src.convertToFormat(QImage::Format_RGB32);
    if (out.constBits() == src.constBits()) out = rgb32Copy(out);
    return out;
}

struct Pass {
    SlotPtr slot;
    int nr = 0;
    bool xorMode = false;
    // Bounds of what this pass changed (x0 > x1 means nothing yet).
    int x0 = 1, y0 = 1, x1 = 0, y1 = 0;
    // What the pass changed before the image was last filled whole in it (the screen repaints
    // it; the pixels hold the fill's colour), and room around text, whose glyphs may reach a
    // little past the rectangle it reports.
    QRect beforeFill;
    QRect textRoom;
    QRect bounds() const { return x0 > x1 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1)); }
};

void closePass(std::vector<Pass>& stack);

struct PassStack {
    std::vector<Pass> passes;
    PassStack() { passes.reserve(8); }
    // A thread that ends with passes open must not leave the image locked.
    ~PassStack() {
        while (!passes.empty()) closePass(passes);
    }
};

PassStack& stack() {
    thread_local PassStack s;
    return s;
}

Pass* current() {
    auto& v = stack().passes;
    return v.empty() ? nullptr : &v.back();
}

void closePass(std::vector<Pass>& v) {
    Pass p = std::move(v.back());
    v.pop_back();
    Slot& s = *p.slot;
    bool notify = false;
    const QRect drawn = p.bounds();
    if (s.filled) s.painted |= drawn | p.textRoom;
    if (!drawn.isEmpty() || !p.beforeFill.isEmpty()) {
        std::lock_guard<std::mutex> g(s.dirtyLock);
        s.dirty |= drawn | p.beforeFill;
        s.changed = true;
        s.version = ++versions;
    }
    if (--s.depth == 0) {
        if (s.painterActive) {
            s.painter.end();
            s.painterActive = false;
        }
        notify = s.changed;
        s.changed = false;
    }
    s.passLock.unlock();
    if (notify) {
        // Only when the slot is still the one under this number.
        if (findSlot(p.nr) == p.slot) notifyChanged(p.nr);
    }
}

// ---- pixel writers -----------------------------------------------------------------------

inline void touch(Pass& p, int xa, int ya, int xb, int yb) {
    if (p.x0 > p.x1) {
        p.x0 = xa, p.y0 = ya, p.x1 = xb, p.y1 = yb;
    } else {
        p.x0 = std::min(p.x0, xa), p.y0 = std::min(p.y0, ya);
        p.x1 = std::max(p.x1, xb), p.y1 = std::max(p.y1, yb);
    }
}

inline quint32 pixelValue(const Pass& p, Colour c) {
    // XOR leaves the (unused) alpha byte alone.
    return p.xorMode ? (toQRgb(c) & 0x00FFFFFFu) : toQRgb(c);
}

// Horizontal run xa..xb (inclusive) on row y, clipped.
inline void span(Pass& p, int xa, int xb, int y, quint32 v) {
    Slot& s = *p.slot;
    if (y < 0 || y >= s.height) return;
    if (xa < 0) xa = 0;
    if (xb >= s.width) xb = s.width - 1;
    if (xa > xb) return;
    quint32* row = s.bits + qsizetype(y) * s.stride;
    if (p.xorMode) {
        for (int x = xa; x <= xb; ++x) row[x] ^= v;
    } else {
        std::fill(row + xa, row + xb + 1, v);
    }
    touch(p, xa, y, xb, y);
}

// From this many pixels on, a fill writes past the caches: memory far larger than them gains
// nothing from being read into them first and would only push out what is in use.
constexpr long long kStreamFillFrom = 1LL << 21;

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define RXV_THREAD_CHECKED 1
// The thread checker's own entry for a write to a whole stretch of memory, as its memset takes.
extern "C" void __tsan_write_range(void* addr, unsigned long size);
#endif
#endif

// The fill itself goes unseen by the thread checker: an image being made is not yet in the
// registry, so no other thread can reach it (the diagram's images are many megabytes, and their
// stores checked 16 bytes at a time took most of a drawing test's time). A fill of an image
// that is in use goes through sharedFill.
#if defined(RXV_THREAD_CHECKED)
__attribute__((no_sanitize("thread")))
#endif
void streamFill(quint32* d, size_t count, quint32 v) {
#if defined(__SSE2__)
    size_t i = 0;
    while (i < count && (reinterpret_cast<std::uintptr_t>(d + i) & 15u) != 0) d[i++] = v;
    const __m128i four = _mm_set1_epi32(int(v));
    for (; i + 16 <= count; i += 16) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), four);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 4), four);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 8), four);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 12), four);
    }
    _mm_sfence();  // the streamed stores are seen before anything that follows
    for (; i < count; ++i) d[i] = v;
#else
    std::fill(d, d + count, v);
#endif
}

// A fill of an image other threads may reach: under the thread checker it is checked as one
// write of the whole stretch.
void sharedFill(quint32* d, size_t count, quint32 v) {
#if defined(RXV_THREAD_CHECKED)
    __tsan_write_range(d, count * sizeof(quint32));
#endif
    streamFill(d, count, v);
}

// What may differ from the image's whole-fill colour: what closed passes painted since the
// fill and what this thread's open passes on it have painted so far.
QRect paintedSinceFill(const Slot& s) {
    QRect r = s.painted;
    for (const Pass& q : stack().passes)
        if (q.slot.get() == &s) r |= q.bounds() | q.textRoom;
    return r;
}

// Whole rows ya..yb of a large image in one colour (the clear of a diagram or of the layer
// over it). When the image was last filled whole in the same colour, only what was painted
// since is written: the rest holds that colour already.
void fillRows(Pass& p, int ya, int yb, quint32 v) {
    Slot& s = *p.slot;
    const int W = s.width;
    const QRect rows(0, ya, W, yb - ya + 1);
    const bool whole = ya == 0 && yb == s.height - 1;
    // Over a fill with dots only a whole fill takes the dots out one by one; rows of it are
    // written whole.
    const bool sameFill = s.filled && s.fillValue == v && (s.fillDots.step == 0 || whole);
    if (sameFill && s.fillDots.step > 0) {
        const DotGrid& g = s.fillDots;
        for (int y = g.offset; y < s.height; y += g.step) {
            quint32* row = s.bits + qsizetype(y) * s.stride;
            for (int x = g.offset; x < W; x += g.step) row[x] = v;
        }
        s.fillDots = DotGrid();
    }
    if (sameFill) {
        const QRect r = paintedSinceFill(s) & rows;
        if (r.width() == W)
            sharedFill(s.bits + qsizetype(r.top()) * s.stride, size_t(r.height()) * size_t(W), v);
        else
            for (int y = r.top(); y <= r.bottom(); ++y)
                sharedFill(s.bits + qsizetype(y) * s.stride + r.left(), size_t(r.width()), v);
    } else {
        sharedFill(s.bits + qsizetype(ya) * s.stride, size_t(yb - ya + 1) * size_t(W), v);
    }
    if (whole) {
        // The whole image holds v now: what was painted before is gone. The passes keep it
        // only as what the screen must repaint.
        s.filled = true;
        s.fillValue = v;
        s.fillDots = DotGrid();
        s.painted = QRect();
        for (Pass& q : stack().passes)
            if (q.slot.get() == &s) {
                q.beforeFill |= q.bounds();
                q.x0 = 1, q.y0 = 1, q.x1 = 0, q.y1 = 0;
                q.textRoom = QRect();
            }
        p.beforeFill |= rows;
    } else if (sameFill) {
        p.beforeFill |= rows;  // repainted on screen; the pixels hold the fill's colour
    } else {
        touch(p, 0, ya, W - 1, yb);
    }
}

inline void put(Pass& p, int x, int y, quint32 v) {
    Slot& s = *p.slot;
    if (unsigned(x) >= unsigned(s.width) || unsigned(y) >= unsigned(s.height)) return;
    quint32& d = s.bits[qsizetype(y) * s.stride + x];
    if (p.xorMode)
        d ^= v;
    else
        d = v;
    touch(p, x, y, x, y);
}

// One-pixel line: `count` pixels from the start along the major axis (n = count - 1 is the
// last step drawn). Only the steps whose major coordinate lies in the image are visited, so a
// line with far-away ends costs no more than one across the image.
void pixelLine(Pass& p, int x1, int y1, int x2, int y2, bool includeLast, quint32 v) {
    const long long dx = (long long)x2 - x1, dy = (long long)y2 - y1;
    const long long adx = std::llabs(dx), ady = std::llabs(dy);
    const long long n = std::max(adx, ady);
    if (n == 0) {
        if (includeLast) put(p, x1, y1, v);
        return;
    }
    const long long last = includeLast ? n : n - 1;
    const bool xMajor = adx >= ady;
    const long long majorStart = xMajor ? x1 : y1;
    const int majorDir = (xMajor ? dx : dy) >= 0 ? 1 : -1;
    const long long minorStart = xMajor ? y1 : x1;
    const long long minorDelta = xMajor ? dy : dx;
    const long long limit = xMajor ? p.slot->width : p.slot->height;
    // Step range whose major coordinate is in [0, limit).
    long long iFrom = 0, iTo = last;
    if (majorDir > 0) {
        iFrom = std::max(iFrom, -majorStart);
        iTo = std::min(iTo, limit - 1 - majorStart);
    } else {
        iFrom = std::max(iFrom, majorStart - (limit - 1));
        iTo = std::min(iTo, majorStart);
    }
    if (iFrom > iTo) return;
    const long long amd = std::llabs(minorDelta);
    const int minorDir = minorDelta >= 0 ? 1 : -1;
    if (amd == 0 && xMajor) {
        // A horizontal line is one run.
        const long long a = majorStart + majorDir * iFrom, b = majorStart + majorDir * iTo;
        span(p, int(std::min(a, b)), int(std::max(a, b)), int(minorStart), v);
        return;
    }
    // Minor offset rounded half away from the start, as Bresenham's error term does:
    // off(i) = floor((2 i amd + n) / 2n), kept as quotient and remainder from step to step
    // (amd <= n, so a step carries at most once).
    const __int128 twoN = (__int128)2 * n;
    const __int128 first = (__int128)2 * iFrom * amd + n;
    long long off = (long long)(first / twoN);
    unsigned long long rest = (unsigned long long)(first % twoN);
    const unsigned long long step = 2ULL * (unsigned long long)amd, limitRest = 2ULL * (unsigned long long)n;
    for (long long i = iFrom; i <= iTo; ++i) {
        const long long maj = majorStart + majorDir * i;
        const long long mi = minorStart + minorDir * off;
        if (xMajor)
            put(p, int(maj), int(std::clamp(mi, -1LL, 1LL << 30)), v);
        else
            put(p, int(std::clamp(mi, -1LL, 1LL << 30)), int(maj), v);
        rest += step;
        if (rest >= limitRest) rest -= limitRest, ++off;
    }
}

// Every pixel whose centre lies within r of the segment a-b (a capsule: round caps).
void capsule(Pass& p, double ax, double ay, double bx, double by, double r, quint32 v) {
    constexpr double eps = 1e-9;
    const int H = p.slot->height;
    const int yFrom = std::max(0, int(std::ceil(std::min(ay, by) - r - eps)));
    const int yTo = std::min(H - 1, int(std::floor(std::max(ay, by) + r + eps)));
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    const double len = std::sqrt(len2);
    // A vertical segment: every row between its ends is the band alone, ax - r .. ax + r (the
    // caps' discs lie inside it there), the same value the general sum gives exactly.
    const bool vertical = dx == 0 && len2 > 0;
    const double vTop = std::min(ay, by), vBottom = std::max(ay, by);
    const double vFrom = std::ceil(ax - r - eps), vTo = std::floor(ax + r + eps);
    for (int y = yFrom; y <= yTo; ++y) {
        if (vertical && y >= vTop && y <= vBottom) {
            if (vTo < 0 || vFrom >= p.slot->width) continue;
            span(p, int(std::max(vFrom, -1.0)), int(std::min(vTo, double(p.slot->width))), y, v);
            continue;
        }
        double lo = 1e300, hi = -1e300;
        auto disc = [&](double cx, double cy) {
            const double t = y - cy;
            const double q = r * r - t * t;
            if (q < -eps) return;
            const double h = std::sqrt(std::max(0.0, q));
            lo = std::min(lo, cx - h);
            hi = std::max(hi, cx + h);
        };
        disc(ax, ay);
        disc(bx, by);
        // A horizontal segment's band lies within the hull of its two caps.
        if (len2 > 0 && dy != 0) {
            // Band: 0 <= (P-A).d <= len2 and |(P-A) x d| <= r*len, each linear in x.
            double bl = -1e300, bh = 1e300;
            auto clampLinear = [&](double c, double k, double mn, double mx) {
                // mn <= c*x + k <= mx
                if (std::fabs(c) < 1e-12) {
                    if (k < mn - eps || k > mx + eps) bl = 1e300, bh = -1e300;
                    return;
                }
                double u = (mn - k) / c, w = (mx - k) / c;
                if (u > w) std::swap(u, w);
                bl = std::max(bl, u);
                bh = std::min(bh, w);
            };
            const double ry = y - ay;
            clampLinear(dx, -ax * dx + ry * dy, 0, len2);
            clampLinear(dy, -ax * dy - ry * dx, -r * len, r * len);
            if (bl <= bh) {
                lo = std::min(lo, bl);
                hi = std::max(hi, bh);
            }
        }
        if (lo > hi) continue;
        const double xs = std::ceil(lo - eps), xe = std::floor(hi + eps);
        if (xe < 0 || xs >= p.slot->width) continue;
        span(p, int(std::max(xs, -1.0)), int(std::min(xe, double(p.slot->width))), y, v);
    }
}

// Half width of the disc row dy: the largest x with x*x + dy*dy <= r*(r+1), or -1.
inline int discHalf(long long r, long long dy) {
    const long long q = r * (r + 1) - dy * dy;
    if (dy < -r || dy > r || q < 0) return -1;
    long long h = (long long)std::sqrt(double(q));
    while (h * h > q) --h;
    while ((h + 1) * (h + 1) <= q) ++h;
    return int(h);
}

}  // namespace

// ---- images -------------------------------------------------------------------------------

namespace {

// A large image (the diagram is 6400 x 5120, 131 MB) in memory of its own, mapped with huge
// pages where the system offers them: the first write to fresh memory is what creating such
// an image costs, and huge pages take a fraction of the page faults. Small images, and any
// system without the mapping, get Qt's own buffer.
QImage newRgb32Image(int width, int height) {
    constexpr size_t kOwnMappingFrom = size_t(8) << 20;
    const size_t stride = size_t(width) * 4;
    const size_t bytes = stride * size_t(height);
    if (bytes >= kOwnMappingFrom) {
        void* mem = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mem != MAP_FAILED) {
            preferHugePages(mem, bytes);
            struct Mapping {
                void* mem;
                size_t bytes;
            };
            // The image and every shallow copy share the mapping; the last one releases it.
            auto* mapping = new Mapping{mem, bytes};
            return QImage(
                static_cast<uchar*>(mem), width, height, qsizetype(stride), QImage::Format_RGB32,
                [](void* info) {
                    auto* m = static_cast<Mapping*>(info);
                    ::munmap(m->mem, m->bytes);
                    delete m;
                },
                mapping);
        }
    }
    return QImage(width, height, QImage::Format_RGB32);
}

// A deep copy of an RGB32 image, in memory of the same kind as a new image's: a copy of the whole
// diagram (setting it, printing it, or comparing it before and after) writes 131 MB of fresh
// memory, with far fewer page faults on huge pages.
QImage rgb32Copy(const QImage& src) {
    QImage copy = newRgb32Image(src.width(), src.height());
    if (copy.isNull()) return copy;  // no memory for it: no copy, as QImage::copy() gives
    const qsizetype rowBytes = qsizetype(src.width()) * 4;
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(copy.scanLine(y), src.constScanLine(y), size_t(rowBytes));
    copy.setDotsPerMeterX(src.dotsPerMeterX());
    copy.setDotsPerMeterY(src.dotsPerMeterY());
    copy.setOffset(src.offset());
    copy.setDevicePixelRatio(src.devicePixelRatio());
    if (src.colorSpace().isValid()) copy.setColorSpace(src.colorSpace());
    for (const QString& key : src.textKeys()) copy.setText(key, src.text(key));
    return copy;
}

}  // namespace

bool createImage(int nr, int width, int height, Colour fill) {
    if (!sizeOk(width, height)) return false;
    QImage img = newRgb32Image(width, height);
    if (img.isNull()) return false;
    const size_t pixels = size_t(img.bytesPerLine() / 4) * size_t(height);
    const bool large = pixels >= size_t(kStreamFillFrom);
    if (large)
        streamFill(reinterpret_cast<quint32*>(img.bits()), pixels, toQRgb(fill));
    else
        img.fill(toQRgb(fill));
    SlotPtr s = makeSlot(std::move(img));
    if (large) {
        s->filled = true;
        s->fillValue = toQRgb(fill);
    }
    publish(nr, std::move(s));
    return true;
}

void freeImage(int nr) {
    SlotPtr old;
    std::lock_guard<std::mutex> g(registryLock);
    auto it = images.find(nr);
    if (it == images.end()) return;
    old = std::move(it->second);  // released after the lock: a pass may still hold it
    images.erase(it);
}

bool imageExists(int nr) {
    return findSlot(nr) != nullptr;
}

int imageWidth(int nr) {
    SlotPtr s = findSlot(nr);
    return s ? s->width : 0;
}

int imageHeight(int nr) {
    SlotPtr s = findSlot(nr);
    return s ? s->height : 0;
}

bool resizeImage(int nr, int width, int height, bool smooth) {
    SlotPtr s = findSlot(nr);
    if (!s || !sizeOk(width, height)) return false;
    if (!s->passLock.try_lock()) return false;
    QImage scaled = s->img.scaled(width, height, Qt::IgnoreAspectRatio,
                                  smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    s->passLock.unlock();
    if (scaled.isNull()) return false;
    publish(nr, makeSlot(ownCopy(scaled)));
    return true;
}

bool setImage(int nr, const QImage& picture) {
    if (picture.isNull() || !sizeOk(picture.width(), picture.height())) return false;
    QImage img = ownCopy(picture);
    if (img.isNull()) return false;
    publish(nr, makeSlot(std::move(img)));
    return true;
}

bool loadImageFile(int nr, const std::string& path, Colour under) {
    QImage img;
    if (!img.load(QString::fromStdString(path))) return false;
    if (img.hasAlphaChannel()) {
        QImage flat(img.size(), QImage::Format_RGB32);
        flat.fill(toQRgb(under));
        QPainter p(&flat);
        p.drawImage(0, 0, img);
        p.end();
        return setImage(nr, flat);
    }
    return setImage(nr, img);
}

bool saveImagePng(int nr, const std::string& path) {
    SlotPtr s = findSlot(nr);
    if (!s) return false;
    return s->img.save(QString::fromStdString(path), "PNG");
}

bool grabImage(int dstNr, int srcNr, int x, int y, int w, int h) {
    SlotPtr s = findSlot(srcNr);
    if (!s) return false;
    const QRect r = QRect(x, y, w, h).intersected(QRect(0, 0, s->width, s->height));
    if (r.isEmpty()) return false;
    QImage part;
    {
        std::lock_guard<std::recursive_mutex> pixels(s->passLock);
        part = s->img.copy(r);
    }
    return setImage(dstNr, std::move(part));
}

std::int64_t imagePixel(int nr, int x, int y) {
    SlotPtr s = findSlot(nr);
    if (!s || unsigned(x) >= unsigned(s->width) || unsigned(y) >= unsigned(s->height)) return -1;
    std::lock_guard<std::recursive_mutex> pixels(s->passLock);
    return fromQRgb(s->bits[qsizetype(y) * s->stride + x]);
}

QImage imageCopy(int nr) {
    SlotPtr s = findSlot(nr);
    if (!s) return QImage();
    std::lock_guard<std::recursive_mutex> pixels(s->passLock);
    return s->img.format() == QImage::Format_RGB32 ? rgb32Copy(s->img) : s->img.copy();
}

QImage imageCopyRect(int nr, const QRect& r) {
    SlotPtr s = findSlot(nr);
    if (!s) return QImage();
    std::lock_guard<std::recursive_mutex> pixels(s->passLock);
    return s->img.copy(r);
}

bool withImage(int nr, const std::function<void(const QImage&)>& use) {
    SlotPtr s = findSlot(nr);
    if (!s) return false;
    std::unique_lock<std::recursive_mutex> pixels(s->passLock, std::try_to_lock);
    if (!pixels.owns_lock()) return false;
    use(s->img);
    return true;
}

std::uint64_t imageVersion(int nr) {
    SlotPtr s = findSlot(nr);
    if (!s) return 0;
    std::lock_guard<std::mutex> g(s->dirtyLock);
    return s->version;
}

QRect takeChangedRect(int nr) {
    SlotPtr s = findSlot(nr);
    if (!s) return QRect();
    std::lock_guard<std::mutex> g(s->dirtyLock);
    QRect r = s->dirty;
    s->dirty = QRect();
    return r;
}

void setImageChangedHook(std::function<void(int nr)> hook) {
    auto h = hook ? std::make_shared<const std::function<void(int)>>(std::move(hook)) : nullptr;
    std::lock_guard<std::mutex> g(hookLock);
    changedHook = std::move(h);
}

// ---- passes -------------------------------------------------------------------------------

bool startDrawing(int nr) {
    SlotPtr s = findSlot(nr);
    if (!s) return false;
    if (!s->passLock.try_lock()) return false;  // another thread draws: the caller queues
    if (s->depth == 0 && !s->img.isDetached()) {
        // Someone kept a shallow copy of the pixels: draw into pixels of our own.
        s->img.detach();
        s->bits = reinterpret_cast<quint32*>(s->img.bits());
    }
    ++s->depth;
    Pass p;
    p.slot = std::move(s);
    p.nr = nr;
    stack().passes.push_back(std::move(p));
    return true;
}

void stopDrawing() {
    auto& v = stack().passes;
    if (!v.empty()) closePass(v);
}

int drawingImage() {
    const Pass* p = current();
    return p ? p->nr : -1;
}

int drawingWidth() {
    const Pass* p = current();
    return p ? p->slot->width : 0;
}

int drawingHeight() {
    const Pass* p = current();
    return p ? p->slot->height : 0;
}

void setXorMode(bool on) {
    if (Pass* p = current()) p->xorMode = on;
}

// ---- primitives ---------------------------------------------------------------------------

void line(int x1, int y1, int x2, int y2, Colour colour, int width) {
    Pass* p = current();
    if (!p) return;
    const quint32 v = pixelValue(*p, colour);
    if (width <= 1) {
        pixelLine(*p, x1, y1, x2, y2, false, v);
        return;
    }
    // An even width has no centre pixel: the segment moves half a pixel up and left.
    const double shift = (width % 2 == 0) ? -0.5 : 0.0;
    capsule(*p, x1 + shift, y1 + shift, x2 + shift, y2 + shift, width / 2.0, v);
}

void lineXY(int x1, int y1, int x2, int y2, Colour colour) {
    Pass* p = current();
    if (!p) return;
    pixelLine(*p, x1, y1, x2, y2, true, pixelValue(*p, colour));
}

void box(int x, int y, int w, int h, Colour colour) {
    Pass* p = current();
    if (!p || w == 0 || h == 0) return;
    long long xa = x, ya = y, xb = (long long)x + w - 1, yb = (long long)y + h - 1;
    if (w < 0) xa = (long long)x + w, xb = x - 1LL;
    if (h < 0) ya = (long long)y + h, yb = y - 1LL;
    const long long W = p->slot->width, H = p->slot->height;
    xa = std::max(xa, 0LL), ya = std::max(ya, 0LL);
    xb = std::min(xb, W - 1), yb = std::min(yb, H - 1);
    const quint32 v = pixelValue(*p, colour);
    Slot& s = *p->slot;
    if (!p->xorMode && xa == 0 && xb == W - 1 && s.stride == W && ya <= yb &&
        (yb - ya + 1) * W >= kStreamFillFrom) {
        fillRows(*p, int(ya), int(yb), v);
        return;
    }
    for (long long yy = ya; yy <= yb; ++yy) span(*p, int(xa), int(xb), int(yy), v);
}

void boxOutline(int x, int y, int w, int h, Colour colour) {
    Pass* p = current();
    if (!p || w == 0 || h == 0) return;
    long long xa = x, ya = y, xb = (long long)x + w - 1, yb = (long long)y + h - 1;
    if (w < 0) xa = (long long)x + w, xb = x - 1LL;
    if (h < 0) ya = (long long)y + h, yb = y - 1LL;
    // Clamped one pixel beyond the image, so the clipped edges stay outside it.
    const long long W = p->slot->width, H = p->slot->height;
    auto cx = [&](long long c) { return int(std::clamp(c, -1LL, W)); };
    auto cy = [&](long long c) { return int(std::clamp(c, -1LL, H)); };
    const quint32 v = pixelValue(*p, colour);
    span(*p, cx(xa), cx(xb), cy(ya), v);
    if (yb > ya) span(*p, cx(xa), cx(xb), cy(yb), v);
    for (long long yy = std::max(ya + 1, 0LL); yy <= std::min(yb - 1, H - 1); ++yy) {
        put(*p, cx(xa), int(yy), v);
        if (xb > xa) put(*p, cx(xb), int(yy), v);
    }
}

void circle(int x, int y, int radius, Colour colour) {
    Pass* p = current();
    if (!p || radius < 0) return;
    const quint32 v = pixelValue(*p, colour);
    const long long yFrom = std::max(-(long long)radius, -(long long)y - 1);
    const long long yTo = std::min((long long)radius, (long long)p->slot->height - y);
    for (long long dy = yFrom; dy <= yTo; ++dy) {
        const int h = discHalf(radius, dy);
        if (h < 0) continue;
        const long long xa = std::max((long long)x - h, -1LL);
        const long long xb = std::min((long long)x + h, (long long)p->slot->width);
        span(*p, int(xa), int(xb), int(y + dy), v);
    }
}

void arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd, Colour colour,
         int width) {
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double a = (right - left) / 2.0, b = (bottom - top) / 2.0;
    if (a <= 0 || b <= 0) return;
    // Parameter angles with y pointing up, so that increasing angles run counter-clockwise.
    auto parameter = [&](int x, int y) { return std::atan2(-(y - cy) / b, (x - cx) / a); };
    const double t0 = parameter(xStart, yStart);
    double t1 = parameter(xEnd, yEnd);
    while (t1 <= t0) t1 += 2 * M_PI;
    const int radius = std::max(0, (width - 1) / 2);
    const int steps = static_cast<int>((t1 - t0) * std::max(a, b) * 2) + 1;
    int lastX = -1000000, lastY = -1000000;
    for (int i = 0; i <= steps; ++i) {
        const double t = t0 + (t1 - t0) * i / steps;
        const int x = static_cast<int>(std::lround(cx + a * std::cos(t)));
        const int y = static_cast<int>(std::lround(cy - b * std::sin(t)));
        if (x == lastX && y == lastY) continue;
        lastX = x;
        lastY = y;
        if (radius == 0)
            plot(x, y, colour);
        else
            circle(x, y, radius, colour);
    }
}

void circleOutline(int x, int y, int radius, Colour colour) {
    Pass* p = current();
    if (!p || radius < 0) return;
    const quint32 v = pixelValue(*p, colour);
    const long long yFrom = std::max(-(long long)radius, -(long long)y - 1);
    const long long yTo = std::min((long long)radius, (long long)p->slot->height - y);
    const long long W = p->slot->width;
    for (long long dy = yFrom; dy <= yTo; ++dy) {
        const int h = discHalf(radius, dy);
        if (h < 0) continue;
        // Border pixels: those with a neighbour above or below outside the disc, and the ends.
        const int inner = std::min(discHalf(radius, dy - 1), discHalf(radius, dy + 1));
        const int from = std::min(inner + 1, h);
        const long long yy = y + dy;
        // Left and right runs |dx| in [from, h]; clipped so huge radii cost one image width.
        const long long la = std::max((long long)x - h, -1LL), lb = std::min((long long)x - from, W);
        const long long ra = std::max((long long)x + from, -1LL), rb = std::min((long long)x + h, W);
        if (from == 0) {
            if (la <= rb) span(*p, int(la), int(rb), int(yy), v);
            continue;
        }
        if (la <= lb) span(*p, int(la), int(lb), int(yy), v);
        if (ra <= rb) span(*p, int(ra), int(rb), int(yy), v);
    }
}

void triangle(int x1, int y1, int x2, int y2, int x3, int y3, Colour colour) {
    Pass* p = current();
    if (!p) return;
    const quint32 v = pixelValue(*p, colour);
    const int yFrom = std::max(std::min({y1, y2, y3}), 0);
    const int yTo = std::min(std::max({y1, y2, y3}), p->slot->height - 1);
    const int xs[3] = {x1, x2, x3}, ys[3] = {y1, y2, y3};
    // Interior: pixel centres inside the triangle. The edges below are drawn as one-pixel
    // lines; in XOR mode their pixels would cancel, so there the interior leaves them out.
    for (int y = yFrom; y <= yTo; ++y) {
        double lo = 1e300, hi = -1e300;
        for (int e = 0; e < 3; ++e) {
            const int ax = xs[e], ay = ys[e], bx = xs[(e + 1) % 3], by = ys[(e + 1) % 3];
            if ((y < ay && y < by) || (y > ay && y > by)) continue;
            if (ay == by) {
                lo = std::min(lo, double(std::min(ax, bx)));
                hi = std::max(hi, double(std::max(ax, bx)));
            } else {
                const double xi = ax + double(y - ay) * (bx - ax) / double(by - ay);
                lo = std::min(lo, xi);
                hi = std::max(hi, xi);
            }
        }
        if (lo > hi) continue;
        int xa = int(std::ceil(lo - 1e-9)), xb = int(std::floor(hi + 1e-9));
        if (p->xorMode) ++xa, --xb;
        if (xa <= xb) span(*p, std::max(xa, -1), std::min(xb, p->slot->width), y, v);
    }
    if (!p->xorMode) {
        pixelLine(*p, x1, y1, x2, y2, true, v);
        pixelLine(*p, x2, y2, x3, y3, true, v);
        pixelLine(*p, x3, y3, x1, y1, true, v);
    }
}

void plot(int x, int y, Colour colour) {
    Pass* p = current();
    if (p) put(*p, x, y, pixelValue(*p, colour));
}

void dotGrid(int offset, int step, Colour colour) {
    Pass* p = current();
    if (!p || offset < 0 || step <= 0) return;
    Slot& s = *p->slot;
    // One step past the image's widest side is as far as any step goes (no sum overflows).
    step = std::min(step, kMaxSide + 1);
    const DotGrid g{offset, step, pixelValue(*p, colour)};
    const auto dots = [&](const QRect& r, bool viaPut) {
        if (r.isEmpty()) return;
        const int x0 = r.left() <= offset ? offset : offset + (r.left() - offset + step - 1) / step * step;
        const int y0 = r.top() <= offset ? offset : offset + (r.top() - offset + step - 1) / step * step;
        for (int y = y0; y <= r.bottom(); y += step) {
            quint32* row = s.bits + qsizetype(y) * s.stride;
            for (int x = x0; x <= r.right(); x += step)
                if (viaPut)
                    put(*p, x, y, g.value);
                else
                    row[x] = g.value;
        }
    };
    const QRect image(0, 0, s.width, s.height);
    if (p->xorMode || !s.filled || (s.fillDots.step > 0 && !(s.fillDots == g))) {
        dots(image, true);
        return;
    }
    if (s.fillDots == g) {
        // Outside what was painted since, the fill holds these dots already.
        dots(paintedSinceFill(s) & image, true);
        return;
    }
    // The fill takes the dots in: what was painted since keeps them as drawn over it, and the
    // rest of the image holds the fill with its dots. The screen repaints them all.
    dots(image, false);
    s.fillDots = g;
    p->beforeFill |= g.bounds(s.width, s.height);
}

std::int64_t point(int x, int y) {
    const Pass* p = current();
    if (!p) return -1;
    const Slot& s = *p->slot;
    if (unsigned(x) >= unsigned(s.width) || unsigned(y) >= unsigned(s.height)) return -1;
    return fromQRgb(s.bits[qsizetype(y) * s.stride + x]);
}

void floodFill(int x, int y, Colour boundary, Colour fill) {
    Pass* p = current();
    if (!p) return;
    Slot& s = *p->slot;
    const int W = s.width, H = s.height;
    if (unsigned(x) >= unsigned(W) || unsigned(y) >= unsigned(H)) return;
    const quint32 stopA = toQRgb(boundary) & 0xFFFFFFu, stopB = toQRgb(fill) & 0xFFFFFFu;
    const quint32 v = toQRgb(fill);  // never XOR: the fill tests the colours it writes
    auto open = [&](int px, int py) {
        const quint32 c = s.bits[qsizetype(py) * s.stride + px] & 0xFFFFFFu;
        return c != stopA && c != stopB;
    };
    if (!open(x, y)) return;
    const bool savedXor = p->xorMode;
    p->xorMode = false;
    std::vector<std::pair<int, int>> seeds;
    seeds.emplace_back(x, y);
    while (!seeds.empty()) {
        auto [sx, sy] = seeds.back();
        seeds.pop_back();
        if (!open(sx, sy)) continue;
        int xa = sx, xb = sx;
        while (xa > 0 && open(xa - 1, sy)) --xa;
        while (xb < W - 1 && open(xb + 1, sy)) ++xb;
        span(*p, xa, xb, sy, v);
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= H) continue;
            bool inRun = false;
            for (int xx = xa; xx <= xb; ++xx) {
                const bool o = open(xx, ny);
                if (o && !inRun) seeds.emplace_back(xx, ny);
                inRun = o;
            }
        }
    }
    p->xorMode = savedXor;
}

namespace {

// Measuring shapes the text once more than drawing it does; `measured` false leaves it out
// (transparent, unturned text only) and reports the rest of the text's rows as changed.
bool drawText(int x, int y, const std::string& utf8, int fontNr, Colour front, Colour back, bool transparent,
              int angle, bool measured) {
    Pass* p = current();
    if (!p) return false;
    detail::FontUse& f = detail::threadFontUse(fontNr);
    if (!detail::fontForUse(fontNr, f)) return false;
    if (utf8.empty()) return true;
    Slot& s = *p->slot;
    if (!s.painterActive) {
        if (!s.painter.begin(&s.img)) return false;
        // Beginning detaches pixels a view copied meanwhile; the direct writes must follow.
        s.bits = reinterpret_cast<quint32*>(const_cast<uchar*>(s.img.constBits()));
        s.painter.setRenderHint(QPainter::Antialiasing, false);
        s.painter.setRenderHint(QPainter::TextAntialiasing, false);
        s.painterActive = true;
    }
    QPainter& pt = s.painter;
    const QString str = QString::fromUtf8(utf8.data(), int(utf8.size()));
    const int w = measured ? detail::widthIn(f, utf8) : s.width - x;
    QTransform t;
    t.translate(x, y);
    // Counter-clockwise on screen is a negative angle in y-down coordinates.
    if (angle % 360 != 0) t.rotate(-angle);
    pt.setTransform(t);
    pt.setCompositionMode(p->xorMode ? QPainter::RasterOp_SourceXorDestination
                                     : QPainter::CompositionMode_SourceOver);
    if (!transparent) pt.fillRect(QRect(0, 0, w, f.height), QColor::fromRgb(toQRgb(back)));
    pt.setFont(f.font);
    pt.setPen(QColor::fromRgb(toQRgb(front)));
    pt.drawText(QPoint(0, f.ascent), str);
    // Changed area with room for italic overhang.
    const QRect bounds = t.mapRect(QRect(-2, -1, w + 4 + f.height / 4, f.height + 2))
                             .intersected(QRect(0, 0, s.width, s.height));
    if (!bounds.isEmpty()) touch(*p, bounds.left(), bounds.top(), bounds.right(), bounds.bottom());
    if (s.filled)
        p->textRoom |= t.mapRect(QRect(-f.height, -f.height, w + 3 * f.height, 3 * f.height))
                           .intersected(QRect(0, 0, s.width, s.height));
    return true;
}

}  // namespace

bool text(int x, int y, const std::string& utf8, int fontNr, Colour front, Colour back, bool transparent,
          int angle) {
    return drawText(x, y, utf8, fontNr, front, back, transparent, angle, true);
}

bool textUnmeasured(int x, int y, const std::string& utf8, int fontNr, Colour front) {
    return drawText(x, y, utf8, fontNr, front, 0, true, 0, false);
}

namespace {

// The runs of `src`'s pixels that are not of colour `key` (as a transparent draw writes them),
// made once per key and state of the pixels. Null while a pass is open on `src` (its pixels
// may be changing) or another thread holds it.
std::shared_ptr<const RecordedDrawing> opaqueRunsOf(Slot& src, Colour key) {
    std::unique_lock<std::recursive_mutex> pixels(src.passLock, std::try_to_lock);
    if (!pixels.owns_lock() || src.depth != 0) return nullptr;
    if (src.opaqueRuns && src.opaqueRunsKey == key && src.opaqueRunsVersion == src.version)
        return src.opaqueRuns;
    auto rec = std::make_shared<RecordedDrawing>();
    const quint32 k = toQRgb(key) & 0xFFFFFFu;
    for (int y = 0; y < src.height; ++y) {
        const quint32* row = src.bits + qsizetype(y) * src.stride;
        for (int x = 0; x < src.width;) {
            if ((row[x] & 0xFFFFFFu) == k) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < src.width && (row[x] & 0xFFFFFFu) != k) ++x;
            rec->runs.push_back({static_cast<std::int16_t>(y), static_cast<std::int16_t>(from),
                                 static_cast<std::int16_t>(x - from),
                                 static_cast<std::int32_t>(rec->pixels.size())});
            for (int i = from; i < x; ++i) rec->pixels.push_back(row[i] | 0xFF000000u);
        }
    }
    rec->left = 0, rec->top = 0, rec->right = src.width - 1, rec->bottom = src.height - 1;
    src.opaqueRuns = rec;
    src.opaqueRunsKey = key;
    src.opaqueRunsVersion = src.version;
    return rec;
}

void blit(int srcNr, int x, int y, bool useKey, Colour key) {
    Pass* p = current();
    if (!p) return;
    SlotPtr src = findSlot(srcNr);
    if (!src || src == p->slot) return;
    Slot& d = *p->slot;
    const long long xa = std::max(0LL, (long long)x), ya = std::max(0LL, (long long)y);
    const long long xb = std::min((long long)d.width, (long long)x + src->width);
    const long long yb = std::min((long long)d.height, (long long)y + src->height);
    if (xa >= xb || ya >= yb) return;
    // A small picture drawn transparently and wholly inside: its opaque runs copied as they are,
    // the same pixels as testing each one against the key.
    constexpr int kRunsUpTo = 256;
    if (useKey && !p->xorMode && xa == x && ya == y && xb - xa == src->width && yb - ya == src->height &&
        src->width <= kRunsUpTo && src->height <= kRunsUpTo) {
        if (const auto rec = opaqueRunsOf(*src, key)) {
            quint32* origin = d.bits + qsizetype(y) * d.stride + x;
            for (const RecordedDrawing::Run& r : rec->runs)
                std::memcpy(origin + qsizetype(r.dy) * d.stride + r.dx, rec->pixels.data() + r.at,
                            size_t(r.len) * 4);
            touch(*p, int(xa), int(ya), int(xb - 1), int(yb - 1));
            return;
        }
    }
    const quint32 k = toQRgb(key) & 0xFFFFFFu;
    const int n = int(xb - xa);
    for (long long yy = ya; yy < yb; ++yy) {
        const quint32* sr = src->bits + qsizetype(yy - y) * src->stride + (xa - x);
        quint32* dr = d.bits + qsizetype(yy) * d.stride + xa;
        if (!useKey && !p->xorMode) {
            std::memcpy(dr, sr, size_t(n) * 4);
            continue;
        }
        for (int i = 0; i < n; ++i) {
            const quint32 c = sr[i] | 0xFF000000u;
            if (useKey && (c & 0xFFFFFFu) == k) continue;
            if (p->xorMode)
                dr[i] ^= (c & 0xFFFFFFu);
            else
                dr[i] = c;
        }
    }
    touch(*p, int(xa), int(ya), int(xb - 1), int(yb - 1));
}

}  // namespace

void drawImage(int srcNr, int x, int y) {
    blit(srcNr, x, y, false, 0);
}

void drawImageTransparent(int srcNr, int x, int y, Colour transparent) {
    blit(srcNr, x, y, true, transparent);
}

void pixelRuns(const PixelRun* runs, std::size_t count, int x, int y, Colour colour) {
    Pass* p = current();
    if (!p) return;
    const quint32 v = pixelValue(*p, colour);
    Slot& d = *p->slot;
    const long long W = d.width, H = d.height;
    int xa = INT32_MAX, ya = INT32_MAX, xb = INT32_MIN, yb = INT32_MIN;
    for (std::size_t i = 0; i < count; ++i) {
        const PixelRun& r = runs[i];
        const long long yy = (long long)y + r.dy;
        if (r.len <= 0 || yy < 0 || yy >= H) continue;
        const long long from = std::max((long long)x + r.dx, 0LL);
        const long long to = std::min((long long)x + r.dx + r.len - 1, W - 1);
        if (from > to) continue;
        quint32* row = d.bits + qsizetype(yy) * d.stride;
        if (p->xorMode) {
            for (long long c = from; c <= to; ++c) row[c] ^= v;
        } else {
            std::fill(row + from, row + to + 1, v);
        }
        xa = std::min(xa, int(from)), xb = std::max(xb, int(to));
        ya = std::min(ya, int(yy)), yb = std::max(yb, int(yy));
    }
    if (xa <= xb) touch(*p, xa, ya, xb, yb);
}

PixelRunBounds pixelRunBounds(const PixelRun* runs, std::size_t count) {
    PixelRunBounds b;
    b.left = b.top = INT32_MAX;
    b.right = b.bottom = INT32_MIN;
    for (std::size_t i = 0; i < count; ++i) {
        const PixelRun& r = runs[i];
        if (r.len <= 0) continue;
        b.left = std::min(b.left, int(r.dx)), b.right = std::max(b.right, int(r.dx) + r.len - 1);
        b.top = std::min(b.top, int(r.dy)), b.bottom = std::max(b.bottom, int(r.dy));
    }
    if (b.left > b.right) b = PixelRunBounds();
    return b;
}

void pixelRuns(const PixelRun* runs, std::size_t count, int x, int y, Colour colour,
               const PixelRunBounds& bounds) {
    Pass* p = current();
    if (!p) return;
    if (bounds.left > bounds.right) return;  // nothing to write
    Slot& d = *p->slot;
    const long long left = (long long)x + bounds.left, right = (long long)x + bounds.right;
    const long long top = (long long)y + bounds.top, bottom = (long long)y + bounds.bottom;
    if (p->xorMode || left < 0 || top < 0 || right >= d.width || bottom >= d.height) {
        pixelRuns(runs, count, x, y, colour);
        return;
    }
    const quint32 v = pixelValue(*p, colour);
    quint32* origin = d.bits + qsizetype(y) * d.stride + x;
    for (std::size_t i = 0; i < count; ++i) {
        const PixelRun& r = runs[i];
        quint32* q = origin + qsizetype(r.dy) * d.stride + r.dx;
        for (int k = 0; k < r.len; ++k) q[k] = v;
    }
    touch(*p, int(left), int(top), int(right), int(bottom));
}

bool recordDrawing(RecordedDrawing& out, int half, const std::function<void(int x, int y)>& draw) {
    out = RecordedDrawing();
    Pass* outer = current();
    if (!outer || half < 1 || half > 2000) return false;
    const int side = 2 * half + 1;
    // A private slot whose pixels start with alpha 0: every primitive writes alpha 255, so the
    // alpha byte tells the written pixels from the untouched ones.
    auto s = std::make_shared<Slot>();
    s->img = QImage(side, side, QImage::Format_ARGB32);
    if (s->img.isNull()) return false;
    s->img.fill(0u);
    s->bits = reinterpret_cast<quint32*>(s->img.bits());
    s->width = side;
    s->height = side;
    s->stride = s->img.bytesPerLine() / 4;
    s->passLock.lock();
    ++s->depth;
    Pass p;
    p.slot = s;
    p.nr = outer->nr;
    stack().passes.push_back(std::move(p));
    const size_t level = stack().passes.size();
    draw(half, half);
    // The drawing closes what it opened; only the private pass is left to close here.
    auto& v = stack().passes;
    while (v.size() > level) closePass(v);
    const Pass mine = v.back();
    closePass(v);
    if (mine.x0 > mine.x1) return true;  // drew nothing: an empty record
    if (mine.x0 <= 0 || mine.y0 <= 0 || mine.x1 >= side - 1 || mine.y1 >= side - 1) return false;
    out.left = mine.x0 - half, out.top = mine.y0 - half;
    out.right = mine.x1 - half, out.bottom = mine.y1 - half;
    for (int y = mine.y0; y <= mine.y1; ++y) {
        const quint32* row = s->bits + qsizetype(y) * s->stride;
        for (int x = mine.x0; x <= mine.x1;) {
            if ((row[x] >> 24) == 0) {
                ++x;
                continue;
            }
            const int from = x;
            while (x <= mine.x1 && (row[x] >> 24) != 0) ++x;
            out.runs.push_back({static_cast<std::int16_t>(y - half), static_cast<std::int16_t>(from - half),
                                static_cast<std::int16_t>(x - from),
                                static_cast<std::int32_t>(out.pixels.size())});
            out.pixels.insert(out.pixels.end(), row + from, row + x);
        }
    }
    return true;
}

bool drawRecorded(const RecordedDrawing& rec, int x, int y) {
    Pass* p = current();
    if (!p || p->xorMode) return false;
    if (rec.runs.empty()) return true;
    Slot& d = *p->slot;
    const long long W = d.width, H = d.height;
    // Wholly inside: plain copies without clipping.
    if (x + rec.left >= 0 && y + rec.top >= 0 && x + rec.right < W && y + rec.bottom < H) {
        quint32* origin = d.bits + qsizetype(y) * d.stride + x;
        for (const RecordedDrawing::Run& r : rec.runs)
            std::memcpy(origin + qsizetype(r.dy) * d.stride + r.dx, rec.pixels.data() + r.at,
                        size_t(r.len) * 4);
        touch(*p, x + rec.left, y + rec.top, x + rec.right, y + rec.bottom);
        return true;
    }
    int xa = INT32_MAX, ya = INT32_MAX, xb = INT32_MIN, yb = INT32_MIN;
    for (const RecordedDrawing::Run& r : rec.runs) {
        const long long yy = (long long)y + r.dy;
        if (yy < 0 || yy >= H) continue;
        long long from = (long long)x + r.dx, to = from + r.len - 1;
        const long long skip = from < 0 ? -from : 0;
        from = std::max(from, 0LL), to = std::min(to, W - 1);
        if (from > to) continue;
        std::memcpy(d.bits + qsizetype(yy) * d.stride + from, rec.pixels.data() + r.at + skip,
                    size_t(to - from + 1) * 4);
        xa = std::min(xa, int(from)), xb = std::max(xb, int(to));
        ya = std::min(ya, int(yy)), yb = std::max(yb, int(yy));
    }
    if (xa <= xb) touch(*p, xa, ya, xb, yb);
    return true;
}

}  // namespace plat
