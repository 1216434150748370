// What a component kind declares it needs beside it (platform/assets/component_needs.h), the
// counts and lists a file may hold, and the prefabs a pool may copy: each fault stops the load
// naming the file, the object and what is missing, before anything runs.

#include "platform/assets/asset_database.h"
#include "platform/assets/component_needs.h"
#include "platform/assets/prefab.h"
#include "support/scene_fixture.h"
#include "support/temp_content.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
using namespace platform;

// Has no fields or behaviour, so its presence on an object is the only thing a load can check
// about it.
class Legs final : public Component
{
public:
    TIDEWOOD_COMPONENT(Legs)
};

/// Walks with the legs of its own object.
class Walker final : public Component
{
public:
    TIDEWOOD_COMPONENT(Walker)
    Transform* Goal = nullptr;
    void Reflect(FieldVisitor& v) override
    {
        // Declared in the same pass as the fields. Only the Walker's own object counts: with Legs
        // on the parent /A, the Walker on /A/Body is still refused.
        NeedsOnObject<Legs>(v, *this);
        // Starts as nullptr, so a file that simply leaves Goal out breaks the rule and gets
        // "Walker.Goal: must be set".
        Field(v, "Goal", Goal, Required);
    }
};

/// Works for the whole scene: one of it, never a copy per pooled object.
class Citywide final : public Component
{
public:
    TIDEWOOD_COMPONENT(Citywide)
    static constexpr bool SceneOnly = true;
};

/// Copies its prefabs in play, as a pool does.
class Copier final : public Component
{
public:
    TIDEWOOD_COMPONENT(Copier)
    std::vector<const Prefab*> Prefabs;
    // Falls under two limits: the 4 declared in Reflect and the loader's 1024 for a content list.
    // Five elements give "needs <= 4", while 1025 give the loader's own message, so the general
    // limit is tested first.
    std::vector<float> Weights;
    void Reflect(FieldVisitor& v) override
    {
        // A prefab named here is loaded while the file naming it is still loading. When
        // self.prefab.json lists itself, or a and b list each other, a file is met again before it
        // is finished and refused as "contains itself". A listed prefab may not hold a Citywide
        // either, neither in a child nor through the base it varies.
        Field(v, "Prefabs", Prefabs);
        Field(v, "Weights", Weights, AtMost(4));
    }
};

class ComponentNeedsTest : public tidewood::test::SceneFixture
{
protected:
    // Scene files name kinds as text, so the kinds must be registered before a load. gtest builds
    // the fixture anew for each test, which repeats these calls on the registry that Global()
    // returns.
    ComponentNeedsTest()
    {
        ComponentRegistry::Global().Add<Legs>();
        ComponentRegistry::Global().Add<Walker>();
        ComponentRegistry::Global().Add<Citywide>();
        ComponentRegistry::Global().Add<Copier>();
    }
    tidewood::test::TempContent _content;
};

// Shows the accepted side of both rules. Legs stands beside Walker on A, and Goal may name the
// Walker's own object. Town holds a Citywide but is placed once by the scene, unlike a prefab
// listed by a Copier, which is there to be copied in play.
TEST_F(ComponentNeedsTest, WhatAKindNeedsIsFoundOnItsObjectAndAPrefabPlacedInTheSceneMayHoldASceneOnlyKind)
{
    _content.Write("town.prefab.json", R"({ "name": "Town", "components": [ { "type": "Citywide" } ] })");
    _content.Write("main.scene.json", R"({ "objects": [
        { "name": "A", "components": [ { "type": "Legs" }, { "type": "Walker", "Goal": "/A" } ] },
        { "prefab": "town.prefab.json" } ] })");
    const LoadStatus status = _content.LoadScene(GetScene());
    ASSERT_TRUE(status.Ok()) << status.Message();
    // The instance gives no name of its own, so it is found under the prefab's name.
    EXPECT_NE(GetScene().Find("/Town")->GetComponent<Citywide>(), nullptr);
}

struct NeedsCase
{
    const char* Name;
    // Maps a content path to the file's text. The load starts from main.scene.json and reaches the
    // other files through it.
    std::map<std::string, std::string> Files;
    std::string Expected; ///< the start of the message
};

class BadPlacementTest : public ComponentNeedsTest, public ::testing::WithParamInterface<NeedsCase>
{
};

