#include "platform/ui/world_text.h"
#include "support/scene_fixture.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace tidewood::test
{
namespace
{

using platform::WorldText;
using platform::WorldTextPlacement;

class WorldTextTest : public SceneFixture
{
protected:
    // An eye 10 units in front of the origin looking at it with a 90 degree vertical field of view:
    // at the origin's depth the window's half height (480 pixels) spans 10 world units.
    const glm::vec2 Window{540, 960};
    const glm::mat4 WorldToClip = glm::perspective(glm::radians(90.0f), 540.0f / 960.0f, 0.5f, 100.0f) *
                                  glm::lookAt(glm::vec3(0, 0, -10), glm::vec3(0), glm::vec3(0, 1, 0));

    WorldText& Label(glm::vec3 position)
    {
        auto& go = Make("Callout");
        go.GetTransform().SetPosition(position);
        return go.AddComponent<WorldText>();
    }
};

TEST_F(WorldTextTest, ALabelStandsWhereItsPointProjectsAndScalesWithDistance)
{
    auto& label = Label({0, 5, 0});
    label.FontSize = 0.5f;
    label.MinScreenHeight = 0.0f; // the perspective alone
    WorldTextPlacement p;
    ASSERT_TRUE(label.TryPlace(WorldToClip, Window, p));
    EXPECT_NEAR(p.Pixel.x, 270.0f, 1e-3f);
    EXPECT_NEAR(p.Pixel.y, 240.0f, 1e-3f);
    EXPECT_NEAR(p.PixelSize, 24.0f, 1e-3f); // 48 pixels per unit

    label.GetTransform().SetPosition({0, 0, 10}); // twice as far
    ASSERT_TRUE(label.TryPlace(WorldToClip, Window, p));
    EXPECT_NEAR(p.PixelSize, 12.0f, 1e-3f);
}

TEST_F(WorldTextTest, TheObjectsScaleScalesTheLabelInBothSizeModes)
{
    auto& label = Label({0, 0, 0});
    label.GetTransform().SetLocalScale({2, 2, 2});
    WorldTextPlacement p;
    ASSERT_TRUE(label.TryPlace(WorldToClip, Window, p));
    EXPECT_NEAR(p.PixelSize, 48.0f, 1e-3f);

    label.SizeInPixels = true;
    label.FontSize = 30.0f;
    label.GetTransform().SetPosition({0, 0, 50});
    ASSERT_TRUE(label.TryPlace(WorldToClip, Window, p));
    EXPECT_EQ(p.PixelSize, 60.0f);
}

TEST_F(WorldTextTest, ALabelBehindTheEyeOrScaledToNothingIsNotPlaced)
{
    WorldTextPlacement p;
    EXPECT_FALSE(Label({0, 0, -20}).TryPlace(WorldToClip, Window, p));
    EXPECT_FALSE(Label({0, 0, 200}).TryPlace(WorldToClip, Window, p)); // past the far plane
    auto& flat = Label({0, 0, 0});
    flat.GetTransform().SetLocalScale({1, 0, 1});
    EXPECT_FALSE(flat.TryPlace(WorldToClip, Window, p));
}

} // namespace
} // namespace tidewood::test
