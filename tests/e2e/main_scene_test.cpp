#include <gtest/gtest.h>

#include "game/services/locator.h"
#include "platform/assets/asset_database.h"
#include "support/registration.h"
#include "support/scene_fixture.h"

namespace
{

class MainSceneTest : public tidewood::test::SceneFixture
{
protected:
    MainSceneTest() { tidewood::test::RegisterAllTypes(); }
    platform::AssetDatabase _db{TIDEWOOD_ASSETS_DIR};
};

TEST_F(MainSceneTest, TheShippedSceneLoadsAndRunsHeadless)
{
    auto status = _db.LoadScene(GetScene(), "scenes/main.scene.json");
    ASSERT_TRUE(status.Ok()) << status.Message();
    Step(60, 1.0f / 60.0f);
    game::Locator* locator = game::Locator::Instance();
    ASSERT_NE(locator, nullptr);
    EXPECT_NE(locator->PlayerDataInstance, nullptr);
    EXPECT_NE(locator->ForestData, nullptr);
    EXPECT_NE(locator->PoolWood, nullptr);
}

} // namespace
