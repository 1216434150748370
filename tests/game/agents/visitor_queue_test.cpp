/*
 * Tests the line as a whole: its starting places, who is handed out, and how the gaps are filled
 * again. ReceiveResource stocks a facility, which takes visitors from the front at once and raises
 * OwedVisitors by as many. Newcomers then come from the zone's pool one at a time as frames pass,
 * and each arrival moves the line up. So hand-outs are checked right after the call, while refills
 * need steps. The expected frame numbers follow from a timer that must pass one second.
 */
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

class VisitorQueueTest : public tidewood::test::VisitorScene
{
protected:
    VisitorQueue& TheQueue() { return Get<VisitorQueue>("/Queue"); }
    // Returns a copy, front first, so a test can compare the line before and after a hand-out.
    std::vector<AIVisitor*> Line()
    {
        return {TheQueue().VisitorQueueCollection.begin(), TheQueue().VisitorQueueCollection.end()};
    }

    static float Flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }
    /// The agent heads for `point` (its destination is `point` snapped onto the ground).
    static bool HeadsFor(AIVisitor& v, glm::vec3 point)
    {
        // Compares on the ground plane only, since snapping may change the height.
        return Flat(Agent(v).Destination(), point) < 1e-3f;
    }
};

TEST_F(VisitorQueueTest, TheLineStartsFullOnPlacesAlongTheQueuesBackTurnedLikeTheQueue)
{
    // Written out by hand because the Queue helper sets no rotation and fixes the gap at 1. Place
    // i lies 1.5 * i behind the origin, so x runs 2, 0.5, -1.
    Load(R"({ "name": "Queue", "transform": { "position": [2, 0, 3], "rotation": [0, 90, 0] },
              "components": [ { "type": "VisitorQueue", "Capacity": 3, "ZoneType": "Forest",
                                "GapBetweenVisitors": 1.5 } ] })");
    const std::vector<AIVisitor*> line = Line();
    ASSERT_EQ(line.size(), 3u);
    // Turned a quarter to the right, the queue's back (-Z) is the world's -X.
    const glm::vec3 expected[] = {{2.0f, 0.0f, 3.0f}, {0.5f, 0.0f, 3.0f}, {-1.0f, 0.0f, 3.0f}};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_LT(Flat(Position(*line[i]), expected[i]), 1e-4f);
        EXPECT_GT(glm::dot(line[i]->GetTransform().Rotation(), TheQueue().GetTransform().Rotation()),
                  0.99999f);
        EXPECT_TRUE(Active(*line[i]));
        EXPECT_FALSE(line[i]->TargetFacilitySet());
    }
    // The three in line are the only visitors taken from the forest pool, and a Forest queue takes
    // none from the beach pool.
    EXPECT_EQ(ForestPool().EnabledList.size(), 3u);
    EXPECT_TRUE(BeachPool().EnabledList.empty());
    // Filling the line at the start is not a debt, so no newcomers follow it.
    EXPECT_EQ(TheQueue().OwedVisitors(), 0);
}

struct RefillCase
{
    // Seconds per frame.
    float Dt;
    int FirstNewcomerFrame;  ///< frames after the hand-out
    int SecondNewcomerFrame; ///< time beyond the second is dropped after each newcomer
};

class RefillTiming : public VisitorQueueTest, public ::testing::WithParamInterface<RefillCase>
{
};

TEST_P(RefillTiming, NewcomersComeWhenMoreThanASecondHasGatheredOnePerSecondUntilNoneIsOwed)
{
    const RefillCase c = GetParam();
    Load(Queue("Queue", "Forest", 3, {0, 0, 0}) + ", " + House("House", "HouseForest", {10, 0, 10}));
    // Eight frames are 2 s or 6 s, so a timer that ran while nothing was owed would bring the
    // first newcomer too early below.
    Step(8, c.Dt); // nothing is owed: the timer does not run
    const std::vector<AIVisitor*> before = Line();
    ASSERT_EQ(before.size(), 3u);

    Get<Facility>("/House").ReceiveResource(); // the house is stocked: two visitors are called
    // The first two have left from the front, and the third stays as the new head.
    EXPECT_EQ(Line(), (std::vector<AIVisitor*>{before[2]}));
    EXPECT_EQ(TheQueue().OwedVisitors(), 2);

    std::vector<int> arrivals;
    std::size_t length = Line().size();
    // Twelve frames reach past the second arrival in both cases, so a third newcomer would add an
    // entry to the list.
    for (int frame = 1; frame <= 12; ++frame)
    {
        Step(1, c.Dt);
        if (Line().size() != length)
        {
            arrivals.push_back(frame);
            length = Line().size();
        }
    }
    EXPECT_EQ(arrivals, (std::vector<int>{c.FirstNewcomerFrame, c.SecondNewcomerFrame}));
    // Two newcomers in one frame would be recorded as a single arrival; the final length catches
    // that.
    EXPECT_EQ(Line().size(), 3u);
    EXPECT_EQ(TheQueue().OwedVisitors(), 0);
}

