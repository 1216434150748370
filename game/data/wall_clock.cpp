#include "game/data/wall_clock.h"

#include <atomic>
#include <chrono>

namespace game
{
namespace
{
// 0: not pinned. Process-wide rather than per scene: a test that restarts the game keeps its clock.
std::atomic<std::int64_t> g_pinned{0};

std::int64_t SystemNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}
} // namespace

std::int64_t WallClock::NowUnixSeconds()
{
    const std::int64_t pinned = g_pinned.load();
    return pinned != 0 ? pinned : SystemNow();
}

void WallClock::Pin(std::int64_t unixSeconds)
{
    g_pinned.store(unixSeconds);
}

void WallClock::Advance(std::int64_t seconds)
{
    std::int64_t now = g_pinned.load();
    if (now == 0)
        now = SystemNow();
    g_pinned.store(now + seconds);
}

void WallClock::Unpin()
{
    g_pinned.store(0);
}

} // namespace game
