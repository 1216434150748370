#pragma once
// A text label that stands at its object's world position and is drawn flat, facing the window, over
// the 3D scene and under the canvases: counts and "FULL" over piles, "received/required" call-outs.
//
// Projection needs only the camera's world-to-clip matrix (view x projection, OpenGL clip space:
// visible points have w > 0 and x, y, z within [-w, w]), so any camera can feed it. Sized in world
// units, a label shrinks with distance like the objects around it; sized in pixels, it keeps its size
// on screen. Either way the object's lossy scale (y) scales it, so scale animations of a call-out show.

#include "platform/core/component.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>

namespace platform
{

/// Where a world-space label lands in a window.
struct WorldTextPlacement
{
    glm::vec2 Pixel{0.0f};  ///< the label's centre, window pixels (top left, y down)
    float PixelSize = 0.0f; ///< line height, window pixels
    float Depth = 0.0f;     ///< normalised device depth [-1, 1]; larger is farther
};

/// A world point in window pixels; false when it is behind the eye or outside the depth range.
bool TryProjectToWindow(const glm::mat4& worldToClip, const glm::vec3& world, glm::vec2 windowSize,
                        glm::vec2& pixel, float& depth);

class WorldText final : public Component
{
public:
    TIDEWOOD_COMPONENT(WorldText)

    std::string Value;         ///< what is shown, UTF-8; "\n" breaks lines
    float FontSize = 0.5f;     ///< line height, world units (pixels when SizeInPixels) [> 0]
    bool SizeInPixels = false; ///< true: FontSize is window pixels at any distance
    glm::vec4 Color{1.0f};     ///< r, g, b, a [0, 1]
    bool Bold = false;         ///< the bold face of the UI font
    float OutlineWidth = 0.0f; ///< in FontSize's unit; 0 none
    glm::vec4 OutlineColor{0.0f, 0.0f, 0.0f, 1.0f}; ///< r, g, b, a [0, 1]

    void Reflect(FieldVisitor& v) override;

    /// Where and how large the label shows; false when it cannot be seen (behind the eye, beyond the
    /// depth range, or scaled to nothing).
    bool TryPlace(const glm::mat4& worldToClip, glm::vec2 windowSize, WorldTextPlacement& placement) const;
    /// FontSize and OutlineWidth units to pixels at the label's place, the object's scale included.
    float PixelsPerUnit(const glm::mat4& worldToClip, glm::vec2 windowSize) const;
};

} // namespace platform
