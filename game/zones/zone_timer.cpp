/*
 * Moves the elapsed time up or down by whether the player is inside, passes the fraction to the
 * bar, and stops by itself only when an end is reached with the player outside.
 */
#include "game/zones/zone_timer.h"

#include "game/production/progress_bar.h"

#include <algorithm>

namespace game
{

ZoneTimer::ZoneTimer(ProgressBar* const& bar, float duration, Range range)
    : _bar(bar), _duration(duration), _range(range)
{
}

void ZoneTimer::SetPlayerInside(bool inside)
{
    if (!_enabled)
        _enabled = true;
    _playerInside = inside;
}

void ZoneTimer::StopAndReset()
{
    _enabled = false;
    _elapsed = 0.0f;
    ShowFill(0.0f);
}

ZoneTimerOutcome ZoneTimer::Advance(float dt)
{
    if (!_enabled)
        return ZoneTimerOutcome::Off;
    _elapsed += _playerInside ? dt : -dt;
    if (_range == Range::Clamped)
        _elapsed = std::clamp(_elapsed, 0.0f, _duration);
    // With a duration of 1, 0.98 plus a 0.05 step shows 1.03 when Unclamped and 1 when Clamped.
    ShowFill(_elapsed / _duration);
    if (_elapsed < _duration && _elapsed > 0.0f)
        return ZoneTimerOutcome::Running;
    if (_playerInside)
        return ZoneTimerOutcome::Filled;
    StopAndReset();
    return ZoneTimerOutcome::Stopped;
}

void ZoneTimer::ShowFill(float fill) const
{
    if (_bar)
        _bar->SetValue(fill);
}

} // namespace game
