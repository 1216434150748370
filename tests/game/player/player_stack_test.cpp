#include "game/core/game_object_pool.h"
#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/facilities/money_stack.h"
#include "game/player/player.h"
#include "game/production/resource.h"
#include "game/production/resource_producer.h"
#include "game/zones/trashcan.h"
#include "platform/animation/animator.h"
#include "player_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace tidewood::test
{
namespace
{

using game::ResourceTypes;
using Kinds = std::vector<ResourceTypes>;
constexpr ResourceTypes Wood = ResourceTypes::Wood;
constexpr ResourceTypes Burger = ResourceTypes::Burger;

// Wood items are 0.25 high, burgers 0.5. Collecting and dropping wait 0.25 s between items; building
// starts after standing 0.5 s (these tests shorten it where they say) and then waits 0.25 s a piece.
class PlayerStackTest : public PlayerFixture
{
protected:
    static constexpr glm::vec3 StationAt{10, 0, 0};
    static constexpr glm::vec3 SiteAt{20, 0, 0};
    static constexpr glm::vec3 ExitAt{20, 0, -4};
    static constexpr glm::vec3 DropAt{30, 0, 0};
    static constexpr glm::vec3 Away{0, 0, -20};

    std::size_t Carried() const { return GetPlayer().CollectedResources.Count(); }
    game::BuildingSite& TheSite() { return Get<game::BuildingSite>("/Plot"); }
    game::Facility& TheHouse(const std::string& name = "/House") { return Get<game::Facility>(name); }
    float CarryLayer() const { return GetAnimator().GetLayerWeight(1); }

    /// Each item's height above the stack's base, bottom first.
    std::vector<float> Heights() const
    {
        std::vector<float> heights;
        for (const game::Resource* item : GetPlayer().CollectedResources)
            heights.push_back(item->GetTransform().LocalPosition().y);
        return heights;
    }
};

TEST_F(PlayerStackTest, AtTheCarryLimitTheCollectionTimerWaitsAndThenResumesWhereItStopped)
{
    Extra = {Producer("Woodcutter", Wood, StationAt)};
    Load();
    Step(8); // the pile fills, one item a frame, to 8
    auto& station = Get<game::ResourceProducer>("/Woodcutter");
    ASSERT_EQ(station.StackCount(), 8u);

    Carry({Wood, Wood});
    PlaceAt(StationAt);
    Step();        // inside: 0.125 s of the 0.25 gathered
    Carry({Wood}); // now at the limit of 3
    Step(8);
    EXPECT_EQ(Carried(), 3u);
    EXPECT_EQ(station.StackCount(), 8u);

    GetPlayer().CarryLimitLevel = 1; // a limit of 10
    Step();
    EXPECT_EQ(Carried(), 3u) << "0.25 s gathered: not yet more than the interval";
    Step();
    ASSERT_EQ(Carried(), 4u) << "0.375 s: the timer kept its eighth of a second through the wait";

    // The new item flies for half a second and lands on top of the three below it.
    game::Resource* picked = GetPlayer().CollectedResources[3];
    Step(5);
    EXPECT_EQ(picked->GetTransform().Parent(), GetPlayer().ResourceStackPivot);
    EXPECT_EQ(picked->GetTransform().LocalPosition(), glm::vec3(0.0f, 0.75f, 0.0f));
}

TEST_F(PlayerStackTest, SteeringAwayFromThePileTakesNothingMoreAndSteeringBackInTakesAgain)
{
    constexpr float Dt = 1.0f / 32.0f; // the player covers an eighth of a metre a frame
    Extra = {Producer("Woodcutter", Wood, StationAt)};
    Load();
    Step(8);
    GetPlayer().CarryLimitLevel = 1; // room for more than the walk could pick up
    const float x0 = StationAt.x;
    auto playerX = [this] { return GetPlayer().GetTransform().Position().x; };

    // Standing beside the pile takes items at the interval, as designed.
    PlaceAt(StationAt + glm::vec3{0.3f, 0.0f, 0.0f});
    for (int frame = 0; frame < 64 && Carried() < 2; ++frame)
        Release(1, Dt);
    ASSERT_EQ(Carried(), 2u);

    // Out of the area to the east (its edge is a metre from the pile, the player 0.4 wide), then a
    // few frames more: the walk takes longer than two intervals and picks up nothing.
    Drag(StickCentre, StickCentre + glm::vec2{50.0f, 0.0f}, 16, Dt);
    EXPECT_GT(playerX(), x0 + 1.4f) << "the player left the area";
    EXPECT_EQ(Carried(), 2u) << "nothing taken on the way out";

    // Walking back onto the pad collects again before the player reaches the pile.
    Hold(StickCentre.x - 50.0f, StickCentre.y, 1, Dt);
    for (int frame = 0; frame < 32 && Carried() < 3 && playerX() > x0 + 0.05f; ++frame)
        Hold(StickCentre.x - 50.0f, StickCentre.y, 1, Dt);
    EXPECT_EQ(Carried(), 3u);
    EXPECT_GT(playerX(), x0) << "taken on the way in, not only on the pile";
}

TEST_F(PlayerStackTest, TheFirstItemBlendsTheCarryLayerInAndAnEmptyStackBlendsItOut)
{
    PlayerFields["StandStillDurationToStartBuilding"] = 0.0;
    Extra = {Producer("Woodcutter", Wood, StationAt), Site("Plot", SiteAt, 5, ExitAt)};
    Load();
    Step(4);
    PlaceAt(StationAt);
    Step(3); // the first item at 0.375 s
    ASSERT_EQ(Carried(), 1u);
    EXPECT_TRUE(GetPlayer().HasStack());
    PlaceAt(Away);
    Step(4);
    EXPECT_EQ(CarryLayer(), 1.0f) << "over half a second";
    EXPECT_EQ(Haptics.Played(), std::vector<platform::HapticKind>{platform::HapticKind::LightImpact});

    PlaceAt(SiteAt);
    Step(3); // stood still from the first frame: the piece goes in once 0.25 s have gathered
    ASSERT_EQ(Carried(), 0u);
    EXPECT_FALSE(GetPlayer().HasStack());
    EXPECT_EQ(CarryLayer(), 0.75f) << "the blend starts in the frame the stack empties";
    Step();
    EXPECT_EQ(CarryLayer(), 0.5f);
    Step(2);
    EXPECT_EQ(CarryLayer(), 0.0f);
}

TEST_F(PlayerStackTest, BurgersAtABuildingSiteBuildNothingButThePieceTimerStillFiresAndRestarts)
{
    // Frames of 1/16 s: standing still passes 0.25 s in frame 5, and the piece timer, gaining 1/16 s
    // a frame from then on, passes 0.25 s in frames 9, 14, 19 ...
    constexpr float Dt = 1.0f / 16.0f;
    PlayerFields["StandStillDurationToStartBuilding"] = 0.25;
    Extra = {Site("Plot", SiteAt, 5, ExitAt)};
    Load();
    Carry({Burger, Burger});
    PlaceAt(SiteAt);
    Step(9, Dt);
    EXPECT_EQ(StackKinds(), (Kinds{Burger, Burger}));

    Carry({Wood}); // just after the timer fired with nothing to put in
    Step(4, Dt);
    EXPECT_EQ(StackKinds(), (Kinds{Burger, Burger, Wood})) << "the timer restarted in frame 9";
    Step(1, Dt);
    EXPECT_EQ(StackKinds(), (Kinds{Burger, Burger}));
    EXPECT_EQ(TheSite().TotalAddedWood, 1);
}

TEST_F(PlayerStackTest, WoodGoesInOnlyAfterStandingStillAndAnyStickMovementRestartsTheWait)
{
    constexpr float Dt = 1.0f / 16.0f;
    PlayerFields["StandStillDurationToStartBuilding"] = 0.25;
    Extra = {Site("Plot", SiteAt, 5, ExitAt)};
    Load();
    Carry({Wood, Burger, Wood, Burger});
    PlaceAt(SiteAt);
    std::vector<int> framesWithAPiece;
    for (int frame = 1; frame <= 24; ++frame)
    {
        if (frame == 10)
            Pointer(true, StickCentre.x, StickCentre.y); // a press alone does not move the stick
        if (frame == 11)
            Pointer(true, StickCentre.x + 0.5f, StickCentre.y); // the slightest push does
        if (frame == 12)
            Pointer(false, 0.0f, 0.0f);
        const std::size_t before = Carried();
        Step(1, Dt);
        if (Carried() < before)
            framesWithAPiece.push_back(frame);
    }
    // Frame 9 as above. The push in frame 11 restarts the standing: 0.25 s are passed again in frame
    // 16, and the piece timer (1/16 s from frame 10, paused in 11) passes 0.25 s in frame 19.
    EXPECT_EQ(framesWithAPiece, (std::vector<int>{9, 19}));
    EXPECT_EQ(StackKinds(), (Kinds{Burger, Burger})) << "the top-most wood went first, each time";
    EXPECT_EQ(TheSite().TotalAddedWood, 2);
    Step(8, Dt);
    EXPECT_EQ(TheSite().RemainingWood(), 3) << "each piece counts when it lands";
}

TEST_F(PlayerStackTest, AHouseThatWantsBurgersTakesTheTopMostBurgerAndLeavesTheWood)
{
    Extra = {House("House", {40, 0, 0}), Dropoff("Drop", "/House", DropAt)};
    Load();
    ASSERT_TRUE(TheHouse().AcceptingResources());
    Carry({Burger, Wood, Burger, Wood});
    Haptics.Clear();
    PlaceAt(DropAt);
    Step(2);
    EXPECT_EQ(Carried(), 4u);
    Step();
    EXPECT_EQ(StackKinds(), (Kinds{Burger, Wood, Wood}));
    EXPECT_EQ(Heights(), (std::vector<float>{0.0f, 0.5f, 0.75f})) << "the stack closes up";
    EXPECT_EQ(TheHouse().SentResourceCount, 1);
    Step(3);
    EXPECT_EQ(StackKinds(), (Kinds{Wood, Wood}));
    EXPECT_EQ(Heights(), (std::vector<float>{0.0f, 0.25f}));
    EXPECT_EQ(TheHouse().SentResourceCount, 2);

    Step(8);
    EXPECT_EQ(StackKinds(), (Kinds{Wood, Wood})) << "the house has what it needs";
    EXPECT_EQ(TheHouse().ReceivedResourceCount(), 2) << "both burgers landed";
    EXPECT_FALSE(TheHouse().AcceptingResources());
    EXPECT_EQ(Haptics.Played(), std::vector<platform::HapticKind>(2, platform::HapticKind::LightImpact));
}

TEST_F(PlayerStackTest, TwoDropOffAreasShareOneTimerThatRunsOnceForEachAndTheFirstEnteredIsServedFirst)
{
    // Area A spans x 28..32, area B x 31..35; the player (radius 0.4) at x 29 touches only A.
    Extra = {House("HouseA", {40, 0, 0}), House("HouseB", {40, 0, 10}),
             Zone("DropA", "resource_dropoff_zone", {30, 0, 0},
                  json::array({{{"type", "ResourceDropoffZone"}, {"FacilityReference", "/HouseA"}}}),
                  json::array(), {4, 2, 4}),
             Zone("DropB", "resource_dropoff_zone", {33, 0, 0},
                  json::array({{{"type", "ResourceDropoffZone"}, {"FacilityReference", "/HouseB"}}}),
                  json::array(), {4, 2, 4})};
    Load();
    Carry({Burger, Burger, Burger, Burger});
    PlaceAt({29, 0, 0});
    Step();
    PlaceAt({31.5f, 0, 0});
    std::vector<int> sentA{TheHouse("/HouseA").SentResourceCount};
    std::vector<int> sentB{TheHouse("/HouseB").SentResourceCount};
    for (int i = 0; i < 7; ++i)
    {
        Step();
        sentA.push_back(TheHouse("/HouseA").SentResourceCount);
        sentB.push_back(TheHouse("/HouseB").SentResourceCount);
    }
    // Frame 2: A's turn finds 0.25 s (not more), B's then 0.375: B is served. From then on the timer
    // gains 0.125 s at A and again at B each frame, and whichever turn passes 0.25 s is served.
    EXPECT_EQ(sentA, (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2}));
    EXPECT_EQ(sentB, (std::vector<int>{0, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(Carried(), 0u);
}

TEST_F(PlayerStackTest, ASiteFinishedUnderThePlayerPutsThePlayerAtItsExitPoint)
{
    Extra = {Site("Plot", SiteAt, 1, ExitAt), Site("Other", {50, 0, 0}, 5, {50, 0, -4})};
    Load();
    Carry({Wood, Wood});
    PlaceAt(SiteAt);
    Step(24);
    EXPECT_TRUE(TheSite().IsBuilt);
    EXPECT_FALSE(Object("/Plot").ActiveSelf());
    const glm::vec3 p = GetPlayer().GetTransform().Position();
    EXPECT_EQ(glm::vec2(p.x, p.z), glm::vec2(ExitAt.x, ExitAt.z));
    EXPECT_EQ(StackKinds(), (Kinds{Wood})) << "one piece was all the plot needed";

    // Another site's news does not move a player standing elsewhere.
    PlaceAt({50, 0, 0});
    Step();
    game::BuildingSite::BuildingBuilt.Raise(Object("/Plot").InstanceId(), nullptr);
    EXPECT_EQ(GetPlayer().GetTransform().Position(), glm::vec3(50, 0, 0));
}

TEST_F(PlayerStackTest, TheTrashCanArmsOnlyWhenEnteredWithItemsAndLeavingDisarmsIt)
{
    const glm::vec3 binAt{0, 0, 20};
    Extra = {Bin("Bin", binAt)};
    Load();
    auto& bin = Get<game::Trashcan>("/Bin");

    PlaceAt(binAt); // empty-handed
    Step();
    Carry({Wood, Burger});
    Step(16);
    EXPECT_EQ(Carried(), 2u) << "items picked up inside do not arm it";
    EXPECT_FALSE(bin.TimerEnabled());

    PlaceAt(Away);
    Step();
    PlaceAt(binAt); // with items: armed
    Step(4);
    PlaceAt(Away); // half a second in, then out
    Step(16);
    EXPECT_EQ(Carried(), 2u);
    EXPECT_FALSE(bin.TimerEnabled()) << "ran back down and stopped";

    Haptics.Clear();
    PlaceAt(binAt);
    Step(7);
    EXPECT_EQ(Carried(), 2u);
    Step(); // a full second inside
    EXPECT_EQ(Carried(), 0u);
    EXPECT_FALSE(GetPlayer().HasStack());
    EXPECT_EQ(Haptics.Played(), std::vector<platform::HapticKind>{platform::HapticKind::LightImpact})
        << "one vibration for the whole stack";
    Step(5);
    EXPECT_EQ(Get<game::GameObjectPool>("/Pools/Wood").EnabledList.size(), 0u) << "thrown in and recycled";
    EXPECT_EQ(Get<game::GameObjectPool>("/Pools/Burger").EnabledList.size(), 0u);
}

struct ZoneRow
{
    const char* Name;
    std::function<nlohmann::json()> Make;
    std::function<void()> Prepare; ///< after the zone has had a second to settle
    std::function<int()> Measure;  ///< what the zone changes
    int Inside;                    ///< frames inside
    int Change;                    ///< what they change
};

TEST_F(PlayerStackTest, EachZoneActsOnlyWhileThePlayerIsInsideIt)
{
    const glm::vec3 at{0, 0, 20};
    const ZoneRow rows[] = {
        {"resource_producer", [&] { return Producer("Zone", Wood, at); }, [] {},
         [this] { return static_cast<int>(Carried()); }, 4, 1},
        {"building_site",
         [&] {
             return Site("Zone", at, 9, {0, 0, 25});
         },
         [this] {
             Carry({Wood, Wood, Wood});
         },
         [this] { return static_cast<int>(Get<game::BuildingSite>("/Zone").TotalAddedWood); }, 8, 1},
        {"resource_dropoff_zone", [&] { return Dropoff("Zone", "/House", at); },
         [this] {
             Carry({Burger, Burger, Burger});
         },
         [this] { return static_cast<int>(TheHouse().SentResourceCount); }, 4, 1},
        // A banknote a frame, each worth 2 when it lands.
        {"money_stack",
         [&]
         {
             return Zone("Zone", "money_stack", at,
                         json::array({{{"type", "MoneyStack"}, {"XCount", 2}, {"ZCount", 2}}}));
         },
         [this] { Get<game::MoneyStack>("/Zone").AddMoneyToStack(10); },
         [this] { return static_cast<int>(GetPlayer().Money()); }, 3, 6},
    };
    for (const ZoneRow& row : rows)
    {
        SCOPED_TRACE(row.Name);
        ResetScene();
        Extra = {House("House", {0, 0, 40}), row.Make()};
        Load();
        Step(8);
        row.Prepare();
        const int before = row.Measure();
        PlaceAt(at);
        Step(row.Inside);
        PlaceAt(Away);
        Step(3);
        EXPECT_EQ(row.Measure(), before + row.Change) << "while inside";
        Step(16);
        EXPECT_EQ(row.Measure(), before + row.Change) << "nothing more once outside";
    }
}

} // namespace
} // namespace tidewood::test
