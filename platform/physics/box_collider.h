#pragma once
// A box volume. It turns with its object about Y only: pitch and roll of the object are ignored,
// so a box always stands upright on the ground.

#include "platform/physics/collider.h"

#include <glm/vec3.hpp>

namespace platform
{

class BoxCollider final : public Collider
{
public:
    TIDEWOOD_COMPONENT(BoxCollider)

    // Also Center and IsTrigger (Collider).
    glm::vec3 Size{
        1.0f}; ///< edge lengths in the object's local axes, metres, scaled by its world scale [>= 0]

    void Reflect(FieldVisitor& v) override;
    Footprint ComputeWorldFootprint() const override;
};

} // namespace platform
