// A new player's first loop in the real main scene, from an empty data folder, with pointer input
// only: the stick is steered toward wherever the tutorial's arrow points (read from the scene, as
// a player reads it from the screen), through all six stages to the first money. Then the save
// file exists with the tutorial done, and a restart from that folder shows no tutorial and keeps
// the money and the house.

#include "game/data/save_data.h"
#include "game/data/tuning.h"
#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/facilities/money_stack.h"
#include "game/player/player.h"
#include "game/tutorial/onboarding.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "support/file_fixtures.h"
#include "support/main_scene_record.h"
#include "support/stick_walk.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using game::OnboardingStages;

class TutorialFirstLoopTest : public tidewood::test::StickWalkFixture
{
protected:
    static constexpr glm::vec2 Lane{0.0f, 8.0f};     ///< the open path between stations and plots
    static constexpr float StationsNorthEdge = 5.0f; ///< stations stand south of this z

    game::Onboarding* Tutorial()
    {
        platform::GameObject* object = GetScene().Find("/Tutorial");
        return object ? object->GetComponent<game::Onboarding>() : nullptr;
    }
    bool InStage(OnboardingStages stage) { return Tutorial() != nullptr && Tutorial()->Stage() == stage; }
    glm::vec2 PlayerAt()
    {
        const glm::vec3 p = ThePlayer().GetTransform().Position();
        return {p.x, p.z};
    }
    glm::vec2 ArrowTarget()
    {
        const glm::vec3 t = Tutorial()->ArrowTargetPosition();
        return {t.x, t.z};
    }

    /// The way round a station's body: in front of it, on the side of the path.
    static glm::vec2 BesideStation(glm::vec2 station)
    {
        return {station.x - std::copysign(1.5f, station.x), station.y - 1.5f};
    }
    static bool AtStations(glm::vec2 p) { return p.y < StationsNorthEdge && std::abs(p.x) > 2.5f; }

    /// Walks to `target` the way a player would: out in front of a station, along the lane between
    /// the stations and the plots, and in front of the next station.
    bool WalkTo(glm::vec2 target, float radius = 0.4f)
    {
        std::vector<glm::vec2> waypoints;
        const glm::vec2 from = PlayerAt();
        if (AtStations(from))
            waypoints.push_back(BesideStation(from));
        if ((from.y < StationsNorthEdge) != (target.y < StationsNorthEdge) || AtStations(target))
            waypoints.push_back(Lane);
        if (AtStations(target))
            waypoints.push_back(BesideStation(target));
        waypoints.push_back(target);
        return Steer(waypoints, radius);
    }

    bool Steer(const std::vector<glm::vec2>& waypoints, float radius)
    {
        // A fresh press each walk: the stick measures from where the finger went down.
        Pointer(false, DragOrigin.x, DragOrigin.y);
        Step(1, Dt);
        Pointer(true, DragOrigin.x, DragOrigin.y);
        Step(1, Dt);
        for (std::size_t i = 0; i < waypoints.size(); ++i)
        {
            const glm::vec2 target = waypoints[i];
            const float within = i + 1 == waypoints.size() ? radius : 0.6f;
            bool reached = false;
            for (float t = 0.0f; t < 30.0f && !reached; t += Dt)
            {
                glm::vec2 d = target - PlayerAt();
                const float distance = glm::length(d);
                if (distance < within)
                {
                    reached = true;
                    break;
                }
                // Ease off near the goal so the last frame does not overshoot the radius.
                d = d / distance * DragPixels * std::min(1.0f, distance / 1.5f + 0.2f);
                Pointer(true, DragOrigin.x + d.x, DragOrigin.y - d.y); // screen y grows downwards
                Step(1, Dt);
            }
            if (!reached)
            {
                ADD_FAILURE() << "stuck at (" << PlayerAt().x << ", " << PlayerAt().y << ") on the way to ("
                              << target.x << ", " << target.y << ")";
                return false;
            }
        }
        Pointer(false, DragOrigin.x, DragOrigin.y);
        Step(1, Dt);
        return true;
    }
};

