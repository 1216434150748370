/*
 * Checks how the static lookup of the scene's Locator searches, caches and forgets, and how a
 * locator picks zone data. A failed search is repeated and logged on each call, while a found
 * instance is kept until the scene is replaced.
 */
#include <gtest/gtest.h>

#include "game/services/locator.h"
#include "support/scene_fixture.h"

namespace
{
using game::Locator;
using platform::LogType;

// Must match the logged text, since the tests count errors by it.
constexpr const char* Missing =
    "No instance of component `Locator` is present in the scene, it must be placed and set-up to be used";

class LocatorTest : public tidewood::test::SceneFixture
{
};

TEST_F(LocatorTest, SearchesAgainUntilOneExistsThenKeepsTheFirstFound)
{
    EXPECT_EQ(Locator::Instance(), nullptr);
    EXPECT_EQ(Locator::Instance(), nullptr);
    // Two calls, two errors: a miss is not cached, so a locator added later can still be found.
    EXPECT_EQ(Logs.Count(LogType::Error, Missing), 2);

    auto& first = Make("Services").AddComponent<Locator>();
    EXPECT_EQ(Locator::Instance(), &first);

    // Cached: a second locator, or the first one going inactive, changes nothing.
    Make("Other").AddComponent<Locator>();
    first.GetGameObject().SetActive(false);
    EXPECT_EQ(Locator::Instance(), &first);
    EXPECT_EQ(Logs.Count(LogType::Error, Missing), 2);
}

TEST_F(LocatorTest, AnInactiveLocatorIsNotFound)
{
    auto& go = Make("Services");
    go.AddComponent<Locator>();
    // The component still exists; its inactive object is what hides it from a first search.
    go.SetActive(false);
    EXPECT_EQ(Locator::Instance(), nullptr);
}

TEST_F(LocatorTest, TheCachedInstanceIsForgottenWhenTheNextSceneLoads)
{
    Make("Services").AddComponent<Locator>();
    ASSERT_NE(Locator::Instance(), nullptr);
    // A cached pointer kept past this would refer to a component of the old scene.
    ResetScene();
    EXPECT_EQ(Locator::Instance(), nullptr);
}

TEST_F(LocatorTest, ZoneDataByZoneAndAnUnknownZoneIsReported)
{
    auto& locator = Make("Services").AddComponent<Locator>();
    game::ZoneData forest;
    game::ZoneData beach;
    locator.ForestData = &forest;
    locator.BeachData = &beach;
    EXPECT_EQ(locator.DataOf(game::ZoneTypes::Forest), &forest);
    EXPECT_EQ(locator.DataOf(game::ZoneTypes::Beach), &beach);
    // A value outside the tested zones gives null and one error instead of some other zone's data.
    EXPECT_EQ(locator.DataOf(static_cast<game::ZoneTypes>(5)), nullptr);
    EXPECT_EQ(Logs.Count(LogType::Error, "Unknown zone type"), 1);
}

} // namespace
