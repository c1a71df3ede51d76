// Drawing primitives at diagram scale: a synthetic whole pass over a 6400 x 5120 image with the
// object counts of the largest layouts, and one object redrawn in its own pass.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QRect>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/image.h"
#include "support/budget.h"
#include "support/reference.h"

namespace {

constexpr int kImg = 1;
constexpr int kW = 6400, kH = 5120;

void setup() {
    static bool done = false;
    if (done) return;
    done = true;
    plat::createImage(kImg, kW, kH, 0xFFFFFF);
    plat::loadFont(1, "times new roman", 8, 0);
    plat::loadFont(4, "Arial", 7, 0);
    plat::createImage(20, 9, 9, 0x00FF00);
    plat::DrawPass p(20);
    plat::circle(4, 4, 3, 0x0000FF);
}

// One block: 8 segments at width 7, a thin centre line, a plate and its label.
void drawBlock(int i, plat::Colour c) {
    const int x = 40 + (i % 40) * 155, y = 40 + (i / 40) * 250;
    for (int s = 0; s < 8; ++s) {
        const int x1 = x + s * 18, x2 = x1 + 18, y2 = y + ((s & 1) ? 0 : 10);
        plat::line(x1, y, x2, y2, c, 7);
        plat::lineXY(x1, y, x2, y2, 0xEE0000);
    }
    plat::box(x - 7, y - 15, 22, 10, 0xFFFBBB);
    plat::text(x - 4, y - 17, std::to_string(i), 1, 0x0000FF, 0, true, 0);
}

void wholePass() {
    plat::DrawPass p(kImg);
    plat::box(0, 0, kW, kH, 0xFFFFFF);
    for (int i = 0; i < 800; ++i) drawBlock(i, 0x000000);
    for (int i = 0; i < 1000; ++i) plat::circle(20 + (i * 37) % kW, 20 + (i * 91) % kH, 2, 0x00FFFF);
    for (int i = 0; i < 800; ++i) {  // turnouts: 26 cells of 3 lines at width 5
        const int x = 60 + (i % 40) * 155, y = 120 + (i / 40) * 250;
        for (int c = 0; c < 26; ++c) {
            const int cx = x + (c % 13) * 5, cy = y + (c / 13) * 5;
            plat::line(cx - 8, cy, cx + 6, cy, 0x000000, 5);
            plat::line(cx + 4, cy + 5, cx - 7, cy - 6, 0x00FF00, 3);
            plat::line(cx - 9, cy + 2, cx - 1, cy + 2, 0x000000, 3);
        }
    }
    for (int i = 0; i < 800; ++i) {  // signals: head and two lamps
        const int x = 80 + (i % 40) * 155, y = 160 + (i / 40) * 250;
        plat::drawImageTransparent(20, x, y, 0x00FF00);
        plat::drawImageTransparent(20, x + 9, y, 0x00FF00);
        plat::text(x, y - 10, "S" + std::to_string(i), 4, 0xC800C8, 0, true, 0);
    }
    for (int i = 0; i < 9500; ++i) {  // push buttons
        const int x = 10 + (i % 400) * 16, y = 200 + (i / 400) * 200;
        plat::lineXY(x - 4, y - 4, x + 4, y - 4, 0xFFFFFF);
        plat::lineXY(x - 4, y - 4, x - 4, y + 4, 0xFFFFFF);
        plat::lineXY(x - 4, y + 4, x + 4, y + 4, 0x000000);
        plat::lineXY(x + 4, y + 4, x + 4, y - 4, 0x000000);
        plat::box(x - 3, y - 3, 7, 7, 0xC0C0C0);
        plat::circle(x - 3, y - 3, 1, 0x0000FF);
    }
    for (int i = 0; i < 10000; ++i) {  // LEDs
        const int x = 10 + (i % 400) * 16, y = 220 + (i / 400) * 200;
        plat::box(x - 5, y - 5, 11, 11, 0x000000);
        plat::circle(x, y, 4, 0x00FF00);
        plat::plot(x - 3, y - 1, 0xFFFFFF);
        plat::plot(x - 3, y - 2, 0xFFFFFF);
        plat::plot(x - 2, y - 3, 0xFFFFFF);
    }
    for (int i = 0; i < 300; ++i)
        plat::text(100 + (i % 30) * 200, 300 + (i / 30) * 450, "Bahnhof Nord", 1, 0, 0, true,
                   (i % 4) * 90 % 180);
}

void BM_WholeDiagram(benchmark::State& state) {
    setup();
    for (auto _ : state) wholePass();
    state.SetLabel("budget 50 ms");
}
// The median of five runs: a single short run at the smoke setting swings with the memory bus.
BENCHMARK(BM_WholeDiagram)->Unit(benchmark::kMillisecond)->Repetitions(5);

void oneBlockRedraw(int& i) {
    plat::DrawPass p(kImg);
    drawBlock(i++ % 800, 0x0000FF);
}

void BM_OneBlockRedraw(benchmark::State& state) {
    setup();
    int i = 0;
    for (auto _ : state) oneBlockRedraw(i);
    plat::takeChangedRect(kImg);
    state.SetLabel("budget 1 ms");
}
BENCHMARK(BM_OneBlockRedraw)->Unit(benchmark::kMicrosecond);

// References, timed in turns with the figures after the benchmarks.

// A block drawn by plain means into a picture of the same size at the same places: its eight
// segments as runs of seven pixels along each column, the centre lines as one pixel a column,
// the plate as a filled box, and its number written into a small picture of its own.
// The primitives' kind of work (short spans scattered over a large picture, and a text),
// without them.
class PlainBlock {
  public:
    explicit PlainBlock(std::vector<uint32_t>& pixels) : pixels_(pixels) {
        plat::createImage(kLabelImage, 40, 14, 0xFFFFFF);
    }
    ~PlainBlock() { plat::freeImage(kLabelImage); }
    void operator()(int i) {
        const int x = 40 + (i % 40) * 155, y = 40 + (i / 40) * 250;
        for (int s = 0; s < 8; ++s) {
            const int x1 = x + s * 18, x2 = x1 + 18, y2 = y + ((s & 1) ? 0 : 10);
            for (int px = x1 - 3; px <= x2 + 3; ++px) {
                const int py = y + (y2 - y) * std::clamp(px - x1, 0, 18) / 18;
                for (int k = -3; k <= 3; ++k) at(px, py + k) = 0xFF0000u;
                at(px, py) = 0x0000EEu;
            }
        }
        for (int py = y - 15; py < y - 5; ++py) std::fill(&at(x - 7, py), &at(x - 7, py) + 22, 0xFFFBBBu);
        if (plat::startDrawing(kLabelImage)) {
            plat::box(0, 0, 40, 14, 0xFFFFFF);
            plat::textUnmeasured(0, 0, std::to_string(i), 4, 0x0000FF);
            plat::stopDrawing();
        }
        bench::keep(static_cast<std::size_t>(plat::imagePixel(kLabelImage, 5, 7)));
    }

