#include "platform/ui/world_text.h"

#include "platform/core/game_object.h"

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
    placement = p;
    return true;
}

} // namespace platform
