/*
 * Checks how the frame rate is settled: the effective rate is the lower of a target and a cap, and
 * the target is either set directly or taken from the display. All of this is static state, so the
 * fixture resets it before and after each test.
 */
#include "platform/core/frame_rate.h"

#include <gtest/gtest.h>

namespace
{
using platform::FrameRate;

class FrameRateTest : public ::testing::Test
{
protected:
    void SetUp() override { FrameRate::Reset(); }
    void TearDown() override { FrameRate::Reset(); }
};

TEST_F(FrameRateTest, TheLoopPacesToTheLowerOfTargetAndCap)
{
    EXPECT_EQ(FrameRate::Effective(), FrameRate::DefaultTarget);
    FrameRate::SetCap(30);
    EXPECT_EQ(FrameRate::Effective(), 30);
    FrameRate::SetTarget(24);
    EXPECT_EQ(FrameRate::Effective(), 24);
    FrameRate::SetTarget(0);
    EXPECT_EQ(FrameRate::Target(), FrameRate::MinRate) << "a target of 0 would stop the game";
}

TEST_F(FrameRateTest, FollowingTheDisplayWaitsForItsRateAndThenUsesIt)
{
    FrameRate::SetTarget(45);
    FrameRate::FollowScreenRefreshRate();
    EXPECT_EQ(FrameRate::Target(), 45) << "no display yet: the last target holds";
    // Following was asked for earlier, so the display's rate replaces 45 as soon as it is known.
    FrameRate::SetScreenRefreshRate(120);
    EXPECT_EQ(FrameRate::Target(), 120);
    EXPECT_EQ(FrameRate::Effective(), FrameRate::DefaultTarget) << "the cap still holds at 60";
    FrameRate::SetCap(144);
    EXPECT_EQ(FrameRate::Effective(), 120);
    // Setting a target by hand ends the following, and 30 lies below the cap of 144.
    FrameRate::SetTarget(30);
    EXPECT_FALSE(FrameRate::FollowsScreenRefreshRate());
    EXPECT_EQ(FrameRate::Effective(), 30);
}

} // namespace
