/*
 * Turns the object once per call and does not track: a target that moves later is faced again only
 * at the next call.
 */
#include "game/presentation/look_at.h"

#include "platform/math/conventions.h"

#include <glm/geometric.hpp>

namespace game
{

void LookAt::Reflect(platform::FieldVisitor& v)
{
    Field(v, "Target", Target);
    Operation(v, "LookAtTarget", [this] { LookAtTarget(); });
}

void LookAt::LookAtTarget()
{
    if (!Target)
        return;
    platform::Transform& self = GetTransform();
    const glm::vec3 forward = Target->Position() - self.Position();
    // Two equal positions give a zero vector, which has no direction to turn to.
    if (glm::dot(forward, forward) == 0.0f)
        return;
    self.SetRotation(platform::LookRotation(forward, platform::WorldUp));
}

} // namespace game
