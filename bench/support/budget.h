// How a benchmark program starts and reports: its default minimum time, and the lines it
// prints after its run. Three kinds of line judge a figure:
//  - budget: its time in ms against the absolute budget it was given ("OVER BUDGET"). How long
//    a thing takes depends on how busy the machine is, so only scripts/bench.sh, meant for a
//    quiet machine, fails on these; CI prints them for the record.
//  - growth: its CPU time at full size over its CPU time at an eighth ("OVER LIMIT"): the time
//    the benchmark's thread ran, without the time it waited for a core on a busy machine;
//  - ratio: its time over a reference timed in turns with it in the same process, a plain piece
//    of work that a busy machine slows as it slows the figure ("OVER RATIO").
// Growth and ratios hold on a loaded machine and fail CI, as does a run that failed ("FAILED").
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// Google Benchmark's start, with `seconds` as every benchmark's minimum time unless the command
// line names one (CI's smoke run asks for a brief one). A benchmark takes its time from here,
// never from a MinTime of its own: that would win over the command line.
inline void initialize(int argc, char** argv, double seconds) {
    static std::string minTime;
    static std::vector<char*> args;
    args.assign(argv, argv + argc);
    if (std::none_of(args.begin(), args.end(),
                     [](const char* a) { return std::strncmp(a, "--benchmark_min_time", 20) == 0; })) {
        minTime = "--benchmark_min_time=" + std::to_string(seconds);
        args.insert(args.begin() + (args.empty() ? 0 : 1), minTime.data());
    }
    int n = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
}

using Run = benchmark::BenchmarkReporter::Run;

inline double inMilliseconds(double t, benchmark::TimeUnit unit) {
    if (unit == benchmark::kMicrosecond) return t * 1e-3;
    if (unit == benchmark::kNanosecond) return t * 1e-6;
    if (unit == benchmark::kSecond) return t * 1e3;
    return t;
}

// The wall time of one iteration (or the manual time the benchmark measured itself).
inline double milliseconds(const Run& r) {
    return inMilliseconds(r.GetAdjustedRealTime(), r.time_unit);
}

// The CPU time the benchmark's thread spent on one iteration.
inline double cpuMilliseconds(const Run& r) {
    return inMilliseconds(r.GetAdjustedCPUTime(), r.time_unit);
}

// Whether a run is the figure its benchmark is judged by: a single run, or with repetitions
// their median. Each repetition and the other aggregates (mean, deviation, ...) are not.
inline bool isFigure(const Run& r) {
    if (r.error_occurred) return false;
    if (r.run_type == Run::RT_Aggregate) return r.aggregate_name == "median";
    return r.repetitions <= 1;
}

// The benchmark's name without the aggregate's suffix, marked when it is a median.
inline std::string figureName(const Run& r) {
    return r.run_name.str() + (r.run_type == Run::RT_Aggregate ? " (median)" : "");
}

inline void printBudget(const std::string& name, double ms, double budget) {
    std::printf("%-24s %10.4f ms   budget %6.2f ms   %s\n", name.c_str(), ms, budget,
                ms < budget ? "OK" : "OVER BUDGET");
}

// A run that failed has no figure: it fails every check.
inline void printFailed(const std::string& name, const std::string& why) {
    std::printf("%-24s     failed   %s   FAILED\n", name.c_str(), why.c_str());
}

// A figure over a reference timed in turns with it (see reference.h), against the limit set
// for the pair; `against` names the reference.
inline void printRatio(const std::string& name, double ratio, double limit, const std::string& against) {
    std::printf("%-24s %10.2f x    limit  %6.2f x    %s   (over %s)\n", name.c_str(), ratio, limit,
                ratio > 0 && ratio < limit ? "OK" : "OVER RATIO", against.c_str());
}

// How the time grows from a size to eight times that size: the ratio against its limit (a
// linear fill gives about 8, n log n a little more, a quadratic one 64).
inline void printGrowth(const std::string& name, double fullMs, double eighthMs, double limit) {
    const double ratio = eighthMs > 0 ? fullMs / eighthMs : 0;
    std::printf("%-24s %10.2f x    limit  %6.2f x    %s\n", name.c_str(), ratio, limit,
                ratio < limit ? "OK" : "OVER LIMIT");
}

// The budget line of each figure (`budgetOf` its name gives the budget, 0 for none), and a
// failed line for each run that failed.
class BudgetReporter : public benchmark::ConsoleReporter {
  public:
    explicit BudgetReporter(std::function<double(const std::string&)> budgetOf)
        : budgetOf_(std::move(budgetOf)) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        printBudgets(runs);
    }

  protected:
    void printBudgets(const std::vector<Run>& runs) const {
        for (const Run& r : runs) {
            if (r.error_occurred) {
                printFailed(r.benchmark_name(), r.error_message);
            } else if (isFigure(r)) {
                const double budget = budgetOf_(r.run_name.str());
                if (budget > 0) printBudget(figureName(r), milliseconds(r), budget);
            }
        }
    }

  private:
    std::function<double(const std::string&)> budgetOf_;
};

// For benchmarks run at two sizes, labelled "<what> full" and "<what> eighth": each full figure
// against its budget (`budgetOf(what)`), and its growth from the eighth against `limit`, as
// soon as both sizes have their figure (in either order). The budget takes the wall time the
// user waits; the growth takes the CPU time, which a busy machine does not stretch as it
// stretches the wall time of the one size it happens to slow.
class GrowthReporter : public benchmark::ConsoleReporter {
  public:
    GrowthReporter(std::function<double(const std::string&)> budgetOf, double limit)
        : budgetOf_(std::move(budgetOf)), limit_(limit) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) {
                printFailed(r.benchmark_name(), r.error_message);
                continue;
            }
            if (!isFigure(r)) continue;
            const std::string& label = r.report_label;
            const size_t space = label.rfind(' ');
            if (space == std::string::npos) continue;
            const std::string what = label.substr(0, space);
            const bool full = label.compare(space + 1, std::string::npos, "full") == 0;
            Sizes& s = sizes_[what];
            (full ? s.full : s.eighth) = cpuMilliseconds(r);
            if (full) printBudget(what, milliseconds(r), budgetOf_(what));
            if (s.full >= 0 && s.eighth >= 0) printGrowth(what + " growth", s.full, s.eighth, limit_);
        }
    }

  private:
    struct Sizes {
        double full = -1;
        double eighth = -1;
    };
    std::function<double(const std::string&)> budgetOf_;
    double limit_;
    std::map<std::string, Sizes> sizes_;
};

}  // namespace bench
