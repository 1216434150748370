/*
 * Runs a player-like body among walking agents in a small simulated scene and checks that they
 * make room without overlapping. A character mover is driven by hand while the walkers are steered
 * by the navigation crowd, and the crowd body on the player's object is what makes the two aware
 * of each other. Most checks follow the smallest centre-to-centre distance over a run, so a brief
 * overlap in the middle counts as much as one at the end.
 */
#include "nav_test_scene.h"
#include "platform/nav/crowd_body.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/character_mover.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace
{
using platform::NavMeshAgent;

// A player-like body on an open 20 x 20 ground: a character mover of radius 0.4 that keeps 0.08
// from solids, and a crowd body of 0.6; walkers carry a solid capsule of 0.3 inside their 0.35.
class CrowdBodyTest : public tidewood::test::NavFixture
{
protected:
    static constexpr float Dt = 1.0f / 30.0f;
    static constexpr float Speed = 5.0f;
    // Compared with distances between centres: below this sum the two solid shapes overlap.
    static constexpr float Apart = 0.4f + 0.3f; ///< the mover's radius and a walker's capsule

    // The ground comes first so that every test can place agents on it straight away.
    CrowdBodyTest() { MakeGround(); }

    platform::CharacterMover& MakePlayer(glm::vec3 at)
    {
        auto& go = Make("Player");
        go.GetTransform().SetPosition(at);
        auto& mover = go.AddComponent<platform::CharacterMover>();
        mover.Radius = 0.4f;
        mover.Height = 1.8f;
        mover.Center = {0.0f, 0.9f, 0.0f};
        mover.SkinWidth = 0.08f;
        // The crowd body is wider than the mover's own 0.4, so walkers can start to give way
        // before the solid shapes meet.
        go.AddComponent<platform::CrowdBody>().Radius = 0.6f;
        return mover;
    }

    NavMeshAgent& MakeWalker(const std::string& name, glm::vec3 at)
    {
        NavMeshAgent& agent = MakeAgent(name, at);
        agent.Radius = 0.35f;
        agent.Speed = 2.6f;
        agent.Acceleration = 10.0f;
        agent.StoppingDistance = 0.1f;
        auto& capsule = agent.GetGameObject().AddComponent<platform::CapsuleCollider>();
        capsule.Radius = 0.3f;
        capsule.Height = 1.6f;
        capsule.Center = {0.0f, 0.8f, 0.0f};
        return agent;
    }

    // Height is dropped, so the result can be compared with sums of radii on the ground plane.
    static float Flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

    float Closest(const platform::CharacterMover& mover, const std::vector<NavMeshAgent*>& walkers) const
    {
        // Starting at infinity lets the first walker set the minimum; an empty list gives infinity
        // back.
        float closest = std::numeric_limits<float>::infinity();
        for (const NavMeshAgent* w : walkers)
            closest = std::min(closest, Flat(mover.GetTransform().Position(), w->GetTransform().Position()));
        return closest;
    }
};

TEST_F(CrowdBodyTest, ABodyPushesStraightThroughAStandingLineWithoutEverStandingInsideAWalker)
{
    // Five walkers shoulder to shoulder across the body's way, each at rest on its own spot.
    std::vector<NavMeshAgent*> line;
    // The spots run from -1.6 to 1.6 in steps of 0.8. Between two capsules of radius 0.3 that
    // leaves 0.2, far too little for a mover 0.8 wide, so it gets through only if walkers move.
    for (int i = 0; i < 5; ++i)
    {
        const glm::vec3 spot{-1.6f + 0.8f * static_cast<float>(i), 0.0f, 0.0f};
        // Each walker starts 2 m away and walks in, so it stands there as an agent that has
        // arrived and not as one without an errand.
        NavMeshAgent& w = MakeWalker("Queued" + std::to_string(i), spot + glm::vec3(0.0f, 0.0f, 2.0f));
        ASSERT_TRUE(w.SetDestination(spot));
        line.push_back(&w);
    }
    // Four seconds are allowed. This is an assertion because pushing through a line that has not
    // formed would prove nothing.
    ASSERT_GT(
        StepUntil([&] { return std::all_of(line.begin(), line.end(), [](auto* w) { return w->Arrived(); }); },
                  120, Dt),
        0);

    platform::CharacterMover& mover = MakePlayer({0.0f, 0.0f, -5.0f});
    Step(1, Dt);
    float closest = std::numeric_limits<float>::infinity();
    int frames = 0;
    // The frame cap ends the loop after five seconds if the body gets stuck.
    for (; frames < 150 && mover.GetTransform().Position().z < 5.0f; ++frames)
    {
        // The mover advances about 0.167 m and then the scene is stepped, so the distance taken
        // afterwards reflects both the push and the walkers' response.
        mover.Move({0.0f, 0.0f, Speed * Dt});
        Step(1, Dt);
        closest = std::min(closest, Closest(mover, line));
    }
    // Ten metres at 5 m/s is 60 frames; shouldering through costs a little, never a stop.
    EXPECT_LT(frames, 90) << "held up at z = " << mover.GetTransform().Position().z;
    EXPECT_GE(closest, Apart - 1e-3f) << "the body stood inside a walker";
    // The line ends at x = 1.6 on either side, so a body that went round it would stray much
    // further than this.
    EXPECT_LT(std::abs(mover.GetTransform().Position().x), 0.3f) << "pushed through, not around";
    for (NavMeshAgent* w : line)
    {
        glm::vec3 onMesh;
        EXPECT_TRUE(w->IsOnNavMesh()) << w->GetGameObject().Path();
        ASSERT_TRUE(Navigation().TrySamplePosition(w->GetTransform().Position(), 0.05f, onMesh))
            << w->GetGameObject().Path() << " was pushed off the walkable ground";
    }
    // The walkers stepped aside: at least the one in the middle is off its spot.
    EXPECT_GT(Flat(line[2]->GetTransform().Position(), {0.0f, 0.0f, 0.0f}), 0.5f);
}

TEST_F(CrowdBodyTest, WalkersStepAroundABodyStandingOnTheirWayAndStillArriveAtTheirSeats)
{
    platform::CharacterMover& mover = MakePlayer({0.0f, 0.0f, 0.0f});
    Step(1, Dt);
    std::vector<NavMeshAgent*> walkers;
    // The seats lie behind the body. The first walker's straight line runs through its centre,
    // while the outer two pass at 0.8, just over the 0.7 of Apart.
    const glm::vec3 seats[] = {{0.0f, 0.0f, 4.0f}, {-0.8f, 0.0f, 4.0f}, {0.8f, 0.0f, 4.0f}};
    for (int i = 0; i < 3; ++i)
    {
        NavMeshAgent& w = MakeWalker("Guest" + std::to_string(i), {seats[i].x, 0.0f, -4.0f - 1.0f * i});
        ASSERT_TRUE(w.SetDestination(seats[i]));
        walkers.push_back(&w);
    }
    float closest = std::numeric_limits<float>::infinity();
    const int frames = StepUntil(
        [&]
        {
            // The distance is sampled inside the condition, so the run is measured while it
            // happens and not just at its end.
            closest = std::min(closest, Closest(mover, walkers));
            return std::all_of(walkers.begin(), walkers.end(), [](auto* w) { return w->Arrived(); });
        },
        300, Dt);
    ASSERT_GT(frames, 0) << "a guest never reached its seat";
    EXPECT_GE(closest, Apart - 1e-3f) << "a guest walked into the body";
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(Flat(walkers[i]->GetTransform().Position(), seats[i]), 0.25f) << "seat " << i;
}

TEST_F(CrowdBodyTest, OnlyAnEnabledBodyPushesAndItNeverPushesASeatedGuest)
{
    platform::CharacterMover& mover = MakePlayer({0.0f, 0.0f, 0.0f});
    auto& body = *mover.GetGameObject().GetComponent<platform::CrowdBody>();
    // The walker stands 0.5 away, closer than the 0.75 expected later, so any push from the
    // disabled body would show.
    body.SetEnabled(false);
    NavMeshAgent& walker = MakeWalker("Walker", {0.5f, 0.0f, 0.0f});
    NavMeshAgent& seated = MakeWalker("Seated", {-0.5f, 0.0f, 0.0f});
    seated.SetIsStopped(true);
    Step(4, Dt);
    EXPECT_LT(Flat(walker.GetTransform().Position(), {0.5f, 0.0f, 0.0f}), 0.05f) << "pushed while disabled";

    body.SetEnabled(true);
    Step(4, Dt);
    // Standing, the body keeps its resting room of 0.4 plus the walker's 0.35.
    EXPECT_NEAR(Flat(walker.GetTransform().Position(), mover.GetTransform().Position()), 0.75f, 0.05f);
    // Both agents stood 0.5 from the body, so being stopped is what sets this one apart. The
    // comparison is exact: not even a small nudge is accepted.
    EXPECT_EQ(seated.GetTransform().Position(), glm::vec3(-0.5f, 0.0f, 0.0f)) << "a seated guest stays put";
}

} // namespace
