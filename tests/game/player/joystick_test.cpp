#include "game/player/joystick.h"
#include "game/player/player.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"
#include "player_fixture.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace tidewood::test
{
namespace
{

class JoystickTest : public PlayerFixture
{
protected:
    glm::vec3 KnobPosition() { return GetJoystick().JoystickThumbTransform->CanvasPosition(); }
    glm::vec3 RingPosition() { return GetJoystick().JoystickBackgroundTransform->CanvasPosition(); }
    float KnobAlpha() { return GetJoystick().JoystickThumbImage->FadeAlpha(); }
    float RingAlpha() { return GetJoystick().JoystickBackgroundImage->FadeAlpha(); }

    /// StickCentre on the canvas plane: pixel (270, 600) is canvas (540, 720).
    static constexpr glm::vec3 PressPoint{540.0f, 720.0f, 0.0f};
};

TEST_F(JoystickTest, APressThatStartsOnAButtonNeverMovesTheCharacterUntilTheFingerPressesAgain)
{
    Load();
    const glm::vec3 start = GetPlayer().GetTransform().Position();

    // Down on the hoverboard button, then dragged off it across open ground and let go there.
    Hold(HoverboardButtonCentre.x, HoverboardButtonCentre.y);
    Hold(StickCentre.x, StickCentre.y, 4);
    Hold(StickCentre.x + 40.0f, StickCentre.y, 4);
    EXPECT_FALSE(GetJoystick().InputIsActive);
    EXPECT_EQ(GetJoystick().Value, glm::vec2(0.0f));
    EXPECT_EQ(GetPlayer().GetTransform().Position(), start);
    Release();
    EXPECT_FALSE(Object("/UI/HoverboardPanel").ActiveSelf()) << "let go off the button: no click";

    // A new press on open ground steers.
    Drag(StickCentre, StickCentre + glm::vec2(0.0f, -25.0f));
    EXPECT_TRUE(GetJoystick().InputIsActive);
    EXPECT_EQ(GetJoystick().Value, glm::vec2(0.0f, 0.5f));
    EXPECT_GT(GetPlayer().GetTransform().Position().z, start.z);
}

struct DragCase
{
    const char* Name;
    bool Normalized;
    glm::vec2 Offset;   ///< pixels from the press point
    glm::vec2 Value;    ///< expected
    glm::vec3 KnobFrom; ///< expected knob offset from the press point, canvas units
};

TEST_F(JoystickTest, TheValueScalesWithTheDragOrIsAUnitDirectionAndTheKnobStaysWithinRange)
{
    // One pixel is two canvas units; Range is 100 units. Screen y grows downwards, canvas y upwards.
    const DragCase cases[] = {
        {"half range right", false, {25, 0}, {0.5f, 0.0f}, {50, 0, 0}},
        {"half range right, normalised", true, {25, 0}, {1.0f, 0.0f}, {50, 0, 0}},
        {"three tenths up", false, {0, -15}, {0.0f, 0.3f}, {0, 30, 0}},
        {"no drag", false, {0, 0}, {0.0f, 0.0f}, {0, 0, 0}},
        {"no drag, normalised", true, {0, 0}, {0.0f, 0.0f}, {0, 0, 0}},
        {"twice the range down-right", false, {60, 80}, {0.6f, -0.8f}, {60, -80, 0}},
        {"twice the range down-right, normalised", true, {60, 80}, {0.6f, -0.8f}, {60, -80, 0}},
    };
    for (const DragCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        JoystickFields["Normalized"] = c.Normalized;
        ResetScene();
        Load();
        Drag(StickCentre, StickCentre + c.Offset, 2);
        EXPECT_NEAR(GetJoystick().Value.x, c.Value.x, 1e-6f);
        EXPECT_NEAR(GetJoystick().Value.y, c.Value.y, 1e-6f);
        EXPECT_EQ(RingPosition(), PressPoint) << "the ring stays where the finger went down";
        const glm::vec3 knob = KnobPosition() - PressPoint;
        EXPECT_NEAR(knob.x, c.KnobFrom.x, 1e-3f);
        EXPECT_NEAR(knob.y, c.KnobFrom.y, 1e-3f);
        EXPECT_LE(glm::length(knob), 100.0f + 1e-3f);

        Release();
        EXPECT_EQ(GetJoystick().Value, glm::vec2(0.0f));
        EXPECT_EQ(KnobPosition(), PressPoint) << "the knob goes back to the press point";
    }
}

TEST_F(JoystickTest, AHiddenJoystickShowsOnTheFirstDragAndThenRestsAtTheIdleAlpha)
{
    JoystickFields["StartsHidden"] = true;
    JoystickFields["FadeInDuration"] = 0.125;
    JoystickFields["FadeOutDuration"] = 0.25;
    Load();
    EXPECT_EQ(KnobAlpha(), 0.0f);
    EXPECT_EQ(RingAlpha(), 0.0f);

    Drag(StickCentre, StickCentre + glm::vec2(10.0f, 0.0f), 3);
    EXPECT_EQ(KnobAlpha(), 1.0f);
    EXPECT_EQ(RingAlpha(), 1.0f);

    Release();
    EXPECT_GT(KnobAlpha(), 0.5f) << "fading out over a quarter second, not at once";
    Release(3);
    EXPECT_EQ(KnobAlpha(), 0.5f);
    EXPECT_EQ(RingAlpha(), 0.5f);

    // The ring rests on the press point; a press there starts a drag like anywhere else.
    Drag(StickCentre, StickCentre + glm::vec2(0.0f, -50.0f));
    EXPECT_TRUE(GetJoystick().InputIsActive);
    EXPECT_EQ(GetJoystick().Value, glm::vec2(0.0f, 1.0f));
}

TEST_F(JoystickTest, ClearingEnabledMidDragEndsTheDragOnTheNextFrame)
{
    Load();
    Drag(StickCentre, StickCentre + glm::vec2(25.0f, 0.0f), 2);
    ASSERT_TRUE(GetJoystick().InputIsActive);

    GetJoystick().Enabled = false;
    Hold(StickCentre.x + 25.0f, StickCentre.y);
    EXPECT_FALSE(GetJoystick().InputIsActive);
    EXPECT_EQ(GetJoystick().Value, glm::vec2(0.0f));
    EXPECT_EQ(KnobPosition(), PressPoint);
    const glm::vec3 stopped = GetPlayer().GetTransform().Position();
    Hold(StickCentre.x + 40.0f, StickCentre.y, 3);
    EXPECT_EQ(GetPlayer().GetTransform().Position(), stopped);

    // Given back while the finger is still down: a new drag starts where the finger is now.
    GetJoystick().SetEnabled(true);
    Hold(StickCentre.x + 40.0f, StickCentre.y);
    EXPECT_TRUE(GetJoystick().InputIsActive);
    EXPECT_EQ(GetJoystick().Value, glm::vec2(0.0f));
    EXPECT_EQ(RingPosition(), PressPoint + glm::vec3(80.0f, 0.0f, 0.0f));
}

} // namespace
} // namespace tidewood::test
