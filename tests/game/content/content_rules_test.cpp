// The game's components refuse values they cannot work with when a scene is loaded, with a message
// a designer can act on, instead of failing (or dividing by zero) during play.

#include <gtest/gtest.h>

#include "support/registration.h"
#include "support/scene_fixture.h"
#include "support/temp_content.h"

namespace
{

struct Rule
{
    const char* Name;
    const char* Component; ///< the component JSON, without its braces
    const char* Expected;
};

class ContentRulesTest : public tidewood::test::SceneFixture, public ::testing::WithParamInterface<Rule>
{
};

TEST_P(ContentRulesTest, StopTheLoadNamingTheObjectAndField)
{
    tidewood::test::RegisterAllTypes();
    tidewood::test::TempContent content;
    content.Write("zone.data.json", R"({ "type": "ZoneData",
        "WoodProductionInterval": [ { "Value": 1 } ], "WoodProductionLimit": [ { "Value": 8 } ],
        "BurgerProductionInterval": [ { "Value": 1 } ], "BurgerProductionLimit": [ { "Value": 8 } ],
        "CocktailProductionInterval": [ { "Value": 1 } ], "CocktailProductionLimit": [ { "Value": 8 } ],
        "HelperMovementSpeed": [ { "Value": 3 } ], "HelperCarryLimit": [ { "Value": 3 } ],
        "HouseData": [ { "Capacity": 2 }, { "Capacity": 3 }, { "Capacity": 4 } ], "TableData": [ { "Capacity": 4 } ] })");
    content.Write("main.scene.json", std::string(R"({ "objects": [ { "name": "Thing", "components": [ { )") +
                                         GetParam().Component + " } ] } ] }");
    const platform::LoadStatus status = content.LoadScene(GetScene());
    ASSERT_FALSE(status.Ok());
    EXPECT_EQ(status.Message(), std::string("main.scene.json: /Thing: ") + GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Game, ContentRulesTest,
    ::testing::Values(
        Rule{"MoneyStackWithoutColumns", R"("type": "MoneyStack", "XCount": 0)", "MoneyStack.XCount: 0 is outside its limit >= 1"},
        Rule{"MoneyStackWithoutRows", R"("type": "MoneyStack", "ZCount": 0)", "MoneyStack.ZCount: 0 is outside its limit >= 1"},
        Rule{"MoneyStackLayerTooLarge", R"("type": "MoneyStack", "XCount": 16, "ZCount": 16)",
             "MoneyStack.ZCount: XCount x ZCount must be at most 255"},
        Rule{"SiteNeedingNoWood", R"("type": "BuildingSite", "RequiredWood": 0)",
             "BuildingSite.RequiredWood: 0 is outside its limit >= 1"},
        Rule{"MoneyStation", R"("type": "ResourceProducer", "ZoneDataReference": "zone.data.json", "ResourceType": "Money")",
             "ResourceProducer.ResourceType: a station makes Wood, Burger or Cocktail; Money has no pool or tuning"},
        Rule{"StationWithoutTuning", R"("type": "ResourceProducer", "ResourceType": "Wood")",
             "ResourceProducer.ZoneDataReference: must be set"},
        Rule{"FrameRateWithoutLabel", R"("type": "FpsCounter")", "FpsCounter.FpsLabel: must be set"},
        Rule{"FrameRateNeverRefreshed",
             R"("type": "Text" }, { "type": "FpsCounter", "FpsLabel": "/Thing", "UpdateFrameInterval": 0)",
             "FpsCounter.UpdateFrameInterval: 0 is outside its limit >= 1"},
        Rule{"HapticToggleWithoutItsOnImage",
             R"("type": "Image" }, { "type": "HapticToggler", "OffImage": "/Thing")",
             "HapticToggler.OnImage: must be set"}),
    [](const ::testing::TestParamInfo<Rule>& p) { return std::string(p.param.Name); });

} // namespace
