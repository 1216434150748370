#pragma once
// Marks its object as a moving body. Trigger contacts are only looked for between colliders of
// which at least one sits on a moving body: an object with an active KinematicBody or an active
// CharacterMover. Two volumes that stand still never need each other, and the scan stays
// "moving colliders x all colliders" instead of all pairs.
//
// The mark covers the colliders of this object only; a collider on a child needs its own mark.

#include "platform/core/component.h"

namespace platform
{

class PhysicsWorld;

class KinematicBody final : public Component
{
public:
    TIDEWOOD_COMPONENT(KinematicBody)

    void OnEnable() override;
    void OnDisable() override;

private:
    PhysicsWorld* _world = nullptr; ///< set while it marks its object
};

} // namespace platform
