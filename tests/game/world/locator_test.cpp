/*
 * Tests how the locator is found and what it hands out. Instance searches the scene until it finds
 * an active locator, then answers from a cache that lasts until the scene is reset. Zone gathers
 * one zone's data, pools, exit point and list into a record, and FacilityLadder and FacilityPool
 * then pick from that record by facility type.
 */
#include "game/core/game_object_pool.h"
#include "game/facilities/resource_expecting_facility_list.h"
#include "game/world/locator.h"
#include "support/scene_fixture.h"

#include <gtest/gtest.h>

namespace
{
using game::Locator;
using platform::LogType;

// Logged once for each lookup that fails, so its count tells how many searches came back empty.
constexpr const char* Missing =
    "No instance of component `Locator` is present in the scene, it must be placed and set-up to be used";

class LocatorTest : public tidewood::test::SceneFixture
{
};

TEST_F(LocatorTest, SearchesAgainUntilOneExistsThenKeepsTheFirstFound)
{
    // A miss is not cached: two calls give two errors, and a locator added later can still be
    // found.
    EXPECT_EQ(Locator::Instance(), nullptr);
    EXPECT_EQ(Locator::Instance(), nullptr);
    EXPECT_EQ(Logs.Count(LogType::Error, Missing), 2);

    auto& first = Make("Services").AddComponent<Locator>();
    EXPECT_EQ(Locator::Instance(), &first);

    // Cached: a second locator, or the first one going inactive, changes nothing.
    Make("Other").AddComponent<Locator>();
    // A fresh search would skip an inactive locator, so getting the first one back shows that the
    // cache answered.
    first.GetGameObject().SetActive(false);
    EXPECT_EQ(Locator::Instance(), &first);
    EXPECT_EQ(Logs.Count(LogType::Error, Missing), 2);
}

TEST_F(LocatorTest, AnInactiveLocatorIsNotFound)
{
    auto& go = Make("Services");
    go.AddComponent<Locator>();
    // Must come before the first Instance call, or the locator would already be cached and still
    // be returned.
    go.SetActive(false);
    EXPECT_EQ(Locator::Instance(), nullptr);
}

TEST_F(LocatorTest, TheCachedInstanceIsForgottenWhenTheNextSceneLoads)
{
    Make("Services").AddComponent<Locator>();
    // Fills the cache first; without this the null after the reset would not show that anything
    // was forgotten.
    ASSERT_NE(Locator::Instance(), nullptr);
    ResetScene();
    EXPECT_EQ(Locator::Instance(), nullptr);
}

TEST_F(LocatorTest, EachZoneRecordHoldsThatZonesOwnObjectsAndAnUnknownZoneIsReported)
{
    auto& locator = Make("Services").AddComponent<Locator>();
    // Every pool and list gets an object of its own, so a record that mixes up the zones fails on
    // a pointer comparison.
    auto pool = [this](const char* name) { return &Make(name).AddComponent<game::GameObjectPool>(); };
    auto list = [this](const char* name)
    { return &Make(name).AddComponent<game::ResourceExpectingFacilityList>(); };
    game::ZoneData forest;
    game::ZoneData beach;
    locator.ForestData = &forest;
    locator.BeachData = &beach;
    // Two pools here against one for the beach, so swapped lists also differ in size.
    locator.PoolHouseForest = {pool("ForestHouse0"), pool("ForestHouse1")};
    locator.PoolHouseBeach = {pool("BeachHouse0")};
    locator.PoolTableForest = pool("ForestTable");
    locator.PoolTableBeach = pool("BeachTable");
    locator.ForestVisitorPool = pool("ForestVisitors");
    locator.BeachVisitorPool = pool("BeachVisitors");
    locator.ForestVisitorExitPoint = &Make("ForestExit").GetTransform();
    locator.BeachVisitorExitPoint = &Make("BeachExit").GetTransform();
    locator.ForestResourceExpectingFacilityList = list("ForestList");
    locator.BeachResourceExpectingFacilityList = list("BeachList");

    const game::ZoneRecord f = locator.Zone(game::ZoneTypes::Forest);
    EXPECT_EQ(f.Type, game::ZoneTypes::Forest);
    EXPECT_EQ(f.Data, &forest);
    // Stops the test here on a wrong size, since the next line indexes the vector.
    ASSERT_EQ(f.HousePools.size(), 2u);
    EXPECT_EQ(f.HousePools[1], locator.PoolHouseForest[1]);
    EXPECT_EQ(f.TablePool, locator.PoolTableForest);
    EXPECT_EQ(f.VisitorPool, locator.ForestVisitorPool);
    EXPECT_EQ(f.VisitorExitPoint, locator.ForestVisitorExitPoint);
    EXPECT_EQ(f.ExpectingList, locator.ForestResourceExpectingFacilityList);

    const game::ZoneRecord b = locator.Zone(game::ZoneTypes::Beach);
    EXPECT_EQ(b.Type, game::ZoneTypes::Beach);
    EXPECT_EQ(b.Data, &beach);
    ASSERT_EQ(b.HousePools.size(), 1u);
    EXPECT_EQ(b.HousePools[0], locator.PoolHouseBeach[0]);
    EXPECT_EQ(b.TablePool, locator.PoolTableBeach);
    EXPECT_EQ(b.VisitorPool, locator.BeachVisitorPool);
    EXPECT_EQ(b.VisitorExitPoint, locator.BeachVisitorExitPoint);
    EXPECT_EQ(b.ExpectingList, locator.BeachResourceExpectingFacilityList);

    // Each facility kind finds its ladder and its pool in its own zone's record.
    using game::FacilityTypes;
    struct Case
    {
        FacilityTypes Type;
        // Compared by address: the ladder must be the vector inside the zone's own data, not an
        // equal copy.
        const std::vector<game::FacilityData>* Ladder;
        game::GameObjectPool* Pool; ///< at level 0
    };
    for (const Case& c : {Case{FacilityTypes::HouseForest, &forest.HouseData, locator.PoolHouseForest[0]},
                          Case{FacilityTypes::TableForest, &forest.TableData, locator.PoolTableForest},
                          Case{FacilityTypes::HouseBeach, &beach.HouseData, locator.PoolHouseBeach[0]},
                          Case{FacilityTypes::TableBeach, &beach.TableData, locator.PoolTableBeach}})
    {
        SCOPED_TRACE(platform::EnumName(c.Type));
        // The zone comes from the facility type itself, so HouseBeach has to lead to the beach
        // record before its pool is looked up.
        const game::ZoneRecord zone = locator.Zone(game::ZoneOf(c.Type));
        EXPECT_EQ(zone.FacilityLadder(c.Type), c.Ladder);
        EXPECT_EQ(zone.FacilityPool(c.Type, 0), c.Pool);
    }
    // For houses the level is the index into HousePools: level 1 gives ForestHouse1.
    EXPECT_EQ(f.FacilityPool(FacilityTypes::HouseForest, 1), locator.PoolHouseForest[1]);

    // 5 is neither Forest nor Beach. The caller still gets a record, but with null pointers and no
    // house pools, and one error is logged.
    const game::ZoneRecord unknown = locator.Zone(static_cast<game::ZoneTypes>(5));
    EXPECT_EQ(unknown.Data, nullptr);
    EXPECT_TRUE(unknown.HousePools.empty());
    EXPECT_EQ(unknown.VisitorPool, nullptr);
    EXPECT_EQ(Logs.Count(LogType::Error, "Unknown zone type"), 1);
}

} // namespace
