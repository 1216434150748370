#pragma once
// The woodcutter's chop: an event of the chopping clip, at the moment the axe bites, throws chips
// and a puff of smoke and makes the log shake.

#include "platform/core/game_object.h"

namespace platform
{
class ClipAnimation;
class ParticleSystem;
} // namespace platform

namespace game
{

class ParticleAnimationEventMethods final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(ParticleAnimationEventMethods)

    static constexpr int ChipsPerChop = 5;
    static constexpr int SmokePerChop = 3;

    platform::ParticleSystem* WoodCutterParticleSystem = nullptr;      ///< the chips [set]
    platform::ParticleSystem* WoodCutterParticleSmokeSystem = nullptr; ///< the smoke [set]
    platform::ClipAnimation* TreeAnimation = nullptr;                  ///< the chopped wood's shake [set]

    /// One chop: ChipsPerChop chips, SmokePerChop puffs, then the shake. Bound to the clip's event.
    void WoodcutterEmit();

    void Reflect(platform::FieldVisitor& v) override;
};

} // namespace game
