// Play state is declared beside the scene fields but kept apart from them: the dump shows it under
// "state", and neither a content file, a prefab override nor a clip can set it.

#include "platform/animation/float_field_finder.h"
#include "platform/assets/asset_database.h"
#include "support/scene_fixture.h"
#include "support/temp_content.h"

#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace
{
using namespace platform;

/// Counts up by its scene field; what it has counted is play state.
class Tally final : public Component
{
public:
    TIDEWOOD_COMPONENT(Tally)

    std::int32_t Increment = 1; ///< added by each Add

    // Three members move together on each call: with Increment 3, two calls leave _total at 6,
    // _progress at 0.6 and _history at {3, 6}.
    void Add()
    {
        // The total has to move first, because the two lines below both read the new value.
        _total += Increment;
        _progress = static_cast<float>(_total) / 10.0f;
        _history.push_back(_total);
    }
    std::int32_t Total() const { return _total; }

    // One declaration serves the dump, the clip's field finder and the scribbler, so the choice
    // between Field and State here decides what each of them may see or write. The order of the
    // calls is also the order in which a visitor meets the names, and the scribbler's test
    // compares that order exactly.
    void Reflect(FieldVisitor& v) override
    {
        Field(v, "Increment", Increment);
        State(v, "Total", _total);
        State(v, "Progress", _progress);
        State(v, "History", _history);
        // The length is worked out on every call and has no member behind it, so a visitor that
        // writes to it changes only a temporary.
        State(v, "HistoryLength", static_cast<std::uint32_t>(_history.size()));
    }

private:
    std::int32_t _total = 0;
    float _progress = 0.0f;
    std::vector<std::int32_t> _history;
};

/// Opts in to play state, as an inspector would, and tries to overwrite every integer it is shown.
class Scribbler final : public FieldVisitor
{
public:
    // Names in the order visited, play state included, because StateField passes those fields back
    // into this same visitor.
    std::vector<std::string> Seen;

    void Value(std::string_view name, bool&) override { Saw(name); }
    // The write goes to whatever the reference is bound to: the member itself for a scene field,
    // but only a copy for play state. The test tells the two apart by looking for 99 afterwards.
    void Value(std::string_view name, std::int32_t& v) override
    {
        Saw(name);
        v = 99;
    }
    void Value(std::string_view name, std::uint8_t&) override { Saw(name); }
    void Value(std::string_view name, std::uint16_t&) override { Saw(name); }
    void Value(std::string_view name, std::uint32_t& v) override
    {
        Saw(name);
        v = 99;
    }
    void Value(std::string_view name, float& v) override
    {
        Saw(name);
        v = 99.0f;
    }
    void Value(std::string_view name, std::string&) override { Saw(name); }
    void Value(std::string_view name, glm::vec2&) override { Saw(name); }
    void Value(std::string_view name, glm::vec3&) override { Saw(name); }
    void Value(std::string_view name, glm::vec4&) override { Saw(name); }
    void Value(std::string_view name, glm::quat&) override { Saw(name); }
    void Value(std::string_view name, AnimationCurve&) override { Saw(name); }
    void Enum(std::string_view name, std::int32_t&, std::span<const EnumEntry>) override { Saw(name); }
    void ObjectRef(std::string_view name, const ObjectRefSlot&) override { Saw(name); }
    void AssetRef(std::string_view name, const AssetRefSlot&) override { Saw(name); }
    // Emptying the array is the strongest change a visitor can try here. The elements are not
    // visited, so a history of any length adds just the one name to Seen.
    void Array(std::string_view name, const ArraySlot& slot) override
    {
        Saw(name);
        slot.Resize(0);
    }
    // The body is not run, so names inside a struct would not reach Seen.
    void Struct(std::string_view name, const std::function<void(FieldVisitor&)>&) override { Saw(name); }
    // Running the body is what opts in: it calls back into Value or Array with the field's name.
    // Nothing is recorded here, since that would list each play state field twice.
    void StateField(std::string_view, const std::function<void(FieldVisitor&)>& body) override
    {
        body(*this);
    }

private:
    void Saw(std::string_view name) { Seen.emplace_back(name); }
};

// Shared by the plain tests and the parameterized ones below. A test first writes its files with
// Write and then calls Load, which reads them into the fixture's scene.
class PlayStateTest : public tidewood::test::SceneFixture
{
protected:
    // The content names the component by the text "Tally", so the type has to be registered before
    // any scene is loaded. The constructor runs once per test, so the same type is added again
    // each time.
    PlayStateTest() { ComponentRegistry::Global().Add<Tally>(); }

    void Write(const std::string& path, const std::string& text) { _content.Write(path, text); }
    LoadStatus Load() { return _content.LoadScene(GetScene()); }

    tidewood::test::TempContent _content;
};

TEST_F(PlayStateTest, TheDumpWritesPlayStateUnderItsOwnKeyBesideTheSceneFields)
{
    Write("main.scene.json",
          R"({ "objects": [ { "name": "A", "components": [ { "type": "Tally", "Increment": 3 } ] } ] })");
    // An assertion rather than an expectation: after a failed load there may be no object to find,
    // and the next line dereferences the result.
    ASSERT_TRUE(Load().Ok());
    auto* tally = GetScene().Find("/A")->GetComponent<Tally>();
    tally->Add();
    tally->Add();

    const nlohmann::json dump = nlohmann::json::parse(DumpToString(GetScene()));
    const nlohmann::json& c = dump["objects"][0]["components"][0];
    EXPECT_EQ(c["Increment"], 3);
    EXPECT_FALSE(c.contains("Total")) << c.dump();
    // This has to stop the test on failure, because the lines below index into "state" on a const
    // json value, where a missing key is undefined behaviour.
    ASSERT_TRUE(c.contains("state")) << c.dump();
    EXPECT_EQ(c["state"]["Total"], 6);
    // A float cannot hold 0.6 exactly, so the value is compared within a tolerance.
    EXPECT_NEAR(c["state"]["Progress"].get<double>(), 0.6, 1e-6);
    EXPECT_EQ(c["state"]["History"], nlohmann::json::array({3, 6}));
    EXPECT_EQ(c["state"]["HistoryLength"], 2);
}

TEST_F(PlayStateTest, AVisitorThatAsksForPlayStateSeesItButCannotChangeIt)
{
    Tally& tally = Make("A").AddComponent<Tally>();
    tally.Add();
    Scribbler scribbler;
    tally.Reflect(scribbler);
    EXPECT_EQ(scribbler.Seen,
              (std::vector<std::string>{"Increment", "Total", "Progress", "History", "HistoryLength"}));
    EXPECT_EQ(tally.Increment, 99) << "scene fields stay editable";
    // One Add with the default Increment of 1 gives 1; a write that got through to _total would
    // show 99.
    EXPECT_EQ(tally.Total(), 1);
    // The scribbler emptied only a copy of the history.
    const nlohmann::json dump = nlohmann::json::parse(DumpToString(GetScene()));
    EXPECT_EQ(dump["objects"][0]["components"][0]["state"]["History"], nlohmann::json::array({1}));
}

TEST_F(PlayStateTest, AClipCannotDriveAPlayStateFloat)
{
    Tally& tally = Make("A").AddComponent<Tally>();
    // Progress matches in both name and type, so being play state is the only thing that can keep
    // it from the finder.
    FloatFieldFinder finder("Progress");
    tally.Reflect(finder);
    EXPECT_EQ(finder.Found(), nullptr);
    // The finder does not report a field of the wrong type either: to a clip, the name is simply
    // not there.
    EXPECT_FALSE(finder.NameMatchedOtherType());
}

struct StateInContent
{
    const char* Name;
    // Maps a path to the text written there; a case with a prefab needs two entries.
    std::map<std::string, std::string> Files;
    std::string Expected; ///< the message's file, object, field and reason
};

// Takes the registered Tally and the temporary content from PlayStateTest and adds one
// StateInContent per run.
class PlayStateInContentTest : public PlayStateTest, public ::testing::WithParamInterface<StateInContent>
{
};

TEST_P(PlayStateInContentTest, StopsTheLoadNamingTheFieldAsPlayState)
{
    // Every file is written before the load, because the scene may refer to a prefab among them.
    for (const auto& [path, text] : GetParam().Files)
        Write(path, text);
    const LoadStatus status = Load();
    ASSERT_FALSE(status.Ok());
    // Only the start of the message is compared, so a case may leave out the tail of the reason. A
    // message shorter than the expected text is a plain mismatch, since substr stops at the end of
    // the string.
    EXPECT_EQ(status.Message().substr(0, GetParam().Expected.size()), GetParam().Expected)
        << status.Message();
}

// The cases cover a field set directly in a scene, a whole "state" object as found in a dump, a
// prefab's own component and an instance's override of one. HistoryLength is refused like the
// others although no member stores it. The last argument turns each Name into part of the test's
// name, so names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    EveryWayIn, PlayStateInContentTest,
    ::testing::Values(
        StateInContent{
            "AStateFieldInAScene",
            {{"main.scene.json",
              R"({ "objects": [ { "name": "A", "components": [ { "type": "Tally", "Total": 500 } ] } ] })"}},
            "main.scene.json: /A: Tally.Total: is play state, which the game keeps; content cannot set it"},
        StateInContent{
            "ADumpsStateKeyPastedIntoAScene",
            {{"main.scene.json", R"({ "objects": [ { "name": "A", "components": [
                           { "type": "Tally", "Increment": 2, "state": { "Total": 4 } } ] } ] })"}},
            "main.scene.json: /A: Tally.state: is play state as the dump writes it; content cannot set it"},
        StateInContent{
            "AStateFieldInAPrefab",
            {{"main.scene.json", R"({ "objects": [ { "prefab": "p.json" } ] })"},
             {"p.json", R"({ "name": "P", "components": [ { "type": "Tally", "HistoryLength": 1 } ] })"}},
            "main.scene.json: prefab: cannot use \"p.json\": p.json: /P: Tally.HistoryLength: is play state"},
        StateInContent{"AStateFieldInAPrefabInstancesOverride",
                       {{"main.scene.json", R"({ "objects": [ { "prefab": "p.json", "name": "Q",
                           "components": [ { "type": "Tally", "Progress": 1 } ] } ] })"},
                        {"p.json", R"({ "name": "P", "components": [ { "type": "Tally" } ] })"}},
                       "main.scene.json: /Q: Tally.Progress: is play state"}),
    [](const ::testing::TestParamInfo<StateInContent>& p) { return std::string(p.param.Name); });

} // namespace
