// The game's components refuse values they cannot work with when a scene is loaded, with a message
// a designer can act on, instead of failing (or dividing by zero) during play.

#include "support/player_object.h"
#include "support/registration.h"
#include "support/scene_fixture.h"
#include "support/temp_content.h"

#include <gtest/gtest.h>

namespace
{

// One refused scene: the component text put on the object /Thing and the message the load must
// stop with. Rows are independent, since each runs as its own test.
struct Rule
{
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores, as GoogleTest requires.
    const char* Name;
    // A row that needs a second component closes the first one's brace and opens the next inside
    // this text: `"type": "Text" }, { "type": "FpsCounter"` puts both on /Thing.
    const char* Component; ///< the component JSON, without its braces
    // The part after "main.scene.json: /Thing: ", starting with the component and field at fault.
    const char* Expected;
};

class ContentRulesTest : public tidewood::test::SceneFixture, public ::testing::WithParamInterface<Rule>
{
};

// Builds a one-object scene around the row's component text, loads it and compares the whole
// message. A row may break more than one rule: StationWithoutTuning sets neither ZoneDataReference
// nor StackParent but expects the first, so the table also fixes which complaint is reported.
TEST_P(ContentRulesTest, StopTheLoadNamingTheObjectAndField)
{
    // Has to come before the load, because the scene and data files name their types by string.
    tidewood::test::RegisterAllTypes();
    tidewood::test::TempContent content;
    // Valid tuning for the rows that name this file. MoneyStation and StationWithoutPile expect
    // complaints about other fields, so an error in this data would give them the wrong message.
    content.Write("zone.data.json", R"({ "type": "ZoneData",
        "WoodProductionInterval": [ { "Value": 1 } ], "WoodProductionLimit": [ { "Value": 8 } ],
        "BurgerProductionInterval": [ { "Value": 1 } ], "BurgerProductionLimit": [ { "Value": 8 } ],
        "CocktailProductionInterval": [ { "Value": 1 } ], "CocktailProductionLimit": [ { "Value": 8 } ],
        "HelperMovementSpeed": [ { "Value": 3 } ], "HelperCarryLimit": [ { "Value": 3 } ],
        "HouseData": [ { "Capacity": 2 }, { "Capacity": 3 }, { "Capacity": 4 } ], "TableData": [ { "Capacity": 4 } ] })");
    // A trigger volume, as every place the player walks into stands on one.
    content.Write("main.scene.json", std::string(R"({ "objects": [ { "name": "Thing", "components": [
                      { "type": "BoxCollider", "IsTrigger": true }, { )") +
                                         GetParam().Component + " } ] } ] }");
    const platform::LoadStatus status = content.LoadScene(GetScene());
    // Stops the test here if the load succeeds, as there would be no refusal message to compare.
    ASSERT_FALSE(status.Ok());
    // Compares for equality rather than searching for a part, so a change to a component's
    // wording, path or field name must be made in the table too.
    EXPECT_EQ(status.Message(), std::string("main.scene.json: /Thing: ") + GetParam().Expected);
}

// A row fills in the required fields that would otherwise be reported ahead of the one it tests,
// often by pointing them at /Thing itself. Limits are tried just outside the allowed range: a
// count of 0 where at least 1 is needed, and 16 x 16 = 256 banknotes in a layer where 255 is the
// most. The function at the end takes the test's suffix from Name.
INSTANTIATE_TEST_SUITE_P(
    Game, ContentRulesTest,
    ::testing::Values(
        Rule{"MoneyStackWithoutColumns", R"("type": "MoneyStack", "XCount": 0)",
             "MoneyStack.XCount: 0 is outside its limit >= 1"},
        Rule{"MoneyStackWithoutRows", R"("type": "MoneyStack", "ZCount": 0)",
             "MoneyStack.ZCount: 0 is outside its limit >= 1"},
        Rule{"MoneyStackLayerTooLarge", R"("type": "MoneyStack", "XCount": 16, "ZCount": 16)",
             "MoneyStack.ZCount: XCount x ZCount must be at most 255"},
        Rule{"SiteNeedingNoWood", R"("type": "BuildingSite", "RequiredWood": 0)",
             "BuildingSite.RequiredWood: 0 is outside its limit >= 1"},
        Rule{
            "MoneyStation",
            R"("type": "ResourceProducer", "ZoneDataReference": "zone.data.json", "ResourceType": "Money", "StackParent": "/Thing")",
            "ResourceProducer.ResourceType: a station makes Wood, Burger or Cocktail; Money has no pool or "
            "tuning"},
        Rule{"StationWithoutTuning", R"("type": "ResourceProducer", "ResourceType": "Wood")",
             "ResourceProducer.ZoneDataReference: must be set"},
        Rule{"StationWithoutPile", R"("type": "ResourceProducer", "ZoneDataReference": "zone.data.json")",
             "ResourceProducer.StackParent: must be set"},
        Rule{"UpgradeZoneWithoutBar", R"("type": "UpgradeZone", "Type": "Player")",
             "UpgradeZone.ProgressBarReference: must be set"},
        Rule{"UpgradeRowWithoutFill", R"("type": "UpgradeRow")", "UpgradeRow.Progress: must be set"},
        Rule{"HouseCardWithoutPrice", R"("type": "HouseCard")", "HouseCard.PriceText: must be set"},
        Rule{"FrameRateWithoutLabel", R"("type": "FpsCounter")", "FpsCounter.FpsLabel: must be set"},
        Rule{"FrameRateNeverRefreshed",
             R"("type": "Text" }, { "type": "FpsCounter", "FpsLabel": "/Thing", "UpdateFrameInterval": 0)",
             "FpsCounter.UpdateFrameInterval: 0 is outside its limit >= 1"},
        Rule{"HapticToggleWithoutItsOnImage",
             R"("type": "Image" }, { "type": "HapticToggler", "OffImage": "/Thing")",
             "HapticToggler.OnImage: must be set"},
        Rule{"TutorialWithoutItsArrow", R"("type": "Onboarding")", "Onboarding.Arrow: must be set"},
        Rule{"BarWithoutItsRenderer", R"("type": "ProgressBar")",
             "ProgressBar.RendererInstance: must be set"},
        Rule{"PlayerWithoutItsMover", R"("type": "Player", "ResourceStackPivot": "/Thing")",
             "Player.ControllerInstance: must be set"},
        Rule{"DropOffForNoHouse", R"("type": "ResourceDropoffZone")",
             "ResourceDropoffZone.FacilityReference: must be set"},
        Rule{"FacilityWithNowhereToPay",
             R"("type": "Facility", "Type": "HouseForest", "PathfindingTarget": "/Thing")",
             "Facility.MoneyStackReference: must be set"},
        Rule{
            "FacilityWithAnUnsetRenderer",
            R"("type": "MoneyStack" }, { "type": "Facility", "Type": "HouseForest", "PathfindingTarget": "/Thing",
                "MoneyStackReference": "/Thing", "FacilityRenderers": [null])",
            "Facility.FacilityRenderers[0]: must be set"}),
    [](const ::testing::TestParamInfo<Rule>& p) { return std::string(p.param.Name); });

} // namespace

