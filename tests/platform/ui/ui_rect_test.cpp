/*
 * Checks how canvas rectangles get their place from anchors, pivot, offset and size, and how safe
 * areas, scale and nested canvases change it. The tests set fields on freshly made objects and
 * read the bounds back without stepping a frame, so the layout has to follow the fields at once.
 * Canvas coordinates grow upwards from the bottom left, window pixels downwards from the top left.
 */
#include "platform/ui/safe_area.h"
#include "ui_fixture.h"

#include <gtest/gtest.h>

namespace tidewood::test
{
namespace
{

using platform::UiBounds;
using platform::UiRect;

class UiRectTest : public UiFixture
{
};

// Compares floats exactly, which suits the whole-number results used here. Min and max are checked
// separately, so a failure shows which corner is off.
void ExpectBounds(const UiBounds& actual, glm::vec2 min, glm::vec2 max)
{
    EXPECT_EQ(actual.Min, min) << "min " << actual.Min.x << ", " << actual.Min.y;
    EXPECT_EQ(actual.Max, max) << "max " << actual.Max.x << ", " << actual.Max.y;
}

// One row of the layout table: the inputs for a rectangle directly under the canvas and the
// corners they must give.
struct AnchorCase
{
    const char* Name;
    glm::vec2 AnchorMin, AnchorMax, Pivot, Position, Size;
    glm::vec2 Min, Max; ///< expected, canvas units on the 1080 x 1920 canvas
};

TEST_F(UiRectTest, AnchorsPivotAndSizePlaceTheRectangleInItsParent)
{
    // The anchors span a part of the parent, the size is added to that span, and the pivot point
    // lands at the anchor plus the offset. Stretched: 1080 - 40 = 1040 wide around 540 gives 20 to
    // 1060. Top right: the pivot is at (1080 - 10, 1920 - 10), and 100 x 50 reaches back from it
    // to (970, 1860).
    const AnchorCase cases[] = {
        {"centred point",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {440, 910},
         {640, 1010}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {20, 20}, {1060, 1900}},
        {"top right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {970, 1860}, {1070, 1910}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 50}, {0, 200}, {0, 50}, {1080, 250}},
    };
    for (const AnchorCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        auto& rect = Make(c.Name, CanvasObject).AddComponent<UiRect>();
        rect.AnchorMin = c.AnchorMin;
        rect.AnchorMax = c.AnchorMax;
        rect.Pivot = c.Pivot;
        rect.AnchoredPosition = c.Position;
        rect.SizeDelta = c.Size;
        ExpectBounds(rect.CanvasRect(), c.Min, c.Max);
    }
}

TEST_F(UiRectTest, ASafeAreaWidgetKeepsClearOfTheCoveredEdgesAndOthersStillSpanTheScreen)
{
    // 60 px of notch and 25 px of gesture bar: 120 and 50 canvas units at half a pixel per unit.
    GetScene().GetInput().SafeAreaInsets = {60.0f, 25.0f};
    // Using one point for both anchors and the pivot puts a 100 x 100 box flush into that corner
    // of its area.
    auto corner = [&](const char* name, glm::vec2 anchor, bool safe)
    {
        auto& go = Make(name, CanvasObject);
        auto& rect = go.AddComponent<UiRect>();
        rect.AnchorMin = rect.AnchorMax = rect.Pivot = anchor;
        rect.SizeDelta = {100, 100};
        if (safe)
            go.AddComponent<platform::SafeArea>();
        return &rect;
    };
    // The notch lowers the usable top to 1920 - 120 = 1800, and the gesture bar raises the bottom
    // to 50; the box without a SafeArea still reaches 1920.
    ExpectBounds(corner("top", {1, 1}, true)->CanvasRect(), {980, 1700}, {1080, 1800});
    ExpectBounds(corner("bottom", {0, 0}, true)->CanvasRect(), {0, 50}, {100, 150});
    ExpectBounds(corner("unsafe top", {1, 1}, false)->CanvasRect(), {980, 1820}, {1080, 1920});

    // A dimmer stretched over the canvas covers the notch; a card placed in the safe area is
    // centred in what is left, and its children follow it.
    auto& dim = Make("Dim", CanvasObject).AddComponent<UiRect>();
    dim.AnchorMin = {0, 0};
    dim.AnchorMax = {1, 1};
    dim.SizeDelta = {0, 0};
    auto& card = Widget("Card", {0, 0}, {400, 400}, &dim.GetGameObject());
    card.AddComponent<platform::SafeArea>();
    auto& button = Widget("Button", {0, 0}, {100, 100}, &card);
    ExpectBounds(dim.CanvasRect(), {0, 0}, {1080, 1920});
    // What is left runs from 50 to 1800, so its middle is y = 925, and 200 units either way give
    // 725 to 1125. The button is centred on the same point.
    ExpectBounds(card.GetComponent<UiRect>()->CanvasRect(), {340, 725}, {740, 1125});
    ExpectBounds(button.GetComponent<UiRect>()->CanvasRect(), {490, 875}, {590, 975});

    // The joystick moves its safe-area knob to a point of the canvas plane: the point is where it lands.
    UiRect* knob = corner("knob", {0, 0}, true);
    knob->Pivot = {0.5f, 0.5f};
    // The knob's anchor sits at y = 50 because of the inset. Taking 400 as the plain offset would
    // land it at 450.
    knob->SetCanvasPosition({300, 400, 0});
    EXPECT_EQ(knob->CanvasPosition(), glm::vec3(300, 400, 0));
}

TEST_F(UiRectTest, ANestedRectangleIsLaidOutInItsParentAndMapsToWindowPixels)
{
    auto& panel = Widget("Panel", {100, 0}, {400, 400}); // (440, 760) to (840, 1160)
    auto& icon = Make("Icon", &panel).AddComponent<UiRect>();
    icon.AnchorMin = icon.AnchorMax = icon.Pivot = {0, 0};
    icon.AnchoredPosition = {10, 20};
    icon.SizeDelta = {50, 50};

    // The icon hangs from the panel's bottom left corner: (440 + 10, 760 + 20) is (450, 780).
    ExpectBounds(icon.CanvasRect(), {450, 780}, {500, 830});
    // Pixels are x / 2 and 960 - y / 2, so the canvas top 830 becomes 545 and the bottom 780
    // becomes 570.
    ExpectBounds(icon.ScreenRect(), {225, 545}, {250, 570}); // y flips: the top edge is the smaller pixel
    // The canvas position is the pivot's point, here the bottom left corner, not the centre.
    EXPECT_EQ(icon.CanvasPosition(), glm::vec3(450, 780, 0));
}

TEST_F(UiRectTest, ALocalScaleScalesTheRectangleAboutItsPivotAndEverythingBelowIt)
{
    auto& panel = Widget("Panel", {100, 0}, {400, 400});
    panel.GetTransform().SetLocalScale({2, 2, 1});
    auto& icon = Make("Icon", &panel).AddComponent<UiRect>();
    icon.AnchorMin = icon.AnchorMax = icon.Pivot = {0, 0};
    icon.AnchoredPosition = {10, 20};
    icon.SizeDelta = {50, 50};

    // Doubling 400 about the centred pivot (640, 960) reaches 400 units each way.
    ExpectBounds(panel.GetComponent<UiRect>()->CanvasRect(), {240, 560}, {1040, 1360});
    // Offset and size both double: 240 + 2 * 10 = 260, 560 + 2 * 20 = 600, and 50 units become
    // 100.
    ExpectBounds(icon.CanvasRect(), {260, 600}, {360, 700});

    // Placing on the canvas plane undoes the parent's scale.
    icon.SetCanvasPosition({300, 700, 5});
    // The z of 5 is dropped, since the point stays on the canvas plane.
    EXPECT_EQ(icon.CanvasPosition(), glm::vec3(300, 700, 0));
    // Measured from the panel's corner (240, 560) and halved: (300 - 240) / 2 = 30 and (700 - 560)
    // / 2 = 70.
    EXPECT_EQ(icon.AnchoredPosition, glm::vec2(30, 70));
}

TEST_F(UiRectTest, AnObjectWithoutARectFillsItsParentsRectangle)
{
    auto& panel = Widget("Panel", {0, 0}, {200, 100});
    auto& plain = Make("Plain", &panel);
    // The layout is asked for by object and window size, as there is no UiRect to ask.
    const auto layout = platform::TryComputeLayout(plain, {540, 960});
    ASSERT_TRUE(layout.has_value());
    ExpectBounds(layout->Bounds, {440, 910}, {640, 1010});
}

TEST_F(UiRectTest, ARectangleUnderNoCanvasHasNoPlace)
{
    auto& rect = Make("Loose").AddComponent<UiRect>();
    EXPECT_EQ(rect.GetCanvas(), nullptr);
    ExpectBounds(rect.CanvasRect(), {0, 0}, {0, 0});
    rect.SetCanvasPosition({100, 100, 0});
    // With no canvas to place it on, the request leaves the offset untouched.
    EXPECT_EQ(rect.AnchoredPosition, glm::vec2(0.0f));
}

TEST_F(UiRectTest, TheOutermostCanvasLaysOutACanvasNestedInIt)
{
    auto& inner = Widget("Inner", {0, 0}, {200, 100});
    inner.AddComponent<platform::Canvas>();
    // The inner object carries a Canvas itself, yet the outer one is reported and the bounds stay
    // in its 1080 x 1920 units.
    EXPECT_EQ(inner.GetComponent<UiRect>()->GetCanvas(), CanvasInstance);
    ExpectBounds(inner.GetComponent<UiRect>()->CanvasRect(), {440, 910}, {640, 1010});
}

} // namespace
} // namespace tidewood::test
