/*
 * Feeds hand-built SDL events to the tracker and checks the single pointer it makes of mouse and
 * touch. OnEvent takes an event with the window size and returns false for those it ignores, and
 * SampleFrame then gives the state for one frame. Sampling also moves the state on: a press and
 * release that both came since the last sample show as down once and as up in the next, so the
 * order of events and samples matters in each test.
 */
#include "platform/app/pointer_tracker.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{

// Touch positions are scaled by this size, so a finger at (0.5, 0.5) lands on pixel (270, 480).
const glm::vec2 Window{540.0f, 960.0f};

// The default `which` stands for a real mouse. Passing SDL_TOUCH_MOUSEID marks an event that SDL
// made from a touch.
SDL_Event MouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Here x and y are fractions of the window, as SDL reports touches, while the mouse helpers take
// pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 7)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST(PointerTracker, TheLeftMouseButtonIsThePointerInWindowPixels)
{
    platform::PointerTracker t;
    t.OnEvent(MouseMotion(10, 20), Window);
    EXPECT_FALSE(t.SampleFrame().Down);
    t.OnEvent(MouseButton(true, 270, 700), Window);
    t.OnEvent(MouseMotion(280, 710), Window);
    // The press and the later motion fall in one frame, and the newest position wins while the
    // button is still held.
    platform::PointerSample s = t.SampleFrame();
    EXPECT_TRUE(s.Down);
    EXPECT_EQ(s.Position, glm::vec2(280.0f, 710.0f));
    t.OnEvent(MouseButton(false, 290, 720), Window);
    s = t.SampleFrame();
    EXPECT_FALSE(s.Down);
    EXPECT_EQ(s.Position, glm::vec2(290.0f, 720.0f));
    EXPECT_FALSE(t.IsTouch());
}

TEST(PointerTracker, OtherMouseButtonsAreNotThePointer)
{
    platform::PointerTracker t;
    EXPECT_FALSE(t.OnEvent(MouseButton(true, 5, 5, SDL_BUTTON_RIGHT), Window));
    EXPECT_FALSE(t.SampleFrame().Down);
}

TEST(PointerTracker, TheFirstFingerIsThePointerAndLaterFingersAreIgnored)
{
    platform::PointerTracker t;
    t.OnEvent(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f), Window);
    t.OnEvent(Finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f), Window);
    t.OnEvent(Finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f), Window);
    platform::PointerSample s = t.SampleFrame();
    EXPECT_TRUE(s.Down);
    // 0.5 * 540 = 270 and 0.25 * 960 = 240. Had the second finger steered, its last move would
    // give (432, 768).
    EXPECT_EQ(s.Position, glm::vec2(270.0f, 240.0f));
    EXPECT_TRUE(t.IsTouch());

    // The second finger lifting changes nothing; the first one lifting releases.
    t.OnEvent(Finger(SDL_FINGERUP, 2, 0.8f, 0.8f), Window);
    EXPECT_TRUE(t.SampleFrame().Down);
    t.OnEvent(Finger(SDL_FINGERMOTION, 1, 0.25f, 0.5f), Window);
    t.OnEvent(Finger(SDL_FINGERUP, 1, 0.25f, 0.5f), Window);
    s = t.SampleFrame();
    EXPECT_FALSE(s.Down);
    EXPECT_EQ(s.Position, glm::vec2(135.0f, 480.0f));

    // With no finger held, the next touch becomes the pointer.
    t.OnEvent(Finger(SDL_FINGERDOWN, 3, 0.1f, 0.1f), Window);
    EXPECT_TRUE(t.SampleFrame().Down);
}

TEST(PointerTracker, MouseEventsMadeFromTouchesDoNotCountTwice)
{
    platform::PointerTracker t;
    t.OnEvent(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), Window);
    EXPECT_FALSE(t.OnEvent(MouseButton(true, 270, 480, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), Window));
    t.OnEvent(Finger(SDL_FINGERUP, 1, 0.5f, 0.5f), Window);
    EXPECT_FALSE(t.OnEvent(MouseMotion(0, 0, SDL_TOUCH_MOUSEID), Window));
    // The result is dropped on purpose: this sample uses up the tap made above, so the next one
    // can show the release.
    t.SampleFrame();
    EXPECT_FALSE(t.OnEvent(MouseButton(false, 270, 480, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), Window));
    platform::PointerSample s = t.SampleFrame();
    EXPECT_FALSE(s.Down);
    // Still the finger's place; the ignored mouse motion would have moved it to (0, 0).
    EXPECT_EQ(s.Position, glm::vec2(270.0f, 480.0f));
}

