/*
 * Plays clips built in code through ClipAnimation and checks the transforms, component fields and
 * event calls that result. A test hands over pointers to local clips, starts one with Play or
 * CrossFade, and then steps the scene, which is when time advances, poses are written and events
 * fire. Dial and EventRecorder stand at the receiving end: curves find Dial's fields, and events
 * find EventRecorder's operations, by the names declared in Reflect. Steps are quarter seconds,
 * which floats hold exactly, so many times can be compared for equality.
 */
#include "platform/animation/clip_animation.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/math/conventions.h"
#include "support/dumped_state.h"
#include "support/scene_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace platform;

/// Takes the methods named in `Known` and records each call with the frame it came in.
class EventRecorder final : public Component
{
public:
    TIDEWOOD_COMPONENT(EventRecorder)

    std::vector<std::string> Known{"Begin", "Mid", "End"};
    // Kept in call order, which the event test uses to check what comes first within a frame.
    std::vector<std::pair<std::string, std::int64_t>> Calls;

    // Offers one operation for each name in Known, so an event whose method is not listed finds
    // nothing here. The lambda copies the name, since it may be called after the loop has ended.
    void Reflect(FieldVisitor& v) override
    {
        for (const std::string& method : Known)
            Operation(v, method, [this, method] { Calls.emplace_back(method, Time::FrameCount()); });
    }
    int Count(std::string_view method) const
    {
        return static_cast<int>(
            std::count_if(Calls.begin(), Calls.end(), [&](auto& c) { return c.first == method; }));
    }
};

/// A component with designer fields for clips to drive.
class Dial final : public Component
{
public:
    TIDEWOOD_COMPONENT(Dial)

    float Cutoff = 0.0f;
    // An integer on purpose: clips drive floats, and a curve aimed at this field has to be
    // refused.
    std::int32_t Notches = 0;
    glm::vec4 Tint{1.0f};

    // The strings given here are the names a curve's Property has to match. A vector's parts are
    // reached with a suffix, as in Tint.a.
    void Reflect(FieldVisitor& v) override
    {
        Field(v, "Cutoff", Cutoff);
        Field(v, "Notches", Notches);
        Field(v, "Tint", Tint);
    }
};

// Each key is a time and a value. Linear interpolation is set so that expected values can be
// worked out by hand. Without a path the curve drives the object holding the ClipAnimation, and
// without a component it drives that object's Transform.
ClipCurve Curve(std::string property, std::vector<Keyframe> keys, std::string path = "",
                std::string component = "")
{
    ClipCurve c;
    c.Path = std::move(path);
    c.Component = std::move(component);
    c.Property = std::move(property);
    c.Interpolation = ClipInterpolation::Linear;
    c.Curve.Keys = std::move(keys);
    return c;
}

// The length is passed in and not taken from the keys, so a clip with no curves can still have a
// duration.
Clip MakeClip(std::string name, ClipWrapMode wrap, float length, std::vector<ClipCurve> curves,
              std::vector<ClipEvent> events = {})
{
    Clip clip;
    clip.Name = std::move(name);
    clip.WrapMode = wrap;
    clip.Length = length;
    clip.Curves = std::move(curves);
    clip.Events = std::move(events);
    return clip;
}

class ClipAnimationTest : public tidewood::test::SceneFixture
{
protected:
    /// An object whose ClipAnimation holds `clips`, none playing yet.
    ClipAnimation& Animated(GameObject& go, std::vector<const Clip*> clips)
    {
        // The component receives pointers, so the caller's clips have to stay alive for as long as
        // the scene is stepped.
        auto& a = go.AddComponent<ClipAnimation>();
        a.Clips = std::move(clips);
        return a;
    }
    float Y(GameObject& go) { return go.GetTransform().LocalPosition().y; }
};

TEST_F(ClipAnimationTest, ACurveIsSampledAtTheStateTimeOfEachFrame)
{
    // Up to 2 at 1 s, back to 0 at 2 s.
    const Clip rise =
        MakeClip("rise", ClipWrapMode::Once, 2.0f, {Curve("localPosition.y", {{0, 0}, {1, 2}, {2, 0}})});
    GameObject& go = Make("Lift");
    ClipAnimation& a = Animated(go, {&rise});
    ASSERT_TRUE(a.Play("rise"));

    // Play does not use up a frame: the first step already samples 0.25 s, where a slope of 2 per
    // second gives 0.5. The fourth lands on the peak at 1 s and the last two come down the other
    // side.
    const float expected[] = {0.5f, 1.0f, 1.5f, 2.0f, 1.5f, 1.0f};
    for (float y : expected)
    {
        Step(1, 0.25f);
        EXPECT_FLOAT_EQ(Y(go), y) << "at " << a.StateTime("rise");
    }
    EXPECT_EQ(a.StateTime("rise"), 1.5f);
    EXPECT_EQ(a.ClipLength("rise"), 2.0f);
}

