#include <gtest/gtest.h>

#include "game/services/locator.h"
#include "support/game_fixture.h"

namespace
{

class MainSceneTest : public tidewood::test::GameFixture
{
};

TEST_F(MainSceneTest, TheShippedSceneLoadsAndRunsHeadless)
{
    ASSERT_NO_FATAL_FAILURE(LoadMainScene());
    Step(60, 1.0f / 60.0f);
    game::Locator* locator = game::Locator::Instance();
    ASSERT_NE(locator, nullptr);
    EXPECT_NE(locator->PlayerDataInstance, nullptr);
    EXPECT_NE(locator->ForestData, nullptr);
    EXPECT_NE(locator->PoolWood, nullptr);
}

} // namespace
