/*
 * Checks that the follow camera snaps to, trails and settles on a point held at a fixed offset
 * from the player. The fixture's stick input moves the player, and the camera's position after
 * each step is compared with a goal computed from the player's transform. Load must come first,
 * since the helpers look up objects in the loaded scene.
 */
#include "game/player/follow_camera.h"
#include "game/player/player.h"
#include "platform/math/conventions.h"
#include "player_fixture.h"

#include <gtest/gtest.h>

namespace tidewood::test
{
namespace
{

// The camera sits 10 above and 8 behind the player.
class FollowCameraTest : public PlayerFixture
{
protected:
    game::FollowCamera& Camera() { return Get<game::FollowCamera>("/Camera"); }
    glm::vec3 CameraAt() { return Camera().GetTransform().Position(); }
    glm::vec3 Goal() { return GetPlayer().GetTransform().Position() + glm::vec3(0, 10, -8); }
};

TEST_F(FollowCameraTest, AfterSetPositionInstantTheCameraIsOnItsGoalAndStaysThere)
{
    Load();
    // Starts far from the goal, so only the snap can bring the camera to (3, 0, 4) + (0, 10, -8) =
    // (3, 10, -4).
    Camera().GetTransform().SetPosition({100, 100, 100});
    PlaceAt({3, 0, 4});
    Camera().SetPositionInstant();
    EXPECT_EQ(CameraAt(), glm::vec3(3, 10, -4));
    for (int i = 0; i < 16; ++i)
    {
        Step();
        EXPECT_EQ(CameraAt(), glm::vec3(3, 10, -4));
    }
}

TEST_F(FollowCameraTest, TheCameraFollowsWhereThePlayerEndsTheFrame)
{
    Load();
    Camera().SetPositionInstant();
    Hold(StickCentre.x, StickCentre.y);
    const glm::vec3 before = CameraAt();
    Hold(StickCentre.x, StickCentre.y - 50.0f); // the player moves half a metre forward in this frame
    glm::vec3 velocity{0.0f};
    // Goal() is read after the step, so it already includes the player's move; a camera updated
    // before the player would still be at its old z.
    const glm::vec3 expected = platform::SmoothDamp(before, Goal(), velocity, 0.1f, DefaultDt);
    EXPECT_GT(GetPlayer().GetTransform().Position().z, 0.49f);
    EXPECT_NEAR(CameraAt().z, expected.z, 1e-5f);
    EXPECT_NEAR(CameraAt().y, expected.y, 1e-5f);
}

TEST_F(FollowCameraTest, APlayerWhoStopsIsReachedWithinAFewTenthsOfASecondWithoutOvershoot)
{
    constexpr float Dt = 1.0f / 64.0f;
    Load();
    Camera().SetPositionInstant();
    Hold(StickCentre.x, StickCentre.y, 1, Dt);
    Hold(StickCentre.x, StickCentre.y - 50.0f, 64, Dt); // a second of running forward
    // Without a real lag here, the approach checked below would prove nothing.
    ASSERT_LT(CameraAt().z, Goal().z - 0.1f) << "lagging behind while the player runs";
    Release(1, Dt);
    const glm::vec3 goal = Goal();
    float last = CameraAt().z;
    int frames = 0;
    for (int frame = 1; frame <= 64; ++frame)
    {
        Step(1, Dt);
        const float z = CameraAt().z;
        EXPECT_LE(z, goal.z) << "frame " << frame;
        EXPECT_GE(z, last) << "frame " << frame;
        last = z;
        // Keeps the first frame within 1 cm of the goal; 0 means not reached yet.
        if (frames == 0 && goal.z - z < 0.01f)
            frames = frame;
    }
    EXPECT_EQ(GetPlayer().GetTransform().Position() + glm::vec3(0, 10, -8), goal) << "the player stood still";
    EXPECT_GT(frames, 0);
    // 32 frames of 1/64 s make 0.5 s.
    EXPECT_LE(frames, 32) << "within half a second";
    EXPECT_NEAR(CameraAt().x, goal.x, 1e-5f);
}

} // namespace
} // namespace tidewood::test
