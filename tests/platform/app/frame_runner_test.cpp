// The one frame function, headless: what the loop hands it is what the frame's components see, and
// what the record file keeps.

#include "platform/app/frame_runner.h"
#include "platform/core/scene.h"
#include "support/scene_fixture.h"
#include "support/temp_content.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{

/// Notes the pointer and the screen size each Update sees.
class PointerProbe final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(PointerProbe)

    struct Seen
    {
        std::int64_t Frame;
        bool Held;
        glm::vec2 Position;
        glm::vec2 ScreenSize;
        float Dt;
    };
    std::vector<Seen> Frames;

    void Update() override
    {
        const platform::InputState& p = platform::Input::Pointer();
        // Values are copied because the pointer state and the time are shared and change with the
        // next frame. A kept reference would show the latest frame in every entry.
        Frames.push_back(
            {platform::Time::FrameCount(), p.Held, p.Position, p.ScreenSize, platform::Time::DeltaTime()});
    }
};

class FrameRunnerTest : public tidewood::test::SceneFixture
{
protected:
    // Leaving out `screen` gives a zero size, which stands for no size given.
    static platform::FrameInput Input(float dt, bool down, glm::vec2 position, glm::vec2 screen = {})
    {
        platform::FrameInput input;
        input.Dt = dt;
        input.Pointer.Down = down;
        input.Pointer.Position = position;
        input.ScreenSize = screen;
        return input;
    }

    // As a fixture member the folder outlives the test's locals, so it is still there while the
    // recorder and the stream use it.
    tidewood::test::TempContent Dir;
};

TEST_F(FrameRunnerTest, EachFrameSeesItsOwnInputAndTheRecordKeepsItInOrder)
{
    auto& probe = Make("Probe").AddComponent<PointerProbe>();
    // Differs from the 400 by 800 that the first frame brings, so the probe can tell whether the
    // frame's size was applied before Update ran.
    GetScene().GetInput().ScreenSize = {300.0f, 500.0f};
    platform::InputRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(Dir.Root() / "rec.jsonl", error)) << error;

    // No window is passed, so the frames run without a display.
    platform::FrameRunner runner(GetScene(), nullptr, &recorder);
    ASSERT_TRUE(runner.Ready());
    // 0.25 and 0.125 are exact in binary, which lets the checks below compare times with plain
    // equality.
    EXPECT_TRUE(runner.RunFrame(Input(0.25f, true, {10, 20}, {400, 800})));
    // No screen size given: the scene keeps the one it has.
    EXPECT_TRUE(runner.RunFrame(Input(0.125f, false, {30, 40})));
    EXPECT_EQ(runner.FramesRun(), 2);
    // Closing comes before the read below, so the comparison sees the finished file.
    ASSERT_TRUE(recorder.Close());

    ASSERT_EQ(probe.Frames.size(), 2u);
    EXPECT_EQ(probe.Frames[0].Frame, 1);
    EXPECT_TRUE(probe.Frames[0].Held);
    EXPECT_EQ(probe.Frames[0].Position, glm::vec2(10, 20));
    EXPECT_EQ(probe.Frames[0].ScreenSize, glm::vec2(400, 800));
    EXPECT_EQ(probe.Frames[0].Dt, 0.25f);
    EXPECT_FALSE(probe.Frames[1].Held);
    EXPECT_EQ(probe.Frames[1].Position, glm::vec2(30, 40));
    // The second input had a zero size, so this is the first frame's size carried over.
    EXPECT_EQ(probe.Frames[1].ScreenSize, glm::vec2(400, 800));
    EXPECT_EQ(probe.Frames[1].Dt, 0.125f);

    std::ifstream in(Dir.Root() / "rec.jsonl");
    std::stringstream text;
    text << in.rdbuf();
    // The second expected line holds 400 by 800 although its input gave no size. The record keeps
    // the size the frame really ran with, so each line can be understood without the ones before
    // it.
    EXPECT_EQ(text.str(), platform::FormatFrameRecord(1, Input(0.25f, true, {10, 20}, {400, 800})) + "\n" +
                              platform::FormatFrameRecord(2, Input(0.125f, false, {30, 40}, {400, 800})) +
                              "\n");
}

} // namespace
