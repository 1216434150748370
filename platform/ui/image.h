#pragma once
// A flat-coloured shape filling its rectangle: a plain or rounded rectangle, a circle or a ring, the
// outline of a rounded rectangle, or a polygon or line through points given as fractions of the
// rectangle, which is how HUD icons are drawn (a board, a phone shaking, a line striking it through).
// Shapes are drawn with vector primitives, so they stay sharp at every window size.

#include "platform/ui/graphic.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <span>
#include <vector>

namespace platform
{

enum class ImageShape : std::int32_t
{
    Rect = 0,
    RoundedRect = 1,
    Circle = 2,  ///< the largest circle centred in the rectangle
    Ring = 3,    ///< the outline of that circle
    Frame = 4,   ///< the outline of the RoundedRect
    Polygon = 5, ///< filled, through Points; convex
    Line = 6,    ///< a line through Points, round-jointed
};

template <> struct EnumNames<ImageShape>
{
    static std::span<const EnumEntry> Get();
};

class Image : public Graphic
{
public:
    TIDEWOOD_COMPONENT(Image)

    ImageShape Shape = ImageShape::Rect; ///< what is drawn in the rectangle
    float CornerRadius = 16.0f;          ///< RoundedRect corners, canvas units [>= 0]
    float RingThickness = 12.0f;         ///< Ring, Frame and Line width, canvas units [> 0]
    /// Polygon and Line corners, fractions of the rectangle: (0, 0) bottom left, (1, 1) top right.
    std::vector<glm::vec2> Points;

    void Reflect(FieldVisitor& v) override;
};

} // namespace platform
