// Buys upgrades in the real main scene with pointer input only, from a save with money, the
// tutorial done and the house built: the player's zone sells a speed level, the chef's zone more
// capacity, the helper's zone the helper. Then the finger leaves the screen and the helper alone
// carries the chef's burgers into the house until its visitors pay. Last the game starts again from
// the file it wrote and every purchase is there.

#include "game/agents/ai_helper.h"
#include "game/data/save_data.h"
#include "game/data/tuning.h"
#include "game/facilities/facility.h"
#include "game/facilities/money_stack.h"
#include "game/player/joystick.h"
#include "game/player/player.h"
#include "game/production/resource_producer.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "game/zones/upgrade_widgets.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "support/stick_walk.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace
{
using game::Locator;

class UpgradePurchasesTest : public tidewood::test::StickWalkFixture
{
protected:
    static constexpr float Aside =
        10.8f; ///< world x of a lane east of the chef's zones, clear of all of them

    glm::vec3 At(const char* path) { return GetScene().Find(path)->GetTransform().Position(); }
    bool Shown(const char* path) { return GetScene().Find(path)->ActiveSelf(); }
    game::AIHelper& Helper()
    {
        return *GetScene().Find("/World/Forest/Helper")->GetComponent<game::AIHelper>();
    }
    game::Facility* House()
    {
        for (game::Facility* f : GetScene().FindObjectsOfType<game::Facility>())
            if (f->IsHouse())
                return f;
        return nullptr;
    }

    void StartGame()
    {
        ASSERT_NO_FATAL_FAILURE(LoadMainScene());
        Step(2, Dt);
    }

    /// A finger press and release on the middle of a widget.
    void Tap(const platform::Component& widget)
    {
        const glm::vec2 c = widget.GetGameObject().GetComponent<platform::UiRect>()->ScreenRect().Center();
        Pointer(true, c.x, c.y);
        Step(1, Dt);
        Pointer(false, c.x, c.y);
        Step(1, Dt);
    }
    void Tap(const char* path) { Tap(*GetScene().Find(path)->GetComponent<platform::UiRect>()); }

    /// Walks onto a zone, waits for its panel, and checks the stick is frozen under it.
    void OpenByWalking(const char* panel, std::initializer_list<glm::vec3> way)
    {
        ASSERT_TRUE(WalkTo(way));
        ASSERT_TRUE(WaitUntil([&] { return Shown(panel); }, 2.0f)) << panel;
        const glm::vec3 before = ThePlayer().GetTransform().Position();
        Pointer(true, DragOrigin.x, DragOrigin.y);
        Step(1, Dt);
        Pointer(true, DragOrigin.x + DragPixels, DragOrigin.y);
        Step(8, Dt);
        EXPECT_LT(glm::length(ThePlayer().GetTransform().Position() - before), 1e-3f)
            << "frozen under " << panel;
        Pointer(false, DragOrigin.x, DragOrigin.y);
        Step(1, Dt);
    }
};

TEST_F(UpgradePurchasesTest,
       SpeedChefCapacityAndTheHelperAreBoughtByPointerTheHelperStocksTheHouseAndARestartKeepsAll)
{
    game::SaveData earlier = game::MakeDefaultSaveData(2, std::vector<std::uint16_t>{18, 8});
    earlier.OnboardingCompleted = true;
    earlier.PlayerMoney = 2000;
    earlier.BuildingSiteStates[0] = {true, 0, 0}; // the house, for the helper to stock
    const std::vector<std::uint8_t> bytes = game::SerializeSaveData(earlier);
    std::ofstream(DataFolder() / "save.vorn", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    StartGame();
    const Locator& locator = *Locator::Instance();
    const game::PlayerData& player = *locator.PlayerDataInstance;
    const game::ZoneData& forest = *locator.ForestData;
    std::uint32_t money = 2000;

    // The player's own zone: one speed level.
    const glm::vec3 playerZone = At("/World/Forest/UpgradeZones/Player");
    ASSERT_NO_FATAL_FAILURE(OpenByWalking("/UI/PlayerUpgradePanel", {playerZone}));
    Tap(*locator.PlayerMovementSpeed->BuyButton);
    money -= player.MovementSpeed[1].Price;
    EXPECT_EQ(ThePlayer().Money(), money);
    EXPECT_EQ(ThePlayer().MovementSpeedLevel, 1);
    EXPECT_EQ(locator.PlayerMovementSpeed->LevelText->Value, "2");
    Tap("/UI/PlayerUpgradePanel/Card/CloseButton");
    EXPECT_FALSE(Shown("/UI/PlayerUpgradePanel"));
    EXPECT_TRUE(locator.JoystickInstance->Enabled);

    // The chef's zone: one capacity level.
    const glm::vec3 chefZone = At("/World/Forest/UpgradeZones/Chef");
    ASSERT_NO_FATAL_FAILURE(OpenByWalking(
        "/UI/ChefUpgradePanel", {{Aside, 0.0f, playerZone.z}, {Aside, 0.0f, chefZone.z}, chefZone}));
    Tap(*locator.ChefCapacity->BuyButton);
    money -= forest.BurgerProductionLimit[1].Price;
    EXPECT_EQ(ThePlayer().Money(), money);
    EXPECT_EQ(GetScene()
                  .Find("/World/Forest/Stations/Chef")
                  ->GetComponent<game::ResourceProducer>()
                  ->CapacityLevel(),
              1);
    Tap("/UI/ChefUpgradePanel/Card/CloseButton");

    // The helper's zone: hiring closes the panel by itself.
    const glm::vec3 helperZone = At("/World/Forest/UpgradeZones/Helper");
    ASSERT_NO_FATAL_FAILURE(
        OpenByWalking("/UI/ForestHelperPurchasePanel",
                      {{Aside, 0.0f, chefZone.z}, {Aside, 0.0f, helperZone.z}, helperZone}));
    Tap(*locator.ForestHelperBuyButton);
    money -= forest.HelperPurchasePrice;
    EXPECT_EQ(ThePlayer().Money(), money);
    EXPECT_FALSE(Shown("/UI/ForestHelperPurchasePanel"));
    EXPECT_TRUE(locator.JoystickInstance->Enabled);
    EXPECT_FALSE(Shown("/World/Forest/UpgradeZones/Helper/HireMe"));
    EXPECT_TRUE(Helper().Purchased);

    // Hands off the screen: whatever reaches the house now, the helper brought.
    game::Facility* house = House();
    ASSERT_NE(house, nullptr);
    const game::FacilityData& level0 = forest.HouseData.at(0);
    const glm::vec3 standing = ThePlayer().GetTransform().Position();
    const std::size_t playerCarries = ThePlayer().CollectedResources.Count();
    ASSERT_TRUE(WaitUntil([&] { return house->AcceptingResources(); }, 10.0f));
    ASSERT_TRUE(WaitUntil(
        [&]
        { return Helper().CollectedResources.Count() == static_cast<std::size_t>(Helper().CarryLimit()); },
        30.0f))
        << "the helper loads at the chef";
    EXPECT_EQ(Helper().TargetFacility(), house);
    ASSERT_TRUE(WaitUntil([&] { return house->SentResourceCount == level0.RequiredResourceCount; }, 60.0f))
        << "sent " << int(house->SentResourceCount) << " of " << int(level0.RequiredResourceCount);
    ASSERT_TRUE(WaitUntil([&] { return !house->AcceptingResources(); }, 5.0f)) << "the house is stocked";
    ASSERT_TRUE(WaitUntil(
        [&] { return house->MoneyStackReference->MoneyList.size() * 2 >= level0.IncomePerUsage; }, 90.0f))
        << "the visitors pay; banknotes " << house->MoneyStackReference->MoneyList.size();
    EXPECT_EQ(ThePlayer().Money(), money) << "nobody took the income";
    EXPECT_EQ(ThePlayer().CollectedResources.Count(), playerCarries);
    EXPECT_LT(glm::length(ThePlayer().GetTransform().Position() - standing), 1e-3f)
        << "the player stood still";
    locator.SaveLoadInstance->FlushWrites();

    // Quit and start again from the file.
    ResetScene();
    StartGame();
    EXPECT_EQ(ThePlayer().Money(), money);
    EXPECT_EQ(ThePlayer().MovementSpeedLevel, 1);
    EXPECT_EQ(GetScene()
                  .Find("/World/Forest/Stations/Chef")
                  ->GetComponent<game::ResourceProducer>()
                  ->CapacityLevel(),
              1);
    EXPECT_TRUE(game::SaveLoad::Data().ForestHelperPurchased);
    EXPECT_TRUE(Helper().Purchased);
    EXPECT_FALSE(Shown("/World/Forest/UpgradeZones/Helper/HireMe"));
}

} // namespace
