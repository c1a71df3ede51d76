// The clock step's drawing: one update of all three clocks (the small clock, the six
// seven-segment digits of the large digital clock and the station clock) with model time.
#include <benchmark/benchmark.h>

#include <string>

#include "common/desk_preferences.h"
#include "desk/base/globals.h"
#include "desk/shell/shell.h"
#include "desk/windows/clocks.h"
#include "layout/operation_state.h"
#include "platform/gui.h"
#include "support/budget.h"

namespace {

void BM_ThreeClocks(benchmark::State& state) {
    createGlobalTables();
    RxpDigitalUhr = 1;
    plat::openWindow(kHauptFenster, 0, 0, 400, 300, "bench", plat::WinTitleBar);
    HauptFensterEinrichtenPr();
    UhrFensterPr();
    plat::setGadgetState(kBahnhofsUhrSchalter, 1);
    plat::showWindow(kBahnhofsUhrFenster, true);
    pressToolbarButton(kKnopfFahrplan, true);
    UhrLaeuft = 1;
    Modelluhr = {1, 0, 12, 0, 0, 1, 0, 0, 0};
    int s = 0;
    for (auto _ : state) {
        // A new second every time, and every tenth a new minute: each digit pair changes.
        Modelluhr.skip = 0;
        Modelluhr.nextTick = 0;
        Modelluhr.seconds = 59;
        Modelluhr.minutes = s++ % 60;
        UhrSchrittPr();
    }
    state.SetLabel("budget 2 ms");
}
BENCHMARK(BM_ThreeClocks)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::initGui(argc, argv);
    bench::initialize(argc, argv, 1.0);
    bench::BudgetReporter reporter([](const std::string&) { return 2.0; });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
