// The tutorial in the shipped main scene, stepped through the real frame loop. Items reach the
// player's stack through its own list (the notification the tutorial listens to), sites build
// through BuildingSite::Build, and the player is moved by placing it, so each test shows one rule.

#include "game/core/game_object_pool.h"
#include "game/data/save_data.h"
#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/facilities/money_stack.h"
#include "game/player/player.h"
#include "game/production/resource.h"
#include "game/tutorial/onboarding.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "platform/animation/clip_animation.h"
#include "platform/math/conventions.h"
#include "platform/services/analytics.h"
#include "support/file_fixtures.h"
#include "support/game_fixture.h"
#include "support/main_scene_record.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace
{
using game::OnboardingStages;
using game::ResourceTypes;
using platform::GameObject;

// Exact in binary, so 32 frames are one second and the per-frame turn of the arrow, 360 / 32 =
// 11.25 degrees, carries no rounding.
constexpr float Dt = 1.0f / 32.0f;
constexpr const char* AppearClip = "tutorial_arrow_appear";
constexpr const char* DisappearClip = "tutorial_arrow_disappear";

// The helpers look objects up anew on each call instead of storing them, because several tests
// reset and reload the scene in a loop. What they return is valid until that reset, or until the
// object removes itself, as the tutorial does.
class OnboardingTest : public tidewood::test::GameFixture
{
protected:
    /// A new player: the scene's first frame and the one after it, when the hidden objects go.
    void StartNewPlayer()
    {
        // A fatal assertion inside a helper leaves just that helper, so each level that calls one
        // has to check for it. The tests wrap their calls to StartNewPlayer in the same way.
        ASSERT_NO_FATAL_FAILURE(LoadMainScene());
        Step(2, Dt);
        ASSERT_NE(Tutorial(), nullptr);
    }

    // Returns null without recording a failure, as a tutorial that has already gone is a normal
    // state here.
    game::Onboarding* Tutorial()
    {
        GameObject* object = GetScene().Find("/Tutorial");
        return object ? object->GetComponent<game::Onboarding>() : nullptr;
    }
    game::Player& ThePlayer() { return *game::Locator::Instance()->PlayerInstance; }
    // Records a failure with the path when nothing is there, so it is meant for objects that must
    // exist. Tests that expect an object to be gone ask the scene directly.
    GameObject& Object(const char* path)
    {
        GameObject* object = GetScene().Find(path);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }
    game::BuildingSite& Site(const char* path) { return *Object(path).GetComponent<game::BuildingSite>(); }
    platform::Transform& Arrow() { return Object("/Tutorial/Arrow").GetTransform(); }
    platform::ClipAnimation& ArrowClips()
    {
        return *Object("/Tutorial/Arrow").GetComponent<platform::ClipAnimation>();
    }

    /// Puts an item of `type` on the player's stack, as a station hands one over.
    void Carry(ResourceTypes type)
    {
        const game::Locator& locator = *game::Locator::Instance();
        // Wood and burger have their own branches; any other type is taken from the cocktail pool.
        game::GameObjectPool* pool = type == ResourceTypes::Wood     ? locator.PoolWood
                                     : type == ResourceTypes::Burger ? locator.PoolBurger
                                                                     : locator.PoolCocktail;
        // Adding to the list raises the notification within this call, so the tutorial's stage can
        // be checked straight after Carry without running a frame.
        ThePlayer().CollectedResources.Add(pool->EnableOrCreateObject()->GetComponent<game::Resource>());
    }

    /// Fills the plot at `path` (shown first if the tutorial still holds it back) and runs frames until
    /// it has built; the new facility.
    game::Facility* Build(const char* path)
    {
        game::BuildingSite& site = Site(path);
        // Shown by hand, because a new player's plots are hidden after the second frame and some
        // tests build before the tutorial would show them.
        site.GetGameObject().SetActive(true);
        // Every piece of wood lands; the site builds once its bar has filled.
        while (site.RemainingWood() > 0)
            site.AddWood();
        // At most 320 frames, ten seconds, so a site that does not finish fails the test instead
        // of hanging it.
        for (int frame = 0; frame < 320 && !site.IsBuilt; ++frame)
            Step(1, Dt);
        EXPECT_TRUE(site.IsBuilt) << path;
        // Matched by the site it was built from, as other facilities may be in the scene.
        for (game::Facility* facility : GetScene().FindObjectsOfType<game::Facility>())
            if (facility->BuiltFrom == &site)
                return facility;
        // Records a failure without stopping the test, so a caller that goes on to use the result
        // should check it for null.
        ADD_FAILURE() << "no facility stands on " << path;
        return nullptr;
    }

    /// Places the player so that the stage's target lies `offset` away horizontally.
    void StandAwayFromTarget(glm::vec2 offset)
    {
        // The target is read at the moment of the call. After a stage change the player has to be
        // placed again to keep the same distance. The offset's y is applied along world z, and the
        // player's own height is kept.
        const glm::vec3 target = Tutorial()->ArrowTargetPosition();
        const float height = ThePlayer().GetTransform().Position().y;
        ThePlayer().GetTransform().SetPosition({target.x + offset.x, height, target.z + offset.y});
    }

    float ArrowYaw() { return platform::QuatToEuler(Arrow().Rotation()).y; }

    static std::vector<std::string> AnalyticsIds(const std::filesystem::path& folder)
    {
        // Pending events are written out first, or the file could lack the latest ones. A missing
        // file cannot be opened and gives an empty list, so "no events" needs no special case.
        platform::Analytics::Flush();
        std::vector<std::string> ids;
        std::ifstream in(folder / "analytics.jsonl");
        // The file holds one JSON object per line, so each line is parsed separately.
        for (std::string line; std::getline(in, line);)
            ids.push_back(nlohmann::json::parse(line)["id"].get<std::string>());
        return ids;
    }
};

TEST_F(OnboardingTest, ANewPlayerStartsAtGetWoodAndTheHeldBackObjectsGoOneFrameAfterTheStart)
{
    ASSERT_NO_FATAL_FAILURE(LoadMainScene());
    // One frame is enough to set the stage and show the arrow, but the held-back objects are still
    // active, which gives them the chance to start before they are hidden.
    Step(1, Dt);
    ASSERT_NE(Tutorial(), nullptr);
    EXPECT_EQ(Tutorial()->Stage(), OnboardingStages::GetWood);
    EXPECT_TRUE(Tutorial()->ArrowVisible());
    const char* held[] = {"/World/Forest/Stations/Chef", "/World/Forest/Trashcan",
                          "/World/Forest/Sites/HouseSite", "/World/Forest/Sites/TableSite"};
    for (const char* path : held)
        EXPECT_TRUE(Object(path).ActiveSelf()) << path << " has taken its state before it goes";
    // The second frame hides them; StartNewPlayer steps two frames for this reason.
    Step(1, Dt);
    for (const char* path : held)
        EXPECT_FALSE(Object(path).ActiveSelf()) << path;
    EXPECT_TRUE(Object("/World/Forest/Stations/Woodcutter").ActiveSelf());
    const glm::vec3 pile = Object("/World/Forest/Stations/Woodcutter/Pile").GetTransform().Position();
    // Just x and z are compared, as the arrow points horizontally and the target's height does not
    // matter here.
    EXPECT_FLOAT_EQ(Tutorial()->ArrowTargetPosition().x, pile.x);
    EXPECT_FLOAT_EQ(Tutorial()->ArrowTargetPosition().z, pile.z);
    // Starting the tutorial must not by itself create a save.
    EXPECT_FALSE(std::filesystem::exists(DataFolder() / "save.vorn"));
}

TEST_F(OnboardingTest, TheFifthItemNotTheFourthMovesGetWoodToBuildHouseAndShowsThePlot)
{
    ASSERT_NO_FATAL_FAILURE(StartNewPlayer());
    for (int i = 0; i < 4; ++i)
        Carry(ResourceTypes::Wood);
    // A frame passes so that the stage would have had time to move if four items were enough.
    Step(1, Dt);
    EXPECT_EQ(Tutorial()->Stage(), OnboardingStages::GetWood);
    EXPECT_FALSE(Object("/World/Forest/Sites/HouseSite").ActiveSelf());

    Carry(ResourceTypes::Wood);
    // No frame runs between the fifth item and this check: the change happens inside the
    // notification.
    EXPECT_EQ(Tutorial()->Stage(), OnboardingStages::BuildHouse) << "at once, wherever the arrow is";
    EXPECT_TRUE(Object("/World/Forest/Sites/HouseSite").ActiveSelf());
    EXPECT_TRUE(Object("/World/Forest/Sites/HouseSite")
                    .GetComponent<platform::ClipAnimation>()
                    ->IsPlaying("tutorial_show"));
    // The target moves with the stage, from the woodcutter's pile to the plot.
    const glm::vec3 plot = Object("/World/Forest/Sites/HouseSite").GetTransform().Position();
    EXPECT_FLOAT_EQ(Tutorial()->ArrowTargetPosition().x, plot.x);
    EXPECT_FLOAT_EQ(Tutorial()->ArrowTargetPosition().z, plot.z);

    Carry(ResourceTypes::Wood); // a sixth changes nothing more
    EXPECT_EQ(Tutorial()->Stage(), OnboardingStages::BuildHouse);
}

TEST_F(OnboardingTest, InGetFoodOnlyABurgerMovesOnToStockUpHouse)
{
    struct Case
    {
        ResourceTypes Item;
        OnboardingStages After;
    };
    const Case cases[] = {{ResourceTypes::Wood, OnboardingStages::GetFood},
                          {ResourceTypes::Cocktail, OnboardingStages::GetFood},
                          {ResourceTypes::Burger, OnboardingStages::StockUpHouse}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(platform::EnumName(c.Item));
        // A burger moves the stage on and carried items stay on the stack, so each case begins
        // with a new scene.
        ResetScene();
        ASSERT_NO_FATAL_FAILURE(StartNewPlayer());
        // A finished building moves the tutorial straight to GetFood, so wood need not be
        // collected first.
        game::Facility* house = Build("/World/Forest/Sites/HouseSite");
        ASSERT_EQ(Tutorial()->Stage(), OnboardingStages::GetFood);
        Carry(c.Item);
        EXPECT_EQ(Tutorial()->Stage(), c.After);
        if (c.After == OnboardingStages::StockUpHouse)
        {
            // The arrow leads to the point visitors walk to, which need not be the facility's own
            // position.
            const glm::vec3 door = house->PathfindingTarget->Position();
            EXPECT_FLOAT_EQ(Tutorial()->ArrowTargetPosition().x, door.x);
            EXPECT_FLOAT_EQ(Tutorial()->ArrowTargetPosition().z, door.z);
        }
    }
}

TEST_F(OnboardingTest, TrashingTheWholeStackInStockUpHouseGoesBackToGetFoodAndPointsAtTheStallAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartNewPlayer());
    Build("/World/Forest/Sites/HouseSite");
    for (int i = 0; i < 3; ++i)
        Carry(ResourceTypes::Burger);
    ASSERT_EQ(Tutorial()->Stage(), OnboardingStages::StockUpHouse);

    // Dropping into the house takes items one at a time: still stocking up.
    ThePlayer().CollectedResources.RemoveAt(2);
    EXPECT_EQ(Tutorial()->Stage(), OnboardingStages::StockUpHouse);

    // Neither the stall nor the can comes in again: their clips are not started a second time.
    Step(32, Dt);
    ASSERT_FALSE(Object("/World/Forest/Stations/Chef").GetComponent<platform::ClipAnimation>()->IsPlaying());
    // Empties the whole stack in one go, which is what separates trashing from stocking the house.
    ThePlayer().TrashStack(&Object("/World/Forest/Trashcan").GetTransform());
    EXPECT_EQ(Tutorial()->Stage(), OnboardingStages::GetFood);
    const glm::vec3 stall = Object("/World/Forest/Stations/Chef/Pile").GetTransform().Position();
    EXPECT_FLOAT_EQ(Tutorial()->ArrowTargetPosition().x, stall.x);
    EXPECT_FLOAT_EQ(Tutorial()->ArrowTargetPosition().z, stall.z);
    EXPECT_FALSE(Object("/World/Forest/Stations/Chef").GetComponent<platform::ClipAnimation>()->IsPlaying());
    EXPECT_FALSE(Object("/World/Forest/Trashcan").GetComponent<platform::ClipAnimation>()->IsPlaying());
}

