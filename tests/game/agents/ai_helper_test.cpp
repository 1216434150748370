// The helper worker on a real navigation mesh: a flat 60 x 60 ground, a wood station whose pile
// fills before the helper is hired, and houses of both zones that start waiting for goods when they
// are shown. Frames are 0.125 s, so the half second between two moves is passed on every fifth frame.
//
//   Station at the origin (pile at (-1, 0, 0)), the helper's spot (0, 0, -6).
//   House A (4, 0, 6), house B (-8, 0, 10): A is the closer from the station.
//   House C (10, 0, -4), shown later. A Beach house Z (0, 0, 8), shown later.
//   Doors 2 in front of each house (-Z). Every house level takes 2 goods; the helper carries 3.

#include "game/agents/ai_helper.h"
#include "game/core/helper_hiring.h"
#include "game/data/save_file.h"
#include "game/facilities/facility.h"
#include "game/facilities/resource_expecting_facility_list.h"
#include "game/production/resource_producer.h"
#include "game/world/save_load.h"
#include "platform/animation/animator.h"
#include "platform/core/scene.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/services/persistent_data.h"
#include "support/file_fixtures.h"
#include "support/registration.h"
#include "support/scene_fixture.h"
#include "support/temp_content.h"

#include <fmt/format.h>
#include <functional>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using game::AIHelper;
using game::Facility;
using States = game::AIHelperStates;

constexpr float Dt = 0.125f;
constexpr int FramesPerMove = 5; // the first frame on which the timer is past 0.5 s

class AIHelperTest : public tidewood::test::SceneFixture
{
protected:
    AIHelperTest()
    {
        tidewood::test::RegisterAllTypes();
        platform::PersistentData::SetFolderOverride(DataFolder.Path());
    }
    ~AIHelperTest() override { platform::PersistentData::SetFolderOverride({}); }

    /// `housesShown`: A and B wait from the first frame; otherwise no house is shown. The helper
    /// walks 4 or 6 units a second and carries 3 or 5 items, by level.
    void Load(bool housesShown = true)
    {
        const platform::LoadStatus status =
            TryLoad(housesShown, "\"ResourceProducerReference\": \"/Station\",");
        ASSERT_TRUE(status.Ok()) << status.Message();
    }