TEST_F(TutorialFirstLoopTest, ANewPlayerFollowsTheArrowToTheFirstMoneyAndARestartKeepsItAll)
{
    ASSERT_TRUE(tidewood::test::FolderEntries(DataFolder()).empty());
    ASSERT_NO_FATAL_FAILURE(LoadMainScene());
    Step(2, Dt);
    ASSERT_TRUE(InStage(OnboardingStages::GetWood));
    ASSERT_TRUE(Tutorial()->ArrowVisible());
    auto& stack = ThePlayer().CollectedResources;
    const auto carryLimit = static_cast<std::size_t>(ThePlayer().CarryLimit());
    game::BuildingSite* plot =
        GetScene().Find("/World/Forest/Sites/HouseSite")->GetComponent<game::BuildingSite>();
    const glm::vec2 woodcutter = ArrowTarget(); // where the first stage points

    // GetWood: to the woodcutter; the fifth piece moves the lesson on.
    ASSERT_TRUE(WalkTo(woodcutter));
    ASSERT_TRUE(WaitUntil([&] { return InStage(OnboardingStages::BuildHouse); }, 40.0f)) << stack.Count();
    EXPECT_EQ(stack.Count(), 5u);

    // BuildHouse: wood into the plot the arrow shows, back to the woodcutter while it needs more.
    for (int trip = 0; trip < 6 && plot->TotalAddedWood < plot->RequiredWood; ++trip)
    {
        ASSERT_TRUE(WaitUntil([&] { return stack.Count() >= carryLimit; }, 40.0f));
        ASSERT_TRUE(WalkTo(ArrowTarget()));
        ASSERT_TRUE(
            WaitUntil([&] { return stack.Empty() || !InStage(OnboardingStages::BuildHouse); }, 30.0f));
        if (plot->TotalAddedWood < plot->RequiredWood)
        {
            ASSERT_TRUE(WalkTo(woodcutter)) << "trip " << trip;
        }
    }
    ASSERT_TRUE(WaitUntil([&] { return InStage(OnboardingStages::GetFood); }, 10.0f))
        << "wood in the plot " << plot->TotalAddedWood;
    game::Facility* house = Tutorial()->BuiltHouse();
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->BuiltFrom, plot);
    EXPECT_TRUE(GetScene().Find("/World/Forest/Stations/Chef")->ActiveSelf()) << "the stall came in";

    // GetFood: the first burger moves on; StockUpHouse: to the house the arrow shows, onto its mat.
    ASSERT_TRUE(WalkTo(ArrowTarget()));
    ASSERT_TRUE(WaitUntil([&] { return InStage(OnboardingStages::StockUpHouse); }, 30.0f));
    const game::FacilityData& level0 = game::Locator::Instance()->ForestData->HouseData.at(0);
    const std::size_t burgers = level0.RequiredResourceCount;
    ASSERT_TRUE(WaitUntil([&] { return stack.Count() >= burgers; }, 40.0f));
    const glm::vec2 door = ArrowTarget();
    EXPECT_NEAR(glm::length(door - glm::vec2(house->PathfindingTarget->Position().x,
                                             house->PathfindingTarget->Position().z)),
                0.0f, 1e-4f);
    ASSERT_TRUE(WalkTo(door, 1.0f));
    const glm::vec3 mat = house->GetTransform().Find("DropOff")->Position(); // beside the door
    ASSERT_TRUE(WalkTo({mat.x, mat.z}));

    // WaitForMoney: the guests come; the arrow stays out until the first banknote lies there.
    ASSERT_TRUE(WaitUntil([&] { return !InStage(OnboardingStages::StockUpHouse); }, 30.0f))
        << "received " << int(house->ReceivedResourceCount());
    ASSERT_TRUE(WaitUntil([&] { return !InStage(OnboardingStages::WaitForMoney); }, 90.0f));
    ASSERT_TRUE(InStage(OnboardingStages::GetMoney));
    EXPECT_TRUE(Tutorial()->ArrowVisible());
    game::MoneyStack* money = house->MoneyStackReference;
    const glm::vec3 pad = money->GetTransform().Position();
    EXPECT_NEAR(glm::length(ArrowTarget() - glm::vec2(pad.x, pad.z)), 0.0f, 1e-4f);
    ASSERT_TRUE(WaitUntil([&] { return money->MoneyList.size() * 2 >= level0.IncomePerUsage; }, 20.0f));

    // GetMoney: onto the stack; the first banknote in the wallet ends the tutorial.
    ASSERT_TRUE(WalkTo(ArrowTarget(), 0.6f));
    ASSERT_TRUE(WaitUntil([&] { return Tutorial() == nullptr; }, 10.0f));
    ASSERT_TRUE(WaitUntil([&] { return money->MoneyList.empty(); }, 10.0f));
    const std::uint32_t earned = ThePlayer().Money();
    EXPECT_GT(earned, 0u);
    for (const char* shown :
         {"/World/Forest/Stations/Chef", "/World/Forest/Trashcan", "/World/Forest/Sites/TableSite"})
        EXPECT_TRUE(GetScene().Find(shown)->ActiveSelf()) << shown;
    EXPECT_EQ(GetScene().Find("/Tutorial/Arrow"), nullptr);
    game::Locator::Instance()->SaveLoadInstance->FlushWrites();

    const std::vector<std::uint8_t> bytes = tidewood::test::ReadBytes(DataFolder() / "save.vorn");
    ASSERT_FALSE(bytes.empty()) << "the first save is written when the tutorial ends";
    const game::SaveReadResult read =
        game::ParseSaveData(bytes, tidewood::test::ShippedSceneShape().Stations,
                            tidewood::test::ShippedSceneShape().RequiredWood, "save.vorn");
    ASSERT_EQ(read.Status, game::SaveReadStatus::Read) << read.Message;
    EXPECT_TRUE(read.Data.OnboardingCompleted);
    EXPECT_EQ(read.Data.PlayerMoney, earned);

    // Quit and start again from that folder.
    ResetScene();
    ASSERT_NO_FATAL_FAILURE(LoadMainScene());
    Step(2, Dt);
    EXPECT_EQ(GetScene().Find("/Tutorial"), nullptr);
    EXPECT_EQ(ThePlayer().Money(), earned);
    plot = GetScene().Find("/World/Forest/Sites/HouseSite")->GetComponent<game::BuildingSite>();
    EXPECT_TRUE(plot->IsBuilt);
    const auto facilities = GetScene().FindObjectsOfType<game::Facility>();
    EXPECT_EQ(std::count_if(facilities.begin(), facilities.end(),
                            [&](const game::Facility* f) { return f->BuiltFrom == plot; }),
              1)
        << "the house stands on its plot again";
    for (const char* shown :
         {"/World/Forest/Stations/Chef", "/World/Forest/Trashcan", "/World/Forest/Sites/TableSite"})
        EXPECT_TRUE(GetScene().Find(shown)->ActiveSelf()) << shown;
}

} // namespace