// At 0.25 s, four frames give exactly 1 s, which is not enough, so newcomers come at frames 5 and
// 10. At 0.75 s, frame 2 reaches 1.5 s and the extra 0.5 is dropped, so the next comes at frame 4;
// carrying it over would give frame 3.
INSTANTIATE_TEST_SUITE_P(FrameTimes, RefillTiming,
                         ::testing::Values(RefillCase{0.25f, 5, 10}, RefillCase{0.75f, 2, 4}),
                         [](const ::testing::TestParamInfo<RefillCase>& p)
                         { return p.param.Dt == 0.25f ? "Quarter" : "ThreeQuarters"; });

TEST_F(VisitorQueueTest, ANewcomerAppearsAtTheSpawnPointAndTheWholeLineMovesUp)
{
    Load(Queue("Queue", "Forest", 3, {0, 0, 0}, {4, 0, -6}) + ", " +
             House("House", "HouseForest", {10, 0, 10}),
         1);
    Step(1, 0.25f);
    const std::vector<AIVisitor*> before = Line();
    Get<Facility>("/House").ReceiveResource();
    // Until the newcomer comes, the others keep standing on their old places.
    Step(4, 0.25f);
    // The list closes up at once, but nobody walks yet: before[1] is now the head and still stands
    // on place 1.
    EXPECT_EQ(Line(), (std::vector<AIVisitor*>{before[1], before[2]}));
    EXPECT_LT(Flat(Position(*before[1]), TheQueue().PlacePosition(1)), 1e-3f);

    // The fifth quarter takes the timer to 1.25 s, past the limit, and brings the newcomer.
    Step(1, 0.25f);
    const std::vector<AIVisitor*> after = Line();
    ASSERT_EQ(after.size(), 3u);
    AIVisitor& newcomer = *after[2];
    // The visitor handed out is still on its way to the house, so the pool has to supply a
    // different object.
    EXPECT_EQ(std::count(before.begin(), before.end(), &newcomer), 0);
    // It appeared at the spawn point and has walked at most one frame from there.
    EXPECT_LE(Flat(Position(newcomer), {4.0f, 0.0f, -6.0f}), Agent(newcomer).Speed * 0.25f + 1e-3f);
    for (int place = 0; place < 3; ++place)
    {
        SCOPED_TRACE(place);
        // The index in the line is the place number, so each visitor heads one place further
        // forward than before and the newcomer takes the last.
        EXPECT_TRUE(HeadsFor(*after[static_cast<std::size_t>(place)], TheQueue().PlacePosition(place)));
        EXPECT_FALSE(after[static_cast<std::size_t>(place)]->TargetFacilitySet());
    }
}

TEST_F(VisitorQueueTest, AFacilityOfTheOtherZoneIsServedOnlyByItsOwnZonesQueue)
{
    Load(Queue("Queue", "Forest", 3, {0, 0, 0}) + ", " + Queue("BeachQueue", "Beach", 2, {-8, 0, 0}) + ", " +
         House("House", "HouseBeach", {-10, 0, 10}));
    Step(1, 0.25f);
    const std::vector<AIVisitor*> forestLine = Line();
    VisitorQueue& beachQueue = Get<VisitorQueue>("/BeachQueue");
    // Taken before the hand-out, because afterwards the front of the beach line is somebody else.
    AIVisitor* beachHead = beachQueue.VisitorQueueCollection.front();

    Get<Facility>("/House").ReceiveResource();
    // Two seconds, long enough for a newcomer to show up if the forest queue had wrongly taken on
    // a debt.
    Step(8, 0.25f);

    EXPECT_EQ(Line(), forestLine);
    EXPECT_EQ(TheQueue().OwedVisitors(), 0);
    for (AIVisitor* v : forestLine)
        EXPECT_FALSE(v->TargetFacilitySet());
    // Still three, so no forest visitor was fetched from the pool either.
    EXPECT_EQ(ForestPool().EnabledList.size(), 3u);
    EXPECT_EQ(beachHead->ZoneType, game::ZoneTypes::Beach);
    EXPECT_TRUE(HeadsFor(*beachHead, Get<Facility>("/House").PathfindingTarget->Position()));
}

