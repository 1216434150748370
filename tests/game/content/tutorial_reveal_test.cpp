// The tutorial keeps back what its lesson has not come to, and the shipped content decides what that
// is. Walked through the tutorial's stages on the real main scene: at each, every place the player
// can touch in the Forest (every object with a trigger tag: pads, stations, plots, mats, money
// piles, the bin, the gate) that stands active is one the lesson has revealed by then, and at the
// end everything is back.

#include "game/core/game_object_pool.h"
#include "game/data/trigger_tags.h"
#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/player/player.h"
#include "game/production/resource.h"
#include "game/tutorial/onboarding.h"
#include "game/world/locator.h"
#include "support/game_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace
{
using game::OnboardingStages;
using platform::GameObject;

constexpr float RevealDt = 1.0f / 32.0f;

class TutorialRevealTest : public tidewood::test::GameFixture
{
protected:
    game::Onboarding* Tutorial()
    {
        GameObject* object = GetScene().Find("/Tutorial");
        return object ? object->GetComponent<game::Onboarding>() : nullptr;
    }
    game::Player& ThePlayer() { return *game::Locator::Instance()->PlayerInstance; }

    /// The paths of the active objects the player can touch, the Beach's left out: the gate that
    /// leads there is one of them, so while it is held back nothing there can be reached.
    std::set<std::string> Touchable()
    {
        std::set<std::string> paths;
        GetScene().ForEachObject(
            [&](GameObject& go)
            {
                const bool tagged =
                    std::any_of(std::begin(game::TriggerTags::All), std::end(game::TriggerTags::All),
                                [&](const game::TriggerTag& t) { return go.CompareTag(t.Tag); });
                const std::string path = go.Path();
                if (tagged && go.ActiveInHierarchy() && !path.starts_with("/World/Beach/"))
                    paths.insert(path);
            });
        return paths;
    }

    /// The touchable places of the facility built on the house plot, less its upgrade pad.
    std::set<std::string> BuiltHousePlaces(const game::Facility& house)
    {
        std::set<std::string> paths;
        for (const std::string& path : Touchable())
            if (path.starts_with(house.GetGameObject().Path() + "/") && !path.ends_with("/upgrade_zone"))
                paths.insert(path);
        return paths;
    }
};

std::set<std::string> Union(std::set<std::string> a, const std::set<std::string>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

TEST_F(TutorialRevealTest, EachStageShowsOnlyThePlacesItsLessonHasComeTo)
{
    ASSERT_NO_FATAL_FAILURE(LoadMainScene());
    Step(2, RevealDt); // the held-back objects go one frame after the start
    ASSERT_NE(Tutorial(), nullptr);
    const std::set<std::string> firstStage = {"/World/Forest/Stations/Woodcutter"};
    EXPECT_EQ(Touchable(), firstStage) << "GetWood";

    Tutorial()->SetStage(OnboardingStages::BuildHouse);
    Step(1, RevealDt);
    const std::set<std::string> plot = Union(firstStage, {"/World/Forest/Sites/HouseSite"});
    EXPECT_EQ(Touchable(), plot) << "BuildHouse";

    // The house is built: the plot gives way to the house, and the lesson moves to the burgers.
    game::BuildingSite& site =
        *GetScene().Find("/World/Forest/Sites/HouseSite")->GetComponent<game::BuildingSite>();
    while (site.RemainingWood() > 0)
        site.AddWood();
    for (int frame = 0; frame < 320 && !site.IsBuilt; ++frame)
        Step(1, RevealDt);
    ASSERT_TRUE(site.IsBuilt);
    ASSERT_EQ(Tutorial()->Stage(), OnboardingStages::GetFood);
    const game::Facility* house = Tutorial()->BuiltHouse();
    ASSERT_NE(house, nullptr);
    const std::set<std::string> housePlaces = BuiltHousePlaces(*house);
    EXPECT_FALSE(housePlaces.empty()) << "the house's mat and money pile";
    const std::set<std::string> food =
        Union(Union(firstStage, {"/World/Forest/Stations/Chef", "/World/Forest/Trashcan"}), housePlaces);
    for (const OnboardingStages stage : {OnboardingStages::GetFood, OnboardingStages::StockUpHouse,
                                         OnboardingStages::WaitForMoney, OnboardingStages::GetMoney})
    {
        Tutorial()->SetStage(stage);
        Step(1, RevealDt);
        EXPECT_EQ(Touchable(), food) << platform::EnumName(stage);
    }

    // The first money ends the lesson: every pad, the table's plot and the gate come back.
    ThePlayer().AddMoney(1);
    Step(2, RevealDt);
    ASSERT_EQ(Tutorial(), nullptr);
    const std::set<std::string> after = Touchable();
    for (const char* back : {"/World/Forest/UpgradeZones/Player", "/World/Forest/UpgradeZones/Woodcutter",
                             "/World/Forest/UpgradeZones/Chef", "/World/Forest/UpgradeZones/Helper",
                             "/World/Forest/Sites/TableSite", "/World/Forest/Gate",
                             "/World/Forest/Stations/Chef", "/World/Forest/Trashcan"})
        EXPECT_TRUE(after.contains(back)) << back;
    EXPECT_TRUE(after.contains(house->GetGameObject().Path() + "/upgrade_zone"));
    EXPECT_FALSE(after.contains("/World/Forest/Sites/HouseSite")) << "the house stands there";
}

} // namespace
