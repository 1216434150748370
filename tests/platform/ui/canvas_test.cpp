/*
 * Checks how a canvas turns a window size into a scale and converts points between window pixels
 * and canvas units. The scale blends the window's width and height ratios to the reference size,
 * the canvas size is the window divided by that scale, and point conversion uses the scale and
 * flips y. The functions take the window size as an argument, except ScreenToCanvasPlane, which
 * reads it from the scene's input.
 */
#include "platform/ui/canvas.h"
#include "ui_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tidewood::test
{
namespace
{

class CanvasTest : public UiFixture
{
};

struct ScaleCase
{
    glm::vec2 Window;
    float Match;
    float Scale;
    glm::vec2 Size;
};

TEST_F(CanvasTest, ScalesBetweenTheWidthAndHeightRatiosInLogSpace)
{
    // With a reference of 1080 by 1920, the scale is the width ratio to the power 1 - Match times
    // the height ratio to the power Match. For the last case that is sqrt(2 x 0.5) = 1, so the
    // canvas equals the window.
    const ScaleCase cases[] = {
        {{540, 960}, 0.5f, 0.5f, {1080, 1920}}, // the reference aspect shows the reference units
        {{1080, 1920}, 0.5f, 1.0f, {1080, 1920}},    {{2160, 3840}, 0.0f, 2.0f, {1080, 1920}},
        {{1080, 1080}, 0.5f, 0.75f, {1440, 1440}},   // sqrt(1 x 0.5625)
        {{1080, 1080}, 0.0f, 1.0f, {1080, 1080}},    // width only
        {{1080, 1080}, 1.0f, 0.5625f, {1920, 1920}}, // height only
        {{2160, 960}, 0.5f, 1.0f, {2160, 960}},      // twice as wide, half as tall
    };
    for (const ScaleCase& c : cases)
    {
        CanvasInstance->MatchWidthOrHeight = c.Match;
        EXPECT_NEAR(CanvasInstance->ScaleFactor(c.Window), c.Scale, 1e-5f) << c.Window.x << "x" << c.Window.y;
        EXPECT_NEAR(CanvasInstance->CanvasSize(c.Window).x, c.Size.x, 1e-2f);
        EXPECT_NEAR(CanvasInstance->CanvasSize(c.Window).y, c.Size.y, 1e-2f);
    }
}

TEST_F(CanvasTest, WindowPixelsAndCanvasUnitsConvertBothWaysAtTwoWindowSizes)
{
    for (const glm::vec2 window : {glm::vec2(540, 960), glm::vec2(1170, 2532)})
    {
        const glm::vec2 canvasSize = CanvasInstance->CanvasSize(window);
        // The window's top left is the canvas's top left: y flips.
        EXPECT_NEAR(CanvasInstance->ScreenToCanvas({0, 0}, window).y, canvasSize.y, 1e-2f);
        EXPECT_EQ(CanvasInstance->ScreenToCanvas({0, window.y}, window), glm::vec2(0.0f));
        for (const glm::vec2 pixel : {glm::vec2(0, 0), window, glm::vec2(123.5f, 456.25f), window * 0.5f})
        {
            const glm::vec2 back =
                CanvasInstance->CanvasToScreen(CanvasInstance->ScreenToCanvas(pixel, window), window);
            EXPECT_NEAR(back.x, pixel.x, 1e-3f);
            EXPECT_NEAR(back.y, pixel.y, 1e-3f);
        }
    }
    // At scale 0.5, x is 135 / 0.5 = 270 and y is (960 - 240) / 0.5 = 1440.
    EXPECT_EQ(CanvasInstance->ScreenToCanvas({135, 240}, {540, 960}), glm::vec2(270, 1440));
}

TEST_F(CanvasTest, TheCanvasPlaneUsesTheScenesWindowSize)
{
    GetScene().GetInput().ScreenSize = {1080, 1920};
    EXPECT_EQ(CanvasInstance->ScreenToCanvasPlane({100, 1920}), glm::vec3(100, 0, 0));
    GetScene().GetInput().ScreenSize = {540, 960};
    // The same canvas now works at scale 0.5, so the point is (100 / 0.5, (960 - 460) / 0.5), with
    // z at 0.
    EXPECT_EQ(CanvasInstance->ScreenToCanvasPlane({100, 460}), glm::vec3(200, 1000, 0));
}

TEST_F(CanvasTest, AnEmptyWindowStillGivesAFiniteScale)
{
    // Both ratios are zero here. Zero has no finite logarithm, and a zero scale would spoil every
    // later division.
    const float scale = CanvasInstance->ScaleFactor({0, 0});
    EXPECT_TRUE(std::isfinite(scale));
    EXPECT_GT(scale, 0.0f);
    EXPECT_TRUE(std::isfinite(CanvasInstance->ScreenToCanvas({10, 10}, {0, 0}).x));
}

} // namespace
} // namespace tidewood::test
