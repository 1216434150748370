/*
 * Builds a facility scene out of JSON text, drives it by hand and logs what a facility does. The
 * constructor registers the component types and writes the shared data, clips and prefabs to
 * Content; Load then writes the scene that refers to them and loads it. A test may write more
 * content of its own between those two steps. House, Table and Pile only return JSON text for
 * Load, while FacilityAt, PileAt and Services look up live objects and so come after it.
 * CycleRecorder merges facility events, call-out clip starts and accept plays into one ordered
 * Log, and should be created before the frames it is to observe.
 */
#include "facility_fixture.h"

#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "support/player_object.h"
#include "support/registration.h"

#include <gtest/gtest.h>

namespace tidewood::test
{
namespace
{

// Each list holds a single entry: 1 for the intervals and the speed, 4 for the limits. The text
// ends in a comma and a space, so another key has to follow it, as "HouseData" does in Zone().
std::string Ladders()
{
    std::string out;
    for (const char* name : {"WoodProductionInterval", "BurgerProductionInterval",
                             "CocktailProductionInterval", "HelperMovementSpeed"})
        out += std::string("\"") + name + "\": [ { \"Value\": 1 } ], ";
    for (const char* name :
         {"WoodProductionLimit", "BurgerProductionLimit", "CocktailProductionLimit", "HelperCarryLimit"})
        out += std::string("\"") + name + "\": [ { \"Value\": 4 } ], ";
    return out;
}

// The position of an entry in "HouseData" is the level that House() asks for. Tests depend on
// these numbers: IncomeTest expects half of each income rounded down, so 25 gives 12 banknotes, 1
// gives 0 and 24 gives 12, and the first entry's count of 3 is what makes the labels run from
// "0/3" to "3/3".
std::string Zone()
{
    return R"({ "type": "ZoneData", )" + Ladders() + R"(
        "HouseData": [
            { "Capacity": 3, "UsageDuration": 4, "IncomePerUsage": 25,
              "RequiredResourceType": "Burger", "RequiredResourceCount": 3 },
            { "Capacity": 1, "UsageDuration": 0.5, "IncomePerUsage": 1,
              "RequiredResourceType": "Burger", "RequiredResourceCount": 1 },
            { "Capacity": 1, "UsageDuration": 0.5, "IncomePerUsage": 24,
              "RequiredResourceType": "Burger", "RequiredResourceCount": 1 } ],
        "TableData": [
            { "Capacity": 2, "UsageDuration": 1, "IncomePerUsage": 6,
              "RequiredResourceType": "Cocktail", "RequiredResourceCount": 2 } ] })";
}

/// `text` with every "$" replaced by `value`.
std::string Filled(std::string text, const std::string& value)
{
    // The search resumes after the inserted text, so a value that itself contains "$" is not
    // replaced again and the loop ends.
    for (std::size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at + value.size()))
        text.replace(at, 1, value);
    return text;
}

