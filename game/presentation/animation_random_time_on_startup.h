#pragma once
// Starts a looping animation at a random point of its default clip each time it is enabled, so
// that props and people playing the same loop (visitors idling, flags, the gate's hum) never move
// in step.

#include "platform/core/game_object.h"

namespace platform
{
class ClipAnimation;
}

namespace game
{

class AnimationRandomTimeOnStartup final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(AnimationRandomTimeOnStartup)

    platform::ClipAnimation* AnimationReference = nullptr; ///< plays its DefaultClip [set, with one]

    void Reflect(platform::FieldVisitor& v) override;
    platform::ContentProblem CheckContent() const override;
    /// Moves the default clip's state to a time drawn from [0, its length] and plays it.
    void OnEnable() override;
};

} // namespace game
