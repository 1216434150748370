// Plays the shipped game in a real window and feeds it fingers the way a phone does: SDL finger
// events, each first finger with the mouse twin SDL makes of it, queued before a frame and taken by
// the window loop's own event poll. The joystick and the HUD must answer a finger as they answer the
// mouse, whatever the other fingers, the window's edges and the operating system do meanwhile.

#include "game/player/joystick.h"
#include "platform/app/app.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/ui_rect.h"
#include "support/file_fixtures.h"
#include "support/window_game.h"

#include <SDL.h>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace
{

constexpr float Width = 540.0f;
constexpr float Height = 960.0f;
constexpr SDL_TouchID Screen = 1;

/// What the HUD shows after one frame.
struct Sample
{
    bool Dragging = false;
    glm::vec2 Value{0.0f};
    bool HapticsOff = false;
};

enum class Act
{
    Down,
    Move,
    Up
};

/// One pointer action: `finger` 1 is the one a mouse stands in for.
struct Step
{
    int Frame;
    Act What;
    int Finger;
    glm::vec2 At; ///< window pixels
};

SDL_Event FingerEvent(Act what, int finger, glm::vec2 at, SDL_TouchID touch = Screen)
{
    SDL_Event e{};
    e.type = what == Act::Down ? SDL_FINGERDOWN : what == Act::Move ? SDL_FINGERMOTION : SDL_FINGERUP;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = at.x / Width;
    e.tfinger.y = at.y / Height;
    e.tfinger.pressure = what == Act::Up ? 0.0f : 1.0f;
    return e;
}

SDL_Event MouseEvent(Act what, glm::vec2 at, Uint32 which = 0)
{
    SDL_Event e{};
    if (what == Act::Move)
    {
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = int(std::lround(at.x));
        e.motion.y = int(std::lround(at.y));
        return e;
    }
    e.type = what == Act::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = what == Act::Down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = int(std::lround(at.x));
    e.button.y = int(std::lround(at.y));
    return e;
}

SDL_Event Plain(Uint32 type)
{
    SDL_Event e{};
    e.type = type;
    return e;
}

/// The events a phone sends for `steps` as fingers: the first finger also as SDL's mouse twin.
std::vector<SDL_Event> AsFingers(const std::vector<Step>& steps, int frame)
{
    std::vector<SDL_Event> events;
    for (const Step& s : steps)
        if (s.Frame == frame)
        {
            events.push_back(FingerEvent(s.What, s.Finger, s.At));
            if (s.Finger == 1)
                events.push_back(MouseEvent(s.What, s.At, SDL_TOUCH_MOUSEID));
        }
    return events;
}

/// The same first-finger steps as a desktop mouse.
std::vector<SDL_Event> AsMouse(const std::vector<Step>& steps, int frame)
{
    std::vector<SDL_Event> events;
    for (const Step& s : steps)
        if (s.Frame == frame && s.Finger == 1)
            events.push_back(MouseEvent(s.What, s.At));
    return events;
}

glm::vec2 CenterOf(platform::Scene& scene, const char* path)
{
    return scene.Find(path)->GetComponent<platform::UiRect>()->ScreenRect().Center();
}

/// Events to queue before frame `frame`; the scene is there to find widgets on the screen.
using Script = std::function<std::vector<SDL_Event>(int frame, platform::Scene& scene)>;

/// Runs `frames` frames of the game in a 540 x 960 window; element i is the HUD after frame i + 1.
std::vector<Sample> Play(const Script& script, int frames = 16)
{
    tidewood::test::TempFolder folder;
    std::vector<Sample> trace;
    const int status = tidewood::test::RunGameInWindow(
        {"--data-dir", (folder / "data").string(), "--frames", std::to_string(frames + 1), "--dt", "0.03125",
         "--width", "540", "--height", "960"},
        [&](platform::Scene& scene, std::int64_t frame)
        {
            if (frame > 1)
            {
                const game::Joystick& stick = *scene.Find("/UI/Joystick")->GetComponent<game::Joystick>();
                trace.push_back(
                    {stick.InputIsActive, stick.Value, scene.Find("/UI/HapticToggle/Off")->ActiveSelf()});
            }
            for (SDL_Event e : script(int(frame), scene))
                EXPECT_GE(SDL_PushEvent(&e), 0) << SDL_GetError();
        });
    EXPECT_EQ(status, platform::ExitSuccess);
    return trace;
}

void ExpectSameHud(const std::vector<Sample>& finger, const std::vector<Sample>& mouse)
{
    ASSERT_EQ(finger.size(), mouse.size());
    for (std::size_t i = 0; i < finger.size(); ++i)
    {
        SCOPED_TRACE("after frame " + std::to_string(i + 1));
        EXPECT_EQ(finger[i].Dragging, mouse[i].Dragging);
        EXPECT_NEAR(finger[i].Value.x, mouse[i].Value.x, 1e-3f);
        EXPECT_NEAR(finger[i].Value.y, mouse[i].Value.y, 1e-3f);
        EXPECT_EQ(finger[i].HapticsOff, mouse[i].HapticsOff);
    }
}

class TouchWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!tidewood::test::HaveDisplay())
            GTEST_SKIP() << "no DISPLAY: run under xvfb-run to open the window";
    }
};

