#pragma once
// Frame time of the current scene. All values are 32-bit float seconds.

#include <cstdint>

namespace platform
{

/// Per-scene clock, advanced once at the start of every Scene::Tick.
struct Clock
{
    float DeltaTime = 0.0f;         ///< scaled frame time, seconds
    float UnscaledDeltaTime = 0.0f; ///< frame time before `TimeScale`, seconds
    float Time = 0.0f;              ///< scaled seconds since the scene started
    float UnscaledTime = 0.0f;
    float TimeScale = 1.0f;      ///< [>= 0]
    std::int64_t FrameCount = 0; ///< frames ticked so far; 1 during the first frame

    void Advance(float unscaledDelta)
    {
        UnscaledDeltaTime = unscaledDelta;
        DeltaTime = unscaledDelta * TimeScale;
        Time += DeltaTime;
        UnscaledTime += unscaledDelta;
        ++FrameCount;
    }
};

/// Static access to the current scene's clock, for component code.
class Time
{
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float TimeSinceStart();
    static float UnscaledTime();
    static std::int64_t FrameCount();
    static float TimeScale();
    static void SetTimeScale(float scale);
};

} // namespace platform
