/*
 * Pins down the two static functions that turn time away from the game into money: CountedSeconds
 * limits the gap between two clock readings to a cap in hours, and Money pays a per-minute rate
 * for those seconds.
 */
#include "game/world/away_earnings.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace
{
using game::AwayEarnings;

TEST(AwayEarnings, TimeAwayIsNeverNegativeHeldToTheCapAndSafeAtTheClocksExtremes)
{
    constexpr std::int64_t T = 1'800'000'000;
    constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t Min = std::numeric_limits<std::int64_t>::min();
    struct Case
    {
        const char* Name;
        std::int64_t Last, Now;
        float CapHours;
        std::int64_t Expected;
    };
    // A cap of 2.0f hours is 7200 seconds. Min - T does not fit in 64 bits, and neither does 1e30f
    // hours in seconds, so both must be caught before any such arithmetic.
    const Case cases[] = {
        {"an hour away", T, T + 3600, 2.0f, 3600},
        {"the clock set back", T, T - 3600, 2.0f, 0},
        {"no time at all", T, T, 2.0f, 0},
        {"set forward a year", T, T + 365LL * 86400, 2.0f, 7200},
        {"the cap at 0 turns it off", T, T + 3600, 0.0f, 0},
        {"a negative cap is off too", T, T + 3600, -1.0f, 0},
        {"never played before", 0, T, 2.0f, 0},
        {"a last time before 1970", -5, T, 2.0f, 0},
        {"now at the end of time", T, Max, 2.0f, 7200},
        {"now at the start of time", T, Min, 2.0f, 0},
        {"last at the end of time", Max, T, 2.0f, 0},
        {"a cap past a year is a year", 1, Max, 1e30f, 366LL * 24 * 3600},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AwayEarnings::CountedSeconds(c.Last, c.Now, c.CapHours), c.Expected) << c.Name;
}

TEST(AwayEarnings, MoneyIsWholeRoundedDownAndNeverWraps)
{
    // 34 a minute for 60 minutes is 2040.
    EXPECT_EQ(AwayEarnings::Money(34.0, 3600), 2040u);
    EXPECT_EQ(AwayEarnings::Money(34.0, 59), 33u) << "33.43 rounds down";
    EXPECT_EQ(AwayEarnings::Money(0.0, 3600), 0u);
    EXPECT_EQ(AwayEarnings::Money(-5.0, 3600), 0u);
    EXPECT_EQ(AwayEarnings::Money(34.0, -10), 0u);
    // 527040 minutes at 1e12 is far beyond 32 bits, so the result stays at the maximum.
    EXPECT_EQ(AwayEarnings::Money(1e12, 366LL * 24 * 3600), 4294967295u);
}

} // namespace
