// A figure timed against a reference in the same process, the two in turns, so that whatever
// slows the machine while they run (other processes on the core, a sibling hyperthread, the
// memory bus shared with other cores) slows both alike and their ratio stays. A reference is a
// plain piece of work of the figure's own kind, which our code cannot make slower: a fill of
// the same picture for a draw bound by memory speed, a loop over the same rows for a list fill.
//
// Each limit is set from quiet runs: the ratio seen there, with room for the noise of a loaded
// machine, and below twice that ratio, so that the figure taking twice as long fails. The
// reasoning is written beside each limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Which clock times a turn. The thread's CPU time leaves out the time the thread waited for a
// core, which is the noisiest part on a busy machine; a figure whose work runs in other
// threads or processes (a peer, the event loop's helpers) takes the wall clock.
enum class Clock { ThreadCpu, Wall };

struct InTurns {
    double figureMs = -1;     // median time of one figure
    double referenceMs = -1;  // median time of one reference
    double ratio = -1;        // median of the turns' ratios; -1 when it could not be measured
};

// `figure` and `reference` run in turns, `turns` times each. A call shorter than about a
// millisecond is repeated within each turn (the count found once, before the turns), so that
// the clock's resolution does not enter the figure.
InTurns timedInTurns(const std::function<void()>& figure, const std::function<void()>& reference,
                     int turns = 11, Clock clock = Clock::ThreadCpu);

// The first step after a load against the same step once more: each of `turns` turns runs
// `prepare` (a load, untimed), then `step` twice, `tidy` (untimed) after each; `step` returns the
// milliseconds it measured itself (see elapsedMs). figureMs is the median first step, referenceMs
// the median later one, ratio the median of the turns' ratios. Work that a load leaves to its
// first step shows here in the same run, whatever slows the machine.
InTurns firstAndLater(const std::function<void()>& prepare, const std::function<double()>& step,
                      const std::function<void()>& tidy, int turns = 5);

// The milliseconds `f` took on `clock`.
double elapsedMs(const std::function<void()>& f, Clock clock = Clock::ThreadCpu);
// The CPU time this thread has run, in milliseconds.
double threadCpuMs();

// The ratio line of `t` (see budget.h), with the two medians behind it; a ratio that could not
// be measured fails.
void printRatio(const std::string& name, const InTurns& t, double limit, const std::string& against);

// Figures of a step in a fresh process, as a user meets it after starting the program: this
// program started `runs` times with `argument`, each printing lines "<what> <ms>"; the median of
// each <what>. Empty when a process failed.
std::map<std::string, double> freshProcessFigures(const std::string& argument, int runs);

// One first step measured in fresh processes: the figure `key` printed as `name` against its
// budget, and `laterKey` (when given) the same step made later in the same process.
struct FreshStep {
    std::string name, key;
    double budgetMs;
    std::string laterKey = "";
    double laterLimit = 0;
    std::string against = "";
};
// Each step's figure of `full` against its budget; with `eighth`, its growth from there too; with
// a later key, its ratio over that later step. A figure missing is a failed process of `program`.
void printFreshSteps(const std::vector<FreshStep>& steps, const std::map<std::string, double>& full,
                     const std::map<std::string, double>* eighth, double growthLimit,
                     const std::string& program);

// References.

// A plain fill of every pixel of `buffer` with `pixel`, as a picture is cleared: bound by
// memory speed.
void plainFill(std::vector<uint32_t>& buffer, uint32_t pixel);

// A plain clear and sketch of a picture `width` pixels wide held in `buffer`: every pixel filled
// with `pixel`, then `lines` straight lines set pixel by pixel between points spread over the
// picture, as a diagram is drawn: bound by memory speed and by writes scattered over the picture.
void plainSketch(std::vector<uint32_t>& buffer, int width, uint32_t pixel, int lines);

// A plain pass of a grid rebuild's kind over a square grid of `side` x `side` cells of four
// 16-bit fields: every cell cleared, `entries` cells entered four at a time at scattered places
// (as a layout's objects fill their cells), and every cell read once more. Bound by memory
// speed, as the rebuilds of a layout's grids are.
std::size_t plainGridPass(int side, int entries);

// A loop over `rows` rows that builds each row's text from its number and adds it to a list,
// as a list window is filled: bound by allocation and copying of short strings.
std::size_t plainRows(int rows);

// A walk over `text` that counts lines and sums bytes, as a reader scans a file: bound by a
// branchy byte loop.
std::size_t plainScan(const std::string& text);

// `text` parsed as a layout file is: split into lines and the lines into fields at commas,
// semicolons, tabs and blanks, every field that starts with a digit or a sign read as a number,
// each line kept as a record of its numbers and its other fields. Bound by branchy byte loops
// and small allocations, as a reader's parsing is.
std::size_t plainParse(const std::string& text);

// `text` written to a file in `folder` and closed, as a writer writes a file: bound by the
// file system's write path.
bool plainWrite(const std::string& folder, const std::string& text);

// Keeps a value alive so that the compiler does not drop the work that made it.
void keep(std::size_t value);

}  // namespace bench
