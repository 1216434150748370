#include "platform/render/particle_sprites.h"

namespace platform
{

void GatherParticles(const Scene& /*scene*/, std::vector<ParticleSprite>& /*out*/)
{
    // FIXME: read platform::ParticleSystem::Particles() here once platform/animation provides it;
    // until then scenes draw no particles.
}

} // namespace platform
