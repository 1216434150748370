// The trip between the zones in the shipped scene, by pointer alone: a player past the tutorial with
// enough money walks onto the Forest's gate and stands there until it is paid, goes through to the
// Beach, builds a Beach house, stocks it with the barista's cocktails, collects what its visitors
// pay and comes back through the Beach's gate; a restart finds the gate open, the house built and
// the money kept.

#include "game/data/save_data.h"
#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/facilities/money_stack.h"
#include "game/player/player.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "game/zones/teleporter.h"
#include "platform/services/analytics.h"
#include "support/file_fixtures.h"
#include "support/main_scene_record.h"
#include "support/stick_walk.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
using game::Facility;
using game::Locator;
using game::Teleporter;

constexpr const char* ForestGate = "/World/Forest/Gate";
constexpr const char* BeachGate = "/World/Beach/Gate";
constexpr const char* BeachHouseSite = "/World/Beach/Sites/BeachHouseSite1";
constexpr std::size_t BeachHouseEntry = 2; // after the Forest's house and table

class TeleporterTripTest : public tidewood::test::StickWalkFixture
{
protected:
    /// A player past the tutorial with `money`, who carries ten at a time, and a Beach plot short of
    /// its last ten pieces of wood, as the save file of an earlier run holds them.
    void StartFrom(std::uint32_t money)
    {
        game::SaveData record = tidewood::test::MainSceneDefaultRecord();
        record.OnboardingCompleted = true;
        record.HapticEnabled = true;
        record.PlayerMoney = money;
        record.PlayerCarryCapacityLevel = 2;
        record.BuildingSiteStates.at(BeachHouseEntry).RemainingWood = 10;
        tidewood::test::WriteBytes(DataFolder() / "save.vorn", game::SerializeSaveData(record));
        StartGame();
    }
    void StartGame()
    {
        ASSERT_NO_FATAL_FAILURE(LoadMainScene());
        Step(2, Dt);
    }
    platform::GameObject& Object(const char* path)
    {
        platform::GameObject* o = GetScene().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    glm::vec3 At(const char* path) { return Object(path).GetTransform().Position(); }
    Teleporter& Gate(const char* path) { return *Object(path).GetComponent<Teleporter>(); }
    /// The middle of the gate's pad, in front of its portal, where the player stands to use it.
    glm::vec3 PadOf(const char* path) { return At(path) + glm::vec3(0.0f, 0.0f, -0.5f); }
    bool Near(const glm::vec3& at, float radius = 0.5f)
    {
        const glm::vec3 p = ThePlayer().GetTransform().Position();
        return glm::distance(glm::vec2(p.x, p.z), glm::vec2(at.x, at.z)) < radius;
    }
    Facility* BuiltOn(const char* sitePath)
    {
        const auto* site = Object(sitePath).GetComponent<game::BuildingSite>();
        for (Facility* f : GetScene().FindObjectsOfType<Facility>())
            if (f->BuiltFrom == site)
                return f;
        return nullptr;
    }
    int PurchaseEvents() const
    {
        return static_cast<int>(std::count(Analytics.Events().begin(), Analytics.Events().end(),
                                           platform::AnalyticsCapture::Event{"purchase:teleporter", 1.0f}));
    }

    platform::AnalyticsCapture Analytics;
};

TEST_F(TeleporterTripTest, PayTheGateBuildAndRunABeachHouseComeBackAndARestartKeepsItAll)
{
    constexpr std::uint32_t Spare = 120;
    StartGame();
    const std::uint32_t price = Gate(ForestGate).Price;
    ResetScene();
    StartFrom(price + Spare);
    const glm::vec3 beachStart = Locator::Instance()->BeachData->StartPosition;
    const glm::vec3 forestStart = Locator::Instance()->ForestData->StartPosition;

    // Pay: walk onto the pad and stand there until the last coin lands; the trip follows at once.
    ASSERT_TRUE(WalkTo({PadOf(ForestGate)}));
    ASSERT_TRUE(WaitUntil([&] { return static_cast<bool>(Teleporter::Unlocked); }, 90.0f))
        << "paid " << Gate(ForestGate).ReceivedMoney() << " of " << price;
    EXPECT_EQ(ThePlayer().Money(), Spare);
    EXPECT_EQ(PurchaseEvents(), 1);
    ASSERT_TRUE(WaitUntil([&] { return Near(beachStart); }, 3.0f)) << "through to the Beach";

    // Build a Beach house with the Beach woodcutter's wood.
    auto& site = *Object(BeachHouseSite).GetComponent<game::BuildingSite>();
    ASSERT_TRUE(WalkTo({At("/World/Beach/Stations/BeachWoodcutter/Pile")}));
    ASSERT_TRUE(WaitUntil([&] { return ThePlayer().CollectedResources.Count() >= 10; }, 30.0f));
    ASSERT_TRUE(WalkTo({site.GetTransform().Position()}));
    ASSERT_TRUE(WaitUntil([&] { return site.IsBuilt; }, 20.0f)) << "still missing " << site.RemainingWood();
    Facility* house = BuiltOn(BeachHouseSite);
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->Type, game::FacilityTypes::HouseBeach);
    ASSERT_TRUE(WaitUntil([&] { return house->AcceptingResources(); }, 5.0f));

