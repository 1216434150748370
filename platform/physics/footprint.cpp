/*
 * Builds footprints and answers two questions about them: whether two volumes overlap, and how far
 * a circle must move to leave a shape. Overlaps rejects on height and bounding rectangles before
 * choosing an exact planar test by shape kinds. Box tests against circles work in the box's own
 * axes, where the nearest point is a plain clamp. Comparisons are strict, so shapes that only
 * touch stay apart.
 */
#include "platform/physics/footprint.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace platform
{
namespace
{
// A centre this close to another counts as coincident; the push then takes a fixed direction so
// that the result does not depend on rounding noise.
constexpr float CoincidentDistance = 1e-6f;

// The box axes are unit length and perpendicular, so two dot products give the coordinates;
// ToWorldDirection reverses this for directions, without the centre.
glm::vec2 ToLocal(const Footprint& box, glm::vec2 point)
{
    const glm::vec2 d = point - box.Center;
    return {glm::dot(d, box.AxisX), glm::dot(d, box.AxisZ())};
}

glm::vec2 ToWorldDirection(const Footprint& box, glm::vec2 local)
{
    return local.x * box.AxisX + local.y * box.AxisZ();
}

/// Half the width of `box` measured along the unit direction `axis`.
float ExtentAlong(const Footprint& box, glm::vec2 axis)
{
    // A box with half sizes (2, 1) turned 45 degrees reaches about 1.41 + 0.71 = 2.12 along world
    // X.
    return box.HalfSize.x * std::abs(glm::dot(box.AxisX, axis)) +
           box.HalfSize.y * std::abs(glm::dot(box.AxisZ(), axis));
}

bool CircleOverlapsCircle(const Footprint& a, const Footprint& b)
{
    const glm::vec2 d = a.Center - b.Center;
    const float reach = a.Radius + b.Radius;
    // Comparing squares avoids a square root.
    return glm::dot(d, d) < reach * reach;
}

bool CircleOverlapsBox(const Footprint& circle, const Footprint& box)
{
    const glm::vec2 local = ToLocal(box, circle.Center);
    // Clamping gives the box point nearest the circle's centre: with half sizes (2, 1), local (3,
    // 0.5) gives (2, 0.5), a distance of 1.
    const glm::vec2 nearest = glm::clamp(local, -box.HalfSize, box.HalfSize);
    const glm::vec2 d = local - nearest;
    const float distanceSq = glm::dot(d, d);
    if (distanceSq > 0.0f)
        return distanceSq < circle.Radius * circle.Radius;
    // The centre lies in the closed box: any radius overlaps, a bare point only strictly inside.
    return circle.Radius > 0.0f || (std::abs(local.x) < box.HalfSize.x && std::abs(local.y) < box.HalfSize.y);
}

bool BoxOverlapsBox(const Footprint& a, const Footprint& b)
{
    // Separating axes: the two edge directions of each box.
    const glm::vec2 d = b.Center - a.Center;
    // One axis with a gap proves the boxes apart; they overlap only if all four fail to separate
    // them.
    for (const glm::vec2 axis : {a.AxisX, a.AxisZ(), b.AxisX, b.AxisZ()})
        if (std::abs(glm::dot(d, axis)) >= ExtentAlong(a, axis) + ExtentAlong(b, axis))
            return false;
    return true;
}
} // namespace

Footprint Footprint::MakeBox(glm::vec2 center, glm::vec2 axisX, glm::vec2 halfSize, float minY, float maxY)
{
    Footprint f;
    f.Kind = Shape::Box;
    f.Center = center;
    f.AxisX = axisX;
    f.HalfSize = halfSize;
    f.MinY = minY;
    f.MaxY = maxY;
    // Must follow the fields above, since the bounds are computed from them.
    f.Finish();
    return f;
}

Footprint Footprint::MakeCircle(glm::vec2 center, float radius, float minY, float maxY)
{
    Footprint f;
    f.Kind = Shape::Circle;
    f.Center = center;
    f.Radius = radius;
    f.MinY = minY;
    f.MaxY = maxY;
    f.Finish();
    return f;
}

void Footprint::Finish()
{
    glm::vec2 extent{Radius};
    if (Kind == Shape::Box)
        extent = {ExtentAlong(*this, {1.0f, 0.0f}), ExtentAlong(*this, {0.0f, 1.0f})};
    BoundsMin = Center - extent;
    BoundsMax = Center + extent;
}

bool OverlapsInHeight(const Footprint& a, const Footprint& b)
{
    return a.MinY < b.MaxY && b.MinY < a.MaxY;
}

bool BoundsOverlap(const Footprint& a, const Footprint& b)
{
    return a.BoundsMin.x < b.BoundsMax.x && b.BoundsMin.x < a.BoundsMax.x && a.BoundsMin.y < b.BoundsMax.y &&
           b.BoundsMin.y < a.BoundsMax.y;
}

bool Overlaps(const Footprint& a, const Footprint& b)
{
    // The shape tests below look only at the plane, so height has to be settled here.
    if (!OverlapsInHeight(a, b) || !BoundsOverlap(a, b))
        return false;
    using S = Footprint::Shape;
    if (a.Kind == S::Circle && b.Kind == S::Circle)
        return CircleOverlapsCircle(a, b);
    if (a.Kind == S::Circle)
        return CircleOverlapsBox(a, b);
    if (b.Kind == S::Circle)
        return CircleOverlapsBox(b, a);
    return BoxOverlapsBox(a, b);
}

glm::vec2 PushOutOfShape(glm::vec2 center, float radius, const Footprint& shape)
{
    if (shape.Kind == Footprint::Shape::Circle)
    {
        const glm::vec2 d = center - shape.Center;
        const float reach = radius + shape.Radius;
        const float distance = glm::length(d);
        if (distance >= reach)
            return glm::vec2{0.0f};
        // Too close for a usable direction or a stable division, so the full reach is taken along
        // world X.
        if (distance < CoincidentDistance)
            return {reach, 0.0f};
        // Scales the offset to the missing distance: reach 1.5 at distance 1.2 gives a factor of
        // 0.25 and a push of 0.3.
        return d * ((reach - distance) / distance);
    }

    const glm::vec2 local = ToLocal(shape, center);
    const glm::vec2 nearest = glm::clamp(local, -shape.HalfSize, shape.HalfSize);
    const glm::vec2 d = local - nearest;
    const float distanceSq = glm::dot(d, d);
    if (distanceSq > 0.0f)
    {
        if (distanceSq >= radius * radius)
            return glm::vec2{0.0f};
        const float distance = std::sqrt(distanceSq);
        // `d` is in box axes and must be turned back to world. Radius 0.5 at distance 0.2 pushes
        // 0.3 away from the nearest point.
        return ToWorldDirection(shape, d * ((radius - distance) / distance));
    }
    // The centre is inside: leave through the nearest face.
    const float depthX = shape.HalfSize.x - std::abs(local.x);
    const float depthZ = shape.HalfSize.y - std::abs(local.y);
    // The push covers the depth to the face plus the radius. With half sizes (2, 1), local (1.5,
    // 0.2) and radius 0.5, the depths are 0.5 and 0.8, so the circle moves 1.0 along X to 2.5.
    // Equal depths choose X, and a coordinate of zero leaves on the positive side.
    if (depthX <= depthZ)
        return ToWorldDirection(shape, {(local.x < 0.0f ? -1.0f : 1.0f) * (depthX + radius), 0.0f});
    return ToWorldDirection(shape, {0.0f, (local.y < 0.0f ? -1.0f : 1.0f) * (depthZ + radius)});
}

} // namespace platform
