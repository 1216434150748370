// The Beach in the real main scene, through the real frame loop: its stations make their own goods,
// a player set down on the Beach builds a house there from the Beach woodcutter's wood, stocks it
// with the barista's cocktails and collects what its visitors pay; the Beach's helper carries
// cocktails by itself; every upgrade zone of the Beach opens its own panel; and with both zones
// busy, no visitor or helper ever sets foot in the other zone.

#include "game/agents/ai_helper.h"
#include "game/data/save_data.h"
#include "game/data/tuning.h"
#include "game/facilities/ai_visitor.h"
#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/facilities/money_stack.h"
#include "game/facilities/visitor_queue.h"
#include "game/player/follow_camera.h"
#include "game/player/player.h"
#include "game/production/resource.h"
#include "game/production/resource_producer.h"
#include "game/world/locator.h"
#include "game/zones/upgrade_widgets.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/footprint.h"
#include "platform/ui/button.h"
#include "support/case_name.h"
#include "support/file_fixtures.h"
#include "support/main_scene_record.h"
#include "support/stick_walk.h"

#include <functional>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
using game::Facility;
using game::ResourceTypes;
using game::ZoneTypes;

// Where each zone's walkers may be: its ground, x and z in metres.
struct Bounds
{
    // The edges count as inside, and height is ignored.
    float MinX, MaxX, MinZ, MaxZ;
    bool Contains(glm::vec3 p) const { return p.x >= MinX && p.x <= MaxX && p.z >= MinZ && p.z <= MaxZ; }
};
// The two grounds are the same size and 60 m apart in x: -17 + 60 is 43 and 17 + 60 is 77. That
// leaves 26 m between them, so no position can count for both zones.
constexpr Bounds ForestGround{-17.0f, 17.0f, -13.0f, 27.0f};
constexpr Bounds BeachGround{43.0f, 77.0f, -13.0f, 27.0f};

// Save entries of the Beach's stations and plots: after the Forest's two of each.
constexpr std::size_t BeachWoodcutterEntry = 2;
constexpr std::size_t BaristaEntry = 3;
// Plots and stations are separate lists in the save, so this 2 and the woodcutter's 2 index
// different arrays.
constexpr std::size_t BeachHouse1Entry = 2;
constexpr std::size_t BeachHouse2Entry = 3;
constexpr std::size_t BeachTableEntry = 4;

// Tests start with StartFrom, which writes a save and loads the scene from it, and move on with
// GoToTheBeach if the player is needed there. Walking comes from the base fixture; RunUntil adds a
// per-frame watch over all visitors and helpers, whose findings gather in the fields at the bottom
// for the test to check at its end.
class BeachZoneTest : public tidewood::test::StickWalkFixture
{
protected:
    /// A player past the tutorial, with `edit` applied to the record, starting in the Forest.
    void StartFrom(const std::function<void(game::SaveData&)>& edit)
    {
        game::SaveData record = tidewood::test::MainSceneDefaultRecord();
        // The tests index these lists with fixed numbers. If the scene gains or loses a plot or
        // station, the size check stops here instead of letting an edit land on the wrong entry.
        ASSERT_EQ(record.BuildingSiteStates.size(), 5u)
            << "the Forest's house and table, then the Beach's three";
        ASSERT_EQ(record.ResourceProducerUpgradeStates.size(), 4u);
        record.OnboardingCompleted = true;
        edit(record);
        // The save has to be on disk before the scene loads, since the edited record reaches the
        // game only through it.
        tidewood::test::WriteBytes(DataFolder() / "save.vorn", game::SerializeSaveData(record));
        ASSERT_NO_FATAL_FAILURE(LoadMainScene());
        Step(2, Dt);
    }

    /// Sets the player down at the Beach's start, with the camera on it at once.
    void GoToTheBeach()
    {
        const glm::vec3 start = game::Locator::Instance()->BeachData->StartPosition;
        // Only x and z come from the zone's data; the player keeps its present height. The camera
        // is snapped afterwards because it has to follow the new position.
        ThePlayer().GetTransform().SetPosition({start.x, ThePlayer().GetTransform().Position().y, start.z});
        game::Locator::Instance()->FollowCameraInstance->SetPositionInstant();
        Step(1, Dt);
    }