TEST_F(OnboardingTest, AnySiteBuiltInAnyStageBecomesTheBuiltHouseAndMovesToGetFood)
{
    const OnboardingStages stages[] = {OnboardingStages::GetWood,      OnboardingStages::BuildHouse,
                                       OnboardingStages::GetFood,      OnboardingStages::StockUpHouse,
                                       OnboardingStages::WaitForMoney, OnboardingStages::GetMoney};
    // Six stages by two plots, each with its own scene, so the state left by one pair cannot carry
    // over into the next.
    for (const OnboardingStages stage : stages)
        for (const char* site : {"/World/Forest/Sites/HouseSite", "/World/Forest/Sites/TableSite"})
        {
            SCOPED_TRACE(std::string(platform::EnumName(stage)) + " " + site);
            ResetScene();
            ASSERT_NO_FATAL_FAILURE(StartNewPlayer());
            // Jumps straight from GetWood to the stage under test, so the stages in between are
            // not entered and what they would have shown stays hidden. For StockUpHouse, for
            // example, the stall has not come in by the time the site is built.
            Tutorial()->SetStage(stage);
            game::Facility* facility = Build(site);
            ASSERT_NE(facility, nullptr);
            EXPECT_EQ(Tutorial()->BuiltHouse(), facility);
            EXPECT_EQ(Tutorial()->Stage(), OnboardingStages::GetFood);
            // The upgrade zone stays hidden as long as the tutorial runs; completing it brings the
            // zone back.
            EXPECT_FALSE(facility->GetTransform().Find("upgrade_zone")->GetGameObject().ActiveSelf());
            // The stall comes in on a move to GetFood from the first two stages only (this test's
            // own move to GetFood came from GetWood); it stays back coming from the later ones.
            EXPECT_EQ(Object("/World/Forest/Stations/Chef").ActiveSelf(),
                      stage == OnboardingStages::GetWood || stage == OnboardingStages::BuildHouse ||
                          stage == OnboardingStages::GetFood);
        }
}

