#include "facility_fixture.h"
#include "game/facilities/resource_expecting_facility_list.h"

#include <gtest/gtest.h>

namespace
{
using game::Facility;
using game::ResourceExpectingFacilityList;
using Facilities = std::vector<Facility*>;

class ResourceExpectingFacilityListTest : public tidewood::test::FacilityFixture
{
protected:
    void Listen()
    {
        _connections += ResourceExpectingFacilityList::FacilityAdded.Subscribe([this](Facility* f)
                                                                               { Added.push_back(f); });
        _connections += ResourceExpectingFacilityList::FacilityRemoved.Subscribe([this](Facility* f)
                                                                                 { Removed.push_back(f); });
    }

    ResourceExpectingFacilityList& ForestList() { return *Services().ForestResourceExpectingFacilityList; }
    ResourceExpectingFacilityList& BeachList() { return *Services().BeachResourceExpectingFacilityList; }

    Facilities Added;
    Facilities Removed;

private:
    platform::Connections _connections;
};

TEST_F(ResourceExpectingFacilityListTest, AListKeepsAndAnnouncesOnlyTheKindsItTracks)
{
    Load(House("ForestHouse", "[6, 0, 0]") + ",\n" + House("BeachHouse", "[-6, 0, 0]", "HouseBeach") + ",\n" +
         Table("BeachTable", "[0, 0, 8]", "TableBeach"));
    BeachList().SetEnabled(false); // only the Forest list speaks
    Listen();
    Facility& forest = FacilityAt("/ForestHouse");
    Facility& beach = FacilityAt("/BeachHouse");

    Step(5, 0.25f); // both houses accept, the Beach table says it does not
    EXPECT_EQ(ForestList().FacilityList, (Facilities{&forest}));
    EXPECT_EQ(Added, (Facilities{&forest}));
    EXPECT_TRUE(Removed.empty());

    beach.SetAcceptingResources(false);
    forest.SetAcceptingResources(false);
    EXPECT_TRUE(ForestList().FacilityList.empty());
    EXPECT_EQ(Removed, (Facilities{&forest}));

    // Listening again, the Beach list keeps its own zone's kinds.
    BeachList().SetEnabled(true);
    beach.SetAcceptingResources(true);
    EXPECT_EQ(BeachList().FacilityList, (Facilities{&beach}));
    EXPECT_TRUE(ForestList().FacilityList.empty());
}

TEST_F(ResourceExpectingFacilityListTest, TheClosestListedFacilityWinsOverAllThreeAxesAndTiesGoToTheOldest)
{
    Load(House("East", "[6, 0, 0]") + ",\n" + House("West", "[-6, 0, 0]"));
    Facility& east = FacilityAt("/East");
    Facility& west = FacilityAt("/West");
    Step(5, 0.25f);
    ASSERT_EQ(ForestList().FacilityList, (Facilities{&east, &west}));

    // East asks again: it is now the newer of the two.
    east.SetAcceptingResources(false);
    east.SetAcceptingResources(true);
    ASSERT_EQ(ForestList().FacilityList, (Facilities{&west, &east}));

    Facility* found = nullptr;
    ASSERT_TRUE(ForestList().TryFindClosestFacilityToPosition({0.0f, 0.0f, 0.0f}, found));
    EXPECT_EQ(found, &west);
    ASSERT_TRUE(ForestList().TryFindClosestFacilityToPosition({0.5f, 0.0f, 0.0f}, found));
    EXPECT_EQ(found, &east);

    // Height counts: West 3 m straight above the point is farther than East 2 m beside it.
    west.GetTransform().SetPosition({0.0f, 3.0f, 0.0f});
    east.GetTransform().SetPosition({2.0f, 0.0f, 0.0f});
    ASSERT_TRUE(ForestList().TryFindClosestFacilityToPosition({0.0f, 0.0f, 0.0f}, found));
    EXPECT_EQ(found, &east);
}

TEST_F(ResourceExpectingFacilityListTest, AnEmptyListFindsNothing)
{
    Load();
    Facility* found = reinterpret_cast<Facility*>(&found); // anything but null
    EXPECT_FALSE(ForestList().TryFindClosestFacilityToPosition({1.0f, 0.0f, 1.0f}, found));
    EXPECT_EQ(found, nullptr);
}

TEST_F(ResourceExpectingFacilityListTest, RemovalsAreAnnouncedAlsoForFacilitiesThatWereNotListed)
{
    Load(Table("Table", "[-6, 0, 0]") + ",\n" + House("House", "[6, 0, 0]"));
    Listen();
    Facility& table = FacilityAt("/Table");
    Facility& house = FacilityAt("/House");

    Step(5, 0.25f);
    // The table appears not accepting; the house appears accepting.
    EXPECT_EQ(Removed, (Facilities{&table}));
    EXPECT_EQ(ForestList().FacilityList, (Facilities{&house}));

    // Stocked, then full of visitors: two removals in one cycle, the second for a house no longer listed.
    Removed.clear();
    Land(house, 3);
    EXPECT_EQ(Removed, (Facilities{&house}));
    EXPECT_TRUE(ForestList().FacilityList.empty());
    for (int i = 0; i < 3; ++i)
        house.AddVisitor();
    EXPECT_EQ(Removed, (Facilities{&house, &house}));
    EXPECT_TRUE(ForestList().FacilityList.empty());
}

} // namespace
