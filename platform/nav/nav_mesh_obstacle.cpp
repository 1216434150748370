/*
 * Places a box given in an object's local space as an upright world box, using the transform's
 * position, scale and heading at the moment of the call.
 */
#include "platform/nav/nav_mesh_obstacle.h"

#include "platform/core/game_object.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace platform
{

void NavMeshObstacle::Reflect(FieldVisitor& v)
{
    Field(v, "Center", Center);
    Field(v, "Size", Size);
}

NavMeshObstacleShape NavMeshObstacle::WorldShape() const
{
    const Transform& t = GetTransform();
    const glm::vec3 scale = glm::abs(t.LossyScale());
    const glm::vec3 center = t.TransformPoint(Center);
    // Yaw only: the local +X direction flattened onto the ground.
    glm::vec3 right = t.TransformDirection({1.0f, 0.0f, 0.0f});
    glm::vec2 axisX{right.x, right.z};
    // An X axis pointing straight up or down has no length on the ground to normalise, so world X
    // takes its place.
    axisX = glm::dot(axisX, axisX) > 1e-12f ? glm::normalize(axisX) : glm::vec2(1.0f, 0.0f);
    const glm::vec3 half = glm::abs(Size) * scale * 0.5f;

    NavMeshObstacleShape shape;
    shape.Center = {center.x, center.z};
    shape.AxisX = axisX;
    shape.HalfSize = {half.x, half.z};
    shape.MinY = center.y - half.y;
    shape.MaxY = center.y + half.y;
    return shape;
}

} // namespace platform
