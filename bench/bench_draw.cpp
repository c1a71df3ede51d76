// Drawing the diagram at the maximum table sizes: the whole diagram into a 6400 x 5120 image,
// and one block redrawn and shown in the diagram view (its changed rectangle repainted).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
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
#include "support/max_layout.h"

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

void BM_WholeDiagram(benchmark::State& state) {
    if (!setup()) {
        state.SkipWithError("no layout");
        return;
    }
    BildNeuZeichnenPr();  // fonts, signal pictures, text fonts loaded once
    for (auto _ : state) BildZeichnenPr();
    plat::takeChangedRect(kDiagramImage);
    state.counters["blocks"] = blockCount;
    state.SetLabel("budget 50 ms");
}
BENCHMARK(BM_WholeDiagram)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
BENCHMARK(BM_OneBlockRedrawShown)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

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
            const double ms = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMicrosecond ? 1e-3 : 1.0);
            const bool whole = r.benchmark_name().find("Whole") != std::string::npos;
            figures.push_back({r.benchmark_name(), ms, whole ? 50.0 : 1.0});
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::initGui(argc, argv);
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    for (const Figure& f : figures)
        std::printf("%-36s %9.3f ms   budget %5.1f ms   %s\n", f.name.c_str(), f.ms, f.budget,
                    f.ms < f.budget ? "OK" : "OVER BUDGET");
    return 0;
}
