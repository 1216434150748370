/*
 * Drives a timed scale punch frame by frame and checks the resulting transform. The fixture sets a
 * linear curve over 0.75 s with a peak of twice the initial scale. Tests start it with
 * PlayScaleAnimation, advance the scene with Step and compare with At(c). Elapsed time survives a
 * disable, while a new play resets it.
 */
#include "game/production/scale_animator.h"
#include "support/scene_fixture.h"

#include <gtest/gtest.h>

namespace
{
using game::ScaleAnimator;
using platform::AnimationCurve;

class ScaleAnimatorTest : public tidewood::test::SceneFixture
{
protected:
    // Three steps add up to the 0.75 duration exactly in binary floating point, so the third frame
    // lands on the curve's end and not past it.
    static constexpr float Dt = 0.25f;
    static constexpr glm::vec3 Initial{1.0f, 2.0f, 0.5f};

    ScaleAnimatorTest() : Animator(Make("Note").AddComponent<ScaleAnimator>())
    {
        Animator.GetTransform().SetLocalScale(Initial);
        // At() relies on this factor: with a peak of 2, curve value 0.5 gives 1.5 times the
        // initial scale.
        Animator.ScaleSize = 2.0f;
        Animator.ScaleCurve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
        Animator.Duration = 0.75f;
    }
    /// The scale at curve value `c`: the initial scale at 0, twice it at 1.
    static glm::vec3 At(float c) { return Initial * (1.0f + c); }
    void ExpectScale(const glm::vec3& expected)
    {
        const glm::vec3 s = Animator.GetTransform().LocalScale();
        EXPECT_NEAR(s.x, expected.x, 1e-5f);
        EXPECT_NEAR(s.y, expected.y, 1e-5f);
        EXPECT_NEAR(s.z, expected.z, 1e-5f);
    }

    ScaleAnimator& Animator;
};

TEST_F(ScaleAnimatorTest, APunchFollowsItsCurveAndEndsOnTheFirstFramePastItsDuration)
{
    Animator.PlayScaleAnimation();
    for (const float c : {1.0f / 3.0f, 2.0f / 3.0f, 1.0f})
    {
        Step(1, Dt);
        ExpectScale(At(c));
        EXPECT_TRUE(Animator.Scaling());
    }
    // Elapsed time is now 1.0, past 0.75, and the initial scale must be back exactly, hence no
    // tolerance.
    Step(1, Dt);
    EXPECT_EQ(Animator.GetTransform().LocalScale(), Initial);
    EXPECT_FALSE(Animator.Scaling());
    Step(2, Dt);
    EXPECT_EQ(Animator.GetTransform().LocalScale(), Initial);
}

TEST_F(ScaleAnimatorTest, RestartingARunningPunchGoesBackToTheStartOfTheCurve)
{
    Animator.PlayScaleAnimation();
    Step(2, Dt);
    Animator.PlayScaleAnimation();
    Step(1, Dt);
    ExpectScale(At(1.0f / 3.0f));
    Step(2, Dt);
    EXPECT_TRUE(Animator.Scaling()); // a whole duration again from the restart
    Step(1, Dt);
    EXPECT_FALSE(Animator.Scaling());
}

TEST_F(ScaleAnimatorTest, CurveValuesOutsideZeroToOneAreClampedBetweenTheInitialScaleAndThePeak)
{
    Animator.Duration = 1.0f;
    // With a duration of 1 the frames fall on the inner keys: raw values 3, -2 and 0.5 clamp to 1,
    // 0 and 0.5.
    Animator.ScaleCurve =
        AnimationCurve{{{0.0f, 0.0f}, {0.25f, 3.0f}, {0.5f, -2.0f}, {0.75f, 0.5f}, {1.0f, 0.0f}}};
    Animator.PlayScaleAnimation();
    for (const float c : {1.0f, 0.0f, 0.5f})
    {
        Step(1, Dt);
        ExpectScale(At(c));
    }
}

TEST_F(ScaleAnimatorTest, DisablingCutsThePunchShortAndEnablingGoesOnFromWhereItStopped)
{
    Animator.PlayScaleAnimation();
    Step(1, Dt);
    Animator.SetEnabled(false);
    EXPECT_EQ(Animator.GetTransform().LocalScale(), Initial);
    Step(2, Dt);
    EXPECT_EQ(Animator.GetTransform().LocalScale(), Initial);

    Animator.SetEnabled(true);
    // The two disabled frames added no time, so this one reaches 0.5 of 0.75, which is 2/3 of the
    // curve.
    Step(1, Dt);
    ExpectScale(At(2.0f / 3.0f));
}

} // namespace