TEST_F(ClipAnimationTest, TransformChannelsOfADescendantAreWrittenTogether)
{
    const Clip pose = MakeClip("pose", ClipWrapMode::ClampForever, 1.0f,
                               {Curve("localEulerAngles.y", {{0, 0}, {1, 360}}, "Model/Arm"),
                                Curve("localEulerAngles.x", {{0, 0}, {1, 120}}, "Model/Arm"),
                                Curve("localScale.z", {{0, 1}, {1, 3}}, "Model/Arm"),
                                Curve("localPosition.x", {{0, 0}, {1, -4}}, "Model/Arm")});
    GameObject& root = Make("Root");
    GameObject& model = Make("Model", &root);
    GameObject& arm = Make("Arm", &model);
    arm.GetTransform().SetLocalPosition({0.0f, 7.0f, 0.0f});
    ClipAnimation& a = Animated(root, {&pose});
    a.Play("pose");

    // Half a second is the middle of every curve: yaw 180, pitch 60, scale 1 to 3 gives 2, and x
    // from 0 to -4 gives -2.
    Step(2, 0.25f);
    const Transform& t = arm.GetTransform();
    EXPECT_FLOAT_EQ(t.LocalPosition().x, -2.0f);
    EXPECT_FLOAT_EQ(t.LocalPosition().y, 7.0f); // channels no curve drives are left alone
    EXPECT_FLOAT_EQ(t.LocalScale().z, 2.0f);
    // Yaw 180 and pitch 60 applied in one go, as authored (not re-read between the two channels).
    const glm::quat expected = EulerToQuat({60.0f, 180.0f, 0.0f});
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(t.LocalRotation(), expected)), 1.0f, 1e-5f);
}

TEST_F(ClipAnimationTest, EachWrapModeTreatsTheEndOfTheClipItsOwnWay)
{
    struct Case
    {
        ClipWrapMode Mode;
        float ExpectedY; ///< after 2.25 s of a 2 s clip rising linearly from 0 to 2
        bool StillPlaying;
        float ExpectedTime;
    };
    // A looping state's time is not wrapped: it reads 2.25 while the pose is taken from 0.25. A
    // Once state reads 0 because finishing rewinds it, yet the object keeps the end pose.
    const Case cases[] = {
        {ClipWrapMode::Once, 2.0f, false, 0.0f},         // holds the end pose, stops, rewinds
        {ClipWrapMode::Loop, 0.25f, true, 2.25f},        // started again at the end
        {ClipWrapMode::ClampForever, 2.0f, true, 2.25f}, // holds the end pose, keeps playing
    };
    for (const Case& c : cases)
    {
        ResetScene();
        const Clip clip = MakeClip("c", c.Mode, 2.0f, {Curve("localPosition.y", {{0, 0}, {2, 2}})});
        GameObject& go = Make("Thing");
        ClipAnimation& a = Animated(go, {&clip});
        a.Play("c");
        Step(9, 0.25f);
        EXPECT_FLOAT_EQ(Y(go), c.ExpectedY) << static_cast<int>(c.Mode);
        EXPECT_EQ(a.IsPlaying("c"), c.StillPlaying) << static_cast<int>(c.Mode);
        EXPECT_EQ(a.StateTime("c"), c.ExpectedTime) << static_cast<int>(c.Mode);
    }
}

TEST_F(ClipAnimationTest, AOnceClipEndsOnTheFrameItsTimeReachesTheLength)
{
    const Clip clip =
        MakeClip("pop", ClipWrapMode::Once, 0.75f, {Curve("localScale.x", {{0, 1}, {0.75f, 2}})});
    GameObject& go = Make("Pop");
    ClipAnimation& a = Animated(go, {&clip});
    a.Play("pop");
    // Two steps reach 0.5 s of 0.75. The third makes the time equal to the length, which already
    // counts as the end, and the last key's value is still written.
    Step(2, 0.25f);
    EXPECT_TRUE(a.IsPlaying("pop"));
    Step(1, 0.25f);
    EXPECT_FALSE(a.IsPlaying("pop"));
    EXPECT_FLOAT_EQ(go.GetTransform().LocalScale().x, 2.0f);
    // Played again, it starts from the beginning.
    a.Play("pop");
    Step(1, 0.25f);
    EXPECT_EQ(a.StateTime("pop"), 0.25f);
}

