#include <gtest/gtest.h>

#include "core/frame_clock.h"
#include "platform/time/clock.h"

namespace {

u32 g_now = 0;
u32 Now() { return g_now; }

struct FrameClock : ::testing::Test {
    void SetUp() override
    {
        plat::SetMillisecondSource(Now);
        g_FastForward = 0;
        g_FastForwardAllowed = 1;
    }
    void TearDown() override { plat::SetMillisecondSource(nullptr); }
};

TEST_F(FrameClock, TicksMeasureTheLastFrame)
{
    g_now = 5000;
    TickFrameClock();
    g_now += 40;
    EXPECT_EQ(TickFrameClock(), 40);
    EXPECT_FLOAT_EQ(GetFrameDelta(), 0.04f);

    // The reset puts the reference 100 ms ahead.
    ResetFrameClock();
    EXPECT_EQ(GetFrameDelta(), 0.0f);
    g_now += 30;
    EXPECT_EQ(TickFrameClock(), -70);
    EXPECT_EQ(GetFrameDelta(), 0.0f);
    g_now += 100;
    EXPECT_EQ(TickFrameClock(), 100);
    EXPECT_FLOAT_EQ(GetFrameDelta(), 0.1f);

    // Across the wrap of the millisecond counter.
    g_now = 0xFFFFFFF0u;
    TickFrameClock();
    g_now = 0x10;
    EXPECT_EQ(TickFrameClock(), 32);
    EXPECT_FLOAT_EQ(GetFrameDelta(), 0.032f);
}

TEST_F(FrameClock, FastForwardWhileHeldAndAllowed)
{
    g_now = 1000;
    TickFrameClock();
    g_now += 20;
    TickFrameClock();
    g_FastForward = 1;  // what the key poller does while Ctrl is held
    EXPECT_FLOAT_EQ(GetFrameDelta(), 0.16f);
    g_FastForwardAllowed = 0;  // the loading screen
    EXPECT_FLOAT_EQ(GetFrameDelta(), 0.02f);
    g_FastForwardAllowed = 1;

    g_now += 20;
    TickFrameClock();  // every tick clears the request
    EXPECT_EQ(g_FastForward, 0u);
    EXPECT_FLOAT_EQ(GetFrameDelta(), 0.02f);
}

}  // namespace
