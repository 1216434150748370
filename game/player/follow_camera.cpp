/*
 * Eases the camera toward the target's position plus Offset in each LateUpdate; _currentVelocity
 * carries the motion from one frame to the next.
 */
#include "game/player/follow_camera.h"

#include "platform/core/time.h"
#include "platform/math/conventions.h"

namespace game
{

void FollowCamera::Reflect(platform::FieldVisitor& v)
{
    Field(v, "FollowTarget", FollowTarget, platform::Required);
    Field(v, "Offset", Offset);

    State(v, "Velocity", _currentVelocity);
}

void FollowCamera::LateUpdate()
{
    platform::Transform& t = GetTransform();
    const glm::vec3 goal = FollowTarget->Position() + Offset;
    t.SetPosition(
        platform::SmoothDamp(t.Position(), goal, _currentVelocity, SmoothTime, platform::Time::DeltaTime()));
}

void FollowCamera::SetPositionInstant()
{
    // Speed left over would make the next SmoothDamp drift off the goal.
    _currentVelocity = glm::vec3(0.0f);
    GetTransform().SetPosition(FollowTarget->Position() + Offset);
}

} // namespace game
