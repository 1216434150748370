#pragma once
// An upright capsule volume: a circle on the ground plane with a height extent. It is treated as a
// vertical cylinder; the rounded ends do not matter on flat ground.

#include "platform/physics/collider.h"

namespace platform
{

class CapsuleCollider final : public Collider
{
public:
    TIDEWOOD_COMPONENT(CapsuleCollider)

    // Also Center and IsTrigger (Collider).
    float Radius = 0.5f; ///< metres, scaled by the larger of the object's world X and Z scale [>= 0]
    float Height = 2.0f; ///< total height, metres, scaled by the object's world Y scale [>= 0]

    void Reflect(FieldVisitor& v) override;
    Footprint ComputeWorldFootprint() const override;
};

} // namespace platform
