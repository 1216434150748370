/*
 * Writes clip files as JSON into temporary content, loads them through the asset database and
 * checks either the resulting Clip or the error that stopped the load. One test goes on to load a
 * scene naming such clips and steps it to see them play. The last test needs no files and samples
 * a ClipCurve directly. Content has to be written before it is loaded, and the component and asset
 * types have to be registered before that, which the fixture's constructor takes care of.
 */
#include "platform/animation/clip.h"
#include "platform/animation/clip_animation.h"
#include "platform/animation/register.h"
#include "platform/assets/asset_database.h"
#include "support/scene_fixture.h"
#include "support/temp_content.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using namespace platform;
using ::testing::HasSubstr;

class ClipContentTest : public tidewood::test::SceneFixture
{
protected:
    // The registries are global while a fixture is built anew for every test, so these
    // registrations are repeated within one run and have to tolerate that.
    ClipContentTest()
    {
        RegisterAnimationComponents(ComponentRegistry::Global());
        RegisterAnimationAssets(AssetRegistry::Global());
    }

    tidewood::test::TempContent Content;
};

TEST_F(ClipContentTest, AClipFileLoadsWithItsCurvesAndEventsAndIsNamedAfterItsFile)
{
    // The second curve leaves out Interpolation and the file leaves out Name and Length, so
    // defaults and derived values are covered along with what is written.
    Content.Write("clips/scale_up.clip.json", R"({ "type": "Clip", "WrapMode": "Loop",
        "Curves": [
          { "Property": "localScale.x", "Interpolation": "Linear", "Curve": [[0, 1], [0.5, 1.5]] },
          { "Path": "Screen", "Component": "PPTransition", "Property": "cutoff", "Curve": [[0, 0], [0.75, 1]] } ],
        "Events": [ { "Time": 0.75, "Method": "DisableGameObject" } ] })");
    const Clip* clip = nullptr;
    const LoadStatus status = Content.Database().Load("clips/scale_up.clip.json", clip);
    // An assertion and not an expectation, because the clip pointer is dereferenced right after
    // and is still null if the load failed.
    ASSERT_TRUE(status.Ok()) << status.Message();

    // The whole ".clip.json" ending is dropped from the name, not just the last extension.
    EXPECT_EQ(clip->StateName(), "scale_up");
    EXPECT_EQ(clip->WrapMode, ClipWrapMode::Loop);
    EXPECT_EQ(clip->Duration(), 0.75f); // no Length: the last key or event
    ASSERT_EQ(clip->Curves.size(), 2u);
    EXPECT_EQ(clip->Curves[0].Interpolation, ClipInterpolation::Linear);
    EXPECT_EQ(clip->Curves[1].Path, "Screen");
    EXPECT_EQ(clip->Curves[1].Component, "PPTransition");
    ASSERT_EQ(clip->Events.size(), 1u);
    EXPECT_EQ(clip->Events[0].Method, "DisableGameObject");
}

TEST_F(ClipContentTest, ANameAndLengthInTheFileWinOverTheFileNameAndTheKeys)
{
    // The keys end at 1 s, so a duration of 2 can come from Length alone.
    Content.Write(
        "clips/a.clip.json",
        R"({ "type": "Clip", "Name": "appear", "Length": 2, "Curves": [ { "Property": "localPosition.y", "Curve": [[0, 0], [1, 1]] } ] })");
    const Clip* clip = nullptr;
    ASSERT_TRUE(Content.Database().Load("clips/a.clip.json", clip).Ok());
    EXPECT_EQ(clip->StateName(), "appear");
    EXPECT_EQ(clip->Duration(), 2.0f);
}

TEST_F(ClipContentTest, ABadClipStopsTheLoadNamingTheField)
{
    struct Case
    {
        const char* Body;
        const char* Field;
        const char* Message;
    };
    // Each body has a single fault, so the field and message reported can be tied to it. Elements
    // of lists are named by index, as in Curves[0].Property, which tells the writer of the file
    // where to look.
    const Case cases[] = {
        {R"("WrapMode": "Sometimes")", "WrapMode", "not one of"},
        {R"("Curves": [ { "Property": "localPosition.w", "Curve": [[0, 1]] } ])", "Curves[0].Property",
         "not a transform channel"},
        {R"("Curves": [ { "Property": "localScale.x", "Curve": [] } ])", "Curves[0].Curve", "no keys"},
        {R"("Curves": [ { "Curve": [[0, 1]] } ])", "Curves[0].Property", "names nothing"},
        {R"("Length": 1, "Events": [ { "Time": 2, "Method": "Chop" } ])", "Events[0].Time",
         "outside the clip"},
        {R"("Events": [ { "Time": 0 } ])", "Events[0].Method", "names no method"},
        {R"("Curves": [ { "Property": "localScale.x", "Curve": [[0, 1]], "Speed": 2 } ])", "Speed",
         "unknown field"},
    };
    for (const Case& c : cases)
    {
        // The body is spliced in after the type. The same path is rewritten for every case, so
        // each load has to read the new content and not reuse the previous result.
        Content.Write("clips/bad.clip.json", std::string(R"({ "type": "Clip", )") + c.Body + " }");
        const Clip* clip = nullptr;
        const LoadStatus status = Content.Database().Load("clips/bad.clip.json", clip);
        ASSERT_FALSE(status.Ok()) << c.Body;
        EXPECT_EQ(status.Error().File, "clips/bad.clip.json");
        // Matches part of the text, so the error may give a longer path to the field than the case
        // spells out.
        EXPECT_THAT(status.Error().Field, HasSubstr(c.Field)) << c.Body;
        EXPECT_THAT(status.Error().Message, HasSubstr(c.Message)) << c.Body;
    }
}

