// The window loop as a phone drives it: SDL's own events say the app went to the background (or
// its window was minimised or hidden) and came back. No frame may run while it is away, and the
// first frame back must not carry the time spent away. The sound holds still while it is away.

#include "platform/app/app.h"
#include "platform/app/app_window.h"
#include "platform/app/command_line.h"
#include "platform/app/frame_loops.h"
#include "platform/app/frame_runner.h"
#include "platform/audio/audio.h"
#include "platform/core/frame_rate.h"
#include "platform/core/time.h"
#include "support/scene_fixture.h"

#include <SDL.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
using namespace std::chrono_literals;

/// Notes each frame's time; at frame `AwayAtFrame` it starts the app's trip away.
class AwayProbe final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(AwayProbe)

    std::vector<float> Dts;
    std::atomic<int> FramesRun{0};
    int AwayAtFrame = 0;
    std::function<void()> GoAway;

    void Update() override
    {
        Dts.push_back(platform::Time::UnscaledDeltaTime());
        FramesRun.store(static_cast<int>(Dts.size()));
        if (static_cast<int>(Dts.size()) == AwayAtFrame && GoAway)
            GoAway();
    }
};

struct AwayCase
{
    const char* Name;
    std::vector<SDL_Event> Leave;
    std::vector<SDL_Event> Return;
};

SDL_Event AppEvent(Uint32 type)
{
    SDL_Event e{};
    e.type = type;
    return e;
}

SDL_Event WindowEvent(Uint8 what)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

class WindowLoopAway : public tidewood::test::SceneFixture, public ::testing::WithParamInterface<AwayCase>
{
};

TEST_P(WindowLoopAway, NoFrameRunsWhileAwayAndTheFirstFrameBackHasTheNominalFrameTime)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY: run under xvfb-run to open the window";
    platform::FrameRate::Reset();
    platform::AppWindow window;
    ASSERT_TRUE(window.Open(platform::AppConfig{}, 64, 64, false));
    auto& probe = Make("Probe").AddComponent<AwayProbe>();
    platform::FrameRunner runner(GetScene(), &window, nullptr);
    ASSERT_TRUE(runner.Ready());

    constexpr int AwayAt = 4;
    constexpr int Frames = 8;
    std::atomic<int> framesWhenBack{-1};
    std::atomic<bool> audioPausedWhileAway{false};
    platform::AudioCapture audio; // the output that the loop must hold still while away
    std::jthread returner;
    probe.AwayAtFrame = AwayAt;
    probe.GoAway = [&]
    {
        for (SDL_Event e : GetParam().Leave)
            SDL_PushEvent(&e);
        // Back from another thread, as a phone's platform code would send it, after longer than
        // the loop's longest frame time, so a loop that counted the time away would show it.
        returner = std::jthread(
            [&]
            {
                std::this_thread::sleep_for(600ms);
                framesWhenBack.store(probe.FramesRun.load());
                audioPausedWhileAway.store(platform::Audio::Paused());
                for (SDL_Event e : GetParam().Return)
                    SDL_PushEvent(&e);
            });
    };

    platform::AppOptions options;
    platform::FrameSession session{runner, options, nullptr, Frames, &window, {}};
    EXPECT_EQ(platform::RunWindowLoop(session), platform::ExitSuccess);
    if (returner.joinable())
        returner.join();

    EXPECT_EQ(framesWhenBack.load(), AwayAt) << "frames ran while the app was away";
    EXPECT_TRUE(audioPausedWhileAway.load()) << "the sound went on while the app was away";
    EXPECT_FALSE(platform::Audio::Paused()) << "the sound did not come back with the app";
    ASSERT_EQ(probe.Dts.size(), std::size_t(Frames));
    EXPECT_FLOAT_EQ(probe.Dts[AwayAt], 1.0f / float(platform::FrameRate::Effective()))
        << "the first frame back counted the time away";
    for (float dt : probe.Dts)
        EXPECT_LE(dt, platform::AppOptions::MaxDt);
}

INSTANTIATE_TEST_SUITE_P(
    PhoneAndDesktop, WindowLoopAway,
    ::testing::Values(
        AwayCase{"background",
                 {AppEvent(SDL_APP_WILLENTERBACKGROUND), AppEvent(SDL_APP_DIDENTERBACKGROUND)},
                 {AppEvent(SDL_APP_WILLENTERFOREGROUND), AppEvent(SDL_APP_DIDENTERFOREGROUND)}},
        AwayCase{
            "minimised", {WindowEvent(SDL_WINDOWEVENT_MINIMIZED)}, {WindowEvent(SDL_WINDOWEVENT_RESTORED)}},
        AwayCase{"hidden", {WindowEvent(SDL_WINDOWEVENT_HIDDEN)}, {WindowEvent(SDL_WINDOWEVENT_SHOWN)}}),
    [](const auto& param) { return std::string(param.param.Name); });

} // namespace
