#include "platform/ui/contrast.h"

#include <algorithm>
#include <cmath>

namespace platform
{
namespace
{

float Linear(float display)
{
    const float c = std::clamp(display, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

} // namespace

float RelativeLuminance(const glm::vec3& c)
{
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}

float ContrastRatio(float a, float b)
{
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

float ContrastRatio(const glm::vec3& a, const glm::vec3& b)
{
    return ContrastRatio(RelativeLuminance(a), RelativeLuminance(b));
}

float WorstContrastOverAnyBackground(const glm::vec3& text, const glm::vec4& plate)
{
    // The plate blended over a background: alpha x plate + (1 - alpha) x background, channel by
    // channel. Luminance grows with every channel, so the black and the white background bound
    // every blend; the worst background is the one whose blend comes nearest the text.
    const float alpha = std::clamp(plate.a, 0.0f, 1.0f);
    const glm::vec3 overBlack = alpha * glm::vec3(plate);
    const glm::vec3 overWhite = overBlack + (1.0f - alpha) * glm::vec3(1.0f);
    const float darkest = RelativeLuminance(overBlack);
    const float lightest = RelativeLuminance(overWhite);
    const float t = RelativeLuminance(text);
    if (t >= lightest)
        return ContrastRatio(t, lightest);
    if (t <= darkest)
        return ContrastRatio(t, darkest);
    return 1.0f; // some background makes the plate exactly the text's luminance
}

} // namespace platform