/// The parts every facility template carries; `seats` adds a table's two anchors.
std::string FacilityPrefab(const std::string& name, const std::string& type, bool seats)
{
    // This and the seat objects below start with a comma because each is spliced in behind the
    // last element of a JSON list. Their names have to agree: the anchors point at the Seat0 and
    // Seat1 children.
    const std::string anchors = seats ? R"(, "VisitorAnchors": ["$/Seat0", "$/Seat1"])" : "";
    const std::string seatObjects = seats ? R"(,
            { "name": "Seat0", "transform": { "position": [-1.5, 0, 0] } },
            { "name": "Seat1", "transform": { "position": [1.5, 0, 0] } })"
                                          : "";
    // AcceptProbe sits on Model beside the ClipAnimation that VisitorAcceptAnimation refers to,
    // because CycleRecorder looks for the probe on that animation's object. Both ClipAnimations
    // have PlayAutomatically off, so a recorded play is one that was asked for and not one caused
    // by loading.
    const std::string text = R"({ "name": ")" + name + R"(", "components": [ { "type": "Facility",
            "Type": ")" + type +
                             R"(", "AppearClip": "clips/appear_wait.clip.json",
            "MoneyStackReference": "$/Money", "FacilityRenderers": ["$/Model", "$/Roof"],
            "ResourceCalloutAnimation": "$/Callout", "ResourceCalloutText": "$/Callout",
            "ResourceCalloutAppearClip": "clips/callout_appear.clip.json",
            "ResourceCalloutDisappearClip": "clips/callout_disappear.clip.json",
            "ResourceCalloutChangedClip": "clips/callout_changed.clip.json",
            "PathfindingTarget": "$/Door",
            "HasVisitorAcceptAnimation": true, "VisitorAcceptAnimation": "$/Model")" +
                             anchors + R"( } ],
        "children": [
            { "name": "Model", "components": [ { "type": "MeshRenderer", "Size": [2, 2, 2] },
                { "type": "ClipAnimation", "DefaultClip": "clips/visitor_accept.clip.json",
                  "PlayAutomatically": false }, { "type": "AcceptProbe" } ] },
            { "name": "Roof", "components": [ { "type": "MeshRenderer", "Shape": "Wedge" } ] },
            { "name": "Callout", "components": [ { "type": "ClipAnimation", "PlayAutomatically": false,
                "Clips": ["clips/callout_appear.clip.json", "clips/callout_disappear.clip.json",
                          "clips/callout_changed.clip.json"] },
                { "type": "WorldText" } ] },
            { "name": "Door", "transform": { "position": [0, 0, -2] } },
            { "name": "Money", "tag": "money_stack", "transform": { "position": [0, 0, 3] },
              "components": [ { "type": "BoxCollider", "IsTrigger": true },
                              { "type": "MoneyStack", "GlowRenderer": "$/Money/Glow" } ],
              "children": [ { "name": "Glow", "active": false, "components": [
                  { "type": "MeshRenderer", "Material": "materials/glow.material.json" } ] } ] })" +
                             seatObjects + " ] }";
    // Paths inside a prefab start at its root.
    return Filled(text, "");
}

/// A pool object named `name` copying "prefabs/<prefab>.prefab.json".
std::string Pool(const std::string& name, const std::string& prefab)
{
    // `prefab` is the bare file name: "house" becomes "prefabs/house.prefab.json", which the
    // constructor must have written. `name` becomes part of the path by which the Locator finds
    // the pool, such as "/Pools/Houses".
    return R"({ "name": ")" + name + R"(", "components": [ { "type": "GameObjectPool",
        "Prefabs": ["prefabs/)" +
           prefab + R"(.prefab.json"] } ] })";
}

/// Records each visitor-accept play; the accept clip calls it at its start.
class AcceptProbe final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(AcceptProbe)

    std::vector<std::string>* Log = nullptr;

    // Publishes the callback under the name that the event in visitor_accept.clip.json uses as its
    // "Method". The two strings must stay equal, or accept plays go unrecorded.
    void Reflect(platform::FieldVisitor& v) override
    {
        Operation(v, "OnVisitorAccepted",
                  [this]
                  {
                      if (Log) // heard only once a recorder listens
                          Log->push_back("accept");
                  });
    }
};

} // namespace

