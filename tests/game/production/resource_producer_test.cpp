/*
 * Runs a wood station loaded from content at quarter-second frames and checks its pile layout,
 * production timing, hand-over to carriers, upgrades, hiding and saved levels. Most tests go
 * through LoadStation, which writes the tuning and then loads the scene; they advance time with
 * Step and compare the station's count with its label, the pile's children and the wood pool's
 * lists. An item counts as stacked from the frame it is made, but becomes a child of the pile
 * three frames later, when its flight ends. Several frame counts below depend on that gap.
 */
#include "game/production/resource.h"
#include "game/production/resource_producer.h"
#include "game/world/save_load.h"
#include "platform/ui/world_text.h"
#include "production_fixture.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using game::Resource;
using game::ResourceProducer;
using platform::GameObject;

// A power of two, so sums of frames are exact: four frames are precisely 1.0 s, which lets the
// tests tell "reached the interval" from "passed it".
constexpr float Dt = 0.25f;

class ResourceProducerTest : public tidewood::test::ProductionFixture
{
protected:
    // The tuning must be written before the load that reads it. The returned station belongs to
    // the scene, so the reference is dead after ResetScene.
    ResourceProducer& LoadStation(const std::vector<float>& intervals, const std::vector<int>& limits)
    {
        WriteZone(intervals, limits);
        // The carrier is a bare object; the station needs no more than a transform to send an item
        // to.
        LoadScene(StationJson("Station", 10.0f) +
                  R"(, { "name": "Carrier", "transform": { "position": [0, 1, 5] } })");
        return Get<ResourceProducer>("/Station");
    }
    std::string Label() { return Get<platform::WorldText>("/Station/Label").Value; }
    platform::Transform& Pile() { return GetScene().Find("/Station/Pile")->GetTransform(); }
    platform::Transform& Carrier() { return GetScene().Find("/Carrier")->GetTransform(); }
};

