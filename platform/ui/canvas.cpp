/*
 * Converts between window pixels and canvas units and works out the safe area. All of it rests on
 * ScaleFactor, and the overloads without a window size pass in the scene's current one. Nothing is
 * cached, so a resized window or a changed reference resolution counts from the next call.
 */
#include "platform/ui/canvas.h"

#include "platform/core/scene.h"
#include "platform/ui/ui_event_system.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>

namespace platform
{

void Canvas::Reflect(FieldVisitor& v)
{
    Field(v, "ReferenceResolution", ReferenceResolution);
    Field(v, "MatchWidthOrHeight", MatchWidthOrHeight, Between(0, 1));
    Field(v, "SortOrder", SortOrder);
}

void Canvas::OnEnable()
{
    // Pointer presses on widgets need the event system; it lives as long as the scene.
    (void)GetScene().System<UiEventSystem>();
}

float Canvas::ScaleFactor(glm::vec2 windowSize) const
{
    // Raising each side to at least 1 keeps log2 away from zero, for instance with a minimised
    // window.
    const float w = std::max(windowSize.x, 1.0f);
    const float h = std::max(windowSize.y, 1.0f);
    const float m = std::clamp(MatchWidthOrHeight, 0.0f, 1.0f);
    const float logWidth = std::log2(w / ReferenceResolution.x);
    const float logHeight = std::log2(h / ReferenceResolution.y);
    // With the 1080 x 1920 reference and m = 0.5, a 2160 x 1920 window has logs 1 and 0, blended
    // to 0.5, so the scale is about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * m);
}

float Canvas::ScaleFactor() const
{
    return ScaleFactor(WindowSize());
}

glm::vec2 Canvas::CanvasSize(glm::vec2 windowSize) const
{
    return glm::max(windowSize, glm::vec2(1.0f)) / ScaleFactor(windowSize);
}

glm::vec2 Canvas::CanvasSize() const
{
    return CanvasSize(WindowSize());
}

glm::vec2 Canvas::ScreenToCanvas(glm::vec2 pixel, glm::vec2 windowSize) const
{
    const float scale = ScaleFactor(windowSize);
    const float height = std::max(windowSize.y, 1.0f);
    // The y axis flips around the window height, in pixels, before scaling. In a 2160 x 3840
    // window at scale 2, pixel (200, 3740) becomes (100, 50); CanvasToScreen scales first and then
    // flips, giving the pixel back.
    return {pixel.x / scale, (height - pixel.y) / scale};
}

glm::vec2 Canvas::ScreenToCanvas(glm::vec2 pixel) const
{
    return ScreenToCanvas(pixel, WindowSize());
}

glm::vec2 Canvas::CanvasToScreen(glm::vec2 point, glm::vec2 windowSize) const
{
    const float scale = ScaleFactor(windowSize);
    const float height = std::max(windowSize.y, 1.0f);
    return {point.x * scale, height - point.y * scale};
}

glm::vec2 Canvas::CanvasToScreen(glm::vec2 point) const
{
    return CanvasToScreen(point, WindowSize());
}

glm::vec3 Canvas::ScreenToCanvasPlane(glm::vec2 pixel) const
{
    return glm::vec3(ScreenToCanvas(pixel), 0.0f);
}

glm::vec2 Canvas::SafeMin(glm::vec2 windowSize) const
{
    const glm::vec2 insets = glm::max(GetScene().GetInput().SafeAreaInsets, glm::vec2(0.0f));
    const glm::vec2 size = CanvasSize(windowSize);
    // `insets.y` is the bottom inset in pixels and `insets.x` the top one; the sides have none. At
    // scale 2 a bottom inset of 60 gives y = 30, capped at the canvas height.
    return {0.0f, std::min(insets.y / ScaleFactor(windowSize), size.y)};
}

glm::vec2 Canvas::SafeMax(glm::vec2 windowSize) const
{
    const glm::vec2 insets = glm::max(GetScene().GetInput().SafeAreaInsets, glm::vec2(0.0f));
    const glm::vec2 size = CanvasSize(windowSize);
    // Never below SafeMin, so oversized insets give zero height instead of a negative one.
    return {size.x, std::max(size.y - insets.x / ScaleFactor(windowSize), SafeMin(windowSize).y)};
}

glm::vec2 Canvas::WindowSize() const
{
    return GetScene().GetInput().ScreenSize;
}

} // namespace platform
