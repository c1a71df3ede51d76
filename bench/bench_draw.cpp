// Drawing the diagram at the maximum table sizes into a 6400 x 5120 image: the image cleared
// and the whole diagram drawn, as a load and the redraw of the whole diagram do it; the first
// such draw after a load in a fresh process (fonts, pictures and texts cold); the warm draw
// alone (no budget of its own: the program never draws without clearing first); and one block
// redrawn and shown in the diagram view (its changed rectangle repainted). The clear and whole
// draw and the block redraw are judged by their ratios to plain references timed beside them;
// the cold first draw is printed only: it is a fresh process's start, whose file and font
// loading no reference in the same process moves with.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/pages.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "support/budget.h"
#include "support/max_layout.h"
#include "support/reference.h"

namespace {

int16_t benchBus[9][129];
std::string layoutFile;

bool setup() {
    static int done = 0;
    if (done) return done > 0;
    done = -1;
    static QTemporaryDir dir;
    if (!dir.isValid()) return false;
    layoutFile = writeMaxLayout(dir.path().toStdString());
    GleisbildDateiName = layoutFile;
    if (!GleisbildDateiLesenPr()) {
        std::fprintf(stderr, "cannot read %s\n", layoutFile.c_str());
        return false;
    }
    SeitenLayout = 7;
    GleisbildZellenAufbauenPr();
    services.busValue = [](int bus, int adr) { return int(benchBus[bus][adr]); };
    // Half the detectors, turnouts and signals set, so both colours and positions show.
    for (int b = 0; b < 9; ++b)
        for (int a = 0; a < 129; ++a) benchBus[b][a] = static_cast<int16_t>((a * 37 + b) & 0x55);
    if (!plat::createImage(kDiagramImage, GleisbildBreite, GleisbildHoehe, diagramColour(ColBackground)))
        return false;
    done = 1;
    return true;
}

// Clear and whole draw, the figure the budget holds: what BildNeuZeichnenPr does (the load
// clears the image the same way before its whole pass).
void BM_ClearAndWholeDraw(benchmark::State& state) {
    if (!setup()) {
        state.SkipWithError("no layout");
        return;
    }
    BildNeuZeichnenPr();  // fonts, signal pictures, text fonts loaded once
    for (auto _ : state) BildNeuZeichnenPr();
    plat::takeChangedRect(kDiagramImage);
    state.counters["blocks"] = blockCount;
    state.SetLabel("budget 25 ms");
}
// The median of five runs: a single short run at the smoke setting swings with the memory bus.
BENCHMARK(BM_ClearAndWholeDraw)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The whole pass over a drawn image, without the clear: shown for the profile only.
void BM_WarmDrawOnly(benchmark::State& state) {
    if (!setup()) {
        state.SkipWithError("no layout");
        return;
    }
    BildNeuZeichnenPr();
    for (auto _ : state) BildZeichnenPr();
    plat::takeChangedRect(kDiagramImage);
    state.SetLabel("part of the clear + whole draw, no budget of its own");
}
BENCHMARK(BM_WarmDrawOnly)->Unit(benchmark::kMillisecond);

// The same pass into an image of half the height: every object is still worked out, the pixels
// of the lower half fall off the image edge. What one of two horizontal bands would cost shows
// whether drawing in bands on several threads could pay.
void BM_WarmDrawHalfHeightBand(benchmark::State& state) {
    if (!setup()) {
        state.SkipWithError("no layout");
        return;
    }
    if (!plat::createImage(kDiagramImage, GleisbildBreite, GleisbildHoehe / 2,
                           diagramColour(ColBackground))) {
        state.SkipWithError("no image");
        return;
    }
    BildNeuZeichnenPr();
    for (auto _ : state) BildZeichnenPr();
    plat::takeChangedRect(kDiagramImage);
    plat::createImage(kDiagramImage, GleisbildBreite, GleisbildHoehe, diagramColour(ColBackground));
    BildNeuZeichnenPr();
    state.SetLabel("one of two bands, no budget of its own");
}
BENCHMARK(BM_WarmDrawHalfHeightBand)->Unit(benchmark::kMillisecond);

// The view: image 1 in image gadget 1 inside scroll area 2 of window 0, as the desk shows it.
bool openView() {
    static bool open = false;
    if (open) return true;
    if (!plat::openWindow(0, 0, 0, 1280, 1024, "Diagramm", plat::WinTitleBar)) return false;
    plat::scrollAreaGadget(2, 0, 0, 1280, 1024, GleisbildBreite, GleisbildHoehe, 10);
    plat::imageGadget(1, 0, 0, GleisbildBreite, GleisbildHoehe, kDiagramImage);
    QCoreApplication::processEvents();
    open = true;
    return true;
}

void BM_OneBlockRedrawShown(benchmark::State& state) {
    if (!setup() || !openView()) {
        state.SkipWithError("no layout or view");
        return;
    }
    BildZeichnenPr();
    QCoreApplication::processEvents();
    int b = 0;
    for (auto _ : state) {
        b = b % blockCount + 1;
        while (BlockTabelle[b].segmentAnzahl < 1) b = b % blockCount + 1;
        // The redraw reports its changed rectangle; the view repaints that rectangle.
        BlockZeichnenPr(b, (b & 1) ? FarbTabelle[ColBlockOccupied] : FarbTabelle[ColBlockFree], 1);
        QCoreApplication::processEvents();
    }
    state.SetLabel("budget 1 ms");
}
BENCHMARK(BM_OneBlockRedrawShown)->Unit(benchmark::kMicrosecond);

// Keeps each result so that main prints it against its budget after the usual table.
struct Figure {
    std::string name;
    double ms;
    double budget;
};
std::vector<Figure> figures;

class BudgetReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string& n = r.run_name.function_name;
            const double budget = n.find("ClearAndWholeDraw") != std::string::npos ? 25.0
                                  : n.find("OneBlock") != std::string::npos        ? 1.0
                                                                                   : 0.0;
            if (r.error_occurred)
                figures.push_back({r.benchmark_name(), -1, budget});
            else if (bench::isFigure(r))
                figures.push_back({bench::figureName(r), bench::milliseconds(r), budget});
        }
    }
};

