#include "platform/render/mesh.h"

#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <limits>

namespace platform
{
namespace
{

// Low segment counts are the look, not a budget: faces should read as facets.
constexpr int RoundSegments = 12;
constexpr int SphereBands = 6;
constexpr int CapsuleCapBands = 3;

class MeshBuilder
{
public:
    /// Adds the triangle unless it is degenerate (lathe poles produce those).
    void Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec2& ua,
                  const glm::vec2& ub, const glm::vec2& uc)
    {
        const glm::vec3 n = glm::cross(b - a, c - a);
        const float length = glm::length(n);
        if (length < 1e-7f)
            return;
        const glm::vec3 normal = n / length;
        _mesh.Vertices.push_back({a, normal, ua});
        _mesh.Vertices.push_back({b, normal, ub});
        _mesh.Vertices.push_back({c, normal, uc});
    }

    /// A planar quad a-b-c-d; cross(b - a, c - a) must point outward.
    void Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
              const std::array<glm::vec2, 4>& uv = {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1),
                                                    glm::vec2(0, 1)})
    {
        Triangle(a, b, c, uv[0], uv[1], uv[2]);
        Triangle(a, c, d, uv[0], uv[2], uv[3]);
    }

    /// Box face centred at `centre` with outward normal cross(u, v); u and v are half-edges.
    void Face(const glm::vec3& centre, const glm::vec3& u, const glm::vec3& v)
    {
        Quad(centre - u - v, centre + u - v, centre + u + v, centre - u + v);
    }

    /// Sweeps a profile of (radius, y) points, listed from bottom to top, around the Y axis.
    /// A profile that starts and ends at radius 0 closes itself.
    void Lathe(const std::vector<glm::vec2>& profile, int segments)
    {
        auto at = [segments](const glm::vec2& p, int i)
        {
            const float angle =
                glm::two_pi<float>() * static_cast<float>(i % segments) / static_cast<float>(segments);
            return glm::vec3(p.x * std::cos(angle), p.y, p.x * std::sin(angle));
        };
        const float rows = static_cast<float>(profile.size() - 1);
        for (std::size_t k = 0; k + 1 < profile.size(); ++k)
            for (int i = 0; i < segments; ++i)
            {
                const float u0 = static_cast<float>(i) / static_cast<float>(segments);
                const float u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
                const float v0 = static_cast<float>(k) / rows;
                const float v1 = static_cast<float>(k + 1) / rows;
                Quad(at(profile[k], i), at(profile[k + 1], i), at(profile[k + 1], i + 1),
                     at(profile[k], i + 1),
                     {glm::vec2(u0, v0), glm::vec2(u0, v1), glm::vec2(u1, v1), glm::vec2(u1, v0)});
            }
    }

    Mesh Finish()
    {
        glm::vec3 lo(std::numeric_limits<float>::max());
        glm::vec3 hi(-std::numeric_limits<float>::max());
        for (const MeshVertex& v : _mesh.Vertices)
        {
            lo = glm::min(lo, v.Position);
            hi = glm::max(hi, v.Position);
        }
        _mesh.LocalBounds = Bounds::FromMinMax(lo, hi);
        return std::move(_mesh);
    }

private:
    Mesh _mesh;
};

Mesh BuildBox()
{
    MeshBuilder b;
    const glm::vec3 x(0.5f, 0, 0), y(0, 0.5f, 0), z(0, 0, 0.5f);
    b.Face(x, y, z);
    b.Face(-x, z, y);
    b.Face(y, z, x);
    b.Face(-y, x, z);
    b.Face(z, x, y);
    b.Face(-z, y, x);
    return b.Finish();
}

Mesh BuildCylinder()
{
    MeshBuilder b;
    b.Lathe({{0, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0, 0.5f}}, RoundSegments);
    return b.Finish();
}

Mesh BuildCone()
{
    MeshBuilder b;
    b.Lathe({{0, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}}, RoundSegments);
    return b.Finish();
}

/// Rings of a half sphere of radius (rx, ry) from its equator toward a pole, shifted by `centreY`.
void AppendCap(std::vector<glm::vec2>& profile, int bands, float rx, float ry, float centreY, bool top)
{
    for (int j = 0; j <= bands; ++j)
    {
        const int step = top ? j : bands - j;
        const float phi = glm::half_pi<float>() * static_cast<float>(step) / static_cast<float>(bands);
        const float sign = top ? 1.0f : -1.0f;
        // The pole is exactly on the axis so its triangles collapse and are dropped.
        const float radius = step == bands ? 0.0f : rx * std::cos(phi);
        profile.emplace_back(radius, centreY + sign * ry * std::sin(phi));
    }
}

Mesh BuildSphere()
{
    std::vector<glm::vec2> profile;
    AppendCap(profile, SphereBands / 2, 0.5f, 0.5f, 0.0f, false);
    profile.pop_back(); // the equator ring starts the top cap too
    AppendCap(profile, SphereBands / 2, 0.5f, 0.5f, 0.0f, true);
    MeshBuilder b;
    b.Lathe(profile, RoundSegments);
    return b.Finish();
}

Mesh BuildCapsule()
{
    std::vector<glm::vec2> profile;
    AppendCap(profile, CapsuleCapBands, 0.5f, 0.25f, -0.25f, false);
    AppendCap(profile, CapsuleCapBands, 0.5f, 0.25f, 0.25f, true);
    MeshBuilder b;
    b.Lathe(profile, RoundSegments);
    return b.Finish();
}

Mesh BuildPlane()
{
    MeshBuilder b;
    const glm::vec3 a(-0.5f, 0, -0.5f), bx(0.5f, 0, -0.5f), c(0.5f, 0, 0.5f), d(-0.5f, 0, 0.5f);
    // Top (+Y) and bottom (-Y) share UVs so a bar reads the same from either side.
    b.Quad(a, d, c, bx, {glm::vec2(0, 0), glm::vec2(0, 1), glm::vec2(1, 1), glm::vec2(1, 0)});
    b.Quad(a, bx, c, d, {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 1)});
    return b.Finish();
}

Mesh BuildWedge()
{
    MeshBuilder b;
    auto p = [](float x, float y, float z) { return glm::vec3(x, y, z); };
    const float h = 0.5f;
    // Ends (+X and -X), then the floor, then the back and front slopes meeting at the ridge.
    b.Triangle(p(h, -h, -h), p(h, h, 0), p(h, -h, h), {0, 0}, {0.5f, 1}, {1, 0});
    b.Triangle(p(-h, -h, -h), p(-h, -h, h), p(-h, h, 0), {0, 0}, {1, 0}, {0.5f, 1});
    b.Quad(p(-h, -h, -h), p(h, -h, -h), p(h, -h, h), p(-h, -h, h));
    b.Quad(p(-h, -h, -h), p(-h, h, 0), p(h, h, 0), p(h, -h, -h));
    b.Quad(p(-h, -h, h), p(h, -h, h), p(h, h, 0), p(-h, h, 0));
    return b.Finish();
}

} // namespace

const Mesh& PrimitiveMesh(PrimitiveShape shape)
{
    // Immutable once built, so a process-wide cache needs no reset.
    static const std::array<Mesh, PrimitiveShapeCount> meshes{
        BuildBox(), BuildCylinder(), BuildCone(), BuildSphere(), BuildCapsule(), BuildPlane(), BuildWedge(),
    };
    const auto index = static_cast<std::size_t>(shape);
    return index < meshes.size() ? meshes[index] : meshes[0];
}

} // namespace platform
