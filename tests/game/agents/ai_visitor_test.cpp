/*
 * Plays visitors through a loaded scene and checks where they walk, which clip they show and which
 * facility counts them. A test loads a queue, mostly with houses or a table, and takes visitor
 * pointers from the line. It then sets them off by a direct walk order, goods given to a house, an
 * upgrade event or a house being switched off, and steps frames until the outcome shows. When the
 * line is read matters: goods send visitors out of it, so a list taken earlier follows those who
 * left, and one taken later holds those still waiting.
 */
#include "game/core/facility_upgrades.h"
#include "visitor_scene.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace
{
using game::AIVisitor;
using game::Facility;
using game::VisitorQueue;

class AIVisitorTest : public tidewood::test::VisitorScene
{
protected:
    VisitorQueue& TheQueue() { return Get<VisitorQueue>("/Queue"); }
    // Copies the pointers in queue order, the front visitor at index 0. The copy does not change
    // when the queue moves up, so an index keeps naming the same visitor.
    std::vector<AIVisitor*> Line()
    {
        return {TheQueue().VisitorQueueCollection.begin(), TheQueue().VisitorQueueCollection.end()};
    }
    // Distance on the ground plane, leaving out height: (0, 1, 0) to (3, 0, 4) gives 5.
    static float Flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }
    // Needs both signs of a return: listed among the Forest pool's disabled objects and no longer
    // active.
    bool InPool(AIVisitor& v)
    {
        const auto& back = ForestPool().DisabledList;
        return std::find(back.begin(), back.end(), &v.GetGameObject()) != back.end() && !Active(v);
    }
};

// One agent speed, with the clip that must play at it and the one that must not.
struct ClipCase
{
    float Speed;
    const char* Playing;
    const char* NotPlaying;
};

class ClipChoice : public AIVisitorTest, public ::testing::WithParamInterface<ClipCase>
{
};

TEST_P(ClipChoice, AVisitorWalkingFasterThanATenthOfAUnitASecondPlaysTheWalkClip)
{
    const ClipCase c = GetParam();
    Load(Queue("Queue", "Forest", 1, {0, 0, 0}));
    AIVisitor& visitor = *Line()[0];
    // At 0.125 the six frames of 0.25 s cover less than 0.19 of the 20 units, so the visitor is
    // still walking when its clip is checked.
    Agent(visitor).Speed = c.Speed;
    visitor.GoTo({0.0f, 0.0f, 20.0f}, false, nullptr, false, 0);

    Step(6, 0.25f);

    ASSERT_FLOAT_EQ(glm::length(Agent(visitor).Velocity()), c.Speed); // straight on at full speed
    EXPECT_TRUE(Clips(visitor).IsPlaying(c.Playing));
    EXPECT_FALSE(Clips(visitor).IsPlaying(c.NotPlaying));
}

// The two speeds pin the limit as strict: exactly 0.1 still idles and 0.125 walks. The name
// generator may compare floats with == because both sides are the same literal.
INSTANTIATE_TEST_SUITE_P(Speeds, ClipChoice,
                         ::testing::Values(ClipCase{0.1f, "idle", "walk"}, ClipCase{0.125f, "walk", "idle"}),
                         [](const ::testing::TestParamInfo<ClipCase>& p)
                         { return p.param.Speed == 0.1f ? "ExactlyATenth" : "AnEighth"; });

TEST_F(AIVisitorTest, EachVisitorStartsItsIdleClipAtADifferentRandomTime)
{
    // Seeded before the load, so the start times drawn while the visitors are set up repeat from
    // run to run.
    GetScene().GetRandom().Seed(11);
    Load(Queue("Queue", "Forest", 3, {0, 0, 0}));
    std::vector<float> times;
    for (AIVisitor* v : Line())
    {
        times.push_back(Clips(*v).StateTime("idle"));
        EXPECT_GE(times.back(), 0.0f);
        EXPECT_LE(times.back(), Clips(*v).ClipLength("idle"));
        EXPECT_TRUE(Clips(*v).IsPlaying("idle"));
    }
    // Sorting puts equal times side by side, so finding no equal neighbours means that no two
    // visitors share a start time.
    std::sort(times.begin(), times.end());
    EXPECT_EQ(std::adjacent_find(times.begin(), times.end()), times.end());
}

