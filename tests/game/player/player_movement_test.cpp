#include "game/data/save_data.h"
#include "game/player/joystick.h"
#include "game/player/player.h"
#include "platform/animation/animator.h"
#include "platform/math/conventions.h"
#include "platform/ui/text.h"
#include "player_fixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace tidewood::test
{
namespace
{

using platform::SignedAngle;

class PlayerMovementTest : public PlayerFixture
{
protected:
    platform::Transform& Body() { return GetPlayer().GetTransform(); }
    platform::Transform& Graphics() { return *GetPlayer().GraphicsTransform; }
    float Roll() { return SignedAngle(Graphics().EulerAngles().z); }
    float Magnitude() { return GetAnimator().GetFloat("joystick_magnitude"); }
};

struct MoveCase
{
    const char* Name;
    glm::vec2 Offset;   ///< stick, pixels from the press point (50 is the full range)
    int SpeedLevel;     ///< speeds 4 and 6 per second
    bool Riding;        ///< adds 4 per second
    glm::vec3 PerFrame; ///< expected displacement in one frame of 1/8 s
    float Magnitude;    ///< expected "joystick_magnitude": the squared stick length
    float Yaw;          ///< expected heading after four frames, degrees from forward
};

TEST_F(PlayerMovementTest, TheStickSetsDirectionAndSpeedAndTheAnimatorGetsItsSquaredLength)
{
    // On foot the turn is 720 degrees a second (90 a frame), so four frames reach the stick's
    // direction; on the board it is 80 (10 a frame).
    const MoveCase cases[] = {
        {"half stick right", {25, 0}, 0, false, {0.25f, 0, 0}, 0.25f, 90.0f},
        {"full stick up", {0, -50}, 0, false, {0, 0, 0.5f}, 1.0f, 0.0f},
        {"full stick down-left at the next level",
         {-30, 40},
         1,
         false,
         {-0.45f, 0, -0.6f},
         1.0f,
         -143.130102f},
        {"half stick right on the board", {25, 0}, 0, true, {0.5f, 0, 0}, 0.25f, 40.0f},
    };
    for (const MoveCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ResetScene();
        Load();
        GetPlayer().MovementSpeedLevel = static_cast<std::uint8_t>(c.SpeedLevel);
        if (c.Riding)
            GetPlayer().SetHoverboardMode(true);
        Hold(StickCentre.x, StickCentre.y); // the press frame: no drag yet
        const glm::vec3 start = Body().Position();
        Hold(StickCentre.x + c.Offset.x, StickCentre.y + c.Offset.y, 4);
        const glm::vec3 moved = Body().Position() - start;
        EXPECT_NEAR(moved.x, 4.0f * c.PerFrame.x, 1e-5f);
        EXPECT_NEAR(moved.z, 4.0f * c.PerFrame.z, 1e-5f);
        EXPECT_EQ(Body().Position().y, 0.125f) << "held at the mover's skin width";
        EXPECT_NEAR(Magnitude(), c.Magnitude, 1e-6f);
        EXPECT_NEAR(SignedAngle(Body().EulerAngles().y), c.Yaw, 1e-3f);
    }
}

TEST_F(PlayerMovementTest, AStickAtExactlyZeroNeitherMovesNorTurnsButAnyOtherValueDoes)
{
    Load();
    Body().SetPositionAndRotation({1.0f, 0.0f, 2.0f}, platform::EulerToQuat({0.0f, 30.0f, 0.0f}));
    Hold(StickCentre.x, StickCentre.y, 4); // a drag of zero length
    ASSERT_TRUE(GetJoystick().InputIsActive);
    EXPECT_EQ(Body().Position(), glm::vec3(1.0f, 0.0f, 2.0f)) << "not even held at the skin width";
    EXPECT_NEAR(Body().EulerAngles().y, 30.0f, 1e-4f);
    EXPECT_EQ(Magnitude(), 0.0f);

    Hold(StickCentre.x + 0.5f, StickCentre.y); // one canvas unit: a hundredth of the range
    EXPECT_NEAR(Body().Position().x, 1.0f + 0.01f * 4.0f * 0.125f, 1e-6f);
    EXPECT_EQ(Body().Position().y, 0.125f);
    EXPECT_NEAR(Body().EulerAngles().y, 90.0f, 1e-3f);
    EXPECT_NEAR(Magnitude(), 1e-4f, 1e-9f);
}

struct StraightenCase
{
    float StartRoll;
    std::vector<float> Rolls; ///< after each frame, signed degrees
};

TEST_F(PlayerMovementTest, IdleOnTheBoardTheLeanStraightensByTheTurnRateAlongTheShorterWay)
{
    // SkateRotationPerSecond 80 x 1/8 s = 10 degrees a frame.
    const StraightenCase cases[] = {
        {30.0f, {20.0f, 10.0f, 0.0f, 0.0f}},
        {350.0f, {0.0f, 0.0f}},
        {-25.0f, {-15.0f, -5.0f, 0.0f}},
        {4.0f, {0.0f}},
    };
    for (const StraightenCase& c : cases)
    {
        SCOPED_TRACE(c.StartRoll);
        ResetScene();
        Load();
        GetPlayer().SetHoverboardMode(true);
        Body().SetRotation(platform::EulerToQuat({0.0f, 40.0f, 0.0f}));
        Graphics().SetEulerAngles({0.0f, 40.0f, c.StartRoll});
        for (float expected : c.Rolls)
        {
            Step();
            EXPECT_NEAR(Roll(), expected, 1e-3f);
            EXPECT_NEAR(SignedAngle(Graphics().EulerAngles().x), 0.0f, 1e-3f);
            EXPECT_NEAR(Graphics().EulerAngles().y, 40.0f, 1e-3f);
        }
    }
}

TEST_F(PlayerMovementTest, TurningOnTheBoardLeansIntoTheTurnButNeverPastFortyFiveDegrees)
{
    PlayerFields["SkateTiltIntensity"] = 10.0; // a 90 degree turn would ask for 900
    Load();
    GetPlayer().SetHoverboardMode(true);
    Hold(StickCentre.x, StickCentre.y);
    std::vector<float> rolls;
    for (int i = 0; i < 12; ++i)
    {
        Hold(StickCentre.x + 50.0f, StickCentre.y); // hard right from facing forward
        rolls.push_back(Roll());
    }
    // Ten degrees a frame toward the limit, held while the turn lasts, then easing back as the
    // player faces the stick (nine frames of turning at ten degrees).
    const std::vector<float> expected{-10, -20, -30, -40, -45, -45, -45, -45, -35, -25, -15, -5};
    ASSERT_EQ(rolls.size(), expected.size());
    for (std::size_t i = 0; i < rolls.size(); ++i)
        EXPECT_NEAR(rolls[i], expected[i], 1e-2f) << "frame " << i + 1;

    // Now facing right, a hard turn back to forward leans the other way, as far as the limit.
    Hold(StickCentre.x, StickCentre.y - 50.0f, 6);
    EXPECT_NEAR(Roll(), 45.0f, 1e-2f);
}

TEST_F(PlayerMovementTest, ALimitedSmoothedLeanEasesIntoAHardTurnAndOutOfItWithoutPassingItsLimit)
{
    PlayerFields["SkateTiltIntensity"] = 10.0; // the turn asks for far more than the limit
    PlayerFields["SkateMaxLean"] = 12.0;
    PlayerFields["SkateLeanSmoothTime"] = 0.25; // two frames of 1/8 s
    Load();
    GetPlayer().SetHoverboardMode(true);
    Hold(StickCentre.x, StickCentre.y);
    // Each frame the lean closes the same share of the gap to what the turn asks: -12 while the
    // player still turns (eight frames of ten degrees), 0 once it faces the stick.
    const float keep = std::exp(-0.125f / 0.25f);
    float expected = 0.0f;
    for (int frame = 1; frame <= 14; ++frame)
    {
        Hold(StickCentre.x + 50.0f, StickCentre.y); // hard right from facing forward
        const float wanted = frame <= 8 ? -12.0f : 0.0f;
        expected = wanted + (expected - wanted) * keep;
        EXPECT_NEAR(Roll(), expected, 1e-2f) << "frame " << frame;
        EXPECT_LE(std::abs(Roll()), 12.0f + 1e-3f) << "frame " << frame;
    }
    EXPECT_LT(std::abs(Roll()), 1.0f) << "straightened out once the turn is done";
}

TEST_F(PlayerMovementTest, TheBoardLiftsAndShowsTheModelAndSwitchingItOffStraightensItAtOnce)
{
    Load();
    GetPlayer().SetHoverboardMode(true);
    EXPECT_TRUE(GetPlayer().HoverboardActive());
    EXPECT_TRUE(Object("/Player/Graphics/Hoverboard").ActiveSelf());
    EXPECT_EQ(Graphics().Position().y, game::Player::HeightWhenSkating);
    EXPECT_TRUE(GetAnimator().GetBool("skate_active"));

    Hold(StickCentre.x, StickCentre.y);
    Hold(StickCentre.x + 50.0f, StickCentre.y, 3);
    ASSERT_LT(Roll(), -20.0f);
    const glm::vec3 p = Graphics().Position();
    GetPlayer().SetHoverboardMode(false);
    EXPECT_EQ(Graphics().LocalRotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(Graphics().Position().x, p.x, 1e-5f);
    EXPECT_NEAR(Graphics().Position().y, game::Player::HeightWhenRunning, 1e-6f);
    EXPECT_NEAR(Graphics().Position().z, p.z, 1e-5f);
    EXPECT_FALSE(Object("/Player/Graphics/Hoverboard").ActiveSelf());
    EXPECT_FALSE(GetAnimator().GetBool("skate_active"));
    EXPECT_FALSE(GetPlayer().HoverboardActive());
}

TEST_F(PlayerMovementTest, ALayerBlendRunsOverItsDurationAndANewOneStartsFromTheWeightReached)
{
    Load();
    std::vector<float> weights;
    GetPlayer().StartAnimationLayerBlending(1, 1.0f, 0.5f);
    for (int i = 0; i < 2; ++i)
    {
        Step();
        weights.push_back(GetAnimator().GetLayerWeight(1));
    }
    GetPlayer().StartAnimationLayerBlending(1, 0.0f, 0.5f);
    for (int i = 0; i < 5; ++i)
    {
        Step();
        weights.push_back(GetAnimator().GetLayerWeight(1));
    }
    EXPECT_EQ(weights, (std::vector<float>{0.25f, 0.5f, 0.375f, 0.25f, 0.125f, 0.0f, 0.0f}));

    // A finished blend lets go of the layer.
    GetAnimator().SetLayerWeight(1, 0.75f);
    Step();
    EXPECT_EQ(GetAnimator().GetLayerWeight(1), 0.75f);
}

struct RestoreCase
{
    const char* Name;
    bool File;
    std::uint32_t Money;
    const char* Text;
    std::size_t LightHaptics;
};

TEST_F(PlayerMovementTest, ALoadedSaveRestoresLevelsMoneyAndOwnershipButTheBoardIsNotRidden)
{
    const RestoreCase cases[] = {
        {"saved 12 (a multiple of 4)", true, 12, "12", 1},
        {"saved 13", true, 13, "13", 0},
        {"no file", false, 0, "as authored", 0},
    };
    for (const RestoreCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        ResetScene();
        Haptics.Clear();
        std::filesystem::remove(DataFolder / "save.vorn");
        if (c.File)
        {
            game::SaveData saved;
            saved.PlayerMoney = c.Money;
            saved.PlayerMovementSpeedLevel = 1;
            saved.PlayerCarryCapacityLevel = 1;
            saved.HoverboardBought = true;
            saved.OnboardingCompleted = true;
            saved.HapticEnabled = true;
            WriteSave(game::SerializeSaveData(saved));
        }
        Load(false);
        EXPECT_EQ(GetPlayer().Money(), c.Money);
        EXPECT_EQ(Get<platform::Text>("/UI/Money").Value, c.Text);
        EXPECT_EQ(Haptics.Played(),
                  std::vector<platform::HapticKind>(c.LightHaptics, platform::HapticKind::LightImpact));
        EXPECT_EQ(GetPlayer().MovementSpeedLevel, c.File ? 1 : 0);
        EXPECT_EQ(GetPlayer().CarryLimitLevel, c.File ? 1 : 0);
        EXPECT_EQ(GetPlayer().HoverboardPurchased(), c.File);
        EXPECT_FALSE(GetPlayer().HoverboardActive());
        EXPECT_FALSE(Object("/Player/Graphics/Hoverboard").ActiveSelf());
    }
}

TEST_F(PlayerMovementTest, SavedLevelsBeyondThisBuildsLaddersAreHeldToTheTopInsteadOfCrashing)
{
    game::SaveData saved;
    saved.PlayerMovementSpeedLevel = 9; // a save from a build with longer ladders; this one has two levels
    saved.PlayerCarryCapacityLevel = 200;
    saved.OnboardingCompleted = true;
    WriteSave(game::SerializeSaveData(saved));
    Load(false);
    EXPECT_EQ(GetPlayer().MovementSpeedLevel, 1);
    EXPECT_EQ(GetPlayer().CarryLimitLevel, 1);
    EXPECT_EQ(GetPlayer().CarryLimit(), 10);
}

} // namespace
} // namespace tidewood::test