namespace
{

TEST_F(TutorialFirstLoopTest, InTheFirstStageEveryPadIsHeldBackSoWalkingOverOneOpensNoPanel)
{
    ASSERT_NO_FATAL_FAILURE(LoadMainScene());
    Step(2, Dt);
    ASSERT_TRUE(InStage(OnboardingStages::GetWood));
    const std::vector<platform::GameObject*> panels = {
        GetScene().Find("/UI/ChefUpgradePanel"), GetScene().Find("/UI/WoodcutterUpgradePanel"),
        GetScene().Find("/UI/PlayerUpgradePanel"), GetScene().Find("/UI/ForestHelperPurchasePanel")};
    const auto anyPanelOpen = [&]
    {
        return std::any_of(panels.begin(), panels.end(),
                           [](platform::GameObject* p) { return p->ActiveSelf(); });
    };
    ASSERT_FALSE(anyPanelOpen());

    // Where the pads stand once the lesson is over, each walked onto and stood on for a while.
    for (const char* path : {"/World/Forest/UpgradeZones/Chef", "/World/Forest/UpgradeZones/Woodcutter",
                             "/World/Forest/UpgradeZones/Player"})
    {
        SCOPED_TRACE(path);
        const glm::vec3 pad = GetScene().Find(path)->GetTransform().Position();
        EXPECT_FALSE(GetScene().Find(path)->ActiveInHierarchy());
        ASSERT_TRUE(Steer({{pad.x, pad.z}}, 0.3f));
        ASSERT_FALSE(WaitUntil(anyPanelOpen, 2.0f)) << "a panel opened for a pad the lesson has not shown";
        // The stick still steers: back to where the player started.
        ASSERT_TRUE(Steer({{0.0f, -2.0f}}, 0.4f));
    }
    EXPECT_TRUE(InStage(OnboardingStages::GetWood));
}

} // namespace