    /// Loads the scene with `stationField` in the helper's component (the station it takes from).
    platform::LoadStatus TryLoad(bool housesShown, const std::string& stationField)
    {
        Content.Write("items/wood.prefab.json", R"({ "name": "Wood", "components": [
            { "type": "Resource", "ResourceType": "Wood", "MovementCurve": [[0, 0, 1, 1], [1, 1, 1, 1]],
              "RendererInstance": "/" },
            { "type": "MeshRenderer", "Shape": "Box", "Size": [0.5, 0.25, 0.5] } ] })");
        const std::string house = R"({ "Capacity": 1, "UsageDuration": 1000, "RequiredResourceCount": 2 })";
        Content.Write("data/zone.zone.json",
                      R"({ "type": "ZoneData",
            "WoodProductionInterval": [{ "Value": 0.05 }], "WoodProductionLimit": [{ "Value": 12 }],
            "BurgerProductionInterval": [{ "Value": 1 }], "BurgerProductionLimit": [{ "Value": 4 }],
            "CocktailProductionInterval": [{ "Value": 1 }], "CocktailProductionLimit": [{ "Value": 4 }],
            "HelperMovementSpeed": [{ "Value": 4 }, { "Value": 6 }],
            "HelperCarryLimit": [{ "Value": 3 }, { "Value": 5 }],
            "HouseData": [)" +
                          house + ", " + house + ", " + house + R"(], "TableData": [{ "Capacity": 1 }] })");
        Content.Write("main.scene.json", R"({ "objects": [
            { "name": "Ground", "components": [ { "type": "NavMeshSurface", "Size": [60, 60] } ] },
            { "name": "Services", "components": [
                { "type": "Locator", "SaveLoadInstance": "/Services", "PoolWood": "/Wood",
                  "PoolMoney": "/Wood",
                  "ForestData": "data/zone.zone.json", "BeachData": "data/zone.zone.json",
                  "ForestResourceExpectingFacilityList": "/Services/ForestExpecting",
                  "BeachResourceExpectingFacilityList": "/Services/BeachExpecting" },
                { "type": "SaveLoad" } ],
              "children": [
                { "name": "ForestExpecting", "components": [ { "type": "ResourceExpectingFacilityList",
                    "TrackedFacilityTypes": ["HouseForest", "TableForest"] } ] },
                { "name": "BeachExpecting", "components": [ { "type": "ResourceExpectingFacilityList",
                    "TrackedFacilityTypes": ["HouseBeach", "TableBeach"] } ] } ] },
            { "name": "Wood", "components": [ { "type": "GameObjectPool", "Prefabs": ["items/wood.prefab.json"] } ] },
            { "name": "Station", "transform": { "rotation": [0, 90, 0] },
              "components": [ { "type": "ResourceProducer", "ZoneDataReference": "data/zone.zone.json",
                  "ResourceType": "Wood", "SpawnPoint": "/Station/Spawn", "StackParent": "/Station/Pile" },
                { "type": "BoxCollider", "IsTrigger": true } ],
              "children": [ { "name": "Spawn", "transform": { "position": [0, 2, 1] } },
                            { "name": "Pile", "transform": { "position": [0, 0.125, -1] } } ] },
            )" + House("A", "HouseForest", {4, 0, 6}, housesShown) +
                                             ", " + House("B", "HouseForest", {-8, 0, 10}, housesShown) +
                                             ", " + House("C", "HouseForest", {10, 0, -4}, false) + ", " +
                                             House("Z", "HouseBeach", {0, 0, 8}, false) + R"(,
            { "name": "Helper", "transform": { "position": [0, 0, -6] },
              "components": [
                { "type": "AIHelper", "ZoneType": "Forest", )" +
                                             stationField + R"(
                  "PathfindingComponent": "/Helper", "AnimatorReference": "/Helper",
                  "ResourceStackPivot": "/Helper/Pivot" },
                { "type": "NavMeshAgent", "Speed": 4, "Acceleration": 40, "AngularSpeed": 720, "Radius": 0.3,
                  "StoppingDistance": 0.5 },
                { "type": "Animator",
                  "Parameters": [ { "Name": "velocity_magnitude" }, { "Name": "speed_multiplier" } ],
                  "Layers": [ { "Name": "Base" }, { "Name": "Carry", "Weight": 0 } ] } ],
              "children": [ { "name": "Pivot", "transform": { "position": [0, 1, 0.5] } } ] } ] })");
        return Content.LoadScene(GetScene());
    }

    static std::string House(const std::string& name, const std::string& type, glm::vec3 at, bool active)
    {
        return fmt::format(R"({{ "name": "{0}", "active": {1}, "transform": {{ "position": [{2}, {3}, {4}] }},
            "components": [ {{ "type": "Facility", "Type": "{5}", "PathfindingTarget": "/{0}/Door",
                             "MoneyStackReference": "/{0}" }}, {{ "type": "MoneyStack" }},
                             {{ "type": "BoxCollider", "IsTrigger": true }} ],
            "children": [ {{ "name": "Door", "transform": {{ "position": [0, 0, -2] }} }} ] }})",
                           name, active ? "true" : "false", at.x, at.y, at.z, type);
    }

    void WriteSave(const game::SaveData& data)
    {
        tidewood::test::WriteBytes(DataFolder / std::string(game::SaveFile::FileName),
                                   game::SerializeSaveData(data));
    }

    AIHelper& Helper() { return *GetScene().Find("/Helper")->GetComponent<AIHelper>(); }
    Facility& House(const std::string& name)
    {
        return *GetScene().Find("/" + name)->GetComponent<Facility>();
    }
    platform::NavMeshAgent& Agent() { return *Helper().PathfindingComponent; }
    game::ResourceProducer& Station()
    {
        return *GetScene().Find("/Station")->GetComponent<game::ResourceProducer>();
    }
    float CarryWeight() { return Helper().AnimatorReference->GetLayerWeight(AIHelper::CarryLayer); }
    std::size_t Carried() { return Helper().CollectedResources.Count(); }
    glm::vec3 Position() { return Helper().GetTransform().Position(); }

    /// Steps until `done` holds after a frame; the frames taken, or -1 after `maxFrames`.
    int StepUntil(const std::function<bool()>& done, int maxFrames = 400)
    {
        for (int frame = 1; frame <= maxFrames; ++frame)
        {
            Step(1, Dt);
            if (done())
                return frame;
        }
        return -1;
    }
    /// Steps until the helper is in `state`; the frames taken, or -1.
    int StepUntilState(States state, int maxFrames = 400)
    {
        return StepUntil([&] { return Helper().State == state; }, maxFrames);
    }

    tidewood::test::TempContent Content;
    tidewood::test::TempFolder DataFolder;
};