namespace
{

class PlaceVolumeTest : public tidewood::test::SceneFixture
{
};

// Loads seven kinds of place in turn, each alone on an object with no collider. Some also lack
// fields that the table above shows to be required, such as UpgradeZone's ProgressBarReference, so
// the missing box has to be reported ahead of those.
TEST_F(PlaceVolumeTest, EveryPlaceThePlayerWalksIntoNeedsItsBoxOnItsOwnObject)
{
    // Without it the player's contacts never reach the place: a pad nobody can use, and no error.
    tidewood::test::RegisterAllTypes();
    for (const char* kind : {"ResourceProducer", "ResourceDropoffZone", "BuildingSite", "MoneyStack",
                             "Teleporter", "UpgradeZone", "Trashcan"})
    {
        // Made anew on each pass, so one kind's scene file never mixes with the next. It outlives
        // the ResetScene call at the end of the pass.
        tidewood::test::TempContent content;
        content.Write("main.scene.json", std::string(R"({ "objects": [ { "name": "Place", "components": [
            { "type": ")") + kind + R"(" } ] } ] })");
        const platform::LoadStatus status = content.LoadScene(GetScene());
        // A failed assertion leaves the whole test, not just this pass, so the kind is printed to
        // show where the loop stopped.
        ASSERT_FALSE(status.Ok()) << kind;
        EXPECT_EQ(status.Message(), std::string("main.scene.json: /Place: ") + kind +
                                        ": needs a BoxCollider component on its own object");
        // The fixture's scene is shared by the passes of this loop, so it is reset before the next
        // kind is loaded into it.
        ResetScene();
    }
}

