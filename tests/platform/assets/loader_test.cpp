/*
 * Loads small content folders that the tests write and checks both outcomes: good files must give
 * the right objects, field values and references, and bad ones must stop with a message naming the
 * file and the place of the fault. The component kinds below exist to be filled from JSON; Reflect
 * declares their fields and rules, and counters note which set-up calls ran. LoaderTest registers
 * kinds and tags first, because files refer to them by name; a test then writes its files, calls
 * Load and inspects the scene or the status. Prefabs are followed one step further, through the
 * copies that Instantiate makes after the load. Malformed content is gathered in one table with a
 * single test body.
 */
#include "platform/animation/clip.h"
#include "platform/animation/clip_animation.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/prefab.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_rect.h"
#include "support/scene_fixture.h"
#include "support/temp_content.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

namespace
{
using namespace platform;

class Probe final : public Component
{
public:
    TIDEWOOD_COMPONENT(Probe)

    float Speed = 1.0f;
    std::int32_t Count = 0;
    // Narrower than the numbers a file can hold: 300 is past the 255 that fits and must be
    // reported as out of range, not wrapped round to 44.
    std::uint8_t Level = 0;
    // Takes only true or false; a case below writes the number 1 and expects it to be refused.
    bool Flag = false;
    std::string Label;
    glm::vec3 Offset{0.0f};
    // May be written as text: "#FF000080" ends in hex 80 for the alpha, which reads as 128 / 255.
    glm::vec4 Tint{1.0f};
    // A key is a list that starts with its time and value. The test scene writes one key with two
    // numbers and one with four, and both are accepted.
    AnimationCurve Curve;
    // Written in a file as an object path and filled with that object's transform.
    Transform* Target = nullptr;
    // Also written as an object path, but the object must carry a Probe. A path to an object
    // without one gets its own message, apart from that of a path leading nowhere.
    Probe* Partner = nullptr;
    // Written as the path of a content file, not of an object. The prefab is loaded along with the
    // scene, so a fault inside it, or a missing file, stops the scene's load too.
    const Prefab* Spawn = nullptr;
    // A fault in a list names the element: [1, true] is reported on Steps[1].
    std::vector<float> Steps;

    // Counts calls instead of noting that one happened, so a second wake of the same component
    // would show.
    int Awakes = 0;
    int Validates = 0;

    // The names given here are the keys a file may use, beside common ones such as "type" and
    // "enabled", and they are the names that messages print. A key outside the list, such as
    // "Sped", is refused as an unknown field.
    void Reflect(FieldVisitor& v) override
    {
        Field(v, "Speed", Speed);
        Field(v, "Count", Count);
        Field(v, "Level", Level);
        Field(v, "Flag", Flag);
        Field(v, "Label", Label);
        Field(v, "Offset", Offset);
        Field(v, "Tint", Tint);
        Field(v, "Curve", Curve);
        Field(v, "Target", Target);
        Field(v, "Partner", Partner);
        Field(v, "Spawn", Spawn);
        Field(v, "Steps", Steps);
    }
    void Awake() override
    {
        // References are resolved before anything wakes.
        ++Awakes;
    }
    void OnValidate() override { ++Validates; }
    // Covers rules that a field's type cannot express. The result pairs a field with a complaint,
    // and the loader puts file and object in front: "main.scene.json: /A/B: Probe.Level: must not
    // be 99". A prefab's fault is reported under the prefab's own names, /P/C, even when the scene
    // renames the instance.
    ContentProblem CheckContent() const override
    {
        // 99 fits the field's type, so the load would accept it without this check.
        if (Level == 99)
            return {"Level", "must not be 99"};
        return {};
    }
};

/// Declares a rule of every kind beside its fields.
class Ruled final : public Component
{
public:
    TIDEWOOD_COMPONENT(Ruled)

    float Rate = 1.0f;
    // Starts with one element, so a file that leaves Sizes out still meets the rule of at least
    // one.
    std::vector<std::uint8_t> Sizes{1};
    // Has no default that passes: a file must set it, which RuledScene does for its cases.
    Transform* Anchor = nullptr;
    Probe* Friend = nullptr;
    int Pings = 0;