/// What the helper did on one frame: its state on entering it, the state it left it in, and what it
/// carried and sent.
struct Entry
{
    int Frame;
    std::string What;
    bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& e)
{
    return out << e.Frame << ":" << e.What;
}

TEST_F(AIHelperTest, AHiredHelperRunsItsWholeCycleFromStationToTheClosestWaitingHousesAndHome)
{
    Load();
    Step(40, Dt); // the pile fills; both houses wait; the helper, not hired, stays on its spot
    ASSERT_EQ(Helper().State, States::Idle);
    ASSERT_GE(Station().StackCount(), 9u);
    ASSERT_EQ(Position(), glm::vec3(0.0f, 0.0f, -6.0f));

    // Every frame is logged by what changed on it: state switches, items taken, items sent per house.
    std::vector<Entry> log;
    States state = Helper().State;
    std::size_t carried = 0;
    std::uint8_t sentA = 0, sentB = 0, sentC = 0;
    int frame = 0;
    auto step = [&]
    {
        Step(1, Dt);
        ++frame;
        if (Carried() > carried)
            log.push_back({frame, "take " + std::to_string(Carried())});
        if (House("A").SentResourceCount > sentA)
            log.push_back({frame, "send A"});
        if (House("B").SentResourceCount > sentB)
            log.push_back({frame, "send B"});
        if (House("C").SentResourceCount > sentC)
            log.push_back({frame, "send C"});
        if (Helper().State != state)
            log.push_back({frame, std::string(platform::EnumName(Helper().State))});
        state = Helper().State;
        carried = Carried();
        sentA = House("A").SentResourceCount;
        sentB = House("B").SentResourceCount;
        sentC = House("C").SentResourceCount;
        EXPECT_LE(Carried(), 3u) << "frame " << frame;
        EXPECT_EQ(CarryWeight(), Carried() > 0 ? 1.0f : 0.0f) << "frame " << frame;
    };
    auto stepUntil = [&](const std::function<bool()>& done)
    {
        for (int i = 0; i < 600 && !done(); ++i)
            step();
        ASSERT_TRUE(done()) << "timed out at frame " << frame;
    };

    Helper().Purchased = true;
    stepUntil([&] { return Helper().State == States::Idle && frame > 1 && Carried() == 3; });
    const std::vector<Entry> walked = log; // the frames of the walks depend on the mesh: read them back
    auto at = [&](const std::string& what, int nth = 0)
    {
        for (const Entry& e : walked)
            if (e.What == what && nth-- == 0)
                return e.Frame;
        ADD_FAILURE() << "no " << what;
        return -1000;
    };
    const int pick1 = at("PickingUpResources");
    const int drop1 = at("DroppingOffResources");
    const int back1 = at("GoingToResourceProducer", 1);
    const int pick2 = at("PickingUpResources", 1);
    const int drop2 = at("DroppingOffResources", 2);
    const int pick3 = at("PickingUpResources", 2);
    const int home = at("GoingToIdle");
    const int idle = at("Idle");
    const int f = FramesPerMove;
    const std::vector<Entry> expected{
        {1, "GoingToResourceProducer"}, // leaves on the first frame after the hire
        {pick1, "PickingUpResources"},
        {pick1 + f, "take 1"},
        {pick1 + 2 * f, "take 2"},
        {pick1 + 3 * f, "take 3"},
        {pick1 + 3 * f, "GoingToFacility"}, // off on the frame the load is full, to A, the closer
        {drop1, "DroppingOffResources"},
        {drop1 + f, "send A"},
        {drop1 + 2 * f, "send A"},
        {drop1 + 2 * f + 1, "GoingToFacility"}, // A has all it needs: on to B with the third
        {at("DroppingOffResources", 1), "DroppingOffResources"},
        {at("DroppingOffResources", 1) + f, "send B"},
        {back1, "GoingToResourceProducer"}, // empty: back to the station
        {pick2, "PickingUpResources"},
        {pick2 + f, "take 1"},
        {pick2 + 2 * f, "take 2"},
        {pick2 + 3 * f, "take 3"},
        {pick2 + 3 * f, "GoingToFacility"},
        {drop2, "DroppingOffResources"},
        {drop2 + f, "send B"},
        {drop2 + f + 1, "GoingToFacility"}, // nobody waits any more: two left, fill up first
        {drop2 + f + 2, "GoingToResourceProducer"},
        {pick3, "PickingUpResources"},
        {pick3 + f, "take 3"},
        {pick3 + f, "GoingToFacility"},
        {home, "GoingToIdle"}, // full and nothing to serve: home
        {idle, "Idle"},
    };
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(back1, at("DroppingOffResources", 1) + f); // on the frame the last item left
    EXPECT_EQ(home, pick3 + f + 1);
    EXPECT_EQ(Position(), glm::vec3(0.0f, 0.0f, -6.0f)); // snapped onto its spot

    // Landed goods counted: each house has what it asked for and waits no more.
    EXPECT_EQ(House("A").SentResourceCount, 2);
    EXPECT_EQ(House("B").SentResourceCount, 2);
    EXPECT_FALSE(House("A").AcceptingResources());
    EXPECT_FALSE(House("B").AcceptingResources());

    // A full load and nothing to serve: it stands there.
    const std::size_t logged = log.size();
    for (int i = 0; i < 24; ++i)
        step();
    EXPECT_EQ(log.size(), logged);

    // A house that starts waiting sends it off at once, with the load it has.
    GetScene().Find("/C")->SetActive(true);
    step(); // C starts and waits
    EXPECT_EQ(log.back(), (Entry{frame, "GoingToFacility"}));
    EXPECT_EQ(Helper().TargetFacility(), &House("C"));
    stepUntil([&] { return House("C").SentResourceCount == 2; });
}