TEST(PointerTracker, ATapShorterThanAFrameIsHeldForOneFrameThenReleased)
{
    platform::PointerTracker t;
    t.OnEvent(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), Window);
    t.OnEvent(Finger(SDL_FINGERUP, 1, 0.6f, 0.6f), Window);
    platform::PointerSample first = t.SampleFrame();
    EXPECT_TRUE(first.Down);
    // The tap shows where it began, so a hit test finds what was touched. The lifting point, 0.6 *
    // 540 = 324 and 0.6 * 960 = 576, follows with the release.
    EXPECT_EQ(first.Position, glm::vec2(270.0f, 480.0f));
    platform::PointerSample second = t.SampleFrame();
    EXPECT_FALSE(second.Down);
    EXPECT_EQ(second.Position, glm::vec2(324.0f, 576.0f));
}

TEST(PointerTracker, LosingFocusLetsGoOfAHeldPointer)
{
    platform::PointerTracker t;
    t.OnEvent(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), Window);
    EXPECT_TRUE(t.SampleFrame().Down);
    // Lets go without an event from the finger, so the last position stays as it was.
    t.Release();
    platform::PointerSample s = t.SampleFrame();
    EXPECT_FALSE(s.Down);
    EXPECT_EQ(s.Position, glm::vec2(270.0f, 480.0f));
    // The old finger's late events no longer steer; a new touch does.
    EXPECT_FALSE(t.OnEvent(Finger(SDL_FINGERMOTION, 1, 0.9f, 0.9f), Window));
    t.OnEvent(Finger(SDL_FINGERDOWN, 2, 0.1f, 0.1f), Window);
    EXPECT_TRUE(t.SampleFrame().Down);
}

TEST(PointerTracker, TouchesOffTheWindowOrMadeFromTheMouseAreNoPress)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One case each for x past the right edge, y above the top, a NaN, and a touch made from the
    // mouse. NaN compares false with everything, so a test for "below 0 or above 1" alone would
    // let it through.
    for (const SDL_Event& e :
         {Finger(SDL_FINGERDOWN, 1, 1.5f, 0.5f), Finger(SDL_FINGERDOWN, 1, 0.5f, -0.1f),
          Finger(SDL_FINGERDOWN, 1, nan, 0.5f), Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)})
    {
        platform::PointerTracker t;
        EXPECT_FALSE(t.OnEvent(e, Window)) << e.tfinger.x << ", " << e.tfinger.y;
        EXPECT_FALSE(t.SampleFrame().Down);
        EXPECT_FALSE(t.IsTouch());
    }
}

TEST(PointerTracker, AHeldFingerSteersOnOffTheWindowAndKeepsItsPlaceWhenItReportsNoNumber)
{
    platform::PointerTracker t;
    t.OnEvent(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), Window);
    t.OnEvent(Finger(SDL_FINGERMOTION, 1, 1.5f, 0.5f), Window);
    // 1.5 * 540 = 810 lies beyond the 540-pixel width and is not clamped. The window bounds decide
    // only whether a touch may start.
    EXPECT_EQ(t.SampleFrame().Position, glm::vec2(810.0f, 480.0f));
    // Infinity has no usable pixel position, so the finger stays down at its last good place.
    t.OnEvent(Finger(SDL_FINGERMOTION, 1, std::numeric_limits<float>::infinity(), 0.5f), Window);
    const platform::PointerSample s = t.SampleFrame();
    EXPECT_TRUE(s.Down);
    EXPECT_EQ(s.Position, glm::vec2(810.0f, 480.0f));
}

TEST(PointerTracker, LettingGoForgetsAPressNoFrameHasSeen)
{
    platform::PointerTracker t;
    t.OnEvent(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), Window);
    // Unlike a finger lifting before the sample, which still shows as a tap for one frame, this
    // also discards the waiting press.
    t.Release();
    EXPECT_FALSE(t.SampleFrame().Down) << "a cancelled touch must not show as a tap";
}

} // namespace
