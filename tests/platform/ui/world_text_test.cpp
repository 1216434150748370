#include "platform/ui/contrast.h"
#include "platform/ui/world_text.h"
#include "support/scene_fixture.h"

#include <cmath>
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

struct ScreenCase
{
    glm::vec2 Window;
    float MinimumPixels; ///< 44 pixels of a 1080 x 1920 screen, scaled as the canvas scales
};

TEST_F(WorldTextTest, AFarLabelKeepsItsMinimumHeightOnEveryScreenAndItsScaleAnimationOnTop)
{
    const ScreenCase cases[] = {
        {{540, 960}, 22.0f},
        {{1280, 1024}, 44.0f * std::sqrt(1280.0f / 1080.0f * (1024.0f / 1920.0f))},
    };
    for (const ScreenCase& c : cases)
    {
        SCOPED_TRACE(c.Window.x);
        ResetScene();
        const glm::mat4 camera =
            glm::perspective(glm::radians(90.0f), c.Window.x / c.Window.y, 0.5f, 100.0f) *
            glm::lookAt(glm::vec3(0, 0, -10), glm::vec3(0), glm::vec3(0, 1, 0));
        auto& label = Label({0, 0, 60}); // "4/4" over a far house: a few pixels by perspective
        label.FontSize = 0.45f;
        WorldTextPlacement p;
        ASSERT_TRUE(label.TryPlace(camera, c.Window, p));
        EXPECT_NEAR(p.PixelSize, c.MinimumPixels, 1e-3f);

        label.GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f}); // a call-out halfway through popping in
        ASSERT_TRUE(label.TryPlace(camera, c.Window, p));
        EXPECT_NEAR(p.PixelSize, 0.5f * c.MinimumPixels, 1e-3f);

        label.GetTransform().SetLocalScale({1, 1, 1});
        label.GetTransform().SetPosition({0, 0, -5}); // near: the perspective size is above the minimum
        ASSERT_TRUE(label.TryPlace(camera, c.Window, p));
        EXPECT_NEAR(p.PixelSize, 0.45f * 0.5f * c.Window.y / 5.0f, 1e-3f);
    }
}

struct PlateCase
{
    const char* Name;
    glm::vec4 Text;
    glm::vec4 Preferred; ///< the content's PlateColor
    bool KeepsPreferred; ///< the preferred plate already keeps the contrast
};

TEST_F(WorldTextTest, EveryLabelsPlateKeepsItsTextReadableOverAnyBackground)
{
    const PlateCase cases[] = {
        {"white count, no plate asked for", {1, 1, 1, 1}, {0, 0, 0, 0}, false},
        {"white count asking for a white plate", {1, 1, 1, 1}, {1, 1, 1, 0.8f}, false},
        {"dark call-out text", {0.227f, 0.227f, 0.282f, 1}, {0, 0, 0, 0}, false},
        {"mid-grey text", {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 0}, false},
        {"orange text on a faint brown plate", {1.0f, 0.6f, 0.1f, 1}, {0.42f, 0.29f, 0.16f, 0.2f}, false},
        {"white text on an opaque dark brown plate", {1, 1, 1, 1}, {0.3f, 0.2f, 0.1f, 1}, true},
    };
    for (const PlateCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        auto& label = Label({0, 0, 0});
        label.Color = c.Text;
        label.PlateColor = c.Preferred;
        const glm::vec4 plate = label.PlateDrawColor();
        EXPECT_GE(platform::WorstContrastOverAnyBackground(glm::vec3(c.Text), plate), WorldText::MinContrast);
        EXPECT_EQ(plate == c.Preferred, c.KeepsPreferred);
    }
}

TEST_F(WorldTextTest, TheWorstBackgroundIsFoundWhereverItLies)
{
    const glm::vec3 white{1.0f}, black{0.0f};
    EXPECT_NEAR(platform::WorstContrastOverAnyBackground(white, {0, 0, 0, 0}), 1.0f, 1e-4f); // on white
    EXPECT_NEAR(platform::WorstContrastOverAnyBackground(black, {1, 1, 1, 0}), 1.0f, 1e-4f); // on black
    EXPECT_NEAR(platform::WorstContrastOverAnyBackground(white, {0, 0, 0, 1}), 21.0f, 1e-3f);
    // Half a black plate over a white background is the worst for white text: sRGB 0.5 behind it.
    EXPECT_NEAR(platform::WorstContrastOverAnyBackground(white, {0, 0, 0, 0.5f}),
                platform::ContrastRatio(white, glm::vec3(0.5f)), 1e-4f);
    // Mid-grey text: a faint plate lets some background match it exactly.
    EXPECT_EQ(platform::WorstContrastOverAnyBackground(glm::vec3(0.5f), {0, 0, 0, 0.3f}), 1.0f);
}

} // namespace
} // namespace tidewood::test
