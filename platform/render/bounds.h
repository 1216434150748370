#pragma once
// An axis-aligned box given by its centre and half-extents, in whatever space its maker says.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace platform
{

struct Bounds
{
    glm::vec3 Center{0.0f};
    glm::vec3 Extents{0.0f}; ///< half the size on each axis [>= 0]

    glm::vec3 Min() const { return Center - Extents; }
    glm::vec3 Max() const { return Center + Extents; }
    glm::vec3 Size() const { return Extents * 2.0f; }
    bool Contains(const glm::vec3& p) const;

    static Bounds FromMinMax(const glm::vec3& min, const glm::vec3& max);
    /// The box that holds this one after `m` (rotations grow it, as with any AABB).
    Bounds Transformed(const glm::mat4& m) const;
};

} // namespace platform
