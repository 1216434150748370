#pragma once
// Luminance contrast of drawn colours, for labels that must stay readable over anything.
//
// Colours here are the display values the UI draws with (sRGB, as ImGui blends them); luminance is
// relative luminance of those values, and a contrast ratio runs from 1 (the same) to 21 (black on
// white). 4.5 is the usual floor for small text.

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace platform
{

/// Relative luminance of a display colour [0, 1].
float RelativeLuminance(const glm::vec3& displayColor);
/// (lighter + 0.05) / (darker + 0.05) of two luminances [1, 21].
float ContrastRatio(float luminanceA, float luminanceB);
float ContrastRatio(const glm::vec3& a, const glm::vec3& b);

/// The lowest contrast `text` can have with a plate of `plate` (its alpha blended over whatever is
/// behind), over every possible background colour.
float WorstContrastOverAnyBackground(const glm::vec3& text, const glm::vec4& plate);

} // namespace platform