class UpgradePanelWiringTest : public tidewood::test::SceneFixture
{
};

// The zone is what needs the panel, but the error is expected on /Services, where a designer has
// to fill in the field; the zone's path appears only in the explanation.
TEST_F(UpgradePanelWiringTest, AZoneWhosePanelTheLocatorLacksStopsTheLoadNamingTheLocatorsField)
{
    tidewood::test::RegisterAllTypes();
    tidewood::test::TempContent content;
    // The locator sets no fields at all. The zone also has no BoxCollider and its bar no
    // RendererInstance, both refused by the tests above, so the exact message further requires the
    // locator's complaint to come first.
    content.Write("main.scene.json", R"({ "objects": [
        { "name": "Services", "components": [ { "type": "Locator" } ] },
        { "name": "Zone", "tag": "upgrade_zone", "components": [
            { "type": "UpgradeZone", "Type": "Player", "ProgressBarReference": "/Zone/Bar" } ],
          "children": [ { "name": "Bar", "components": [ { "type": "ProgressBar" } ] } ] } ] })");
    const platform::LoadStatus status = content.LoadScene(GetScene());
    ASSERT_FALSE(status.Ok());
    EXPECT_EQ(status.Message(),
              "main.scene.json: /Services: Locator.UIPlayerUpgradePanel: the Player upgrade zone "
              "/Zone opens its panel through it");
}

} // namespace

namespace
{

class PlayerWiringTest : public tidewood::test::SceneFixture
{
};

// Runs the same scene twice, each time with a different one of the two references missing, and
// expects the error on /Player under that field's name.
TEST_F(PlayerWiringTest, APlayerInASceneWithoutItsJoystickOrSmokePoolStopsTheLoadAtThePlayersField)
{
    // The prefab leaves both to the scene, so only a player placed in a scene is asked for them.
    struct Case
    {
        // Extra JSON for the player component. It carries its own trailing comma so that more
        // fields can follow it.
        const char* Fields;
        // Path handed to PlayerObject for the player's smoke pool.
        const char* SmokePool;
        const char* Expected;
    };
    for (const Case& c :
         {Case{"", "/Smoke", "Player.JoystickInstance: must be set: the player is steered by it"},
          Case{R"("JoystickInstance": "/Joystick",)", "",
               "Player.PlayerSmokePool: must be set: running puffs smoke from it"}})
    {
        tidewood::test::RegisterAllTypes();
        tidewood::test::TempContent content;
        // One level of speed and carry limit, which the locator refers to through
        // PlayerDataInstance.
        content.Write("player.data.json", R"({ "type": "PlayerData",
            "MovementSpeed": [ { "Value": 4 } ], "CarryLimit": [ { "Value": 10 } ] })");
        // The joystick and the smoke pool are in the scene in both cases, so what is tested is the
        // player's reference to them and not their presence. The canvas is there because a
        // joystick makes the locator need UICanvas; without it the load could stop at /Services
        // instead. The joystick is inactive, yet the second case must still accept it as set.
        content.Write("main.scene.json",
                      R"({ "objects": [
            { "name": "Services", "components": [ { "type": "Locator", "PlayerInstance": "/Player",
                "PlayerDataInstance": "player.data.json", "UICanvas": "/UI" } ] },
            { "name": "UI", "components": [ { "type": "Canvas" } ] },
            { "name": "Joystick", "active": false, "components": [ { "type": "Joystick" } ] }, )" +
                          tidewood::test::SmokePool(content, "Smoke") + ", " +
                          tidewood::test::PlayerObject("Player", "[0, 0, 0]", c.SmokePool, c.Fields) +
                          " ] }");
        const platform::LoadStatus status = content.LoadScene(GetScene());
        // Prints the expected message, which tells the two cases apart, because a failure here
        // skips the remaining case.
        ASSERT_FALSE(status.Ok()) << c.Expected;
        EXPECT_EQ(status.Message(), std::string("main.scene.json: /Player: ") + c.Expected);
        // Both cases use the same object names and the same fixture scene, so the first must be
        // cleared before the second loads.
        ResetScene();
    }
}

} // namespace

