#pragma once
// A text label that stands at its object's world position and is drawn flat, facing the window, over
// the 3D scene and under the canvases: counts and "FULL" over piles, "received/required" call-outs.
//
// Projection needs only the camera's world-to-clip matrix (view x projection, OpenGL clip space:
// visible points have w > 0 and x, y, z within [-w, w]), so any camera can feed it. Sized in world
// units, a label shrinks with distance like the objects around it; sized in pixels, it keeps its size
// on screen. Either way the object's lossy scale (y) scales it, so scale animations of a call-out show.
//
// Two rules keep every label readable on a phone, whatever the content asks for:
// - A label is never drawn smaller than MinScreenHeight, given for a 1080 x 1920 portrait screen and
//   scaled with the window like the canvas (the width and height ratios blended half and half). The
//   object's scale still applies on top, so a call-out that pops in from nothing grows from nothing.
// - Text sits on a rounded plate whose colour and opacity keep MinContrast with the text over any
//   background (a white count over a white awning included). The content's PlateColor is used when it
//   already does; otherwise the plate takes the opposite luminance of the text and the opacity needed.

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
    float MinScreenHeight = 44.0f; ///< smallest line height, pixels of a 1080 x 1920 screen [>= 0]
    glm::vec4 PlateColor{0.0f};    ///< preferred plate colour; alpha 0 leaves it to the rule

    /// The contrast a label's text keeps with its plate over any background.
    static constexpr float MinContrast = 4.5f;
    /// The widest outline drawn, as a fraction of the line height: wider ones fill the letters' gaps.
    static constexpr float MaxOutlineFraction = 0.09f;
    /// A label under this line height, pixels, is not drawn (a call-out scaled away).
    static constexpr float SmallestDrawnHeight = 0.5f;

    void Reflect(FieldVisitor& v) override;

    /// Where and how large the label shows; false when it cannot be seen (behind the eye, beyond the
    /// depth range, or scaled to nothing).
    bool TryPlace(const glm::mat4& worldToClip, glm::vec2 windowSize, WorldTextPlacement& placement) const;
    /// FontSize and OutlineWidth units to pixels at the label's place, the object's scale included
    /// (before the minimum height applies).
    float PixelsPerUnit(const glm::mat4& worldToClip, glm::vec2 windowSize) const;
    /// The plate drawn behind the text: PlateColor when it keeps MinContrast over any background,
    /// else a plate of the opposite luminance, just opaque enough.
    glm::vec4 PlateDrawColor() const;

    /// Window pixels per pixel of the 1080 x 1920 screen MinScreenHeight is given for.
    static float ScreenScale(glm::vec2 windowSize);
};

} // namespace platform