    void Reflect(FieldVisitor& v) override
    {
        // The limit is strict, so 0 itself is refused as "outside its limit > 0", while the
        // default of 1 passes.
        Field(v, "Rate", Rate, Above(0));
        // On a list the rule limits the number of elements, not their values.
        Field(v, "Sizes", Sizes, AtLeast(1));
        Field(v, "Anchor", Anchor, Required);
        // The field holds a Probe, yet the object it names must carry a Ruled as well. In the
        // table /B has a Probe and still fails with "has no Ruled component".
        Field(v, "Friend", Friend, Providing<Ruled>());
        // Lets content call Ping by name, as a Button's OnClick does; clip events are matched
        // against operation names too. The lambda keeps a plain pointer to this component, so it
        // must not be called once the component is gone.
        Operation(v, "Ping", [this] { ++Pings; });
    }
};

/// Set-up that throws, as a library call (an .at() past the end) may.
class Thrower final : public Component
{
public:
    // Awake runs as part of the load, so the exception has to be caught there. Its text comes back
    // in the status, after "setting the scene up failed".
    TIDEWOOD_COMPONENT(Thrower)
    void Awake() override { throw std::out_of_range("vector::_M_range_check"); }
};

class LoaderTest : public tidewood::test::SceneFixture
{
protected:
    // Registration has to come before a load, because files name kinds and tags as text. gtest
    // builds the fixture anew for each test, so these calls are repeated on the registries that
    // Global() returns.
    LoaderTest()
    {
        ComponentRegistry::Global().Add<Probe>();
        ComponentRegistry::Global().Add<Ruled>();
        ComponentRegistry::Global().Add<Thrower>();
        ComponentRegistry::Global().Add<Button>();
        ComponentRegistry::Global().Add<UiRect>(); // a button stands on its rect
        ComponentRegistry::Global().Add<ClipAnimation>();
        AssetRegistry::Global().Add<Clip>();
        // The second name ties the tag to a component: an object tagged probe_zone without a Probe
        // is refused. The tag wall has no such demand, and an override below puts it on an object
        // freely.
        TagRegistry::Global().Add("probe_zone", "Probe");
        TagRegistry::Global().Add("marker");
        TagRegistry::Global().Add("wall");
    }

    void Write(const std::string& path, const std::string& text) { _content.Write(path, text); }
    // Loads into the fixture's one scene whenever it is called, starting from the main.scene.json
    // that the test has written.
    LoadStatus Load() { return _content.LoadScene(GetScene()); }

