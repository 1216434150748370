#pragma once
// The base of every collider: a volume on the flat ground, solid or trigger, that the scene's
// PhysicsWorld knows while the collider is active and enabled.
//
// A collider is registered with `scene.System<PhysicsWorld>()` in OnEnable and leaves it in
// OnDisable (which deactivation of its object or any ancestor, and returning to a pool, also run).
// Trigger contacts and what ends them are described in physics_world.h.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/physics/footprint.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>

namespace platform
{

class PhysicsWorld;

class Collider : public Component
{
public:
    glm::vec3 Center{0.0f}; ///< centre of the volume in the object's local space, metres
    bool IsTrigger = false; ///< true: reports contacts and never blocks; false: solid, blocks movers

    /// The volume where the object stands now (world XZ shape, world height range). Recomputed on
    /// every call; the world keeps a per-frame copy.
    virtual Footprint ComputeWorldFootprint() const = 0;

    const std::string& Tag() const { return GetGameObject().Tag(); }
    bool CompareTag(std::string_view tag) const { return GetGameObject().CompareTag(tag); }
    /// Known to the physics world: active, enabled and registered.
    bool Registered() const { return _world != nullptr; }

    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;

protected:
    /// The world this collider is registered with, or null.
    PhysicsWorld* World() const { return _world; }

private:
    friend class PhysicsWorld;

    /// A collider that is itself a moving body (the character mover) makes its object count as
    /// moving for trigger contacts, as a KinematicBody does.
    virtual bool IsMovingBody() const { return false; }

    PhysicsWorld* _world = nullptr; ///< set while registered
    std::uint64_t _sequence = 0; ///< registration sequence in `_world`, never reused; 0 when not registered
    std::uint32_t _slot = 0;     ///< index of this collider's entry in `_world`
};

} // namespace platform
