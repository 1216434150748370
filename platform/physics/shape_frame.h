#pragma once
// Where a collider's shape sits in the world: shared by the collider types, for their footprints.

#include "platform/core/transform.h"
#include "platform/physics/footprint.h"

#include <algorithm>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace platform
{

struct ShapeFrame
{
    glm::vec2 Center{0.0f};      ///< world XZ of the shape's centre
    float CenterY = 0.0f;        ///< world height of the shape's centre
    glm::vec2 AxisX{1.0f, 0.0f}; ///< the object's heading: world XZ of its local +X, unit
    glm::vec3 Scale{1.0f};       ///< the object's world scale, each axis made positive

    /// The frame of a shape centred at `localCenter` in `transform`'s space.
    static ShapeFrame Of(const Transform& transform, const glm::vec3& localCenter);
    /// Scale of a radius on the ground plane: the larger of X and Z.
    float PlanarScale() const { return std::max(Scale.x, Scale.z); }
};

/// The footprint of an upright capsule (a circle on the ground with a height range), for capsule
/// colliders and the character mover alike.
Footprint CapsuleFootprint(const Transform& transform, const glm::vec3& localCenter, float radius,
                           float height);

} // namespace platform