    platform::GameObject& Object(const char* path)
    {
        platform::GameObject* o = GetScene().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    game::ResourceProducer& Station(const char* path)
    {
        return *Object(path).GetComponent<game::ResourceProducer>();
    }
    game::BuildingSite& Site(const char* path) { return *Object(path).GetComponent<game::BuildingSite>(); }
    glm::vec3 At(const char* path) { return Object(path).GetTransform().Position(); }
    // Facilities are matched by the address of the plot they were built from, so two houses of the
    // same type are not mixed up. Returns null while the plot is still empty.
    Facility* BuiltOn(const game::BuildingSite& site)
    {
        for (Facility* f : GetScene().FindObjectsOfType<Facility>())
            if (f->BuiltFrom == &site)
                return f;
        return nullptr;
    }
    /// The kinds of the items on a station's pile.
    std::vector<ResourceTypes> PileKinds(game::ResourceProducer& station)
    {
        std::vector<ResourceTypes> kinds;
        // Children without a Resource component are skipped, so other objects under the stack
        // parent do not count as goods.
        for (platform::Transform* child : station.StackParent->Children())
            if (auto* item = child->GetGameObject().GetComponent<game::Resource>())
                kinds.push_back(item->ResourceType);
        return kinds;
    }

    /// Runs frames until `done` holds, without touching the stick; false after `limit` seconds.
    bool RunUntil(const std::function<bool()>& done, float limit)
    {
        // The condition is tested before each frame and once more after the last, so one that
        // already holds costs no frame and one met by the final frame still counts. Since it runs
        // every frame, callers also use it to collect observations.
        for (float t = 0.0f; t < limit; t += Dt)
        {
            if (done())
                return true;
            Step(1, Dt);
            Sample();
        }
        return done();
    }

    /// Every active visitor's and helper's position this frame, checked against its zone's ground.
    void Sample()
    {
        // The zone comes from the walker itself, not from where it stands, which is what lets
        // Check notice one on the wrong ground.
        for (game::AIVisitor* v : GetScene().FindObjectsOfType<game::AIVisitor>())
            Check(v->ZoneType, v->GetGameObject().Path(), v->GetTransform().Position());
        for (game::AIHelper* h : GetScene().FindObjectsOfType<game::AIHelper>())
            Check(h->ZoneType, h->GetGameObject().Path(), h->GetTransform().Position());
    }
    void Check(ZoneTypes zone, const std::string& who, glm::vec3 p)
    {
        // Counted so that a test can tell "no strays" from "nobody was there to check".
        ++Samples[zone];
        const Bounds& own = zone == ZoneTypes::Beach ? BeachGround : ForestGround;
        // A walker out of bounds would be reported again each frame, so the list stops at five
        // entries.
        if (!own.Contains(p) && Strays.size() < 5)
            Strays.push_back(who + " at (" + std::to_string(p.x) + ", " + std::to_string(p.z) + ")");
        // On first sight try_emplace stores p and the distance added is zero; later it leaves the
        // stored position alone and returns it. A helper seen at x = 1 and then at x = 1.2 adds
        // 0.2. LastSeen must therefore be updated after this line, not before.
        Travelled[who] += glm::length(p - LastSeen.try_emplace(who, p).first->second);
        LastSeen[who] = p;
    }

    std::map<ZoneTypes, int> Samples;
    std::vector<std::string> Strays;
    std::map<std::string, glm::vec3> LastSeen;
    std::map<std::string, float> Travelled;
};

TEST_F(BeachZoneTest, TheBeachStationsPileUpTheirOwnGoodsAtTheBeachsPace)
{
    StartFrom([](game::SaveData&) {});
    const game::ZoneData& beach = *game::Locator::Instance()->BeachData;
    game::ResourceProducer& barista = Station("/World/Beach/Stations/Barista");
    game::ResourceProducer& woodcutter = Station("/World/Beach/Stations/BeachWoodcutter");
    // The address is compared, not the contents: the station must use the Beach's own data object,
    // even if another zone's held equal numbers.
    EXPECT_EQ(barista.ZoneDataReference, &beach);
    // Entry 0 is the level of a station that was never upgraded, which is how the default record
    // leaves it.
    EXPECT_EQ(barista.ResourceInterval(), beach.CocktailProductionInterval.at(0).Value);
    EXPECT_EQ(barista.ResourceLimit(), beach.CocktailProductionLimit.at(0).Value);
    EXPECT_EQ(woodcutter.ResourceInterval(), beach.WoodProductionInterval.at(0).Value);
    EXPECT_EQ(woodcutter.ResourceLimit(), beach.WoodProductionLimit.at(0).Value);

    ASSERT_TRUE(RunUntil([&] { return barista.StackCount() >= 3 && woodcutter.StackCount() >= 3; }, 10.0f));
    Step(16, Dt); // the last items land on the piles
    for (ResourceTypes kind : PileKinds(barista))
        EXPECT_EQ(kind, ResourceTypes::Cocktail);
    for (ResourceTypes kind : PileKinds(woodcutter))
        EXPECT_EQ(kind, ResourceTypes::Wood);
    // The loop over the kinds passes on an empty pile, so the barista's is checked to hold
    // something.
    EXPECT_FALSE(PileKinds(barista).empty());
}

TEST_F(BeachZoneTest, APlayerOnTheBeachBuildsAHouseStocksItWithCocktailsAndCollectsWhatItsVisitorsPay)
{
    // Carrying the plot's last ten pieces of wood in one trip keeps the walk short.
    StartFrom(
        [](game::SaveData& r)
        {
            r.PlayerCarryCapacityLevel = 2;
            r.BuildingSiteStates[BeachHouse1Entry].RemainingWood = 10;
        });
    GoToTheBeach();
    const game::ZoneData& beach = *game::Locator::Instance()->BeachData;
    const game::FacilityData& level0 = beach.HouseData.at(0);
    game::BuildingSite& site = Site("/World/Beach/Sites/BeachHouseSite1");
    // Confirms that the plot's edited wood count came through the save before any time is spent
    // walking.
    ASSERT_EQ(site.RemainingWood(), 10);
    const glm::vec3 woodcutter = At("/World/Beach/Stations/BeachWoodcutter/Pile");
    const glm::vec3 barista = At("/World/Beach/Stations/Barista/Pile");

    ASSERT_TRUE(WalkTo({woodcutter}));
    // The player stays on the pad while the woodcutter keeps producing, so the wait covers
    // production as well as pick-up.
    ASSERT_TRUE(WaitUntil([&] { return ThePlayer().CollectedResources.Count() >= 10; }, 30.0f));
    ASSERT_TRUE(WalkTo({site.GetTransform().Position()}));
    ASSERT_TRUE(WaitUntil([&] { return site.IsBuilt; }, 20.0f)) << "still missing " << site.RemainingWood();

    Facility* house = BuiltOn(site);
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->Type, game::FacilityTypes::HouseBeach);
    EXPECT_EQ(house->Level, 0);
    // The house need not take goods in the very frame its plot reports being built, so this is
    // waited for instead of read once.
    ASSERT_TRUE(WaitUntil([&] { return house->AcceptingResources(); }, 5.0f));
    EXPECT_EQ(house->GetCurrentLevelData().RequiredResourceType, ResourceTypes::Cocktail);

