/*
 * Times a figure against a plain reference and reports how many times longer the figure took, so
 * that a slow machine weighs on both sides. timedInTurns and firstAndLater measure pairs and
 * collect them in Turns, which reduces them to medians; printRatio turns the outcome into one line
 * of text. The in-memory references pass a value computed from their work to keep, otherwise the
 * compiler could drop that work. freshProcessFigures runs this same executable again and reads its
 * output, and printFreshSteps sets those medians against budgets, growth and later steps.
 */
#include "support/reference.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "support/budget.h"

namespace bench {

namespace {

// The steady clock's starting point is arbitrary, so a wall reading means something only as the
// difference of two calls. For the thread clock, 2 s and 500000 ns give 2000.5 ms.
double nowMs(Clock clock) {
    if (clock == Clock::Wall)
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Gives the total of all repeats, so a caller wanting the time of one call divides by `repeat`.
double timeOf(const std::function<void()>& f, int repeat, Clock clock) {
    const double t0 = nowMs(clock);
    for (int i = 0; i < repeat; ++i) f();
    return nowMs(clock) - t0;
}

// How often `f` runs in a turn: enough for about a millisecond, at most 100000 times.
int repeatFor(const std::function<void()>& f, Clock clock) {
    int n = 1;
    for (;;) {
        const double ms = timeOf(f, n, clock);
        if (ms >= 1.0 || n >= 100000) return n;
        // At 0.01 ms or less, zero included, the time is too small to scale from, so the count
        // grows tenfold. Otherwise it aims at 1.2 ms: one run of 0.25 ms gives 4.8, cut to 4, plus
        // 1, so 5 runs. The added 1 makes the count rise on each pass, so the loop ends.
        n = ms <= 0.01 ? n * 10 : std::min(100000, static_cast<int>(n * 1.2 / ms) + 1);
    }
}

// Takes a copy because it sorts. An even count gives the upper of the two middle values, 3 for {1,
// 2, 3, 4}. `v` must hold at least one value.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The turns' figures and references, each the median of its turns, and their ratio the median of
// the turns' own ratios.
struct Turns {
    // The median ratio can differ from the ratio of the medians: turns of 2 over 1, 3 over 3 and 8
    // over 2 give ratios 2, 1 and 4, so 2, while the medians 3 and 2 would give 1.5.
    std::vector<double> figure, reference, ratio;
    void add(double a, double b) {
        figure.push_back(a);
        reference.push_back(b);
        // A reference that measured as zero adds no ratio, so this list can be shorter than the
        // other two, or empty.
        if (b > 0) ratio.push_back(a / b);
    }
    InTurns result() const {
        InTurns r;
        r.figureMs = median(figure);
        r.referenceMs = median(reference);
        if (!ratio.empty()) r.ratio = median(ratio);
        return r;
    }
};

}  // namespace

InTurns timedInTurns(const std::function<void()>& figure, const std::function<void()>& reference, int turns,
                     Clock clock) {
    figure();  // warm: first-use work (caches, fonts, allocations) is not the figure
    reference();
    // Each side has its own count, so a short reference still fills its turn beside a long figure;
    // dividing by that count brings both back to one call.
    const int nf = repeatFor(figure, clock);
    const int nr = repeatFor(reference, clock);
    Turns all;
    // At least one turn runs even for zero or less, because the medians need a value.
    for (int t = 0; t < std::max(1, turns); ++t) {
        // The order alternates, so that neither side always follows the other's cache state.
        double a, b;
        if (t % 2 == 0) {
            a = timeOf(figure, nf, clock) / nf;
            b = timeOf(reference, nr, clock) / nr;
        } else {
            b = timeOf(reference, nr, clock) / nr;
            a = timeOf(figure, nf, clock) / nf;
        }
        all.add(a, b);
    }
    return all.result();
}

double threadCpuMs() {
    return nowMs(Clock::ThreadCpu);
}

double elapsedMs(const std::function<void()>& f, Clock clock) {
    return timeOf(f, 1, clock);
}

InTurns firstAndLater(const std::function<void()>& prepare, const std::function<double()>& step,
                      const std::function<void()>& tidy, int turns) {
    Turns all;
    for (int t = 0; t < std::max(1, turns); ++t) {
        // The order within a turn is fixed here: only the step straight after `prepare` meets the
        // work the load left behind. The second `tidy` leaves the next turn's `prepare` the same
        // starting state as the first.
        prepare();
        const double a = step();
        tidy();
        const double b = step();
        tidy();
        all.add(a, b);
    }
    return all.result();
}

void printRatio(const std::string& name, const InTurns& t, double limit, const std::string& against) {
    char detail[96];
    std::snprintf(detail, sizeof detail, "; %.4f ms over %.4f ms", t.figureMs, t.referenceMs);
    printRatio(name, t.ratio, limit, against + detail);
}

void plainFill(std::vector<uint32_t>& buffer, uint32_t pixel) {
    std::fill(buffer.begin(), buffer.end(), pixel);
    // Reads one pixel back so that the fill has a visible use; the buffer must not be empty.
    keep(buffer[buffer.size() / 2]);
}

void plainSketch(std::vector<uint32_t>& buffer, int width, uint32_t pixel, int lines) {
    std::fill(buffer.begin(), buffer.end(), pixel);
    // Only whole rows count as height. A width of zero or less avoids the division, gives height 0
    // and leaves just the fill.
    const int height = width > 0 ? static_cast<int>(buffer.size() / static_cast<std::size_t>(width)) : 0;
    if (height < 2) return;
    // The fixed seed draws the same lines on each call, so calls stay comparable.
    uint32_t seed = 12345;
    auto next = [&seed](int n) {
        // Unsigned arithmetic wraps without harm. The low 8 bits are dropped because in such a
        // generator they repeat after few steps.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    for (int i = 0; i < lines; ++i) {
        const int x0 = next(width), y0 = next(height);
        // Short segments, as tracks are: mostly along a grid line, some diagonal.
        const int len = 8 + next(56);
        // Of four lines, i % 4 of 0 and 2 run down, 1 runs across and 3 runs diagonally.
        const int dx = (i % 4 == 3) ? 1 : (i % 2), dy = (i % 4 == 3) ? 1 : 1 - (i % 2);
        const uint32_t ink = pixel ^ static_cast<uint32_t>(i * 2654435761u);
        for (int s = 0; s < len; ++s) {
            const int x = x0 + dx * s, y = y0 + dy * s;
            // Steps never go left or up, so only the far edges need a test, and once outside a
            // line cannot return.
            if (x >= width || y >= height) break;
            buffer[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] = ink;
        }
    }
    keep(buffer[buffer.size() / 3]);
}

std::size_t plainGridPass(int side, int entries) {
    struct Cell {
        int16_t nummer, teil, art, index;
    };
    // Static, so that later calls of the same size reuse the memory and time the clearing, not an
    // allocation.
    static std::vector<Cell> grid;
    const std::size_t n = static_cast<std::size_t>(side);
    if (side < 2) return 0;
    grid.assign(n * n, Cell{});
    uint32_t r = 1;
    for (int i = 0; i < entries; i += 4) {
        r = r * 1103515245u + 12345u;
        // The modulus keeps the whole group of four inside: the largest `at` is size - n - 2,
        // whose last cell at + n + 1 is size - 1. With side 2 it is 4 - 2 - 1 = 1, so `at` is 0.
        const std::size_t at = (r >> 8) % (grid.size() - n - 1);
        for (const std::size_t k : {at, at + 1, at + n, at + n + 1})
            grid[k] = Cell{static_cast<int16_t>(i), 0, 1, 1};
    }
    std::size_t sum = 0;
    for (const Cell& c : grid)
        if (c.art != 0) sum += static_cast<std::size_t>(c.nummer);
    keep(sum);
    return sum;
}

std::size_t plainRows(int rows) {
    std::vector<std::string> list;
    char text[64];
    for (int i = 0; i < rows; ++i) {
        // Row i = 10 reads "  11  Block 10  1:010  belegt". The padded number already puts rows up
        // to 9999 in order, so the sort mostly compares.
        std::snprintf(text, sizeof text, "%4d  Block %d  %d:%03d  %s", i + 1, i, i % 9, i % 112,
                      i % 3 == 0 ? "frei" : "belegt");
        list.emplace_back(text);
    }
    std::sort(list.begin(), list.end());
    std::size_t sum = 0;
    for (const std::string& s : list) sum += s.size();
    keep(sum);
    return sum;
}

std::size_t plainScan(const std::string& text) {
    std::size_t lines = 0, sum = 0;
    for (char c : text) {
        if (c == '\n')
            ++lines;
        else
            sum += static_cast<unsigned char>(c);
    }
    keep(lines + sum);
    return lines + sum;
}

std::size_t plainParse(const std::string& text) {
    struct Record {
        std::vector<long> numbers;
        std::vector<std::string> words;
    };
    std::vector<Record> records;
    Record line;
    std::string field;
    auto endField = [&line, &field] {
        // Neighbouring separators leave no empty field. The first character alone decides the
        // kind, so "12abc" becomes the number 12 and a lone "-" becomes 0.
        if (field.empty()) return;
        const char c = field[0];
        if ((c >= '0' && c <= '9') || c == '-' || c == '+')
            line.numbers.push_back(std::strtol(field.c_str(), nullptr, 10));
        else
            line.words.push_back(field);
        field.clear();
    };
    for (const char c : text) {
        if (c == '\n') {
            endField();
            records.push_back(std::move(line));
            // A moved-from record has no specified content, so it is replaced before the next line
            // fills it.
            line = Record{};
        } else if (c == ',' || c == ';' || c == '\t' || c == ' ' || c == '\r') {
            endField();
        } else {
            field += c;
        }
    }
    // Closes a last line without a newline; text ending in one adds an empty record. "5 a\nb"
    // gives 2 records, 1 number and 2 words, so 5.
    endField();
    records.push_back(std::move(line));
    std::size_t sum = records.size();
    for (const Record& r : records) sum += r.numbers.size() + r.words.size();
    keep(sum);
    return sum;
}

bool plainWrite(const std::string& folder, const std::string& text) {
    const std::string name = folder + "/reference.tmp";
    FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first so that the file is closed after a short write too, and because buffered
    // bytes may fail only then.
    return std::fclose(f) == 0 && ok;
}

void keep(std::size_t value) {
    benchmark::DoNotOptimize(value);
}

std::map<std::string, double> freshProcessFigures(const std::string& argument, int runs) {
    std::map<std::string, std::vector<double>> all;
    char self[4096] = {};
    // readlink writes no terminator; the zeroed array and the byte held back supply it.
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return {};
    const std::string command = std::string("'") + self + "' " + argument + " 2>/dev/null";
    for (int r = 0; r < runs; ++r) {
        FILE* child = popen(command.c_str(), "r");
        if (child == nullptr) return {};
        char line[256], what[64];
        double ms = 0;
        while (std::fgets(line, sizeof line, child) != nullptr)
            if (std::sscanf(line, "%63s %lf", what, &ms) == 2) all[what].push_back(ms);
        // One failed run discards the figures of the earlier runs too.
        if (pclose(child) != 0) return {};
    }
    std::map<std::string, double> medians;
    for (auto& [what, values] : all) {
        std::sort(values.begin(), values.end());
        medians[what] = values[values.size() / 2];
    }
    return medians;
}

void printFreshSteps(const std::vector<FreshStep>& steps, const std::map<std::string, double>& full,
                     const std::map<std::string, double>* eighth, double growthLimit,
                     const std::string& program) {
    for (const FreshStep& s : steps) {
        if (!full.count(s.key) || (eighth != nullptr && !eighth->count(s.key))) {
            printFailed(s.name, "a fresh " + program + " process failed");
            continue;
        }
        const double ms = full.at(s.key);
        printBudget(s.name, ms, s.budgetMs);
        if (eighth != nullptr) printGrowth(s.name + " growth", ms, eighth->at(s.key), growthLimit);
    }
    // The ratios follow in a second pass, after all budget and growth lines; a missing later
    // figure just leaves its line out.
    for (const FreshStep& s : steps)
        if (!s.laterKey.empty() && full.count(s.key) && full.count(s.laterKey))
            printRatio(s.name, full.at(s.key) / full.at(s.laterKey), s.laterLimit, s.against);
}

}  // namespace bench