TEST_F(VisitorQueueTest, AHouseTakingMoreThanTheLineGetsNewVisitorsFromTheSpawnPointAndCountsThemAllIn)
{
    // The line holds two and the house takes three, so one guest has to be fetched beyond the
    // line.
    Load(Queue("Queue", "Forest", 2, {0, 0, 0}, {0, 0, -6}) + ", " + House("House", "HouseForest", {8, 0, 8}),
         3);
    Step(1, 0.25f);
    const std::vector<AIVisitor*> line = Line();
    Facility& house = Get<Facility>("/House");

    house.ReceiveResource();

    EXPECT_TRUE(Line().empty());
    // The extra guest is owed as well, though it never stood in the line; that is why the line
    // later grows to three.
    EXPECT_EQ(TheQueue().OwedVisitors(), 3);
    std::vector<AIVisitor*> sent = line;
    ASSERT_EQ(ForestPool().EnabledList.size(), 3u);
    // The pool lists the visitor it enabled last at the back, which is the extra guest.
    sent.push_back(ForestPool().EnabledList.back()->GetComponent<AIVisitor>());
    // No frame has passed since the call, so it must stand on the spawn point itself.
    EXPECT_LT(Flat(Position(*sent[2]), {0.0f, 0.0f, -6.0f}), 1e-3f);
    for (AIVisitor* v : sent)
    {
        EXPECT_TRUE(v->TargetFacilitySet());
        EXPECT_TRUE(HeadsFor(*v, house.PathfindingTarget->Position())); // every guest the same door
    }

    // All three walk in and go back to the pool; meanwhile one newcomer a second refills the line,
    // which ends one longer than it began.
    const int frames = StepUntil([&] { return house.CurrentVisitorCount == 3; }, 64, 0.25f);
    ASSERT_GT(frames, 0);
    EXPECT_TRUE(house.BeingUsed());
    // Brings the total to 16 frames, or 4 s, however long the walk took. The newcomers are due at
    // frames 5, 10 and 15.
    Step(16 - frames, 0.25f);
    EXPECT_EQ(Line().size(), 3u);
    EXPECT_EQ(TheQueue().OwedVisitors(), 0);
    for (AIVisitor* v : Line())
        EXPECT_TRUE(Active(*v));
}

TEST_F(VisitorQueueTest, TwoFacilitiesReadyInOneFrameGetSuccessiveVisitorsAndTheOwedNewcomersAddUp)
{
    Load(Queue("Queue", "Forest", 4, {0, 0, 0}) + ", " + House("North", "HouseForest", {6, 0, 10}) + ", " +
             House("East", "HouseForest", {12, 0, 0}),
         1);
    Step(1, 0.25f);
    const std::vector<AIVisitor*> line = Line();
    Facility& north = Get<Facility>("/North");
    Facility& east = Get<Facility>("/East");

    north.ReceiveResource();
    // Called with no frame in between: the first house has already shortened the line, so this one
    // gets the next visitor and not the same one.
    east.ReceiveResource();

    EXPECT_TRUE(HeadsFor(*line[0], north.PathfindingTarget->Position()));
    EXPECT_TRUE(HeadsFor(*line[1], east.PathfindingTarget->Position()));
    EXPECT_EQ(Line(), (std::vector<AIVisitor*>{line[2], line[3]}));
    // One for each house, added together in a single count.
    EXPECT_EQ(TheQueue().OwedVisitors(), 2);
    // Both debts share one timer, so five frames of 0.25 s bring one newcomer and not two.
    Step(5, 0.25f);
    EXPECT_EQ(Line().size(), 3u);
    Step(5, 0.25f);
    EXPECT_EQ(Line().size(), 4u);
    EXPECT_EQ(TheQueue().OwedVisitors(), 0);
}

TEST_F(VisitorQueueTest, ObstaclesPlacedAfterTheQueueAreStillCutOutOfTheGround)
{
    // The line is filled while the scene wakes: that must not bake the ground before the rest exists.
    Load(Queue("Queue", "Forest", 3, {0, 0, 0}) +
         R"(, { "name": "Wall", "transform": { "position": [5, 1, 5] },
              "components": [ { "type": "BoxCollider", "Size": [4, 2, 4] } ] })");
    Step(1, 0.25f);

    glm::vec3 onMesh;
    // The wall covers x and z from 3 to 7, so the nearest open ground is 2 units from its middle,
    // well outside the 0.5 search radius.
    EXPECT_FALSE(Navigation().TrySamplePosition({5.0f, 0.0f, 5.0f}, 0.5f, onMesh));
    // The same search on open ground must succeed; otherwise a missing mesh would pass the check
    // above.
    EXPECT_TRUE(Navigation().TrySamplePosition({-5.0f, 0.0f, -5.0f}, 0.5f, onMesh));
    // The visitors were placed while the scene was still waking, so they must be found on the
    // finished mesh too.
    for (AIVisitor* v : Line())
        EXPECT_TRUE(Agent(*v).IsOnNavMesh());
}

} // namespace
