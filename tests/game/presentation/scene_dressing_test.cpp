// The scene-dressing helpers through the real frame loop: loops started at random points, random
// prop sizes, the woodcutter's chop effects run by a clip event, and an aim.

#include "game/presentation/animation_random_time_on_startup.h"
#include "game/presentation/look_at.h"
#include "game/presentation/particle_animation_event_methods.h"
#include "game/presentation/scale_randomizer.h"
#include "platform/animation/clip.h"
#include "platform/animation/clip_animation.h"
#include "platform/animation/particle_system.h"
#include "platform/core/random.h"
#include "platform/core/transform.h"
#include "support/scene_fixture.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <set>

namespace
{
using platform::Clip;
using platform::ClipAnimation;
using platform::ClipWrapMode;
using platform::GameObject;
using platform::ParticleSystem;

// Builds a clip in memory. Components keep a pointer to it, so the caller's clip has to outlive
// every object that plays it.
Clip MakeClip(std::string name, ClipWrapMode wrap, float length, std::vector<platform::ClipEvent> events = {})
{
    Clip clip;
    clip.Name = std::move(name);
    clip.WrapMode = wrap;
    clip.Length = length;
    clip.Events = std::move(events);
    return clip;
}

class SceneDressingTest : public tidewood::test::SceneFixture
{
protected:
    // A fixed seed makes each run draw the same numbers, so checks such as "the two starts differ"
    // cannot fail by chance.
    SceneDressingTest() { platform::Random::InitState(7); }

