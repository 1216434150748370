/*
 * Exercises navigation agents from request to arrival in a small simulated world. A test sets a
 * destination, steps the scene by a fixed time and reads back the path state, velocity and
 * transform. A request stays pending until the next step, so the checks made before and after
 * stepping look at different stages of the same errand. Further tests interrupt the errand by
 * stopping, warping, moving or deactivating the agent, and one compares two runs exactly.
 */
#include "nav_test_scene.h"
#include "platform/math/conventions.h"
#include "support/dumped_state.h"

#include <cmath>
#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using platform::GameObject;
using platform::LogType;
using platform::NavMeshAgent;

// Ground 20 x 20 with a 4 x 4 box in the middle; walkers start west of it and go east.
class NavMeshAgentTest : public tidewood::test::NavFixture
{
protected:
    NavMeshAgentTest()
    {
        MakeGround();
        // The box is centred on the origin and covers -2 to 2 in x and z, the square that
        // InsideBox tests.
        MakeBox("Box", {0.0f, 0.0f, 0.0f}, {4.0f, 2.0f, 4.0f});
    }

    // The margin widens the square on all four sides, so a positive value tests for clearance and
    // not just for contact.
    static bool InsideBox(glm::vec3 p, float margin)
    {
        return std::abs(p.x) < 2.0f + margin && std::abs(p.z) < 2.0f + margin;
    }

    static float Flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

    // The straight line from here to East runs through the middle of the box, so an agent has to
    // find a way round.
    static constexpr glm::vec3 West{-6.0f, 0.0f, 0.0f};
    static constexpr glm::vec3 East{6.0f, 0.0f, 0.0f};
};

TEST_F(NavMeshAgentTest, AnAgentWalksAroundABoxToTheFarSideAndArrives)
{
    NavMeshAgent& agent = MakeAgent("Walker", West);
    ASSERT_TRUE(agent.SetDestination(East));

    bool enteredBox = false;
    const int frames = StepUntil(
        [&]
        {
            // The |= keeps a single bad frame on record to the end of the walk. Using 0.8 of the
            // radius leaves some slack for cutting close at the corners.
            enteredBox |= InsideBox(agent.GetTransform().Position(), agent.Radius * 0.8f);
            return agent.Arrived();
        },
        120, 0.125f);

    ASSERT_GT(frames, 0) << "did not arrive within 15 s";
    EXPECT_FALSE(enteredBox);
    const glm::vec3 end = agent.GetTransform().Position();
    // Arrival is judged within a number of radii of the goal, so the bound is taken from the same
    // constant, with a millimetre for rounding.
    EXPECT_LE(Flat(end, East), NavMeshAgent::ArrivalToleranceRadii * agent.Radius + 1e-3f);
    EXPECT_NEAR(end.y, 0.0f, 1e-3f);
    EXPECT_LE(agent.RemainingDistance(), NavMeshAgent::ArrivalToleranceRadii * agent.Radius);
    // The way round is longer than the straight 12 m: at 3.5 m/s it takes more than 3.4 s.
    EXPECT_GT(static_cast<float>(frames) * 0.125f, 12.0f / agent.Speed);
    EXPECT_TRUE(Logs.Contains("baked in"));
}

TEST_F(NavMeshAgentTest, TheDumpShowsAnAgentsErrandUntilItArrives)
{
    NavMeshAgent& agent = MakeAgent("Walker", West);
    // Each call dumps the scene afresh. The value kept in s below is a snapshot and has to be
    // taken again after stepping.
    auto state = [&] { return tidewood::test::DumpedState(GetScene(), "/Walker", "NavMeshAgent"); };
    EXPECT_FALSE(state()["HasDestination"].get<bool>());
    ASSERT_TRUE(agent.SetDestination(East));
    Step(1, 0.125f);
    nlohmann::json s = state();
    EXPECT_TRUE(s["HasDestination"].get<bool>());
    // Indices 0 and 2 are x and z; the height is left out of the comparison.
    EXPECT_NEAR(s["Destination"][0].get<float>(), East.x, 1e-3f);
    EXPECT_NEAR(s["Destination"][2].get<float>(), East.z, 1e-3f);
    EXPECT_FALSE(s["AtGoal"].get<bool>());
    ASSERT_GT(StepUntil([&] { return agent.Arrived(); }, 120, 0.125f), 0);
    Step(1, 0.125f);
    s = state();
    EXPECT_TRUE(s["PathFound"].get<bool>());
    EXPECT_TRUE(s["AtGoal"].get<bool>());
}