    ASSERT_TRUE(WalkTo({barista}));
    ASSERT_TRUE(WaitUntil(
        [&] { return ThePlayer().CollectedResources.Count() >= level0.RequiredResourceCount; }, 30.0f));
    // Also shows that no wood was left over from the building trip, since any other kind on the
    // stack fails.
    for (const game::Resource* item : ThePlayer().CollectedResources)
        EXPECT_EQ(item->ResourceType, ResourceTypes::Cocktail);
    const platform::Transform* dropOff = house->GetTransform().Find("DropOff");
    ASSERT_NE(dropOff, nullptr);
    ASSERT_TRUE(WalkTo({dropOff->Position()}));
    // Waits for goods received, not merely handed over, and for the exact number: one too many
    // would run into the time limit.
    ASSERT_TRUE(
        WaitUntil([&] { return house->ReceivedResourceCount() == level0.RequiredResourceCount; }, 20.0f));

    // Beach visitors come from the Beach queue, use the house and leave for the Beach exit.
    const glm::vec3 queue = At("/World/Beach/VisitorQueue");
    const glm::vec3 exit = At("/World/Beach/VisitorExit");
    // The two lists run in parallel: setOffFrom[i] is where guests[i] stood when it was first seen
    // with a target.
    std::vector<game::AIVisitor*> guests;
    std::vector<glm::vec3> setOffFrom;
    ASSERT_TRUE(RunUntil(
        [&]
        {
            // The condition doubles as a recorder. It runs before each frame, so a visitor is
            // noted while still close to its place in the line; the search through guests keeps it
            // from being added again on later frames.
            for (game::AIVisitor* v : GetScene().FindObjectsOfType<game::AIVisitor>())
                if (v->TargetFacilitySet() && std::find(guests.begin(), guests.end(), v) == guests.end())
                {
                    guests.push_back(v);
                    setOffFrom.push_back(v->GetTransform().Position());
                }
            return house->BeingUsed();
        },
        30.0f));
    // Exactly as many visitors as the house holds may be sent; more would mean that the line let
    // extra guests go.
    ASSERT_EQ(guests.size(), level0.Capacity);
    for (std::size_t i = 0; i < guests.size(); ++i)
    {
        EXPECT_EQ(guests[i]->ZoneType, ZoneTypes::Beach);
        // The line stretches out from the queue object, hence the 8 m. That is still far less than
        // the 26 m between the zones' grounds, so a guest from the Forest could not pass.
        EXPECT_LT(glm::length(setOffFrom[i] - queue), 8.0f) << "set off from the Beach's line";
    }

