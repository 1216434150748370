/*
 * Adds four component types to one registry and the Clip asset type to the other; the two
 * functions share no state, so neither depends on the other having run first.
 */
#include "platform/animation/register.h"

#include "platform/animation/animator.h"
#include "platform/animation/character_rig.h"
#include "platform/animation/clip.h"
#include "platform/animation/clip_animation.h"
#include "platform/animation/particle_system.h"
#include "platform/assets/registry.h"

namespace platform
{

void RegisterAnimationComponents(ComponentRegistry& components)
{
    components.Add<ClipAnimation>();
    components.Add<Animator>();
    components.Add<CharacterRig>();
    components.Add<ParticleSystem>();
}

void RegisterAnimationAssets(AssetRegistry& assets)
{
    assets.Add<Clip>();
}

} // namespace platform
