/*
 * Checks the geometry of the built-in meshes as plain triangle lists, where three consecutive
 * vertices form one triangle and nothing is indexed. The parameterised suite runs three checks on
 * six solids: a closed surface, normals that agree with the winding, and a fit to the unit box.
 * The flat Plane has open edges and no volume, so it gets its own test of both sides and their
 * texture coordinates.
 */
#include "platform/render/mesh.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

namespace
{
using namespace platform;

using Key = std::tuple<long, long, long>;

// Corners computed separately for neighbouring triangles may differ in their last float bits, so
// positions are compared on a grid of 1e-4: 0.5 becomes 5000, and so does 0.50001. A negative zero
// and a positive zero also land on the same key.
Key Quantise(const glm::vec3& p)
{
    return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

class SolidPrimitives : public ::testing::TestWithParam<PrimitiveShape>
{
};

TEST_P(SolidPrimitives, AreClosedWithEveryEdgeSharedByTwoOppositeTriangles)
{
    const Mesh& mesh = PrimitiveMesh(GetParam());
    ASSERT_GT(mesh.TriangleCount(), 0u);
    std::map<std::pair<Key, Key>, int> directed;
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t)
        for (int e = 0; e < 3; ++e)
        {
            const Key a = Quantise(mesh.Vertices[t * 3 + static_cast<std::size_t>(e)].Position);
            const Key b = Quantise(mesh.Vertices[t * 3 + static_cast<std::size_t>((e + 1) % 3)].Position);
            // Edges are stored with their direction. A triangle a, b, c adds ab, bc and ca, and
            // the neighbour across ab has to add ba when both wind the same way round.
            ++directed[{a, b}];
        }
    for (const auto& [edge, count] : directed)
    {
        EXPECT_EQ(count, 1) << "an edge walked twice the same way: a flipped or doubled face";
        const auto reverse = directed.find({edge.second, edge.first});
        EXPECT_TRUE(reverse != directed.end() && reverse->second == 1) << "an open edge";
    }
}

TEST_P(SolidPrimitives, HaveOutwardFaceNormalsThatAgreeWithTheWinding)
{
    // Every shape is convex around the origin, so each face's normal points away from it.
    const Mesh& mesh = PrimitiveMesh(GetParam());
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t)
    {
        const MeshVertex& a = mesh.Vertices[t * 3];
        const MeshVertex& b = mesh.Vertices[t * 3 + 1];
        const MeshVertex& c = mesh.Vertices[t * 3 + 2];
        const glm::vec3 centroid = (a.Position + b.Position + c.Position) / 3.0f;
        const glm::vec3 winding =
            glm::normalize(glm::cross(b.Position - a.Position, c.Position - a.Position));
        // Only the sign matters here. The centroid serves as the outward direction because it is
        // measured from the origin inside the shape.
        EXPECT_GT(glm::dot(a.Normal, centroid), 0.0f) << "triangle " << t;
        // Two unit vectors have a dot product of 1 only when they point the same way, so a
        // reversed winding gives -1 and fails.
        EXPECT_NEAR(glm::dot(a.Normal, winding), 1.0f, 1e-4f) << "triangle " << t;
        EXPECT_EQ(a.Normal, b.Normal);
        EXPECT_EQ(a.Normal, c.Normal);
    }
}

TEST_P(SolidPrimitives, FillTheUnitBox)
{
    const Bounds& b = PrimitiveMesh(GetParam()).LocalBounds;
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(b.Center[axis], 0.0f, 1e-5f);
        EXPECT_NEAR(b.Extents[axis], 0.5f, 1e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SolidPrimitives,
                         ::testing::Values(PrimitiveShape::Box, PrimitiveShape::Cylinder,
                                           PrimitiveShape::Cone, PrimitiveShape::Sphere,
                                           PrimitiveShape::Capsule, PrimitiveShape::Wedge),
                         [](const auto& shape) { return std::string(EnumName(shape.param)); });

TEST(PlaneMesh, IsFlatAndFacesBothWaysWithTheSameUvs)
{
    const Mesh& mesh = PrimitiveMesh(PrimitiveShape::Plane);
    EXPECT_EQ(mesh.LocalBounds.Extents, glm::vec3(0.5f, 0.0f, 0.5f));
    int up = 0, down = 0;
    for (const MeshVertex& v : mesh.Vertices)
    {
        // The comparison adds 1 or 0. Six vertices per side are two triangles with unshared
        // corners.
        up += v.Normal.y > 0.5f;
        down += v.Normal.y < -0.5f;
        // U runs along +X and V along +Z on both sides.
        EXPECT_FLOAT_EQ(v.Uv.x, v.Position.x + 0.5f);
        EXPECT_FLOAT_EQ(v.Uv.y, v.Position.z + 0.5f);
    }
    EXPECT_EQ(up, 6);
    EXPECT_EQ(down, 6);
}

TEST(PrimitiveShapes, HaveNamesForFiles)
{
    EXPECT_EQ(EnumName(PrimitiveShape::Box), "Box");
    EXPECT_EQ(EnumName(PrimitiveShape::Wedge), "Wedge");
    EXPECT_EQ(EnumName(PrimitiveShape::Capsule), "Capsule");
}

} // namespace