TEST_F(OnboardingTest, TheArrowTurnsAtMostThreeHundredSixtyDegreesASecondAboutTheVerticalOnly)
{
    ASSERT_NO_FATAL_FAILURE(StartNewPlayer());
    Tutorial()->SetStage(OnboardingStages::BuildHouse); // the plot: no station hands anything over there
    // The target due +X of the player (a quarter turn from +Z), far enough for the arrow to show.
    StandAwayFromTarget({-10.0f, 0.0f});
    Step(1, Dt); // the arrow comes to where the player stands
    // Turned back to face +Z after that frame, so the turn measured below starts from exactly 0.
    Arrow().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

    const float perFrame = 360.0f * Dt; // 11.25 degrees
    // Eight frames at 11.25 degrees make exactly 90, so each of them uses the full allowed turn.
    for (int frame = 1; frame <= 8; ++frame)
    {
        Step(1, Dt);
        EXPECT_NEAR(ArrowYaw(), perFrame * static_cast<float>(frame), 1e-3f) << "frame " << frame;
    }
    // A ninth full step would give 101.25 degrees; the turn has to stop at what is left, which is
    // nothing.
    Step(1, Dt);
    EXPECT_NEAR(ArrowYaw(), 90.0f, 1e-3f) << "it holds on the target";
    const glm::vec3 forward = Arrow().Forward();
    // A direction without a vertical part shows that the arrow does not tilt toward a target at
    // another height.
    EXPECT_NEAR(forward.y, 0.0f, 1e-6f);
    const glm::vec3 p = ThePlayer().GetTransform().Position();
    EXPECT_FLOAT_EQ(Arrow().Position().x, p.x);
    EXPECT_FLOAT_EQ(Arrow().Position().z, p.z);
}

