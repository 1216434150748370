#include "platform/ui/world_text.h"

#include "platform/core/game_object.h"
#include "platform/ui/contrast.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace platform
{

bool TryProjectToWindow(const glm::mat4& worldToClip, const glm::vec3& world, glm::vec2 windowSize,
                        glm::vec2& pixel, float& depth)
{
    const glm::vec4 clip = worldToClip * glm::vec4(world, 1.0f);
    if (!(clip.w > 0.0f))
        return false;
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    if (ndc.z < -1.0f || ndc.z > 1.0f)
        return false;
    pixel = {(ndc.x + 1.0f) * 0.5f * windowSize.x, (1.0f - ndc.y) * 0.5f * windowSize.y};
    depth = ndc.z;
    return true;
}

void WorldText::Reflect(FieldVisitor& v)
{
    Field(v, "Value", Value);
    Field(v, "FontSize", FontSize, Above(0));
    Field(v, "SizeInPixels", SizeInPixels);
    Field(v, "Color", Color);
    Field(v, "Bold", Bold);
    Field(v, "OutlineWidth", OutlineWidth);
    Field(v, "OutlineColor", OutlineColor);
    Field(v, "MinScreenHeight", MinScreenHeight, AtLeast(0));
    Field(v, "PlateColor", PlateColor);
}

float WorldText::ScreenScale(glm::vec2 windowSize)
{
    constexpr float ReferenceWidth = 1080.0f;
    constexpr float ReferenceHeight = 1920.0f;
    if (!(windowSize.x > 0.0f) || !(windowSize.y > 0.0f))
        return 0.0f;
    return std::sqrt(windowSize.x / ReferenceWidth * (windowSize.y / ReferenceHeight));
}

glm::vec4 WorldText::PlateDrawColor() const
{
    const glm::vec3 text(Color);
    if (PlateColor.a > 0.0f && WorstContrastOverAnyBackground(text, PlateColor) >= MinContrast)
        return PlateColor;
    // The content's colour when its own hue contrasts with the text, else the darker or the lighter
    // end, whichever stands further from the text.
    constexpr glm::vec3 Dark{0.09f, 0.1f, 0.13f};
    constexpr glm::vec3 Light{1.0f, 1.0f, 1.0f};
    glm::vec3 rgb = ContrastRatio(text, Dark) >= ContrastRatio(text, Light) ? Dark : Light;
    if (PlateColor.a > 0.0f && ContrastRatio(text, glm::vec3(PlateColor)) >= MinContrast)
        rgb = glm::vec3(PlateColor);
    // Just opaque enough, so the world still shows through where it can.
    constexpr float AlphaStep = 0.05f;
    for (float alpha = std::max(PlateColor.a, AlphaStep); alpha < 1.0f; alpha += AlphaStep)
        if (WorstContrastOverAnyBackground(text, {rgb, alpha}) >= MinContrast)
            return {rgb, alpha};
    if (WorstContrastOverAnyBackground(text, {rgb, 1.0f}) >= MinContrast)
        return {rgb, 1.0f};
    // A mid-tone text that even the content's opaque hue cannot carry: black or white always can.
    return {ContrastRatio(text, glm::vec3(0.0f)) >= ContrastRatio(text, glm::vec3(1.0f)) ? glm::vec3(0.0f)
                                                                                         : glm::vec3(1.0f),
            1.0f};
}

float WorldText::PixelsPerUnit(const glm::mat4& worldToClip, glm::vec2 windowSize) const
{
    const float scale = std::abs(GetTransform().LossyScale().y);
    if (SizeInPixels)
        return scale;
    const glm::vec3 anchor = GetTransform().Position();
    const glm::vec4 clip = worldToClip * glm::vec4(anchor, 1.0f);
    if (!(clip.w > 0.0f))
        return 0.0f;
    // Step a little up the window at the label's depth and see how far that is in the world: at one
    // depth, window and world distances are proportional for perspective and orthographic cameras.
    constexpr float Step = 0.125f; // normalised device units
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    const glm::vec4 back = glm::inverse(worldToClip) * glm::vec4(ndc.x, ndc.y + Step, ndc.z, 1.0f);
    if (back.w == 0.0f)
        return 0.0f;
    const float worldDistance = glm::length(glm::vec3(back) / back.w - anchor);
    if (!(worldDistance > 0.0f))
        return 0.0f;
    return Step * 0.5f * windowSize.y / worldDistance * scale;
}

bool WorldText::TryPlace(const glm::mat4& worldToClip, glm::vec2 windowSize,
                         WorldTextPlacement& placement) const
{
    WorldTextPlacement p;
    if (!TryProjectToWindow(worldToClip, GetTransform().Position(), windowSize, p.Pixel, p.Depth))
        return false;
    p.PixelSize = FontSize * PixelsPerUnit(worldToClip, windowSize);
    if (!(p.PixelSize > 0.0f) || !std::isfinite(p.PixelSize))
        return false;
    // The minimum is for the label as authored; its scale animation plays on top of it.
    const float scale = std::abs(GetTransform().LossyScale().y);
    const float minimum = MinScreenHeight * ScreenScale(windowSize);
    p.PixelSize = std::max(p.PixelSize / scale, minimum) * scale;
    if (!(p.PixelSize > 0.0f) || !std::isfinite(p.PixelSize))
        return false;
    placement = p;
    return true;
}

} // namespace platform
