// The conventions of space: Euler angles, look rotations, turning, interpolation and smoothing.

#include "platform/math/conventions.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using namespace platform;

// RotationGap also returns degrees, so this one bound serves single angles and whole rotations
// alike.
constexpr float AngleTolerance = 1e-3f; // degrees

/// Difference of two angles in degrees, the short way round, in [0, 180].
float AngleGap(float a, float b)
{
    // The difference is folded before the absolute value is taken: 359.9998 against 0 gives about
    // 0.0002, where plain subtraction would report nearly a full turn.
    return std::abs(SignedAngle(a - b));
}

/// The largest displacement in degrees of the three axes between two rotations: a rotation
/// error measure that, unlike the quaternion dot, stays sharp for tiny angles.
float RotationGap(const glm::quat& a, const glm::quat& b)
{
    // All three axes are tried because the axis a rotation turns about does not move and would
    // hide the error. The measure works on rotated vectors, so q and -q, which rotate alike, have
    // a gap of 0.
    float gap = 0.0f;
    for (const glm::vec3& axis : {WorldRight, WorldUp, WorldForward})
        gap = std::max(gap, glm::length(a * axis - b * axis));
    // The gap is the chord between two unit vectors, which for small angles equals the angle in
    // radians; 180/pi turns it into degrees. For large angles it reads low: half a turn gives a
    // chord of 2, or about 115.
    return gap * 57.29578f;
}

void ExpectVecNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(EulerTest, AnglesReadBackInZeroTo360AsTheSameRotation)
{
    struct Case
    {
        glm::vec3 In;
        glm::vec3 ReadBack;
    };
    // Each row pairs the angles put in with the one triple that should come back, so {-30, -60,
    // 720} reads {330, 300, 0}. In the vertical rows yaw absorbs roll: straight down it subtracts,
    // 30 - 20 = 10, and straight up it adds, 30 + 20 = 50.
    const std::vector<Case> cases = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, 0, 0}, {350, 0, 0}},
        {{0, 370, 0}, {0, 10, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 0, -45}, {0, 0, 315}},
        {{-30, -60, 720}, {330, 300, 0}},
        {{45, 90, 180}, {45, 90, 180}},
        {{80, 359, 1}, {80, 359, 1}},
        {{100, 0, 0}, {80, 180, 180}}, // past straight down: the same rotation with pitch in [-90, 90]
        {{89.5f, 30, 20}, {89.5f, 30, 20}},
        {{-89.5f, 30, 20}, {270.5f, 30, 20}},
        // Straight down or up: yaw and roll turn about one axis and yaw takes all of it.
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
    };
    for (const Case& c : cases)
    {
        const glm::quat q = EulerToQuat(c.In);
        const glm::vec3 out = QuatToEuler(q);
        for (int i = 0; i < 3; ++i)
        {
            // The range is half open: a full turn has to read as 0, and a small negative angle
            // must not come back as 360 or stay below zero.
            EXPECT_GE(out[i], 0.0f);
            EXPECT_LT(out[i], 360.0f);
            // Compared the short way round, because a result just under 360 is a correct reading
            // of an expected 0.
            EXPECT_LT(AngleGap(out[i], c.ReadBack[i]), AngleTolerance)
                << "(" << c.In.x << ", " << c.In.y << ", " << c.In.z << ") axis " << i << " read " << out[i];
        }
        // Comparing rotations as well as angles ties the triple to the quaternion it came from,
        // whichever of several equivalent triples the table lists.
        EXPECT_LT(RotationGap(EulerToQuat(out), q), AngleTolerance)
            << c.In.x << ", " << c.In.y << ", " << c.In.z;
    }
}

