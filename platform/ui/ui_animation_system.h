#pragma once
// Time-driven changes of widgets (alpha cross-fades, fill bars): a linear tween value and the scene
// system that advances the running ones once per frame, in the animation phase.
//
// A tween begun during a frame makes no progress in that frame: its first step is the next frame's
// time, so a 0.25 s fade at 0.125 s frames is half-way after one frame and exactly on its target after
// two. Widgets leave the system when their tweens end or when they are disabled (which ends them at
// their targets at once).

#include "platform/core/scene.h"

#include <cstdint>
#include <vector>

namespace platform
{

/// A number moving linearly from `From` to `To` over `Duration` seconds of scaled or unscaled time.
struct LinearTween
{
    float From = 0.0f;
    float To = 0.0f;
    float Duration = 0.0f;     ///< seconds [> 0 while running]
    float Elapsed = 0.0f;      ///< seconds
    bool UnscaledTime = false; ///< true: real time, so a time scale of 0 does not stop it
    bool Running = false;
    std::int64_t StartFrame = 0; ///< the clock's frame count when it began

    void Begin(float from, float to, float duration, bool unscaledTime, std::int64_t frame);
    /// Advances by this frame's time and returns the value; stops exactly on `To`.
    float Advance(const Clock& clock);
    /// The value now.
    float Value() const;
};

/// Something with tweens for the UiAnimationSystem to advance.
class UiTweened
{
public:
    virtual ~UiTweened() = default;
    /// Advances every running tween by this frame; returns whether any is still running.
    virtual bool AdvanceTweens(const Clock& clock) = 0;

private:
    friend class UiAnimationSystem;
    bool _inAnimationSystem = false;
};

class UiAnimationSystem final : public SceneSystem
{
public:
    static constexpr FramePhase Phase = FramePhase::Animation;
    static constexpr int Order = 100;

    explicit UiAnimationSystem(Scene& scene) : _scene(scene) {}
    void Step(float dt) override;

    /// Starts advancing `item` every frame until its tweens end. Adding twice is harmless.
    void Add(UiTweened& item);
    /// Stops advancing `item` (it is being disabled or destroyed).
    void Remove(UiTweened& item);
    std::size_t RunningCount() const { return _running.size(); }

private:
    Scene& _scene;
    std::vector<UiTweened*> _running; ///< not owned; each removes itself before it goes
};

} // namespace platform
