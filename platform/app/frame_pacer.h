#pragma once
// Keeps the window loop at the display's pace, or below it when the app asks for fewer frames
// (FrameRate: `--fps 30`, a battery setting). With vsync the swap blocks and the pacer only
// watches; some drivers (Xvfb, software GL, some compositors) accept vsync and then never block,
// so when the first frames come much faster than the refresh interval the pacer caps the rate
// itself. Without vsync it caps from the start, and a target under the refresh rate is always
// held by the pacer (a swap interval of 2 may already block there; then it sleeps for nothing).
//
// Per frame, right after the swap: `double wait = pacer.AfterSwap(now); sleep(wait);`

namespace platform
{

class FramePacer
{
public:
    static constexpr double CapRate = 60.0; ///< frames per second when the pacer caps, by default
    static constexpr int ProbeFrames = 30;  ///< swaps watched before vsync is trusted
    /// Mean swap interval, as a share of the refresh interval, below which vsync is not blocking.
    static constexpr double TooFastShare = 0.5;

    /// `vsyncClaimed`: the driver accepted a swap interval of 1. `refreshRate`: display Hz, 0 when
    /// unknown. `targetRate`: the most frames per second wanted [> 0].
    FramePacer(bool vsyncClaimed, double refreshRate, double targetRate = CapRate);

    /// Call right after each swap with the current time in seconds (any steady origin). Returns
    /// how long to sleep before starting the next frame, seconds [>= 0].
    double AfterSwap(double now);

    /// A new most frames per second [> 0]; the next frame's deadline is counted from the next swap.
    void SetTargetRate(double fps);
    double TargetRate() const { return 1.0 / _period; }

    /// Vsync does not hold the rate here, so the pacer sleeps to its deadlines.
    bool Capping() const { return _capping; }
    /// The pacer sleeps to deadlines of 1 / TargetRate(): vsync is not trusted, or the target is
    /// below the refresh rate.
    bool Pacing() const { return _capping || _belowRefresh; }

private:
    double _refreshInterval;
    double _period = 1.0 / CapRate;
    double _deadline = 0.0;
    double _lastSwap = 0.0;
    double _probeTotal = 0.0;
    int _probeCount = 0;
    int _swaps = 0;
    bool _capping;
    bool _belowRefresh = false;
    bool _restart = false;
};

} // namespace platform
