/*
 * Checks alpha fades on an image, stepped frame by frame with fixed times. CrossFadeAlpha takes a
 * target, a duration and whether to ignore the time scale; each Step then moves FadeAlpha linearly
 * until it lands on the target. Hidden images and zero durations skip the animation.
 */
#include "platform/core/time.h"
#include "ui_fixture.h"

#include <gtest/gtest.h>

namespace tidewood::test
{
namespace
{

using platform::Image;

class FadeTest : public UiFixture
{
protected:
    FadeTest()
    {
        Knob = &Widget("Knob", {0, 0}, {100, 100});
        KnobImage = &Knob->AddComponent<Image>();
    }

    platform::GameObject* Knob;
    Image* KnobImage;
};

TEST_F(FadeTest, AFadeInRealTimeRunsAtTimeScaleZeroAndEndsExactlyOnTarget)
{
    platform::Time::SetTimeScale(0.0f);
    KnobImage->CrossFadeAlpha(0.2f, 0.25f, true);
    EXPECT_FLOAT_EQ(KnobImage->FadeAlpha(), 1.0f); // nothing moves before the next frame
    Step(1, 0.125f);
    // Half of the 0.25 seconds has passed: 1 + (0.2 - 1) x 0.5 = 0.6.
    EXPECT_FLOAT_EQ(KnobImage->FadeAlpha(), 0.6f);
    Step(1, 0.125f);
    // Compared exactly, since the last frame must give the target itself and not a rounded sum.
    EXPECT_EQ(KnobImage->FadeAlpha(), 0.2f);
    EXPECT_FALSE(KnobImage->Fading());
    Step(2, 0.125f);
    EXPECT_EQ(KnobImage->FadeAlpha(), 0.2f);
}

TEST_F(FadeTest, AFadeThatOvershootsItsDurationStillLandsOnTheTarget)
{
    KnobImage->CrossFadeAlpha(0.0f, 0.3f, true);
    // Two frames reach 0.25 of 0.3 seconds, so the fade is still running. The third reaches 0.375,
    // past the end.
    Step(2, 0.125f);
    EXPECT_GT(KnobImage->FadeAlpha(), 0.0f);
    Step(1, 0.125f);
    EXPECT_EQ(KnobImage->FadeAlpha(), 0.0f);
}

TEST_F(FadeTest, AFadeInScaledTimeWaitsWhileTimeIsStopped)
{
    platform::Time::SetTimeScale(0.0f);
    KnobImage->CrossFadeAlpha(0.0f, 0.25f, false);
    // Half a second of frames, twice the duration, would finish the fade if it did not follow the
    // stopped clock.
    Step(4, 0.125f);
    EXPECT_FLOAT_EQ(KnobImage->FadeAlpha(), 1.0f);
    platform::Time::SetTimeScale(1.0f);
    Step(2, 0.125f);
    EXPECT_EQ(KnobImage->FadeAlpha(), 0.0f);
}

TEST_F(FadeTest, AZeroDurationOrAHiddenImageTakesTheAlphaAtOnce)
{
    KnobImage->CrossFadeAlpha(0.0f, 0.0f, true);
    EXPECT_EQ(KnobImage->FadeAlpha(), 0.0f);
    Knob->SetActive(false);
    KnobImage->CrossFadeAlpha(0.75f, 0.25f, true);
    EXPECT_EQ(KnobImage->FadeAlpha(), 0.75f);
}

TEST_F(FadeTest, HidingAnImageMidFadeEndsTheFadeOnItsTarget)
{
    KnobImage->CrossFadeAlpha(0.0f, 1.0f, true);
    Step(1, 0.125f);
    Knob->SetActive(false);
    EXPECT_EQ(KnobImage->FadeAlpha(), 0.0f);
    EXPECT_FALSE(KnobImage->Fading());
    // The fade must also leave the animation system, not just report its final alpha.
    EXPECT_EQ(GetScene().System<platform::UiAnimationSystem>().RunningCount(), 0u);
}

TEST_F(FadeTest, ANewFadeStartsFromTheAlphaReachedSoFar)
{
    KnobImage->CrossFadeAlpha(0.0f, 0.25f, true);
    Step(1, 0.125f); // 0.5
    KnobImage->CrossFadeAlpha(1.0f, 0.5f, true);
    Step(1, 0.125f);
    // One of four frames from 0.5 towards 1: 0.5 + 0.5 x 0.25 = 0.625.
    EXPECT_FLOAT_EQ(KnobImage->FadeAlpha(), 0.625f);
    Step(3, 0.125f);
    EXPECT_EQ(KnobImage->FadeAlpha(), 1.0f);
}

TEST_F(FadeTest, TheDrawnColourMultipliesColourTintAndFade)
{
    KnobImage->Color = {1.0f, 0.5f, 0.25f, 0.5f};
    KnobImage->SetTint({0.5f, 1.0f, 1.0f, 0.5f});
    KnobImage->CrossFadeAlpha(0.5f, 0.0f, false);
    // Each channel is multiplied on its own and the fade touches only alpha: 0.5 x 0.5 x 0.5 =
    // 0.125.
    EXPECT_EQ(KnobImage->DrawColor(), glm::vec4(0.5f, 0.5f, 0.25f, 0.125f));
}

} // namespace
} // namespace tidewood::test
