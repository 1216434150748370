#include "platform/nav/nav_mesh_builder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <span>
#include <thread>
#include <vector>

namespace platform
{
// The builder's own types, named (not in the anonymous namespace) because a TileRebuild holds them.
namespace tilebuild
{
struct TileLayout
{
    rcConfig Config{};   ///< one tile's voxel field, border included; bmin/bmax filled per tile
    glm::vec2 Origin{0}; ///< world XZ of the grid's lower corner
    glm::ivec2 Cells{0}; ///< of the whole ground
    glm::ivec2 Tiles{0};
    float GroundY = 0.0f;
    std::vector<float> GroundVerts; ///< four corners per ground quad, x y z each
    std::vector<int> GroundTris;    ///< two triangles per quad
    float Clearance = 0.0f;         ///< how far an obstacle's cut reaches beyond its footprint
};

struct TileBuild
{
    glm::ivec2 Tile{0};
    unsigned char* Data = nullptr; ///< Detour tile data (dtAlloc'd), or null when nothing is walkable
    int DataSize = 0;
    int Polygons = 0;
    NavMeshBuildStatus Status;
};
} // namespace tilebuild

namespace
{
using tilebuild::TileBuild;
using tilebuild::TileLayout;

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

// Tiles overlap their neighbours by this many cells, so that regions and contours at a tile's edge
// are traced from the same voxels on both sides (Recast's rule: the erosion radius, 0 here, plus 3).
constexpr int TileBorderCells = 3;
// Tiles built at once at most, and the tiles each thread should have at least: a rebuild around a
// building (a handful of tiles, a third of a millisecond each) stays on the calling thread, where
// starting threads would cost more than it saves on a busy machine.
constexpr unsigned MaxBuildThreads = 4;
constexpr std::size_t MinTilesPerThread = 8;

bool SameFootprint(const Footprint& a, const Footprint& b)
{
    return a.Kind == b.Kind && a.Center == b.Center && a.AxisX == b.AxisX && a.HalfSize == b.HalfSize &&
           a.Radius == b.Radius && a.MinY == b.MinY && a.MaxY == b.MaxY;
}

// Everything the tiles of one bake share: the voxel set-up, the grid and the inset ground quad.

/// Widest box around all grounds that one bake covers, metres: 2 km at 0.25 m cells is 64 million
/// cells, already minutes of baking; the game's zones together span under 100 m.
constexpr float MaxGroundSpan = 2000.0f;

NavMeshBuildStatus MakeLayout(const NavMeshBuildInput& input, TileLayout& layout)
{
    const NavMeshBuildSettings& s = input.Settings;
    if (!(s.AgentRadius > 0.0f) || !(s.AgentHeight > 0.0f) || !(s.AgentMaxClimb >= 0.0f) ||
        !(s.CellSize > 0.0f) || !(s.CellHeight > 0.0f) || s.TileCells < 8 || s.TileCells > 256)
        return NavMeshBuildStatus::Failure(fmt::format(
            "navigation mesh settings out of range: AgentRadius {} and AgentHeight {} must be > 0, "
            "AgentMaxClimb {} >= 0, CellSize {} > 0, TileCells {} in [8, 256]",
            s.AgentRadius, s.AgentHeight, s.AgentMaxClimb, s.CellSize, s.TileCells));

    if (input.Grounds.empty())
        return NavMeshBuildStatus::Failure("there is no ground to bake");
    float groundMin = input.Grounds.front()[0].y;
    float groundMax = groundMin;
    glm::vec2 lo{input.Grounds.front()[0].x, input.Grounds.front()[0].z};
    glm::vec2 hi = lo;
    for (const auto& quad : input.Grounds)
    {
        glm::vec2 quadLo{quad[0].x, quad[0].z};
        glm::vec2 quadHi = quadLo;
        for (const glm::vec3& c : quad)
        {
            groundMin = std::min(groundMin, c.y);
            groundMax = std::max(groundMax, c.y);
            quadLo = glm::min(quadLo, glm::vec2(c.x, c.z));
            quadHi = glm::max(quadHi, glm::vec2(c.x, c.z));
        }
        if (!(quadHi.x - quadLo.x > 2.0f * (s.AgentRadius + s.CellSize)) ||
            !(quadHi.y - quadLo.y > 2.0f * (s.AgentRadius + s.CellSize)))
            return NavMeshBuildStatus::Failure(fmt::format("the ground is too small to walk on: {} x {} m",
                                                           quadHi.x - quadLo.x, quadHi.y - quadLo.y));
        lo = glm::min(lo, quadLo);
        hi = glm::max(hi, quadHi);
    }
    // The tiles cover the box around every ground, gaps included: grounds far apart (a mistyped
    // position) would make billions of cells and the bake would never end.
    if (!(hi.x - lo.x <= MaxGroundSpan) || !(hi.y - lo.y <= MaxGroundSpan))
        return NavMeshBuildStatus::Failure(
            fmt::format("the grounds span {} x {} m; one navigation mesh covers at most {} m on a side",
                        hi.x - lo.x, hi.y - lo.y, MaxGroundSpan));
    if (groundMax - groundMin > s.CellHeight)
        return NavMeshBuildStatus::Failure(fmt::format(
            "the ground must be flat: its corners lie between heights {} and {}", groundMin, groundMax));
    layout.GroundY = groundMin;

    rcConfig& cfg = layout.Config;
    cfg = rcConfig{};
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
    cfg.tileSize = s.TileCells;
    cfg.borderSize = TileBorderCells;
    cfg.width = cfg.tileSize + 2 * cfg.borderSize;
    cfg.height = cfg.width;
    cfg.bmin[1] = layout.GroundY - (static_cast<float>(RowsBelowGround) - GroundRowMargin) * s.CellHeight;
    cfg.bmax[1] = layout.GroundY + s.AgentHeight + static_cast<float>(RowsBelowGround) * s.CellHeight;

    layout.Origin = lo;
    const float whole[3] = {lo.x, cfg.bmin[1], lo.y};
    const float wholeMax[3] = {hi.x, cfg.bmax[1], hi.y};
    rcCalcGridSize(whole, wholeMax, cfg.cs, &layout.Cells.x, &layout.Cells.y);
    layout.Tiles = (layout.Cells + glm::ivec2(cfg.tileSize - 1)) / cfg.tileSize;

    // Each ground quad as two triangles, walkable by definition (it is flat), drawn in by the agent
    // radius plus one cell: the voxeliser keeps every cell the quad touches.
    const float groundInset = s.AgentRadius + s.CellSize;
    layout.GroundVerts.clear();
    layout.GroundTris.clear();
    for (const auto& quad : input.Grounds)
    {
        const int first = static_cast<int>(layout.GroundVerts.size() / 3);
        for (std::size_t i = 0; i < 4; ++i)
        {
            const glm::vec3& c = quad[i];
            const glm::vec3& next = quad[(i + 1) % 4];
            const glm::vec3& prev = quad[(i + 3) % 4];
            const glm::vec2 inward = glm::normalize(glm::vec2(next.x - c.x, next.z - c.z)) +
                                     glm::normalize(glm::vec2(prev.x - c.x, prev.z - c.z));
            layout.GroundVerts.push_back(c.x + inward.x * groundInset);
            layout.GroundVerts.push_back(layout.GroundY);
            layout.GroundVerts.push_back(c.z + inward.y * groundInset);
        }
        for (int corner : {0, 1, 2, 0, 2, 3})
            layout.GroundTris.push_back(first + corner);
    }
    // Obstacles are cut out grown by the agent radius, and half a cell since a cell counts as
    // covered when its centre is; the rounded corners' polygon reaches a little further still.
    layout.Clearance = s.AgentRadius + 0.5f * s.CellSize;
    return NavMeshBuildStatus::Success();
}

// A tile's world XZ rectangle, border included.
void TileBounds(const TileLayout& layout, glm::ivec2 tile, glm::vec2& lo, glm::vec2& hi)
{
    const float size = static_cast<float>(layout.Config.tileSize) * layout.Config.cs;
    const float border = static_cast<float>(layout.Config.borderSize) * layout.Config.cs;
    lo = layout.Origin + glm::vec2(tile) * size - glm::vec2(border);
    hi = layout.Origin + glm::vec2(tile + 1) * size + glm::vec2(border);
}

// The XZ rectangle an obstacle's cut may reach.
void CutBounds(const TileLayout& layout, const Footprint& o, glm::vec2& lo, glm::vec2& hi)
{
    const float reach = layout.Clearance * 1.1f + layout.Config.cs;
    lo = o.BoundsMin - glm::vec2(reach);
    hi = o.BoundsMax + glm::vec2(reach);
}

bool RectsOverlap(glm::vec2 aLo, glm::vec2 aHi, glm::vec2 bLo, glm::vec2 bHi)
{
    return aLo.x <= bHi.x && bLo.x <= aHi.x && aLo.y <= bHi.y && bLo.y <= aHi.y;
}

// One tile, from the ground and the obstacles whose cut reaches into it.
void BuildTile(const TileLayout& layout, const NavMeshBuildInput& input, TileBuild& out)
{
    const NavMeshBuildSettings& s = input.Settings;
    rcConfig cfg = layout.Config;
    glm::vec2 lo;
    glm::vec2 hi;
    TileBounds(layout, out.Tile, lo, hi);
    cfg.bmin[0] = lo.x;
    cfg.bmin[2] = lo.y;
    cfg.bmax[0] = hi.x;
    cfg.bmax[2] = hi.y;

    BuildContext ctx;
    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    {
        out.Status = Fail(ctx, "making the voxel field");
        return;
    }
    const int triangles = static_cast<int>(layout.GroundTris.size() / 3);
    const std::vector<unsigned char> areas(static_cast<std::size_t>(triangles), RC_WALKABLE_AREA);
    if (!rcRasterizeTriangles(&ctx, layout.GroundVerts.data(),
                              static_cast<int>(layout.GroundVerts.size() / 3), layout.GroundTris.data(),
                              areas.data(), triangles, *solid, cfg.walkableClimb))
    {
        out.Status = Fail(ctx, "voxelising the ground");
        return;
    }
    RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    {
        out.Status = Fail(ctx, "compacting the voxel field");
        return;
    }
    solid.reset();
    if (chf->spanCount == 0)
        return; // the tile lies outside the walkable ground

    // Obstacles are upright prisms on flat ground: cut out their footprints grown by the clearance.
    const float markMin = cfg.bmin[1];
    const float markMax = cfg.bmax[1];
    std::vector<float> poly;
    for (const Footprint& o : input.Obstacles)
    {
        glm::vec2 cutLo;
        glm::vec2 cutHi;
        CutBounds(layout, o, cutLo, cutHi);
        if (!Blocks(o, layout.GroundY, s.AgentHeight) || !RectsOverlap(cutLo, cutHi, lo, hi))
            continue;
        if (o.Kind == Footprint::Shape::Circle)
        {
            const float base[3] = {o.Center.x, markMin, o.Center.y};
            rcMarkCylinderArea(&ctx, base, o.Radius + layout.Clearance, markMax - markMin, RC_NULL_AREA,
                               *chf);
            continue;
        }
        GrownBox(o, layout.Clearance, layout.GroundY, poly);
        rcMarkConvexPolyArea(&ctx, poly.data(), static_cast<int>(poly.size() / 3), markMin, markMax,
                             RC_NULL_AREA, *chf);
    }

    if (!rcBuildDistanceField(&ctx, *chf))
    {
        out.Status = Fail(ctx, "building the distance field");
        return;
    }
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
    {
        out.Status = Fail(ctx, "building regions");
        return;
    }
    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
    {
        out.Status = Fail(ctx, "tracing contours");
        return;
    }
    if (contours->nconts == 0)
        return;
    RecastPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh))
    {
        out.Status = Fail(ctx, "building polygons");
        return;
    }
    if (pmesh->npolys == 0)
        return;
    RecastPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    {
        out.Status = Fail(ctx, "building the height detail");
        return;
    }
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
    params.tileX = out.Tile.x;
    params.tileY = out.Tile.y;
    params.tileLayer = 0;
    std::memcpy(params.bmin, pmesh->bmin, sizeof(params.bmin));
    std::memcpy(params.bmax, pmesh->bmax, sizeof(params.bmax));
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &out.Data, &out.DataSize))
    {
        out.Status = NavMeshBuildStatus::Failure(fmt::format(
            "navigation mesh bake failed while packing the Detour tile ({}, {}) ({} vertices, {} polygons)",
            out.Tile.x, out.Tile.y, pmesh->nverts, pmesh->npolys));
        return;
    }
    out.Polygons = pmesh->npolys;
}