TEST_F(ClipAnimationTest, ACrossFadeMovesTheWeightsLinearlyAndStopsTheOldState)
{
    // Both curves are flat, at 0 and at 8, so the height shows the blend directly: it is 8 times
    // the weight of "high" wherever the two clips are in their loops.
    const Clip low = MakeClip("low", ClipWrapMode::Loop, 1.0f, {Curve("localPosition.y", {{0, 0}, {1, 0}})});
    const Clip high =
        MakeClip("high", ClipWrapMode::Loop, 1.0f, {Curve("localPosition.y", {{0, 8}, {1, 8}})});
    GameObject& go = Make("Walker");
    ClipAnimation& a = Animated(go, {&low, &high});
    a.Play("low");
    Step(1, 0.25f);

    ASSERT_TRUE(a.CrossFade("high", 1.0f));
    // A state that is fading out no longer counts as playing, although it still contributes to the
    // pose until its weight reaches zero.
    EXPECT_FALSE(a.IsPlaying("low")); // on its way out
    EXPECT_TRUE(a.IsPlaying("high"));
    const float expectedHigh[] = {0.25f, 0.5f, 0.75f, 1.0f};
    // A fade of 1 s moves the weight by 0.25 per step, and the two weights sum to 1 throughout.
    for (float w : expectedHigh)
    {
        Step(1, 0.25f);
        EXPECT_FLOAT_EQ(a.StateWeight("high"), w);
        EXPECT_FLOAT_EQ(a.StateWeight("low"), 1.0f - w);
        EXPECT_FLOAT_EQ(Y(go), 8.0f * w);
    }
    // One more frame after the weight reaches zero, by which time the old state has to be rewound.
    Step(1, 0.25f);
    EXPECT_EQ(a.StateTime("low"), 0.0f); // stopped and rewound
    EXPECT_FLOAT_EQ(Y(go), 8.0f);
}

TEST_F(ClipAnimationTest, TheDumpListsTheStatesPlayingOneFadingOutIncluded)
{
    const Clip low = MakeClip("low", ClipWrapMode::Loop, 1.0f, {Curve("localPosition.y", {{0, 0}, {1, 0}})});
    const Clip high =
        MakeClip("high", ClipWrapMode::Loop, 1.0f, {Curve("localPosition.y", {{0, 8}, {1, 8}})});
    GameObject& go = Make("Walker");
    ClipAnimation& a = Animated(go, {&low, &high});
    EXPECT_EQ(tidewood::test::DumpedState(GetScene(), "/Walker", "ClipAnimation")["Playing"],
              nlohmann::json::array());
    a.Play("low");
    Step(1, 0.25f);
    ASSERT_TRUE(a.CrossFade("high", 0.5f));
    Step(1, 0.25f);
    // Halfway through the 0.5 s fade. The dump still lists "low" here, unlike IsPlaying, which is
    // false for it from the moment CrossFade is called.
    EXPECT_EQ(tidewood::test::DumpedState(GetScene(), "/Walker", "ClipAnimation")["Playing"],
              nlohmann::json::array({"low", "high"}));
    Step(2, 0.25f);
    EXPECT_EQ(tidewood::test::DumpedState(GetScene(), "/Walker", "ClipAnimation")["Playing"],
              nlohmann::json::array({"high"}));
}

TEST_F(ClipAnimationTest, WeightsBelowOneMixWithTheValueFromBeforeTheClip)
{
    const Clip ground =
        MakeClip("ground", ClipWrapMode::Loop, 1.0f, {Curve("localPosition.y", {{0, 0}, {1, 0}})});
    GameObject& go = Make("Kite");
    go.GetTransform().SetLocalPosition({0.0f, 4.0f, 0.0f});
    ClipAnimation& a = Animated(go, {&ground});
    // With nothing else playing, the clip fades in against the object's own height of 4. After one
    // step the weight is 0.5, giving 0 * 0.5 + 4 * 0.5 = 2, and after two the clip has full
    // control.
    a.CrossFade("ground", 0.5f);
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(Y(go), 2.0f);
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(Y(go), 0.0f);
}

