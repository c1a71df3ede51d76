// The budget line a benchmark prints after its run: its time per iteration in ms against the
// budget its issue gives.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

// How the time grows from a size to eight times that size: the ratio against its limit (a
// linear fill gives about 8, n log n a little more, a quadratic one 64).
inline void printGrowth(const std::string& name, double fullMs, double eighthMs, double limit) {
    const double ratio = eighthMs > 0 ? fullMs / eighthMs : 0;
    std::printf("%-24s %10.2f x    limit  %6.2f x    %s\n", name.c_str(), ratio, limit,
                ratio < limit ? "OK" : "OVER LIMIT");
}

// For benchmarks run at two sizes, labelled "<what> full" and "<what> eighth": each full run
// against its budget (`budgetOf(what)`), and its growth from the eighth against `limit`. The
// eighth must run first.
class GrowthReporter : public benchmark::ConsoleReporter {
  public:
    GrowthReporter(std::function<double(const std::string&)> budgetOf, double limit)
        : budgetOf_(std::move(budgetOf)), limit_(limit) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string& label = r.report_label;
            const size_t space = label.rfind(' ');
            if (space == std::string::npos) continue;
            const std::string what = label.substr(0, space);
            const double ms = milliseconds(r);
            if (label.compare(space + 1, std::string::npos, "full") != 0) {
                eighth_[what] = ms;
                continue;
            }
            printBudget(what, ms, budgetOf_(what));
            if (eighth_.count(what)) printGrowth(what + " growth", ms, eighth_[what], limit_);
        }
    }

  private:
    std::function<double(const std::string&)> budgetOf_;
    double limit_;
    std::map<std::string, double> eighth_;
};

}  // namespace bench