FacilityFixture::FacilityFixture()
{
    RegisterAllTypes();
    // AcceptProbe is private to this source file, so it is added here by hand. It has to be
    // registered before Load reads a prefab that names it.
    platform::ComponentRegistry::Global().Add<AcceptProbe>();
    Content.Write("data/forest.zone.json", Zone());
    Content.Write("data/beach.zone.json", Zone());
    Content.Write("data/player.data.json", R"({ "type": "PlayerData",
        "MovementSpeed": [ { "Value": 4 } ], "CarryLimit": [ { "Value": 10 } ] })");
    // No "Length" is given, so the duration comes from the last key, at 1 second. At 0.25 s a
    // frame a facility is still waiting after 4 frames and moves on in the 5th, which is why tests
    // begin with Step(5, 0.25f).
    Content.Write("clips/appear_wait.clip.json", R"({ "type": "Clip",
        "Curves": [ { "Property": "localScale.y", "Curve": [[0, 0], [1, 1]] } ] })");
    for (const char* name : {"callout_appear", "callout_disappear", "callout_changed"})
        Content.Write(std::string("clips/") + name + ".clip.json", R"({ "type": "Clip", "Length": 0.125 })");
    // The event stands at time 0, so "accept" marks the start of a play and not its end.
    Content.Write("clips/visitor_accept.clip.json", R"({ "type": "Clip", "Length": 0.125,
        "Events": [ { "Time": 0, "Method": "OnVisitorAccepted" } ] })");
    Content.Write("materials/glow.material.json", R"({ "type": "Material", "Shader": "Unlit",
        "Floats": [ { "Name": "_Alpha", "Value": 0 } ] })");
    Content.Write("prefabs/house.prefab.json", FacilityPrefab("House", "HouseForest", false));
    Content.Write("prefabs/table.prefab.json", FacilityPrefab("Table", "TableForest", true));
    Content.Write("prefabs/money.prefab.json", R"({ "name": "Money", "components": [
        { "type": "MeshRenderer", "Size": [2, 0.2, 1] },
        { "type": "ScaleAnimator", "ScaleCurve": [[0, 0], [0.5, 1], [1, 0]] },
        { "type": "Resource", "ResourceType": "Money", "RendererInstance": "/",
          "ScaleAnimatorInstance": "/", "MovementCurve": [[0, 0], [1, 1]] } ] })");
    Content.Write("prefabs/burger.prefab.json", R"({ "name": "Burger", "components": [
        { "type": "MeshRenderer", "Size": [0.5, 0.25, 0.5] },
        { "type": "Resource", "ResourceType": "Burger", "RendererInstance": "/",
          "MovementCurve": [[0, 0], [1, 1]] } ] })");
    // For "Forest" this writes prefabs/Forest_visitor.prefab.json with ZoneType "Forest". Load's
    // visitor pools use the same names, capital letter included.
    for (const std::string zone : {"Forest", "Beach"})
        Content.Write("prefabs/" + zone + "_visitor.prefab.json", Filled(R"({ "name": "Visitor",
            "components": [ { "type": "NavMeshAgent" }, { "type": "AIVisitor", "ZoneType": "$" } ] })",
                                                                         zone));
}

// Content is a member of this class and is destroyed right after this body, before the base class
// destructor runs. Leaving the reset to the base would therefore come too late.
FacilityFixture::~FacilityFixture()
{
    // The scene's objects refer to the content's assets: they go first.
    ResetScene();
}

