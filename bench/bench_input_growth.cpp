// Steps whose cost must grow about linearly with their input: fitting a long display text
// into its cell, opening a layout with one block of very many segments (the copies among them
// removed), and building the cell grid with very many LED and push-button cells on blocks.
// Each runs at n, 2n, 4n and 8n, three times; the figures printed last take the best of the
// three (the least disturbed by other work on the machine) and give the CPU time at 8n over
// the CPU time at n (about 8 when linear, limit 12), which waits for a core on a busy machine
// do not enter, and the largest input's wall time against its time budget.
// The growth holds on a busy machine and is judged ("OVER LIMIT"); the time budget is printed
// for scripts/bench.sh, which judges it on a quiet one.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "desk/base/worker.h"
#include "desk/shell/shell.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/pages.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/image.h"

namespace {

double best(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

// n, 2n, 4n, 8n, each measured three times; only the summaries (with the best) are shown.
void growing(benchmark::internal::Benchmark* b, int n) {
    for (int k = 1; k <= 8; k *= 2) b->Arg(static_cast<int64_t>(n) * k);
    b->Repetitions(3)->ReportAggregatesOnly(true)->ComputeStatistics("best", best);
}

void from2000(benchmark::internal::Benchmark* b) {
    growing(b, 2000);
}
void from5000(benchmark::internal::Benchmark* b) {
    growing(b, 5000);
}
void from10000(benchmark::internal::Benchmark* b) {
    growing(b, 10000);
}

// ---- a display text of n characters fitted into a cell and drawn ----------------------------

void BM_DisplayTextFitted(benchmark::State& state) {
    static const bool ready = [] {
        loadDiagramFonts();
        return plat::createImage(kDiagramImage, 800, 600, 0xFFFFFF);
    }();
    if (!ready) {
        state.SkipWithError("no image");
        return;
    }
    const std::string piece =
        "Zug 4711 nach Ostbahnhof, Gleis 3 - AVTo fi \xc3\xa4\xc3\xb6\xc3\xbc\xe2\x82\xac ";
    std::string text;
    while (text.size() < static_cast<size_t>(state.range(0))) text += piece;
    text.resize(static_cast<size_t>(state.range(0)));
    for (auto _ : state) ZellenTextZeichnenPr(1, 20, 20, text, 0x0000FF, 0xFFFFFF, 200, 18);
}
BENCHMARK(BM_DisplayTextFitted)->Apply(from2000)->Unit(benchmark::kMicrosecond);

// ---- opening a layout with one block of n segments, every fourth a copy of an earlier one ---

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

std::string bigBlockLayout(int segments) {
    const std::string path = folder().path().toStdString() + "/BLOCK" + std::to_string(segments) + ".bws";
    std::ofstream o(path, std::ios::binary);
    o << "RXV-GB-V3\r\n1234, 1, 0, 10, 1, 0, 60,Lang,0,0,\r\n 1, 2, 8;\r\n\r\n";
    for (int i = 0; i < segments; ++i) {
        const int k = i % 4 == 3 ? i - 2 : i;
        const int x = 2 + k % 1000, y = 2 + k / 1000 % 1000;
        o << ' ' << x << ", " << y << ": " << x + 1 << ", " << y << ';';
    }
    o << "\r\n1234, 2, 0, 10, 2, 0, 60,Kurz,0,0,\r\n 1, 20, 8;\r\n\r\n 20, 8: 28, 8;\r\n";
    return path;
}

void BM_LayoutOpenedWithBigBlock(benchmark::State& state) {
    GleisbildDateiName = bigBlockLayout(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!GleisbildOeffnenPr(0)) state.SkipWithError("not read");
        clearCommandLists();  // the "inform the clients" command each opening queues
    }
    state.counters["segments kept"] = BlockTabelle[1].segmentAnzahl;
}
BENCHMARK(BM_LayoutOpenedWithBigBlock)->Apply(from10000)->Unit(benchmark::kMillisecond);

// ---- the cell grid with n LED or push-button cells on blocks --------------------------------

// 800 straight blocks in rows 4 cells apart, each with the cells of one object every second
// cell along it (n / 800 cells per object), so that no symbol covers the next one's cell.
template <class Cell, class Record>
void objectsOnBlocks(int cells, std::vector<Cell>& list, std::vector<Record>& table) {
    createLayoutTables();
    ListenAnlegenPr();
    SeitenLayout = 7;
    blockCount = 800;
    const int perBlock = (cells + 799) / 800;
    const int length = 2 * perBlock + 2, perRow = 1280 / length;
    for (int b = 1; b <= 800; ++b) {
        const int cx = 2 + (b - 1) % perRow * length, cy = 4 + (b - 1) / perRow * 4;
        BlockTabelle[b].ersterSegment = static_cast<int32_t>(BlockSegmentListe.size());
        BlockTabelle[b].segmentAnzahl = 1;
        BlockSegmentListe.push_back({static_cast<int16_t>(5 * cx), static_cast<int16_t>(5 * cy),
                                     static_cast<int16_t>(5 * (cx + length - 2)),
                                     static_cast<int16_t>(5 * cy)});
        table[b].ersteZelle = static_cast<int32_t>(list.size());
        table[b].zellenAnzahl = 0;
        for (int i = 0; i < perBlock && static_cast<int>(list.size()) < cells; ++i, ++table[b].zellenAnzahl) {
            Cell c{};
            c.x = static_cast<decltype(c.x)>(5 * (cx + 1 + 2 * i));
            c.y = static_cast<decltype(c.y)>(5 * cy);
            list.push_back(c);
        }
    }
}

void BM_CellGridLedCells(benchmark::State& state) {
    objectsOnBlocks(static_cast<int>(state.range(0)), LedZellenListe, LedTabelle);
    for (auto _ : state) {
        BlockLedListe.clear();  // a rebuild after a layout load starts from empty chains
        for (BlockDaten& b : BlockTabelle) b.ledKette = 0;
        GleisbildZellenAufbauenPr();
    }
    state.counters["linked"] = static_cast<double>(BlockLedListe.size());
}
BENCHMARK(BM_CellGridLedCells)->Apply(from10000)->Unit(benchmark::kMillisecond);

void BM_CellGridPushButtonCells(benchmark::State& state) {
    objectsOnBlocks(static_cast<int>(state.range(0)), TasterZellenListe, TasterTabelle);
    for (auto _ : state) {
        BlockTasterListe.clear();
        for (BlockDaten& b : BlockTabelle) b.tasterKette = 0;
        GleisbildZellenAufbauenPr();
    }
    state.counters["linked"] = static_cast<double>(BlockTasterListe.size());
}
BENCHMARK(BM_CellGridPushButtonCells)->Apply(from5000)->Unit(benchmark::kMillisecond);

// ---- figures against the budgets ---------------------------------------------------------------

struct Growth {
    std::map<long, double> ms;     // input size -> wall time per run, against the budget
    std::map<long, double> cpuMs;  // input size -> CPU time per run, for the growth
    double budgetMs;               // for the largest input; 0: none
};
std::map<std::string, Growth> growth = {
    {"BM_DisplayTextFitted", {{}, {}, 1.0}},
    {"BM_LayoutOpenedWithBigBlock", {{}, {}, 100.0}},
    {"BM_CellGridLedCells", {{}, {}, 100.0}},
    {"BM_CellGridPushButtonCells", {{}, {}, 0.0}},
};

class GrowthReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            auto it = growth.find(r.run_name.function_name);
            if (it == growth.end() || r.aggregate_name != "best") continue;
            const double scale = r.time_unit == benchmark::kMicrosecond ? 1e-3 : 1.0;
            it->second.ms[std::stol(r.run_name.args)] = r.GetAdjustedRealTime() * scale;
            it->second.cpuMs[std::stol(r.run_name.args)] = r.GetAdjustedCPUTime() * scale;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::initGui(argc, argv);
    benchmark::Initialize(&argc, argv);
    GrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    for (const auto& [name, g] : growth) {
        if (g.ms.size() < 2) continue;
        const auto first = g.cpuMs.begin(), last = std::prev(g.cpuMs.end());
        const double ratio = last->second / first->second;
        std::printf("%-28s %6ld -> %6ld: %9.3f -> %9.3f ms CPU, x%5.1f (limit x12) %s", name.c_str(),
                    first->first, last->first, first->second, last->second, ratio,
                    ratio < 12 ? "OK" : "OVER LIMIT");
        const double wallMs = std::prev(g.ms.end())->second;
        if (g.budgetMs > 0)
            std::printf("   budget %5.1f ms %s", g.budgetMs, wallMs < g.budgetMs ? "OK" : "OVER BUDGET");
        std::printf("\n");
    }
    return 0;
}