TEST(EulerTest, RotationsNearStraightUpOrDownSurviveTheRoundTrip)
{
    float worst = 0.0f;
    // The sweep crosses the vertical, where yaw and roll merge and extracting angles loses
    // precision. The small step gives about 730 pitches, each tried up and down with four yaw and
    // roll pairs.
    for (float pitch = 85.0f; pitch <= 95.0f; pitch += 0.0137f)
        for (float sign : {1.0f, -1.0f})
            for (const glm::vec2 yawRoll :
                 {glm::vec2(0, 0), glm::vec2(30, 20), glm::vec2(200, 100), glm::vec2(10, 300)})
            {
                const glm::quat q = EulerToQuat({sign * pitch, yawRoll.x, yawRoll.y});
                worst = std::max(worst, RotationGap(EulerToQuat(QuatToEuler(q)), q));
            }
    // Only the worst gap is asserted, so a failure gives one number instead of thousands of lines.
    // The bound is ten times AngleTolerance.
    EXPECT_LT(worst, 0.01f);
}

TEST(EulerTest, RollThenPitchThenYawIsTheOrderOfApplication)
{
    // Roll is applied first and yaw last, each about the world axis.
    const glm::quat q = EulerToQuat({90, 90, 90});
    // In a quaternion product the rightmost factor acts first, so roll stands last here. Turns
    // about different axes do not commute, and swapping factors would give another rotation.
    const glm::quat expected = EulerToQuat({0, 90, 0}) * EulerToQuat({90, 0, 0}) * EulerToQuat({0, 0, 90});
    EXPECT_LT(RotationGap(q, expected), AngleTolerance);
    ExpectVecNear(EulerToQuat({90, 0, 0}) * WorldForward, -WorldUp);   // positive pitch looks down
    ExpectVecNear(EulerToQuat({0, 90, 0}) * WorldForward, WorldRight); // positive yaw turns right
    ExpectVecNear(EulerToQuat({0, 0, 90}) * WorldRight, WorldUp);      // positive roll lifts the right side
}

TEST(EulerTest, WrappedAndSignedAngles)
{
    struct Case
    {
        float In, Wrapped, Signed;
    };
    // Both ends of the half turn map to +180, so the signed range is (-180, 180]. The input -1e-7
    // is the delicate one: added to 360 in float it rounds to exactly 360, yet both functions have
    // to give 0.
    for (const Case c :
         {Case{0, 0, 0}, Case{-10, 350, -10}, Case{370, 10, 10}, Case{180, 180, 180}, Case{-180, 180, 180},
          Case{540, 180, 180}, Case{-1e-7f, 0, 0}, Case{359.5f, 359.5f, -0.5f}})
    {
        EXPECT_FLOAT_EQ(WrapAngle(c.In), c.Wrapped) << c.In;
        EXPECT_FLOAT_EQ(SignedAngle(c.In), c.Signed) << c.In;
        EXPECT_LT(WrapAngle(c.In), 360.0f) << c.In;
    }
}

TEST(LookRotationTest, LooksAlongEachAxisWithTheNaturalUp)
{
    struct Case
    {
        glm::vec3 Forward;
        glm::vec3 Euler;
    };
    // The last row has length 5 and expects the same result as length 1, so only the direction
    // counts. The two vertical rows lie along world up, which then cannot settle the roll; yaw and
    // roll are expected to be 0 there.
    const Case cases[] = {{{0, 0, 1}, {0, 0, 0}},    {{1, 0, 0}, {0, 90, 0}},  {{0, 0, -1}, {0, 180, 0}},
                          {{-1, 0, 0}, {0, 270, 0}}, {{0, -1, 0}, {90, 0, 0}}, {{0, 1, 0}, {270, 0, 0}},
                          {{0, 0, 5}, {0, 0, 0}}};
    for (const Case& c : cases)
    {
        const glm::quat q = LookRotation(c.Forward);
        ExpectVecNear(q * WorldForward, glm::normalize(c.Forward));
        // The forward check above leaves the roll about that direction open; comparing the whole
        // rotation pins it down.
        EXPECT_LT(RotationGap(q, EulerToQuat(c.Euler)), AngleTolerance)
            << c.Forward.x << ", " << c.Forward.y << ", " << c.Forward.z;
    }
}

