// The scene's random source: repeatable for a seed, and the ends of its ranges.

#include "platform/core/random.h"
#include "support/scene_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <vector>

namespace
{
using namespace platform;

// Drawing advances the source, so a second call on the same one continues the sequence instead of
// repeating it.
std::vector<std::uint32_t> Draw(RandomSource& source, int count)
{
    std::vector<std::uint32_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(source.NextU32());
    return out;
}

TEST(RandomSourceTest, TheSameSeedGivesTheSameSequenceAndAnotherSeedAnother)
{
    RandomSource a(42);
    RandomSource b(42);
    RandomSource c(43);
    const auto first = Draw(a, 64);
    EXPECT_EQ(first, Draw(b, 64));
    EXPECT_NE(first, Draw(c, 64));

    // `a` has already given 64 numbers, so the sequences match only if Seed replaces the whole
    // state and does not merely mix the value in.
    a.Seed(42);
    EXPECT_EQ(first, Draw(a, 64)) << "seeding again restarts the sequence";
}

TEST(RandomSourceTest, IntegerRangesGiveEveryValueFromMinUpToButExcludingMax)
{
    struct Case
    {
        int Min, Max;
    };
    // The pairs cover a single possible value, widths that are and are not powers of two, a range
    // across zero and one wholly below it.
    for (const Case c : {Case{0, 1}, Case{0, 2}, Case{0, 3}, Case{-3, 3}, Case{5, 9}, Case{-2, -1}})
    {
        RandomSource source(7);
        // An ordered map, so its first and last keys are the smallest and largest values drawn.
        std::map<int, int> seen;
        for (int i = 0; i < 4000; ++i)
            ++seen[source.Range(c.Min, c.Max)];
        EXPECT_EQ(seen.begin()->first, c.Min) << c.Min << ".." << c.Max;
        EXPECT_EQ(seen.rbegin()->first, c.Max - 1) << c.Min << ".." << c.Max;
        // With both ends already checked, the number of distinct values shows that there are no
        // gaps: 5..9 must give exactly 5, 6, 7 and 8.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.Max - c.Min)) << c.Min << ".." << c.Max;
        // The bound is half of an even share. For -3..3 there are six values, so 4000 / 6 = 666
        // and each must come up more than 333 times.
        for (const auto& [value, count] : seen) // roughly even: each value near its share
            EXPECT_GT(count, 4000 / (c.Max - c.Min) / 2) << value << " in " << c.Min << ".." << c.Max;
    }
}

TEST(RandomSourceTest, AnEmptyOrReversedIntegerRangeGivesItsMin)
{
    RandomSource source(1);
    // Max is normally excluded, but here no value lies between the two, so Min comes back even
    // though it equals Max.
    EXPECT_EQ(source.Range(4, 4), 4);
    EXPECT_EQ(source.Range(5, 2), 5);
}

TEST(RandomSourceTest, IntegerRangesReachTheExtremesOfInt)
{
    RandomSource source(3);
    bool negative = false;
    bool positive = false;
    for (int i = 0; i < 64; ++i)
    {
        // The width is 2^32 - 1, which does not fit in an int. Computing max - min in signed
        // arithmetic would overflow, so the range has to work in a wider or unsigned type.
        const int v = source.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        EXPECT_LT(v, std::numeric_limits<int>::max());
        negative |= v < 0;
        positive |= v > 0;
    }
    // Draws of both signs show that the width was not cut down to half of the interval.
    EXPECT_TRUE(negative && positive);
}

TEST(RandomSourceTest, FloatDrawsReachBothEndsExactlyAndNeverPassThem)
{
    // With this seed both ends come up within the first ten million draws. The range is one whose
    // float arithmetic, min + (max - min), lands an ulp past max.
    constexpr float Min = -48.1201363f;
    constexpr float Max = 26.6852036f;
    RandomSource values(42);
    // The test relies on both calls using exactly one number per round. If Range took a second
    // one, v and r would no longer belong together and the checks at the ends would mean nothing.
    RandomSource ranged(42); // in step with `values`: each draw takes one number
    bool zero = false;
    bool one = false;
    int outside = 0;
    // Stops as soon as both ends have come up; the limit of 33,554,432 rounds only keeps a failing
    // run from going on for ever.
    for (int i = 0; i < (1 << 25) && !(zero && one); ++i)
    {
        const float v = values.Value();
        const float r = ranged.Range(Min, Max);
        // Counts violations and checks the total once after the loop, instead of running an
        // expectation millions of times.
        outside += v < 0.0f || v > 1.0f || r < Min || r > Max;
        // Exact comparisons on purpose: a draw of 0 must map to Min itself and a draw of 1 to Max
        // itself, without rounding past either.
        if (v == 0.0f)
        {
            zero = true;
            EXPECT_EQ(r, Min);
        }
        if (v == 1.0f)
        {
            one = true;
            EXPECT_EQ(r, Max);
        }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(zero);
    EXPECT_TRUE(one);
}

TEST(RandomSourceTest, FloatRangesStayWithinBothEnds)
{
    struct Case
    {
        float Min, Max;
    };
    for (const Case c : {Case{0.0f, 1.0f}, Case{-1.0f, 3.0f}, Case{2.5f, 2.75f}, Case{-8.0f, -0.5f}})
    {
        RandomSource source(11);
        // Each tracker starts at the opposite end, so the draws pull them apart towards the real
        // extremes.
        float low = c.Max;
        float high = c.Min;
        for (int i = 0; i < 20000; ++i)
        {
            const float v = source.Range(c.Min, c.Max);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        EXPECT_GE(low, c.Min);
        EXPECT_LE(high, c.Max);
        const float span = c.Max - c.Min;
        // The margin is a thousandth of the span, 0.004 for -1..3. About 20 of 20,000 even draws
        // fall into such a slice.
        EXPECT_LT(low - c.Min, span * 0.001f) << "draws come near the lower end";
        EXPECT_LT(c.Max - high, span * 0.001f) << "draws come near the upper end";
    }
    RandomSource source(5);
    EXPECT_EQ(source.Range(2.0f, 2.0f), 2.0f);
    for (int i = 0; i < 1000; ++i) // a reversed range is the same interval
    {
        // Unlike the integer version, which gives its first argument for a reversed range, the
        // float version still draws from between the two.
        const float v = source.Range(3.0f, -1.0f);
        ASSERT_TRUE(v >= -1.0f && v <= 3.0f) << v;
    }
}

// Random draws from the current scene's source, so a scene has to exist; the fixture provides it.
class RandomTest : public tidewood::test::SceneFixture
{
};

TEST_F(RandomTest, ComponentCodeDrawsFromTheCurrentScenesSeededSource)
{
    Random::InitState(99);
    const float a = Random::Value();
    const int b = Random::Range(0, 1000);
    const float c = Random::Range(-5.0f, 5.0f);

    // The same calls in the same order are made on a separate source. Each draw moves the sequence
    // on, so an extra draw or a swapped pair on either side would break the match.
    RandomSource expected(99);
    EXPECT_EQ(a, expected.Value());
    // The two floats are compared exactly as well: equal numbers through the same arithmetic give
    // equal bits.
    EXPECT_EQ(b, expected.Range(0, 1000));
    EXPECT_EQ(c, expected.Range(-5.0f, 5.0f));
}

} // namespace
