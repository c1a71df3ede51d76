// The clock step's drawing: one update of all three clocks (the small clock, the six
// seven-segment digits of the large digital clock and the station clock) with model time.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/desk_preferences.h"
#include "desk/base/globals.h"
#include "desk/shell/shell.h"
#include "desk/windows/clocks.h"
#include "layout/operation_state.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "support/budget.h"
#include "support/reference.h"

namespace {

void openClocks() {
    static bool done = false;
    if (done) return;
    done = true;
    createGlobalTables();
    RxpDigitalUhr = 1;
    plat::openWindow(kHauptFenster, 0, 0, 400, 300, "bench", plat::WinTitleBar);
    HauptFensterEinrichtenPr();
    UhrFensterPr();
    plat::setGadgetState(kBahnhofsUhrSchalter, 1);
    plat::showWindow(kBahnhofsUhrFenster, true);
    pressToolbarButton(kKnopfFahrplan, true);
    UhrLaeuft = 1;
    Modelluhr = ModelClock{};
    Modelluhr.speedFactor = 1;
    Modelluhr.hours = 12;
    Modelluhr.isRunning = 1;
}

// A new second every time, and every tenth a new minute: each digit pair changes.
void clockStep(int& s) {
    Modelluhr.skip = 0;
    Modelluhr.nextTick = plat::DueTime::at(0);  // due at once
    Modelluhr.seconds = 59;
    Modelluhr.minutes = s++ % 60;
    UhrSchrittPr();
}

void BM_ThreeClocks(benchmark::State& state) {
    openClocks();
    int s = 0;
    for (auto _ : state) clockStep(s);
    state.SetLabel("budget 2 ms");
}
BENCHMARK(BM_ThreeClocks)->Unit(benchmark::kMillisecond);

// The three clocks updated by plain means: both clean faces copied onto their canvases (the
// sizes the desk drew them at), two seven-segment panels filled band by band as a digit is (a
// scanline fill of every band back to the background, then five lit), and three text gadgets
// given a new text through the platform. The figure's kind of work (picture copies, fills of
// bounded areas, gadget texts), without our drawing.
class PlainClocks {
  public:
    PlainClocks()
        : small_(faceSize(kUhrZifferblattBild, 128)),
          station_(faceSize(kBahnhofsUhrFaceBild, 600)),
          smallFace_(pixels(small_), 0xFFFFFFu),
          smallCanvas_(smallFace_.size()),
          stationFace_(pixels(station_), 0xFFFFFFu),
          stationCanvas_(stationFace_.size()),
          panel_(static_cast<size_t>(kPanelW) * kPanelH, 0) {
        for (int y = 0; y < kPanelH; ++y)
            for (int x = 0; x < kPanelW; ++x)
                if (x == 0 || x == kPanelW - 1 || y % kBand == 0 || y == kPanelH - 1) at(x, y) = kBorder;
        const int before = plat::currentGadgetListWindow();
        plat::openWindow(kWindow, 0, 0, 300, 120, "plain", plat::WinTitleBar);
        plat::textGadget(kTime, 2, 2, 120, 20, "");
        plat::textGadget(kDate, 2, 24, 200, 20, "");
        plat::textGadget(kBigDate, 2, 46, 200, 60, "");
        if (before >= 0) plat::useGadgetList(before);
    }
    ~PlainClocks() { plat::closeWindow(kWindow); }
    void operator()() {
        std::copy(smallFace_.begin(), smallFace_.end(), smallCanvas_.begin());
        std::copy(stationFace_.begin(), stationFace_.end(), stationCanvas_.begin());
        for (int digit = 0; digit < 2; ++digit) {
            for (int band = 0; band < 7; ++band) fill(kBand * band + kBand / 2, kDark);
            for (int band = 0; band < 5; ++band) fill(kBand * band + kBand / 2, kLit);
        }
        ++n_;
        char text[64];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", n_ / 3600 % 24, n_ / 60 % 60, n_ % 60);
        plat::setGadgetText(kTime, text);
        std::snprintf(text, sizeof text, "Samstag, %02d.%02d.%02d", n_ % 28 + 1, n_ % 12 + 1, n_ % 100);
        plat::setGadgetText(kDate, text);
        std::snprintf(text, sizeof text, "\nSamstag\n%02d.%02d.%04d", n_ % 28 + 1, n_ % 12 + 1,
                      2000 + n_ % 100);
        plat::setGadgetText(kBigDate, text);
        bench::keep(stationCanvas_[stationCanvas_.size() / 2] + panel_[panel_.size() / 2]);
    }

  private:
    static constexpr int kPanelW = 200, kPanelH = 505, kBand = 72;
    static constexpr int kWindow = 241, kTime = 24101, kDate = 24102, kBigDate = 24103;
    static constexpr uint32_t kBorder = 0x460A0A, kDark = 0x000000, kLit = 0xD20000;
    static int faceSize(int image, int fallback) {
        const int w = plat::imageWidth(image);
        return w > 0 ? w : fallback;
    }
    static size_t pixels(int side) { return static_cast<size_t>(side) * static_cast<size_t>(side); }
    uint32_t& at(int x, int y) { return panel_[static_cast<size_t>(y) * kPanelW + static_cast<size_t>(x)]; }
    // A scanline fill of the band around row `y` up to the border, in `colour`.
    void fill(int y, uint32_t colour) {
        auto open = [&](int px, int py) {
            const uint32_t c = at(px, py);
            return c != kBorder && c != colour;
        };
        seeds_.clear();
        seeds_.emplace_back(kPanelW / 2, y);
        while (!seeds_.empty()) {
            const auto [sx, sy] = seeds_.back();
            seeds_.pop_back();
            if (!open(sx, sy)) continue;
            int xa = sx, xb = sx;
            while (xa > 0 && open(xa - 1, sy)) --xa;
            while (xb < kPanelW - 1 && open(xb + 1, sy)) ++xb;
            std::fill(&at(xa, sy), &at(xb, sy) + 1, colour);
            for (int ny : {sy - 1, sy + 1}) {
                bool inRun = false;
                for (int x = xa; x <= xb; ++x) {
                    const bool o = open(x, ny);
                    if (o && !inRun) seeds_.emplace_back(x, ny);
                    inRun = o;
                }
            }
        }
    }
    int small_, station_;
    std::vector<uint32_t> smallFace_, smallCanvas_, stationFace_, stationCanvas_, panel_;
    std::vector<std::pair<int, int>> seeds_;
    int n_ = 0;
};

// A whole model hour, 60 steps, against 60 plain updates: every turn then draws the same
// digits (a turn of single steps would draw whichever digits its minutes happen to have, and
// their areas differ). Quiet: 0.91 to 0.94 times the plain updates; with the other cores
// busy, or a second process on the same core, 0.87 to 1.13. 1.5 leaves room for that and
// fails an update that takes twice as long (1.8).
void threeClocksRatio() {
    constexpr double kLimit = 1.5;
    openClocks();
    PlainClocks plain;
    int s = 0;
    const bench::InTurns t = bench::timedInTurns(
        [&s] {
            for (int k = 0; k < 60; ++k) clockStep(s);
        },
        [&plain] {
            for (int k = 0; k < 60; ++k) plain();
        },
        7);
    bench::printRatio("ThreeClocks", t, kLimit,
                      "60 updates by plain means (faces copied, panels filled, texts set)");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::initGui(argc, argv);
    bench::initialize(argc, argv, 1.0);
    bench::BudgetReporter reporter([](const std::string&) { return 2.0; });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    threeClocksRatio();
    return 0;
}
