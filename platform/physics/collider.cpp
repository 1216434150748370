/*
 * Ties colliders and moving-body marks to the scene's PhysicsWorld and reduces object transforms
 * to flat world footprints. Enabling registers a collider, and the world fills in its `_world`;
 * disabling leaves through that pointer. Box and capsule shapes both go through ShapeFrame, so
 * centre, scale and heading follow the same rules for each.
 */
#include "platform/physics/collider.h"

#include "platform/core/scene.h"
#include "platform/math/conventions.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/kinematic_body.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/shape_frame.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace platform
{

// --- Collider -----------------------------------------------------------------------------------

void Collider::OnEnable()
{
    GetScene().System<PhysicsWorld>().Register(*this);
}

void Collider::OnDisable()
{
    // Unregister clears `_world`, so a collider that has already left skips this.
    if (_world)
        _world->Unregister(*this);
}

void Collider::OnDestroy()
{
    // `_world` can be null by now while an owed exit still points at this collider, so the world
    // is looked up through the scene.
    if (auto* world = GetScene().FindSystem<PhysicsWorld>())
        world->ReleaseDestroyed(*this);
}

// --- Shapes -------------------------------------------------------------------------------------

ShapeFrame ShapeFrame::Of(const Transform& transform, const glm::vec3& localCenter)
{
    ShapeFrame frame;
    const glm::vec3 center = transform.TransformPoint(localCenter);
    frame.Center = {center.x, center.z};
    frame.CenterY = center.y;
    // Mirrored objects have negative scale; the absolute value keeps extents positive and MinY
    // below MaxY.
    frame.Scale = glm::abs(transform.LossyScale());

    // The heading comes from the forward direction, which roll does not change; an object pitched
    // straight up or down takes it from its right direction instead.
    const glm::quat rotation = transform.Rotation();
    const glm::vec3 forward = rotation * WorldForward;
    // Chosen so that AxisZ() gives the forward direction back: forward XZ (1, 0) makes axisX (0,
    // -1), whose AxisZ() is (1, 0).
    glm::vec2 axisX{forward.z, -forward.x};
    if (glm::dot(axisX, axisX) < 1e-12f)
    {
        const glm::vec3 right = rotation * WorldRight;
        axisX = {right.x, right.z};
    }
    // The fixed axis avoids normalizing a vector of almost no length.
    frame.AxisX = glm::dot(axisX, axisX) < 1e-12f ? glm::vec2{1.0f, 0.0f} : glm::normalize(axisX);
    return frame;
}

Footprint CapsuleFootprint(const Transform& transform, const glm::vec3& localCenter, float radius,
                           float height)
{
    const ShapeFrame frame = ShapeFrame::Of(transform, localCenter);
    // Height already includes the caps, so the radius adds nothing: height 2 at Y scale 1.5
    // reaches 1.5 either side of the centre.
    const float halfHeight = std::abs(height) * frame.Scale.y * 0.5f;
    return Footprint::MakeCircle(frame.Center, std::abs(radius) * frame.PlanarScale(),
                                 frame.CenterY - halfHeight, frame.CenterY + halfHeight);
}

void BoxCollider::Reflect(FieldVisitor& v)
{
    Field(v, "Center", Center);
    Field(v, "Size", Size);
    Field(v, "IsTrigger", IsTrigger);
}

Footprint BoxCollider::ComputeWorldFootprint() const
{
    const ShapeFrame frame = ShapeFrame::Of(GetTransform(), Center);
    const glm::vec3 half = glm::abs(Size) * frame.Scale * 0.5f;
    return Footprint::MakeBox(frame.Center, frame.AxisX, {half.x, half.z}, frame.CenterY - half.y,
                              frame.CenterY + half.y);
}

void CapsuleCollider::Reflect(FieldVisitor& v)
{
    Field(v, "Center", Center);
    Field(v, "Radius", Radius);
    Field(v, "Height", Height);
    Field(v, "IsTrigger", IsTrigger);
}

Footprint CapsuleCollider::ComputeWorldFootprint() const
{
    return CapsuleFootprint(GetTransform(), Center, Radius, Height);
}

// --- KinematicBody ------------------------------------------------------------------------------

void KinematicBody::OnEnable()
{
    _world = &GetScene().System<PhysicsWorld>();
    _world->AddBody(GetGameObject());
}

void KinematicBody::OnDisable()
{
    if (_world)
        _world->RemoveBody(GetGameObject());
    // Marks are counted per object, so clearing the pointer keeps a repeated disable from removing
    // a mark twice.
    _world = nullptr;
}

} // namespace platform