TEST_F(NavMeshAgentTest, AnAgentTurnsTowardItsVelocityAtItsAngularSpeed)
{
    // It starts facing north (+Z) and sets off east: 15 degrees of turn per eighth of a second.
    NavMeshAgent& agent = MakeAgent("Walker", {-6.0f, 0.0f, -6.0f});
    agent.AngularSpeed = 120.0f;
    ASSERT_TRUE(agent.SetDestination({6.0f, 0.0f, -6.0f}));
    const glm::quat start = agent.GetTransform().Rotation();

    // One step turns 120 * 0.125 = 15 degrees, far short of the quarter turn to east, so the limit
    // on turning speed is what gets measured.
    Step(1, 0.125f);
    EXPECT_NEAR(platform::QuatAngle(start, agent.GetTransform().Rotation()), 15.0f, 0.01f);
    // Five more steps make 6 * 15 = 90 degrees, exactly the quarter turn from +Z to +X.
    Step(5, 0.125f);
    const glm::vec3 forward = agent.GetTransform().Forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-3f);
    // The agent turns about the vertical only, so its forward direction stays level.
    EXPECT_NEAR(forward.y, 0.0f, 1e-6f);
}

struct SnapCase
{
    // Also used as the suffix of the generated test name, so it must be unique and made of
    // letters, digits or underscores.
    const char* Name;
    glm::vec3 Target;
    bool Accepted;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SnapCase; failures then show the name instead of raw bytes.
void PrintTo(const SnapCase& c, std::ostream* os)
{
    *os << c.Name;
}

// The fixture already brings in the test base class, so only the parameter interface is added
// here.
class NavMeshAgentSnapTest : public NavMeshAgentTest, public ::testing::WithParamInterface<SnapCase>
{
};

TEST_P(NavMeshAgentSnapTest, ATargetOffTheMeshSnapsToTheNearestPointOrIsRefusedWithAWarning)
{
    const SnapCase& c = GetParam();
    NavMeshAgent& agent = MakeAgent("Walker", West);
    const bool accepted = agent.SetDestination(c.Target);

    EXPECT_EQ(accepted, c.Accepted);
    if (!c.Accepted)
    {
        // A refused request must leave nothing behind: neither a pending path nor a finished one.
        EXPECT_FALSE(agent.PathPending());
        EXPECT_FALSE(agent.HasPath());
        const auto entries = Logs.Entries();
        ASSERT_EQ(entries.size(), 2u); // the bake, then the refusal
        const auto& warning = entries.back();
        EXPECT_EQ(warning.Type, LogType::Warning);
        EXPECT_NE(warning.Message.find("/Walker"), std::string::npos) << warning.Message;
        // The warning has to quote the requested target, so that the log shows which call was
        // refused.
        EXPECT_NE(warning.Message.find("(40.00, 0.00, 40.00)"), std::string::npos) << warning.Message;
        return;
    }
    // The nearest walkable point: outside the box by the agent radius, on the ground.
    const glm::vec3 snapped = agent.Destination();
    // With a margin of 0.2, the snapped point needs |x| or |z| of at least 2.2.
    EXPECT_FALSE(InsideBox(snapped, 0.5f - 0.3f)) << snapped.x << ", " << snapped.z;
    // The largest shift is for the target at x = 12: 2 m back to the ground's edge at 10, plus the
    // clearance kept there. The 3 m of height in another case do not count, as Flat ignores them.
    EXPECT_LE(Flat(snapped, c.Target), 3.2f);
    EXPECT_NEAR(snapped.y, 0.0f, 1e-3f);
    ASSERT_GT(StepUntil([&] { return agent.Arrived(); }, 120), 0);
    EXPECT_LE(Flat(agent.GetTransform().Position(), snapped), 0.2f);
}

// The point inside the box is 0.6 from the +Z face and 1.7 or more from the others, so its nearest
// way out is unambiguous. The refused target lies 30 m beyond the ground on both axes.
INSTANTIATE_TEST_SUITE_P(Targets, NavMeshAgentSnapTest,
                         ::testing::Values(SnapCase{"InsideTheBox", {0.3f, 0.0f, 1.4f}, true},
                                           SnapCase{"AboveTheGround", {-7.0f, 3.0f, 5.0f}, true},
                                           SnapCase{"PastTheGroundsEdge", {12.0f, 0.0f, 0.0f}, true},
                                           SnapCase{"FarFromAnyMesh", {40.0f, 0.0f, 40.0f}, false}),
                         [](const ::testing::TestParamInfo<SnapCase>& p)
                         { return std::string(p.param.Name); });

TEST_F(NavMeshAgentTest, PathPendingHoldsFromTheRequestUntilTheCrowdHasThePath)
{
    NavMeshAgent& agent = MakeAgent("Walker", West);
    // A short first errand leaves the agent with a finished path, the state that could be mistaken
    // for arrival at the next goal.
    ASSERT_TRUE(agent.SetDestination({-6.0f, 0.0f, 4.0f}));
    ASSERT_GT(StepUntil([&] { return agent.Arrived(); }, 60), 0);

    // The old path is finished, but a new request is not an arrival.
    ASSERT_TRUE(agent.SetDestination(East));
    EXPECT_TRUE(agent.PathPending());
    EXPECT_FALSE(agent.HasPath());
    EXPECT_FALSE(agent.Arrived());
    // Until the path is known the distance is infinite, so a caller that compares it with a
    // threshold does not see an arrival.
    EXPECT_EQ(agent.RemainingDistance(), platform::Infinity);

    Step(1);
    EXPECT_FALSE(agent.PathPending());
    EXPECT_TRUE(agent.HasPath());
    EXPECT_FALSE(agent.Arrived());
    // The straight line from (-6, 4) to (6, 0) is about 12.6 m, so a real path cannot be shorter
    // than 12; the upper bound rules out a wild detour.
    EXPECT_GT(agent.RemainingDistance(), 12.0f);
    EXPECT_LT(agent.RemainingDistance(), 20.0f);
}

TEST_F(NavMeshAgentTest, StoppingBringsTheAgentToRestAndResumingWalksOn)
{
    NavMeshAgent& agent = MakeAgent("Walker", West);
    ASSERT_TRUE(agent.SetDestination(East));
    Step(8); // a second: up to speed
    ASSERT_GT(glm::length(agent.Velocity()), 3.0f);

    agent.SetIsStopped(true);
    EXPECT_TRUE(agent.IsStopped());
    Step(8); // 3.5 m/s at 8 m/s^2 takes under half a second to shed
    // Exactly zero, not merely slow: leftover velocity would let the agent creep during the steps
    // that follow.
    EXPECT_EQ(glm::length(agent.Velocity()), 0.0f);
    EXPECT_EQ(glm::length(agent.DesiredVelocity()), 0.0f);
    const glm::vec3 rest = agent.GetTransform().Position();
    Step(8);
    EXPECT_EQ(agent.GetTransform().Position(), rest);
    // Stopping pauses the errand without dropping it: the path and the remaining distance stay
    // readable, and the agent does not count as arrived.
    EXPECT_TRUE(agent.HasPath());
    EXPECT_FALSE(agent.Arrived());
    EXPECT_GT(agent.RemainingDistance(), 5.0f);

    agent.SetIsStopped(false);
    // Resuming asks for the path again, so it is pending once more until the next step. The
    // destination need not be set a second time.
    EXPECT_TRUE(agent.PathPending());
    ASSERT_GT(StepUntil([&] { return agent.Arrived(); }, 120), 0);
    EXPECT_LE(Flat(agent.GetTransform().Position(), East), 0.15f);
}

TEST_F(NavMeshAgentTest, WarpPlacesTheAgentAtOnceAndItWalksOnFromThere)
{
    NavMeshAgent& agent = MakeAgent("Walker", West);
    ASSERT_TRUE(agent.SetDestination(East));
    Step(4);

    const glm::vec3 warpPoint{5.0f, 0.0f, -6.0f};
    ASSERT_TRUE(agent.Warp(warpPoint));
    // Read before any step, so the warp itself must have moved the transform.
    EXPECT_LE(Flat(agent.GetTransform().Position(), warpPoint), 1e-4f);
    // No new destination is given: the errand to East has to survive the warp and continue from
    // the new place.
    const int frames = StepUntil([&] { return agent.Arrived(); }, 60);
    ASSERT_GT(frames, 0);
    // From (5, -6) it is a 6 m walk: well under the 12 m round the box from the start.
    EXPECT_LT(static_cast<float>(frames) * DefaultDt, 3.0f);

    EXPECT_FALSE(agent.Warp({40.0f, 0.0f, 40.0f}));
    EXPECT_TRUE(Logs.Contains("warp point (40.00, 0.00, 40.00)"));
}

TEST_F(NavMeshAgentTest, AnObjectMovedByTheGameStaysWhereItWasPutWhileTheAgentIsStopped)
{
    // A guest sat on a chair beside the box: the seat is inside the box's clearance, off the mesh.
    NavMeshAgent& agent = MakeAgent("Guest", West);
    ASSERT_TRUE(agent.SetDestination({-3.0f, 0.0f, 0.0f}));
    ASSERT_GT(StepUntil([&] { return agent.Arrived(); }, 60), 0);
    // The agent is stopped before its object is moved, so that it does not steer the object while
    // the game holds it in the seat.
    agent.SetIsStopped(true);
    const glm::vec3 seat{-2.2f, 0.4f, 0.0f};
    agent.GetTransform().SetPosition(seat);
    // The passer's route along x = -3 runs 0.8 m from the seat, giving the crowd a reason to shift
    // the seated guest.
    MakeAgent("Passer", {-3.0f, 0.0f, -6.0f}).SetDestination({-3.0f, 0.0f, 6.0f});

    // 40 steps are five seconds, enough for the passer to cover its 12 m at 3.5 m/s.
    Step(40);
    EXPECT_EQ(agent.GetTransform().Position(), seat);

    // The agent now starts from a raised spot off the mesh and has to get back onto it before it
    // can walk away.
    agent.SetIsStopped(false);
    ASSERT_TRUE(agent.SetDestination(West));
    ASSERT_GT(StepUntil([&] { return agent.Arrived(); }, 60), 0);
    EXPECT_LE(Flat(agent.GetTransform().Position(), West), 0.15f);
}

TEST_F(NavMeshAgentTest, AnAgentReachesASeatBesideGuestsAlreadySeated)
{
    // Seats round a table 1.1 m from its middle, west of the box: the first two are taken.
    const glm::vec3 table{-6.0f, 0.0f, 5.0f};
    const glm::vec3 seats[] = {table + glm::vec3(-1.1f, 0.0f, 0.0f), table + glm::vec3(0.0f, 0.0f, 1.1f),
                               table + glm::vec3(1.1f, 0.0f, 0.0f)};
    // The guests walk in one after the other, each stopped on arrival, so the second already finds
    // an occupied seat beside the table.
    for (int i = 0; i < 2; ++i)
    {
        NavMeshAgent& seated =
            MakeAgent("Seated" + std::to_string(i), seats[i] + glm::vec3(0.0f, 0.0f, -2.0f));
        ASSERT_TRUE(seated.SetDestination(seats[i]));
        ASSERT_GT(StepUntil([&] { return seated.Arrived(); }, 60), 0) << "seat " << i;
        seated.SetIsStopped(true);
    }
    // The start shares x = -4.9 with the free seat, a straight 6 m walk that ends about 1.56 m
    // from the nearer seated guest.
    NavMeshAgent& last = MakeAgent("Last", {-4.9f, 0.0f, -1.0f});
    ASSERT_TRUE(last.SetDestination(seats[2]));
    ASSERT_GT(StepUntil([&] { return last.Arrived(); }, 80), 0)
        << "held off the seat, " << last.RemainingDistance() << " m short";
    EXPECT_LE(Flat(last.GetTransform().Position(), seats[2]), 0.15f);
}

TEST_F(NavMeshAgentTest, StoppingDistanceEndsTheWalkShortOfTheGoal)
{
    NavMeshAgent& agent = MakeAgent("Walker", {-6.0f, 0.0f, -6.0f});
    agent.StoppingDistance = 2.0f;
    const glm::vec3 goal{6.0f, 0.0f, -6.0f};
    ASSERT_TRUE(agent.SetDestination(goal));
    ASSERT_GT(StepUntil([&] { return agent.Arrived(); }, 60), 0);
    // Arrival is reported while the agent may still be moving; one more second lets it come to
    // rest before its position is measured.
    Step(8);
    EXPECT_TRUE(agent.Arrived());
    EXPECT_EQ(glm::length(agent.Velocity()), 0.0f);
    const float left = Flat(agent.GetTransform().Position(), goal);
    // Braking from 3.5 m/s at 8 m/s^2 takes 3.5 * 3.5 / 16, about 0.77 m. An agent that brakes at
    // the 2 m mark therefore rests about 1.2 m from the goal, between these two bounds.
    EXPECT_GT(left, 1.0f);
    EXPECT_LT(left, 2.0f);
}

TEST_F(NavMeshAgentTest, WithoutAutoBrakingTheAgentKeepsItsSpeedToTheGoal)
{
    auto framesToArrive = [&](bool autoBraking, float z)
    {
        // The two runs use lanes at z = -6 and z = 6, both clear of the box, so braking is the
        // only difference that matters.
        NavMeshAgent& agent = MakeAgent(autoBraking ? "Braking" : "Running", {-6.0f, 0.0f, z});
        agent.AutoBraking = autoBraking;
        EXPECT_TRUE(agent.SetDestination({6.0f, 0.0f, z}));
        int frames = StepUntil([&] { return agent.Arrived(); }, 400, 1.0f / 64.0f);
        Step(64, 1.0f / 64.0f);
        EXPECT_TRUE(agent.Arrived());
        EXPECT_EQ(glm::length(agent.Velocity()), 0.0f);
        // At full speed it halts within one frame's travel plus what it sheds at its acceleration.
        const float stopSpan = agent.Speed / 64.0f + agent.Speed * agent.Speed / (2.0f * agent.Acceleration);
        EXPECT_LE(Flat(agent.GetTransform().Position(), {6.0f, 0.0f, z}), stopSpan);
        // The first agent is taken out so that it cannot influence the second run in the same
        // scene.
        agent.GetGameObject().SetActive(false);
        return frames;
    };
    const int braking = framesToArrive(true, -6.0f);
    const int running = framesToArrive(false, 6.0f);
    ASSERT_GT(braking, 0);
    ASSERT_GT(running, 0);
    // Without slowing down before the goal, the same 12 m have to take fewer frames.
    EXPECT_LT(running, braking);
}

TEST_F(NavMeshAgentTest, DeactivatingAndReactivatingAnAgentTwoHundredTimesLeavesTheCrowdWithFreeSlots)
{
    // The scene is rebuilt with its own ground settings, so the agents must be created after this
    // point.
    ResetScene();
    MakeGround(20.0f, 2);
    NavMeshAgent& pooled = MakeAgent("Pooled", West);
    NavMeshAgent& other = MakeAgent("Other", {-6.0f, 0.0f, 6.0f});
    ASSERT_TRUE(other.SetDestination({6.0f, 0.0f, 6.0f}));
    for (int i = 0; i < 200; ++i)
    {
        pooled.GetGameObject().SetActive(false);
        // Deactivation has to take the agent off the mesh at once, before the next step;
        // reactivation below has to put it back just as promptly.
        EXPECT_FALSE(pooled.IsOnNavMesh());
        Step(1, 1.0f / 64.0f);
        pooled.GetGameObject().SetActive(true);
        ASSERT_TRUE(pooled.IsOnNavMesh()) << "cycle " << i;
        EXPECT_FALSE(pooled.HasPath()); // back from the pool without an errand
        ASSERT_TRUE(pooled.SetDestination(East)) << "cycle " << i;
        Step(1, 1.0f / 64.0f);
        // A slot that was not given back would show up here as a wrong count, or above as an agent
        // that fails to rejoin the mesh.
        ASSERT_EQ(Navigation().ActiveAgentCount(), 2);
    }
    for (const auto& e : Logs.Entries())
        EXPECT_NE(e.Type, LogType::Error) << e.Message;
    // After all the cycles the pooled agent still has to complete a real walk, not merely hold a
    // slot.
    ASSERT_GT(StepUntil([&] { return pooled.Arrived(); }, 200), 0);
}

TEST_F(NavMeshAgentTest, TwoRunsWithTheSameInputsEndAtIdenticalPositions)
{
    // Each run starts from an empty scene and builds the same objects in the same order. Positions
    // are returned by value, since the next run resets the scene that holds the agents.
    auto run = [&]
    {
        ResetScene();
        MakeGround();
        MakeBox("Box", {0.0f, 0.0f, 0.0f}, {4.0f, 2.0f, 4.0f});
        // The wall covers z from 3 to 9, leaving a 1 m gap to the box, so routes between the two
        // sides get crowded.
        MakeBox("Wall", {0.0f, 0.0f, 6.0f}, {1.0f, 2.0f, 6.0f});
        std::vector<NavMeshAgent*> agents;
        for (int i = 0; i < 8; ++i)
        {
            const float z = -7.0f + 2.0f * static_cast<float>(i);
            // Even agents start at x = -7 and odd ones at 7, and each goal is the start mirrored
            // through the origin: agent 0 goes from (-7, -7) to (7, 7). Their paths cross, which
            // brings avoidance into play.
            agents.push_back(&MakeAgent(fmt::format("A{}", i), {i % 2 ? 7.0f : -7.0f, 0.0f, z}));
            EXPECT_TRUE(agents.back()->SetDestination({i % 2 ? -7.0f : 7.0f, 0.0f, -z}));
        }
        Step(48, 0.125f);
        std::vector<glm::vec3> out;
        for (NavMeshAgent* a : agents)
            out.push_back(a->GetTransform().Position());
        return out;
    };
    const std::vector<glm::vec3> first = run();
    const std::vector<glm::vec3> second = run();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
    {
        // Exact equality is intended: a tolerance would hide small differences that grow as agents
        // react to each other.
        EXPECT_EQ(first[i], second[i]) << "agent " << i;
        // The start position is worked out again from the index. Without this check, two runs in
        // which nobody moved would pass as identical.
        EXPECT_GT(Flat(first[i], {i % 2 ? 7.0f : -7.0f, 0.0f, -7.0f + 2.0f * static_cast<float>(i)}), 5.0f)
            << "agent " << i << " hardly moved";
    }
}

} // namespace