TEST(LookRotationTest, UpLeansTowardTheGivenUpAndAZeroForwardIsIdentity)
{
    // The given up is already at right angles to the forward direction, so it should come back
    // unchanged except for its length, as (0, 0.707, 0.707).
    const glm::quat q = LookRotation({1, 0, 0}, {0, 1, 1});
    ExpectVecNear(q * WorldForward, WorldRight);
    ExpectVecNear(q * WorldUp, glm::normalize(glm::vec3(0, 1, 1)));

    // Looking along +Z with up toward +X is a pure roll of a quarter turn, which a version that
    // ignored the up argument would miss.
    const glm::quat rolled = LookRotation({0, 0, 1}, {1, 0, 0});
    ExpectVecNear(rolled * WorldUp, WorldRight);

    const glm::quat none = LookRotation({0, 0, 0});
    // A zero vector has no direction to normalise. The comparison is exact, and the constructor
    // takes w first, so this is the identity.
    EXPECT_EQ(none, glm::quat(1, 0, 0, 0));
}

TEST(RotateTowardsTest, RotationsThatCountAsEqualGiveTheTargetExactly)
{
    const glm::quat current = EulerToQuat({0, 10, 0});
    // The three targets are a tenth of a degree away, the same rotation with the opposite sign,
    // and the very same quaternion.
    for (const glm::quat target : {EulerToQuat({0, 10.1f, 0}), -current, current})
    {
        const glm::quat result = RotateTowards(current, target, 0.0f);
        // Equality is by component, so for -current the result must carry the target's sign too
        // and not merely describe the same rotation.
        EXPECT_EQ(result, target) << "even a zero step lands on a target this close";
    }
}

TEST(RotateTowardsTest, APartialTurnMovesExactlyTheStepAlongTheShortArc)
{
    struct Case
    {
        float FromYaw, ToYaw, Step, ExpectedYaw;
    };
    // Two rows cross zero: from 0 toward -120 a step of 45 ends at -45, read as 315, and from 350
    // toward 20 a step of 20 ends at 10. The last row has a gap of one degree and a step of a
    // quarter of it.
    for (const Case c : {Case{0, 90, 30, 30}, Case{0, 170, 10, 10}, Case{0, -120, 45, 315},
                         Case{350, 20, 20, 10}, Case{100, 101, 0.25f, 100.25f}})
    {
        const glm::quat from = EulerToQuat({0, c.FromYaw, 0});
        const glm::quat result = RotateTowards(from, EulerToQuat({0, c.ToYaw, 0}), c.Step);
        // The size of the step is checked first and its direction on the next line; size alone
        // would accept a turn the wrong way.
        EXPECT_NEAR(QuatAngle(from, result), c.Step, 0.01f) << c.FromYaw << " -> " << c.ToYaw;
        EXPECT_LT(AngleGap(QuatToEuler(result).y, c.ExpectedYaw), 0.01f) << c.FromYaw << " -> " << c.ToYaw;
    }
}

TEST(RotateTowardsTest, AStepLargerThanTheGapLandsOnTheTargetAndNeverPassesIt)
{
    const glm::quat target = EulerToQuat({20, 135, 5});
    glm::quat current = glm::quat(1, 0, 0, 0);
    float previousGap = QuatAngle(current, target);
    // The gap starts at roughly 136 degrees, so steps of 7 land after about 20 frames. The
    // remaining frames check that the rotation then stays on the target.
    for (int frame = 0; frame < 40; ++frame)
    {
        current = RotateTowards(current, target, 7.0f);
        const float gap = QuatAngle(current, target);
        // Equality is allowed because the gap stops shrinking once the target is reached.
        EXPECT_LE(gap, previousGap) << "frame " << frame;
        previousGap = gap;
    }
    EXPECT_LT(RotationGap(current, target), AngleTolerance);
    EXPECT_LT(RotationGap(RotateTowards(EulerToQuat({0, 0, 0}), EulerToQuat({0, 50, 0}), 500.0f),
                          EulerToQuat({0, 50, 0})),
              AngleTolerance);
}

