#pragma once
// Turns its object so that its forward axis points at a target, world up kept up. Run from the
// scene (an animation event, a button); nothing in the game calls it.

#include "platform/core/game_object.h"

namespace game
{

class LookAt final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(LookAt)

    platform::Transform* Target =
        nullptr; ///< what the object faces; unset (a prefab on its own): stays as it is

    /// Faces the target now; a target at the object's own position leaves it as it is.
    void LookAtTarget();

    void Reflect(platform::FieldVisitor& v) override;
};

} // namespace game