    tidewood::test::TempContent _content;
};

TEST_F(LoaderTest, ASceneSetsEveryKindOfFieldAndResolvesReferencesBeforeAwake)
{
    Write("prefabs/coin.prefab.json",
          R"({ "name": "Coin", "components": [ { "type": "Probe", "Label": "coin" } ] })");
    // A refers to B, which stands later in the file and is inactive, so neither the order nor the
    // activity of objects may keep a reference from being resolved. The file also holds a comment,
    // which standard JSON does not allow.
    Write("main.scene.json", R"({
        // comments are allowed
        "objects": [
          { "name": "World", "transform": { "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2 },
            "children": [
              { "name": "A", "tag": "probe_zone", "components": [ {
                  "type": "Probe", "Speed": 2.5, "Count": -3, "Level": 7, "Flag": true, "Label": "hi",
                  "Offset": [1, 0, 0], "Tint": "#FF000080", "Curve": [[0, 0], [1, 2, 0.5, 0.5]],
                  "Target": "/World/B", "Partner": "/World/B", "Spawn": "prefabs/coin.prefab.json",
                  "Steps": [0.25, 0.5] } ] },
              { "name": "B", "active": false, "components": [ { "type": "Probe", "enabled": false } ] }
            ] }
        ] })");
    ASSERT_TRUE(Load().Ok());

    GameObject* a = GetScene().Find("/World/A");
    GameObject* b = GetScene().Find("/World/B");
    ASSERT_TRUE(a && b);
    auto* probe = a->GetComponent<Probe>();
    EXPECT_EQ(probe->Speed, 2.5f);
    EXPECT_EQ(probe->Count, -3);
    EXPECT_EQ(probe->Level, 7);
    EXPECT_TRUE(probe->Flag);
    EXPECT_EQ(probe->Label, "hi");
    EXPECT_FLOAT_EQ(probe->Tint.a, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(probe->Curve.Evaluate(1.0f), 2.0f);
    // Both fields were given the path /World/B; the field's type decides whether the transform or
    // the Probe of that object is stored.
    EXPECT_EQ(probe->Target, &b->GetTransform());
    EXPECT_EQ(probe->Partner, b->GetComponent<Probe>());
    ASSERT_NE(probe->Spawn, nullptr);
    EXPECT_EQ(probe->Steps, (std::vector<float>{0.25f, 0.5f}));
    EXPECT_TRUE(a->CompareTag("probe_zone"));
    EXPECT_EQ(probe->Awakes, 1);
    EXPECT_EQ(probe->Validates, 1);
    // Inactive objects are built, validated, but do not wake.
    EXPECT_FALSE(b->ActiveInHierarchy());
    EXPECT_EQ(b->GetComponent<Probe>()->Awakes, 0);
    EXPECT_FALSE(b->GetComponent<Probe>()->Enabled());
    // The parent's transform applies: scale 2, turned 90 degrees about Y.
    const glm::vec3 p = a->GetTransform().TransformPoint({1, 0, 0});
    // The point (1, 0, 0) doubles to (2, 0, 0), turns to (0, 0, -2) and moves by (1, 2, 3) to (1,
    // 2, 1). Turning the other way would give z = 5, so the check also fixes the sense of
    // rotation.
    EXPECT_NEAR(p.x, 1.0f, 1e-4f);
    EXPECT_NEAR(p.z, 1.0f, 1e-4f);
}

TEST_F(LoaderTest, InstantiateCopiesAPrefabWithItsInnerReferencesPointingAtTheCopy)
{
    // Paths inside a prefab start at its own root, so "/Inner" is a child of that root and does
    // not mention Pair.
    Write("prefabs/pair.prefab.json", R"({ "name": "Pair",
        "components": [ { "type": "Probe", "Target": "/Inner", "Partner": "/Inner" } ],
        "children": [ { "name": "Inner", "components": [ { "type": "Probe" } ] } ] })");
    Write("main.scene.json", R"({ "objects": [ { "name": "Spawner",
        "components": [ { "type": "Probe", "Spawn": "prefabs/pair.prefab.json" } ] } ] })");
    ASSERT_TRUE(Load().Ok());
    const Prefab* prefab = GetScene().Find("/Spawner")->GetComponent<Probe>()->Spawn;

    // Without a parent the copy stands at the top of the scene, while the second goes under
    // Spawner. Two copies are made so that references shared between them would show.
    GameObject& first = Instantiate(*prefab, nullptr);
    GameObject& second = Instantiate(*prefab, &GetScene().Find("/Spawner")->GetTransform());
    auto* p1 = first.GetComponent<Probe>();
    auto* p2 = second.GetComponent<Probe>();
    EXPECT_EQ(p1->Target, first.GetTransform().Find("Inner"));
    EXPECT_EQ(p2->Target, second.GetTransform().Find("Inner"));
    // Partner sits on the copy's own Inner, whose parent is the second copy. A pointer still
    // leading to the first copy or to the prefab would fail here.
    EXPECT_EQ(p2->Partner->GetGameObject().GetTransform().Parent(), &second.GetTransform());
    // By the time Instantiate returns, the copy has been woken, and just once.
    EXPECT_EQ(p1->Awakes, 1);
    EXPECT_EQ(second.Path(), "/Spawner/Pair");
}

TEST_F(LoaderTest, APrefabInstanceInASceneCanBeRenamedPatchedAndExtended)
{
    Write("prefabs/thing.prefab.json",
          R"({ "name": "Thing", "components": [ { "type": "Probe", "Speed": 1 } ] })");
    // The instance names a Probe again, and since the prefab has one already, its Speed changes
    // from 1 to 9. "/Hero/Extra" is written in the scene, so it starts at the top of the scene and
    // uses the instance's new name, unlike a path written inside the prefab.
    Write("main.scene.json", R"({ "objects": [
        { "prefab": "prefabs/thing.prefab.json", "name": "Hero", "transform": { "position": [4, 0, 0] },
          "components": [ { "type": "Probe", "Speed": 9, "Target": "/Hero/Extra" } ],
          "children": [ { "name": "Extra" } ] } ] })");
    ASSERT_TRUE(Load().Ok());
    GameObject* hero = GetScene().Find("/Hero");
    ASSERT_NE(hero, nullptr);
    // A count of one shows that naming the same type patched the prefab's component instead of
    // adding another beside it.
    ASSERT_EQ(hero->GetComponents<Probe>().size(), 1u);
    EXPECT_EQ(hero->GetComponent<Probe>()->Speed, 9.0f);
    EXPECT_EQ(hero->GetComponent<Probe>()->Target, hero->GetTransform().Find("Extra"));
    EXPECT_EQ(hero->GetTransform().Position().x, 4.0f);
}

