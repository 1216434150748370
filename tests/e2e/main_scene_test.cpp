/*
 * Loads the shipped main scene inside the test process, runs it for a simulated second, and checks
 * what the running game then holds. One test looks for the shared objects that the locator hands
 * out. The other counts the handlers on the game's static events before the scene is hidden, while
 * it is hidden and after it is shown again, so a handler left behind or connected twice shows up
 * as a changed number.
 */
#include "game/core/facility_upgrades.h"
#include "game/facilities/ai_visitor.h"
#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/facilities/money_stack.h"
#include "game/facilities/resource_expecting_facility_list.h"
#include "game/player/player.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "platform/core/scene.h"
#include "support/game_fixture.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <vector>

namespace
{

class MainSceneTest : public tidewood::test::GameFixture
{
};

TEST_F(MainSceneTest, TheShippedSceneLoadsAndRunsHeadless)
{
    // A fatal failure inside a helper only returns from that helper; the macro ends the test here
    // too, before it steps a scene that did not load.
    ASSERT_NO_FATAL_FAILURE(LoadMainScene());
    Step(60, 1.0f / 60.0f);
    game::Locator* locator = game::Locator::Instance();
    // Fatal, since the next lines dereference the pointer.
    ASSERT_NE(locator, nullptr);
    EXPECT_NE(locator->PlayerDataInstance, nullptr);
    EXPECT_NE(locator->ForestData, nullptr);
    EXPECT_NE(locator->PoolWood, nullptr);
}

// The handler counts of the game's class-wide events, but for the one each visitor listens to.
std::vector<std::size_t> HandlerCounts()
{
    // The order matters: the test below reads index 0 as the SaveLoaded count.
    return {game::SaveLoad::SaveLoaded.HandlerCount(),
            game::BuildingSite::BuildingBuilt.HandlerCount(),
            game::ResourceExpectingFacilityList::FacilityAdded.HandlerCount(),
            game::ResourceExpectingFacilityList::FacilityRemoved.HandlerCount(),
            game::MoneyStack::MoneyAdded.HandlerCount(),
            game::Facility::BecameReadyForVisitor.HandlerCount(),
            game::Facility::ExpectingResources.HandlerCount(),
            game::Facility::SatisfiedResources.HandlerCount(),
            game::Player::PlayerMoneyIncreased.HandlerCount()};
}

TEST_F(MainSceneTest, HidingTheWholeSceneLeavesNoHandlerOnAnyClassWideEventAndShowingItAgainConnectsEachOnce)
{
    ASSERT_NO_FATAL_FAILURE(LoadMainScene());
    Step(60, 1.0f / 60.0f);
    const std::vector<std::size_t> before = HandlerCounts();
    EXPECT_GT(before[0], 0u) << "the scene listens for the save record";
    auto visitorsListening = [this]
    {
        // Without this check, no visitors and no handlers would pass the next comparison as 0 ==
        // 0.
        EXPECT_GT(GetScene().FindObjectsOfType<game::AIVisitor>().size(), 0u);
        EXPECT_EQ(game::FacilityUpgrades::FacilityUpgraded.HandlerCount(),
                  GetScene().FindObjectsOfType<game::AIVisitor>().size());
    };
    visitorsListening();

    // Kept in a local vector, so the second loop shows exactly the roots the first one hid.
    const std::vector<platform::Transform*> roots = GetScene().Roots();
    for (platform::Transform* root : roots)
        root->GetGameObject().SetActive(false);
    // Sized from the first count, so an event added to HandlerCounts is covered here as well.
    EXPECT_EQ(HandlerCounts(), std::vector<std::size_t>(before.size(), 0u));
    EXPECT_EQ(game::FacilityUpgrades::FacilityUpgraded.HandlerCount(), 0u);

    // Shown again, each queue fills its line anew as designed, so visitors are counted afresh.
    for (platform::Transform* root : roots)
        root->GetGameObject().SetActive(true);
    // No frame is stepped in between, so handlers must reconnect during SetActive itself. Equality
    // catches both errors: where 1 was counted before, 0 is a lost handler and 2 a doubled one.
    EXPECT_EQ(HandlerCounts(), before);
    visitorsListening();
}

} // namespace