// Builds every tile of `builds`, on a few threads when there are several. Each tile depends only on
// the input, so the result is the same whatever the threads do.
void BuildTiles(const TileLayout& layout, const NavMeshBuildInput& input, std::span<TileBuild> builds)
{
    const unsigned threads = std::min({MaxBuildThreads, std::max(1u, std::thread::hardware_concurrency()),
                                       static_cast<unsigned>(builds.size() / MinTilesPerThread)});
    if (threads <= 1)
    {
        for (TileBuild& b : builds)
            BuildTile(layout, input, b);
        return;
    }
    std::atomic<std::size_t> next{0};
    auto work = [&]
    {
        for (std::size_t i = next++; i < builds.size(); i = next++)
            BuildTile(layout, input, builds[i]);
    };
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < threads; ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers)
        t.join();
}

TileBuild MakeBuild(int x, int z)
{
    TileBuild b;
    b.Tile = {x, z};
    return b;
}

// The bits a polygon reference needs for `count` things: log2 of the next power of two.
int BitsFor(int count)
{
    int bits = 0;
    while ((1 << bits) < count)
        ++bits;
    return bits;
}

void FreeTiles(std::vector<TileBuild>& builds)
{
    for (TileBuild& b : builds)
    {
        dtFree(b.Data);
        b.Data = nullptr;
    }
}

