/*
 * Flies one resource item toward targets and checks its position frame by frame, its parent at the
 * end and the running of its finish callbacks. The fixture gives the item a linear movement curve,
 * so positions can be worked out by hand from the start, the target and the share of time flown. A
 * flight ends in the first frame whose total time exceeds its duration; the item is then put in
 * its final place and the callbacks run in list order. Starting another flight replaces the
 * current one together with its callbacks.
 */
#include "game/core/game_object_pool.h"
#include "game/production/resource.h"
#include "platform/core/scene.h"
#include "support/scene_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using game::Resource;
using platform::AnimationCurve;
using platform::GameObject;

// Exact in binary: a 0.5 s flight stands at 0.25, 0.5 and 0.75 s after its frames, so the third is
// the first to exceed the duration and end it.
constexpr float FlightDt = 0.25f;

// For positions that went through interpolation or a rotated hierarchy. Values that must arrive
// unrounded are compared with EXPECT_EQ instead.
void ExpectVec(const glm::vec3& actual, const glm::vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

class ResourceFlightTest : public tidewood::test::SceneFixture
{
protected:
    // The base fixture is constructed first, so Make already works in the initialiser. Item refers
    // into the scene, so a test in this class must not reset the scene and go on using it.
    ResourceFlightTest() : Item(Make("Item").AddComponent<Resource>())
    {
        // Progress equal to normalised time; no arc, no pulse.
        Item.MovementCurve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    }

    platform::Transform& Target(const char* name, const glm::vec3& position)
    {
        platform::Transform& t = Make(name).GetTransform();
        t.SetPosition(position);
        return t;
    }
    glm::vec3 ItemPosition() { return Item.GetTransform().Position(); }

    Resource& Item;
};

TEST_F(ResourceFlightTest,
       AHalfSecondFlightAtQuarterSecondFramesEndsInTheThirdFrameAndRunsItsCallbacksInOrder)
{
    auto& pool = Make("Pool").AddComponent<game::GameObjectPool>();
    // The item was not created by a pool, so it is told here which one Recycle should return it
    // to.
    Item.Pool = &pool;
    platform::Transform& target = Target("Target", {4.0f, 0.0f, 0.0f});
    std::vector<int> calls;
    // The second entry is empty and has to be skipped. The third recycles the item in the middle
    // of the list, and the fourth must still run after that.
    Item.StartMoveToTarget(
        &target, false, glm::vec3(0.0f), 0.5f,
        {[&] { calls.push_back(1); }, {}, [&] { Item.Recycle(); }, [&] { calls.push_back(2); }});

    Step(1, FlightDt);
    ExpectVec(ItemPosition(), {2.0f, 0.0f, 0.0f});
    Step(1, FlightDt); // exactly 0.5 s flown: on the end point, but not over
    ExpectVec(ItemPosition(), {4.0f, 0.0f, 0.0f});
    EXPECT_TRUE(Item.Moving());
    EXPECT_TRUE(calls.empty());

    Step(1, FlightDt);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_FALSE(Item.Moving());
    EXPECT_FALSE(Item.GetGameObject().ActiveSelf());
    EXPECT_EQ(pool.DisabledList, (std::vector<GameObject*>{&Item.GetGameObject()}));

    // Showing a recycled item again must neither resume the old flight nor repeat its callbacks.
    Item.GetGameObject().SetActive(true);
    Step(2, FlightDt);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(ResourceFlightTest, AReparentingFlightIsTopLevelOnTheWayAndEndsAsAChildExactlyAtTheOffset)
{
    // The target sits in a stretched, turned hierarchy: the offset must go through all of it.
    GameObject& holder = Make("Holder");
    holder.GetTransform().SetPosition({5.0f, 0.0f, 0.0f});
    // The item keeps its local position of zero under the holder, so it starts at (5, 0, 0) in the
    // world. Starting the flight detaches it, and that world position must survive.
    Item.GetTransform().SetParent(&holder.GetTransform(), false);
    GameObject& board = Make("Board");
    board.GetTransform().SetLocalScale({2.0f, 1.0f, 1.0f});
    GameObject& pivot = Make("Pivot", &board);
    pivot.GetTransform().SetLocalPosition({1.0f, 2.0f, 3.0f});
    pivot.GetTransform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
    const glm::vec3 offset{0.0f, 0.5f, 1.0f};

    Item.StartMoveToTarget(&pivot.GetTransform(), true, offset, 0.5f, {});
    EXPECT_EQ(Item.GetTransform().Parent(), nullptr);
    ExpectVec(ItemPosition(), {5.0f, 0.0f, 0.0f});

    Step(1, FlightDt); // half-way, and half-way turned toward the target's rotation
    EXPECT_NEAR(Item.GetTransform().EulerAngles().y, 45.0f, 1e-3f);
    Step(1, FlightDt);
    EXPECT_EQ(Item.GetTransform().Parent(), nullptr);
    // By hand: the 90 degree turn takes the offset (0, 0.5, 1) to (1, 0.5, 0), the pivot's
    // position makes it (2, 2.5, 3), and the board's stretch doubles x, giving (4, 2.5, 3).
    const glm::vec3 endPoint = pivot.GetTransform().TransformPoint(offset);
    ExpectVec(ItemPosition(), endPoint);

    Step(1, FlightDt);
    EXPECT_EQ(Item.GetTransform().Parent(), &pivot.GetTransform());
    // Exact, since the offset itself becomes the local position on landing; converting back from
    // the world position could round.
    EXPECT_EQ(Item.GetTransform().LocalPosition(), offset);
    ExpectVec(ItemPosition(), endPoint); // no jump between the last flying frame and the rest
    EXPECT_NEAR(Item.GetTransform().EulerAngles().y, 90.0f, 1e-3f);
    EXPECT_FALSE(Item.Moving());
}

TEST_F(ResourceFlightTest, AFlightStartedAgainGoesOnFromWhereTheItemIsAndTheFirstCallbacksNeverRun)
{
    platform::Transform& pile = Target("Pile", {4.0f, 0.0f, 0.0f});
    platform::Transform& carrier = Target("Carrier", {2.0f, 0.0f, 4.0f});
    int toPile = 0;
    int toCarrier = 0;
    Item.StartMoveToTarget(&pile, true, glm::vec3(0.0f), 0.5f, {[&] { ++toPile; }});
    Step(1, FlightDt);
    ExpectVec(ItemPosition(), {2.0f, 0.0f, 0.0f});

    // The second flight starts from (2, 0, 0) with a fresh clock, so one frame later it is
    // half-way to (2, 0, 4), at (2, 0, 2).
    Item.StartMoveToTarget(&carrier, true, glm::vec3(0.0f), 0.5f, {[&] { ++toCarrier; }});
    Step(1, FlightDt);
    ExpectVec(ItemPosition(), {2.0f, 0.0f, 2.0f});
    // Runs past the end of both durations, so a first callback that had been kept would have had
    // time to run.
    Step(4, FlightDt);
    EXPECT_EQ(toPile, 0);
    EXPECT_EQ(toCarrier, 1);
    EXPECT_EQ(Item.GetTransform().Parent(), &carrier);
}

TEST_F(ResourceFlightTest, AMovingTargetIsFollowedEveryFrame)
{
    platform::Transform& pivot = Target("Pivot", {4.0f, 0.0f, 0.0f});
    Item.StartMoveToTarget(&pivot, false, glm::vec3(0.0f), 1.0f, {});
    Step(1, FlightDt);
    ExpectVec(ItemPosition(), {1.0f, 0.0f, 0.0f});

    pivot.SetPosition({4.0f, 0.0f, 8.0f});
    // Half the time has passed, so the item is half-way from its original start to where the
    // target is now: (2, 0, 4). It does not continue from its last position at (1, 0, 0).
    Step(1, FlightDt);
    ExpectVec(ItemPosition(), {2.0f, 0.0f, 4.0f});
    pivot.SetPosition({0.0f, 0.0f, 8.0f});
    // The one-second flight reaches its full time in the fourth frame and ends in the fifth, on
    // the target's latest position.
    Step(3, FlightDt);
    EXPECT_FALSE(Item.Moving());
    ExpectVec(ItemPosition(), {0.0f, 0.0f, 8.0f});
}

TEST_F(ResourceFlightTest, TheMovementCurveIsClampedWhileTheArcAndThePulseAreNot)
{
    struct Case
    {
        float Progress; ///< the movement curve's value half-way
        float ExpectedX;
    };
    // A progress of 2 is held at 1, which puts x on the target at 4; a progress of -1 is held at
    // 0, which leaves x at the start.
    for (const Case c : {Case{2.0f, 4.0f}, Case{-1.0f, 0.0f}})
    {
        SCOPED_TRACE(c.Progress);
        // The first case leaves the item on its target, so the second has to be put back to the
        // origin.
        Item.GetTransform().SetPosition(glm::vec3(0.0f));
        Item.MovementCurve = AnimationCurve{{{0.0f, 0.0f}, {0.5f, c.Progress}, {1.0f, 1.0f}}};
        Item.HeightCurve = AnimationCurve{{{0.0f, 0.0f}, {0.5f, 3.0f}, {1.0f, 0.0f}}};
        Item.HeightScale = 2.0f;
        Item.ScaleCurve = AnimationCurve{{{0.0f, 0.0f}, {0.5f, 2.0f}, {1.0f, 0.0f}}};
        Item.ScaleMagnitude = 1.5f;
        platform::Transform& target = Target("Target", {4.0f, 0.0f, 0.0f});

        Item.StartMoveToTarget(&target, false, glm::vec3(0.0f), 0.5f, {});
        Step(1, FlightDt); // half-way
        // The height is the curve's 3 times the scale 2, so 6, although the curve goes above 1.
        // The size below is 1 + 2 x 1.5 = 4.
        ExpectVec(ItemPosition(), {c.ExpectedX, 6.0f, 0.0f});
        EXPECT_EQ(Item.GetTransform().LocalScale(), glm::vec3(4.0f));
        Step(2, FlightDt);
        EXPECT_FALSE(Item.Moving());
    }
}

TEST_F(ResourceFlightTest, AFinishCallbackMayStartTheItemsNextFlight)
{
    platform::Transform& first = Target("First", {4.0f, 0.0f, 0.0f});
    platform::Transform& second = Target("Second", {4.0f, 0.0f, 4.0f});
    bool landed = false;
    // The inner call installs a new callback list while the outer one is still running, so
    // finishing the first flight must not wipe out the second.
    Item.StartMoveToTarget(&first, false, glm::vec3(0.0f), 0.5f, {[&] {
        Item.StartMoveToTarget(&second, false, glm::vec3(0.0f), 0.5f, {[&] { landed = true; }});
    }});
    Step(3, FlightDt);
    EXPECT_TRUE(Item.Moving());
    // The second flight has its own clock and again needs three frames.
    Step(3, FlightDt);
    EXPECT_TRUE(landed);
    ExpectVec(ItemPosition(), {4.0f, 0.0f, 4.0f});
}

TEST_F(ResourceFlightTest, ALongCallbackListRunsWholeAndInOrderAndAMovedListRunsOnlyOnce)
{
    platform::Transform& target = Target("Target", {4.0f, 0.0f, 0.0f});
    std::vector<int> calls;
    Resource::FinishList list;
    {
        // More callbacks than the item keeps inline, with an empty one among them.
        Resource::FinishList built{
            [&] { calls.push_back(1); }, [&] { calls.push_back(2); }, {},
            [&] { calls.push_back(3); }, [&] { calls.push_back(4); }, [&] { calls.push_back(5); },
            [&] { calls.push_back(6); }};
        // Moving a list, here and into the flight below, must not run anything; the callbacks wait
        // for the landing.
        list = std::move(built);
        built.Run(); // what was moved away is gone from here
    }
    EXPECT_TRUE(calls.empty());
    Item.StartMoveToTarget(&target, false, glm::vec3(0.0f), 0.5f, std::move(list));
    // The flight owns the callbacks now, so running the source list again has no effect.
    list.Run();
    EXPECT_TRUE(calls.empty());
    Step(3, FlightDt);
    // Seven entries but six calls, as the empty one is passed over without breaking the order.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    Step(2, FlightDt);
    EXPECT_EQ(calls.size(), 6u);
}

} // namespace
