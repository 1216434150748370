#pragma once
// A flat-coloured shape filling its rectangle: a plain or rounded rectangle, a circle or a ring.
// Shapes are drawn with vector primitives, so they stay sharp at every window size.

#include "platform/ui/graphic.h"

#include <cstdint>
#include <span>

namespace platform
{

enum class ImageShape : std::int32_t
{
    Rect = 0,
    RoundedRect = 1,
    Circle = 2, ///< the largest circle centred in the rectangle
    Ring = 3,   ///< the outline of that circle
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
    float RingThickness = 12.0f;         ///< Ring line width, canvas units [> 0]

    void Reflect(FieldVisitor& v) override;
};

} // namespace platform
