// Animation curves: the keys themselves, Hermite segments between them, flat outside them.

#include "platform/math/curve.h"

#include <gtest/gtest.h>
#include <vector>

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
    const AnimationCurve step{{{0.0f, 0.0f, 0.0f, 0.0f},
                               {1.0f, 0.0f, 0.0f, 0.0f},
                               {1.0f, 5.0f, 0.0f, 0.0f},
                               {2.0f, 5.0f, 0.0f, 0.0f}}};
    EXPECT_EQ(step.Evaluate(0.875f), 0.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 5.0f);
    EXPECT_EQ(step.Evaluate(1.5f), 5.0f);
}

TEST(CurveTest, AReaderWithACachedSegmentGetsTheSameBitsAsASearchInEitherDirection)
{
    // Twelve keys (past the short-curve scan, so the plain look-up searches), one of them a step.
    AnimationCurve curve;
    for (int i = 0; i < 12; ++i)
    {
        const float time = static_cast<float>(i == 7 ? 6 : i) * 0.25f;
        curve.Keys.push_back({time, static_cast<float>((i * 37) % 11) - 5.0f,
                              0.5f * static_cast<float>(i % 3), -0.25f * static_cast<float>(i % 4)});
    }
    std::vector<float> times;
    for (int i = -8; i <= 104; ++i) // forward in frame-sized steps, past both ends
        times.push_back(static_cast<float>(i) / 32.0f);
    for (int i = 104; i >= -8; i -= 7) // and back in longer ones
        times.push_back(static_cast<float>(i) / 32.0f);
    times.push_back(2.3f); // a jump across most of the keys
    times.push_back(0.01f);

    CurveSegment segment;
    for (const float time : times)
        EXPECT_EQ(curve.Evaluate(time, segment), curve.Evaluate(time)) << "at " << time;

    // The first key holds its own value even when the cache holds the segment after it.
    CurveSegment first;
    EXPECT_EQ(curve.Evaluate(0.125f, first), curve.Evaluate(0.125f));
    EXPECT_EQ(curve.Evaluate(0.0f, first), curve.Keys.front().Value);
    // A cache filled from other keys is refilled once emptied.
    AnimationCurve retuned = curve;
    for (Keyframe& key : retuned.Keys)
        key.Value += 1.0f;
    segment = {};
    EXPECT_EQ(retuned.Evaluate(1.3f, segment), retuned.Evaluate(1.3f));
    CurveSegment none;
    EXPECT_EQ(AnimationCurve{}.Evaluate(0.5f, none), 0.0f);
    const AnimationCurve single{{{1.0f, 3.0f, 0.0f, 0.0f}}};
    EXPECT_EQ(single.Evaluate(2.0f, none), 3.0f);
    EXPECT_EQ(single.Evaluate(0.0f, none), 3.0f);
}

} // namespace
