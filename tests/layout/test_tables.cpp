// The two bounds of object numbers: a record of the table against an object of the layout.
#include <gtest/gtest.h>

#include "layout/tables.h"

namespace {

TEST(TableBounds, CapacityAgainstUse) {
    createLayoutTables();
    const int16_t blocksBefore = blockCount, turnoutsBefore = turnoutCount, signalsBefore = signalCount;
    blockCount = turnoutCount = signalCount = 3;  // tables stay at their fixed size
    struct Case {
        int n;
        bool inCapacity, inUse;
    };
    const Case cases[] = {{0, false, false},  {1, true, true},     {3, true, true},   {4, true, false},
                          {800, true, false}, {801, false, false}, {-1, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(blockInCapacity(c.n), c.inCapacity) << c.n;
        EXPECT_EQ(blockInUse(c.n), c.inUse) << c.n;
        EXPECT_EQ(turnoutInCapacity(c.n), c.inCapacity) << c.n;
        EXPECT_EQ(turnoutInUse(c.n), c.inUse) << c.n;
        EXPECT_EQ(signalInCapacity(c.n), c.inCapacity) << c.n;
        EXPECT_EQ(signalInUse(c.n), c.inUse) << c.n;
    }
    blockCount = blocksBefore;
    turnoutCount = turnoutsBefore;
    signalCount = signalsBefore;

    // The tables without a count end at their last record.
    EXPECT_TRUE(buttonInCapacity(kMaxButton));
    EXPECT_FALSE(buttonInCapacity(kMaxButton + 1));
    EXPECT_TRUE(ledInCapacity(kLedMax));
    EXPECT_FALSE(ledInCapacity(kLedMax + 1));
    EXPECT_TRUE(displayInCapacity(kMaxDisplay));
    EXPECT_FALSE(displayInCapacity(kMaxDisplay + 1));
    EXPECT_FALSE(turntableInCapacity(0));
    EXPECT_TRUE(routeInCapacity(kMaxRoute));
}

}  // namespace