TEST_F(OnboardingTest, TheArrowFadesOutNearerThanTheRootOfFiveAndInAgainFromThereOnTheFrameAfterTheStep)
{
    ASSERT_NO_FATAL_FAILURE(StartNewPlayer());
    Tutorial()->SetStage(OnboardingStages::BuildHouse);
    StandAwayFromTarget({10.0f, 0.0f});
    // Two frames, because the arrow moves to the player in the first and its distance is judged
    // from there in the second.
    Step(2, Dt);
    ASSERT_TRUE(Tutorial()->ArrowVisible());

    struct Case
    {
        glm::vec2 Offset; // player from the target, metres; 2 x 2 + 1 x 1 is exactly 5
        bool Visible;
    };
    // The cases alternate between hidden and shown, starting from a visible arrow, so each one
    // causes a change and starts a clip. (2, 0.99) gives 4 + 0.9801 = 4.9801, under 5 and hidden;
    // (2, 1) gives exactly 5 and is shown, so the limit itself counts as far. (1, -1.9) gives 1 +
    // 3.61 = 4.61, hidden.
    const Case cases[] = {{{2.0f, 0.99f}, false}, {{2.0f, 1.0f}, true},   {{0.0f, 0.0f}, false},
                          {{-1.0f, 2.0f}, true},  {{1.0f, -1.9f}, false}, {{30.0f, 0.0f}, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.Offset.x) + ", " + std::to_string(c.Offset.y));
        const bool before = Tutorial()->ArrowVisible();
        StandAwayFromTarget(c.Offset);
        // In this frame the distance is taken before the arrow has followed the player, so the
        // outcome is still that of the previous place.
        Step(1, Dt);
        EXPECT_EQ(Tutorial()->ArrowVisible(), before) << "measured from where the player stood a frame ago";
        Step(1, Dt);
        EXPECT_EQ(Tutorial()->ArrowVisible(), c.Visible);
        EXPECT_TRUE(ArrowClips().IsPlaying(c.Visible ? AppearClip : DisappearClip));
    }
}