// The first failure among the builds, or success.
NavMeshBuildStatus FirstFailure(const std::vector<TileBuild>& builds)
{
    for (const TileBuild& b : builds)
        if (!b.Status.Ok())
            return b.Status;
    return NavMeshBuildStatus::Success();
}

int CountBlocking(const NavMeshBuildInput& input, float groundY)
{
    int count = 0;
    for (const Footprint& o : input.Obstacles)
        count += Blocks(o, groundY, input.Settings.AgentHeight) ? 1 : 0;
    return count;
}
} // namespace

BakedNavMesh::BakedNavMesh() = default;

BakedNavMesh::~BakedNavMesh()
{
    dtFreeNavMesh(_mesh);
}

bool BakedNavMesh::SameGround(const NavMeshBuildInput& input) const
{
    const NavMeshBuildSettings& a = _input.Settings;
    const NavMeshBuildSettings& b = input.Settings;
    return a.AgentRadius == b.AgentRadius && a.AgentHeight == b.AgentHeight &&
           a.AgentMaxClimb == b.AgentMaxClimb && a.CellSize == b.CellSize && a.CellHeight == b.CellHeight &&
           a.TileCells == b.TileCells && _input.Grounds == input.Grounds;
}

NavMeshBuildStatus BuildNavMesh(const NavMeshBuildInput& input, std::unique_ptr<BakedNavMesh>& out)
{
    out.reset();
    TileLayout layout;
    if (NavMeshBuildStatus status = MakeLayout(input, layout); !status.Ok())
        return status;

    std::vector<TileBuild> builds;
    for (int z = 0; z < layout.Tiles.y; ++z)
        for (int x = 0; x < layout.Tiles.x; ++x)
            builds.push_back(MakeBuild(x, z));
    BuildTiles(layout, input, builds);
    if (NavMeshBuildStatus status = FirstFailure(builds); !status.Ok())
    {
        FreeTiles(builds);
        return status;
    }
    int polygons = 0;
    int maxTilePolygons = 1;
    for (const TileBuild& b : builds)
    {
        polygons += b.Polygons;
        maxTilePolygons = std::max(maxTilePolygons, b.Polygons);
    }
    if (polygons == 0)
        return NavMeshBuildStatus::Failure(
            fmt::format("nothing is walkable: the obstacles and the agent radius {} cover the whole ground",
                        input.Settings.AgentRadius));

    auto baked = std::make_unique<BakedNavMesh>();
    baked->_mesh = dtAllocNavMesh();
    if (!baked->_mesh)
    {
        FreeTiles(builds);
        return NavMeshBuildStatus::Failure("navigation mesh bake failed: out of memory");
    }
    // A polygon reference packs salt, tile and polygon into 32 bits; the salt needs at least 10 of
    // them. A tile is never rebuilt with more polygons than its area allows, so give each tile as
    // many polygon bits as the salt leaves.
    const int tileCount = layout.Tiles.x * layout.Tiles.y;
    const int tileBits = BitsFor(tileCount);
    dtNavMeshParams meshParams{};
    meshParams.orig[0] = layout.Origin.x;
    meshParams.orig[1] = layout.Config.bmin[1];
    meshParams.orig[2] = layout.Origin.y;
    meshParams.tileWidth = static_cast<float>(layout.Config.tileSize) * layout.Config.cs;
    meshParams.tileHeight = meshParams.tileWidth;
    meshParams.maxTiles = tileCount;
    meshParams.maxPolys = 1 << std::clamp(22 - tileBits, 1, 16);
    if (maxTilePolygons > meshParams.maxPolys || tileBits > 20)
    {
        FreeTiles(builds);
        return NavMeshBuildStatus::Failure(fmt::format(
            "navigation mesh bake failed: {} tiles of up to {} polygons do not fit Detour's 32-bit "
            "polygon references; raise the surface's CellSize",
            tileCount, maxTilePolygons));
    }
    if (dtStatusFailed(baked->_mesh->init(&meshParams)))
    {
        FreeTiles(builds);
        return NavMeshBuildStatus::Failure("navigation mesh bake failed while setting up the tile grid");
    }
    baked->_tilePolygons.assign(static_cast<std::size_t>(tileCount), 0);
    for (TileBuild& b : builds)
    {
        if (!b.Data)
            continue;
        // With DT_TILE_FREE_DATA the mesh owns the data once the tile is in; a failed add leaves it ours.
        if (dtStatusFailed(baked->_mesh->addTile(b.Data, b.DataSize, DT_TILE_FREE_DATA, 0, nullptr)))
        {
            FreeTiles(builds);
            return NavMeshBuildStatus::Failure(fmt::format(
                "navigation mesh bake failed while loading the Detour tile ({}, {})", b.Tile.x, b.Tile.y));
        }
        b.Data = nullptr;
        baked->_tilePolygons[static_cast<std::size_t>(b.Tile.y * layout.Tiles.x + b.Tile.x)] = b.Polygons;
    }

    baked->_input = input;
    baked->_groundHeight = layout.GroundY;
    baked->_polygonCount = polygons;
    baked->_obstacleCount = CountBlocking(input, layout.GroundY);
    baked->_gridSize = layout.Cells;
    baked->_tileGrid = layout.Tiles;
    out = std::move(baked);
    return NavMeshBuildStatus::Success();
}

