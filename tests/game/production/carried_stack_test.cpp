// A carried stack held by a bare carrier (no player around it), as a helper worker holds one: taken
// from a station, sent to a site and a house, thrown away. Wood is 0.25 high; a flight of 0.5 s
// lands in the first frame past it, the fifth of 1/8 s.

#include "game/facilities/building_site.h"
#include "game/facilities/carried_stack.h"
#include "game/facilities/facility.h"
#include "game/production/resource.h"
#include "game/production/resource_producer.h"
#include "platform/core/observable_list.h"
#include "production_fixture.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace
{
using game::CarriedStack;
using game::Resource;
using game::ResourceTypes;
using platform::CollectionChange;

constexpr int LandingFrame = 5;

class CarriedStackTest : public tidewood::test::ProductionFixture
{
protected:
    CarriedStackTest()
    {
        // The station's timing and limit have to be written before the scene that uses them is
        // loaded. The interval of 1/64 s is shorter than a frame, and the eight steps below fill
        // the pile to its limit of 8.
        WriteZone({1.0f / 64.0f}, {8}); // the pile grows by an item a frame, up to 8
        LoadScene(StationJson("Station", 10.0f) + "," + SiteJson("Site", "HouseForest", 5, 20.0f, 0.0f) + R"(,
            { "name": "House", "transform": { "position": [30, 0, 0] },
              "components": [ { "type": "Facility", "Type": "HouseForest", "PathfindingTarget": "/House",
                                "MoneyStackReference": "/House" }, { "type": "MoneyStack" },
                              { "type": "BoxCollider", "IsTrigger": true } ] },
            { "name": "Bin", "transform": { "position": [0, 0, 10] } },
            { "name": "Carrier", "transform": { "position": [0, 0, -10] },
              "children": [ { "name": "Hands", "transform": { "position": [0, 1, 0.5] } } ] })");
        Step(8);
        // Set after the stack was made, as a loader sets a carrier's pivot field.
        Pivot = &GetScene().Find("/Carrier/Hands")->GetTransform();
        _changes = Items.CollectionChanged.Subscribe([this](const CollectionChange& c)
                                                     { Changes.push_back(c.Action); });
    }

    game::ResourceProducer& Station() { return Get<game::ResourceProducer>("/Station"); }
    game::BuildingSite& Site() { return Get<game::BuildingSite>("/Site"); }
    game::Facility& House() { return Get<game::Facility>("/House"); }

    /// Takes `count` items off the station, one a frame, and lets the last one land.
    void TakeAndLand(int count)
    {
        // An assertion that fails here leaves this helper but not the test that called it. Items
        // leave in successive frames, so the last one is the last to land, and the steps after the
        // loop are counted for it.
        for (int i = 0; i < count; ++i)
        {
            ASSERT_TRUE(Stack.TryTakeFrom(Station()));
            Step();
        }
        Step(LandingFrame);
    }
    /// Each item's height above the pivot, bottom first.
    std::vector<float> Heights() const
    {
        std::vector<float> heights;
        for (const Resource* item : Items)
            heights.push_back(item->GetTransform().LocalPosition().y);
        return heights;
    }
    // A landed item goes back to its pool switched off but not destroyed, so pointers the tests
    // kept can still be read.
    static bool Pooled(const Resource* item) { return !item->GetGameObject().ActiveSelf(); }

    platform::ObservableList<Resource*> Items;
    platform::Transform* Pivot = nullptr;
    // Built from Items and Pivot, so both must be declared above it. Pivot is still null at this
    // point and is set in the constructor's body; the stack has to read the field when it needs
    // it, not keep the value it had here.
    CarriedStack Stack{Items, Pivot};
    std::vector<CollectionChange::Kind> Changes;

private:
    platform::Connection _changes;
};

TEST_F(CarriedStackTest, ItemsTakenFromAStationLandOnTopOfEveryItemCountedWhenTheyLeftItsPile)
{
    ASSERT_EQ(Station().StackCount(), 8u);
    ASSERT_TRUE(Stack.TryTakeFrom(Station()));
    ASSERT_TRUE(Stack.TryTakeFrom(Station())) << "the first is still in the air";
    // Two items of 0.25 taken with no frame between them. Counting those in flight gives the
    // second its own place above the first instead of the same one.
    EXPECT_EQ(Stack.Height(), 0.5f) << "items on their way count";
    EXPECT_EQ(Station().StackCount(), 6u);
    Step();
    ASSERT_TRUE(Stack.TryTakeFrom(Station()));
    EXPECT_TRUE(Items[2]->Moving());

    Step(LandingFrame);
    EXPECT_EQ(Heights(), (std::vector<float>{0.0f, 0.25f, 0.5f}));
    for (std::size_t i = 0; i < Items.Count(); ++i)
    {
        EXPECT_EQ(Items[i]->GetTransform().Parent(), Pivot) << i;
        EXPECT_EQ(Stack.RestingPosition(i), Items[i]->GetTransform().LocalPosition()) << i;
    }
    EXPECT_EQ(Stack.Height(), 0.75f);
    // One Add for each item, raised when it is taken; landing raises nothing further.
    EXPECT_EQ(Changes, std::vector<CollectionChange::Kind>(3, CollectionChange::Kind::Add));

    Station().ClearStack();
    EXPECT_FALSE(Stack.TryTakeFrom(Station())) << "an empty pile gives nothing";
    EXPECT_EQ(Stack.Count(), 3u);
}

TEST_F(CarriedStackTest, AnItemSentToASiteOrAHouseCountsThereAtOnceLandsThereAndTheItemsAboveCloseUp)
{
    TakeAndLand(4);
    // A tall burger second from the bottom and another on top: wood, burger, wood, burger.
    Items[1]->ResourceType = ResourceTypes::Burger;
    // Each item rests on the summed heights below it: 0, then 0.25, then 0.25 + 0.5 = 0.75, then
    // 1.0. Changing the bounds moves nothing by itself, hence the call to Reposition().
    Items[1]->RendererBoundsScale.y = 0.5f;
    Items[3]->ResourceType = ResourceTypes::Burger;
    Stack.Reposition();
    ASSERT_EQ(Heights(), (std::vector<float>{0.0f, 0.25f, 0.75f, 1.0f}));
    EXPECT_EQ(Stack.FindTopmost(ResourceTypes::Wood), std::optional<std::size_t>(2));
    EXPECT_EQ(Stack.FindTopmost(ResourceTypes::Burger), std::optional<std::size_t>(3));
    EXPECT_EQ(Stack.FindTopmost(ResourceTypes::Cocktail), std::nullopt);
    Changes.clear();

    Resource* wood = Items[2];
    Stack.SendToSite(2, Site());
    // Two counts with different moments: TotalAddedWood rises on sending, so wood in flight is
    // already spoken for, while RemainingWood falls from 5 to 4 on landing.
    EXPECT_EQ(Site().TotalAddedWood, 1);
    EXPECT_EQ(Site().RemainingWood(), 5) << "the site adds it when it lands";
    EXPECT_EQ(Heights(), (std::vector<float>{0.0f, 0.25f, 0.75f})) << "the top burger came down";

    // Read before sending, because the call removes the item from the list and Top() then means
    // another one.
    Resource* burger = Items[Stack.Top()];
    Stack.SendToFacility(Stack.Top(), House());
    EXPECT_EQ(House().SentResourceCount, 1);
    EXPECT_EQ(House().ReceivedResourceCount(), 0);
    EXPECT_EQ(Changes, std::vector<CollectionChange::Kind>(2, CollectionChange::Kind::Remove));

    // Wood and burger left in the same frame, so one wait serves both: still flying after four
    // frames, landed in the fifth.
    Step(LandingFrame - 1);
    EXPECT_FALSE(Pooled(wood));
    EXPECT_EQ(Site().RemainingWood(), 5);
    Step();
    EXPECT_TRUE(Pooled(wood));
    EXPECT_EQ(Site().RemainingWood(), 4);
    EXPECT_TRUE(Pooled(burger));
    EXPECT_EQ(House().ReceivedResourceCount(), 1);
    EXPECT_EQ(Stack.Count(), 2u);
}

TEST_F(CarriedStackTest, ThrowingTheStackAwaySendsEveryItemToTheTargetAndEmptiesItWithOneChange)
{
    TakeAndLand(3);
    // A copy of the pointers, since the list itself is emptied by the throw.
    const std::vector<Resource*> thrown = Items.Items();
    Changes.clear();
    platform::Transform& bin = GetScene().Find("/Bin")->GetTransform();

    Stack.ThrowAllAt(bin);
    EXPECT_TRUE(Stack.Empty());
    // A single Reset stands for all three items, so a listener that follows the stack cannot wait
    // for one Remove per item here.
    EXPECT_EQ(Changes, std::vector<CollectionChange::Kind>{CollectionChange::Kind::Reset});
    Step(LandingFrame - 1);
    for (const Resource* item : thrown)
    {
        // Each item leaves the pivot as soon as it is thrown, so its flight no longer follows the
        // carrier's movement.
        EXPECT_NE(item->GetTransform().Parent(), Pivot) << "let go of at once";
        EXPECT_TRUE(item->Moving());
    }
    Step();
    for (const Resource* item : thrown)
        EXPECT_TRUE(Pooled(item));
}

} // namespace
