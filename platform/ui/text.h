#pragma once
// A text label laid out in its rectangle: one or more lines ("\n" breaks), optionally wrapped at
// the rectangle's width, aligned on one of nine points. Text that does not fit is not clipped.
//
// Labels do not catch the pointer unless asked (RaycastTarget starts false): a price on a button or
// the money counter must not keep a press from reaching the button or the joystick.

#include "platform/ui/graphic.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <span>
#include <string>

namespace platform
{

enum class TextAlignment : std::int32_t
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

template <> struct EnumNames<TextAlignment>
{
    static std::span<const EnumEntry> Get();
};

/// The horizontal (0 left, 0.5 centre, 1 right) and vertical (0 top, 0.5 middle, 1 bottom) fractions
/// of an alignment.
glm::vec2 AlignmentFractions(TextAlignment alignment);

class Text final : public Graphic
{
public:
    TIDEWOOD_COMPONENT(Text)

    std::string Value;      ///< what is shown, UTF-8
    float FontSize = 48.0f; ///< line height, canvas units [> 0]
    TextAlignment Alignment = TextAlignment::MiddleCenter;
    bool Bold = false;                              ///< the bold face of the UI font
    bool Wrap = false;                              ///< breaks lines at the rectangle's width
    float OutlineWidth = 0.0f;                      ///< outline around the glyphs, canvas units; 0 none
    glm::vec4 OutlineColor{0.0f, 0.0f, 0.0f, 1.0f}; ///< r, g, b, a [0, 1]
    glm::vec2 ShadowOffset{0.0f};                   ///< drop shadow offset, canvas units (y up); 0 none
    glm::vec4 ShadowColor{0.0f, 0.0f, 0.0f, 0.5f};  ///< r, g, b, a [0, 1]

    Text() { RaycastTarget = false; }

    void Reflect(FieldVisitor& v) override;
};

} // namespace platform