TEST_F(ResourceProducerTest, ThePileFillsItsRowsBottomFirstFromThePlusXEnd)
{
    constexpr float w = ItemWidth;
    constexpr float h = ItemHeight;
    // Each row holds one item fewer than the row below and is shifted by half a width. With w =
    // 0.5 and h = 0.25, a limit of 4 puts three items at x = 0.5, 0 and -0.5, then one at x =
    // 0.25, y = 0.25. A limit of 10 gives rows of 4, 3, 2 and 1.
    struct Case
    {
        int Limit;
        std::vector<glm::vec3> Slots; ///< in the pile's local space, in the order made
    };
    const Case cases[] = {
        {2, {{-0.5f * w, 0, 0}, {-1.5f * w, 0, 0}}},
        {4, {{w, 0, 0}, {0, 0, 0}, {-w, 0, 0}, {0.5f * w, h, 0}}},
        {10,
         {{1.5f * w, 0, 0},
          {0.5f * w, 0, 0},
          {-0.5f * w, 0, 0},
          {-1.5f * w, 0, 0},
          {w, h, 0},
          {0, h, 0},
          {-w, h, 0},
          {0.5f * w, 2 * h, 0},
          {-0.5f * w, 2 * h, 0},
          {0, 3 * h, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Limit);
        // Each limit needs its own scene, as the tuning is read at load and the previous pile
        // would still be there.
        ResetScene();
        LoadStation({0.0f}, {c.Limit}); // an item every frame
        // Any frame is longer than an interval of 0, so this makes one item per frame and stops
        // one short of the limit, the last count shown as numbers before "FULL".
        Step(c.Limit - 1, Dt);
        EXPECT_EQ(Label(), std::to_string(c.Limit - 1) + "/" + std::to_string(c.Limit));
        Step(1, Dt);
        EXPECT_EQ(Label(), "FULL");
        // Production has stopped at the limit; these frames let the last items finish their
        // flights, without which the pile would have too few children.
        Step(8, Dt);

        // Each item becomes the pile's child when it lands, so the children are in the order made.
        ASSERT_EQ(Pile().ChildCount(), c.Limit);
        for (int k = 0; k < c.Limit; ++k)
        {
            SCOPED_TRACE(k);
            // Compared exactly: a landed item is given its slot as its local position, not the
            // result of an interpolation.
            EXPECT_EQ(Pile().GetChild(k).LocalPosition(), c.Slots[static_cast<std::size_t>(k)]);
        }
    }
}

TEST_F(ResourceProducerTest, AnItemComesOnlyOnceMoreThanTheIntervalHasGathered)
{
    ResourceProducer& station = LoadStation({1.0f}, {10});
    Step(4, Dt); // exactly 1.0 s
    EXPECT_EQ(station.StackCount(), 0u);
    Step(1, Dt);
    ASSERT_EQ(station.StackCount(), 1u);
    Resource* item = nullptr;
    // This looks at the top item without taking it; the count is still 1 below.
    ASSERT_TRUE(station.TryGetLastResourceFromStack(item));
    // It appears on the spawn point, turned like the station.
    const glm::vec3 spawn = GetScene().Find("/Station/Spawn")->GetTransform().Position();
    EXPECT_LT(glm::distance(item->GetTransform().Position(), spawn), 1e-5f);
    // A quaternion and its negative are the same turn, hence the absolute value. The station is
    // turned 90 degrees, so an unturned item would give about 0.71 here.
    EXPECT_NEAR(std::abs(glm::dot(item->GetTransform().Rotation(), station.GetTransform().Rotation())), 1.0f,
                1e-6f);
    EXPECT_EQ(item->Pool, &Pool("Wood"));
    EXPECT_EQ(Label(), "1/10");

    Step(4, Dt); // the excess was dropped: the next one needs five frames again
    // The first item came at 1.25 s. Had the extra 0.25 s been kept, these four frames would have
    // brought the total to 1.25 s and made a second item already.
    EXPECT_EQ(station.StackCount(), 1u);
    Step(1, Dt);
    EXPECT_EQ(station.StackCount(), 2u);
}

TEST_F(ResourceProducerTest, TakingFromAFullPileShowsTheCountAndTheNextItemNeedsAFullInterval)
{
    ResourceProducer& station = LoadStation({1.0f}, {4});
    // Four items at five frames each: the limit is reached on the last of these frames.
    Step(20, Dt);
    EXPECT_EQ(Label(), "FULL");
    Step(8, Dt); // no time gathers while full
    EXPECT_EQ(station.StackCount(), 4u);

    Resource* top = nullptr;
    // Remembers the top item first, so that the take can be shown to hand over that very one.
    ASSERT_TRUE(station.TryGetLastResourceFromStack(top));
    Resource* taken = nullptr;
    const glm::vec3 offset{0.0f, 0.75f, 0.0f};
    ASSERT_TRUE(station.TryPickLastResourceFromStack(&Carrier(), offset, 0.5f, taken));
    EXPECT_EQ(taken, top);
    EXPECT_EQ(station.StackCount(), 3u);
    EXPECT_EQ(Label(), "3/4");

    // Four frames gather exactly 1.0 s, which is not yet more than the interval. They are also
    // enough for the half-second flight to the carrier to end.
    Step(4, Dt);
    EXPECT_EQ(station.StackCount(), 3u);
    EXPECT_EQ(taken->GetTransform().Parent(), &Carrier());
    EXPECT_EQ(taken->GetTransform().LocalPosition(), offset);
    Step(1, Dt);
    EXPECT_EQ(station.StackCount(), 4u);
    EXPECT_EQ(Label(), "FULL");
}

TEST_F(ResourceProducerTest, ACarrierCanTakeAnItemStillFlyingToThePile)
{
    ResourceProducer& station = LoadStation({1.0f}, {4});
    // The fifth frame has just made the item, so it is still at the spawn point with its flight to
    // the pile ahead of it.
    Step(5, Dt);
    Resource* taken = nullptr;
    ASSERT_TRUE(station.TryPickLastResourceFromStack(&Carrier(), glm::vec3(0.0f), 0.5f, taken));
    EXPECT_EQ(Label(), "0/4");
    Step(3, Dt);
    EXPECT_EQ(taken->GetTransform().Parent(), &Carrier());
    // The new flight replaced the one to the pile, so the item was not attached there on the way.
    EXPECT_EQ(Pile().ChildCount(), 0);

    EXPECT_FALSE(station.TryPickLastResourceFromStack(&Carrier(), glm::vec3(0.0f), 0.5f, taken));
    // `taken` still held the earlier item, so this shows that a failed take overwrites it with
    // null.
    EXPECT_EQ(taken, nullptr);
    EXPECT_FALSE(station.TryGetLastResourceFromStack(taken));
}

TEST_F(ResourceProducerTest, ACapacityUpgradeReturnsThePileToThePoolAtOnce)
{
    ResourceProducer& station = LoadStation({0.0f}, {4, 6});
    Step(5, Dt); // full: two items landed, two still flying
    ASSERT_EQ(station.StackCount(), 4u);
    game::GameObjectPool& wood = Pool("Wood");
    // A copy, because the upgrade below empties the pool's own list.
    const std::vector<GameObject*> madeInOrder = wood.EnabledList;

    // Levels count from 0, so level 1 selects the second limit, 6.
    station.SetCapacityLevel(1);
    EXPECT_EQ(station.StackCount(), 0u);
    EXPECT_EQ(station.ResourceLimit(), 6);
    EXPECT_EQ(Label(), "0/6");
    EXPECT_TRUE(wood.EnabledList.empty());
    // The pile is given back from the top down, so the disabled list holds the items in the
    // reverse of the order they were made.
    EXPECT_EQ(wood.DisabledList, (std::vector<GameObject*>(madeInOrder.rbegin(), madeInOrder.rend())));
    for (GameObject* item : madeInOrder)
        EXPECT_FALSE(item->ActiveSelf());

    Step(1, Dt);
    EXPECT_EQ(station.StackCount(), 1u);
    EXPECT_EQ(Label(), "1/6");
}

TEST_F(ResourceProducerTest, AStationShownAgainGivesItsEarlierPileBackAndStartsAFreshOne)
{
    ResourceProducer& station = LoadStation({0.0f}, {4});
    Step(6, Dt); // full: three landed, one still flying
    game::GameObjectPool& wood = Pool("Wood");
    const std::vector<GameObject*> earlier = wood.EnabledList;
    ASSERT_EQ(earlier.size(), 4u);

    station.GetGameObject().SetActive(false);
    // An item in flight is not a child of the station, so hiding the station does not stop it.
    Step(4, Dt); // the flying one lands on the hidden pile
    station.GetGameObject().SetActive(true);
    EXPECT_EQ(station.StackCount(), 0u);
    EXPECT_EQ(Label(), "0/4");
    EXPECT_TRUE(wood.EnabledList.empty());
    for (GameObject* item : earlier)
        EXPECT_FALSE(item->ActiveInHierarchy());

    // The new items are made in frames one to four and the last lands in the seventh, so eight
    // frames leave none in the air.
    Step(8, Dt);
    EXPECT_EQ(station.StackCount(), 4u);
    EXPECT_EQ(wood.EnabledList.size(), 4u);
    // The pile can still have hidden children from its earlier filling, so ChildCount alone would
    // not do; just the visible ones are counted.
    int shown = 0;
    for (int i = 0; i < Pile().ChildCount(); ++i)
        shown += Pile().GetChild(i).GetGameObject().ActiveInHierarchy();
    EXPECT_EQ(shown, 4);
}

TEST_F(ResourceProducerTest, LevelsComeFromTheStationsSaveEntryAndAreZeroWithoutOne)
{
    // The save has to be on disk before LoadStation, since the loaded scene takes its levels from
    // it.
    game::SaveData saved;
    saved.ResourceProducerUpgradeStates = {{1, 1}};
    WriteSave(saved);
    ResourceProducer& station = LoadStation({1.0f, 0.5f}, {4, 6});
    auto saveLoad = [&]() -> game::SaveLoad& { return Get<game::SaveLoad>("/Services"); };
    // One frame of 0.25 s is below the 0.5 s interval, so the levels are in force while the pile
    // is still empty.
    Step(1, Dt);
    EXPECT_EQ(station.IntervalLevel(), 1);
    EXPECT_EQ(station.CapacityLevel(), 1);
    EXPECT_EQ(station.ResourceInterval(), 0.5f);
    EXPECT_EQ(station.ResourceLimit(), 6);
    EXPECT_EQ(Label(), "0/6");

    // Levels beyond this build's ladders (a save from a build with longer ones) stop at the top.
    saved.ResourceProducerUpgradeStates = {{9, 200}};
    WriteSave(saved);
    // Loading again on the running scene updates the station at once, with no frame in between.
    saveLoad().Load();
    EXPECT_EQ(station.IntervalLevel(), 1);
    EXPECT_EQ(station.CapacityLevel(), 1);
    EXPECT_EQ(station.ResourceLimit(), 6);

    // A record that does not know the station.
    saveLoad().ResourceProducers.clear();
    saveLoad().Load();
    EXPECT_EQ(station.IntervalLevel(), 0);
    EXPECT_EQ(station.CapacityLevel(), 0);
    EXPECT_EQ(station.ResourceInterval(), 1.0f);
    EXPECT_EQ(station.ResourceLimit(), 4);
    EXPECT_EQ(Label(), "0/4");
}

TEST_F(ResourceProducerTest, AStationWhoseItemsHaveNoPoolStopsTheLoadNamingTheLocatorsMissingPool)
{
    // Written directly and not through LoadScene, which adds the pools and treats a refused load
    // as a failure. This locator has the zone data but no pools.
    Content.Write("main.scene.json", R"({ "objects": [
        { "name": "Services", "components": [
            { "type": "Locator", "ForestData": "data/forest.zone.json" } ] },
        )" + StationJson("Station", 0.0f) +
                                         " ] }");
    const platform::LoadStatus status = Content.LoadScene(GetScene());
    ASSERT_FALSE(status.Ok());
    // The message has to name the file, the object, the field and the missing pool, so that
    // whoever edits the content can find the place.
    EXPECT_NE(
        status.Message().find("main.scene.json: /Station: ResourceProducer.ResourceType: the Locator has no "
                              "PoolWood to make the station's items from"),
        std::string::npos)
        << status.Message();
}

} // namespace