// `objects` is appended behind a comma only when it is not empty, since JSON allows no trailing
// comma. Its objects land at the root, so a test finds them by paths such as "/House".
void FacilityFixture::Load(const std::string& objects)
{
    Content.Write("main.scene.json",
                  R"({ "objects": [
        { "name": "Services", "components": [ { "type": "Locator",
            "PlayerInstance": "/Player", "PlayerDataInstance": "data/player.data.json", "UICanvas": "/UI",
            "ForestData": "data/forest.zone.json", "BeachData": "data/beach.zone.json",
            "ForestVisitorExitPoint": "/ForestExit", "BeachVisitorExitPoint": "/BeachExit",
            "ForestResourceExpectingFacilityList": "/ForestList",
            "BeachResourceExpectingFacilityList": "/BeachList",
            "PoolMoney": "/Pools/Money", "PoolBurger": "/Pools/Burger",
            "ForestVisitorPool": "/Pools/ForestVisitors", "BeachVisitorPool": "/Pools/BeachVisitors",
            "PoolHouseForest": ["/Pools/Houses"] } ] },
        { "name": "Pools", "children": [ )" +
                      Pool("Money", "money") + ", " + Pool("Burger", "burger") + ", " +
                      Pool("Houses", "house") + ", " + Pool("ForestVisitors", "Forest_visitor") + ", " +
                      Pool("BeachVisitors", "Beach_visitor") + ", " +
                      tidewood::test::SmokePool(Content, "Smoke") + R"( ] },
        { "name": "Ground", "components": [ { "type": "NavMeshSurface", "Size": [80, 80] } ] },
        { "name": "ForestExit", "transform": { "position": [0, 0, 35] } },
        { "name": "BeachExit", "transform": { "position": [0, 0, -35] } },
        { "name": "ForestList", "components": [ { "type": "ResourceExpectingFacilityList",
            "TrackedFacilityTypes": ["HouseForest", "TableForest"] } ] },
        { "name": "BeachList", "components": [ { "type": "ResourceExpectingFacilityList",
            "TrackedFacilityTypes": ["HouseBeach", "TableBeach"] } ] },
        { "name": "UI", "components": [ { "type": "Canvas" } ] },
        { "name": "Joystick", "active": false, "components": [ { "type": "Joystick" } ] }, )" +
                      tidewood::test::PlayerObject("Player", "[0, 0, -20]", "/Pools/Smoke",
                                                   R"("enabled": false, "JoystickInstance": "/Joystick",)") +
                      (objects.empty() ? "" : ",\n" + objects) + " ] }");
    const platform::LoadStatus status = Content.LoadScene(GetScene());
    // A failed ASSERT returns from Load only; the calling test carries on unless it checks for the
    // failure itself.
    ASSERT_TRUE(status.Ok()) << status.Message();
}

// The "Facility" entry sets fields on top of those from the prefab. `position` is pasted in as raw
// JSON, and `fields` follows the level number directly, so it must bring its own leading comma.
// `level` has to be 0, 1 or 2, the entries Zone() provides.
std::string FacilityFixture::House(const std::string& name, const std::string& position,
                                   const std::string& type, int level, const std::string& fields)
{
    return R"({ "prefab": "prefabs/house.prefab.json", "name": ")" + name +
           R"(", "transform": { "position": )" + position +
           R"( }, "components": [ { "type": "Facility", "Type": ")" + type + R"(", "Level": )" +
           std::to_string(level) + fields + " } ] }";
}

// No level is written here, and "TableData" has just one entry to use.
std::string FacilityFixture::Table(const std::string& name, const std::string& position,
                                   const std::string& type)
{
    return R"({ "prefab": "prefabs/table.prefab.json", "name": ")" + name +
           R"(", "transform": { "position": )" + position +
           R"( }, "components": [ { "type": "Facility", "Type": ")" + type + R"(" } ] })";
}

// GlowRenderer is an absolute path, "/" + name + "/Glow", so the pile has to stand at the scene
// root under a name no other root object has.
std::string FacilityFixture::Pile(const std::string& name, const std::string& position)
{
    return R"({ "name": ")" + name + R"(", "tag": "money_stack", "transform": { "position": )" + position +
           R"( },
        "components": [ { "type": "BoxCollider", "IsTrigger": true },
                        { "type": "MoneyStack", "XCount": 3, "ZCount": 2, "GlowRenderer": "/)" +
           name + R"(/Glow" } ],
        "children": [ { "name": "Glow", "active": false, "components": [
            { "type": "MeshRenderer", "Material": "materials/glow.material.json" } ] } ] })";
}

game::Facility& FacilityFixture::FacilityAt(const std::string& path)
{
    platform::GameObject* go = GetScene().Find(path);
    // EXPECT is used because ASSERT's plain return does not compile in a function that returns a
    // reference. The path must name a loaded object that carries a Facility.
    EXPECT_NE(go, nullptr) << path;
    return *go->GetComponent<game::Facility>();
}

game::MoneyStack& FacilityFixture::PileAt(const std::string& path)
{
    platform::GameObject* go = GetScene().Find(path);
    EXPECT_NE(go, nullptr) << path;
    return *go->GetComponent<game::MoneyStack>();
}

game::Locator& FacilityFixture::Services()
{
    return *game::Locator::Instance();
}