    game::MoneyStack* stack = house->MoneyStackReference;
    ASSERT_NE(stack, nullptr);
    EXPECT_TRUE(stack->GetTransform().IsChildOf(house->GetTransform()));
    // Each banknote is worth two: an income of 10 would lay out 5 notes, and collecting them must
    // add 2 * 5 = 10 to the player's money.
    const std::size_t banknotes = level0.IncomePerUsage / 2;
    ASSERT_TRUE(RunUntil([&] { return stack->MoneyList.size() == banknotes; }, 30.0f));
    bool allAtExit = false;
    ASSERT_TRUE(RunUntil(
        [&]
        {
            // Set back to true on every call, because the loop can only clear it. Without this,
            // one early false would last until the time limit.
            allAtExit = true;
            // A guest counts as leaving if its exit is set or if it is already inactive. The
            // pointers in guests are still read at that point, so the check depends on visitors
            // being deactivated and not destroyed.
            for (game::AIVisitor* v : guests)
                allAtExit &= v->ExitSet() || !v->GetGameObject().ActiveSelf();
            return allAtExit;
        },
        10.0f));
    ASSERT_TRUE(RunUntil(
        [&]
        {
            // Inactive guests are passed over, as they have already left; the others must be
            // within 1.5 m of the Beach's exit.
            for (game::AIVisitor* v : guests)
                if (v->GetGameObject().ActiveSelf() &&
                    glm::length(v->GetTransform().Position() - exit) > 1.5f)
                    return false;
            return true;
        },
        30.0f))
        << "every guest walks to the Beach's exit";

    const std::uint32_t before = ThePlayer().Money();
    ASSERT_TRUE(WalkTo({stack->GetTransform().Position()}, 0.6f));
    // Both conditions are needed: an empty stack alone would not show that the money reached the
    // player, and the exact sum rules out notes counted twice.
    ASSERT_TRUE(WaitUntil(
        [&] { return stack->MoneyList.empty() && ThePlayer().Money() == before + 2 * banknotes; }, 10.0f))
        << "money " << ThePlayer().Money() << ", from " << before;
    // The message is only evaluated when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(Strays.empty()) << Strays.front();
}

// The player is left in the Forest on purpose: with nobody else at the Beach to carry, each
// cocktail in the house must have come with the helper.
TEST_F(BeachZoneTest, TheBeachHelperCarriesTheBaristasCocktailsIntoTheBeachHouseByItself)
{
    StartFrom(
        [](game::SaveData& r)
        {
            r.BeachHelperPurchased = true;
            r.BuildingSiteStates[BeachHouse1Entry] = {true, 0, 0};
        });
    game::AIHelper& helper = *Object("/World/Beach/Helper").GetComponent<game::AIHelper>();
    EXPECT_TRUE(helper.Purchased);
    EXPECT_EQ(helper.ZoneType, ZoneTypes::Beach);
    Facility* house = BuiltOn(Site("/World/Beach/Sites/BeachHouseSite1"));
    ASSERT_NE(house, nullptr);
    const std::uint8_t required = game::Locator::Instance()->BeachData->HouseData.at(0).RequiredResourceCount;

    // Waits for a full load, so the kind of every carried item and the chosen target are checked
    // on a complete trip.
    ASSERT_TRUE(RunUntil(
        [&] { return helper.CollectedResources.Count() == static_cast<std::size_t>(helper.CarryLimit()); },
        40.0f));
    for (const game::Resource* item : helper.CollectedResources)
        EXPECT_EQ(item->ResourceType, ResourceTypes::Cocktail);
    EXPECT_EQ(helper.TargetFacility(), house);
    ASSERT_TRUE(RunUntil([&] { return house->SentResourceCount == required; }, 40.0f));
    ASSERT_TRUE(RunUntil([&] { return house->BeingUsed(); }, 40.0f)) << "its visitors come";
    EXPECT_TRUE(Strays.empty()) << Strays.front();
    // The distance shows that the helper walked between the barista and the house, so goods that
    // merely appeared there would not be enough.
    EXPECT_GT(Travelled["/World/Beach/Helper"], 10.0f);
}

