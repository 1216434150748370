#pragma once
// BlobShadow: a soft round shadow on the ground under its object, the cheap shadow of the look.
// It follows the object on the ground plane and fades as the object rises.

#include "platform/core/component.h"

namespace platform
{

class BlobShadow : public Component
{
public:
    TIDEWOOD_COMPONENT(BlobShadow)

    float Radius = 0.5f;       ///< world units at the object's scale 1 [> 0]
    float Opacity = 0.35f;     ///< darkness at the centre, 0..1
    float GroundHeight = 0.0f; ///< world Y of the ground it lies on
    float FadeHeight = 4.0f;   ///< height above ground at which it is gone, world units [> 0]

    void Reflect(FieldVisitor& v) override
    {
        Field(v, "Radius", Radius);
        Field(v, "Opacity", Opacity);
        Field(v, "GroundHeight", GroundHeight);
        Field(v, "FadeHeight", FadeHeight);
    }
};

} // namespace platform