TEST_F(AIHelperTest, AHelperNotHiredIgnoresWaitingFacilitiesAndStaysOnItsSpot)
{
    Load();
    Step(40, Dt);
    GetScene().Find("/C")->SetActive(true);
    Step(8, Dt);
    EXPECT_EQ(Helper().State, States::Idle);
    EXPECT_EQ(Position(), glm::vec3(0.0f, 0.0f, -6.0f));
    Helper().SetState(States::GoingToFacility);
    EXPECT_EQ(Helper().State, States::Idle);
    EXPECT_EQ(Helper().TargetFacility(), nullptr);
}

TEST_F(AIHelperTest, AFullHelperWalkingHomeTurnsAtOnceToAFacilityThatStartsWaiting)
{
    Load(false);
    Helper().Purchased = true;
    ASSERT_GT(StepUntilState(States::GoingToIdle), 0);
    ASSERT_EQ(Carried(), 3u);
    Step(2, Dt);
    ASSERT_EQ(Helper().State, States::GoingToIdle);

    GetScene().Find("/C")->SetActive(true);
    Step(1, Dt);
    EXPECT_EQ(Helper().State, States::GoingToFacility);
    EXPECT_EQ(Helper().TargetFacility(), &House("C"));
    ASSERT_GT(StepUntil([&] { return House("C").SentResourceCount == 2; }), 0);
}

TEST_F(AIHelperTest, OnlyAFacilityOfItsOwnZoneCallsAWaitingHelperAndOnlyItsTargetsRemovalTurnsIt)
{
    Load();
    Step(40, Dt);
    Helper().Purchased = true;
    ASSERT_GT(StepUntilState(States::GoingToFacility), 0);
    ASSERT_EQ(Helper().TargetFacility(), &House("A"));
    const glm::vec3 destination = Agent().Destination();

    GetScene().Find("/Z")->SetActive(true); // the Beach zone's
    Step(1, Dt);
    ASSERT_TRUE(House("Z").AcceptingResources());
    House("B").SetAcceptingResources(false); // not the target
    Step(1, Dt);
    EXPECT_EQ(Helper().TargetFacility(), &House("A"));
    EXPECT_EQ(Agent().Destination(), destination);
    EXPECT_EQ(Helper().State, States::GoingToFacility);
}

/// Where the helper is when its target house goes back to its pool.
struct LostTargetCase
{
    const char* Name;
    States When;
};

class LostTarget : public AIHelperTest, public ::testing::WithParamInterface<LostTargetCase>
{
};

TEST_P(LostTarget, AHelperWhoseTargetGoesBackToItsPoolChoosesTheNextClosestAndKeepsItsLoad)
{
    Load();
    Step(40, Dt);
    Helper().Purchased = true;
    ASSERT_GT(StepUntilState(GetParam().When), 0);
    ASSERT_EQ(Helper().TargetFacility(), &House("A"));
    const std::size_t load = Carried();

    GetScene().Find("/A")->SetActive(false); // back to its pool, or replaced by the next level
    Step(1, Dt);
    Step(1, Dt);
    EXPECT_EQ(Helper().TargetFacility(), &House("B"));
    EXPECT_EQ(Helper().State, States::GoingToFacility);
    EXPECT_EQ(Carried(), load);
    ASSERT_GT(StepUntil([&] { return House("B").SentResourceCount == 2; }), 0);
    EXPECT_EQ(House("A").SentResourceCount, 0);
}