/// A drag to the right from the lower middle of the screen: 40 px a frame for five frames, held,
/// then lifted on frame 12.
std::vector<Step> DragRight(glm::vec2 from = {270.0f, 720.0f})
{
    std::vector<Step> steps = {{3, Act::Down, 1, from}};
    for (int i = 1; i <= 5; ++i)
        steps.push_back({3 + i, Act::Move, 1, from + glm::vec2(40.0f * float(i), 0.0f)});
    steps.push_back({12, Act::Up, 1, from + glm::vec2(200.0f, 0.0f)});
    return steps;
}

TEST_F(TouchWindow, AFingerDragSteersTheJoystickAsTheMouseDoes)
{
    const std::vector<Step> drag = DragRight();
    const auto finger = Play([&](int f, platform::Scene&) { return AsFingers(drag, f); });
    const auto mouse = Play([&](int f, platform::Scene&) { return AsMouse(drag, f); });
    ExpectSameHud(finger, mouse);
    ASSERT_GE(finger.size(), 12u);
    EXPECT_FALSE(finger[1].Dragging) << "nothing before the press";
    EXPECT_TRUE(finger[2].Dragging) << "the press frame starts the drag";
    EXPECT_NEAR(finger[3].Value.x, 80.0f / 130.0f, 0.02f) << "40 px are 80 canvas units of the 130 range";
    EXPECT_NEAR(finger[8].Value.x, 1.0f, 1e-4f) << "200 px are past the range: the knob stays on its circle";
    EXPECT_NEAR(finger[8].Value.y, 0.0f, 1e-4f);
    EXPECT_TRUE(finger[10].Dragging) << "held still, the drag goes on";
    EXPECT_FALSE(finger[11].Dragging) << "lifting ends it";
    EXPECT_EQ(finger[11].Value, glm::vec2(0.0f));
}

TEST_F(TouchWindow, ATapOnAHudButtonClicksItAndNeverStartsTheJoystick)
{
    // A tap over two frames, a tap inside one frame, then a press on the button dragged off onto
    // open ground and lifted there.
    const auto script = [](bool fingers)
    {
        return [fingers](int f, platform::Scene& scene)
        {
            const glm::vec2 button = CenterOf(scene, "/UI/HapticToggle");
            const glm::vec2 ground{270.0f, 720.0f};
            const std::vector<Step> steps = {
                {3, Act::Down, 1, button},
                {4, Act::Up, 1, button},
                {6, Act::Down, 1, button},
                {6, Act::Up, 1, button},
                {8, Act::Down, 1, button},
                {9, Act::Move, 1, (button + ground) * 0.5f},
                {10, Act::Move, 1, ground},
                {11, Act::Move, 1, ground + glm::vec2(60.0f, 0.0f)},
                {13, Act::Up, 1, ground + glm::vec2(60.0f, 0.0f)},
            };
            return fingers ? AsFingers(steps, f) : AsMouse(steps, f);
        };
    };
    const auto finger = Play(script(true));
    ExpectSameHud(finger, Play(script(false)));
    ASSERT_GE(finger.size(), 14u);
    for (const Sample& s : finger)
        EXPECT_FALSE(s.Dragging) << "a press that began on a button never steers";
    EXPECT_FALSE(finger[2].HapticsOff) << "pressed, not yet released";
    EXPECT_TRUE(finger[3].HapticsOff) << "released over the button: one click";
    EXPECT_TRUE(finger[5].HapticsOff) << "a tap inside one frame is still a press...";
    EXPECT_FALSE(finger[6].HapticsOff) << "...and its release the next frame: a second click";
    EXPECT_FALSE(finger[13].HapticsOff) << "released off the button: no click";
}

