#pragma once
// A body the crowd's walkers make way for although the crowd does not move it: the player, steered
// by its own character mover. After every crowd update of a navigation step, any walking agent
// that came within the body's room of the object is pushed straight out of it, along the mesh (an
// agent stops at the mesh's edge rather than leave it), so the player shoulders through a crowd and
// walkers slide round a player who stands in their way. The object itself is never moved.
//
// A moving body keeps more room than a standing one: on the move it shoves agents aside before its
// mover meets them; standing, it leaves walkers room to pass close by.
//
// Stopped agents (a seated guest) are never pushed: their objects stay where the game put them (see
// NavMeshAgent). Whatever must never be walked through therefore also needs a solid collider that
// the body's mover respects.

#include "platform/core/component.h"

#include <glm/vec3.hpp>

namespace platform
{

class NavigationSystem;

class CrowdBody final : public Component
{
public:
    TIDEWOOD_COMPONENT(CrowdBody)

    float Radius = 0.6f;        ///< room agents keep from the object while it moves, metres [> 0]
    float RestingRadius = 0.4f; ///< room agents keep while it stands still, metres [> 0]

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationSystem;

    NavigationSystem* _system = nullptr; ///< set while active and enabled
    bool _seen = false;                  ///< `_lastPosition` holds a position of an earlier step
    bool _moving = false;                ///< the object moved since the step before
    glm::vec3 _lastPosition{0.0f};       ///< object's world position at the last step
};

} // namespace platform
