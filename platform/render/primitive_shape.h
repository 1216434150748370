#pragma once
// The primitive shapes every visible thing in the game is built from. Each fills the unit box
// [-0.5, 0.5]^3 (the Plane lies flat in it at y = 0), so a renderer's `Size` is its extent.

#include "platform/core/fields.h"

#include <array>
#include <cstdint>
#include <span>

namespace platform
{

enum class PrimitiveShape : std::int32_t
{
    Box = 0,
    Cylinder = 1, ///< axis along Y
    Cone = 2,     ///< base at y = -0.5, apex at y = +0.5
    Sphere = 3,
    Capsule = 4, ///< axis along Y; the caps are round when Size.y is twice Size.x
    Plane = 5,   ///< in XZ, seen from both sides; UV (0,0) at -X,-Z and (1,1) at +X,+Z
    Wedge = 6,   ///< triangular prism with its ridge along X at the top: roofs, tents
};

inline constexpr int PrimitiveShapeCount = 7;

template <> struct EnumNames<PrimitiveShape>
{
    static std::span<const EnumEntry> Get()
    {
        static constexpr std::array<EnumEntry, PrimitiveShapeCount> names{{
            {0, "Box"},
            {1, "Cylinder"},
            {2, "Cone"},
            {3, "Sphere"},
            {4, "Capsule"},
            {5, "Plane"},
            {6, "Wedge"},
        }};
        return names;
    }
};

} // namespace platform