    // Stock it with the barista's cocktails; its visitors use it and pay.
    const game::FacilityData& level0 = Locator::Instance()->BeachData->HouseData.at(0);
    ASSERT_TRUE(WalkTo({At("/World/Beach/Stations/Barista/Pile")}));
    ASSERT_TRUE(WaitUntil(
        [&] { return ThePlayer().CollectedResources.Count() >= level0.RequiredResourceCount; }, 30.0f));
    const platform::Transform* dropOff = house->GetTransform().Find("DropOff");
    ASSERT_NE(dropOff, nullptr);
    ASSERT_TRUE(WalkTo({dropOff->Position()}));
    ASSERT_TRUE(
        WaitUntil([&] { return house->ReceivedResourceCount() == level0.RequiredResourceCount; }, 20.0f));
    game::MoneyStack* stack = house->MoneyStackReference;
    ASSERT_NE(stack, nullptr);
    const std::size_t banknotes = level0.IncomePerUsage / 2;
    ASSERT_TRUE(WaitUntil([&] { return stack->MoneyList.size() == banknotes; }, 60.0f))
        << "visitors in " << int(house->CurrentVisitorCount);
    ASSERT_TRUE(WalkTo({stack->GetTransform().Position()}, 0.6f));
    const std::uint32_t earned = Spare + 2 * static_cast<std::uint32_t>(banknotes);
    ASSERT_TRUE(WaitUntil([&] { return stack->MoneyList.empty() && ThePlayer().Money() == earned; }, 10.0f))
        << "money " << ThePlayer().Money();

    // Back through the Beach's gate.
    ASSERT_TRUE(WalkTo({PadOf(BeachGate)}));
    ASSERT_TRUE(WaitUntil([&] { return Near(forestStart); }, 4.0f)) << "back in the Forest";
    EXPECT_EQ(ThePlayer().Money(), earned) << "the open gate takes no more coins";

    // A restart finds the gates open, the Beach house standing and the money kept.
    Locator::Instance()->SaveLoadInstance->FlushWrites();
    ResetScene();
    StartGame();
    EXPECT_TRUE(static_cast<bool>(Teleporter::Unlocked));
    EXPECT_EQ(Gate(ForestGate).ReceivedMoney(), price);
    EXPECT_EQ(ThePlayer().Money(), earned);
    EXPECT_TRUE(Object(BeachHouseSite).GetComponent<game::BuildingSite>()->IsBuilt);
    ASSERT_NE(BuiltOn(BeachHouseSite), nullptr);
    EXPECT_EQ(BuiltOn(BeachHouseSite)->Type, game::FacilityTypes::HouseBeach);
    ASSERT_TRUE(WalkTo({PadOf(ForestGate)}));
    EXPECT_TRUE(WaitUntil([&] { return Near(beachStart); }, 4.0f)) << "the open gate needs no more coins";
    EXPECT_EQ(PurchaseEvents(), 1);
}

} // namespace