// The zone is a scene path, except for the word "house", which the test replaces at run time.
struct ZoneCase
{
    const char* Zone;  ///< the pad the player stands on
    const char* Panel; ///< the panel it opens
};

class BeachUpgradeZones : public BeachZoneTest, public ::testing::WithParamInterface<ZoneCase>
{
};

TEST_P(BeachUpgradeZones, StandingOnABeachUpgradeZoneOpensItsPanel)
{
    // The second house is built in every case, although only the "house" case uses it, so all
    // cases start from the same scene.
    StartFrom([](game::SaveData& r) { r.BuildingSiteStates[BeachHouse2Entry] = {true, 0, 0}; });
    GoToTheBeach();
    std::string zone = GetParam().Zone;
    // A house is created from its plot, so the path of its upgrade zone is looked up from the
    // built object instead of being written into the case.
    if (zone == "house")
    {
        Facility* house = BuiltOn(Site("/World/Beach/Sites/BeachHouseSite2"));
        ASSERT_NE(house, nullptr);
        zone = house->GetTransform().Find("upgrade_zone")->GetGameObject().Path();
    }
    // If the panel were already open, the wait below would succeed without the pad doing anything.
    ASSERT_FALSE(Object(GetParam().Panel).ActiveSelf());
    ASSERT_TRUE(WalkTo({At(zone.c_str())}, 0.3f));
    ASSERT_TRUE(WaitUntil([&] { return Object(GetParam().Panel).ActiveSelf(); }, 3.0f)) << zone;
}

// GoogleTest accepts only letters, digits and underscores in case names and needs them to be
// unique, so the panel's path goes through CaseName together with the index.
INSTANTIATE_TEST_SUITE_P(
    Beach, BeachUpgradeZones,
    ::testing::Values(ZoneCase{"/World/Beach/UpgradeZones/Woodcutter", "/UI/WoodcutterUpgradePanel"},
                      ZoneCase{"/World/Beach/UpgradeZones/Barista", "/UI/BarristaUpgradePanel"},
                      ZoneCase{"/World/Beach/UpgradeZones/Helper", "/UI/BeachHelperPurchasePanel"},
                      ZoneCase{"house", "/UI/BeachHouseUpgradePanel"}),
    [](const ::testing::TestParamInfo<ZoneCase>& c)
    { return tidewood::test::CaseName(c.index, c.param.Panel); });

