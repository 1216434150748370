#pragma once
// CPU-side meshes of the primitive shapes: flat-shaded triangle lists (every triangle has its own
// three vertices, so each face keeps its own normal), built once per shape and kept for the
// process. Triangles wind so that cross(b - a, c - a) points out of the solid.

#include "platform/render/bounds.h"
#include "platform/render/primitive_shape.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace platform
{

struct MeshVertex
{
    glm::vec3 Position;
    glm::vec3 Normal; ///< the face's unit normal
    glm::vec2 Uv;
};

struct Mesh
{
    std::vector<MeshVertex> Vertices; ///< three per triangle
    Bounds LocalBounds;               ///< of the unit shape, before a renderer's Size

    std::size_t TriangleCount() const { return Vertices.size() / 3; }
};

/// The unit mesh of `shape`. Built on first use and never changed; safe to keep references.
const Mesh& PrimitiveMesh(PrimitiveShape shape);

} // namespace platform
