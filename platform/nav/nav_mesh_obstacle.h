#pragma once
// A solid upright box that agents walk around: cut out of the navigation mesh when it is baked.
// It turns with its object about Y only, like a box standing on the ground.

#include "platform/core/component.h"
#include "platform/nav/nav_mesh_builder.h"

#include <glm/vec3.hpp>

namespace platform
{

class NavMeshObstacle final : public Component
{
public:
    TIDEWOOD_COMPONENT(NavMeshObstacle)

    glm::vec3 Center{0.0f}; ///< centre of the box in the object's local space, metres
    glm::vec3 Size{
        1.0f}; ///< edge lengths in the object's local axes, metres, scaled by its world scale [>= 0]

    void Reflect(FieldVisitor& v) override;
    /// The box where the object stands now, as the bake takes it.
    NavMeshObstacleShape WorldShape() const;
};

} // namespace platform
