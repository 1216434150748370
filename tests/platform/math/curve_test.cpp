// Animation curves: the keys themselves, Hermite segments between them, flat outside them.

#include <gtest/gtest.h>

#include "platform/math/curve.h"

namespace
{
using namespace platform;

/// (0, 0) leaving with slope 2, (1, 1) flat, (3, -1) arriving with slope -1.
AnimationCurve ThreeKeys()
{
    return AnimationCurve{{{0.0f, 0.0f, 5.0f, 2.0f}, {1.0f, 1.0f, 0.0f, 0.0f}, {3.0f, -1.0f, -1.0f, 7.0f}}};
}

TEST(CurveTest, EvaluatesToEachKeysValueAtItsTime)
{
    const AnimationCurve curve = ThreeKeys();
    for (const Keyframe& key : curve.Keys)
        EXPECT_EQ(curve.Evaluate(key.Time), key.Value) << "key at " << key.Time;
    EXPECT_EQ(curve.Duration(), 3.0f);
}

TEST(CurveTest, BetweenKeysFollowsTheHermiteSegmentOfTheTangents)
{
    const AnimationCurve curve = ThreeKeys();
    struct Case
    {
        float Time, Value;
    };
    // Segment one, t = time: 0*h00 + 2*h10 + 1*h01 + 0*h11. Segment two, length 2, t = (time - 1) / 2:
    // 1*h00 + 0 - 1*h01 + 2*(-1)*h11.
    for (const Case c : {Case{0.5f, 0.75f}, Case{0.25f, 0.4375f}, Case{0.75f, 0.9375f}, Case{2.0f, 0.25f},
                         Case{1.5f, 0.78125f}})
        EXPECT_FLOAT_EQ(curve.Evaluate(c.Time), c.Value) << "at " << c.Time;
}

TEST(CurveTest, IsHeldAtTheFirstAndLastKeyOutsideThem)
{
    const AnimationCurve curve = ThreeKeys();
    EXPECT_EQ(curve.Evaluate(-0.125f), 0.0f) << "the first key's slope does not extend the curve";
    EXPECT_EQ(curve.Evaluate(-100.0f), 0.0f);
    EXPECT_EQ(curve.Evaluate(3.125f), -1.0f);
    EXPECT_EQ(curve.Evaluate(1e9f), -1.0f);
}

TEST(CurveTest, LinearConstantEmptyAndSteppedCurves)
{
    const AnimationCurve line = AnimationCurve::Linear(1.0f, 2.0f, 3.0f, 6.0f);
    EXPECT_FLOAT_EQ(line.Evaluate(1.5f), 3.0f);
    EXPECT_FLOAT_EQ(line.Evaluate(2.75f), 5.5f);
    EXPECT_EQ(line.Evaluate(0.0f), 2.0f);
    EXPECT_EQ(line.Evaluate(4.0f), 6.0f);

    EXPECT_EQ(AnimationCurve::Constant(0.5f).Evaluate(-3.0f), 0.5f);
    EXPECT_EQ(AnimationCurve::Constant(0.5f).Evaluate(3.0f), 0.5f);
    EXPECT_EQ(AnimationCurve{}.Evaluate(1.0f), 0.0f);
    EXPECT_EQ(AnimationCurve{}.Duration(), 0.0f);

    // Two keys at one time make a step: the later key holds from that time on.
    const AnimationCurve step{{{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 5.0f, 0.0f, 0.0f},
                               {2.0f, 5.0f, 0.0f, 0.0f}}};
    EXPECT_EQ(step.Evaluate(0.875f), 0.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 5.0f);
    EXPECT_EQ(step.Evaluate(1.5f), 5.0f);
}

} // namespace
