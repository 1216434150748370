/*
 * Moves linear tweens along by the scene clock and keeps the list of widgets that still have one
 * running. Step asks each listed widget to advance and drops it once it reports that nothing runs.
 * A flag in the widget mirrors its place in the list, so the two must change together.
 */
#include "platform/ui/ui_animation_system.h"

#include <algorithm>

namespace platform
{

void LinearTween::Begin(float from, float to, float duration, bool unscaledTime, std::int64_t frame)
{
    From = from;
    To = to;
    Duration = duration;
    Elapsed = 0.0f;
    UnscaledTime = unscaledTime;
    // A duration of zero or less does not run: Value then gives To at once, and its division by
    // Duration is not reached.
    Running = duration > 0.0f;
    StartFrame = frame;
}

float LinearTween::Advance(const Clock& clock)
{
    if (!Running || clock.FrameCount == StartFrame)
        return Value();
    Elapsed += UnscaledTime ? clock.UnscaledDeltaTime : clock.DeltaTime;
    // Once stopped, Value returns To itself instead of overshooting: 0.3 s into a 0.25 s tween the
    // ratio would be 1.2.
    if (Elapsed >= Duration)
        Running = false;
    return Value();
}

float LinearTween::Value() const
{
    if (!Running)
        return To;
    return From + (To - From) * (Elapsed / Duration);
}

void UiAnimationSystem::Step(float /*dt*/)
{
    const Clock& clock = _scene.GetClock();
    // Advancing never calls out of the widget, so the list cannot change under this loop.
    std::erase_if(_running,
                  [&clock](UiTweened* item)
                  {
                      if (item->AdvanceTweens(clock))
                          return false;
                      // Without this reset a later Add would return early and the widget's next
                      // tween would stand still.
                      item->_inAnimationSystem = false;
                      return true;
                  });
}

void UiAnimationSystem::Add(UiTweened& item)
{
    if (item._inAnimationSystem)
        return;
    item._inAnimationSystem = true;
    _running.push_back(&item);
}

void UiAnimationSystem::Remove(UiTweened& item)
{
    if (!item._inAnimationSystem)
        return;
    item._inAnimationSystem = false;
    std::erase(_running, &item);
}

} // namespace platform
