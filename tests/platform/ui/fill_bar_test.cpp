/*
 * Checks a bar's fill value, set at once with SetFill or moved over time with AnimateFill. The
 * animation advances during Step, linearly and by default in scaled time, while SetFill or hiding
 * the bar ends it. Fill and alpha fade run side by side on one widget.
 */
#include "platform/core/time.h"
#include "ui_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tidewood::test
{
namespace
{

using platform::FillBar;

class FillBarTest : public UiFixture
{
protected:
    FillBarTest()
    {
        BarObject = &Widget("Progress", {0, 0}, {400, 40});
        Bar = &BarObject->AddComponent<FillBar>();
    }

    platform::GameObject* BarObject;
    FillBar* Bar;
};

TEST_F(FillBarTest, SetFillTakesTheValueAtOnceWithinZeroToOne)
{
    // NaN needs its own case because every ordered comparison with it is false, so a plain range
    // check can let it through.
    const std::pair<float, float> cases[] = {
        {0.25f, 0.25f}, {1.0f, 1.0f}, {-0.5f, 0.0f}, {2.0f, 1.0f}, {std::nanf(""), 0.0f},
    };
    for (auto [in, out] : cases)
    {
        Bar->SetFill(in);
        EXPECT_EQ(Bar->Fill(), out) << in;
        EXPECT_FALSE(Bar->FillAnimating());
    }
}

TEST_F(FillBarTest, AnimateFillMovesLinearlyAndEndsExactlyOnTheTarget)
{
    Bar->SetFill(0.25f);
    Bar->AnimateFill(0.75f, 0.5f);
    EXPECT_EQ(Bar->FillTarget(), 0.75f);
    // Each frame is a quarter of the duration and adds a quarter of the 0.5 distance. These values
    // are exact in binary, which allows EXPECT_EQ.
    const float expected[] = {0.375f, 0.5f, 0.625f, 0.75f};
    for (float e : expected)
    {
        Step(1, 0.125f);
        EXPECT_EQ(Bar->Fill(), e);
    }
    EXPECT_FALSE(Bar->FillAnimating());
    Step(2, 0.125f);
    EXPECT_EQ(Bar->Fill(), 0.75f);
}

TEST_F(FillBarTest, AnimateFillFollowsScaledTimeUnlessAskedOtherwise)
{
    platform::Time::SetTimeScale(0.5f);
    Bar->AnimateFill(1.0f, 0.5f);
    // Four frames at half speed make 0.25 scaled seconds, half of the duration.
    Step(4, 0.125f);
    EXPECT_EQ(Bar->Fill(), 0.5f);

    Bar->SetFill(0.0f);
    Bar->AnimateFill(1.0f, 0.5f, true);
    Step(4, 0.125f);
    EXPECT_EQ(Bar->Fill(), 1.0f);
}

TEST_F(FillBarTest, SetFillDuringAnAnimationStopsIt)
{
    Bar->AnimateFill(1.0f, 0.5f);
    Step(1, 0.125f);
    Bar->SetFill(0.1f);
    // Long enough for the old animation to have reached 1 if it were still running.
    Step(4, 0.125f);
    EXPECT_EQ(Bar->Fill(), 0.1f);
}

TEST_F(FillBarTest, AHiddenBarJumpsToItsTarget)
{
    Bar->AnimateFill(1.0f, 0.5f);
    Step(1, 0.125f);
    BarObject->SetActive(false);
    EXPECT_EQ(Bar->Fill(), 1.0f);
    // Started while already hidden, it takes the target without a frame being stepped.
    Bar->AnimateFill(0.5f, 0.5f);
    EXPECT_EQ(Bar->Fill(), 0.5f);
}

TEST_F(FillBarTest, AFadeAndAFillRunTogether)
{
    Bar->AnimateFill(1.0f, 0.25f);
    Bar->CrossFadeAlpha(0.0f, 0.5f, true);
    // After 0.25 seconds the fill is done and the fade is halfway, so each keeps its own duration.
    Step(2, 0.125f);
    EXPECT_EQ(Bar->Fill(), 1.0f);
    EXPECT_FLOAT_EQ(Bar->FadeAlpha(), 0.5f);
    Step(2, 0.125f);
    EXPECT_EQ(Bar->FadeAlpha(), 0.0f);
}

} // namespace
} // namespace tidewood::test
