#pragma once
// DirectionalLight: the scene's one sun. It shines along its object's +Z. Without one the
// renderer uses a warm light from the upper left and a sky-tinted ambient.

#include "platform/core/component.h"

#include <glm/vec3.hpp>

namespace platform
{

class DirectionalLight : public Component
{
public:
    TIDEWOOD_COMPONENT(DirectionalLight)

    // Tuned so a sunlit top face of a pastel colour stays just below white.
    glm::vec3 Color{1.0f, 0.95f, 0.86f};          ///< warm white, rgb 0..1
    float Intensity = 0.55f;                      ///< direct light scale [>= 0]
    glm::vec3 SkyAmbient{0.56f, 0.60f, 0.68f};    ///< ambient on faces looking up, rgb
    glm::vec3 GroundAmbient{0.48f, 0.44f, 0.40f}; ///< ambient on faces looking down, rgb

    void Reflect(FieldVisitor& v) override
    {
        Field(v, "Color", Color);
        Field(v, "Intensity", Intensity);
        Field(v, "SkyAmbient", SkyAmbient);
        Field(v, "GroundAmbient", GroundAmbient);
    }
};

} // namespace platform
