// Plays the first loop of the real main scene headless, with pointer input only: wood from the
// woodcutter into the house plot, burgers from the chef into the new house, visitors in and out,
// and the banknotes collected. The wallet must end where the tuning says.
// (A new player's first loop, led by the tutorial, is played in tutorial_first_loop_test.cpp.)

#include "game/data/save_data.h"
#include "game/data/tuning.h"
#include "game/facilities/facility.h"
#include "game/facilities/money_stack.h"
#include "game/player/joystick.h"
#include "game/player/player.h"
#include "game/production/building_site.h"
#include "game/services/locator.h"
#include "platform/assets/asset_database.h"
#include "platform/nav/nav_mesh_builder.h"
#include "platform/nav/navigation_system.h"
#include "support/file_fixtures.h"
#include "support/game_fixture.h"

#include <filesystem>
#include <functional>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace
{
using game::Player;
using platform::GameObject;

class IncomeLoopTest : public tidewood::test::GameFixture
{
protected:
    static constexpr float Dt = 1.0f / 32.0f;
    static constexpr glm::vec2 DragOrigin{150.0f, 620.0f}; ///< window pixels, clear of every button
    static constexpr float DragPixels = 60.0f;             ///< a near-full stick at the default window

    Player& ThePlayer() { return *game::Locator::Instance()->PlayerInstance; }
    glm::vec3 At(const char* path) { return GetScene().Find(path)->GetTransform().Position(); }

    /// Lets go of the stick and runs frames until `done` holds; false after `limit` seconds.
    bool WaitUntil(const std::function<bool()>& done, float limit)
    {
        for (float t = 0.0f; t < limit; t += Dt)
        {
            if (done())
                return true;
            Pointer(false, DragOrigin.x, DragOrigin.y);
            Step(1, Dt);
        }
        return done();
    }

    /// Drags the stick toward each waypoint in turn until the player stands within `radius` of it.
    bool WalkTo(std::initializer_list<glm::vec3> waypoints, float radius = 0.4f)
    {
        // A fresh press each walk: the stick measures from where the finger went down.
        Pointer(false, DragOrigin.x, DragOrigin.y);
        Step(1, Dt);
        Pointer(true, DragOrigin.x, DragOrigin.y);
        Step(1, Dt);
        for (const glm::vec3& target : waypoints)
        {
            bool reached = false;
            for (float t = 0.0f; t < 30.0f && !reached; t += Dt)
            {
                const glm::vec3 p = ThePlayer().GetTransform().Position();
                glm::vec2 d{target.x - p.x, target.z - p.z};
                const float distance = glm::length(d);
                if (distance < radius)
                {
                    reached = true;
                    break;
                }
                // Ease off near the goal so the last frame does not overshoot the radius.
                const float reach = DragPixels * std::min(1.0f, distance / 1.5f + 0.2f);
                d = d / distance * reach;
                Pointer(true, DragOrigin.x + d.x, DragOrigin.y - d.y); // screen y grows downwards
                Step(1, Dt);
                _lastStick = ThePlayer().JoystickInstance->Value;
            }
            if (!reached)
            {
                const glm::vec3 p = ThePlayer().GetTransform().Position();
                ADD_FAILURE() << "stuck at (" << p.x << ", " << p.z << ") on the way to (" << target.x << ", "
                              << target.z << "), stick (" << _lastStick.x << ", " << _lastStick.y << ")";
                return false;
            }
        }
        Pointer(false, DragOrigin.x, DragOrigin.y);
        Step(1, Dt);
        return true;
    }

    glm::vec2 _lastStick{0.0f};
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
    auto* site = GetScene().Find("/World/Sites/HouseSite")->GetComponent<game::BuildingSite>();
    ASSERT_NE(site, nullptr);
    const glm::vec3 woodcutter = At("/World/Stations/Woodcutter/Pile");
    const glm::vec3 chef = At("/World/Stations/Chef/Pile");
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
