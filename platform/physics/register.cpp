/*
 * Adds each physics component type to the registry the caller passes in; the registry is only
 * borrowed, and nothing is kept between calls.
 */
#include "platform/physics/register.h"

#include "platform/assets/registry.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/kinematic_body.h"

namespace platform
{

void RegisterPhysicsComponents(ComponentRegistry& registry)
{
    registry.Add<BoxCollider>();
    registry.Add<CapsuleCollider>();
    registry.Add<KinematicBody>();
    registry.Add<CharacterMover>();
}

} // namespace platform
