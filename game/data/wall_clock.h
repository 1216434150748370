#pragma once
// The wall clock the game reads for time away: seconds since the Unix epoch by the system's clock,
// which a player can set to anything (so whoever reads it holds the answer to limits). Tests and the
// autoplay's sessions pin it to a value of their own instead of sleeping. Thread-safe.

#include <cstdint>

namespace game
{

class WallClock
{
public:
    /// The pinned time, else the system's.
    static std::int64_t NowUnixSeconds();
    /// From now on NowUnixSeconds is `unixSeconds` until the next Pin or Unpin [> 0].
    static void Pin(std::int64_t unixSeconds);
    /// Moves a pinned clock on by `seconds` (any sign); pins the system's time first if unpinned.
    static void Advance(std::int64_t seconds);
    static void Unpin();
};

} // namespace game