// Each item is counted as sent before it is received, the order in which a carrier's item goes
// through. The frame after the last item runs too, so the facility has already moved one `dt` past
// its final landing on return.
void FacilityFixture::Land(game::Facility& facility, int count, float dt)
{
    for (int i = 0; i < count; ++i)
    {
        // The sum is an int, so it is cast back to the 8-bit counter.
        facility.SentResourceCount = static_cast<std::uint8_t>(facility.SentResourceCount + 1);
        facility.ReceiveResource();
        Step(1, dt);
    }
}

// The house must already be accepting, so the caller steps past the appear wait first. Visitors
// are added without frames between them, and the one that reaches Capacity starts the use.
void FacilityFixture::RunHouseCycle(game::Facility& house)
{
    ASSERT_TRUE(house.AcceptingResources());
    const game::FacilityData& data = house.GetCurrentLevelData();
    Land(house, data.RequiredResourceCount);
    for (int i = 0; i < data.Capacity; ++i)
        house.AddVisitor();
    // The limit of 200 frames is 50 s of game time, so a stuck house fails the checks below and
    // does not hang the test. A level 0 house has its last visitor out in update 26: 4 s of use
    // end in update 17, and visitors leave in 20, 23 and 26.
    for (int frame = 0; frame < 200 && (house.BeingUsed() || house.BeingEvacuated()); ++frame)
        Step(1, 0.25f);
    ASSERT_EQ(house.CurrentVisitorCount, 0);
    ASSERT_FALSE(house.BeingEvacuated());
}

// Needs a loaded facility, as it reaches through VisitorAcceptAnimation at once. The handlers and
// the probe hold this object's address, so the recorder must stay where it is and outlive the
// frames being recorded.
CycleRecorder::CycleRecorder(game::Facility& facility) : _facility(facility)
{
    // Makes one handler per event. The handler outlives this call, so it copies `what`, which is
    // safe to keep because the names are string literals.
    auto note = [this](const char* what)
    {
        return [this, what](game::Facility* f)
        {
            // The events are shared by all facilities, so those raised by others are dropped here.
            if (f == &_facility)
                Note(what);
        };
    };
    _connections += game::Facility::ExpectingResources.Subscribe(note("Expecting"));
    _connections += game::Facility::SatisfiedResources.Subscribe(note("Satisfied"));
    _connections += game::Facility::BecameReadyForVisitor.Subscribe(note("Ready"));
    // Accept entries go straight into the same vector as the rest, which keeps them in order.
    // Take() empties that vector without replacing it, so this pointer stays valid.
    facility.VisitorAcceptAnimation->GetGameObject().GetComponent<AcceptProbe>()->Log = &Log;
}

void CycleRecorder::Note(const char* what)
{
    // Looking at the clips first puts a clip started just before the event ahead of it, as in
    // "clip callout_appear", "Expecting".
    Poll();
    Log.emplace_back(what);
}

void CycleRecorder::Poll()
{
    platform::ClipAnimation& callout = *_facility.ResourceCalloutAnimation;
    // If one look finds several clips at their start, they are logged in the order of this list.
    for (const char* name : {"callout_appear", "callout_disappear", "callout_changed"})
    {
        // A play shows as the state running from its very start; by the next frame it has moved on,
        // so a state at its start in a later frame was played again.
        const bool atStart = callout.IsPlaying(name) && callout.StateTime(name) == 0.0f;
        const std::int64_t frame = platform::Time::FrameCount();
        auto seen = _seen.find(name);
        // Several looks can fall in one frame, and the frame number keeps them from logging one
        // play repeatedly. When the last burger lands, "Satisfied" logs callout_disappear; "Ready"
        // and the test's own Poll() then find it still at time 0 in the same frame and skip it.
        // Two plays of one clip within a frame therefore count as one.
        if (atStart && (seen == _seen.end() || seen->second != frame))
        {
            Log.push_back(std::string("clip ") + name);
            _seen[name] = frame;
        }
    }
}

} // namespace tidewood::test
