// A save file written by the build that had only the Forest, kept byte for byte as
// fixtures/forest_only.save.vorn: money 437, player speed level 1 and carry level 2, the Forest's
// helper hired at speed level 1, the woodcutter at speed 2 and capacity 1, the chef at speed 1 and
// capacity 3, the house built and bought up to level 1, the table with 3 of its 8 wood missing.
// The two-zone scene must find all of that where it was, and give the Beach a fresh start.

#include "game/agents/ai_helper.h"
#include "game/data/save_data.h"
#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/player/player.h"
#include "game/production/resource_producer.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "support/file_fixtures.h"
#include "support/game_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace
{

const std::filesystem::path ForestOnlySave =
    std::filesystem::path(__FILE__).parent_path() / "fixtures" / "forest_only.save.vorn";

class ForestOnlySaveTest : public tidewood::test::GameFixture
{
protected:
    game::BuildingSite& Site(const char* path)
    {
        return *GetScene().Find(path)->GetComponent<game::BuildingSite>();
    }
    game::ResourceProducer& Station(const char* path)
    {
        return *GetScene().Find(path)->GetComponent<game::ResourceProducer>();
    }
    game::Facility* BuiltOn(const game::BuildingSite& site)
    {
        for (game::Facility* f : GetScene().FindObjectsOfType<game::Facility>())
            if (f->BuiltFrom == &site)
                return f;
        return nullptr;
    }
};

TEST_F(ForestOnlySaveTest, AForestOnlySaveKeepsItsForestProgressAndTheBeachStartsFresh)
{
    const std::vector<std::uint8_t> kept = tidewood::test::ReadBytes(ForestOnlySave);
    ASSERT_EQ(kept.size(), 22u + 2u * 2u + 4u * 2u) << "two stations and two plots, as the Forest had";
    tidewood::test::WriteBytes(DataFolder() / "save.vorn", kept);
    ASSERT_NO_FATAL_FAILURE(LoadMainScene());
    Step(2, 1.0f / 32.0f);

    game::Player& player = *game::Locator::Instance()->PlayerInstance;
    EXPECT_EQ(player.Money(), 437u);
    EXPECT_EQ(player.MovementSpeedLevel, 1);
    EXPECT_EQ(player.CarryLimitLevel, 2);
    auto* forestHelper = GetScene().Find("/World/Forest/Helper")->GetComponent<game::AIHelper>();
    EXPECT_TRUE(forestHelper->Purchased);
    EXPECT_EQ(forestHelper->MovementSpeedLevel(), 1);

    EXPECT_EQ(Station("/World/Forest/Stations/Woodcutter").IntervalLevel(), 2);
    EXPECT_EQ(Station("/World/Forest/Stations/Woodcutter").CapacityLevel(), 1);
    EXPECT_EQ(Station("/World/Forest/Stations/Chef").IntervalLevel(), 1);
    EXPECT_EQ(Station("/World/Forest/Stations/Chef").CapacityLevel(), 3);

    game::BuildingSite& house = Site("/World/Forest/Sites/HouseSite");
    EXPECT_TRUE(house.IsBuilt);
    game::Facility* built = BuiltOn(house);
    ASSERT_NE(built, nullptr) << "the Forest house stands again";
    EXPECT_EQ(built->Type, game::FacilityTypes::HouseForest);
    EXPECT_EQ(built->Level, 1);
    game::BuildingSite& table = Site("/World/Forest/Sites/TableSite");
    EXPECT_FALSE(table.IsBuilt);
    EXPECT_EQ(table.RemainingWood(), 3);
    EXPECT_EQ(BuiltOn(table), nullptr);

    // The Beach had no entries in the file: its stations start at level 0 and its plots empty.
    for (const char* path : {"/World/Beach/Stations/BeachWoodcutter", "/World/Beach/Stations/Barista"})
    {
        EXPECT_EQ(Station(path).IntervalLevel(), 0) << path;
        EXPECT_EQ(Station(path).CapacityLevel(), 0) << path;
    }
    for (const char* path : {"/World/Beach/Sites/BeachHouseSite1", "/World/Beach/Sites/BeachHouseSite2",
                             "/World/Beach/Sites/BeachTableSite"})
    {
        game::BuildingSite& beach = Site(path);
        EXPECT_FALSE(beach.IsBuilt) << path;
        EXPECT_EQ(beach.RemainingWood(), beach.RequiredWood) << path;
        EXPECT_EQ(BuiltOn(beach), nullptr) << path;
    }
    const game::SaveData& record = game::SaveLoad::Data();
    EXPECT_EQ(record.BuildingSiteStates.size(), 5u);
    EXPECT_EQ(record.ResourceProducerUpgradeStates.size(), 4u);
}

TEST_F(ForestOnlySaveTest, TheNextSaveKeepsTheForestEntriesFirstAndAddsTheBeachsAfterThem)
{
    tidewood::test::WriteBytes(DataFolder() / "save.vorn", tidewood::test::ReadBytes(ForestOnlySave));
    ASSERT_NO_FATAL_FAILURE(LoadMainScene());
    Step(2, 1.0f / 32.0f);
    game::Locator::Instance()->PlayerInstance->AddMoney(1); // saves
    Step(2, 1.0f / 32.0f);
    game::Locator::Instance()->SaveLoadInstance->FlushWrites();

    const std::vector<std::uint8_t> kept = tidewood::test::ReadBytes(ForestOnlySave);
    const std::vector<std::uint8_t> now = tidewood::test::ReadBytes(DataFolder() / "save.vorn");
    ASSERT_EQ(now.size(), 22u + 2u * 4u + 4u * 5u);
    // Fixed fields as kept but the money, 438 now.
    EXPECT_EQ(now[0], 438 & 0xFF);
    EXPECT_EQ(now[1], 438 >> 8);
    EXPECT_TRUE(std::equal(kept.begin() + 4, kept.begin() + 20, now.begin() + 4));
    // Producers: the Forest's two as they were, then the Beach's two at levels 0.
    EXPECT_EQ(now[20], 4);
    EXPECT_TRUE(std::equal(kept.begin() + 21, kept.begin() + 25, now.begin() + 21));
    EXPECT_EQ((std::vector<std::uint8_t>(now.begin() + 25, now.begin() + 29)),
              (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // Sites: the Forest's two as they were, then the Beach's three, empty, missing all their wood.
    EXPECT_EQ(now[29], 5);
    EXPECT_TRUE(std::equal(kept.begin() + 26, kept.end(), now.begin() + 30));
    const std::vector<std::uint16_t> beachWood = {Site("/World/Beach/Sites/BeachHouseSite1").RequiredWood,
                                                  Site("/World/Beach/Sites/BeachHouseSite2").RequiredWood,
                                                  Site("/World/Beach/Sites/BeachTableSite").RequiredWood};
    for (std::size_t i = 0; i < beachWood.size(); ++i)
    {
        const std::size_t at = 38 + 4 * i;
        EXPECT_EQ(now[at], 0) << "built flag of Beach plot " << i;
        EXPECT_EQ(now[at + 1], 0) << "level of Beach plot " << i;
        EXPECT_EQ(now[at + 2] | (now[at + 3] << 8), beachWood[i]) << "wood of Beach plot " << i;
    }
}

} // namespace