// The first draw after a load, cold: run in a fresh process of this program (argument
// "--first-draw <layout>"), which starts as the desk does (GUI, the diagram's fonts), reads
// the layout and builds its grid, and prints the time of the clear and whole draw that follow.
int firstDrawChild(const std::string& file) {
    loadDiagramFonts();  // the desk's start-up loads them before any layout
    GleisbildDateiName = file;
    if (!GleisbildDateiLesenPr()) return 2;
    SeitenLayout = 7;
    GleisbildZellenAufbauenPr();
    services.busValue = [](int bus, int adr) { return int(benchBus[bus][adr]); };
    for (int b = 0; b < 9; ++b)
        for (int a = 0; a < 129; ++a) benchBus[b][a] = static_cast<int16_t>((a * 37 + b) & 0x55);
    if (!plat::createImage(kDiagramImage, GleisbildBreite, GleisbildHoehe, diagramColour(ColBackground)))
        return 3;
    // CPU time beside the wall clock: on a machine shared with other work the wall clock
    // also counts the time the process waited for the core.
    auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
    };
    const double c0 = cpu();
    const auto t0 = std::chrono::steady_clock::now();
    BildNeuZeichnenPr();
    const auto t1 = std::chrono::steady_clock::now();
    const double c1 = cpu();
    // The same draw once more, warm: the difference is what the first one made ready.
    BildNeuZeichnenPr();
    const auto t2 = std::chrono::steady_clock::now();
    std::printf("%.3f %.3f %.3f\n", std::chrono::duration<double, std::milli>(t1 - t0).count(),
                std::chrono::duration<double, std::milli>(t2 - t1).count(), c1 - c0);
    return 0;
}

// The median of five cold first draws, each in its own process, and the medians of the warm
// draws that followed them and of the first draws' CPU time; -1 when a run failed.
double coldFirstDraw(const char* self, double& warm, double& cpu) {
    warm = cpu = -1;
    if (!setup()) return -1;
    std::vector<double> ms, again, cpuMs;
    for (int i = 0; i < 5; ++i) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QString::fromLocal8Bit(self), {"--first-draw", QString::fromStdString(layoutFile)});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) return -1;
        const QStringList v = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().split(' ');
        bool ok1 = false, ok2 = false, ok3 = false;
        if (v.size() == 3) {
            ms.push_back(v[0].toDouble(&ok1));
            again.push_back(v[1].toDouble(&ok2));
            cpuMs.push_back(v[2].toDouble(&ok3));
        }
        if (!ok1 || !ok2 || !ok3) return -1;
    }
    auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    warm = median(again);
    cpu = median(cpuMs);
    return median(ms);
}

