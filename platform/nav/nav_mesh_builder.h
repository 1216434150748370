#pragma once
// Bakes a Recast navigation mesh for flat ground with upright obstacles, and owns the Detour mesh.
//
// Input: flat ground quads at one height (the walkable surfaces: one per zone, apart or touching)
// and a list of obstacle prisms standing on them. The bake voxelises the quads, cuts out every obstacle whose
// height range reaches into the agent's height above the ground, grown by the agent radius (so the mesh edges
// are where an agent's centre may go), and turns the result into a grid of Detour tiles, square, `TileCells`
// cells on a side, each built on its own from the ground and the obstacles near it (on several threads). A
// new building then costs only the tiles it touches: RebuildChangedTiles swaps those in while the crowd and
// queries keep using the same mesh.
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
    int TileCells = 32;         ///< tile edge in cells; smaller tiles rebuild faster [8, 256]
};

struct NavMeshBuildInput
{
    NavMeshBuildSettings Settings;
    /// The ground quads, each its corners in world space in order around it; all at one height.
    /// Agents walk between two quads only where they touch: apart, they are separate meshes.
    std::vector<std::array<glm::vec3, 4>> Grounds;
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

class TileRebuild;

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
    glm::ivec2 TileGrid() const { return _tileGrid; }    ///< tiles along X and Z
    /// The input of the last bake or rebuild.
    const NavMeshBuildInput& Input() const { return _input; }
    /// True when `input` has this mesh's settings and ground, so that RebuildChangedTiles can take it.
    bool SameGround(const NavMeshBuildInput& input) const;

private:
    friend NavMeshBuildStatus BuildNavMesh(const NavMeshBuildInput& input,
                                           std::unique_ptr<BakedNavMesh>& out);
    friend class TileRebuild;
    friend NavMeshBuildStatus BeginTileRebuild(const BakedNavMesh& mesh, const NavMeshBuildInput& input,
                                               std::unique_ptr<TileRebuild>& out);
    friend NavMeshBuildStatus FinishTileRebuild(BakedNavMesh& mesh, TileRebuild& rebuild, int& rebuiltTiles);

    dtNavMesh* _mesh = nullptr;
    NavMeshBuildInput _input;
    float _groundHeight = 0.0f;
    int _polygonCount = 0;
    int _obstacleCount = 0;
    glm::ivec2 _gridSize{0};
    glm::ivec2 _tileGrid{0};
    std::vector<int> _tilePolygons; ///< per tile, row by row along X
};

/// Bakes `input`. On success `out` holds the mesh; on failure it is left empty and the status says
/// which step failed and why.
NavMeshBuildStatus BuildNavMesh(const NavMeshBuildInput& input, std::unique_ptr<BakedNavMesh>& out);

/// Brings `mesh` in step with `input`, which must have its ground and settings (`SameGround`): the
/// tiles near obstacles that came, went or moved are built again and swapped in; the rest stay, and
/// so does every polygon reference into them. `rebuiltTiles` says how many were built. On failure
/// the mesh is left as it was.
NavMeshBuildStatus RebuildChangedTiles(BakedNavMesh& mesh, const NavMeshBuildInput& input, int& rebuiltTiles);

/// The same rebuild a tile at a time, so that it can be spread over frames: BeginTileRebuild finds
/// the tiles that `input`'s obstacles change, BuildNext builds one of them off to the side (the mesh
/// and every query on it stay as they were), and FinishTileRebuild builds what is left and swaps
/// them all in at once. Tiles are built from the input as it was at the beginning; the mesh must
/// not be baked again in between (FinishTileRebuild then fails and changes nothing).
class TileRebuild
{
public:
    TileRebuild();
    ~TileRebuild();
    TileRebuild(const TileRebuild&) = delete;
    TileRebuild& operator=(const TileRebuild&) = delete;

    int TileCount() const;
    bool Done() const;
    void BuildNext();

private:
    friend NavMeshBuildStatus BeginTileRebuild(const BakedNavMesh& mesh, const NavMeshBuildInput& input,
                                               std::unique_ptr<TileRebuild>& out);
    friend NavMeshBuildStatus FinishTileRebuild(BakedNavMesh& mesh, TileRebuild& rebuild, int& rebuiltTiles);
    /// Builds every tile not yet built, on a few threads when there are many.
    void BuildRest();

    struct Work;
    std::unique_ptr<Work> _work;
};

NavMeshBuildStatus BeginTileRebuild(const BakedNavMesh& mesh, const NavMeshBuildInput& input,
                                    std::unique_ptr<TileRebuild>& out);
NavMeshBuildStatus FinishTileRebuild(BakedNavMesh& mesh, TileRebuild& rebuild, int& rebuiltTiles);

} // namespace platform