  private:
    uint32_t& at(int x, int y) { return pixels_[static_cast<size_t>(y) * kW + static_cast<size_t>(x)]; }
    std::vector<uint32_t>& pixels_;
    static constexpr int kLabelImage = 97;
};

// Limits, from runs on a quiet machine and on a loaded one (the other cores busy, or a second
// process on the same core); each stays below twice the lowest quiet ratio, so that a pass
// taking twice as long fails:
//  - the whole pass over a plain clear and sketch of the same picture (every pixel filled, then
//    short lines set pixel by pixel): 2.9 to 2.95 with one other core busy, 3.15 to 3.35 with
//    four cores copying memory and a second process on the same core (over a plain fill alone
//    it swung from 3.9 to 7.2); limit 4.8 (twice: 5.8);
//  - one block: 1.66 to 2.33 in every setting; limit 2.8 (twice: 3.3).
void printRatios() {
    constexpr double kWholeLimit = 4.8;
    constexpr double kBlockLimit = 2.8;
    setup();
    std::vector<uint32_t> plain(static_cast<size_t>(kW) * kH);
    const bench::InTurns whole = bench::timedInTurns(
        [] { wholePass(); }, [&plain] { bench::plainSketch(plain, kW, 0xFFFFFFu, 20000); }, 7);
    bench::printRatio("WholeDiagram", whole, kWholeLimit, "a plain clear and sketch of the same picture");
    PlainBlock plainBlock(plain);
    int i = 0, j = 0;
    const bench::InTurns block =
        bench::timedInTurns([&i] { oneBlockRedraw(i); }, [&plainBlock, &j] { plainBlock(j++ % 800); });
    bench::printRatio("OneBlockRedraw", block, kBlockLimit, "a block drawn by plain means");
    plat::takeChangedRect(kImg);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::initialize(argc, argv, 1.0);
    bench::BudgetReporter reporter(
        [](const std::string& name) { return name.rfind("BM_WholeDiagram", 0) == 0 ? 50.0 : 1.0; });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    printRatios();
    return 0;
}