struct TileRebuild::Work
{
    tilebuild::TileLayout Layout;
    NavMeshBuildInput Input;
    std::vector<tilebuild::TileBuild> Builds;
    std::size_t Next = 0; ///< the first build not yet done
};

TileRebuild::TileRebuild() : _work(std::make_unique<Work>()) {}

TileRebuild::~TileRebuild()
{
    FreeTiles(_work->Builds);
}

int TileRebuild::TileCount() const
{
    return static_cast<int>(_work->Builds.size());
}

bool TileRebuild::Done() const
{
    return _work->Next >= _work->Builds.size();
}

void TileRebuild::BuildNext()
{
    if (Done())
        return;
    BuildTile(_work->Layout, _work->Input, _work->Builds[_work->Next]);
    ++_work->Next;
}

void TileRebuild::BuildRest()
{
    if (Done())
        return;
    BuildTiles(_work->Layout, _work->Input, std::span<TileBuild>(_work->Builds).subspan(_work->Next));
    _work->Next = _work->Builds.size();
}

NavMeshBuildStatus BeginTileRebuild(const BakedNavMesh& mesh, const NavMeshBuildInput& input,
                                    std::unique_ptr<TileRebuild>& out)
{
    out.reset();
    if (!mesh.SameGround(input))
        return NavMeshBuildStatus::Failure("the ground or the bake settings changed: bake the whole mesh");
    auto rebuild = std::make_unique<TileRebuild>();
    TileRebuild::Work& work = *rebuild->_work;
    work.Input = input;
    TileLayout& layout = work.Layout;
    if (NavMeshBuildStatus status = MakeLayout(work.Input, layout); !status.Ok())
        return status;

    // Obstacles that are in one list and not in the other, as often as they differ.
    std::vector<const Footprint*> changed;
    std::vector<bool> matched(mesh._input.Obstacles.size(), false);
    for (const Footprint& now : work.Input.Obstacles)
    {
        bool found = false;
        for (std::size_t i = 0; i < matched.size() && !found; ++i)
            if (!matched[i] && SameFootprint(now, mesh._input.Obstacles[i]))
                matched[i] = found = true;
        if (!found)
            changed.push_back(&now);
    }
    for (std::size_t i = 0; i < matched.size(); ++i)
        if (!matched[i])
            changed.push_back(&mesh._input.Obstacles[i]);

    for (int z = 0; z < layout.Tiles.y; ++z)
        for (int x = 0; x < layout.Tiles.x; ++x)
        {
            glm::vec2 lo;
            glm::vec2 hi;
            TileBounds(layout, {x, z}, lo, hi);
            for (const Footprint* o : changed)
            {
                glm::vec2 cutLo;
                glm::vec2 cutHi;
                CutBounds(layout, *o, cutLo, cutHi);
                if (Blocks(*o, layout.GroundY, input.Settings.AgentHeight) &&
                    RectsOverlap(cutLo, cutHi, lo, hi))
                {
                    work.Builds.push_back(MakeBuild(x, z));
                    break;
                }
            }
        }
    out = std::move(rebuild);
    return NavMeshBuildStatus::Success();
}

