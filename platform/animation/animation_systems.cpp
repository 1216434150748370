/*
 * Steps clip animations, animators and particle systems in the same way: each system takes a
 * snapshot of its members and hands the frame's time to those still active when their turn comes.
 */
#include "platform/animation/animation_systems.h"

#include "platform/animation/animator.h"
#include "platform/animation/clip_animation.h"
#include "platform/animation/particle_system.h"

namespace platform
{

void ClipAnimationSystem::Step(float dt)
{
    for (ClipAnimation* a : Members.Snapshot())
        if (a->IsActiveAndEnabled())
            a->Advance(dt);
}

void AnimatorSystem::Step(float dt)
{
    for (Animator* a : Members.Snapshot())
        if (a->IsActiveAndEnabled())
            a->Evaluate(dt);
}

void ParticleSimulationSystem::Step(float dt)
{
    for (ParticleSystem* p : Members.Snapshot())
        if (p->IsActiveAndEnabled())
            p->Simulate(dt);
}

} // namespace platform
