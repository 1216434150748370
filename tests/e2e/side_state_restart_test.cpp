// What lies beside the save comes back after a quit, played through the real main scene by
// pointer: money on the piles (above their grids too), the zone the player was in with the camera
// there, and the stack they carried. A damaged side record starts the game as before.

#include "game/core/gameplay_events.h"
#include "game/data/save_data.h"
#include "game/data/side_record.h"
#include "game/data/side_record_file.h"
#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/facilities/money_stack.h"
#include "game/player/follow_camera.h"
#include "game/player/player.h"
#include "game/presentation/zone_money_indicator.h"
#include "game/production/resource.h"
#include "game/wiring/side_state.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "game/zones/teleporter.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/world_text.h"
#include "support/file_fixtures.h"
#include "support/main_scene_record.h"
#include "support/stick_walk.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace side_state_restart_test
{
namespace
{
using game::Facility;
using game::Locator;

constexpr const char* ForestGate = "/World/Forest/Gate";
constexpr const char* HouseSite = "/World/Forest/Sites/HouseSite";
constexpr const char* BeachHouseSite = "/World/Beach/Sites/BeachHouseSite1";
constexpr std::size_t ForestHouseEntry = 0;
constexpr std::size_t BeachHouseEntry = 2;

class SideStateRestartTest : public tidewood::test::StickWalkFixture
{
protected:
    /// A player past the tutorial with the gates paid, a house in each zone and a carry limit of 10.
    void WriteSave()
    {
        game::SaveData record = tidewood::test::MainSceneDefaultRecord();
        record.OnboardingCompleted = true;
        record.PlayerMoney = 100;
        record.PlayerCarryCapacityLevel = 2;
        record.TeleporterUnlocked = true;
        record.TeleporterReceivedMoney = 800;
        for (std::size_t entry : {ForestHouseEntry, BeachHouseEntry})
            record.BuildingSiteStates.at(entry) = {true, 0, 0};
        tidewood::test::WriteBytes(DataFolder() / "save.vorn", game::SerializeSaveData(record));
    }
    void StartGame()
    {
        ASSERT_NO_FATAL_FAILURE(LoadMainScene());
        Step(2, Dt);
    }
    void Quit()
    {
        Locator::Instance()->SaveLoadInstance->FlushWrites();
        ResetScene(); // the scene goes down as on a quit: the side record is written then
    }
    glm::vec3 At(const char* path) { return GetScene().Find(path)->GetTransform().Position(); }
    game::MoneyStack& PileOn(const char* sitePath)
    {
        const auto* site = GetScene().Find(sitePath)->GetComponent<game::BuildingSite>();
        for (Facility* f : GetScene().FindObjectsOfType<Facility>())
            if (f->BuiltFrom == site)
                return *f->MoneyStackReference;
        ADD_FAILURE() << "nothing stands on " << sitePath;
        return *GetScene().FindObjectsOfType<game::MoneyStack>().front();
    }
    float FlatDistance(glm::vec3 a, glm::vec3 b)
    {
        return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
    }
};

TEST_F(SideStateRestartTest, PileMoneyTheZoneAndTheCarriedStackComeBackAfterAQuitOnTheBeach)
{
    WriteSave();
    StartGame();
    // A long night's money on the Forest house (far above its grid) and a little on the Beach hut.
    PileOn(HouseSite).AddMoneyToStack(5000);
    PileOn(BeachHouseSite).AddMoneyToStack(7);
    ASSERT_EQ(PileOn(HouseSite).MoneyList.size(), PileOn(HouseSite).GridCapacity());

    // Take wood, then go through the gate to the Beach and quit there.
    ASSERT_TRUE(WalkTo({At("/World/Forest/Stations/Woodcutter/Pile")}));
    ASSERT_TRUE(WaitUntil([&] { return ThePlayer().CollectedResources.Count() >= 4; }, 20.0f));
    ASSERT_TRUE(WalkTo({At(ForestGate) + glm::vec3(0.0f, 0.0f, -0.5f)}));
    const glm::vec3 beachStart = Locator::Instance()->BeachData->StartPosition;
    ASSERT_TRUE(WaitUntil(
        [&] { return FlatDistance(ThePlayer().GetTransform().Position(), beachStart) < 0.5f; }, 6.0f));
    const std::size_t carried = ThePlayer().CollectedResources.Count();
    const std::uint32_t money = ThePlayer().Money();
    Quit();

    int stackChanges = 0;
    {
        const platform::Connection counting =
            game::GameplayEvents::CarriedStackChanged.Subscribe([&] { ++stackChanges; });
        StartGame();
    }
    EXPECT_EQ(stackChanges, 0) << "giving the stack back is no pick-up: nothing buzzes for it";
    EXPECT_LT(FlatDistance(ThePlayer().GetTransform().Position(), beachStart), 0.5f) << "back on the Beach";
    const glm::vec3 camera = Locator::Instance()->FollowCameraInstance->GetTransform().Position();
    EXPECT_GT(camera.x, 40.0f) << "the camera is on the Beach with the player";
    ASSERT_EQ(ThePlayer().CollectedResources.Count(), carried) << "the carried stack is kept";
    for (const game::Resource* item : ThePlayer().CollectedResources)
        EXPECT_EQ(item->ResourceType, game::ResourceTypes::Wood);
    EXPECT_EQ(ThePlayer().Money(), money);
    EXPECT_EQ(PileOn(HouseSite).BanknoteCount(), 5000u);
    EXPECT_EQ(PileOn(HouseSite).MoneyList.size(), PileOn(HouseSite).GridCapacity());
    EXPECT_EQ(PileOn(BeachHouseSite).BanknoteCount(), 7u);

    // Collected, the Beach's money pays as laid.
    ASSERT_TRUE(WalkTo({PileOn(BeachHouseSite).GetTransform().Position()}, 0.6f));
    ASSERT_TRUE(WaitUntil([&] { return ThePlayer().Money() == money + 14; }, 5.0f)) << ThePlayer().Money();
    EXPECT_EQ(PileOn(BeachHouseSite).BanknoteCount(), 0u);

    // A quit with everything collected leaves nothing on that pile to give back.
    Quit();
    StartGame();
    EXPECT_EQ(PileOn(BeachHouseSite).BanknoteCount(), 0u);
    EXPECT_EQ(PileOn(HouseSite).BanknoteCount(), 5000u);
    EXPECT_EQ(ThePlayer().Money(), money + 14);
}

TEST_F(SideStateRestartTest, ADamagedSideRecordStartsInTheForestWithNothingOnThePilesAndIsKeptAside)
{
    WriteSave();
    tidewood::test::WriteBytes(DataFolder() / "side_record.vorn", {'T', 'W', 'S', 'R', 1, 0, 200, 0});
    StartGame();
    EXPECT_LT(ThePlayer().GetTransform().Position().x, 20.0f) << "the Forest, as without a side record";
    EXPECT_EQ(PileOn(HouseSite).BanknoteCount(), 0u);
    EXPECT_TRUE(ThePlayer().CollectedResources.Empty());
    bool kept = false;
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder()))
        kept |= entry.path().filename().string().starts_with("side_record.vorn.damaged-");
    EXPECT_TRUE(kept);
}

