#pragma once
// The shape every collider occupies in the world: a 2D shape on the ground plane (XZ) and a height
// range. The game is played on flat ground, so this is all the collision layer ever needs.
//
// 2D vectors here hold (world X, world Z). Boxes turn about Y only; capsules are circles.
// Shapes that only touch (zero depth) do not overlap, on the plane and in height alike.

#include <glm/vec2.hpp>

namespace platform
{

struct Footprint
{
    enum class Shape
    {
        Box,
        Circle,
    };

    Shape Kind = Shape::Circle;
    glm::vec2 Center{0.0f};      ///< world XZ
    glm::vec2 AxisX{1.0f, 0.0f}; ///< box: world XZ direction of its local +X, unit (local +Z is AxisZ())
    glm::vec2 HalfSize{0.0f};    ///< box: half extents along its local X and Z [>= 0]
    float Radius = 0.0f;         ///< circle radius [>= 0]
    float MinY = 0.0f;           ///< world height range [MinY <= MaxY]
    float MaxY = 0.0f;
    glm::vec2 BoundsMin{0.0f}; ///< world XZ bounding rectangle, filled by `Finish`
    glm::vec2 BoundsMax{0.0f};

    static Footprint MakeBox(glm::vec2 center, glm::vec2 axisX, glm::vec2 halfSize, float minY, float maxY);
    static Footprint MakeCircle(glm::vec2 center, float radius, float minY, float maxY);

    /// Local +Z of a box on the plane, unit.
    glm::vec2 AxisZ() const { return {-AxisX.y, AxisX.x}; }
    /// Recomputes the bounding rectangle after Center, axes or sizes changed.
    void Finish();
};

/// Height ranges overlap with positive depth.
bool OverlapsInHeight(const Footprint& a, const Footprint& b);
/// Bounding rectangles overlap with positive area (a cheap reject before the exact test).
bool BoundsOverlap(const Footprint& a, const Footprint& b);
/// Exact overlap of the two volumes (shape on the plane and height), positive depth only.
bool Overlaps(const Footprint& a, const Footprint& b);

/// The smallest displacement of a circle (`center`, `radius`) that ends its overlap with `shape` on
/// the plane; zero when they do not overlap. Height is not considered here.
glm::vec2 PushOutOfShape(glm::vec2 center, float radius, const Footprint& shape);

} // namespace platform
