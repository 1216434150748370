/*
 * Checks that a trash can takes the player's whole stack once the player has stood in its volume
 * for a full second, and leaves the stack alone when the stay is shorter. The fixture writes a
 * small scene to temporary content and loads it; a test then puts wood on the stack, moves the
 * player in or out, and steps quarter-second frames. A move by itself changes nothing: its effect
 * on the timer shows in the next stepped frame. The progress bar is the main reading of that
 * timer, next to the stack's count and the state of the wood items.
 */
#include "game/core/game_object_pool.h"
#include "game/player/player.h"
#include "game/production/progress_bar.h"
#include "game/production/resource.h"
#include "game/zones/trashcan.h"
#include "platform/core/scene.h"
#include "support/player_object.h"
#include "support/registration.h"
#include "support/scene_fixture.h"
#include "support/temp_content.h"

#include <gtest/gtest.h>

namespace
{
using game::Trashcan;

// The player walks (is put) into a trash can's volume at (0, 0, 0) from (0, 0, -6), carrying wood.
class TrashcanTest : public tidewood::test::SceneFixture
{
protected:
    // The scene's JSON refers to component types and to other files by name, so the types are
    // registered and the data and prefab files written before LoadScene reads it.
    TrashcanTest()
    {
        tidewood::test::RegisterAllTypes();
        _content.Write("player.data.json", R"({ "type": "PlayerData",
            "MovementSpeed": [ { "Value": 4 } ], "CarryLimit": [ { "Value": 10 } ] })");
        _content.Write("wood.prefab.json", R"({ "name": "Wood", "components": [
            { "type": "MeshRenderer", "Size": [0.6, 0.3, 0.3] },
            { "type": "Resource", "RendererInstance": "/", "MovementCurve": [[0, 0], [1, 1]] } ] })");
        _content.Write("main.scene.json",
                       R"({ "objects": [
            { "name": "Services", "components": [ { "type": "Locator", "PlayerInstance": "/Player", "UICanvas": "/UI",
                "PlayerDataInstance": "player.data.json", "PoolWood": "/WoodPool" } ] },
            { "name": "WoodPool", "components": [
                { "type": "GameObjectPool", "Prefabs": ["wood.prefab.json"] } ] }, )" +
                           tidewood::test::SmokePool(_content, "Smoke") + R"(,
            { "name": "UI", "components": [ { "type": "Canvas" } ] },
            { "name": "Joystick", "active": false, "components": [ { "type": "Joystick" } ] },
            { "name": "Trashcan", "tag": "resource_waster", "components": [
                { "type": "BoxCollider", "IsTrigger": true, "Size": [2, 2, 2], "Center": [0, 1, 0] },
                { "type": "Trashcan", "ProgressBarReference": "/Trashcan/Bar" } ],
              "children": [ { "name": "Bar", "transform": { "position": [0, 2.5, 0] }, "components": [
                { "type": "MeshRenderer", "Shape": "Plane" },
                { "type": "ProgressBar", "RendererInstance": "/Trashcan/Bar" } ] } ] }, )" +
                           tidewood::test::PlayerObject("Player", "[0, 0, -6]", "/Smoke",
                                                        R"("JoystickInstance": "/Joystick",)") +
                           " ] }");
        const platform::LoadStatus status = _content.LoadScene(GetScene());
        EXPECT_TRUE(status.Ok()) << status.Message();
        // Runs one frame with the player at z = -6, clear of the volume's z range of -1 to 1, so
        // tests start with no contact.
        Step(1, 0.25f);
    }
    ~TrashcanTest() override { ResetScene(); }

    game::Player& ThePlayer() { return *GetScene().Find("/Player")->GetComponent<game::Player>(); }
    Trashcan& Can() { return *GetScene().Find("/Trashcan")->GetComponent<Trashcan>(); }
    float Bar() { return GetScene().Find("/Trashcan/Bar")->GetComponent<game::ProgressBar>()->Value(); }

    /// Puts `count` pieces of wood on the player's stack, as collecting from a station does.
    std::vector<game::Resource*> Carry(int count)
    {
        auto& pool = *GetScene().Find("/WoodPool")->GetComponent<game::GameObjectPool>();
        std::vector<game::Resource*> items;
        for (int i = 0; i < count; ++i)
        {
            auto* item = pool.EnableOrCreateObject()->GetComponent<game::Resource>();
            item->Pool = &pool;
            item->GetTransform().SetParent(ThePlayer().ResourceStackPivot, false);
            // Parenting to the pivot and adding to the list are separate steps; an item needs both
            // to count as carried, and the tests check both.
            ThePlayer().CollectedResources.Add(item);
            items.push_back(item);
        }
        // Laid out once, after the loop, when the list holds the new items as well as the old.
        ThePlayer().RepositionCollectedResources();
        return items;
    }
    void WalkIn() { ThePlayer().GetTransform().SetPosition({0.0f, 0.0f, 0.0f}); }
    void WalkOut() { ThePlayer().GetTransform().SetPosition({0.0f, 0.0f, -6.0f}); }

    /// The bar after each of `frames` frames of a quarter second.
    std::vector<float> BarOver(int frames)
    {
        // Quarters and their sums are exact in binary floating point, so the callers can compare
        // whole vectors with EXPECT_EQ.
        std::vector<float> values;
        for (int i = 0; i < frames; ++i)
        {
            Step(1, 0.25f);
            values.push_back(Bar());
        }
        return values;
    }