TEST(SlerpTest, UnclampedSlerpExtrapolatesPastBothEndsAlongTheShortArc)
{
    const glm::quat a = EulerToQuat({0, 0, 0});
    const glm::quat b = EulerToQuat({0, 60, 0});
    struct Case
    {
        float T, Yaw;
    };
    // The expected yaw is T times 60 degrees, so 1.5 gives 90 and -0.5 gives -30, which is 330.
    for (const Case c :
         {Case{0, 0}, Case{0.5f, 30}, Case{1, 60}, Case{1.5f, 90}, Case{2, 120}, Case{-0.5f, 330}})
    {
        EXPECT_LT(RotationGap(SlerpUnclamped(a, b, c.T), EulerToQuat({0, c.Yaw, 0})), AngleTolerance) << c.T;
        // Without flipping the sign, the path to -b would run 300 degrees the other way round, and
        // T = 0.5 would give a yaw of 210 instead of 30.
        EXPECT_LT(RotationGap(SlerpUnclamped(a, -b, c.T), EulerToQuat({0, c.Yaw, 0})), AngleTolerance)
            << "a negated target is the same rotation, t " << c.T;
    }
    // Nearly equal rotations take the linear path and still extrapolate.
    EXPECT_LT(RotationGap(SlerpUnclamped(a, EulerToQuat({0, 0.5f, 0}), 3), EulerToQuat({0, 1.5f, 0})),
              AngleTolerance);
}

TEST(SlerpTest, NormalisedLerpClampsItsParameterAndTakesTheShortArc)
{
    const glm::quat a = EulerToQuat({0, 0, 0});
    const glm::quat b = EulerToQuat({0, 60, 0});
    EXPECT_LT(RotationGap(NLerp(a, b, 2.0f), b), AngleTolerance);
    EXPECT_LT(RotationGap(NLerp(a, b, -1.0f), a), AngleTolerance);
    // Halfway is the one inner point where a normalised lerp matches a slerp by symmetry, so an
    // exact yaw of 30 can be expected here.
    EXPECT_LT(RotationGap(NLerp(a, -b, 0.5f), EulerToQuat({0, 30, 0})), AngleTolerance);
    // A plain blend at a quarter of the way would have a length of about 0.975, so this fails if
    // the normalisation is dropped.
    EXPECT_NEAR(glm::length(NLerp(a, b, 0.25f)), 1.0f, 1e-6f);
}

TEST(SmoothDampTest, ApproachesTheTargetWithoutOvershootFromEitherSide)
{
    for (const float start : {0.0f, 20.0f})
    {
        const float target = 10.0f;
        float value = start;
        // SmoothDamp keeps its state here between calls, so one motion needs the same variable
        // from its first frame to its last.
        float velocity = 0.0f;
        float gap = std::abs(target - value);
        for (int frame = 0; frame < 64 * 5; ++frame) // five seconds at 1/64
        {
            value = SmoothDamp(value, target, velocity, 0.5f, 1.0f / 64.0f);
            const float nextGap = std::abs(target - value);
            EXPECT_LE(nextGap, gap) << "frame " << frame;
            // The shrinking gap alone would accept a jump to the other side that ends a little
            // closer, so the side is checked as well.
            EXPECT_TRUE(start < target ? value <= target : value >= target) << "went past at frame " << frame;
            gap = nextGap;
        }
        EXPECT_LT(gap, 1e-3f) << "from " << start;
    }
}

