/*
 * Gives image shapes their names and lists an image's fields, with their limits, after those of
 * Graphic.
 */
#include "platform/ui/image.h"

namespace platform
{

std::span<const EnumEntry> EnumNames<ImageShape>::Get()
{
    // Numbers must match ImageShape; static storage keeps the returned span valid.
    static constexpr EnumEntry names[] = {
        {0, "Rect"},  {1, "RoundedRect"}, {2, "Circle"}, {3, "Ring"},
        {4, "Frame"}, {5, "Polygon"},     {6, "Line"},
    };
    return names;
}

void Image::Reflect(FieldVisitor& v)
{
    Graphic::Reflect(v);
    Field(v, "Shape", Shape);
    Field(v, "CornerRadius", CornerRadius, AtLeast(0));
    Field(v, "RingThickness", RingThickness, Above(0));
    Field(v, "Points", Points);
}

} // namespace platform