TEST_F(ClipAnimationTest, EventsFireOncePerPassOnTheFrameThatReachesThem)
{
    // Events sit on both ends of the clip as well as inside it, because the two ends are where a
    // loop could drop or double one.
    const std::vector<ClipEvent> events{{0.0f, "Begin"}, {0.5f, "Mid"}, {1.0f, "End"}};
    const Clip once = MakeClip("once", ClipWrapMode::Once, 1.0f, {}, events);
    const Clip loop = MakeClip("loop", ClipWrapMode::Loop, 1.0f, {}, events);

    GameObject& a = Make("A");
    auto& recA = a.AddComponent<EventRecorder>();
    Animated(a, {&once}).Play("once");
    GameObject& b = Make("B");
    auto& recB = b.AddComponent<EventRecorder>();
    Animated(b, {&loop}).Play("loop");

    Step(12, 0.25f); // three seconds: three passes of the loop
    using Calls = std::vector<std::pair<std::string, std::int64_t>>;
    // The event at time 0 fires on the first step and not during Play. With quarter-second steps,
    // 0.5 s is frame 2 and 1 s is frame 4.
    EXPECT_EQ(recA.Calls, (Calls{{"Begin", 1}, {"Mid", 2}, {"End", 4}}));
    EXPECT_EQ(recB.Count("Mid"), 3);
    EXPECT_EQ(recB.Count("End"), 3);
    // A pass's start coincides with the previous pass's end; each pass has its own.
    EXPECT_EQ(recB.Count("Begin"), 4);
    // Calls 0 and 1 are the first pass's Begin and Mid. On frame 4 the old pass's End has to come
    // before the new pass's Begin.
    EXPECT_EQ(recB.Calls[2], (std::pair<std::string, std::int64_t>{"End", 4}));
    EXPECT_EQ(recB.Calls[3], (std::pair<std::string, std::int64_t>{"Begin", 4}));
}

TEST_F(ClipAnimationTest, AnEventNoComponentTakesIsReportedOnce)
{
    const Clip clip = MakeClip("chop", ClipWrapMode::Loop, 0.5f, {}, {{0.25f, "WoodcutterEmit"}});
    GameObject& go = Make("Woodcutter");
    // The object does have a component with operations, but none called WoodcutterEmit, so the
    // search has to go by name.
    go.AddComponent<EventRecorder>();
    Animated(go, {&clip}).Play("chop");
    // Two seconds are four passes of the 0.5 s loop. The event comes due in each, yet one warning
    // is allowed.
    Step(8, 0.25f);
    EXPECT_EQ(Logs.Count(LogType::Warning,
                         "ClipAnimation on /Woodcutter: event \"WoodcutterEmit\" of clip \"chop\" "
                         "found no component with that operation"),
              1);
}

TEST_F(ClipAnimationTest, AStateBeingFadedOutFiresNoEvents)
{
    const Clip chop = MakeClip("chop", ClipWrapMode::Loop, 1.0f, {}, {{0.5f, "Mid"}});
    const Clip rest = MakeClip("rest", ClipWrapMode::Loop, 1.0f, {});
    GameObject& go = Make("Woodcutter");
    auto& rec = go.AddComponent<EventRecorder>();
    ClipAnimation& a = Animated(go, {&chop, &rest});
    a.Play("chop");
    // Stops at 0.25 s, short of the event, so that the state is already fading out when it gets to
    // 0.5 s.
    Step(1, 0.25f);
    a.CrossFade("rest", 0.5f);
    Step(2, 0.25f); // chop passes 0.5 while fading out
    EXPECT_EQ(rec.Count("Mid"), 0);
}

TEST_F(ClipAnimationTest, FloatFieldsOfComponentsAreDrivenThroughTheirDeclarations)
{
    // Three kinds of target on one component: a plain float, one part of a vector, and an integer.
    const Clip fade = MakeClip("fade", ClipWrapMode::Once, 1.0f,
                               {Curve("Cutoff", {{0, 0}, {1, 1}}, "Screen", "Dial"),
                                Curve("Tint.a", {{0, 1}, {1, 0}}, "Screen", "Dial"),
                                Curve("Notches", {{0, 0}, {1, 9}}, "Screen", "Dial")});
    GameObject& root = Make("Transition");
    GameObject& screen = Make("Screen", &root);
    auto& dial = screen.AddComponent<Dial>();
    Animated(root, {&fade}).Play("fade");

    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(dial.Cutoff, 0.25f);
    EXPECT_FLOAT_EQ(dial.Tint.a, 0.75f);
    // Driving the alpha has to leave the other colour parts as they were.
    EXPECT_FLOAT_EQ(dial.Tint.r, 1.0f);
    // The refusal concerns this curve alone: the other two curves of the same clip are applied in
    // the same frame.
    EXPECT_EQ(dial.Notches, 0); // not a float: refused, and said so
    EXPECT_TRUE(Logs.Contains("has no Dial float field \"Notches\""));
}