INSTANTIATE_TEST_SUITE_P(States, LostTarget,
                         ::testing::Values(LostTargetCase{"WhileWalkingThere", States::GoingToFacility},
                                           LostTargetCase{"WhileDroppingIntoIt",
                                                          States::DroppingOffResources}),
                         [](const ::testing::TestParamInfo<LostTargetCase>& p) { return p.param.Name; });

TEST_F(AIHelperTest, AHelperRestoredFromASaveWithLevelsPastTheLaddersStartsEmptyAndCarriesAtMostTheTop)
{
    game::SaveData data;
    data.ForestHelperPurchased = true;
    data.ForestHelperMovementSpeedLevel = 7; // a build with longer ladders wrote these
    data.ForestHelperCarryLimitLevel = 9;
    WriteSave(data);
    Load(false);

    Step(1, Dt);
    EXPECT_TRUE(Helper().Purchased);
    EXPECT_EQ(Helper().MovementSpeedLevel(), 1);
    EXPECT_EQ(Helper().CarryLimitLevel, 1);
    EXPECT_EQ(Helper().CarryLimit(), 5);
    EXPECT_FLOAT_EQ(Agent().Speed, 6.0f);
    EXPECT_EQ(Helper().State, States::GoingToResourceProducer); // the first frame after the restore
    EXPECT_EQ(Carried(), 0u);

    std::size_t most = 0;
    ASSERT_GT(StepUntil(
                  [&]
                  {
                      most = std::max(most, Carried());
                      return Helper().State == States::GoingToIdle;
                  }),
              0);
    EXPECT_EQ(most, 5u);
    EXPECT_EQ(Carried(), 5u);
}

TEST_F(AIHelperTest, AHireThroughTheSaveRecordAndItsEventSendsTheHelperOffOnTheNextFrame)
{
    Load();
    Step(4, Dt);
    game::HelperRecord record = game::HelperRecord::Of(game::SaveLoad::Data(), game::ZoneTypes::Forest);
    record.Purchased = true;
    record.MovementSpeedLevel = 1;
    game::HelperHiring::HelperHired.Raise(game::ZoneTypes::Forest);
    EXPECT_TRUE(Helper().Purchased);
    EXPECT_FLOAT_EQ(Agent().Speed, 6.0f);
    Step(1, Dt);
    EXPECT_EQ(Helper().State, States::GoingToResourceProducer);

    record.CarryLimitLevel = 1;
    game::HelperHiring::HelperUpgraded.Raise(game::ZoneTypes::Beach); // another zone's helper
    EXPECT_EQ(Helper().CarryLimitLevel, 0);
    game::HelperHiring::HelperUpgraded.Raise(game::ZoneTypes::Forest);
    EXPECT_EQ(Helper().CarryLimitLevel, 1);
}

TEST_F(AIHelperTest, TheAnimatorGetsTheSquaredDesiredSpeedAndTheSquaredSpeedOverFourTimesTheWalkingSpeed)
{
    Load(false);
    Helper().Purchased = true;
    Step(5, Dt);
    ASSERT_EQ(Helper().State, States::GoingToResourceProducer);
    // The helper reads the agent in its update, before this frame's navigation step moves it.
    const glm::vec3 desired = Agent().DesiredVelocity();
    const glm::vec3 velocity = Agent().Velocity();
    ASSERT_GT(glm::dot(velocity, velocity), 1.0f);
    Step(1, Dt);
    const platform::Animator& animator = *Helper().AnimatorReference;
    EXPECT_FLOAT_EQ(animator.GetFloat("velocity_magnitude"), glm::dot(desired, desired));
    EXPECT_FLOAT_EQ(animator.GetFloat("speed_multiplier"), glm::dot(velocity, velocity) / (4.0f * 4.0f));
}

TEST_F(AIHelperTest, AHelperPlacedWithoutItsStationStopsTheLoadNamingTheFileTheObjectAndTheField)
{
    const platform::LoadStatus status = TryLoad(true, "");
    ASSERT_FALSE(status.Ok());
    EXPECT_NE(status.Message().find("main.scene.json: /Helper: AIHelper.ResourceProducerReference:"),
              std::string::npos)
        << status.Message();
}

} // namespace