TEST_F(ClipContentTest, ASceneObjectPlaysTheClipsItsFileNames)
{
    Content.Write("clips/bob.clip.json", R"({ "type": "Clip", "WrapMode": "Loop", "Curves": [
        { "Property": "localPosition.y", "Interpolation": "Linear", "Curve": [[0, 0], [1, 2]] } ] })");
    Content.Write(
        "clips/still.clip.json",
        R"({ "type": "Clip", "Curves": [ { "Property": "localPosition.y", "Curve": [[0, 5]] } ] })");
    // The scene refers to clips by file path, while the states are then looked up by clip name,
    // "bob" and "still". DefaultClip starts without any call to Play.
    Content.Write("main.scene.json", R"({ "objects": [ { "name": "Buoy", "components": [
        { "type": "ClipAnimation", "Clips": ["clips/bob.clip.json", "clips/still.clip.json"],
          "DefaultClip": "clips/bob.clip.json" } ] } ] })");
    const LoadStatus status = Content.LoadScene(GetScene());
    ASSERT_TRUE(status.Ok()) << status.Message();

    Step(2, 0.25f);
    GameObject* buoy = GetScene().Find("/Buoy");
    auto* animation = buoy->GetComponent<ClipAnimation>();
    EXPECT_TRUE(animation->IsPlaying("bob"));
    EXPECT_TRUE(animation->HasState("still"));
    // Two steps make 0.5 s, and the curve climbs from 0 to 2 in 1 s, so the height is 1. The
    // "still" clip would have put it at 5, so it is loaded but not applied.
    EXPECT_FLOAT_EQ(buoy->GetTransform().LocalPosition().y, 1.0f);
}

TEST(ClipCurveTest, EachInterpolationLandsOnTheKeysAndDiffersOnlyBetweenThem)
{
    struct Case
    {
        ClipInterpolation Mode;
        float At;
        float Expected;
    };
    // Linear climbs 4 per second, so 0.25 gives 1, and 1.5 is halfway back down at 2. Times before
    // the first key or after the last take that key's value. Constant holds the earlier key until
    // the next is reached: 0 at 0.75, then 4 from exactly 1.0 onwards.
    const Case cases[] = {
        {ClipInterpolation::Linear, 0.0f, 0.0f},    {ClipInterpolation::Linear, 0.25f, 1.0f},
        {ClipInterpolation::Linear, 1.0f, 4.0f},    {ClipInterpolation::Linear, 1.5f, 2.0f},
        {ClipInterpolation::Linear, 3.0f, 0.0f},    {ClipInterpolation::Linear, -1.0f, 0.0f},
        {ClipInterpolation::Constant, 0.75f, 0.0f}, {ClipInterpolation::Constant, 1.0f, 4.0f},
        {ClipInterpolation::Constant, 1.5f, 4.0f},  {ClipInterpolation::Smooth, 1.0f, 4.0f},
        {ClipInterpolation::Smooth, 0.5f, 2.0f},    // flat tangents: the midpoint of a Hermite is the mean
        {ClipInterpolation::Smooth, 0.25f, 0.625f}, // 4 * (3t^2 - 2t^3) at t = 1/4
    };
    for (const Case& c : cases)
    {
        ClipCurve curve;
        curve.Interpolation = c.Mode;
        // Keys are given by time and value alone, so their tangents keep the defaults, which the
        // Smooth cases rely on being flat. At t = 1/4 that gives 4 * (0.1875 - 0.03125) = 0.625.
        curve.Curve.Keys = {{0.0f, 0.0f}, {1.0f, 4.0f}, {2.0f, 0.0f}};
        EXPECT_FLOAT_EQ(curve.Sample(c.At), c.Expected)
            << "mode " << static_cast<int>(c.Mode) << " at " << c.At;
    }
}

} // namespace
