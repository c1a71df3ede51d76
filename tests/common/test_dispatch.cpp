// Dispatch tables: the row of a number, the ends of ranges, the gaps between rows, and the
// order check that keeps two rows from claiming one number.
#include <gtest/gtest.h>

#include <vector>

#include "common/dispatch.h"

namespace {

// Checks dispatch tables twice over: static assertions test the ordering rule during compilation,
// and the tests look up and run rows of one sample table. Its handlers append to this shared
// vector, each with its own formula, so a stored value shows which row ran and with which
// arguments. The vector outlives a test, so clear it before comparing.
std::vector<int> calls;

using Handler = void (*)(int number, int extra);
constexpr dispatch::Row<Handler> kRows[] = {
    {-5, [](int n, int extra) { calls.push_back(n * 1000 + extra); }},
    {3, 7, [](int n, int extra) { calls.push_back(n * 100 + extra); }},
    {8, [](int n, int extra) { calls.push_back(n * 10 + extra); }},
    {20, 2000000000, [](int n, int extra) { calls.push_back(extra - n); }},
};
static_assert(dispatch::ordered(kRows));

TEST(DispatchTable, EachNumberFindsItsRowAndGapsFindNone) {
    struct Case {
        int number;
        int row;  // -1: none
    };
    // Probes both ends of each range and the numbers just outside them.
    const Case cases[] = {
        {-6, -1}, {-5, 0},  {-4, -1}, {2, -1}, {3, 1},  {5, 1},          {7, 1},           {8, 2},
        {9, -1},  {19, -1}, {20, 3},  {21, 3}, {0, -1}, {2000000000, 3}, {2000000001, -1},
    };
    for (const Case& c : cases) {
        const auto* row = dispatch::find(kRows, c.number);
        if (c.row < 0)
            EXPECT_EQ(row, nullptr) << c.number;
        else
            EXPECT_EQ(row, &kRows[c.row]) << c.number;
    }
}

TEST(DispatchTable, RunPassesTheNumberAndArgumentsAndReportsUnknownNumbers) {
    calls.clear();
    EXPECT_TRUE(dispatch::run(kRows, 4, 2));
    EXPECT_TRUE(dispatch::run(kRows, 8, 1));
    EXPECT_TRUE(dispatch::run(kRows, -5, 9));
    EXPECT_FALSE(dispatch::run(kRows, 9, 1));
    // 4 lies in 3 to 7, giving 4 * 100 + 2 = 402; -5 gives -5000 + 9 = -4991; the unmatched 9 adds
    // nothing.
    EXPECT_EQ(calls, (std::vector<int>{402, 81, -4991}));
}

void nothing(int, int) {}

// Ranges include both ends, so both rows claim 5.
constexpr dispatch::Row<Handler> kOverlapping[] = {{1, 5, nothing}, {5, 6, nothing}};
constexpr dispatch::Row<Handler> kUnsorted[] = {{10, nothing}, {2, nothing}};
constexpr dispatch::Row<Handler> kEmptyRange[] = {{4, 3, nothing}};
constexpr dispatch::Row<Handler> kOne[] = {{1, nothing}};
static_assert(!dispatch::ordered(kOverlapping));
static_assert(!dispatch::ordered(kUnsorted));
static_assert(!dispatch::ordered(kEmptyRange));
static_assert(dispatch::ordered(kOne));
static_assert(dispatch::find(kOne, 1) == &kOne[0] && dispatch::find(kOne, 0) == nullptr);

}  // namespace