TEST_F(TouchWindow, ASecondFingerNeverStealsOrBreaksTheRunningDrag)
{
    const std::vector<Step> drag = DragRight();
    const auto alone = Play([&](int f, platform::Scene&) { return AsFingers(drag, f); });
    const auto withSecond = Play(
        [&](int f, platform::Scene& scene)
        {
            std::vector<Step> steps = drag;
            const glm::vec2 button = CenterOf(scene, "/UI/HapticToggle");
            // A tap on a HUD button, then a second drag that is still held after the first lifts.
            steps.push_back({5, Act::Down, 2, button});
            steps.push_back({6, Act::Up, 2, button});
            steps.push_back({8, Act::Down, 2, {100.0f, 300.0f}});
            steps.push_back({9, Act::Move, 2, {60.0f, 340.0f}});
            steps.push_back({13, Act::Move, 2, {20.0f, 380.0f}});
            steps.push_back({15, Act::Up, 2, {20.0f, 380.0f}});
            return AsFingers(steps, f);
        });
    ExpectSameHud(withSecond, alone);
    ASSERT_GE(withSecond.size(), 15u);
    EXPECT_TRUE(withSecond[8].Dragging);
    EXPECT_FALSE(withSecond[13].Dragging) << "a finger that was down before is not taken over";
}

TEST_F(TouchWindow, AFingerThatLeavesTheWindowSteersOnUntilItLifts)
{
    // Out over the right edge and lifted outside: SDL reports such a finger past [0, 1], as it
    // reports a held mouse past the window's pixels.
    const std::vector<Step> out = {
        {3, Act::Down, 1, {400.0f, 720.0f}}, {4, Act::Move, 1, {520.0f, 720.0f}},
        {5, Act::Move, 1, {700.0f, 740.0f}}, {6, Act::Move, 1, {900.0f, 760.0f}},
        {9, Act::Up, 1, {900.0f, 760.0f}},
    };
    const auto finger = Play([&](int f, platform::Scene&) { return AsFingers(out, f); }, 12);
    ExpectSameHud(finger, Play([&](int f, platform::Scene&) { return AsMouse(out, f); }, 12));
    ASSERT_GE(finger.size(), 10u);
    EXPECT_TRUE(finger[7].Dragging);
    EXPECT_GT(finger[7].Value.x, 0.99f);
    EXPECT_FALSE(finger[8].Dragging);
}

struct Cancel
{
    const char* Name;
    std::vector<Uint32> Events;
};

class TouchCancel : public TouchWindow, public ::testing::WithParamInterface<Cancel>
{
};

std::vector<SDL_Event> CancelEvents(const Cancel& cancel)
{
    std::vector<SDL_Event> events;
    for (Uint32 type : cancel.Events)
    {
        SDL_Event e = Plain(type);
        if (type == SDL_WINDOWEVENT)
            e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        events.push_back(e);
    }
    return events;
}

TEST_P(TouchCancel, LetsGoOfTheFingerAndItsLateEventsNoLongerSteer)
{
    const Cancel& cancel = GetParam();
    const auto trace = Play(
        [&](int f, platform::Scene&)
        {
            const std::vector<Step> steps = {
                {3, Act::Down, 1, {270.0f, 720.0f}},  {4, Act::Move, 1, {330.0f, 720.0f}},
                {8, Act::Move, 1, {380.0f, 720.0f}},  {9, Act::Up, 1, {380.0f, 720.0f}},
                {11, Act::Down, 2, {270.0f, 720.0f}}, {12, Act::Move, 2, {200.0f, 720.0f}},
            };
            std::vector<SDL_Event> events = AsFingers(steps, f);
            if (f == 6)
                for (const SDL_Event& e : CancelEvents(cancel))
                    events.push_back(e);
            return events;
        },
        13);
    ASSERT_GE(trace.size(), 12u);
    EXPECT_TRUE(trace[4].Dragging);
    EXPECT_FALSE(trace[5].Dragging) << "the cancel ends the drag";
    EXPECT_EQ(trace[5].Value, glm::vec2(0.0f));
    EXPECT_FALSE(trace[7].Dragging) << "the old finger moving on is not a new drag";
    EXPECT_FALSE(trace[8].Dragging);
    EXPECT_TRUE(trace[11].Dragging) << "a new finger steers again";
    EXPECT_LT(trace[11].Value.x, -0.5f);
}

