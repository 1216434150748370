/*
 * Drives a particle emitter through short runs and checks how many particles live, how they age
 * and move, and which random numbers they take. Each test adds an emitter to a named object in the
 * fixture's scene, emits in bursts or by rate, and moves time on with fixed steps. The steps are
 * 0.125 or 0.25 seconds, which binary floats hold exactly, so sums of frame times carry no
 * rounding and counts can be compared exactly.
 */
#include "platform/animation/particle_system.h"
#include "platform/core/game_object.h"
#include "support/dumped_state.h"
#include "support/scene_fixture.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using namespace platform;

class ParticleSystemTest : public tidewood::test::SceneFixture
{
protected:
    /// An emitter that emits only when told, with particles of a fixed lifetime going straight up.
    ParticleSystem& MakeEmitter(const char* name, float lifetime = 10.0f)
    {
        auto& p = Make(name).AddComponent<ParticleSystem>();
        p.Emission = false;
        // Equal ends leave a range with one possible value, so tests can work out ages and heights
        // by hand.
        p.StartLifetime = {lifetime, lifetime};
        p.StartSpeed = {2.0f, 2.0f};
        p.ConeAngle = 0.0f;
        return p;
    }
};

TEST_F(ParticleSystemTest, EmitAddsThatManyLiveParticlesUpToTheMaximum)
{
    ParticleSystem& chips = MakeEmitter("Chips");
    chips.Emit(5);
    EXPECT_EQ(chips.ParticleCount(), 5u);
    Step(1, 0.25f);
    EXPECT_EQ(chips.ParticleCount(), 5u); // no emission of its own while switched off
    chips.MaxParticles = 8;
    // There is room for 3 more, with 5 alive out of at most 8, so this burst is cut short.
    chips.Emit(5);
    EXPECT_EQ(chips.ParticleCount(), 8u);
    chips.Emit(0);
    EXPECT_EQ(chips.ParticleCount(), 8u);
    EXPECT_EQ(tidewood::test::DumpedState(GetScene(), "/Chips", "ParticleSystem")["ParticleCount"], 8);
}

TEST_F(ParticleSystemTest, SwitchingEmissionOffStopsNewParticlesButKeepsTheLiveOnes)
{
    ParticleSystem& sparkles = MakeEmitter("Sparkles");
    sparkles.RateOverTime = 8.0f;
    sparkles.SetEmissionEnabled(true);
    EXPECT_TRUE(sparkles.EmissionEnabled());
    // One second at 8 per second gives 8 particles, and the 10 second lifetime keeps them all
    // alive to the end of the test.
    Step(8, 0.125f);
    EXPECT_EQ(sparkles.ParticleCount(), 8u);

    sparkles.SetEmissionEnabled(false);
    Step(8, 0.125f);
    EXPECT_EQ(sparkles.ParticleCount(), 8u);
    sparkles.Emit(3); // Emit works whatever the switch says
    EXPECT_EQ(sparkles.ParticleCount(), 11u);
}

TEST_F(ParticleSystemTest, AParticleDiesOnTheFirstFrameItsAgeExceedsItsLifetime)
{
    ParticleSystem& smoke = MakeEmitter("Smoke", 0.5f);
    smoke.Emit(3);
    // An age equal to the lifetime still lives; the fifth step makes it 0.625 and ends all three.
    Step(4, 0.125f); // aged exactly 0.5
    EXPECT_EQ(smoke.ParticleCount(), 3u);
    Step(1, 0.125f);
    EXPECT_EQ(smoke.ParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, ParticlesMoveFallAndTakeSizeAndAlphaFromTheirAge)
{
    ParticleSystem& p = MakeEmitter("Fountain", 2.0f);
    p.GetTransform().SetPosition({1.0f, 0.0f, 0.0f});
    p.Gravity = 4.0f;
    p.StartSize = {0.5f, 0.5f};
    p.StartColor = {1.0f, 0.5f, 0.25f, 0.8f};
    p.SizeOverLifetime = AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    p.AlphaOverLifetime = AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.5f);
    p.Emit(1);
    Step(2, 0.25f);

    const Particle& q = p.Particles().front();
    // Semi-implicit steps of 0.25 s: speed 2 - 1 = 1, then 0; height 0.25 + 0.
    EXPECT_FLOAT_EQ(q.Position.y, 0.25f);
    EXPECT_FLOAT_EQ(q.Position.x, 1.0f);
    // The particle is 0.5 s into a 2 s life, a quarter of the way, where a line from 1 to 0 gives
    // 0.75.
    EXPECT_NEAR(q.Size, 0.5f * 0.75f, 1e-6f);
    // At the same quarter the line from 1 to 0.5 gives 0.875, which multiplies the starting alpha
    // instead of replacing it.
    EXPECT_NEAR(q.Color.a, 0.8f * 0.875f, 1e-6f);
    EXPECT_FLOAT_EQ(q.Color.g, 0.5f);
}

