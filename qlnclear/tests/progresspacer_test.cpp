// The steady rate at which the cleaner's dialog shows its progress.
#include <gtest/gtest.h>

#include "progresspacer.h"

TEST(ProgressPacer, ShowsAtMostOncePerIntervalAcrossTheTickWrap) {
    struct Step {
        DWORD now;
        bool due;
    };
    const struct Case {
        const char* name;
        DWORD shown;
        Step steps[4];
    } cases[] = {
        {"not before the interval, then restarted from the showing", 1000,
         {{1000, false}, {1049, false}, {1050, true}, {1099, false}}},
        {"a late step is due once, not once per missed interval", 1000,
         {{1500, true}, {1501, false}, {1549, false}, {1550, true}}},
        {"across the wrap of the tick count", 0xFFFFFFF0u,
         {{0xFFFFFFFFu, false}, {0x21u, false}, {0x22u, true}, {0x23u, false}}},
    };
    // Each case starts a fresh pacer with an interval of 50 ticks. Across the wrap, 0xFFFFFFF0
    // plus 50 (0x32) lands on 0x22, so 0x21 is only 49 ticks on and not yet due.
    for (const Case& c : cases) {
        CProgressPacer pacer(50);
        pacer.Shown(c.shown);
        // Shown is never called inside the loop, so the false results at 1099 and 1549 show that a
        // Due that returns true itself restarts the interval from that step.
        for (const Step& step : c.steps) EXPECT_EQ(step.due, pacer.Due(step.now)) << c.name << " at " << step.now;
    }
}
