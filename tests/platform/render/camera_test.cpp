/*
 * Checks the camera's conversions between world and screen, its projection matrix and the choice
 * of the main camera. The projection tests place a camera with MakeCamera, which also gives the
 * scene's input a window size, and then compare a projected point with its known place or with the
 * result of the way back. Screen points carry their depth in z, which the round trip relies on.
 * The main camera test builds its own cameras and changes their tag, enabled state and active
 * state one at a time.
 */
#include "platform/render/camera.h"
#include "support/scene_fixture.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace
{
using namespace platform;

class CameraTest : public tidewood::test::SceneFixture
{
protected:
    static constexpr glm::vec2 Window{540.0f, 960.0f};

    /// The game's view: behind and above the player, looking down at 45 degrees.
    Camera& MakeCamera(bool orthographic = false)
    {
        GameObject& go = Make("Main Camera");
        go.GetTransform().SetPosition({1, 10, -8});
        go.GetTransform().SetEulerAngles({45, 0, 0});
        auto& camera = go.AddComponent<Camera>();
        camera.Orthographic = orthographic;
        // WorldToScreenPoint takes no size argument, so the window size has to be in the scene's
        // input before anything is projected.
        GetScene().GetInput().ScreenSize = Window;
        return camera;
    }
};

TEST_F(CameraTest, WorldToScreenAndBackReturnsThePointForBothProjections)
{
    for (bool orthographic : {false, true})
    {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        ResetScene();
        Camera& camera = MakeCamera(orthographic);
        for (const glm::vec3 world :
             {glm::vec3(0, 0, 0), glm::vec3(3, 1, 2), glm::vec3(-4, 0.5f, 6), glm::vec3(1, 2, 1)})
        {
            const glm::vec3 screen = camera.WorldToScreenPoint(world);
            // The z of the screen point is the depth, which picks one point out of all those that
            // share the pixel.
            const glm::vec3 back = camera.ScreenToWorldPoint(screen);
            EXPECT_NEAR(glm::distance(back, world), 0.0f, 1e-3f)
                << world.x << "," << world.y << "," << world.z;
        }
    }
}

TEST_F(CameraTest, APointInFrontProjectsInsideTheWindowWithTheOriginAtTheTopLeft)
{
    Camera& camera = MakeCamera();
    const glm::vec3 forward = camera.GetTransform().Forward();
    const glm::vec3 ahead = camera.GetTransform().Position() + forward * 10.0f;

    const glm::vec3 centre = camera.WorldToScreenPoint(ahead);
    EXPECT_NEAR(centre.x, Window.x / 2, 1e-2f);
    EXPECT_NEAR(centre.y, Window.y / 2, 1e-2f);
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f) << "depth is the distance along forward";

    // The view falls 10 units while going 10 forward from z = -8, so it meets the ground at
    // exactly (1, 0, 2).
    const glm::vec3 player = camera.WorldToScreenPoint({1, 0, 2});
    EXPECT_GT(player.x, 0.0f);
    EXPECT_LT(player.x, Window.x);
    EXPECT_GT(player.y, 0.0f);
    EXPECT_LT(player.y, Window.y);

    const glm::vec3 up = camera.WorldToScreenPoint(ahead + camera.GetTransform().Up());
    const glm::vec3 right = camera.WorldToScreenPoint(ahead + camera.GetTransform().Right());
    EXPECT_LT(up.y, centre.y) << "up on screen is a smaller y";
    EXPECT_GT(right.x, centre.x);

    // A point one unit behind the camera has a negative depth, which lets callers tell it from one
    // in front.
    EXPECT_LT(camera.WorldToScreenPoint(camera.GetTransform().Position() - forward).z, 0.0f);
}

TEST_F(CameraTest, AScreenRayStartsOnTheNearPlaneAndPassesThroughTheWorldPointSeenThere)
{
    Camera& camera = MakeCamera();
    const glm::vec3 target(2, 0, 3);
    const glm::vec3 screen = camera.WorldToScreenPoint(target);
    const Ray ray = camera.ScreenPointToRay(glm::vec2(screen));
    EXPECT_NEAR(glm::length(ray.Direction), 1.0f, 1e-5f);
    // Dropping the depth leaves only the pixel, so the ray has to find the target's direction
    // itself. The dot product gives the distance to the ray's closest point to the target, which
    // holds only because the direction has unit length.
    const float along = glm::dot(target - ray.Origin, ray.Direction);
    EXPECT_NEAR(glm::distance(ray.GetPoint(along), target), 0.0f, 1e-3f);
    const glm::vec3 toOrigin = ray.Origin - camera.GetTransform().Position();
    // Measured along forward, not as a straight distance: a ray off the centre starts farther than
    // Near from the camera but still on the near plane.
    EXPECT_NEAR(glm::dot(toOrigin, camera.GetTransform().Forward()), camera.Near, 1e-4f);
}

TEST_F(CameraTest, ProjectionMapsTheNearAndFarPlanesToTheClipRange)
{
    Camera& camera = MakeCamera();
    const glm::mat4 p = camera.ProjectionMatrix(Window.x / Window.y);
    // View space looks along positive z, so the planes are at +Near and +Far; dividing by w then
    // gives OpenGL's depth range of -1 to 1.
    const glm::vec4 nearPoint = p * glm::vec4(0, 0, camera.Near, 1);
    const glm::vec4 farPoint = p * glm::vec4(0, 0, camera.Far, 1);
    EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-4f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-4f);
}

TEST_F(CameraTest, MainIsTheTaggedEnabledCameraElseTheFirstEnabledOne)
{
    EXPECT_EQ(Camera::Main(), nullptr);
    auto& first = Make("First").AddComponent<Camera>();
    auto& tagged = Make("Tagged").AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), &first);
    tagged.GetGameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), &tagged);
    // Disabling the component rules out the tagged camera. Below, deactivating the whole object
    // does the same to the other one, and with none left the answer is null.
    tagged.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &first);
    first.GetGameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

} // namespace
