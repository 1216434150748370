/*
 * Runs the scene untouched for a set stretch of game time and logs at intervals how memory, frame
 * times and banknotes develop. NextFrame starts the stopwatch and FrameDone reads it, so they must
 * be called in turn. Reading logs the figures gathered since the previous one and clears them.
 */
#include "game/autoplay/idle_night.h"

#include "game/autoplay/process_memory.h"
#include "game/core/game_object_pool.h"
#include "game/facilities/money_stack.h"
#include "game/world/locator.h"
#include "platform/app/app.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

#include <algorithm>

namespace game::autoplay
{

IdleNight::IdleNight(platform::Scene& scene, const platform::FrameDriverOptions& options)
    : _scene(scene), _options(options)
{
}

bool IdleNight::NextFrame(platform::FrameInput& input)
{
    if (_time >= double(_options.Minutes) * 60.0)
        return false;
    input.Dt = _options.Dt;
    input.ScreenSize = _options.ScreenSize;
    input.Pointer = {}; // nobody touches the screen
    _frameStart = std::chrono::steady_clock::now();
    return true;
}

void IdleNight::FrameDone()
{
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - _frameStart).count();
    _hourSeconds += seconds;
    _hourSlowest = std::max(_hourSlowest, seconds);
    ++_hourFrames;
    _time += double(_options.Dt);
    if (_time >= _nextReading)
    {
        Reading("at");
        // Counting on from the due time, not from _time, keeps a late frame from shifting later
        // readings.
        _nextReading += ReadingInterval(_options.Minutes);
    }
}

void IdleNight::Reading(const char* when)
{
    std::size_t banknotes = 0;
    std::uint64_t onPiles = 0;
    // Without a locator or money pool the count stays 0.
    if (const Locator* locator = Locator::Instance(); locator && locator->PoolMoney)
        banknotes = locator->PoolMoney->EnabledList.size();
    // A banknote counts as 2 money, so 15 on a pile add 30.
    for (const MoneyStack* pile : _scene.FindObjectsOfType<MoneyStack>())
        onPiles += 2ull * pile->BanknoteCount();
    const double mean = _hourFrames > 0 ? _hourSeconds / double(_hourFrames) : 0.0;
    platform::Log::Info("Idle night {} {:.2f} h: {} KiB resident, frames {:.3f} ms mean, {:.3f} ms slowest, "
                        "{} banknote objects, {} money on the piles",
                        when, _time / 3600.0, ResidentKiB(), mean * 1000.0, _hourSlowest * 1000.0, banknotes,
                        onPiles);
    _hourSeconds = 0.0;
    _hourSlowest = 0.0;
    _hourFrames = 0;
}

int IdleNight::Finish()
{
    // If the last frame already triggered a reading, no frames are left and nothing is logged
    // twice.
    if (_hourFrames > 0)
        Reading("ended after");
    return platform::ExitSuccess;
}

} // namespace game::autoplay
