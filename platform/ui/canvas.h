#pragma once
// The root of a UI tree: a screen-space overlay laid out in reference units of a portrait canvas and
// scaled to the window.
//
// Canvas units: origin at the bottom left of the window, x right, y up. The canvas is always as large
// as the window; only its unit changes with the window's size. Scaling rule: one canvas unit is
//     ScaleFactor = (w / Rx)^(1 - m) * (h / Ry)^m  window pixels,
// with (Rx, Ry) the reference resolution and m `MatchWidthOrHeight`: the lerp of the width and height
// ratios in log space, so a window twice as wide and half as tall as the reference keeps scale 1 at
// m = 0.5, and a window of exactly the reference aspect shows exactly Rx x Ry units at any size.
//
// The "canvas plane" is the flat space a screen-space UI lives in: a point on it is (x, y, 0) in
// canvas units. `UiRect::CanvasPosition` and `SetCanvasPosition` speak this space, so distances
// measured there (a joystick's drag) are independent of the window's pixel density.
//
// A canvas inside another canvas's tree is ignored: the outermost one lays out and draws everything
// below it.

#include "platform/core/component.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace platform
{

class Canvas final : public Component
{
public:
    TIDEWOOD_COMPONENT(Canvas)

    glm::vec2 ReferenceResolution{1080.0f, 1920.0f}; ///< canvas units the layout is authored in [> 0]
    float MatchWidthOrHeight = 0.5f;                 ///< 0 follows the width, 1 the height [0, 1]
    std::int32_t SortOrder = 0;                      ///< higher canvases draw on top and are hit first

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;

    // --- Scaling (window sizes in pixels; the overloads without one use the scene's screen size) --
    /// Window pixels per canvas unit. A window side of 0 counts as 1 pixel.
    float ScaleFactor(glm::vec2 windowSize) const;
    float ScaleFactor() const;
    /// The canvas's extent in canvas units: the window divided by the scale factor.
    glm::vec2 CanvasSize(glm::vec2 windowSize) const;
    glm::vec2 CanvasSize() const;

    // --- Conversions between window pixels (top left, y down) and canvas units (bottom left, y up) --
    glm::vec2 ScreenToCanvas(glm::vec2 pixel, glm::vec2 windowSize) const;
    glm::vec2 ScreenToCanvas(glm::vec2 pixel) const;
    glm::vec2 CanvasToScreen(glm::vec2 point, glm::vec2 windowSize) const;
    glm::vec2 CanvasToScreen(glm::vec2 point) const;
    /// A window pixel as a point on the canvas plane: (canvas x, canvas y, 0).
    glm::vec3 ScreenToCanvasPlane(glm::vec2 pixel) const;

    /// The part of the canvas no notch or gesture bar covers (the scene's `SafeAreaInsets`), in
    /// canvas units: Min bottom left, Max top right. Insets larger than the window leave a line.
    glm::vec2 SafeMin(glm::vec2 windowSize) const;
    glm::vec2 SafeMax(glm::vec2 windowSize) const;

    /// The scene's window size, pixels (what the platform put into the input state).
    glm::vec2 WindowSize() const;
};

} // namespace platform
