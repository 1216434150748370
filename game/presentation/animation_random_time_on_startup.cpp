/*
 * Looks up the default clip's state by name, moves it to a random time and only then plays it.
 */
#include "game/presentation/animation_random_time_on_startup.h"

#include "platform/animation/clip.h"
#include "platform/animation/clip_animation.h"
#include "platform/core/random.h"

namespace game
{

void AnimationRandomTimeOnStartup::Reflect(platform::FieldVisitor& v)
{
    Field(v, "AnimationReference", AnimationReference, platform::Required);
}

platform::ContentProblem AnimationRandomTimeOnStartup::CheckContent() const
{
    // An unset reference is left to the Required mark in Reflect; only a set one can be asked for
    // its clip.
    if (AnimationReference && !AnimationReference->DefaultClip)
        return {"AnimationReference", "the animation has no default clip to start at a random point"};
    return {};
}

void AnimationRandomTimeOnStartup::OnEnable()
{
    if (!AnimationReference || !AnimationReference->DefaultClip)
        return;
    const std::string name = AnimationReference->DefaultClip->StateName();
    // In a clip 2 seconds long, a draw of 0.5 starts the loop half a second in.
    AnimationReference->SetStateTime(name,
                                     platform::Random::Range(0.0f, AnimationReference->ClipLength(name)));
    AnimationReference->Play();
}

} // namespace game
