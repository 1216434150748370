#pragma once
// The application's frame rate: how many frames a second the window loop aims for. A phone game
// should not burn frames it does not need, so the loop never draws faster than the lowest of
//   - the target, which content may set (TargetFPSSetter makes it follow the display),
//   - the cap, the player's or the command line's limit (`--fps`, 60 unless asked),
//   - the display's refresh rate, which vsync enforces on its own.
// Process-wide, like the window it paces; the window sets the refresh rate when it opens (possibly
// after the scene's creation steps ran, so "follow the display" is kept as a request and resolved
// when the rate is known). The target returns to the default whenever a scene is loaded
// (ResetClassState); the cap and the refresh rate stay. Safe from any thread.

namespace platform
{

class FrameRate
{
public:
    static constexpr int DefaultTarget = 60; ///< frames per second until content sets one
    static constexpr int MinRate = 1;
    static constexpr int MaxRate = 1000;

    /// Frames per second the app wants, before the cap: the display's refresh rate when asked to
    /// follow it and the rate is known, else the last rate set (DefaultTarget at first).
    static int Target();
    /// Aims for `fps` frames per second, clamped to [MinRate, MaxRate]; stops following the display.
    static void SetTarget(int fps);
    /// Aims for the display's refresh rate, now or as soon as the window reports it.
    static void FollowScreenRefreshRate();
    static bool FollowsScreenRefreshRate();

    /// The display's refresh rate in Hz; 0 while unknown (headless, or before the window opens).
    static int ScreenRefreshRate();
    static void SetScreenRefreshRate(int hz);

    /// The highest rate the loop may reach, whatever the target (`--fps`). Clamped to [MinRate, MaxRate].
    static int Cap();
    static void SetCap(int fps);

    /// What the window loop paces to: the lower of Target() and Cap().
    static int Effective();

    /// Back to the state of a fresh process (tests, a second app run in one process).
    static void Reset();
};

} // namespace platform
