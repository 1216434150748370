// Plays the first loop of the real main scene headless, with pointer input only: wood from the
// woodcutter into the house plot, burgers from the chef into the new house, visitors in and out,
// and the banknotes collected. The wallet must end where the tuning says.
// (A new player's first loop, led by the tutorial, is played in tutorial_first_loop_test.cpp.)

#include "game/data/save_data.h"
#include "game/data/tuning.h"
#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/facilities/money_stack.h"
#include "game/player/joystick.h"
#include "game/player/player.h"
#include "game/world/locator.h"
#include "platform/assets/asset_database.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/navigation_system.h"
#include "support/file_fixtures.h"
#include "support/stick_walk.h"

#include <filesystem>
#include <functional>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace
{
using game::Player;
using platform::GameObject;

class IncomeLoopTest : public tidewood::test::StickWalkFixture
{
protected:
    glm::vec3 At(const char* path) { return GetScene().Find(path)->GetTransform().Position(); }
};

TEST_F(IncomeLoopTest, APlayerPastTheTutorialBuildsAHouseStocksItAndCollectsItsIncome)
{
    // The whole scene from the start, as a player who has done the tutorial sees it (the tutorial
    // keeps stations back and has its own end-to-end test).
    game::SaveData record = game::MakeDefaultSaveData(2, std::vector<std::uint16_t>{18, 8});
    record.OnboardingCompleted = true;
    tidewood::test::WriteBytes(DataFolder() / "save.vorn", game::SerializeSaveData(record));
    ASSERT_NO_FATAL_FAILURE(LoadMainScene());
    Step(2, Dt);

    const game::ZoneData& forest = *game::Locator::Instance()->ForestData;
    const game::FacilityData& level0 = forest.HouseData.at(0);
    auto* site = GetScene().Find("/World/Forest/Sites/HouseSite")->GetComponent<game::BuildingSite>();
    ASSERT_NE(site, nullptr);
    const glm::vec3 woodcutter = At("/World/Forest/Stations/Woodcutter/Pile");
    const glm::vec3 chef = At("/World/Forest/Stations/Chef/Pile");
    const glm::vec3 plot = site->GetTransform().Position();
    const glm::vec3 lane{0.0f, 0.0f, 8.0f}; // the open path between the stations and the plots

    const int obstaclesBefore = GetScene().System<platform::NavigationSystem>().Mesh()->ObstacleCount();

    // Wood: as many trips as the plot needs.
    int trips = 0;
    while (site->TotalAddedWood < site->RequiredWood && trips < 6)
    {
        ++trips;
        ASSERT_TRUE(WalkTo({lane, {woodcutter.x + 1.5f, 0.0f, woodcutter.z - 1.5f}, woodcutter}));
        const std::size_t want = std::min<std::size_t>(static_cast<std::size_t>(ThePlayer().CarryLimit()),
                                                       site->RequiredWood - site->TotalAddedWood);
        ASSERT_TRUE(WaitUntil([&] { return ThePlayer().CollectedResources.Count() >= want; }, 40.0f))
            << "carrying " << ThePlayer().CollectedResources.Count();
        ASSERT_TRUE(WalkTo({{woodcutter.x + 1.5f, 0.0f, woodcutter.z - 1.5f}, lane, plot}));
        ASSERT_TRUE(WaitUntil([&] { return ThePlayer().CollectedResources.Empty(); }, 30.0f));
    }
    ASSERT_TRUE(WaitUntil([&] { return site->IsBuilt; }, 10.0f))
        << "remaining wood " << site->RemainingWood();

    // The house stands on the plot, waits out its appear time, then asks for burgers.
    game::Facility* house = nullptr;
    for (game::Facility* f : GetScene().FindObjectsOfType<game::Facility>())
        if (f->BuiltFrom == site)
            house = f;
    ASSERT_NE(house, nullptr);
    EXPECT_GT(GetScene().System<platform::NavigationSystem>().Mesh()->ObstacleCount(), obstaclesBefore)
        << "visitors walk around the new house";
    ASSERT_TRUE(WaitUntil([&] { return house->AcceptingResources(); }, 5.0f));

    ASSERT_TRUE(WalkTo({lane, {chef.x - 1.5f, 0.0f, chef.z - 1.5f}, chef}));
    ASSERT_TRUE(WaitUntil(
        [&] { return ThePlayer().CollectedResources.Count() >= level0.RequiredResourceCount; }, 40.0f));
    const glm::vec3 dropoff = At("/HouseForest0_objects/HouseForest0/DropOff");
    ASSERT_TRUE(WalkTo({{chef.x - 1.5f, 0.0f, chef.z - 1.5f}, lane, dropoff}));
    ASSERT_TRUE(
        WaitUntil([&] { return house->ReceivedResourceCount() == level0.RequiredResourceCount; }, 20.0f))
        << "received " << int(house->ReceivedResourceCount()) << ", sent " << int(house->SentResourceCount)
        << ", carrying " << ThePlayer().CollectedResources.Count();
    ASSERT_TRUE(WaitUntil([&] { return house->BeingUsed(); }, 30.0f))
        << "visitors in " << int(house->CurrentVisitorCount);

    // Visitors come in, use the house and leave; the income lands on the money stack.
    game::MoneyStack* stack = house->MoneyStackReference;
    const std::size_t banknotes = level0.IncomePerUsage / 2;
    ASSERT_TRUE(WaitUntil([&] { return stack->MoneyList.size() == banknotes; }, 60.0f));

    const std::uint32_t before = ThePlayer().Money();
    ASSERT_TRUE(WalkTo({stack->GetTransform().Position()}, 0.6f));
    ASSERT_TRUE(WaitUntil(
        [&] { return stack->MoneyList.empty() && ThePlayer().Money() == before + 2 * banknotes; }, 10.0f));
    EXPECT_EQ(ThePlayer().Money(), 2 * banknotes);
    EXPECT_EQ(ThePlayer().Money(), (level0.IncomePerUsage / 2) * 2);
}

} // namespace
