// The cost of the animation phase per animated thing: objects playing a looping clip of three
// transform curves, rigged characters running with both hands on IK goals and the gaze on a
// target, and emitters keeping about a hundred live particles each. The counter "per_item" is the
// frame time divided by the number of clip objects, characters or emitters.

#include "bench/wall_clock.h"
#include "platform/animation/animator.h"
#include "platform/animation/character_rig.h"
#include "platform/animation/clip_animation.h"
#include "platform/animation/particle_system.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{
using namespace platform;

// 1/64 is exact in binary floating point, so 64 frames add up to exactly one second with no
// rounding drift.
constexpr float FrameTime = 1.0f / 64.0f;

// Each curve targets the child path "Model", so an object playing this clip needs a child of that
// name, which BM_ClipAnimations creates.
Clip MakeBobClip()
{
    Clip clip;
    clip.Name = "bob";
    clip.WrapMode = ClipWrapMode::Loop;
    for (const char* property : {"localPosition.y", "localEulerAngles.y", "localScale.x"})
    {
        ClipCurve c;
        c.Path = "Model";
        c.Property = property;
        // The first and last keys hold the same value, so the curve does not jump when the
        // one-second loop wraps.
        c.Curve.Keys = {{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}};
        clip.Curves.push_back(c);
    }
    return clip;
}