    /// An object that plays `clip` in a loop from a random point each time it is shown.
    ClipAnimation& Looping(const char* name, const Clip& clip)
    {
        GameObject& go = Make(name);
        // Everything is wired while the object is hidden. Showing it at the end is what enables
        // the components and picks the starting point, by which time the clip and the reference
        // are set.
        go.SetActive(false);
        auto& animation = go.AddComponent<ClipAnimation>();
        animation.Clips = {&clip};
        animation.DefaultClip = &clip;
        go.AddComponent<game::AnimationRandomTimeOnStartup>().AnimationReference = &animation;
        go.SetActive(true);
        return animation;
    }
    /// A still emitter whose particles outlive the test.
    ParticleSystem& Emitter(const char* name, GameObject& parent)
    {
        auto& p = Make(name, &parent).AddComponent<ParticleSystem>();
        // With emission off and a rate of zero, particles come only from explicit bursts. None
        // expires within the few seconds of a test, so the counts simply add up.
        p.Emission = false;
        p.RateOverTime = 0.0f;
        p.StartLifetime = {100.0f, 100.0f};
        return p;
    }
};

TEST_F(SceneDressingTest, TwoLoopsOfOneClipStartAtDifferentPointsAndShowingOneAgainPicksANewPoint)
{
    const Clip idle = MakeClip("idle", ClipWrapMode::Loop, 2.0f);
    ClipAnimation& first = Looping("VisitorA", idle);
    ClipAnimation& second = Looping("VisitorB", idle);
    // Read before any frame has run, so this is the random starting point itself and not time
    // played.
    const float a = first.StateTime("idle");
    const float b = second.StateTime("idle");
    EXPECT_NE(a, b);
    for (float t : {a, b})
    {
        EXPECT_GE(t, 0.0f);
        EXPECT_LE(t, 2.0f);
    }
    EXPECT_TRUE(first.IsPlaying("idle"));
    // One step of 0.125 s has to advance the loop by exactly that much, so the random point is set
    // once and not again in each frame.
    Step(1, 0.125f);
    EXPECT_FLOAT_EQ(first.StateTime("idle"), a + 0.125f) << "played on from its random point";

    auto& random = *first.GetGameObject().GetComponent<game::AnimationRandomTimeOnStartup>();
    // Starts with the current time; four more enables then make five values. No frame runs in
    // between, so a repeated value would mean that enabling had kept the old point.
    std::set<float> starts{first.StateTime("idle")};
    for (int i = 0; i < 4; ++i)
    {
        random.SetEnabled(false);
        random.SetEnabled(true);
        starts.insert(first.StateTime("idle"));
        EXPECT_TRUE(first.IsPlaying("idle"));
    }
    EXPECT_EQ(starts.size(), 5u) << "a new point at every enable";
}

TEST_F(SceneDressingTest, ARandomScaleWithMinEqualToMaxIsAlwaysThatScale)
{
    auto& randomizer = Make("Flower").AddComponent<game::ScaleRandomizer>();
    // With an empty range the result must be exactly 1.3 on all three axes, so the comparison
    // allows no rounding error.
    randomizer.Min = randomizer.Max = 1.3f;
    for (int i = 0; i < 16; ++i)
    {
        randomizer.Randomize();
        EXPECT_EQ(randomizer.GetTransform().LocalScale(), glm::vec3(1.3f));
    }
}

TEST_F(SceneDressingTest, ARandomScaleIsUniformAndStaysBetweenMinAndMax)
{
    auto& randomizer = Make("Flower").AddComponent<game::ScaleRandomizer>();
    randomizer.Min = 0.75f;
    randomizer.Max = 1.35f;
    std::set<float> sizes;
    for (int i = 0; i < 16; ++i)
    {
        randomizer.Randomize();
        const glm::vec3 s = randomizer.GetTransform().LocalScale();
        EXPECT_EQ(s.x, s.y);
        EXPECT_EQ(s.x, s.z);
        EXPECT_GE(s.x, 0.75f);
        EXPECT_LE(s.x, 1.35f);
        sizes.insert(s.x);
    }
    // More than 8 distinct sizes in 16 draws rules out a randomizer that keeps returning one or
    // two values. The fixed seed keeps the result stable.
    EXPECT_GT(sizes.size(), 8u);
}

TEST_F(SceneDressingTest, EveryChopOfTheClipThrowsFiveChipsAndThreePuffsAndShakesTheLog)
{
    // The event names the method to call and sits at 0.5 s of a one-second loop, so it fires once
    // per round.
    const Clip chop = MakeClip("chop", ClipWrapMode::Loop, 1.0f, {{0.5f, "WoodcutterEmit"}});
    const Clip shake = MakeClip("shake", ClipWrapMode::Once, 0.25f);
    GameObject& woodcutter = Make("Woodcutter");
    // Hidden until the effects and both animations are wired, so that the chop clip starts with
    // all of its receivers in place.
    woodcutter.SetActive(false);
    ParticleSystem& chips = Emitter("Chips", woodcutter);
    ParticleSystem& smoke = Emitter("Smoke", woodcutter);
    auto& log = Make("Log", &woodcutter).AddComponent<ClipAnimation>();
    log.Clips = {&shake};
    log.DefaultClip = &shake;
    // The log must not shake by itself; otherwise seeing "shake" play would not prove that the
    // chop started it.
    log.PlayAutomatically = false;
    auto& effects = woodcutter.AddComponent<game::ParticleAnimationEventMethods>();
    effects.WoodCutterParticleSystem = &chips;
    effects.WoodCutterParticleSmokeSystem = &smoke;
    effects.TreeAnimation = &log;
    auto& animation = woodcutter.AddComponent<ClipAnimation>();
    animation.Clips = {&chop};
    animation.DefaultClip = &chop;
    woodcutter.SetActive(true);

    Step(1, 0.25f);
    EXPECT_EQ(chips.ParticleCount(), 0u);
    EXPECT_FALSE(log.IsPlaying("shake"));
    Step(1, 0.25f); // the clip passes its event at 0.5 s
    EXPECT_EQ(chips.ParticleCount(), 5u);
    EXPECT_EQ(smoke.ParticleCount(), 3u);
    EXPECT_TRUE(log.IsPlaying("shake"));
    // These ten frames bring the clock from 0.5 s to 3.0 s, short of the next event at 3.5 s.
    // Three chops in all give 3 * 5 = 15 chips and 3 * 3 = 9 puffs.
    Step(10, 0.25f); // two more chops, at 1.5 s and 2.5 s
    EXPECT_EQ(chips.ParticleCount(), 15u);
    EXPECT_EQ(smoke.ParticleCount(), 9u);
}

TEST_F(SceneDressingTest, AnAimTurnsTheForwardAxisToTheTargetWithUpKeptUp)
{
    GameObject& target = Make("Camera");
    target.GetTransform().SetPosition({3.0f, 10.0f, -4.0f});
    GameObject& sign = Make("Sign");
    sign.GetTransform().SetPosition({0.0f, 10.0f, 0.0f});
    auto& aim = sign.AddComponent<game::LookAt>();
    aim.Target = &target.GetTransform();
    aim.LookAtTarget();
    // The offset to the target is (3, 0, -4) with length 5, so the unit direction is (0.6, 0,
    // -0.8). Both objects are at height 10, so the aim is level and up stays at 1.
    const glm::vec3 forward = sign.GetTransform().Forward();
    EXPECT_NEAR(forward.x, 0.6f, 1e-5f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
    EXPECT_NEAR(forward.z, -0.8f, 1e-5f);
    EXPECT_NEAR(sign.GetTransform().Up().y, 1.0f, 1e-5f);
}

} // namespace
