#include "platform/nav/nav_mesh_builder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <vector>

namespace platform
{
namespace
{
// Recast's build steps report failures through the context; keep the last message for the status.
class BuildContext final : public rcContext
{
public:
    BuildContext() : rcContext(true) {}
    std::string LastError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override
    {
        if (category == RC_LOG_ERROR)
            LastError.assign(msg, static_cast<std::size_t>(std::max(len, 0)));
    }
};

struct RecastDeleter
{
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T> using RecastPtr = std::unique_ptr<T, RecastDeleter>;

// Polygons made from the walkable area carry this flag; queries include every flag by default.
constexpr unsigned short WalkableFlag = 1;
// Voxel rows kept below the ground. The ground is rasterised a hair under a row boundary so that
// its voxel tops land exactly on the ground height (a span's top is rounded up to the next row).
constexpr int RowsBelowGround = 4;
constexpr float GroundRowMargin = 1.0f / 1024.0f; ///< fraction of a cell height

NavMeshBuildStatus Fail(const BuildContext& ctx, std::string_view step)
{
    return NavMeshBuildStatus::Failure(
        ctx.LastError.empty() ? fmt::format("navigation mesh bake failed while {}", step)
                              : fmt::format("navigation mesh bake failed while {}: {}", step, ctx.LastError));
}

// The box grown by `clearance` with rounded corners, as a convex polygon (x, y, z per vertex) whose
// corner arcs lie outside the true circle: each arc is cut into segments tangent to it.
void GrownBox(const Footprint& o, float clearance, float y, std::vector<float>& out)
{
    constexpr int ArcSegments = 4;
    const float step = glm::half_pi<float>() / static_cast<float>(ArcSegments);
    const float outer = clearance / std::cos(step * 0.5f);
    const glm::vec2 u = glm::normalize(o.AxisX);
    const glm::vec2 w{-u.y, u.x};
    // Corners in order round the box; the side each is reached by and the side it is left by have
    // the outward normals normals[k] and normals[k + 1].
    const glm::vec2 corners[4] = {
        o.Center + u * o.HalfSize.x + w * o.HalfSize.y, o.Center - u * o.HalfSize.x + w * o.HalfSize.y,
        o.Center - u * o.HalfSize.x - w * o.HalfSize.y, o.Center + u * o.HalfSize.x - w * o.HalfSize.y};
    const glm::vec2 normals[5] = {u, w, -u, -w, u};
    out.clear();
    auto push = [&](glm::vec2 p)
    {
        out.push_back(p.x);
        out.push_back(y);
        out.push_back(p.y);
    };
    for (int k = 0; k < 4; ++k)
    {
        const glm::vec2 from = normals[k];
        const glm::vec2 to = normals[k + 1];
        push(corners[k] + from * clearance);
        for (int j = 1; j <= ArcSegments; ++j)
        {
            const float angle = (static_cast<float>(j) - 0.5f) * step;
            push(corners[k] + (from * std::cos(angle) + to * std::sin(angle)) * outer);
        }
        push(corners[k] + to * clearance);
    }
}

// Does the obstacle stand in the space an agent occupies above the ground?
bool Blocks(const Footprint& o, float groundY, float agentHeight)
{
    const bool hasArea =
        o.Kind == Footprint::Shape::Circle ? o.Radius > 0.0f : (o.HalfSize.x > 0.0f && o.HalfSize.y > 0.0f);
    return hasArea && o.MaxY > groundY && o.MinY < groundY + agentHeight;
}
} // namespace

BakedNavMesh::BakedNavMesh() = default;

BakedNavMesh::~BakedNavMesh()
{
    dtFreeNavMesh(_mesh);
}

NavMeshBuildStatus BuildNavMesh(const NavMeshBuildInput& input, std::unique_ptr<BakedNavMesh>& out)
{
    out.reset();
    const NavMeshBuildSettings& s = input.Settings;
    if (!(s.AgentRadius > 0.0f) || !(s.AgentHeight > 0.0f) || !(s.AgentMaxClimb >= 0.0f) ||
        !(s.CellSize > 0.0f) || !(s.CellHeight > 0.0f))
        return NavMeshBuildStatus::Failure(fmt::format(
            "navigation mesh settings out of range: AgentRadius {} and AgentHeight {} must be > 0, "
            "AgentMaxClimb {} >= 0, CellSize {} > 0",
            s.AgentRadius, s.AgentHeight, s.AgentMaxClimb, s.CellSize));

    float groundMin = input.GroundCorners[0].y;
    float groundMax = groundMin;
    glm::vec2 lo{input.GroundCorners[0].x, input.GroundCorners[0].z};
    glm::vec2 hi = lo;
    for (const glm::vec3& c : input.GroundCorners)
    {
        groundMin = std::min(groundMin, c.y);
        groundMax = std::max(groundMax, c.y);
        lo = glm::min(lo, glm::vec2(c.x, c.z));
        hi = glm::max(hi, glm::vec2(c.x, c.z));
    }
    if (groundMax - groundMin > s.CellHeight)
        return NavMeshBuildStatus::Failure(fmt::format(
            "the ground must be flat: its corners lie between heights {} and {}", groundMin, groundMax));
    if (!(hi.x - lo.x > 2.0f * (s.AgentRadius + s.CellSize)) ||
        !(hi.y - lo.y > 2.0f * (s.AgentRadius + s.CellSize)))
        return NavMeshBuildStatus::Failure(
            fmt::format("the ground is too small to walk on: {} x {} m", hi.x - lo.x, hi.y - lo.y));
    const float groundY = groundMin;

    rcConfig cfg{};
    cfg.cs = s.CellSize;
    cfg.ch = s.CellHeight;
    cfg.walkableSlopeAngle = 45.0f;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.AgentHeight / s.CellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.AgentMaxClimb / s.CellHeight));
    cfg.walkableRadius = 0; // the clearance is cut exactly, below
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.CellSize);
    // Contours may stray from the voxel edge by half a cell: the clearance margin below absorbs it.
    cfg.maxSimplificationError = 0.5f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = s.CellSize * 6.0f;
    cfg.detailSampleMaxError = s.CellHeight;
    cfg.bmin[0] = lo.x;
    cfg.bmin[1] = groundY - (static_cast<float>(RowsBelowGround) - GroundRowMargin) * s.CellHeight;
    cfg.bmin[2] = lo.y;
    cfg.bmax[0] = hi.x;
    cfg.bmax[1] = groundY + s.AgentHeight + static_cast<float>(RowsBelowGround) * s.CellHeight;
    cfg.bmax[2] = hi.y;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    BuildContext ctx;
    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return Fail(ctx, "making the voxel field");

    // The ground quad as two triangles, walkable by definition (it is flat), drawn in by the agent
    // radius plus one cell: the voxeliser keeps every cell the quad touches.
    const float groundInset = s.AgentRadius + s.CellSize;
    float verts[4 * 3];
    for (std::size_t i = 0; i < 4; ++i)
    {
        const glm::vec3& c = input.GroundCorners[i];
        const glm::vec3& next = input.GroundCorners[(i + 1) % 4];
        const glm::vec3& prev = input.GroundCorners[(i + 3) % 4];
        const glm::vec2 inward = glm::normalize(glm::vec2(next.x - c.x, next.z - c.z)) +
                                 glm::normalize(glm::vec2(prev.x - c.x, prev.z - c.z));
        verts[i * 3 + 0] = c.x + inward.x * groundInset;
        verts[i * 3 + 1] = groundY;
        verts[i * 3 + 2] = c.z + inward.y * groundInset;
    }
    const int tris[] = {0, 1, 2, 0, 2, 3};
    const unsigned char areas[] = {RC_WALKABLE_AREA, RC_WALKABLE_AREA};
    if (!rcRasterizeTriangles(&ctx, verts, 4, tris, areas, 2, *solid, cfg.walkableClimb))
        return Fail(ctx, "voxelising the ground");

    RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return Fail(ctx, "compacting the voxel field");
    solid.reset();

    // Obstacles are upright prisms on flat ground: cut out their footprints grown by the agent radius
    // (and half a cell, since a cell counts as covered when its centre is), so that the mesh edge
    // is where an agent's centre may go.
    int cut = 0;
    const float clearance = s.AgentRadius + 0.5f * s.CellSize;
    const float markMin = cfg.bmin[1];
    const float markMax = cfg.bmax[1];
    std::vector<float> poly;
    for (const Footprint& o : input.Obstacles)
    {
        if (!Blocks(o, groundY, s.AgentHeight))
            continue;
        ++cut;
        if (o.Kind == Footprint::Shape::Circle)
        {
            const float base[3] = {o.Center.x, markMin, o.Center.y};
            rcMarkCylinderArea(&ctx, base, o.Radius + clearance, markMax - markMin, RC_NULL_AREA, *chf);
            continue;
        }
        GrownBox(o, clearance, groundY, poly);
        rcMarkConvexPolyArea(&ctx, poly.data(), static_cast<int>(poly.size() / 3), markMin, markMax,
                             RC_NULL_AREA, *chf);
    }

    if (!rcBuildDistanceField(&ctx, *chf))
        return Fail(ctx, "building the distance field");
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return Fail(ctx, "building regions");

    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return Fail(ctx, "tracing contours");
    RecastPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh))
        return Fail(ctx, "building polygons");
    if (pmesh->npolys == 0)
        return NavMeshBuildStatus::Failure(
            fmt::format("nothing is walkable: the obstacles and the agent radius {} cover the whole ground",
                        s.AgentRadius));
    RecastPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return Fail(ctx, "building the height detail");

    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? WalkableFlag : 0;

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.AgentHeight;
    params.walkableRadius = s.AgentRadius;
    params.walkableClimb = s.AgentMaxClimb;
    std::memcpy(params.bmin, pmesh->bmin, sizeof(params.bmin));
    std::memcpy(params.bmax, pmesh->bmax, sizeof(params.bmax));
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize))
        return NavMeshBuildStatus::Failure(fmt::format(
            "navigation mesh bake failed while packing the Detour tile ({} vertices, {} polygons)",
            pmesh->nverts, pmesh->npolys));

    auto baked = std::make_unique<BakedNavMesh>();
    baked->_mesh = dtAllocNavMesh();
    if (!baked->_mesh)
    {
        dtFree(data);
        return NavMeshBuildStatus::Failure("navigation mesh bake failed: out of memory");
    }
    // With DT_TILE_FREE_DATA the mesh owns `data` once its tile is added; a failed init leaves it ours.
    if (dtStatusFailed(baked->_mesh->init(data, dataSize, DT_TILE_FREE_DATA)))
    {
        dtFree(data);
        return NavMeshBuildStatus::Failure("navigation mesh bake failed while loading the Detour tile");
    }

    baked->_groundHeight = groundY;
    baked->_polygonCount = pmesh->npolys;
    baked->_obstacleCount = cut;
    baked->_gridSize = {cfg.width, cfg.height};
    out = std::move(baked);
    return NavMeshBuildStatus::Success();
}

} // namespace platform
