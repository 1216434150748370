#pragma once
// A body the crowd's walkers make way for although the crowd does not move it: the player, steered
// by its own character mover. While active and enabled it holds one crowd slot; each navigation
// step puts that slot where the object stands, moving at the object's own velocity of the last
// frame, so agents see it coming and steer around it, and the crowd pushes aside any agent it
// walks into (an agent stays on the mesh while it is pushed). The object itself is never moved.
//
// Seated or stopped agents keep their objects where the game put them (see NavMeshAgent), so a body
// cannot shove a guest off its chair; whatever must never be walked through also needs a solid
// collider that the body's mover respects.

#include "platform/core/component.h"

#include <glm/vec3.hpp>

namespace platform
{

class NavigationSystem;

class CrowdBody final : public Component
{
public:
    TIDEWOOD_COMPONENT(CrowdBody)

    float Radius = 0.6f; ///< room agents keep from the object's position, metres [> 0, <= 2]
    float Height = 2.0f; ///< metres [> 0]

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    /// In the crowd, on the mesh, since the last navigation step.
    bool IsOnNavMesh() const { return _crowdIndex >= 0; }

private:
    friend class NavigationSystem;

    NavigationSystem* _system = nullptr; ///< set while active and enabled
    int _crowdIndex = -1;                ///< crowd slot, -1 when not placed
    bool _seen = false;                  ///< `_lastPosition` holds a position of an earlier step
    glm::vec3 _lastPosition{0.0f};       ///< object's world position at the last step
};

} // namespace platform