TEST_P(TouchCancel, APressCancelledBeforeAnyFrameSawItNeitherClicksNorSteers)
{
    const Cancel& cancel = GetParam();
    const auto trace = Play(
        [&](int f, platform::Scene& scene)
        {
            const glm::vec2 button = CenterOf(scene, "/UI/HapticToggle");
            std::vector<SDL_Event> events = AsFingers(
                {{3, Act::Down, 1, button}, {4, Act::Up, 1, button}, {6, Act::Down, 2, {270.0f, 720.0f}}}, f);
            if (f == 3 || f == 6)
                for (const SDL_Event& e : CancelEvents(cancel))
                    events.push_back(e);
            return events;
        },
        8);
    for (const Sample& s : trace)
    {
        EXPECT_FALSE(s.HapticsOff) << "a cancelled tap is no click";
        EXPECT_FALSE(s.Dragging) << "a cancelled press is no drag";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cancels, TouchCancel,
    ::testing::Values(
        // A phone sends the app away and back (a call, the home gesture); SDL queues all four.
        Cancel{"Background",
               {SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND, SDL_APP_WILLENTERFOREGROUND,
                SDL_APP_DIDENTERFOREGROUND}},
        Cancel{"FocusLost", {SDL_WINDOWEVENT}}),
    [](const ::testing::TestParamInfo<Cancel>& p) { return std::string(p.param.Name); });

TEST_F(TouchWindow, FingerEventsThatAreNoTouchOfThisScreenAreNotAPress)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto trace = Play(
        [&](int f, platform::Scene& scene)
        {
            std::vector<SDL_Event> events;
            const glm::vec2 button = CenterOf(scene, "/UI/HapticToggle");
            if (f == 3) // a touch that lies off the window
                events.push_back(FingerEvent(Act::Down, 1, {Width * 1.5f, 400.0f}));
            if (f == 4)
                events.push_back(FingerEvent(Act::Up, 1, {Width * 1.5f, 400.0f}));
            if (f == 6) // a mouse click that SDL also reports as a touch: one click, not two
            {
                events.push_back(FingerEvent(Act::Down, 1, button, SDL_MOUSE_TOUCHID));
                events.push_back(MouseEvent(Act::Down, button));
            }
            if (f == 7)
            {
                events.push_back(FingerEvent(Act::Up, 1, button, SDL_MOUSE_TOUCHID));
                events.push_back(MouseEvent(Act::Up, button));
            }
            if (f == 9) // a drag whose finger reports no number for a while
                events.push_back(FingerEvent(Act::Down, 3, {270.0f, 720.0f}));
            if (f == 10)
                events.push_back(FingerEvent(Act::Move, 3, {330.0f, 720.0f}));
            if (f == 11)
                events.push_back(FingerEvent(Act::Move, 3, {nan, nan}));
            return events;
        },
        12);
    ASSERT_GE(trace.size(), 11u);
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(trace[std::size_t(i)].Dragging) << "after frame " << i + 1;
    EXPECT_TRUE(trace[6].HapticsOff) << "the mouse click clicked";
    EXPECT_TRUE(trace[7].HapticsOff) << "and only once";
    EXPECT_TRUE(trace[10].Dragging);
    EXPECT_TRUE(std::isfinite(trace[10].Value.x) && std::isfinite(trace[10].Value.y));
    EXPECT_NEAR(trace[10].Value.x, trace[9].Value.x, 1e-4f) << "the stick holds its last real direction";
}

} // namespace
