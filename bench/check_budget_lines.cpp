// Checks the budget, growth and ratio lines of bench/support: the first two against runs made up
// as Google Benchmark reports them (a single run, and repetitions: each repetition, then the
// aggregates in a call of their own), the sizes in either order, and a run that failed; the
// ratio line against its limit. Exits 1 on a wrong line.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/budget.h"

namespace {

using bench::Run;

Run timed(const std::string& label, double ms, int repetitions, double cpuMs = -1) {
    Run r;
    r.run_name.function_name = "BM_Fill";
    r.report_label = label;
    r.time_unit = benchmark::kMillisecond;
    r.iterations = 1;
    r.real_accumulated_time = ms * 1e-3;
    r.cpu_accumulated_time = (cpuMs < 0 ? ms : cpuMs) * 1e-3;
    r.repetitions = repetitions;
    r.repetition_index = 0;
    return r;
}

Run aggregate(const std::string& label, const std::string& name, double value, int repetitions) {
    Run r = timed(label, value, repetitions);
    r.run_type = Run::RT_Aggregate;
    r.aggregate_name = name;
    if (name == "cv") r.aggregate_unit = benchmark::kPercentage;
    return r;
}

// Each size as the library reports it: three repetitions, then mean, median, stddev and cv.
std::vector<std::vector<Run>> repeated(const std::string& label, double a, double b, double c,
                                       double median) {
    return {{timed(label, a, 3), timed(label, b, 3), timed(label, c, 3)},
            {aggregate(label, "mean", (a + b + c) / 3, 3), aggregate(label, "median", median, 3),
             aggregate(label, "stddev", 0.9, 3), aggregate(label, "cv", 0.05, 3)}};
}

// What `print` writes to the standard output.
std::string printed(const std::function<void()>& print) {
    std::fflush(stdout);
    FILE* out = std::tmpfile();
    const int saved = dup(STDOUT_FILENO);
    dup2(fileno(out), STDOUT_FILENO);
    print();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string text;
    std::rewind(out);
    for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
    std::fclose(out);
    return text;
}

// What the reporter prints for these calls, without the table the console reporter writes.
std::string linesFor(const std::vector<std::vector<Run>>& calls) {
    return printed([&calls] {
        std::ostringstream table;
        bench::GrowthReporter reporter([](const std::string&) { return 100.0; }, 12.0);
        reporter.SetOutputStream(&table);
        reporter.SetErrorStream(&table);
        for (const auto& runs : calls) reporter.ReportRuns(runs);
    });
}

std::string budgetLine(double ms, const char* verdict) {
    char line[160];
    std::snprintf(line, sizeof line, "%-24s %10.4f ms   budget %6.2f ms   %s\n", "list", ms, 100.0, verdict);
    return line;
}

std::string growthLine(double ratio, const char* verdict) {
    char line[160];
    std::snprintf(line, sizeof line, "%-24s %10.2f x    limit  %6.2f x    %s\n", "list growth", ratio, 12.0,
                  verdict);
    return line;
}

}  // namespace

int main() {
    struct Case {
        const char* name;
        std::vector<std::vector<Run>> calls;
        std::string expected;
    };
    auto join = [](std::vector<std::vector<Run>> a, const std::vector<std::vector<Run>>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    Run failed = timed("", 0, 1);
    failed.error_occurred = true;
    failed.error_message = "editor not started";
    const Case cases[] = {
        {"one run each size",
         {{timed("list eighth", 10, 1)}, {timed("list full", 80, 1)}},
         budgetLine(80, "OK") + growthLine(8, "OK")},
        {"full size first",
         {{timed("list full", 130, 1)}, {timed("list eighth", 10, 1)}},
         budgetLine(130, "OVER BUDGET") + growthLine(13, "OVER LIMIT")},
        // A busy machine kept the full size waiting for a core: the wall time the budget takes
        // grew, the CPU time the growth takes did not.
        {"full size waited for a core",
         {{timed("list eighth", 7, 1)}, {timed("list full", 132, 1, 63)}},
         budgetLine(132, "OVER BUDGET") + growthLine(9, "OK")},
        // The medians, 10 and 90, whatever the repetitions' order and the other aggregates.
        {"three repetitions each size",
         join(repeated("list eighth", 12, 10, 8, 10), repeated("list full", 90, 70, 95, 90)),
         budgetLine(90, "OK") + growthLine(9, "OK")},
        {"repetitions, aggregates only",
         {repeated("list eighth", 12, 10, 8, 10)[1], repeated("list full", 90, 70, 130, 90)[1]},
         budgetLine(90, "OK") + growthLine(9, "OK")},
        {"a failed run", {{failed}}, "BM_Fill                      failed   editor not started   FAILED\n"},
    };
    int wrong = 0;
    for (const Case& c : cases) {
        const std::string got = linesFor(c.calls);
        if (got == c.expected) continue;
        ++wrong;
        std::printf("budget lines, %s:\n-- expected:\n%s-- printed:\n%s", c.name, c.expected.c_str(),
                    got.c_str());
    }
    // A ratio is judged against its limit; one that could not be measured (-1) fails.
    const struct {
        double ratio;
        const char* verdict;
    } ratios[] = {{1.8, "OK"}, {3.0, "OVER RATIO"}, {4.2, "OVER RATIO"}, {-1, "OVER RATIO"}};
    for (const auto& r : ratios) {
        const std::string got = printed([&r] { bench::printRatio("draw", r.ratio, 3.0, "a fill"); });
        char expected[160];
        std::snprintf(expected, sizeof expected, "%-24s %10.2f x    limit  %6.2f x    %s   (over a fill)\n",
                      "draw", r.ratio, 3.0, r.verdict);
        if (got == expected) continue;
        ++wrong;
        std::printf("ratio line %.1f:\n-- expected:\n%s-- printed:\n%s", r.ratio, expected, got.c_str());
    }
    std::printf("budget lines: %d of %zu cases wrong\n", wrong, std::size(cases) + std::size(ratios));
    return wrong == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
