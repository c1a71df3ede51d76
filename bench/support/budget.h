// The budget line a benchmark prints after its run: its time per iteration in ms against the
// budget its issue gives.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace bench {

inline double milliseconds(const benchmark::BenchmarkReporter::Run& r) {
    double ms = r.GetAdjustedRealTime();
    if (r.time_unit == benchmark::kMicrosecond) ms *= 1e-3;
    if (r.time_unit == benchmark::kNanosecond) ms *= 1e-6;
    return ms;
}

inline void printBudget(const std::string& name, double ms, double budget) {
    std::printf("%-24s %10.4f ms   budget %6.2f ms   %s\n", name.c_str(), ms, budget,
                ms < budget ? "OK" : "OVER BUDGET");
}

}  // namespace bench