private:
    tidewood::test::TempContent _content;
};

TEST_F(TrashcanTest, WalkingInWithNothingCarriedStartsNoTimer)
{
    WalkIn();
    // Six frames are 1.5 seconds, longer than the timer, and a running timer would already show
    // 0.25 in the first.
    EXPECT_EQ(BarOver(6), std::vector<float>(6, 0.0f));
    EXPECT_FALSE(Can().TimerEnabled());
}

TEST_F(TrashcanTest, LeavingAfterHalfASecondDrainsTheBarAndKeepsTheStack)
{
    std::vector<game::Resource*> items = Carry(4);
    WalkIn();
    EXPECT_EQ(BarOver(2), (std::vector<float>{0.25f, 0.5f}));
    WalkOut();
    // Draining runs at the filling rate, from 0.5 to 0.25 to 0; the third reading shows that the
    // bar stops at zero.
    EXPECT_EQ(BarOver(3), (std::vector<float>{0.25f, 0.0f, 0.0f}));
    EXPECT_FALSE(Can().TimerEnabled());
    EXPECT_EQ(ThePlayer().CollectedResources.Count(), 4u);
    for (game::Resource* item : items)
    {
        EXPECT_FALSE(item->Moving());
        EXPECT_EQ(item->GetTransform().Parent(), ThePlayer().ResourceStackPivot);
    }
}

TEST_F(TrashcanTest, StayingOneSecondThrowsTheWholeStackInAndResetsTheBar)
{
    std::vector<game::Resource*> items = Carry(4);
    WalkIn();
    // Full at exactly one second: this timer fires on reaching its duration.
    EXPECT_EQ(BarOver(3), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    // At 0.75 s the stack is still complete: it goes in one throw, not piece by piece as the bar
    // fills.
    EXPECT_EQ(ThePlayer().CollectedResources.Count(), 4u);
    // The bar never reads 1 here, because the fourth frame both reaches the duration and resets
    // the value.
    EXPECT_EQ(BarOver(1), (std::vector<float>{0.0f}));
    EXPECT_FALSE(Can().TimerEnabled());
    EXPECT_TRUE(ThePlayer().CollectedResources.Empty());
    EXPECT_FALSE(ThePlayer().HasStack());
    for (game::Resource* item : items)
        EXPECT_TRUE(item->Moving());

    // The flights took their first quarter in the frame the bar filled: 0.5 s is not yet more than
    // their length, 0.75 s is.
    Step(1, 0.25f);
    EXPECT_TRUE(items[0]->GetGameObject().ActiveSelf());
    Step(1, 0.25f);
    platform::Transform& can = GetScene().Find("/Trashcan")->GetTransform();
    for (game::Resource* item : items)
    {
        EXPECT_FALSE(item->GetGameObject().ActiveSelf()); // back in the pool
        // The items were moved from the player's pivot to the can, and they keep that parent after
        // being switched off.
        EXPECT_EQ(item->GetTransform().Parent(), &can);
    }

    // Standing on with a new stack does nothing; leaving and coming back with it starts again.
    Carry(2);
    // The player has not left since the throw, so 1.5 seconds more with new wood must not start
    // the timer.
    EXPECT_EQ(BarOver(6), std::vector<float>(6, 0.0f));
    EXPECT_EQ(ThePlayer().CollectedResources.Count(), 2u);
    WalkOut();
    // Frames must pass while the player is outside; moving out and back between two steps would
    // not register as leaving.
    Step(2, 0.25f);
    WalkIn();
    BarOver(4);
    EXPECT_TRUE(ThePlayer().CollectedResources.Empty());
}

} // namespace