// Buys the first speed upgrade of each Beach station through its panel, with real clicks. The
// level must rise on the Beach's station, the Beach's price must be taken, and the Forest's
// stations must not change.
TEST_F(BeachZoneTest, TheBeachsStationPanelsUpgradeTheBeachsStationsAtTheBeachsPrices)
{
    StartFrom([](game::SaveData& r) { r.PlayerMoney = 2000; });
    GoToTheBeach();
    game::Locator& locator = *game::Locator::Instance();
    const game::ZoneData& beach = *locator.BeachData;
    struct Case
    {
        const char* Zone;
        const char* Panel;
        const char* Station;
        game::UpgradeRow* Row;
        std::uint32_t Price;
    };
    // Entry 1 holds the price of going from level 0 to level 1, the step that a single click buys.
    for (const Case& c : {Case{"/World/Beach/UpgradeZones/Barista", "/UI/BarristaUpgradePanel",
                               "/World/Beach/Stations/Barista", locator.BarristaSpeed,
                               beach.CocktailProductionInterval.at(1).Price},
                          Case{"/World/Beach/UpgradeZones/Woodcutter", "/UI/WoodcutterUpgradePanel",
                               "/World/Beach/Stations/BeachWoodcutter", locator.WoodcutterSpeed,
                               beach.WoodProductionInterval.at(1).Price}})
    {
        SCOPED_TRACE(c.Zone);
        ASSERT_TRUE(WalkTo({At(c.Zone)}, 0.3f));
        // Active in the hierarchy means that the row and all its parents are on, so the panel
        // really is open and not just the row's own flag set.
        ASSERT_TRUE(WaitUntil([&] { return c.Row->GetGameObject().ActiveInHierarchy(); }, 3.0f));
        // Read just before the click, with no frame in between, so nothing else can change the
        // sum.
        const std::uint32_t before = ThePlayer().Money();
        ASSERT_TRUE(c.Row->BuyButton->Click());
        EXPECT_EQ(Station(c.Station).IntervalLevel(), 1);
        EXPECT_EQ(ThePlayer().Money(), before - c.Price);
        // The panel closed with its own control, and off the pad, for the next one.
        ASSERT_TRUE(Object((std::string(c.Panel) + "/Card/CloseButton").c_str())
                        .GetComponent<platform::Button>()
                        ->Click());
        ASSERT_FALSE(Object(c.Panel).ActiveSelf());
        ASSERT_TRUE(WalkTo({At(c.Zone) + glm::vec3(0.0f, 0.0f, 3.0f)}));
    }
    // Checked after both purchases, so an upgrade sent to the wrong zone's station is caught for
    // either panel.
    EXPECT_EQ(Station("/World/Forest/Stations/Woodcutter").IntervalLevel(), 0)
        << "the Forest's stays as it was";
    EXPECT_EQ(Station("/World/Forest/Stations/Chef").IntervalLevel(), 0);
}

// Samples the straight line from each place to each pick-up pad and fails wherever a fixed solid
// covers it. It is a check of the level's layout, so moving a station, plot or prop at the Beach
// can break it without any change in code.
TEST_F(BeachZoneTest, FromEveryPlaceOfTheBeachsLoopTheStraightWayToEachPickUpPadIsClear)
{
    // Every plot built at its largest, so that the houses stand as wide as they ever do.
    StartFrom(
        [](game::SaveData& r)
        {
            r.BuildingSiteStates[BeachHouse1Entry] = {true, 2, 0};
            r.BuildingSiteStates[BeachHouse2Entry] = {true, 2, 0};
            r.BuildingSiteStates[BeachTableEntry] = {true, 0, 0};
        });
    // The name is more than a label: solids whose path starts with it are left out for that place.
    // "the gate" is no scene path, so it leaves nothing out and the gate's own solids count as
    // obstacles.
    std::vector<std::pair<std::string, glm::vec3>> places;
    for (const char* path : {"/World/Beach/Trashcan", "/World/Beach/UpgradeZones/Woodcutter",
                             "/World/Beach/UpgradeZones/Barista", "/World/Beach/UpgradeZones/Helper"})
        places.emplace_back(path, At(path));
    // Where the player stands to pay the gate: in front of its portal.
    places.emplace_back("the gate",
                        Object("/World/Beach/Gate").GetTransform().TransformPoint({0.0f, 0.0f, -0.5f}));
    for (const char* site : {"/World/Beach/Sites/BeachHouseSite1", "/World/Beach/Sites/BeachHouseSite2",
                             "/World/Beach/Sites/BeachTableSite"})
    {
        // The part is included in the name, so only the drop-off's or money stack's own solids are
        // ignored; the body of the house still blocks the way.
        Facility* built = BuiltOn(Site(site));
        ASSERT_NE(built, nullptr) << site;
        for (const char* part : {"DropOff", "MoneyStack"})
            places.emplace_back(built->GetGameObject().Path() + "/" + part,
                                built->GetTransform().Find(part)->Position());
    }
    // The solid shapes a walker meets: everything that does not move and is not a trigger.
    std::vector<std::pair<std::string, platform::Footprint>> solids; // with the path of their object
    for (const platform::Collider* c : GetScene().FindObjectsOfType<platform::Collider>())
    {
        // The parents are searched too, since a collider may sit on a child of the object that
        // carries the agent or mover.
        bool moves = false;
        for (const platform::Transform* t = &c->GetTransform(); t; t = t->Parent())
            moves |= t->GetGameObject().GetComponent<platform::NavMeshAgent>() != nullptr ||
                     t->GetGameObject().GetComponent<platform::CharacterMover>() != nullptr;
        // Footprints are computed once and reused for every line. That holds because these solids
        // do not move and no frame is stepped from here on.
        if (c->IsActiveAndEnabled() && !c->IsTrigger && !moves)
            solids.emplace_back(c->GetGameObject().Path(), c->ComputeWorldFootprint());
    }
    for (const char* pad :
         {"/World/Beach/Stations/BeachWoodcutter/Pile", "/World/Beach/Stations/Barista/Pile"})
    {
        const glm::vec3 to = At(pad);
        for (const auto& [name, from] : places)
        {
            const glm::vec2 a{from.x, from.z}, b{to.x, to.z};
            const float length = glm::length(b - a);
            // Steps of 0.1 m match the probe's width of twice 0.05, so neighbouring probes touch
            // and leave no gap along the line. The probe is thinner than a walker: it tests the
            // line itself, not the clearance beside it.
            for (float d = 0.0f; d <= length; d += 0.1f)
            {
                const glm::vec2 p = a + (b - a) * (d / length);
                const platform::Footprint probe = platform::Footprint::MakeCircle(p, 0.05f, 0.1f, 1.0f);
                // A place's own solid part (the bin in the middle of its pad) is walked around.
                for (const auto& [owner, solid] : solids)
                    if (!owner.starts_with(name) && platform::Overlaps(probe, solid))
                    {
                        // p is a ground position, so its y is the world's z. The failure is not
                        // fatal, so the remaining ways are still tested and one run lists every
                        // blocked one.
                        ADD_FAILURE() << "from " << name << " to " << pad << ": blocked at (" << p.x << ", "
                                      << p.y << ")";
                        // The break leaves only the loop over the solids; pushing d past the
                        // length also ends the walk along this line, so each way is reported once.
                        d = length + 1.0f;
                        break;
                    }
            }
        }
    }
}

