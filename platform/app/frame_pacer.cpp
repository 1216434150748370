#include "platform/app/frame_pacer.h"

#include "platform/core/log.h"

#include <algorithm>

namespace platform
{

FramePacer::FramePacer(bool vsyncClaimed, double refreshRate, double targetRate)
    : _refreshInterval(1.0 / (refreshRate > 0.0 ? refreshRate : CapRate)), _capping(!vsyncClaimed)
{
    SetTargetRate(targetRate);
    _restart = false;
}

void FramePacer::SetTargetRate(double fps)
{
    if (fps <= 0.0)
        return;
    _period = 1.0 / fps;
    // A few percent of slack: a 59.94 Hz display still counts as 60.
    _belowRefresh = _period > _refreshInterval * 1.05;
    _restart = true;
}

double FramePacer::AfterSwap(double now)
{
    ++_swaps;
    if (_swaps == 1)
    {
        _lastSwap = now;
        _deadline = now;
        return 0.0;
    }

    const double interval = now - _lastSwap;
    _lastSwap = now;
    if (!_capping)
    {
        // The very first swaps are often slow (shader compiles, first uploads) and say nothing
        // about the driver; the probe covers the frames after them.
        if (_swaps > 5 && _probeCount < ProbeFrames)
        {
            _probeTotal += interval;
            if (++_probeCount == ProbeFrames && _probeTotal / ProbeFrames < TooFastShare * _refreshInterval)
            {
                _capping = true;
                _deadline = now;
                Log::Info("Vsync does not hold the frame rate on this display; capping at {:.0f} fps",
                          1.0 / _period);
            }
        }
        if (!_belowRefresh)
            return 0.0;
    }
    if (_restart)
    {
        _restart = false;
        _deadline = now;
    }

    // `_deadline` is when the next frame may start. Fixed deadlines keep the average rate exact;
    // after a long stall the pacer starts afresh rather than rushing frames to catch up.
    _deadline += _period;
    if (now > _deadline + _period)
        _deadline = now;
    return std::max(0.0, _deadline - now);
}

} // namespace platform
