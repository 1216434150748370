/*
 * Feeds the pacer a simulated clock instead of sleeping: `now` counts seconds, each frame's work
 * is added to it, AfterSwap gets the result and returns the wait still due. Tests that expect a
 * wait add it back to `now`, so the total shows the rate that was held. The cases cover capping
 * without vsync, vsync that blocks as claimed or fails to, and a target rate apart from the
 * refresh rate.
 */
#include "platform/app/frame_pacer.h"

#include <gtest/gtest.h>

namespace
{

using platform::FramePacer;

TEST(FramePacer, WithoutVsyncFastFramesAreHeldToSixtyPerSecond)
{
    FramePacer pacer(false, 0.0);
    EXPECT_TRUE(pacer.Capping());
    // Each frame takes 2 ms of work; the pacer sleeps the rest of the 1/60 s.
    double now = 0.0;
    // Starts the schedule at 0, so the 120 swaps in the loop span exactly 120 periods.
    pacer.AfterSwap(now);
    for (int i = 0; i < 120; ++i)
    {
        now += 0.002;
        now += pacer.AfterSwap(now);
    }
    EXPECT_NEAR(now, 120.0 / 60.0, 1e-9);
}

TEST(FramePacer, SlowFramesAreNotDelayedFurther)
{
    FramePacer pacer(false, 0.0);
    double now = 0.0;
    pacer.AfterSwap(now);
    for (int i = 0; i < 10; ++i)
    {
        now += 0.05;
        EXPECT_EQ(pacer.AfterSwap(now), 0.0);
    }
}

TEST(FramePacer, AfterAStallItDoesNotRushToCatchUp)
{
    FramePacer pacer(false, 0.0);
    double now = 0.0;
    pacer.AfterSwap(now);
    now += 1.0; // a one-second hitch
    EXPECT_EQ(pacer.AfterSwap(now), 0.0);
    now += 0.002;
    // The deadline restarts from the late swap at 1.0 s. Had the old schedule been kept, some 60
    // missed frames would each get no wait.
    EXPECT_NEAR(pacer.AfterSwap(now), 1.0 / 60.0 - 0.002, 1e-9);
}

TEST(FramePacer, TrustsVsyncThatHoldsTheRefreshRate)
{
    FramePacer pacer(true, 60.0);
    double now = 0.0;
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ(pacer.AfterSwap(now), 0.0);
        now += 1.0 / 60.0;
    }
    EXPECT_FALSE(pacer.Capping());
}

TEST(FramePacer, CapsItselfWhenClaimedVsyncDoesNotBlock)
{
    FramePacer pacer(true, 60.0);
    double now = 0.0;
    int frames = 0;
    // The bound of 100 ends the loop if capping never switches on.
    while (!pacer.Capping() && frames < 100)
    {
        now += 0.001;
        pacer.AfterSwap(now);
        ++frames;
    }
    EXPECT_TRUE(pacer.Capping());
    EXPECT_LE(frames, 5 + FramePacer::ProbeFrames + 1);
    now += 0.001;
    EXPECT_NEAR(pacer.AfterSwap(now), 1.0 / 60.0 - 0.001, 1e-9);
}

TEST(FramePacer, ATargetBelowTheRefreshRateIsHeldEvenWhenVsyncBlocks)
{
    // A 60 Hz display whose vsync holds every swap to 1/60 s; the app wants 30 frames a second.
    FramePacer pacer(true, 60.0, 30.0);
    EXPECT_TRUE(pacer.Pacing());
    double now = 0.0;
    pacer.AfterSwap(now);
    for (int i = 0; i < 60; ++i)
    {
        now += 1.0 / 60.0;
        now += pacer.AfterSwap(now);
    }
    // Each swap comes 1/60 s after the last, so the pacer adds another 1/60 s to fill the 1/30 s
    // period.
    EXPECT_NEAR(now, 60.0 / 30.0, 1e-9);
    EXPECT_FALSE(pacer.Capping()) << "vsync itself was trusted";
}

TEST(FramePacer, ANewTargetCountsFromTheNextSwap)
{
    FramePacer pacer(false, 60.0);
    double now = 0.0;
    pacer.AfterSwap(now);
    now += 0.002;
    EXPECT_NEAR(pacer.AfterSwap(now), 1.0 / 60.0 - 0.002, 1e-9);
    // Serves the wait by hand, which puts `now` on the old deadline before the rate changes.
    now += 1.0 / 60.0 - 0.002;
    pacer.SetTargetRate(30.0);
    now += 0.002;
    EXPECT_NEAR(pacer.AfterSwap(now), 1.0 / 30.0, 1e-9) << "a fresh deadline one 1/30 s period away";
    EXPECT_NEAR(pacer.TargetRate(), 30.0, 1e-9);
}

TEST(FramePacer, ATargetAtTheRefreshRateLeavesPacingToVsync)
{
    // The target lies slightly above the refresh rate, so a second deadline would only compete
    // with vsync.
    FramePacer pacer(true, 59.94, 60.0);
    EXPECT_FALSE(pacer.Pacing());
    double now = 0.0;
    for (int i = 0; i < 40; ++i)
    {
        EXPECT_EQ(pacer.AfterSwap(now), 0.0);
        now += 1.0 / 59.94;
    }
}

} // namespace
