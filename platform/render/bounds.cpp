#include "platform/render/bounds.h"

#include <cmath>

namespace platform
{

bool Bounds::Contains(const glm::vec3& p) const
{
    const glm::vec3 d = glm::abs(p - Center);
    return d.x <= Extents.x && d.y <= Extents.y && d.z <= Extents.z;
}

Bounds Bounds::FromMinMax(const glm::vec3& min, const glm::vec3& max)
{
    return {(min + max) * 0.5f, (max - min) * 0.5f};
}

Bounds Bounds::Transformed(const glm::mat4& m) const
{
    // Each world axis extent is the sum of the absolute projections of the local half-axes.
    Bounds out;
    out.Center = glm::vec3(m * glm::vec4(Center, 1.0f));
    for (int axis = 0; axis < 3; ++axis)
        out.Extents += glm::abs(glm::vec3(m[axis])) * Extents[axis];
    return out;
}

} // namespace platform
