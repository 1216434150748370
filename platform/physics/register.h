#pragma once

namespace platform
{

class ComponentRegistry;

/// Adds BoxCollider, CapsuleCollider, KinematicBody and CharacterMover.
void RegisterPhysicsComponents(ComponentRegistry& registry);

} // namespace platform