namespace
{

// One object that relies on the locator, paired with the complaint expected when the locator's
// field for it is unset.
struct LocatorNeed
{
    const char* Name;
    // May hold several objects separated by commas, but not none: the scene text already has a
    // comma after the locator.
    const char* Objects; ///< root objects after the locator
    // The part after "main.scene.json: /Services: ": the locator's field, then the path of the
    // object that needs it.
    const char* Expected;
};

class LocatorNeedsTest : public tidewood::test::SceneFixture,
                         public ::testing::WithParamInterface<LocatorNeed>
{
};

// The locator is left bare and the row's objects decide which field is demanded of it. The same
// bare locator therefore gives a different message in each row, and the error stays on /Services
// even though another object causes it.
TEST_P(LocatorNeedsTest, StopTheLoadAtTheLocatorsFieldNamingTheObjectThatNeedsIt)
{
    tidewood::test::RegisterAllTypes();
    tidewood::test::TempContent content;
    content.Write("zone.data.json", R"({ "type": "ZoneData",
        "WoodProductionInterval": [ { "Value": 1 } ], "WoodProductionLimit": [ { "Value": 8 } ],
        "BurgerProductionInterval": [ { "Value": 1 } ], "BurgerProductionLimit": [ { "Value": 8 } ],
        "CocktailProductionInterval": [ { "Value": 1 } ], "CocktailProductionLimit": [ { "Value": 8 } ],
        "HelperMovementSpeed": [ { "Value": 3 } ], "HelperCarryLimit": [ { "Value": 3 } ],
        "HouseData": [ { "Capacity": 2 }, { "Capacity": 3 }, { "Capacity": 4 } ], "TableData": [ { "Capacity": 4 } ] })");
    content.Write("main.scene.json", std::string(R"({ "objects": [
        { "name": "Services", "components": [ { "type": "Locator" } ] }, )") +
                                         GetParam().Objects + " ] }");
    const platform::LoadStatus status = content.LoadScene(GetScene());
    ASSERT_FALSE(status.Ok());
    EXPECT_EQ(status.Message(), std::string("main.scene.json: /Services: ") + GetParam().Expected);
}

// The pile sits under a parent, so its row also checks that nested objects are found and named by
// full path, /House/Pile. In the hoverboard row the need comes from the button's OnClick call to
// OnHoverboardButton; the player it targets is disabled, and the panel is still demanded.
INSTANTIATE_TEST_SUITE_P(
    Game, LocatorNeedsTest,
    ::testing::Values(
        LocatorNeed{"ASaveControllerTheLocatorDoesNotName",
                    R"({ "name": "Saves", "components": [ { "type": "SaveLoad" } ] })",
                    "Locator.SaveLoadInstance: the scene's save controller /Saves is reached through it"},
        LocatorNeed{
            "APileWithNoMoneyPool",
            R"({ "name": "House", "children": [ { "name": "Pile", "components": [ { "type": "MoneyStack" } ] } ] })",
            "Locator.PoolMoney: the money pile /House/Pile lays its banknotes from it"},
        LocatorNeed{"AJoystickWithNoCanvas",
                    R"({ "name": "Stick", "components": [ { "type": "Joystick" } ] })",
                    "Locator.UICanvas: the joystick /Stick measures the finger on it"},
        LocatorNeed{
            "AHoverboardButtonWithNoPanel",
            R"({ "name": "Player", "components": [ { "type": "Player", "enabled": false } ] },
                       { "name": "Board", "components": [ { "type": "Button",
                           "OnClick": { "Calls": [ { "Target": "/Player", "Method": "OnHoverboardButton" } ] } } ] })",
            "Locator.UIBuyHoverboardPanel: the button /Board calls OnHoverboardButton on the player, who "
            "opens the hoverboard's panel through it"}),
    [](const ::testing::TestParamInfo<LocatorNeed>& p) { return std::string(p.param.Name); });

} // namespace