TEST_P(BadPlacementTest, StopsTheLoadNamingFileObjectAndTheMissingPart)
{
    // All files are written before the load, because the scene reaches for its prefabs while it
    // loads.
    for (const auto& [path, text] : GetParam().Files)
        _content.Write(path, text);
    const LoadStatus status = _content.LoadScene(GetScene());
    ASSERT_FALSE(status.Ok());
    // Only as much of the message as Expected holds is compared, so a case may stop before wording
    // it does not care about.
    EXPECT_EQ(status.Message().substr(0, GetParam().Expected.size()), GetParam().Expected)
        << status.Message().substr(0, 400);
}

/// `count` copies of `element`, comma separated.
std::string Repeated(std::size_t count, const std::string& element)
{
    // The separator goes in front of all elements but the first, since JSON allows no trailing
    // comma: three copies of 1 give "1, 1, 1", and a count of 0 gives empty text.
    std::string list;
    for (std::size_t i = 0; i < count; ++i)
        list += (i ? ", " : "") + element;
    return list;
}

// An object may carry the same kind many times: a prefab with 64 of these is accepted in the table
// below. That leaves the count as the only rule a longer list breaks.
const std::string LegsComponent = R"({ "type": "Legs" })";

/// One object /A whose `key` list holds `count` copies of `element`.
std::string SceneWithList(const char* key, std::size_t count, const std::string& element)
{
    // The quotes around the key are split between the first and third pieces, so key is passed
    // bare, while element must be complete JSON.
    return R"({ "objects": [ { "name": "A", ")" + std::string(key) + R"(": [ )" + Repeated(count, element) +
           " ] } ] }";
}