TEST_F(OnboardingTest, APlayerAlreadyOnTheTargetWhenAStageBeginsSeesTheArrowFadeOutOnTheNextFrame)
{
    ASSERT_NO_FATAL_FAILURE(StartNewPlayer());
    const glm::vec3 plot = Object("/World/Forest/Sites/HouseSite").GetTransform().Position();
    // The player already stands on the plot while the target is still the woodcutter's pile, so
    // the arrow follows there and remains visible.
    ThePlayer().GetTransform().SetPosition({plot.x, ThePlayer().GetTransform().Position().y, plot.z});
    Step(2, Dt);
    ASSERT_TRUE(Tutorial()->ArrowVisible()) << "far from the woodcutter";

    Tutorial()->SetStage(OnboardingStages::BuildHouse);
    // Changing the stage moves the target but leaves the visibility to the next frame.
    EXPECT_TRUE(Tutorial()->ArrowVisible());
    // One frame is enough here, unlike after a move of the player, because the arrow is already at
    // the player's place when the distance is taken.
    Step(1, Dt);
    EXPECT_FALSE(Tutorial()->ArrowVisible());
    EXPECT_TRUE(ArrowClips().IsPlaying(DisappearClip));
}

TEST_F(OnboardingTest, WaitingForMoneyTheArrowFadesOutAndStaysOutUntilMoneyIsOnAStack)
{
    ASSERT_NO_FATAL_FAILURE(StartNewPlayer());
    game::Facility* house = Build("/World/Forest/Sites/HouseSite");
    // Far from the target, so distance alone would keep the arrow visible and the fade below can
    // come just from the stage.
    StandAwayFromTarget({20.0f, 0.0f});
    Step(2, Dt);
    ASSERT_TRUE(Tutorial()->ArrowVisible());
    // Raised by hand for this house, which stands in for stocking it with food.
    game::Facility::BecameReadyForVisitor.Raise(house);
    EXPECT_EQ(Tutorial()->Stage(), OnboardingStages::WaitForMoney);
    // Fades within the event itself; no frame has run since the arrow was seen visible.
    EXPECT_FALSE(Tutorial()->ArrowVisible());
    // With the arrow following the player at this distance, the ordinary distance rule would bring
    // it back within these frames if the stage did not hold it out.
    Step(8, Dt);
    EXPECT_FALSE(Tutorial()->ArrowVisible()) << "far from every target";
    EXPECT_TRUE(ArrowClips().IsPlaying(DisappearClip));

    // The event carries no facility, so the target checked below comes from the house the tutorial
    // remembered when it was built.
    game::MoneyStack::MoneyAdded.Raise();
    EXPECT_EQ(Tutorial()->Stage(), OnboardingStages::GetMoney);
    const glm::vec3 stack = house->MoneyStackReference->GetTransform().Position();
    EXPECT_FLOAT_EQ(Tutorial()->ArrowTargetPosition().x, stack.x);
    EXPECT_FLOAT_EQ(Tutorial()->ArrowTargetPosition().z, stack.z);
    // The stage no longer holds the arrow out, so the distance rule brings it back on the next
    // frame.
    Step(1, Dt);
    EXPECT_TRUE(Tutorial()->ArrowVisible()) << "far from the money: back in";
}