TEST(SmoothDampTest, AValueAtTheTargetStaysThereExactly)
{
    // The values and time steps are exact binary fractions, which makes exact equality after 1000
    // frames a fair demand: even a one-bit drift would show.
    float value = 3.25f;
    float velocity = 0.0f;
    glm::vec3 point{1.0f, 2.0f, 3.0f};
    glm::vec3 pointVelocity{0.0f};
    for (int frame = 0; frame < 1000; ++frame)
    {
        value = SmoothDamp(value, 3.25f, velocity, 0.25f, 0.125f);
        point = SmoothDamp(point, glm::vec3(1.0f, 2.0f, 3.0f), pointVelocity, 0.25f, 0.125f);
    }
    EXPECT_EQ(value, 3.25f);
    EXPECT_EQ(velocity, 0.0f);
    EXPECT_EQ(point, glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(pointVelocity, glm::vec3(0.0f));
}

TEST(SmoothDampTest, TheVectorFormConvergesOnAStraightLineAndRespectsTheSpeedLimit)
{
    // The target is 5 units away, so at the limit of 2 per second the trip needs at least 2.5 of
    // the ten seconds simulated.
    const glm::vec3 target{4.0f, 0.0f, 3.0f};
    glm::vec3 point{0.0f};
    glm::vec3 velocity{0.0f};
    for (int frame = 0; frame < 64 * 10; ++frame)
    {
        const glm::vec3 next = SmoothDamp(point, target, velocity, 0.5f, 1.0f / 64.0f, 2.0f);
        // The limit applies to the length of the move, 2/64 = 0.03125 per frame, and not to each
        // component, which would allow a faster diagonal and bend the path.
        EXPECT_LE(glm::length(next - point), 2.0f / 64.0f + 1e-5f) << "frame " << frame;
        EXPECT_LE(glm::length(target - next), glm::length(target - point) + 1e-6f) << "frame " << frame;
        point = next;
    }
    EXPECT_LT(glm::length(target - point), 1e-3f);
    // On the line from the origin to (4, 0, 3), x / z is 4/3, so 3x equals 4z.
    EXPECT_NEAR(point.x * 3.0f, point.z * 4.0f, 1e-4f) << "stays on the line toward the target";
}

TEST(SmoothDampTest, TheSpeedLimitCapsTheScalarForm)
{
    float value = 0.0f;
    float velocity = 0.0f;
    // 64 frames of 1/64 make one second, so a limit of 1 allows at most 1 of the 100 units to be
    // covered.
    for (int frame = 0; frame < 64; ++frame)
    {
        const float next = SmoothDamp(value, 100.0f, velocity, 0.5f, 1.0f / 64.0f, 1.0f);
        EXPECT_LE(next - value, 1.0f / 64.0f + 1e-5f);
        value = next;
    }
    // The total is checked without slack, since 64 frames could otherwise add up their small
    // tolerances.
    EXPECT_LE(value, 1.0f);
}

TEST(MoveTowardsTest, StepsByTheLimitAndLandsExactly)
{
    EXPECT_EQ(MoveTowards(0.0f, 1.0f, 0.25f), 0.25f);
    EXPECT_EQ(MoveTowards(1.0f, 0.0f, 0.25f), 0.75f);
    // A full step would reach 1.125; the value has to stop on the target itself.
    EXPECT_EQ(MoveTowards(0.875f, 1.0f, 0.25f), 1.0f);
    // The distance is 5, so a step of 2.5 goes exactly halfway. The next line takes the full 5 and
    // must land without rounding error.
    EXPECT_EQ(MoveTowards(glm::vec3(0), glm::vec3(3, 0, 4), 2.5f), glm::vec3(1.5f, 0, 2));
    EXPECT_EQ(MoveTowards(glm::vec3(0), glm::vec3(3, 0, 4), 5.0f), glm::vec3(3, 0, 4));
    // With no distance to cover there is no direction to divide out, and the point has to come
    // back unchanged rather than as NaN.
    EXPECT_EQ(MoveTowards(glm::vec3(1), glm::vec3(1), 0.0f), glm::vec3(1));
}

TEST(LerpTest, ClampsUnlessAskedNotToAndInverseLerpFindsTheFraction)
{
    EXPECT_EQ(Lerp(2.0f, 4.0f, 0.25f), 2.5f);
    EXPECT_EQ(Lerp(2.0f, 4.0f, 1.5f), 4.0f);
    // Unclamped, 2 + (4 - 2) * 1.5 = 5, where the clamped call above stops at 4.
    EXPECT_EQ(Lerp(2.0f, 4.0f, 1.5f, false), 5.0f);
    EXPECT_EQ(Lerp(glm::vec3(0), glm::vec3(4), -1.0f), glm::vec3(0));
    EXPECT_EQ(InverseLerp(2.0f, 4.0f, 2.5f), 0.25f);
    EXPECT_EQ(InverseLerp(2.0f, 4.0f, 9.0f), 1.0f);
    // Equal ends leave a zero span to divide by; the expected answer is 0.
    EXPECT_EQ(InverseLerp(3.0f, 3.0f, 3.0f), 0.0f);
}

} // namespace