TEST_F(LoaderTest, AVariantChangesChildrenOfItsBaseByPathAndTheBasesReferencesFollowTheCopy)
{
    // References inside a prefab start at its root, whatever the root is called in the end.
    Write("base.prefab.json", R"({ "name": "Base",
        "components": [ { "type": "Probe", "Target": "/Model/Roof", "Partner": "/" } ],
        "children": [ { "name": "Model", "children": [
            { "name": "Roof", "components": [ { "type": "Probe", "Label": "red", "Speed": 1 } ] },
            { "name": "Walls", "components": [ { "type": "Probe", "Label": "white" } ] } ] } ] })");
    // Values are laid down base first, then this variant, then the scene's instance, and a later
    // layer changes only the fields it names. Paths under "overrides" have no leading slash and
    // run from the instance's root, while references such as "/Model/Walls" do start with one.
    Write("blue.prefab.json", R"({ "prefab": "base.prefab.json", "name": "Blue",
        "components": [ { "type": "Probe", "Label": "variant" } ],
        "overrides": [
          { "path": "Model/Roof", "transform": { "position": [0, 2, 0] },
            "components": [ { "type": "Probe", "Label": "blue", "Partner": "/Model/Walls" } ] },
          { "path": "Model", "children": [ { "name": "Chimney", "components": [ { "type": "Probe" } ] } ] } ] })");
    // This reference is written in the scene, so it begins with House, and it reaches Chimney,
    // which the variant added to the base.
    Write("main.scene.json", R"({ "objects": [
        { "prefab": "blue.prefab.json", "name": "House", "transform": { "position": [5, 0, 0] },
          "overrides": [ { "path": "Model/Walls", "active": false, "tag": "wall",
                           "components": [ { "type": "Probe", "Target": "/House/Model/Chimney" } ] } ] } ] })");
    // gtest evaluates what follows << only for a failed assertion, so the second Load does not run
    // after a good one. The scene is then filled once, and the paths below name one object each.
    ASSERT_TRUE(Load().Ok()) << Load().Message();

    GameObject* house = GetScene().Find("/House");
    GameObject* roof = GetScene().Find("/House/Model/Roof");
    GameObject* walls = GetScene().Find("/House/Model/Walls");
    GameObject* chimney = GetScene().Find("/House/Model/Chimney");
    ASSERT_TRUE(house && roof && walls && chimney);
    auto* root = house->GetComponent<Probe>();
    EXPECT_EQ(root->Label, "variant");
    EXPECT_EQ(root->Target, &roof->GetTransform());
    // The path "/" stands for the prefab's root, so the Probe refers to itself, even though that
    // root is called House by now.
    EXPECT_EQ(root->Partner, root);
    auto* roofProbe = roof->GetComponent<Probe>();
    EXPECT_EQ(roofProbe->Label, "blue");
    EXPECT_EQ(roofProbe->Speed, 1.0f) << "fields the variant does not name keep the base's value";
    EXPECT_EQ(roofProbe->Partner, walls->GetComponent<Probe>());
    EXPECT_EQ(roof->GetComponents<Probe>().size(), 1u)
        << "an override patches the component, never adds a second";
    // House stands at x = 5 and the variant lifts Roof by 2, so its world position combines both:
    // x is 5 and y is 2.
    EXPECT_FLOAT_EQ(roof->GetTransform().Position().x, 5.0f);
    EXPECT_FLOAT_EQ(roof->GetTransform().Position().y, 2.0f);
    EXPECT_FALSE(walls->ActiveSelf());
    EXPECT_TRUE(walls->CompareTag("wall"));
    // The scene's override sets only Target on this Probe, so the label from the base stays.
    EXPECT_EQ(walls->GetComponent<Probe>()->Label, "white");
    EXPECT_EQ(walls->GetComponent<Probe>()->Target, &chimney->GetTransform());
}

TEST_F(LoaderTest, ASceneReachesIntoPrefabsNestedInAPlacedPrefabByPath)
{
    // A zone prefab holding a station prefab: the scene names the station's pile through both.
    Write("station.prefab.json", R"({ "name": "Station", "children": [ { "name": "Pile" } ] })");
    Write("zone.prefab.json", R"({ "name": "Zone", "children": [ { "name": "Stations", "children": [
        { "prefab": "station.prefab.json", "name": "Chef" } ] } ] })");
    // Steps in the path use the names given where a prefab is placed: Forest for the Zone and Chef
    // for the Station.
    Write("main.scene.json", R"({ "objects": [
        { "name": "World", "children": [ { "prefab": "zone.prefab.json", "name": "Forest" } ] },
        { "name": "Services", "components": [ { "type": "Probe", "Target": "/World/Forest/Stations/Chef/Pile" } ] } ] })");
    ASSERT_TRUE(Load().Ok()) << Load().Message();
    EXPECT_EQ(GetScene().Find("/Services")->GetComponent<Probe>()->Target,
              &GetScene().Find("/World/Forest/Stations/Chef/Pile")->GetTransform());
}

