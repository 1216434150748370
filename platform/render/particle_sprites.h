#pragma once
// What the renderer draws for particles: small lit cubes, one per live particle.

#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace platform
{

class Scene;

struct ParticleSprite
{
    glm::vec3 Position{0.0f}; ///< world
    float Size = 0.1f;        ///< edge length, world units
    glm::vec4 Color{1.0f};    ///< rgba; alpha below 1 draws blended
};

/// Appends every live particle of `scene`'s particle systems to `out`. The one place the renderer
/// learns about particles.
void GatherParticles(const Scene& scene, std::vector<ParticleSprite>& out);

} // namespace platform
