// The frame clock as component code reads it, and the log-message feed.

#include "platform/core/log.h"
#include "support/scene_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace platform;

class TimeTest : public tidewood::test::SceneFixture
{
};

TEST_F(TimeTest, TheClockAdvancesOncePerFrameAndTheTimeScaleSlowsOnlyScaledTime)
{
    EXPECT_EQ(Time::FrameCount(), 0);
    // Steps of 0.25 and scales of 0.5 are exact in binary, so the sums below can be compared with
    // EXPECT_EQ instead of a tolerance.
    Step(2, 0.25f);
    EXPECT_EQ(Time::FrameCount(), 2);
    EXPECT_EQ(Time::DeltaTime(), 0.25f);
    EXPECT_EQ(Time::TimeSinceStart(), 0.5f);

    Time::SetTimeScale(0.5f);
    Step(1, 0.25f);
    // 0.25 * 0.5 = 0.125 is added to the 0.5 so far, giving 0.625 of scaled time, while the
    // unscaled clock goes from 0.5 to 0.75. The new scale does not touch time already counted.
    EXPECT_EQ(Time::DeltaTime(), 0.125f);
    EXPECT_EQ(Time::UnscaledDeltaTime(), 0.25f);
    EXPECT_EQ(Time::TimeSinceStart(), 0.625f);
    EXPECT_EQ(Time::UnscaledTime(), 0.75f);

    // A negative scale is stored as 0, not as its absolute value. Frames still count at that
    // scale: 2 + 1 + 1 = 4.
    Time::SetTimeScale(-2.0f);
    EXPECT_EQ(Time::TimeScale(), 0.0f) << "time never runs backwards";
    Step(1, 0.25f);
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_EQ(Time::FrameCount(), 4);
}

TEST_F(TimeTest, EachLoadedSceneHasItsOwnClock)
{
    Step(3);
    ResetScene();
    EXPECT_EQ(Time::FrameCount(), 0);
    EXPECT_EQ(Time::TimeSinceStart(), 0.0f);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
}

TEST(LogTest, MessagesReachTheFeedWithTheirTypeAndFormatting)
{
    // Turns off the terminal output only; the capture still receives every message. The setting
    // outlives the test, so it is put back at the end.
    Log::SetConsole(false);
    LogCapture capture;
    Log::Info("plain");
    Log::Warning("{} of {}", 3, "wood");
    Log::Error("broken {}", 1.5);
    Log::Write(LogType::Assert, "asserted");

    EXPECT_EQ(capture.Count(LogType::Log, "plain"), 1);
    EXPECT_EQ(capture.Count(LogType::Warning, "3 of wood"), 1);
    EXPECT_EQ(capture.Count(LogType::Error, "broken 1.5"), 1);
    EXPECT_EQ(capture.Count(LogType::Assert, "asserted"), 1);
    // Count needs type and text to match together: "plain" was logged, but not as an error.
    EXPECT_EQ(capture.Count(LogType::Error, "plain"), 0);
    EXPECT_TRUE(capture.Contains("of wo"));
    capture.Clear();
    EXPECT_TRUE(capture.Entries().empty());
    Log::SetConsole(true);
}

TEST(LogTest, AnyThreadMayLogAndAListenerStopsHearingOnceRemoved)
{
    Log::SetConsole(false);
    LogCapture capture;
    int heard = 0;
    // Listeners run under the feed's lock, so a plain counter is safe here.
    const int handle = Log::AddListener([&heard](LogType, std::string_view) { ++heard; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < 100; ++i)
                    Log::Info("thread {} message {}", t, i);
            });
    // All four writers must be done before the listener is removed; otherwise `heard` could miss
    // messages still on their way, and reading it would race with them.
    for (auto& thread : threads)
        thread.join();
    Log::RemoveListener(handle);
    Log::Info("after");

    // 4 threads of 100 messages make 400, and "after" makes 401. The removed listener stays at
    // 400.
    EXPECT_EQ(capture.Entries().size(), 401u);
    EXPECT_EQ(heard, 400);
    EXPECT_EQ(capture.Count(LogType::Log, "thread 3 message 99"), 1);
    Log::SetConsole(true);
}

} // namespace