TEST_F(LoaderTest, InstancesOfAVariantCopyTheOverriddenBaseEachTime)
{
    // Leaf refers to itself, so a copy whose Target still led to the prefab or to another copy is
    // caught by the comparison in the loop below.
    Write("base.prefab.json", R"({ "name": "Base", "children": [
        { "name": "Leaf", "components": [ { "type": "Probe", "Label": "green", "Target": "/Leaf" } ] } ] })");
    Write("autumn.prefab.json", R"({ "prefab": "base.prefab.json", "name": "Autumn",
        "overrides": [ { "path": "Leaf", "components": [ { "type": "Probe", "Label": "orange" } ] } ] })");
    Write("main.scene.json", R"({ "objects": [ { "name": "Spawner",
        "components": [ { "type": "Probe", "Spawn": "autumn.prefab.json" } ] } ] })");
    ASSERT_TRUE(Load().Ok());
    const Prefab* prefab = GetScene().Find("/Spawner")->GetComponent<Probe>()->Spawn;
    ASSERT_NE(prefab, nullptr);

    GameObject& first = Instantiate(*prefab, nullptr);
    GameObject& second = Instantiate(*prefab, nullptr);
    EXPECT_EQ(first.Name(), "Autumn");
    for (GameObject* copy : {&first, &second})
    {
        Transform* leaf = copy->GetTransform().Find("Leaf");
        ASSERT_NE(leaf, nullptr);
        auto* probe = leaf->GetGameObject().GetComponent<Probe>();
        // Both copies must carry the variant's label, which shows that they are made from the
        // patched prefab and not from the base with its "green".
        EXPECT_EQ(probe->Label, "orange");
        EXPECT_EQ(probe->Target, leaf);
    }
}

struct BadContent
{
    const char* Name;
    // The files a case needs, keyed by content path. It is empty for the missing scene, where the
    // load has nothing to find.
    std::map<std::string, std::string> Files;
    std::string Expected; ///< the whole message's file, object and field part
};

class BadContentTest : public LoaderTest, public ::testing::WithParamInterface<BadContent>
{
};

TEST_P(BadContentTest, StopsWithOneMessageNamingFileObjectAndField)
{
    for (auto& [path, text] : GetParam().Files)
        Write(path, text);
    LoadStatus status = Load();
    ASSERT_FALSE(status.Ok());
    // Compares only as much as Expected holds, so a case can leave out wording that comes after
    // the part it tests. The failure output is cut at 400 characters to keep the log readable.
    EXPECT_EQ(status.Message().substr(0, GetParam().Expected.size()), GetParam().Expected)
        << status.Message().substr(0, 400);
}

const char* const Scene1 = "main.scene.json";

/// A scene whose one object chain is `levels` deep.
std::string NestedScene(int levels)
{
    // One loop opens the levels and another closes them, so even 20000 levels need no recursion
    // here. Two levels give an N that holds an N whose children list is empty, and the last "] }"
    // closes the scene itself.
    std::string s = R"({ "objects": [ )";
    for (int i = 0; i < levels; ++i)
        s += R"({ "name": "N", "children": [ )";
    for (int i = 0; i < levels; ++i)
        s += "] }";
    return s + "] }";
}

/// A scene whose object /A carries Ruled with `fields` (text after `"type": "Ruled"`), an anchor and
/// a /B holding a Probe.
std::string RuledScene(const std::string& fields)
{
    // The text in fields follows the anchor directly, so it must begin with a comma. The
    // unset-anchor case adds a second "Anchor" key holding null; the JSON parser keeps the later
    // value, so the required reference ends up unset.
    return R"({ "objects": [ { "name": "A", "components": [ { "type": "Ruled", "Anchor": "/A")" + fields +
           R"( } ] }, { "name": "B", "components": [ { "type": "Probe" } ] } ] })";
}