TEST_F(BeachZoneTest, WithBothZonesBusyEveryVisitorAndHelperStaysOnItsOwnZonesGround)
{
    StartFrom(
        [](game::SaveData& r)
        {
            // Both helpers and all five plots are in place from the start, so the walkers of both
            // zones are busy for the whole time.
            r.ForestHelperPurchased = true;
            r.BeachHelperPurchased = true;
            r.BuildingSiteStates[0] = {true, 0, 0}; // the Forest's house and table
            r.BuildingSiteStates[1] = {true, 0, 0};
            r.BuildingSiteStates[BeachHouse1Entry] = {true, 0, 0};
            r.BuildingSiteStates[BeachHouse2Entry] = {true, 0, 0};
            r.BuildingSiteStates[BeachTableEntry] = {true, 0, 0};
            r.ResourceProducerUpgradeStates[BaristaEntry] = {2, 0}; // a quicker barista
            r.ResourceProducerUpgradeStates[BeachWoodcutterEntry] = {1, 1};
        });
    // Visitors and helpers of both zones come and go for a minute and a half; each frame's
    // positions are checked against their zone's ground.
    int usesSeen = 0;
    bool wasUsed = false;
    // The condition always returns false, so the run lasts the full 90 seconds and its result is
    // of no interest; the lambda is there only to watch.
    RunUntil(
        [&]
        {
            bool used = false;
            for (Facility* f : GetScene().FindObjectsOfType<Facility>())
                used |= f->BeingUsed() && f->Type == game::FacilityTypes::HouseBeach;
            // Counts the change from unused to used, not the frames: the sequence no, yes, yes,
            // no, yes gives 2. Two houses whose uses overlap count as one.
            usesSeen += used && !wasUsed ? 1 : 0;
            wasUsed = used;
            return false;
        },
        90.0f);
    EXPECT_TRUE(Strays.empty()) << Strays.size() << " strays, first " << Strays.front();
    // These counts give the empty stray list its meaning: each zone had walkers to check, a Beach
    // house was used, and both helpers covered real ground.
    EXPECT_GT(Samples[ZoneTypes::Beach], 0);
    EXPECT_GT(Samples[ZoneTypes::Forest], 0);
    EXPECT_GT(usesSeen, 0) << "Beach visitors used a Beach house";
    EXPECT_GT(Travelled["/World/Beach/Helper"], 20.0f);
    EXPECT_GT(Travelled["/World/Forest/Helper"], 20.0f);
}

} // namespace