TEST_F(ParticleSystemTest, RatesOverTimeAndDistanceCarryTheirFractionsAcrossFrames)
{
    ParticleSystem& trail = MakeEmitter("Trail");
    trail.SetEmissionEnabled(true);
    trail.RateOverTime = 3.0f; // 0.375 per frame of 0.125
    // Eight frames of 0.375 add up to 3; dropping the fraction on each frame would emit nothing.
    Step(8, 0.125f);
    EXPECT_EQ(trail.ParticleCount(), 3u);

    trail.RateOverTime = 0.0f;
    trail.RateOverDistance = 4.0f;
    for (int i = 1; i <= 4; ++i)
    {
        // Each move of 0.25 units at 4 per unit earns one particle.
        trail.GetTransform().SetPosition({0.25f * static_cast<float>(i), 0.0f, 0.0f});
        Step(1, 0.125f);
    }
    EXPECT_EQ(trail.ParticleCount(), 3u + 4u);
}

TEST_F(ParticleSystemTest, WorldParticlesStayBehindAMovingEmitterAndLocalOnesComeAlong)
{
    ParticleSystem& world = MakeEmitter("World");
    ParticleSystem& local = MakeEmitter("Local");
    local.SimulationSpace = ParticleSimulationSpace::Local;
    for (ParticleSystem* p : {&world, &local})
    {
        p->StartSpeed = {0.0f, 0.0f};
        p->Emit(1);
        // Moving after the emission is what separates the two spaces; the zero speed leaves the
        // move as the sole cause of a new position.
        p->GetTransform().SetPosition({3.0f, 0.0f, 0.0f});
    }
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(world.Particles().front().Position.x, 0.0f);
    // Positions are reported in world space even for local particles, hence 3 and not 0.
    EXPECT_FLOAT_EQ(local.Particles().front().Position.x, 3.0f);
}

TEST_F(ParticleSystemTest, TheSameSceneSeedGivesTheSameParticles)
{
    auto run = [this](std::uint64_t seed)
    {
        ResetScene();
        // Seeding comes before the emitter exists, because the emitter takes its own seed from
        // this source.
        GetScene().GetRandom().Seed(seed);
        auto& p = Make("Chips").AddComponent<ParticleSystem>();
        p.Emission = false;
        p.StartSpeed = {1.0f, 3.0f};
        p.StartSize = {0.1f, 0.3f};
        p.ShapeRadius = 0.5f;
        p.ConeAngle = 60.0f;
        p.Emit(5);
        Step(3, 0.125f);
        std::vector<glm::vec4> out;
        for (const Particle& q : p.Particles())
            out.emplace_back(q.Position, q.Size);
        return out;
    };
    const auto first = run(7);
    EXPECT_EQ(first, run(7));
    EXPECT_NE(first, run(8));
    // The particles spread: no two share a position.
    EXPECT_NE(first[0], first[1]);
}

TEST_F(ParticleSystemTest, AnEmitterDoesNotShiftTheGamesRandomNumbersAsItRuns)
{
    GetScene().GetRandom().Seed(3);
    auto& p = Make("Smoke").AddComponent<ParticleSystem>();
    p.RateOverTime = 100.0f;
    RandomSource reference(3);
    reference.NextU32(); // the emitter's one draw for its own seed
    Step(10, 0.125f);
    // Without live particles the comparison below would prove nothing.
    EXPECT_GT(p.ParticleCount(), 0u);
    EXPECT_EQ(GetScene().GetRandom().NextU32(), reference.NextU32());
}

} // namespace
