/*
 * Sets off up to three effects from one call. Each reference is tested on its own, so an unset
 * smoke system still leaves the chips and the shake.
 */
#include "game/presentation/particle_animation_event_methods.h"

#include "platform/animation/clip_animation.h"
#include "platform/animation/particle_system.h"

namespace game
{

void ParticleAnimationEventMethods::Reflect(platform::FieldVisitor& v)
{
    Field(v, "WoodCutterParticleSystem", WoodCutterParticleSystem, platform::Required);
    Field(v, "WoodCutterParticleSmokeSystem", WoodCutterParticleSmokeSystem, platform::Required);
    Field(v, "TreeAnimation", TreeAnimation, platform::Required);
    // The clip's event is bound to this operation, so the name given here has to match the one the
    // content uses.
    Operation(v, "WoodcutterEmit", [this] { WoodcutterEmit(); });
}

void ParticleAnimationEventMethods::WoodcutterEmit()
{
    if (WoodCutterParticleSystem)
        WoodCutterParticleSystem->Emit(ChipsPerChop);
    if (WoodCutterParticleSmokeSystem)
        WoodCutterParticleSmokeSystem->Emit(SmokePerChop);
    if (TreeAnimation)
    {
        // From the start at every chop, also when the last shake has not ended.
        TreeAnimation->Stop();
        TreeAnimation->Play();
    }
}

} // namespace game
