#pragma once
// DirectionalLight: the scene's one sun. It shines along its object's +Z. Without one the
// renderer uses a warm light from the upper left and a sky-tinted ambient.

#include <glm/vec3.hpp>

#include "platform/core/component.h"

namespace platform
{

class DirectionalLight : public Component
{
public:
    TIDEWOOD_COMPONENT(DirectionalLight)

    glm::vec3 Color{1.0f, 0.95f, 0.86f};       ///< rgb 0..1
    float Intensity = 0.75f;                   ///< direct light scale [>= 0]
    glm::vec3 SkyAmbient{0.62f, 0.68f, 0.80f}; ///< ambient from above, rgb
    glm::vec3 GroundAmbient{0.50f, 0.45f, 0.40f}; ///< ambient from below, rgb

    void Reflect(FieldVisitor& v) override
    {
        Field(v, "Color", Color);
        Field(v, "Intensity", Intensity);
        Field(v, "SkyAmbient", SkyAmbient);
        Field(v, "GroundAmbient", GroundAmbient);
    }
};

} // namespace platform