TEST_F(ClipAnimationTest, PlayKeepsATimeSetWhileStoppedSoALoopCanStartAnywhere)
{
    const Clip idle =
        MakeClip("idle", ClipWrapMode::Loop, 2.0f, {Curve("localPosition.y", {{0, 0}, {2, 2}})});
    GameObject& go = Make("Visitor");
    ClipAnimation& a = Animated(go, {&idle});
    // Has to come before Play and after any Stop, since Stop rewinds to 0. Play then carries on
    // from 1.5, and one step gives 1.75.
    a.SetStateTime("idle", 1.5f);
    a.Play("idle");
    Step(1, 0.25f);
    EXPECT_EQ(a.StateTime("idle"), 1.75f);
    EXPECT_FLOAT_EQ(Y(go), 1.75f);
    a.Stop();
    EXPECT_EQ(a.StateTime("idle"), 0.0f);
    EXPECT_FALSE(a.IsPlaying());
}

TEST_F(ClipAnimationTest, TheDefaultClipPlaysWhenTheComponentIsEnabled)
{
    const Clip spin =
        MakeClip("spin", ClipWrapMode::Loop, 1.0f, {Curve("localEulerAngles.y", {{0, 0}, {1, 360}})});
    GameObject& go = Make("Fan");
    // The object is inactive while the fields are filled in, so the component is enabled after
    // DefaultClip is set. Automatic play happens at that moment.
    go.SetActive(false);
    auto& a = go.AddComponent<ClipAnimation>();
    a.DefaultClip = &spin; // a state even though Clips is empty
    EXPECT_FALSE(a.IsPlaying());
    go.SetActive(true);
    EXPECT_TRUE(a.IsPlaying("spin"));

    GameObject& other = Make("StillFan");
    other.SetActive(false);
    auto& b = other.AddComponent<ClipAnimation>();
    b.DefaultClip = &spin;
    b.PlayAutomatically = false;
    other.SetActive(true);
    EXPECT_FALSE(b.IsPlaying());
    // Play without a name falls back to the default clip. Turning off PlayAutomatically stops the
    // automatic start and nothing else.
    EXPECT_TRUE(b.Play());
}

TEST_F(ClipAnimationTest, AnUnknownClipNameIsReportedOnceAndChangesNothing)
{
    const Clip idle = MakeClip("idle", ClipWrapMode::Loop, 1.0f, {});
    GameObject& go = Make("Visitor");
    ClipAnimation& a = Animated(go, {&idle});
    a.Play("idle");
    // Three calls in a row ask for the unknown name, and the log may mention it once. Each call
    // fails mildly, with false or a length of 0, and the clip already playing goes on.
    EXPECT_FALSE(a.Play("walk"));
    EXPECT_FALSE(a.CrossFade("walk"));
    EXPECT_EQ(a.ClipLength("walk"), 0.0f);
    EXPECT_TRUE(a.IsPlaying("idle"));
    EXPECT_EQ(Logs.Count(LogType::Warning, "ClipAnimation on /Visitor: no clip named \"walk\""), 1);
}

TEST_F(ClipAnimationTest, ADisabledAnimationHoldsItsStateUntilEnabledAgain)
{
    const Clip rise =
        MakeClip("rise", ClipWrapMode::Loop, 4.0f, {Curve("localPosition.y", {{0, 0}, {4, 4}})});
    GameObject& go = Make("Lift");
    ClipAnimation& a = Animated(go, {&rise});
    a.Play("rise");
    Step(1, 0.25f);
    a.SetEnabled(false);
    // A full second goes by while disabled and adds nothing to the state's time.
    Step(4, 0.25f);
    EXPECT_EQ(a.StateTime("rise"), 0.25f);
    a.SetEnabled(true);
    Step(1, 0.25f);
    // The curve rises 1 per second, so the height equals the state time: 0.25 from before plus
    // 0.25 now. Had the disabled second counted, it would be 1.5.
    EXPECT_FLOAT_EQ(Y(go), 0.5f);
}

} // namespace