TEST_F(OnboardingTest, TheFirstMoneyCompletesItSavesShowsWhatWasHeldBackButABuiltPlotAndGoes)
{
    ASSERT_NO_FATAL_FAILURE(StartNewPlayer());
    Tutorial()->SetStage(OnboardingStages::BuildHouse);
    // This leaves the two plots in different states: one hidden because it is built, the other
    // still held back. Completion has to tell them apart.
    game::Facility* house = Build("/World/Forest/Sites/HouseSite");
    ASSERT_FALSE(Object("/World/Forest/Sites/HouseSite").ActiveSelf()) << "a built plot hides itself";
    ASSERT_FALSE(Object("/World/Forest/Sites/TableSite").ActiveSelf());

    // The stage is still GetFood here. The first money completes the tutorial from there, without
    // passing through the later stages, and the checks below see the results before any frame has
    // run.
    ThePlayer().AddMoney(2);
    EXPECT_TRUE(game::SaveLoad::Data().OnboardingCompleted);
    EXPECT_FALSE(Object("/World/Forest/Sites/HouseSite").ActiveSelf()) << "the house stands there";
    EXPECT_TRUE(Object("/World/Forest/Sites/TableSite").ActiveSelf());
    EXPECT_TRUE(Object("/World/Forest/Sites/TableSite")
                    .GetComponent<platform::ClipAnimation>()
                    ->IsPlaying("tutorial_show"));
    for (const char* shown : {"/World/Forest/Stations/Chef", "/World/Forest/Trashcan"})
        EXPECT_TRUE(Object(shown).ActiveSelf()) << shown;
    EXPECT_TRUE(house->GetTransform().Find("upgrade_zone")->GetGameObject().ActiveSelf());

    // The tutorial object and its arrow are removed by the next frame, not within the call that
    // completed it.
    Step(1, Dt);
    EXPECT_EQ(GetScene().Find("/Tutorial"), nullptr);
    EXPECT_EQ(GetScene().Find("/Tutorial/Arrow"), nullptr);
    // The save may still be waiting to be written, so it is flushed before the file is read back.
    game::Locator::Instance()->SaveLoadInstance->FlushWrites();
    // The parser is given the scene's stations and wood needs along with the bytes, so they have
    // to come from the shipped scene that made the save.
    const game::SaveReadResult read = game::ParseSaveData(
        tidewood::test::ReadBytes(DataFolder() / "save.vorn"), tidewood::test::ShippedSceneShape().Stations,
        tidewood::test::ShippedSceneShape().RequiredWood, "save.vorn");
    ASSERT_EQ(read.Status, game::SaveReadStatus::Read);
    EXPECT_TRUE(read.Data.OnboardingCompleted);
    EXPECT_EQ(read.Data.PlayerMoney, 2u);
    const std::vector<std::string> ids = AnalyticsIds(DataFolder());
    // Exactly one event: completion must not be reported again while the tutorial is being
    // removed.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "onboarding_completed"), 1);
}

TEST_F(OnboardingTest, ASaveThatRecordsItAsDoneRemovesTheTutorialBeforeItsFirstFrameAndHidesNothing)
{
    game::SaveData done = game::MakeDefaultSaveData(2, std::vector<std::uint16_t>{18, 8});
    done.OnboardingCompleted = true;
    // The save has to be in place before the scene loads, as the tutorial decides in its first
    // frame whether to stay.
    tidewood::test::WriteBytes(DataFolder() / "save.vorn", game::SerializeSaveData(done));
    ASSERT_NO_FATAL_FAILURE(LoadMainScene());
    ASSERT_NE(Tutorial(), nullptr) << "in the scene as authored";
    Step(1, Dt);
    EXPECT_EQ(GetScene().Find("/Tutorial"), nullptr)
        << "gone at the end of the first frame, before it is drawn";
    EXPECT_EQ(GetScene().Find("/Tutorial/Arrow"), nullptr);
    // Runs past the second frame, in which a new player's objects are hidden, to show that this
    // did not happen here.
    Step(4, Dt);
    for (const char* path :
         {"/World/Forest/Stations/Chef", "/World/Forest/Trashcan", "/World/Forest/Sites/HouseSite",
          "/World/Forest/Sites/TableSite", "/World/Forest/Stations/Woodcutter"})
        EXPECT_TRUE(Object(path).ActiveSelf()) << path;
    const std::vector<std::string> ids = AnalyticsIds(DataFolder());
    // A tutorial that was finished in an earlier session must not report its completion a second
    // time.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "onboarding_completed"), 0);
}

} // namespace