// The size cases go over one limit at a time. The instance case starts from a prefab with 64 Legs,
// which is still allowed, and its Copier would be the 65th component. The crowd case keeps its
// lists short, at 1000 and 20, but an instance builds 21 objects, so with A the scene would reach
// 1 + 1000 * 21 = 21001, past 16384. A fault in a prefab is told from the outside in, with each
// file adding what it could not use, so the cycle of a and b names a, b and then a again.
INSTANTIATE_TEST_SUITE_P(
    EveryNeed, BadPlacementTest,
    ::testing::Values(
        NeedsCase{"ACompanionMissingOnItsObject",
                  {{"main.scene.json", R"({ "objects": [ { "name": "A", "children": [ { "name": "Body",
                        "components": [ { "type": "Walker", "Goal": "/A" } ] } ] } ] })"}},
                  "main.scene.json: /A/Body: Walker: needs a Legs component on its own object"},
        NeedsCase{"ACompanionOnAnotherObjectOnly",
                  {{"main.scene.json", R"({ "objects": [ { "name": "A", "components": [ { "type": "Legs" } ],
                        "children": [ { "name": "Body", "components": [ { "type": "Walker", "Goal": "/A" } ] } ] } ] })"}},
                  "main.scene.json: /A/Body: Walker: needs a Legs component on its own object"},
        NeedsCase{
            "APartItNeedsUnset",
            {{"main.scene.json",
              R"({ "objects": [ { "name": "A", "components": [ { "type": "Legs" }, { "type": "Walker" } ] } ] })"}},
            "main.scene.json: /A: Walker.Goal: must be set"},
        NeedsCase{
            "AMissingCompanionInAPrefab",
            {{"main.scene.json", R"({ "objects": [ { "prefab": "w.prefab.json" } ] })"},
             {"w.prefab.json", R"({ "name": "W", "components": [ { "type": "Walker", "Goal": "/" } ] })"}},
            "main.scene.json: prefab: cannot use \"w.prefab.json\": w.prefab.json: /W: Walker: needs a "
            "Legs component on its own object"},
        NeedsCase{"ASceneOnlyKindInAPrefabThatIsCopiedInPlay",
                  {{"main.scene.json", R"({ "objects": [ { "name": "Pool", "components": [
                        { "type": "Copier", "Prefabs": ["visitor.prefab.json"] } ] } ] })"},
                   {"visitor.prefab.json", R"({ "name": "V", "children": [ { "name": "Body",
                        "components": [ { "type": "Citywide" } ] } ] })"}},
                  "main.scene.json: /Pool: Copier.Prefabs[0]: visitor.prefab.json holds a Citywide at /Body, "
                  "which works for the whole scene: every copy made in play would be one more"},
        NeedsCase{"ASceneOnlyKindInAVariantOfACopiedPrefab",
                  {{"main.scene.json", R"({ "objects": [ { "name": "Pool", "components": [
                        { "type": "Copier", "Prefabs": ["red.prefab.json"] } ] } ] })"},
                   {"red.prefab.json", R"({ "prefab": "base.prefab.json" })"},
                   {"base.prefab.json", R"({ "name": "V", "components": [ { "type": "Citywide" } ] })"}},
                  "main.scene.json: /Pool: Copier.Prefabs[0]: red.prefab.json holds a Citywide at /,"},
        NeedsCase{"APoolCopyingItsOwnPrefab",
                  {{"main.scene.json", R"({ "objects": [ { "prefab": "self.prefab.json" } ] })"},
                   {"self.prefab.json", R"({ "name": "S", "components": [
                        { "type": "Copier", "Prefabs": ["self.prefab.json"] } ] })"}},
                  "main.scene.json: prefab: cannot use \"self.prefab.json\": self.prefab.json: /S: "
                  "Copier.Prefabs[0]: cannot use \"self.prefab.json\": self.prefab.json: contains itself"},
        NeedsCase{
            "PoolsCopyingEachOthersPrefabs",
            {{"main.scene.json", R"({ "objects": [ { "name": "Pool", "components": [
                        { "type": "Copier", "Prefabs": ["a.prefab.json"] } ] } ] })"},
             {"a.prefab.json",
              R"({ "name": "A", "components": [ { "type": "Copier", "Prefabs": ["b.prefab.json"] } ] })"},
             {"b.prefab.json",
              R"({ "name": "B", "components": [ { "type": "Copier", "Prefabs": ["a.prefab.json"] } ] })"}},
            "main.scene.json: /Pool: Copier.Prefabs[0]: cannot use \"a.prefab.json\": a.prefab.json: /A: "
            "Copier.Prefabs[0]: cannot use \"b.prefab.json\": b.prefab.json: /B: Copier.Prefabs[0]: "
            "cannot use \"a.prefab.json\": a.prefab.json: contains itself"},
        NeedsCase{
            "MoreComponentsThanAnObjectMayCarry",
            {{"main.scene.json",
              SceneWithList("components", AssetDatabase::MaxComponentsPerObject + 1, LegsComponent)}},
            "main.scene.json: /A: components: has 65 elements, more than the 64 a content list may hold"},
        NeedsCase{"AHundredThousandComponentsOnOneObject",
                  {{"main.scene.json", SceneWithList("components", 100000, LegsComponent)}},
                  "main.scene.json: /A: components: has 100000 elements, more than the 64"},
        NeedsCase{
            "AnInstanceAddingPastTheComponentLimit",
            {{"main.scene.json",
              R"({ "objects": [ { "prefab": "p.prefab.json", "components": [ { "type": "Copier" } ] } ] })"},
             {"p.prefab.json", R"({ "name": "P", "components": [ )" +
                                   Repeated(AssetDatabase::MaxComponentsPerObject, LegsComponent) + " ] }"}},
            "main.scene.json: /P: components: the object would carry more than 64 components"},
        NeedsCase{
            "AListPastTheLimit",
            {{"main.scene.json",
              R"({ "objects": [ { "name": "A", "components": [ { "type": "Copier", "Weights": [)" +
                  Repeated(AssetDatabase::MaxListLength + 1, "1") + "] } ] } ] }"}},
            "main.scene.json: /A: Copier.Weights: has 1025 elements, more than the 1024 a content list may "
            "hold"},
        NeedsCase{
            "AListPastItsDeclaredLimit",
            {{"main.scene.json",
              R"({ "objects": [ { "name": "A", "components": [ { "type": "Copier", "Weights": [1, 2, 3, 4, 5] } ] } ] })"}},
            "main.scene.json: /A: Copier.Weights: has 5 elements; needs <= 4"},
        NeedsCase{"MoreChildrenThanAListMayHold",
                  {{"main.scene.json",
                    SceneWithList("children", AssetDatabase::MaxListLength + 1, R"({ "name": "C" })")}},
                  "main.scene.json: /A: children: has 1025 elements, more than the 1024"},
        NeedsCase{
            "MoreObjectsThanAFileMayBuild",
            {{"main.scene.json", SceneWithList("children", 1000, R"({ "prefab": "crowd.prefab.json" })")},
             {"crowd.prefab.json",
              R"({ "name": "Crowd", "children": [ )" + Repeated(20, R"({ "name": "P" })") + " ] }"}},
            "main.scene.json: builds more than 16384 objects (prefabs included), the most one content file "
            "may"}),
    [](const ::testing::TestParamInfo<NeedsCase>& p) { return std::string(p.param.Name); });

} // namespace