TEST_F(AIVisitorTest, TableVisitorsAreStoredInArrivalOrderAndSitOnTheAnchorTheyWereGiven)
{
    // Anchor 0 is far and anchor 1 near, so the second visitor sits down first.
    Load(Queue("Queue", "Forest", 2, {0, 0, 0}) + ", " + Table("Table", {8, 0, 0}, {{6, 0, 0}, {-2, 0, 0}}),
         2, 2);
    const std::vector<AIVisitor*> line = Line();
    Facility& table = Get<Facility>("/Table");

    // The table calls its visitors as soon as it stands.
    ASSERT_GT(StepUntil([&] { return table.CurrentVisitorCount == 1; }, 80), 0);
    EXPECT_EQ(table.TableVisitors[0], line[1]);
    ASSERT_GT(StepUntil([&] { return table.CurrentVisitorCount == 2; }, 80), 0);
    // The list follows arrival, so line[1] comes first, while the seats checked below follow the
    // place in the line: line[0] on anchor 0, line[1] on anchor 1.
    EXPECT_EQ(table.TableVisitors, (std::vector<AIVisitor*>{line[1], line[0]}));

    Step(8, 0.125f);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        AIVisitor& v = *line[static_cast<std::size_t>(i)];
        const platform::Transform& seat = *table.VisitorAnchors[static_cast<std::size_t>(i)];
        EXPECT_EQ(Position(v), seat.Position());
        // Both are unit quaternions, so a dot product near 1 means the same rotation.
        EXPECT_GT(glm::dot(v.GetTransform().Rotation(), seat.Rotation()), 0.99999f);
        EXPECT_TRUE(Agent(v).IsStopped());
        EXPECT_TRUE(Clips(v).IsPlaying("sit"));
        EXPECT_FALSE(Clips(v).IsPlaying("idle"));
        EXPECT_FALSE(v.TargetFacilitySet());
        // A seated visitor stays in the scene, unlike a house guest, who goes back to the pool on
        // entering.
        EXPECT_TRUE(Active(v));
    }
}

TEST_F(AIVisitorTest, RightAfterAnErrandStartsNothingArrivesWhileItsPathIsBeingSearched)
{
    // The house's door is the visitor's own place in the line.
    Load(Queue("Queue", "Forest", 1, {0, 0, 0}) + ", " + House("House", "HouseForest", {0, 0, 2}), 1);
    AIVisitor& visitor = *Line()[0];
    // The first errand has no facility and ends on the spot where the next one will end, so the
    // agent already counts as arrived when the house calls.
    visitor.GoTo(TheQueue().PlacePosition(0), false, nullptr, false, 0);
    ASSERT_GT(StepUntil([&] { return Agent(visitor).Arrived(); }, 16), 0);
    Facility& house = Get<Facility>("/House");

    house.ReceiveResource();
    ASSERT_TRUE(visitor.TargetFacilitySet());
    // The case exists only while the new path is pending; without this check the test could pass
    // without reaching it.
    ASSERT_TRUE(Agent(visitor).PathPending());
    Step(1, 0.125f);
    EXPECT_EQ(house.CurrentVisitorCount, 0);
    EXPECT_TRUE(Active(visitor));

    ASSERT_GT(StepUntil([&] { return house.CurrentVisitorCount == 1; }, 8), 0);
    EXPECT_TRUE(InPool(visitor)); // inside the house
}

