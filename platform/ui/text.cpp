/*
 * Ties text alignments to their names and layout fractions, and lists a label's own fields for
 * reflection after those of its Graphic base.
 */
#include "platform/ui/text.h"

namespace platform
{

std::span<const EnumEntry> EnumNames<TextAlignment>::Get()
{
    static constexpr EnumEntry names[] = {
        {0, "UpperLeft"},   {1, "UpperCenter"}, {2, "UpperRight"},  {3, "MiddleLeft"}, {4, "MiddleCenter"},
        {5, "MiddleRight"}, {6, "LowerLeft"},   {7, "LowerCenter"}, {8, "LowerRight"},
    };
    return names;
}

glm::vec2 AlignmentFractions(TextAlignment alignment)
{
    // Values run row by row, three to a row: LowerCenter is 7, so column 7 % 3 = 1 and row 7 / 3 =
    // 2 give {0.5, 1}. A value outside 0 to 8 is laid out as centred.
    const auto index = static_cast<std::int32_t>(alignment);
    if (index < 0 || index > 8)
        return {0.5f, 0.5f};
    return {static_cast<float>(index % 3) * 0.5f, static_cast<float>(index / 3) * 0.5f};
}

void Text::Reflect(FieldVisitor& v)
{
    Graphic::Reflect(v);
    Field(v, "Value", Value);
    Field(v, "FontSize", FontSize, Above(0));
    Field(v, "Alignment", Alignment);
    Field(v, "Bold", Bold);
    Field(v, "Wrap", Wrap);
    Field(v, "OutlineWidth", OutlineWidth);
    Field(v, "OutlineColor", OutlineColor);
    Field(v, "ShadowOffset", ShadowOffset);
    Field(v, "ShadowColor", ShadowColor);
}

} // namespace platform
