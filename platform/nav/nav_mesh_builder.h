#pragma once
// Bakes a Recast navigation mesh for flat ground with upright obstacles, and owns the Detour mesh.
//
// Input: one flat ground quad (the walkable surface) and a list of obstacle prisms standing on it.
// The bake voxelises the quad, cuts out every obstacle whose height range reaches into the agent's
// height above the ground, erodes the walkable area by the agent radius (so the mesh edges are
// where an agent's centre may go), and turns the result into a single Detour tile.
//
// The ground is flat, so mesh heights are exactly the ground's height (to a ten-thousandth of a
// metre); agents stand on the plane, not a voxel above it.

#include "platform/physics/footprint.h"

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

class dtNavMesh;

namespace platform
{

/// How the walkable area is voxelised; all in metres.
struct NavMeshBuildSettings
{
    float AgentRadius = 0.5f;   ///< clearance kept from obstacles and the ground's edge [> 0]
    float AgentHeight = 2.0f;   ///< obstacles reaching lower than this above the ground block [> 0]
    float AgentMaxClimb = 0.4f; ///< steps an agent may take [>= 0]
    float CellSize = 0.25f;     ///< voxel width and depth; finer cuts closer around obstacles [> 0]
    float CellHeight = 0.125f;  ///< voxel height [> 0]
};

struct NavMeshBuildInput
{
    NavMeshBuildSettings Settings;
    /// The ground quad's corners in world space, in order around it; all at one height.
    std::array<glm::vec3, 4> GroundCorners{};
    /// Upright obstacles standing on the ground (the solid colliders' footprints).
    std::vector<Footprint> Obstacles;
};

class [[nodiscard]] NavMeshBuildStatus
{
public:
    static NavMeshBuildStatus Success() { return {}; }
    static NavMeshBuildStatus Failure(std::string message)
    {
        NavMeshBuildStatus s;
        s._message = std::move(message);
        return s;
    }
    bool Ok() const { return _message.empty(); }
    const std::string& Message() const { return _message; }

private:
    std::string _message;
};

/// A baked mesh. Owns the Detour navigation mesh; queries and crowds built on it must go first.
class BakedNavMesh
{
public:
    BakedNavMesh();
    ~BakedNavMesh();
    BakedNavMesh(const BakedNavMesh&) = delete;
    BakedNavMesh& operator=(const BakedNavMesh&) = delete;

    dtNavMesh& Mesh() const { return *_mesh; }
    float GroundHeight() const { return _groundHeight; }
    int PolygonCount() const { return _polygonCount; }
    int ObstacleCount() const { return _obstacleCount; } ///< obstacles that were cut out
    glm::ivec2 GridSize() const { return _gridSize; }    ///< voxels along X and Z

private:
    friend NavMeshBuildStatus BuildNavMesh(const NavMeshBuildInput& input,
                                           std::unique_ptr<BakedNavMesh>& out);

    dtNavMesh* _mesh = nullptr;
    float _groundHeight = 0.0f;
    int _polygonCount = 0;
    int _obstacleCount = 0;
    glm::ivec2 _gridSize{0};
};

/// Bakes `input`. On success `out` holds the mesh; on failure it is left empty and the status says
/// which step failed and why.
NavMeshBuildStatus BuildNavMesh(const NavMeshBuildInput& input, std::unique_ptr<BakedNavMesh>& out);

} // namespace platform
