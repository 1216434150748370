#pragma once
// The end of the teleporter's screen transition: an event at the end of the transition's clip
// hides the transition object again.

#include "platform/core/game_object.h"

namespace game
{

class TransitionAnimationMethods final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(TransitionAnimationMethods)

    /// Hides the object this sits on. Bound to the clip's last event.
    void DisableGameObject();

    void Reflect(platform::FieldVisitor& v) override;
};

} // namespace game