std::string SceneWithLabel(const std::string& label)
{
    // The label goes in without escaping, so it must hold no quote or backslash. The table passes
    // 1025 letters, one more than the 1024 bytes allowed.
    return R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "Label": ")" + label +
           R"(" } ] } ] })";
}
INSTANTIATE_TEST_SUITE_P(
    EveryKind, BadContentTest,
    ::testing::Values(
        BadContent{"MalformedJson", {{Scene1, R"({ "objects": [ )"}}, "main.scene.json: malformed JSON"},
        BadContent{"UnknownComponent",
                   {{Scene1, R"({ "objects": [ { "name": "A", "components": [ { "type": "Nope" } ] } ] })"}},
                   "main.scene.json: /A: Nope: unknown component type \"Nope\""},
        BadContent{
            "UnknownField",
            {{Scene1,
              R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "Sped": 1 } ] } ] })"}},
            "main.scene.json: /A: Probe.Sped: unknown field"},
        BadContent{
            "WrongType",
            {{Scene1,
              R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "Count": "x" } ] } ] })"}},
            "main.scene.json: /A: Probe.Count: expected an integer, found a string"},
        BadContent{
            "OutOfRange",
            {{Scene1,
              R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "Level": 300 } ] } ] })"}},
            "main.scene.json: /A: Probe.Level: 300 is out of range"},
        BadContent{
            "WrongElementType",
            {{Scene1,
              R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "Steps": [1, true] } ] } ] })"}},
            "main.scene.json: /A: Probe.Steps[1]: expected a number"},
        BadContent{
            "DanglingReference",
            {{Scene1,
              R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "Target": "/B" } ] } ] })"}},
            "main.scene.json: /A: Probe.Target: no object at \"/B\""},
        BadContent{
            "DanglingReferenceIntoAPlacedPrefab",
            {{Scene1, R"({ "objects": [ { "prefab": "zone.json", "name": "Forest" },
                                 { "name": "A", "components": [ { "type": "Probe", "Target": "/Forest/Stations/Chf" } ] } ] })"},
             {"zone.json",
              R"({ "name": "Zone", "children": [ { "name": "Stations", "children": [ { "name": "Chef" } ] } ] })"}},
            "main.scene.json: /A: Probe.Target: no object at \"/Forest/Stations/Chf\""},
        BadContent{
            "ReferenceWithoutTheComponent",
            {{Scene1,
              R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "Partner": "/B" } ] },
                                            { "name": "B" } ] })"}},
            "main.scene.json: /A: Probe.Partner: \"/B\" has no Probe component"},
        BadContent{"PathNamingTwoObjects",
                   {{Scene1,
                     R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "Target": "/B" } ] },
                                            { "name": "B" }, { "name": "B" } ] })"}},
                   "main.scene.json: /A: Probe.Target: \"/B\" names 2 objects"},
        BadContent{"MissingScene", {}, "main.scene.json: file not found"},
        BadContent{
            "MissingPrefab",
            {{Scene1,
              R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "Spawn": "prefabs/x.json" } ] } ] })"}},
            "main.scene.json: /A: Probe.Spawn: cannot use \"prefabs/x.json\": prefabs/x.json: file not "
            "found"},
        BadContent{
            "FaultInsideAPrefab",
            {{Scene1,
              R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "Spawn": "p.json" } ] } ] })"},
             {"p.json", R"({ "name": "P", "components": [ { "type": "Probe", "Flag": 1 } ] })"}},
            "main.scene.json: /A: Probe.Spawn: cannot use \"p.json\": p.json: /P: Probe.Flag: expected true "
            "or false"},
        BadContent{"ComponentRuleBroken",
                   {{Scene1, R"({ "objects": [ { "name": "A", "children": [
                                  { "name": "B", "components": [ { "type": "Probe", "Level": 99 } ] } ] } ] })"}},
                   "main.scene.json: /A/B: Probe.Level: must not be 99"},
        BadContent{
            "ComponentRuleBrokenInsideAPrefab",
            {{Scene1, R"({ "objects": [ { "prefab": "p.json", "name": "Renamed" } ] })"},
             {"p.json",
              R"({ "name": "P", "children": [ { "name": "C", "components": [ { "type": "Probe", "Level": 99 } ] } ] })"}},
            "main.scene.json: prefab: cannot use \"p.json\": p.json: /P/C: Probe.Level: must not be 99"},
        BadContent{"UnknownObjectKey",
                   {{Scene1, R"({ "objects": [ { "name": "A", "colour": 1 } ] })"}},
                   "main.scene.json: /A: colour: unknown field"},
        BadContent{"BadTransform",
                   {{Scene1, R"({ "objects": [ { "name": "A", "transform": { "position": [1, 2] } } ] })"}},
                   "main.scene.json: /A: transform.position: expected an array of 3 numbers"},
        BadContent{
            "OverrideOfNoObject",
            {{Scene1,
              R"({ "objects": [ { "prefab": "p.json", "name": "I", "overrides": [ { "path": "Model/Rof", "active": false } ] } ] })"},
             {"p.json",
              R"({ "name": "P", "children": [ { "name": "Model", "children": [ { "name": "Roof" } ] } ] })"}},
            "main.scene.json: /I: overrides[0].path: \"p.json\" has no object at \"Model/Rof\""},
        BadContent{
            "OverrideOfTwoObjects",
            {{Scene1,
              R"({ "objects": [ { "prefab": "p.json", "name": "I", "overrides": [ { "path": "Post", "active": false } ] } ] })"},
             {"p.json", R"({ "name": "P", "children": [ { "name": "Post" }, { "name": "Post" } ] })"}},
            "main.scene.json: /I: overrides[0].path: \"Post\" names 2 objects in \"p.json\""},
        BadContent{
            "OverridePathFromTheTop",
            {{Scene1,
              R"({ "objects": [ { "prefab": "p.json", "name": "I", "overrides": [ { "path": "/C", "active": false } ] } ] })"},
             {"p.json", R"({ "name": "P", "children": [ { "name": "C" } ] })"}},
            "main.scene.json: /I: overrides[0].path: \"/C\" should be a path below the instance"},
        BadContent{
            "OverrideUnknownField",
            {{Scene1,
              R"({ "objects": [ { "prefab": "p.json", "name": "I", "overrides": [ { "path": "C", "nme": "D" } ] } ] })"},
             {"p.json", R"({ "name": "P", "children": [ { "name": "C" } ] })"}},
            "main.scene.json: /I: overrides[0].nme: unknown field"},
        BadContent{
            "OverrideFieldOfAChild",
            {{Scene1, R"({ "objects": [ { "prefab": "p.json", "name": "I",
                                  "overrides": [ { "path": "C", "components": [ { "type": "Probe", "Flag": 1 } ] } ] } ] })"},
             {"p.json",
              R"({ "name": "P", "children": [ { "name": "C", "components": [ { "type": "Probe" } ] } ] })"}},
            "main.scene.json: /I/C: Probe.Flag: expected true or false"},
        BadContent{
            "PrefabReferenceStartingWithTheRootsName",
            {{Scene1, R"({ "objects": [ { "prefab": "p.json" } ] })"},
             {"p.json",
              R"({ "name": "P", "components": [ { "type": "Probe", "Target": "/P/C" } ], "children": [ { "name": "C" } ] })"}},
            "main.scene.json: prefab: cannot use \"p.json\": p.json: /P: Probe.Target: no object at "
            "\"/P/C\"; paths inside a prefab start at its root: write \"/C\""},
        BadContent{"PrefabContainingItself",
                   {{Scene1, R"({ "objects": [ { "prefab": "loop.json" } ] })"},
                    {"loop.json", R"({ "name": "L", "children": [ { "prefab": "loop.json" } ] })"}},
                   "main.scene.json: prefab: cannot use \"loop.json\": loop.json: /L: prefab: cannot use "
                   "\"loop.json\": loop.json: contains itself"},
        BadContent{"NumberPastADouble",
                   {{Scene1, "{ \"objects\": [ { \"name\": \"A\",\n \"components\": [ { \"type\": \"Probe\", "
                             "\"Speed\": 1e999 } ] } ] }"}},
                   "main.scene.json: malformed JSON at line 2, column 46: [json.exception.out_of_range.406] "
                   "number overflow"},
        BadContent{
            "NumberPastAFloat",
            {{Scene1,
              R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "Speed": -1e39 } ] } ] })"}},
            "main.scene.json: /A: Probe.Speed: -1e+39 does not fit a float"},
        BadContent{
            "VectorElementPastAFloat",
            {{Scene1,
              R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "Offset": [0, 1e300, 0] } ] } ] })"}},
            "main.scene.json: /A: Probe.Offset: element 1 (1e+300) does not fit a float"},
        BadContent{
            "CurveKeyPastAFloat",
            {{Scene1,
              R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "Curve": [[0, 1], [1, 4e38]] } ] } ] })"}},
            "main.scene.json: /A: Probe.Curve: key 1: 4e+38 does not fit a float"},
        BadContent{
            "PositionPastAFloat",
            {{Scene1, R"({ "objects": [ { "name": "A", "transform": { "position": [0, 0, 1e39] } } ] })"}},
            "main.scene.json: /A: transform.position: element 2 (1e+39) does not fit a float"},
        BadContent{"ScalePastAFloat",
                   {{Scene1, R"({ "objects": [ { "name": "A", "transform": { "scale": 1e39 } } ] })"}},
                   "main.scene.json: /A: transform.scale: 1e+39 does not fit a float"},
        BadContent{"TextPastTheLimit",
                   {{Scene1, SceneWithLabel(std::string(AssetDatabase::MaxStringLength + 1, 'x'))}},
                   "main.scene.json: /A: Probe.Label: text of 1025 bytes is longer than the 1024"},
        BadContent{"NamePastTheLimit",
                   {{Scene1, R"({ "objects": [ { "name": ")" + std::string(5000, 'n') + R"(" } ] })"}},
                   "main.scene.json: name: text of 5000 bytes"},
        BadContent{"NestedPastTheLimit",
                   {{Scene1, NestedScene(AssetDatabase::MaxObjectDepth + 1)}},
                   "main.scene.json: "
                   "/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/"
                   "N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N/N: children: objects nest more than 64 "
                   "levels deep"},
        BadContent{"NestedTwentyThousandLevels",
                   {{Scene1, NestedScene(20000)}},
                   "main.scene.json: /N/N/N/N/N/N/N/N/"},
        BadContent{
            "SetUpThatThrows",
            {{Scene1, R"({ "objects": [ { "name": "A", "components": [ { "type": "Thrower" } ] } ] })"}},
            "main.scene.json: setting the scene up failed: vector::_M_range_check"},
        BadContent{"NumberOutsideItsLimit",
                   {{Scene1, RuledScene(R"(, "Rate": 0)")}},
                   "main.scene.json: /A: Ruled.Rate: 0 is outside its limit > 0"},
        BadContent{"ListShorterThanItsLimit",
                   {{Scene1, RuledScene(R"(, "Sizes": [])")}},
                   "main.scene.json: /A: Ruled.Sizes: has 0 elements; needs >= 1"},
        BadContent{"RequiredReferenceUnset",
                   {{Scene1, RuledScene(R"(, "Anchor": null)")}},
                   "main.scene.json: /A: Ruled.Anchor: must be set"},
        BadContent{"ReferenceToTheWrongKind",
                   {{Scene1, RuledScene(R"(, "Friend": "/B")")}},
                   "main.scene.json: /A: Ruled.Friend: /B has no Ruled component"},
        BadContent{"UnknownTag",
                   {{Scene1, R"({ "objects": [ { "name": "A", "tag": "probe_zon" } ] })"}},
                   "main.scene.json: /A: tag: \"probe_zon\" is not a known tag ("},
        BadContent{
            "TagWithoutItsComponent",
            {{Scene1,
              R"({ "objects": [ { "name": "W", "children": [ { "name": "A", "tag": "probe_zone" } ] } ] })"}},
            "main.scene.json: /W/A: tag: an object tagged \"probe_zone\" needs a Probe component"},
        BadContent{"MisspeltButtonMethod",
                   {{Scene1,
                     R"({ "objects": [ { "name": "A", "components": [ { "type": "Ruled", "Anchor": "/A" } ] },
                                  { "name": "C", "components": [ { "type": "UiRect" }, { "type": "Button", "OnClick": { "Calls": [
                                      { "Target": "/A", "Method": "SetActive", "Argument": "true" },
                                      { "Target": "/A", "Method": "Ping" },
                                      { "Target": "/A", "Method": "Pnig" } ] } } ] } ] })"}},
                   "main.scene.json: /C: Button.OnClick.Calls[2].Method: \"Pnig\" is not SetActive nor an "
                   "operation of "
                   "a component of /A (Ruled)"},
        BadContent{
            "ButtonCallWithoutATarget",
            {{Scene1,
              R"({ "objects": [ { "name": "C", "components": [ { "type": "UiRect" }, { "type": "Button", "OnClick": { "Calls": [
                                  { "Method": "Ping" } ] } } ] } ] })"}},
            "main.scene.json: /C: Button.OnClick.Calls[0].Target: must be set"},
        BadContent{
            "ButtonWithoutItsRect",
            {{Scene1, R"({ "objects": [ { "name": "C", "components": [ { "type": "Button" } ] } ] })"}},
            "main.scene.json: /C: Button: needs a UiRect component on its own object"},
        BadContent{
            "ClipEventNamingNoOperation",
            {{Scene1, R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe" },
                                  { "type": "ClipAnimation", "Clips": ["c.clip.json"] } ] } ] })"},
             {"c.clip.json", R"({ "type": "Clip", "Events": [ { "Time": 0.5, "Method": "Ping" } ] })"}},
            "main.scene.json: /A: ClipAnimation.Clips[0]: the event \"Ping\" at 0.5 s of c.clip.json names "
            "no "
            "operation of a component of this object"}),
    [](const ::testing::TestParamInfo<BadContent>& p) { return std::string(p.param.Name); });

} // namespace