TEST_F(AIVisitorTest, VisitorsOfAnUpgradedHouseWalkToTheExitAndOthersKeepTheirErrand)
{
    Load(Queue("Queue", "Forest", 4, {0, 0, 0}) + ", " + House("Old", "HouseForest", {-6, 0, 14}) + ", " +
             House("Other", "HouseForest", {6, 0, 14}),
         2);
    Step(1, 0.125f);
    // Taken before the goods arrive: the first house then calls line[0] and line[1], the second
    // line[2] and line[3].
    const std::vector<AIVisitor*> line = Line();
    Facility& old = Get<Facility>("/Old");
    Facility& other = Get<Facility>("/Other");
    old.ReceiveResource();
    other.ReceiveResource();
    Step(2, 0.125f);

    // The old house stays active, so the event alone turns its visitors away. No frame is stepped
    // before the checks, so they must change course during the raise itself.
    game::FacilityUpgrades::FacilityUpgraded.Raise(&old);

    for (AIVisitor* v : {line[0], line[1]})
    {
        EXPECT_FALSE(v->TargetFacilitySet());
        EXPECT_TRUE(v->ExitSet());
        EXPECT_LT(Flat(Agent(*v).Destination(), ForestExit), 1e-3f);
    }
    for (AIVisitor* v : {line[2], line[3]})
    {
        EXPECT_TRUE(v->TargetFacilitySet());
        EXPECT_FALSE(v->ExitSet());
    }
    ASSERT_GT(StepUntil([&] { return InPool(*line[0]) && InPool(*line[1]); }, 160), 0);
    EXPECT_EQ(old.CurrentVisitorCount, 0);
    ASSERT_GT(StepUntil([&] { return other.CurrentVisitorCount == 2; }, 160), 0);
}

TEST_F(AIVisitorTest, AVisitorWhoseHouseWentBackToItsPoolOnTheWayLeavesWithoutBeingCounted)
{
    Load(Queue("Queue", "Forest", 1, {0, 0, 0}) + ", " + House("House", "HouseForest", {0, 0, 10}), 1);
    Step(1, 0.125f);
    AIVisitor& visitor = *Line()[0];
    Facility& house = Get<Facility>("/House");
    house.ReceiveResource();
    Step(2, 0.125f);

    // No upgrade event is raised here; the visitor has to give up on its own in the frames that
    // follow.
    house.GetGameObject().SetActive(false);
    ASSERT_GT(StepUntil([&] { return visitor.ExitSet(); }, 80), 0);
    EXPECT_FALSE(visitor.TargetFacilitySet());
    EXPECT_LT(Flat(Agent(visitor).Destination(), ForestExit), 1e-3f);
    ASSERT_GT(StepUntil([&] { return InPool(visitor); }, 160), 0);
    EXPECT_EQ(house.CurrentVisitorCount, 0);
}

TEST_F(AIVisitorTest, AVisitorThatReachesItsPlaceInTheLineStaysThereAndCountsNowhere)
{
    Load(Queue("Queue", "Forest", 3, {0, 0, 0}) + ", " + House("House", "HouseForest", {0, 0, 14}), 1);
    Step(1, 0.25f);
    Facility& house = Get<Facility>("/House");
    house.ReceiveResource();
    Step(5, 0.25f); // the newcomer comes and everyone moves up a place
    // Read after the guest has left, so it holds the two who moved up and the newcomer, and index
    // i stands at place i.
    const std::vector<AIVisitor*> line = Line();
    ASSERT_EQ(line.size(), 3u);

    ASSERT_GT(StepUntil(
                  [&] {
                      return std::all_of(line.begin(), line.end(),
                                         [](AIVisitor* v) { return Agent(*v).Arrived(); });
                  },
                  64, 0.25f),
              0);
    // Two more seconds after everyone has arrived, so that a wrong count or departure would have
    // time to show.
    Step(8, 0.25f);

    EXPECT_EQ(house.CurrentVisitorCount, 1); // only the guest that went in
    for (int place = 0; place < 3; ++place)
    {
        SCOPED_TRACE(place);
        AIVisitor& v = *line[static_cast<std::size_t>(place)];
        EXPECT_TRUE(Active(v));
        EXPECT_FALSE(v.TargetFacilitySet());
        EXPECT_FALSE(v.ExitSet());
        // An agent may stop short of its goal, so the allowed gap is its stopping distance plus
        // the arrival tolerance, which is given in agent radii.
        EXPECT_LE(Flat(Position(v), TheQueue().PlacePosition(place)),
                  Agent(v).StoppingDistance +
                      platform::NavMeshAgent::ArrivalToleranceRadii * Agent(v).Radius);
        EXPECT_TRUE(Clips(v).IsPlaying("idle"));
    }
}

} // namespace