// The clear and whole draw over a plain clear and sketch of a picture of the same size (every
// pixel filled, then short lines set pixel by pixel over the picture), timed in turns: both are
// bound by memory speed and by writes scattered over a picture far larger than the caches. On
// a quiet machine the draw takes 1.8 to 2.3 times the sketch; with four other cores copying
// memory flat out and a second process on the same core, 1.8 to 2.45 (a plain fill alone as
// the reference swung by a fifth more). The limit leaves room for a busier or different
// machine and fails a draw that takes twice as long (3.6 and more).
void wholeDrawRatio() {
    constexpr double kLimit = 3.2;
    if (!setup()) {
        bench::printFailed("ClearAndWholeDraw", "no layout");
        return;
    }
    std::vector<uint32_t> plain(static_cast<std::size_t>(GleisbildBreite) * GleisbildHoehe);
    const bench::InTurns t =
        bench::timedInTurns([] { BildNeuZeichnenPr(); },
                            [&plain] { bench::plainSketch(plain, GleisbildBreite, 0xffc0c0c0u, 20000); });
    plat::takeChangedRect(kDiagramImage);
    bench::printRatio("ClearAndWholeDraw", t, kLimit, "a plain clear and sketch of the same picture");
}

// One block redrawn and shown, over a plain loop that builds and sorts 40 row texts, timed in
// turns. The same 16 blocks in every turn, so that each does the same work; both are short
// runs of branchy code that allocates, as the view's repaint through the event loop is. On a
// quiet machine and with four other cores copying memory and a second process on the same
// core alike, 16 blocks take 26 to 29.5 times the loop. The limit leaves half again for noise
// and fails a redraw that takes twice as long (52 and more).
void oneBlockRatio() {
    constexpr double kLimit = 42;
    if (!setup() || !openView()) {
        bench::printFailed("OneBlockRedrawShown", "no layout or view");
        return;
    }
    std::vector<int> blocks;
    for (int b = 1; b <= blockCount && blocks.size() < 16; ++b)
        if (BlockTabelle[b].segmentAnzahl > 0) blocks.push_back(b);
    auto redraw = [&blocks] {
        for (int b : blocks) {
            BlockZeichnenPr(b, (b & 1) ? FarbTabelle[ColBlockOccupied] : FarbTabelle[ColBlockFree], 1);
            QCoreApplication::processEvents();
        }
    };
    bench::printRatio("OneBlockRedrawShown x16", bench::timedInTurns(redraw, [] { bench::plainRows(40); }),
                      kLimit, "a plain loop building 40 row texts");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::initGui(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--first-draw") == 0) return firstDrawChild(argv[2]);
    // Two seconds a benchmark unless the run asks for another time: a whole draw takes tens of
    // milliseconds, so two seconds average out the noise.
    bench::initialize(argc, argv, 2.0);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    double warm = -1, cpu = -1;
    const double cold = coldFirstDraw(argv[0], warm, cpu);
    std::printf("\n");
    for (const Figure& f : figures) {
        if (f.ms < 0)
            std::printf("%-36s    failed   budget %5.1f ms   FAILED\n", f.name.c_str(), f.budget);
        else if (f.budget > 0)
            std::printf("%-36s %9.3f ms   budget %5.1f ms   %s\n", f.name.c_str(), f.ms, f.budget,
                        f.ms < f.budget ? "OK" : "OVER BUDGET");
        else
            std::printf("%-36s %9.3f ms   (no budget of its own)\n", f.name.c_str(), f.ms);
    }
    if (cold < 0)
        std::printf("%-36s    failed   budget 100.0 ms   FAILED\n", "first draw after a load (cold)");
    else
        std::printf(
            "%-36s %9.3f ms   budget 100.0 ms   %s   (CPU %.1f ms; the next draw in that process %.1f ms)\n",
            "first draw after a load (cold)", cold, cold < 100.0 ? "OK" : "OVER BUDGET", cpu, warm);
    wholeDrawRatio();
    oneBlockRatio();
    return 0;
}
