#pragma once
// What the helpers earn while the game is closed: the time away, measured safely from a wall clock
// that the player can set to anything, and the money it is worth.

#include <cstdint>

namespace game
{

struct AwayEarnings
{
    /// The seconds between `lastPlayed` and `now` that earn, at most `capHours` worth: 0 when either
    /// time is unknown (0 or less), when the clock was set back (`now` before `lastPlayed`), or when
    /// the cap is 0. Never negative; no overflow for any pair of values.
    static std::int64_t CountedSeconds(std::int64_t lastPlayed, std::int64_t now, float capHours);

    /// Whole money for `seconds` at `perMinute`, rounded down, never past 4294967295.
    static std::uint32_t Money(double perMinute, std::int64_t seconds);
};

} // namespace game