TEST_F(SideStateRestartTest, ASideRecordWithoutItsSaveIsNotUsed)
{
    game::SideRecord stray;
    stray.Zone = game::ZoneTypes::Beach;
    stray.Piles = {{ForestHouseEntry, 40}};
    tidewood::test::WriteBytes(DataFolder() / "side_record.vorn", game::SerializeSideRecord(stray));
    StartGame(); // a new player: no save file
    EXPECT_LT(ThePlayer().GetTransform().Position().x, 20.0f);
    EXPECT_TRUE(GetScene().FindObjectsOfType<game::MoneyStack>().empty() ||
                GetScene().FindObjectsOfType<game::MoneyStack>().front()->BanknoteCount() == 0);
}

TEST_F(SideStateRestartTest, OnTheBeachTheHudAndTheGateSayHowMuchWaitsInTheForest)
{
    WriteSave();
    StartGame();
    platform::GameObject& hud = *GetScene().Find("/UI/ZoneMoneyIndicator/Display");
    platform::GameObject& gateSign = *GetScene().Find("/World/Beach/Gate/MoneyWaiting/Label");
    PileOn(HouseSite).AddMoneyToStack(150); // above the grid: 300 money
    Step(1, Dt);
    EXPECT_FALSE(hud.ActiveSelf()) << "in the Forest, the Beach has nothing waiting";

    ASSERT_TRUE(WalkTo({At(ForestGate) + glm::vec3(0.0f, 0.0f, -0.5f)}));
    const glm::vec3 beachStart = Locator::Instance()->BeachData->StartPosition;
    ASSERT_TRUE(WaitUntil(
        [&] { return FlatDistance(ThePlayer().GetTransform().Position(), beachStart) < 0.5f; }, 6.0f));
    Step(1, Dt);
    ASSERT_TRUE(hud.ActiveInHierarchy());
    EXPECT_EQ(GetScene().Find("/UI/ZoneMoneyIndicator/Display/Zone")->GetComponent<platform::Text>()->Value,
              "FOREST");
    EXPECT_EQ(GetScene().Find("/UI/ZoneMoneyIndicator/Display/Amount")->GetComponent<platform::Text>()->Value,
              "300");
    ASSERT_TRUE(gateSign.ActiveInHierarchy());
    EXPECT_EQ(gateSign.GetComponent<platform::WorldText>()->Value, "$300");

    // Under the money panel, which keeps clear of a notch (both follow the safe area).
    const platform::UiBounds box = hud.GetComponent<platform::UiRect>()->ScreenRect();
    const platform::UiBounds panel =
        GetScene().Find("/UI/MoneyPanel")->GetComponent<platform::UiRect>()->ScreenRect();
    EXPECT_GE(box.Min.y, panel.Max.y) << "below the money panel, never over it";

    // More money in the Forest shows at once; collected (here: the pile emptied), the word goes.
    PileOn(HouseSite).AddMoneyToStack(10);
    Step(1, Dt);
    EXPECT_EQ(GetScene().Find("/UI/ZoneMoneyIndicator/Display/Amount")->GetComponent<platform::Text>()->Value,
              "320");
    PileOn(HouseSite).EmptyStack();
    for (int i = 0; i < 20; ++i)
        Step(1, Dt);
    EXPECT_FALSE(hud.ActiveSelf());
    EXPECT_FALSE(gateSign.ActiveSelf());
}

} // namespace
} // namespace side_state_restart_test