NavMeshBuildStatus FinishTileRebuild(BakedNavMesh& mesh, TileRebuild& rebuild, int& rebuiltTiles)
{
    rebuiltTiles = 0;
    rebuild.BuildRest();
    TileRebuild::Work& work = *rebuild._work;
    const TileLayout& layout = work.Layout;
    std::vector<TileBuild>& builds = work.Builds;
    if (!mesh.SameGround(work.Input))
        return NavMeshBuildStatus::Failure("the mesh was baked again since the rebuild began");
    if (NavMeshBuildStatus status = FirstFailure(builds); !status.Ok())
        return status;
    const dtNavMeshParams* meshParams = mesh._mesh->getParams();
    int polygons = mesh._polygonCount;
    for (const TileBuild& b : builds)
    {
        if (b.Polygons > meshParams->maxPolys)
            return NavMeshBuildStatus::Failure(
                fmt::format("navigation mesh rebuild failed: tile ({}, {}) has {} polygons, more than the {} "
                            "it has room for",
                            b.Tile.x, b.Tile.y, b.Polygons, meshParams->maxPolys));
        polygons +=
            b.Polygons - mesh._tilePolygons[static_cast<std::size_t>(b.Tile.y * layout.Tiles.x + b.Tile.x)];
    }
    if (polygons == 0)
        return NavMeshBuildStatus::Failure(
            fmt::format("nothing is walkable: the obstacles and the agent radius {} cover the whole ground",
                        work.Input.Settings.AgentRadius));

    // Swap the tiles in. Removing a tile frees its data (the mesh owns it) and bumps its salt, so
    // references into the old tile read as invalid from now on.
    for (TileBuild& b : builds)
    {
        const std::size_t index = static_cast<std::size_t>(b.Tile.y * layout.Tiles.x + b.Tile.x);
        if (const dtTileRef old = mesh._mesh->getTileRefAt(b.Tile.x, b.Tile.y, 0))
            mesh._mesh->removeTile(old, nullptr, nullptr);
        mesh._tilePolygons[index] = 0;
        if (!b.Data)
            continue;
        if (dtStatusFailed(mesh._mesh->addTile(b.Data, b.DataSize, DT_TILE_FREE_DATA, 0, nullptr)))
        {
            // Only running out of memory gets here; the tile stays a hole and the rest goes on.
            dtFree(b.Data);
            b.Data = nullptr;
            polygons -= b.Polygons;
            continue;
        }
        b.Data = nullptr;
        mesh._tilePolygons[index] = b.Polygons;
    }
    mesh._input = std::move(work.Input);
    mesh._polygonCount = polygons;
    mesh._obstacleCount = CountBlocking(mesh._input, layout.GroundY);
    rebuiltTiles = static_cast<int>(builds.size());
    return NavMeshBuildStatus::Success();
}

NavMeshBuildStatus RebuildChangedTiles(BakedNavMesh& mesh, const NavMeshBuildInput& input, int& rebuiltTiles)
{
    rebuiltTiles = 0;
    std::unique_ptr<TileRebuild> rebuild;
    if (NavMeshBuildStatus status = BeginTileRebuild(mesh, input, rebuild); !status.Ok())
        return status;
    return FinishTileRebuild(mesh, *rebuild, rebuiltTiles);
}

} // namespace platform
