#pragma once
// Keeps the window loop at the display's pace. With vsync the swap blocks and the pacer only
// watches; some drivers (Xvfb, software GL, some compositors) accept vsync and then never block,
// so when the first frames come much faster than the refresh interval the pacer caps the rate
// itself. Without vsync it caps from the start.
//
// Per frame, right after the swap: `double wait = pacer.AfterSwap(now); sleep(wait);`

namespace platform
{

class FramePacer
{
public:
    static constexpr double CapRate = 60.0; ///< frames per second when the pacer caps
    static constexpr int ProbeFrames = 30;  ///< swaps watched before vsync is trusted
    /// Mean swap interval, as a share of the refresh interval, below which vsync is not blocking.
    static constexpr double TooFastShare = 0.5;

    /// `vsyncClaimed`: the driver accepted a swap interval of 1. `refreshRate`: display Hz, 0 when unknown.
    FramePacer(bool vsyncClaimed, double refreshRate);

    /// Call right after each swap with the current time in seconds (any steady origin). Returns
    /// how long to sleep before starting the next frame, seconds [>= 0].
    double AfterSwap(double now);

    bool Capping() const { return _capping; }

private:
    double _refreshInterval;
    double _period = 1.0 / CapRate;
    double _deadline = 0.0;
    double _lastSwap = 0.0;
    double _probeTotal = 0.0;
    int _probeCount = 0;
    int _swaps = 0;
    bool _capping;
};

} // namespace platform
