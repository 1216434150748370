/*
 * Turns two wall-clock times into a capped count of seconds, and those seconds at a rate into
 * whole money.
 */
#include "game/world/away_earnings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game
{

std::int64_t AwayEarnings::CountedSeconds(std::int64_t lastPlayed, std::int64_t now, float capHours)
{
    // The negated test also sends a NaN cap to 0.
    if (lastPlayed <= 0 || now <= lastPlayed || !(capHours > 0.0f))
        return 0;
    // Both are positive, so the difference fits.
    const std::int64_t away = now - lastPlayed;
    // Even an infinite cap becomes 366 days, so the cast below stays in range.
    const double cap = std::min(double(capHours), 24.0 * 366.0) * 3600.0;
    return std::min(away, static_cast<std::int64_t>(cap));
}

std::uint32_t AwayEarnings::Money(double perMinute, std::int64_t seconds)
{
    if (!(perMinute > 0.0) || seconds <= 0)
        return 0;
    const double money = std::floor(perMinute * double(seconds) / 60.0);
    constexpr double top = double(std::numeric_limits<std::uint32_t>::max());
    return money >= top ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(money);
}

} // namespace game