// The rate flag multiplies count by the iterations and divides by the elapsed time; the inversion
// turns that into seconds per item and frame. For example, 100 items over 1000 frames taking 0.2 s
// give 0.2 / 100000 = 2 microseconds. The elapsed time is wall time because the benchmarks here
// are registered with UseRealTime.
void SetPerItem(benchmark::State& state, int count)
{
    state.counters["per_item"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ClipAnimations(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    // Declared before the scene so that it is destroyed after it: the components hold pointers to
    // this clip.
    const Clip clip = MakeBobClip();
    Scene scene;
    for (int i = 0; i < count; ++i)
    {
        GameObject& go = scene.CreateObject("Prop");
        scene.CreateObject("Model", &go.GetTransform());
        auto& a = go.AddComponent<ClipAnimation>();
        a.Clips = {&clip};
        // Start times step by 0.01 s, so neighbouring props ask for different points of the clip
        // instead of all evaluating the same one.
        a.SetStateTime("bob", 0.01f * static_cast<float>(i));
        a.Play("bob");
    }
    // The first frame runs before the clock starts, which keeps one-time start-up work out of the
    // measurement.
    scene.Tick(FrameTime);
    tidewood::bench::WallClock clock;
    for (auto _ : state)
    {
        scene.Tick(FrameTime);
        benchmark::ClobberMemory();
    }
    clock.Report(state, count);
    SetPerItem(state, count);
}
BENCHMARK(BM_ClipAnimations)->Arg(100)->Arg(1000)->UseRealTime();

class HandsOnTargets final : public Component
{
public:
    TIDEWOOD_COMPONENT(HandsOnTargets)
    void OnAnimatorIK(int) override
    {
        // Dereferenced without a check, so an Animator must sit on the same object; MakeCharacter
        // adds both.
        Animator& a = *GetGameObject().GetComponent<Animator>();
        // The targets are recomputed from the current position on every call, and the offsets are
        // added without applying the object's rotation.
        const glm::vec3 p = GetTransform().Position();
        a.SetIKPosition(IKGoal::LeftHand, p + glm::vec3(-0.3f, 1.2f, 0.35f));
        a.SetIKPosition(IKGoal::RightHand, p + glm::vec3(0.3f, 1.2f, 0.35f));
        a.SetIKPositionWeight(IKGoal::LeftHand, 1.0f);
        a.SetIKPositionWeight(IKGoal::RightHand, 1.0f);
        a.SetLookAtPosition(p + glm::vec3(0.0f, 1.4f, 0.6f));
        a.SetLookAtWeight(0.6f, 0.6f, 0.0f);
    }
};

GameObject& MakeCharacter(Scene& scene, glm::vec3 at)
{
    GameObject& model = scene.CreateObject("Character");
    model.GetTransform().SetPosition(at);
    // Positions are relative to the parent, and the returned reference lets calls nest, so a limb
    // is built from the inside out.
    auto bone = [&](const char* n, GameObject& parent, glm::vec3 p) -> GameObject&
    {
        GameObject& go = scene.CreateObject(n, &parent.GetTransform());
        go.GetTransform().SetLocalPosition(p);
        return go;
    };
    GameObject& hips = bone("Hips", model, {0.0f, 0.9f, 0.0f});
    bone("LeftShin", bone("LeftLeg", hips, {-0.12f, 0.0f, 0.0f}), {0.0f, -0.45f, 0.0f});
    bone("RightShin", bone("RightLeg", hips, {0.12f, 0.0f, 0.0f}), {0.0f, -0.45f, 0.0f});
    GameObject& torso = bone("Torso", hips, {0.0f, 0.1f, 0.0f});
    bone("Head", torso, {0.0f, 0.6f, 0.0f});
    // The shoulder sits at 0.9 + 0.1 + 0.5 = 1.5 above the model's origin and the arm is 0.6 long.
    // The hand goal is about 0.46 away from it, so it is within reach and the elbow has to bend.
    bone("LeftHand", bone("LeftLowerArm", bone("LeftUpperArm", torso, {-0.25f, 0.5f, 0}), {0, -0.3f, 0}),
         {0, -0.3f, 0});
    bone("RightHand", bone("RightLowerArm", bone("RightUpperArm", torso, {0.25f, 0.5f, 0}), {0, -0.3f, 0}),
         {0, -0.3f, 0});
    auto& animator = model.AddComponent<Animator>();
    animator.Parameters = {{"joystick_magnitude", AnimatorParameterType::Float, 1.0f},
                           {"skate_active", AnimatorParameterType::Bool, 0.0f}};
    animator.Layers = {{"Base", 1.0f, true}, {"Carry", 1.0f, false}};
    model.AddComponent<CharacterRig>();
    model.AddComponent<HandsOnTargets>();
    return model;
}

void BM_RiggedCharacters(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    Scene scene;
    for (int i = 0; i < count; ++i)
        MakeCharacter(scene, {static_cast<float>(i), 0.0f, 0.0f});
    scene.Tick(FrameTime);
    tidewood::bench::WallClock clock;
    for (auto _ : state)
    {
        scene.Tick(FrameTime);
        benchmark::ClobberMemory();
    }
    clock.Report(state, count);
    SetPerItem(state, count);
}
BENCHMARK(BM_RiggedCharacters)->Arg(10)->Arg(100)->UseRealTime();

void BM_ParticleEmitters(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    Scene scene;
    std::vector<ParticleSystem*> emitters;
    for (int i = 0; i < count; ++i)
    {
        auto& p = scene.CreateObject("Smoke").AddComponent<ParticleSystem>();
        // At 100 particles a second, each living one second, the population settles near 100.
        p.RateOverTime = 100.0f;
        p.StartLifetime = {1.0f, 1.0f};
        p.Gravity = -1.0f;
        p.SizeOverLifetime = AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
        emitters.push_back(&p);
    }
    for (int i = 0; i < 64; ++i) // a second of emission: about a hundred live each
        scene.Tick(FrameTime);
    tidewood::bench::WallClock clock;
    for (auto _ : state)
    {
        scene.Tick(FrameTime);
        benchmark::ClobberMemory();
    }
    clock.Report(state, count);
    // Checked after the clock has reported, so the check costs no measured time. One emitter
    // stands for the rest because they share the same settings, and the limit of 90 leaves slack
    // below the expected 100.
    if (!emitters.empty() && emitters.front()->ParticleCount() < 90)
        state.SkipWithError("the emitters are not in their steady state");
    SetPerItem(state, count);
}
BENCHMARK(BM_ParticleEmitters)->Arg(10)->Arg(100)->UseRealTime();

} // namespace
