#include "platform/nav/navigation_system.h"

#include "platform/core/log.h"
#include "platform/math/conventions.h"
#include "platform/nav/crowd_body.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/kinematic_body.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vector_relational.hpp>

namespace platform
{
namespace
{
// The crowd's corridors hold at most this many polygons (dtCrowd's own path limit).
constexpr int MaxPathPolygons = 256;
// An agent held where the game put it is released once the crowd moves it this far, metres.
constexpr float HoldReleaseDistance = 0.01f;
// Below this speed (metres per second) an agent keeps its heading.
constexpr float MinTurningSpeed = 0.05f;

// The pointer goes straight into the vector, whose three floats lie side by side as Detour
// expects, so it is valid only as long as the vector lives.
const float* Ptr(const glm::vec3& v)
{
    return &v.x;
}

// Copies the floats, so the result does not follow later changes to Detour's array.
glm::vec3 Vec(const float* p)
{
    return {p[0], p[1], p[2]};
}

// The surface's ground rectangle in world space, corners in order around it; false when it has none
// (no Size and no BoxCollider to take one from).
bool GroundQuad(const NavMeshSurface& surface, std::array<glm::vec3, 4>& quad)
{
    const BoxCollider* groundBox = surface.GetGameObject().GetComponent<BoxCollider>();
    // A positive Size wins over a box on the same object. The corners go through the whole
    // transform: a Size of (20, 10) at scale 2 gives a ground of 40 by 20 metres.
    if (surface.Size.x > 0.0f && surface.Size.y > 0.0f)
    {
        const Transform& t = surface.GetTransform();
        const glm::vec2 half = surface.Size * 0.5f;
        quad = {t.TransformPoint({-half.x, 0.0f, -half.y}), t.TransformPoint({half.x, 0.0f, -half.y}),
                t.TransformPoint({half.x, 0.0f, half.y}), t.TransformPoint({-half.x, 0.0f, half.y})};
        return true;
    }
    // Only a Size of zero on both axes falls back to the box. One positive and one zero side
    // reaches the false below, and the caller reports it.
    if (surface.Size == glm::vec2(0.0f) && groundBox)
    {
        // The top face of the ground's own box.
        const Footprint box = groundBox->ComputeWorldFootprint();
        const glm::vec2 ax = box.AxisX * box.HalfSize.x;
        const glm::vec2 az = box.AxisZ() * box.HalfSize.y;
        // The signs run (-,-), (+,-), (+,+), (-,+), the same order around the ground as in the
        // branch above.
        const glm::vec2 corners[4] = {box.Center - ax - az, box.Center + ax - az, box.Center + ax + az,
                                      box.Center - ax + az};
        for (std::size_t i = 0; i < 4; ++i)
            quad[i] = {corners[i].x, box.MaxY, corners[i].y};
        return true;
    }
    return false;
}

// Whether the two grounds' bounding rectangles share more than an edge.
bool QuadsOverlap(const std::array<glm::vec3, 4>& a, const std::array<glm::vec3, 4>& b)
{
    // The y of lo and hi holds world Z, since grounds are compared on the ground plane; height is
    // checked separately by the caller.
    auto bounds = [](const std::array<glm::vec3, 4>& q, glm::vec2& lo, glm::vec2& hi)
    {
        lo = hi = {q[0].x, q[0].z};
        for (const glm::vec3& c : q)
        {
            lo = glm::min(lo, glm::vec2(c.x, c.z));
            hi = glm::max(hi, glm::vec2(c.x, c.z));
        }
    };
    glm::vec2 aLo, aHi, bLo, bHi;
    bounds(a, aLo, aHi);
    bounds(b, bLo, bHi);
    // Strict comparisons let grounds share an edge: X spans of 0 to 10 and 10 to 20 fail 10 < 10
    // and do not overlap, while 0 to 10 and 9 to 20 do, provided the Z spans overlap as well.
    return aLo.x < bHi.x && bLo.x < aHi.x && aLo.y < bHi.y && bLo.y < aHi.y;
}

std::string PointText(glm::vec3 p)
{
    return fmt::format("({:.2f}, {:.2f}, {:.2f})", p.x, p.y, p.z);
}
} // namespace

// Turns the agent's fields into crowd parameters, pulling out-of-range values back instead of
// refusing them. It runs at placement, at each step and when the final stretch begins or ends, so
// a changed field reaches the crowd with the next step.
dtCrowdAgentParams NavigationSystem::MakeParams(NavMeshAgent& agent)
{
    dtCrowdAgentParams p{};
    // The crowd is initialised with MaxRadius as its largest agent radius, so a bigger one must
    // not get through. The lower bound keeps the two ranges below above zero.
    p.radius = std::clamp(agent.Radius, 0.01f, NavMeshAgent::MaxRadius);
    p.height = std::max(agent.Height, 0.01f);
    p.maxAcceleration = std::max(agent.Acceleration, 0.0f);
    p.maxSpeed = std::max(agent.Speed, 0.0f);
    // The ranges grow with the body: a radius of 0.5 looks for neighbours and walls within 6
    // metres and shortens its path over 15.
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    // Braking for the goal leaves almost no speed of its own, so the push away from neighbours
    // within the query range would hold the agent off a goal beside standing agents (a seat at a
    // table, a place in a line) for ever: the last stretch goes straight in without it.
    if (!agent._finalStretch)
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = &agent;
    return p;
}

NavigationSystem::NavigationSystem(Scene& scene) : _scene(scene) {}

// Agents and bodies hold a raw pointer back to this system, so those links are cut first. The
// crowd and the query are freed here, before the members are destroyed, because both still refer
// to the mesh that _mesh owns.
NavigationSystem::~NavigationSystem()
{
    for (NavMeshAgent* agent : _agents)
    {
        agent->_system = nullptr;
        agent->_crowdIndex = -1;
    }
    for (CrowdBody* body : _bodies)
        body->_system = nullptr;
    dtFreeCrowd(_crowd);
    dtFreeNavMeshQuery(_query);
}

// --- The frame -------------------------------------------------------------------------------------

void NavigationSystem::Step(float dt)
{
    // A query while the scene was still waking (an agent placed in some OnEnable) baked with only
    // the obstacles woken so far; bake again now that the whole scene is live.
    if (_bakedBeforeFirstFrame)
    {
        _bakedBeforeFirstFrame = false;
        if (!Rebuild().Ok())
            return;
    }
    if (!EnsureBaked())
        return;
    AdvanceRequestedRebuild();
    if (!(dt > 0.0f))
        return;
    for (NavMeshAgent* agent : _agents)
    {
        SyncFromObject(*agent);
        ApplyParameters(*agent);
    }
    for (CrowdBody* body : _bodies)
        TrackBody(*body, dt);
    const int subSteps = std::max(1, static_cast<int>(std::ceil(dt / MaxSubStep)));
    const float subDt = dt / static_cast<float>(subSteps);
    for (int i = 0; i < subSteps; ++i)
    {
        for (NavMeshAgent* agent : _agents)
            SteerFinalApproach(*agent, subDt);
        _crowd->update(subDt, nullptr);
        PushAgentsOutOfBodies();
    }
    for (NavMeshAgent* agent : _agents)
        WriteBack(*agent, dt);
}

// Copies the crowd's answer to a move request into the agent, because a later velocity request
// overwrites the crowd's target state. Once _pathFound is set the check is skipped. A failed
// request drops the destination, so it is warned about once. A request still being worked on
// matches neither state and is looked at again after the next update.
void NavigationSystem::NoteRequestOutcome(NavMeshAgent& agent)
{
    if (agent._crowdIndex < 0 || !agent._hasDestination || agent._stopped || agent._pathFound)
        return;
    const dtCrowdAgent* ag = _crowd->getAgent(agent._crowdIndex);
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID)
        agent._pathFound = true;
    else if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED)
    {
        Log::Warning("NavMeshAgent {}: no path to {}", agent.GetGameObject().Path(),
                     PointText(agent._destination));
        agent._hasDestination = false;
    }
}

// Handles the end of the walk for an agent that has a path and has not arrived. It measures the
// way left, switches neighbour avoidance off close to the goal, and rests the agent once it is
// within the arrival distance. Without AutoBraking it also takes over from the crowd's path
// following with direct velocity requests. While _atGoal stays set it does nothing.
void NavigationSystem::SteerFinalApproach(NavMeshAgent& agent, float dt)
{
    // What the last update did with the request, before a velocity request replaces it.
    NoteRequestOutcome(agent);
    if (agent._crowdIndex < 0 || !agent._hasDestination || agent._stopped || !agent._pathFound ||
        agent._atGoal)
        return;
    const dtCrowdAgent* ag = _crowd->getAgent(agent._crowdIndex);

    float distance = 0.0f;
    // A coasting agent is under a velocity request, for which the crowd keeps no corners, so the
    // distance is a straight line to the goal saved when coasting began.
    if (agent._coasting)
    {
        glm::vec3 toGoal = agent._approachGoal - Vec(ag->npos);
        toGoal.y = 0.0f;
        distance = glm::length(toGoal);
    }
    else
    {
        // Only the last stretch matters: the crowd's look-ahead corners must end at the goal.
        if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->ncorners == 0 ||
            !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
            return;
        glm::vec3 from = Vec(ag->npos);
        // Sums the path corner by corner: from (0, 0) on the ground past (3, 0) to (3, 4) there
        // are 7 metres left, not the 5 of a straight line.
        for (int c = 0; c < ag->ncorners; ++c)
        {
            const glm::vec3 corner = Vec(&ag->cornerVerts[c * 3]);
            distance += glm::length(corner - from);
            from = corner;
        }
    }

    // Over the last two radii the crowd slows the agent down; its wall avoidance would also hold it
    // off a goal that lies on the mesh edge, so the agent steers straight in there.
    const float radius = std::clamp(agent.Radius, 0.01f, NavMeshAgent::MaxRadius);
    // With a radius of 0.5 the last stretch begins below 1 metre. Parameters are sent again just
    // when the flag flips, and it flips both ways: an agent shoved back out of the stretch gets
    // its avoidance back.
    const bool finalStretch = distance < 2.0f * radius;
    if (finalStretch != agent._finalStretch)
    {
        agent._finalStretch = finalStretch;
        ApplyParameters(agent);
    }

    const float zero[3] = {0.0f, 0.0f, 0.0f};
    // The arrival distance is StoppingDistance widened in proportion to the radius. The zero
    // velocity replaces the move target in the crowd, so _atGoal is what remembers that the agent
    // has arrived.
    if (distance <= agent.StoppingDistance + NavMeshAgent::ArrivalToleranceRadii * radius)
    {
        // Arrived: rest here rather than creep on toward the exact point.
        _crowd->requestMoveVelocity(agent._crowdIndex, zero);
        agent._atGoal = true;
        agent._coasting = false;
        return;
    }
    if (agent.AutoBraking)
        return;

    // Without braking the agent runs its last stretch straight at full speed and halts on the
    // sub-step that would carry it past the goal.
    if (!agent._coasting)
    {
        if (!finalStretch)
            return;
        agent._coasting = true;
        // The goal must be saved now, since the velocity request below ends the corner updates.
        // The last corner is used instead of _destination because the path to an unreachable
        // destination ends short of it.
        agent._approachGoal = Vec(&ag->cornerVerts[(ag->ncorners - 1) * 3]);
    }
    glm::vec3 toGoal = agent._approachGoal - Vec(ag->npos);
    toGoal.y = 0.0f;
    const float left = glm::length(toGoal);
    const float speed = std::max(agent.Speed, 0.0f);
    // At 3 m/s and a sub-step of 0.02 s the agent halts once 0.06 metres or less are left, which
    // may leave it that far short. The second test keeps the division below off a near-zero length
    // when Speed is 0.
    if (left <= speed * dt || left < 1e-4f)
    {
        _crowd->requestMoveVelocity(agent._crowdIndex, zero);
        agent._atGoal = true;
        agent._coasting = false;
        return;
    }
    const glm::vec3 velocity = toGoal / left * speed;
    _crowd->requestMoveVelocity(agent._crowdIndex, Ptr(velocity));
}

void NavigationSystem::WriteBack(NavMeshAgent& agent, float dt)
{
    if (agent._crowdIndex < 0)
        return;
    // Steering sees the outcome of the update before it, so the result of the last sub-step is
    // picked up here, still in the same frame.
    NoteRequestOutcome(agent);

    const dtCrowdAgent* ag = _crowd->getAgent(agent._crowdIndex);
    const glm::vec3 position = Vec(ag->npos);
    Transform& t = agent.GetTransform();
    // A stopped agent stays where the game put it even when others push its crowd body about.
    if (agent._holdObject && !agent._stopped && glm::length(position - agent._placedAt) > HoldReleaseDistance)
        agent._holdObject = false;
    // While held, the object keeps the exact spot the game chose, which may lie a little off the
    // mesh. Writing the snapped crowd position back would shift it at once.
    if (!agent._holdObject)
    {
        t.SetPosition(position);
        // Read back through the transform instead of copying `position`: under a parent the two
        // can differ by rounding, and SyncFromObject would take that difference for a move by the
        // game and place the agent again each frame.
        agent._lastObjectPosition = t.Position();
    }

    // Vertical velocity is dropped so that the heading stays level. The speed test compares
    // squares, 0.0025 for 0.05 m/s, and the turn is limited by the whole frame's dt, not a
    // sub-step's.
    const glm::vec3 flat{ag->vel[0], 0.0f, ag->vel[2]};
    if (glm::dot(flat, flat) > MinTurningSpeed * MinTurningSpeed)
        t.SetRotation(
            RotateTowards(t.Rotation(), LookRotation(flat), std::max(agent.AngularSpeed, 0.0f) * dt));
}

// --- The mesh --------------------------------------------------------------------------------------

bool NavigationSystem::EnsureBaked()
{
    // An existing mesh counts even if a later bake failed, since the old one is then still in use.
    // _bakeFailed therefore matters only while there is no mesh.
    if (_mesh)
        return true;
    // Without this, each step and query would bake and log the same error again. Rebuild does not
    // look at the flag, so it can still try.
    if (_bakeFailed)
        return false;
    if (_surfaces.empty())
    {
        if (!_agents.empty() && !_warnedNoSurface)
        {
            Log::Warning("NavMeshAgent {}: the scene has no NavMeshSurface, so agents cannot move",
                         _agents.front()->GetGameObject().Path());
            _warnedNoSurface = true;
        }
        return false;
    }
    if (!Bake().Ok())
        return false;
    _bakedBeforeFirstFrame = !_scene.Ticking();
    return true;
}

NavMeshBuildStatus NavigationSystem::Bake()
{
    const auto start = std::chrono::steady_clock::now();
    NavMeshBuildInput input;
    std::string problem;
    if (!GatherBuildInput(input, problem))
    {
        _bakeFailed = true;
        Log::Error(problem);
        return NavMeshBuildStatus::Failure(problem);
    }
    const std::string surfacePath = _surfaces.front()->GetGameObject().Path();
    std::unique_ptr<BakedNavMesh> mesh;
    NavMeshBuildStatus status = BuildNavMesh(input, mesh);
    if (!status.Ok())
    {
        _bakeFailed = true;
        const std::string message = fmt::format("NavMeshSurface {}: {}", surfacePath, status.Message());
        Log::Error(message);
        return NavMeshBuildStatus::Failure(message);
    }

    // The crowd and the query refer to the mesh: they go first, and every agent leaves its slot.
    for (NavMeshAgent* agent : _agents)
        agent->_crowdIndex = -1;
    dtFreeCrowd(_crowd);
    dtFreeNavMeshQuery(_query);
    _crowd = nullptr;
    _query = nullptr;
    _mesh = std::move(mesh);
    _bakeFailed = false;
    // What was asked of the old mesh is in this one: it read the obstacles of now.
    _pendingRebuild.reset();
    _rebuildRequested = false;

    _capacity = _surfaces.front()->MaxAgents;
    _query = dtAllocNavMeshQuery();
    _crowd = dtAllocCrowd();
    if (!_query || dtStatusFailed(_query->init(&_mesh->Mesh(), MaxSearchNodes)) || !_crowd ||
        !_crowd->init(_capacity, NavMeshAgent::MaxRadius, &_mesh->Mesh()))
    {
        _bakeFailed = true;
        dtFreeCrowd(_crowd);
        dtFreeNavMeshQuery(_query);
        _crowd = nullptr;
        _query = nullptr;
        _mesh.reset();
        const std::string message = fmt::format(
            "NavMeshSurface {}: out of memory setting up a crowd of {} agents", surfacePath, _capacity);
        Log::Error(message);
        return NavMeshBuildStatus::Failure(message);
    }
    // One avoidance set-up for everybody: a medium sampling pattern, good enough for walkers.
    dtObstacleAvoidanceParams avoidance = *_crowd->getObstacleAvoidanceParams(0);
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 2;
    _crowd->setObstacleAvoidanceParams(0, &avoidance);

    _lastBakeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    _totalBakeMs += _lastBakeMs;
    const glm::ivec2 grid = _mesh->GridSize();
    const glm::ivec2 tiles = _mesh->TileGrid();
    _lastRebuiltTiles = tiles.x * tiles.y;
    Log::Info("Navigation mesh for {} baked in {:.1f} ms: {} x {} cells of {} m in {} x {} tiles, {} "
              "obstacles cut out, {} polygons",
              surfacePath, _lastBakeMs, grid.x, grid.y, input.Settings.CellSize, tiles.x, tiles.y,
              _mesh->ObstacleCount(), _mesh->PolygonCount());

    RefreshAgentsAfterMeshChange(true);
    return status;
}

NavMeshBuildStatus NavigationSystem::Rebuild()
{
    const auto start = std::chrono::steady_clock::now();
    // This one reads the obstacles of now, which covers whatever was requested before.
    _pendingRebuild.reset();
    _rebuildRequested = false;
    NavMeshBuildInput input;
    std::string problem;
    if (!_mesh || !GatherBuildInput(input, problem) || !_mesh->SameGround(input))
        return Bake();
    int rebuilt = 0;
    if (NavMeshBuildStatus status = RebuildChangedTiles(*_mesh, input, rebuilt); !status.Ok())
    {
        // The old mesh stays and agents keep walking on it.
        const std::string message =
            fmt::format("NavMeshSurface {}: {}", _surfaces.front()->GetGameObject().Path(), status.Message());
        Log::Error(message);
        return NavMeshBuildStatus::Failure(message);
    }
    if (rebuilt > 0)
        RefreshAgentsAfterMeshChange(false);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    _totalBakeMs += ms;
    NoteRebuilt(rebuilt, ms, 1);
    return NavMeshBuildStatus::Success();
}

void NavigationSystem::RequestRebuild()
{
    _rebuildRequested = true;
}

void NavigationSystem::AdvanceRequestedRebuild()
{
    if (!RebuildPending())
        return;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto since = [](Clock::time_point from)
    { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); };
    if (!_pendingRebuild)
    {
        _rebuildRequested = false;
        NavMeshBuildInput input;
        std::string problem;
        if (!GatherBuildInput(input, problem) || !_mesh->SameGround(input))
        {
            (void)Bake(); // the ground or its settings changed: nothing of the old mesh can stay
            return;
        }
        if (NavMeshBuildStatus status = BeginTileRebuild(*_mesh, input, _pendingRebuild); !status.Ok())
        {
            Log::Error("NavMeshSurface {}: {}", _surfaces.front()->GetGameObject().Path(), status.Message());
            return;
        }
        _pendingMs = 0.0;
        _pendingSteps = 0;
    }
    ++_pendingSteps;
    for (int i = 0; i < RebuildTilesPerStep && !_pendingRebuild->Done(); ++i)
        _pendingRebuild->BuildNext();
    if (!_pendingRebuild->Done())
    {
        const double ms = since(start);
        _pendingMs += ms;
        _totalBakeMs += ms;
        return;
    }
    std::unique_ptr<TileRebuild> done = std::move(_pendingRebuild);
    int rebuilt = 0;
    if (NavMeshBuildStatus status = FinishTileRebuild(*_mesh, *done, rebuilt); !status.Ok())
    {
        // The old mesh stays and agents keep walking on it.
        Log::Error("NavMeshSurface {}: {}", _surfaces.front()->GetGameObject().Path(), status.Message());
        const double ms = since(start);
        _totalBakeMs += ms;
        return;
    }
    if (rebuilt > 0)
        RefreshAgentsAfterMeshChange(false);
    const double ms = since(start);
    _totalBakeMs += ms;
    NoteRebuilt(rebuilt, _pendingMs + ms, _pendingSteps);
}

void NavigationSystem::NoteRebuilt(int rebuilt, double milliseconds, int steps)
{
    _lastRebuiltTiles = rebuilt;
    _lastBakeMs = milliseconds;
    const glm::ivec2 tiles = _mesh->TileGrid();
    Log::Info(
        "Navigation mesh for {} updated in {:.2f} ms over {} step{}: {} of {} tiles rebuilt, {} obstacles "
        "cut out, {} polygons",
        _surfaces.front()->GetGameObject().Path(), milliseconds, steps, steps == 1 ? "" : "s", rebuilt,
        tiles.x * tiles.y, _mesh->ObstacleCount(), _mesh->PolygonCount());
}

// 0 is Detour's null reference. isValidPolyRef also refuses a polygon the filter excludes, so the
// crowd's own filter is passed to get the answer that holds for agents.
bool NavigationSystem::ValidPolygon(std::uint64_t polygon) const
{
    return _query && polygon != 0 &&
           _query->isValidPolyRef(static_cast<dtPolyRef>(polygon), _crowd->getFilter(0));
}

// After a whole bake each agent is placed again, since its slot went with the old crowd. After a
// tile swap, just those off the mesh or standing on a replaced tile are; one whose destination
// alone changed gets a new request. The rest keep walking, and the crowd replans by itself when it
// finds a polygon close ahead in a corridor gone.
void NavigationSystem::RefreshAgentsAfterMeshChange(bool everyAgent)
{
    for (NavMeshAgent* agent : _agents)
    {
        // A polygon reference from the old mesh may name nothing now, or (after a whole bake) some
        // other polygon: look the destination up again, and send it again if it moved.
        bool destinationMoved = false;
        if (agent->_hasDestination && (everyAgent || !ValidPolygon(agent->_destinationRef)))
        {
            glm::vec3 onMesh;
            std::uint64_t polygon = 0;
            if (Snap(agent->_destination, NavMeshAgent::SnapSearchExtent, onMesh, polygon))
            {
                destinationMoved = onMesh != agent->_destination || polygon != agent->_destinationRef;
                agent->_destination = onMesh;
                agent->_destinationRef = polygon;
            }
            else
            {
                Log::Warning("NavMeshAgent {}: its destination {} is no longer on the navigation mesh",
                             agent->GetGameObject().Path(), PointText(agent->_destination));
                agent->_hasDestination = false;
                // With the destination dropped, this makes SendRequest below reset the crowd's
                // move target, so the agent does not go on toward the lost point.
                destinationMoved = true;
            }
        }
        const bool onGoneTile = agent->_crowdIndex >= 0 &&
                                !ValidPolygon(_crowd->getAgent(agent->_crowdIndex)->corridor.getFirstPoly());
        // Agents without a slot are tried again here, because a rebuilt tile may have opened
        // ground near them. Place sends the request itself, so a moved destination needs no second
        // one.
        if (everyAgent || agent->_crowdIndex < 0 || onGoneTile)
            Place(*agent, agent->GetTransform().Position());
        else if (destinationMoved)
        {
            agent->ClearProgress();
            SendRequest(*agent);
        }
    }
}

// Fills `input` from the first surface's settings, the quads of the accepted surfaces and the
// solid colliders. False means there is nothing to bake, with the reason in `problem`; trouble
// with a later surface just leaves that surface out. Neither mesh nor agents change, so Rebuild
// can call it merely to compare.
bool NavigationSystem::GatherBuildInput(NavMeshBuildInput& input, std::string& problem) const
{
    if (_surfaces.empty())
    {
        problem = "the scene has no NavMeshSurface to bake";
        return false;
    }
    const NavMeshSurface& surface = *_surfaces.front();
    const std::string path = surface.GetGameObject().Path();
    auto fieldProblem = [&](std::string_view field, std::string_view rule)
    {
        problem = fmt::format("NavMeshSurface {}: field {} {}", path, field, rule);
        return false;
    };
    // The comparisons are negated so that NaN fails them along with zero and negative values.
    if (!(surface.AgentRadius > 0.0f))
        return fieldProblem("AgentRadius", "must be greater than 0");
    if (!(surface.AgentHeight > 0.0f))
        return fieldProblem("AgentHeight", "must be greater than 0");
    if (!(surface.AgentMaxClimb >= 0.0f))
        return fieldProblem("AgentMaxClimb", "must not be negative");
    if (!(surface.CellSize > 0.0f))
        return fieldProblem("CellSize", "must be greater than 0");
    if (surface.MaxAgents < 1 || surface.MaxAgents > NavMeshSurface::MaxAgentsLimit)
        return fieldProblem("MaxAgents",
                            fmt::format("must be between 1 and {}", NavMeshSurface::MaxAgentsLimit));
    input.Settings.AgentRadius = surface.AgentRadius;
    input.Settings.AgentHeight = surface.AgentHeight;
    input.Settings.AgentMaxClimb = surface.AgentMaxClimb;
    // CellHeight and TileCells have no field on the surface, so they keep the defaults of
    // NavMeshBuildSettings.
    input.Settings.CellSize = surface.CellSize;

    // Every surface is one ground quad; they bake into one mesh, so they must share the first's
    // settings and height. A zone of its own is a surface apart from the others: no path joins them.
    input.Grounds.clear();
    // Runs in step with input.Grounds, index for index. It names the object under an overlap, and
    // further down it keeps the grounds' own colliders from being cut out as obstacles.
    std::vector<const GameObject*> groundObjects;
    for (const NavMeshSurface* each : _surfaces)
    {
        std::array<glm::vec3, 4> quad;
        if (!GroundQuad(*each, quad))
        {
            // The first surface sets the settings and height for the others, so without its quad
            // there is no bake. Returning here also guarantees that input.Grounds.front() exists
            // for the checks below.
            if (each == &surface)
                return fieldProblem("Size",
                                    "must be greater than 0 along both axes (the ground's extent in metres), "
                                    "or zero with a BoxCollider on the ground object to take it from");
            ReportIgnoredSurface(*each, "its Size is 0 and it has no BoxCollider to take the ground from");
            continue;
        }
        if (each != &surface)
        {
            if (each->AgentRadius != surface.AgentRadius || each->AgentHeight != surface.AgentHeight ||
                each->AgentMaxClimb != surface.AgentMaxClimb || each->CellSize != surface.CellSize)
            {
                ReportIgnoredSurface(*each,
                                     fmt::format("its agent and cell settings differ from those of {}, "
                                                 "and one mesh is baked with one set",
                                                 path));
                continue;
            }
            // Up to a millimetre of difference passes as the same height, which leaves room for
            // rounding in the transforms: 0.0005 is accepted, 0.01 is not.
            if (std::abs(quad[0].y - input.Grounds.front()[0].y) > 0.001f)
            {
                ReportIgnoredSurface(*each, fmt::format("it lies at height {}, not at the height {} of {}",
                                                        quad[0].y, input.Grounds.front()[0].y, path));
                continue;
            }
            const auto overlapped =
                std::find_if(input.Grounds.begin(), input.Grounds.end(),
                             [&](const auto& other) { return QuadsOverlap(quad, other); });
            if (overlapped != input.Grounds.end())
            {
                const GameObject& under =
                    *groundObjects[static_cast<std::size_t>(overlapped - input.Grounds.begin())];
                ReportIgnoredSurface(*each,
                                     fmt::format("the scene already has one on {} under the same ground; "
                                                 "only that one is baked there",
                                                 under.Path()));
                continue;
            }
        }
        input.Grounds.push_back(quad);
        groundObjects.push_back(&each->GetGameObject());
    }

    // Obstacles: every solid collider active now, except the ground's own and whatever moves: the
    // player's mover, agents and moving bodies, with the colliders they carry below them.
    auto moves = [](const GameObject& object)
    {
        // Walks up to the root, so a collider on a child of an agent counts as moving too. Baked
        // in, it would leave a hole wherever the agent stood at that moment.
        for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
        {
            const GameObject& o = t->GetGameObject();
            if (o.GetComponent<NavMeshAgent>() || o.GetComponent<CharacterMover>() ||
                o.GetComponent<KinematicBody>())
                return true;
        }
        return false;
    };
    input.Obstacles.clear();
    for (const Collider* collider : _scene.FindObjectsOfType<Collider>())
    {
        const GameObject& object = collider->GetGameObject();
        if (!collider->IsActiveAndEnabled() || collider->IsTrigger ||
            std::find(groundObjects.begin(), groundObjects.end(), &object) != groundObjects.end() ||
            moves(object))
            continue;
        input.Obstacles.push_back(collider->ComputeWorldFootprint());
    }
    return true;
}

// The first call may bake the whole mesh, so it can take far longer than later ones. On false,
// `onMesh` keeps its old value.
bool NavigationSystem::TrySamplePosition(glm::vec3 point, float extent, glm::vec3& onMesh)
{
    std::uint64_t polygon = 0;
    return EnsureBaked() && Snap(point, extent, onMesh, polygon);
}

// Snaps both ends to the mesh, searches a chain of polygons between them, and pulls that chain
// tight into corner points, start and end included. True does not mean that `to` was reached: the
// path to an unreachable goal ends at the closest place found. On false, `corners` is empty.
bool NavigationSystem::TryFindPath(glm::vec3 from, glm::vec3 to, float extent,
                                   std::vector<glm::vec3>& corners)
{
    corners.clear();
    glm::vec3 start, end;
    std::uint64_t startRef = 0, endRef = 0;
    if (!EnsureBaked() || !Snap(from, extent, start, startRef) || !Snap(to, extent, end, endRef))
        return false;
    dtPolyRef polys[MaxPathPolygons];
    int polyCount = 0;
    if (dtStatusFailed(_query->findPath(static_cast<dtPolyRef>(startRef), static_cast<dtPolyRef>(endRef),
                                        Ptr(start), Ptr(end), _crowd->getFilter(0), polys, &polyCount,
                                        MaxPathPolygons)) ||
        polyCount == 0)
        return false;
    // When the goal is cut off or the path outgrows the buffer, findPath answers with the way to
    // the best polygon it reached. The end point must then move onto that polygon, since the
    // straight path is drawn through these polygons alone.
    if (polys[polyCount - 1] != static_cast<dtPolyRef>(endRef))
    {
        float closest[3];
        if (dtStatusSucceed(_query->closestPointOnPoly(polys[polyCount - 1], Ptr(end), closest, nullptr)))
            end = Vec(closest);
    }
    float points[MaxPathPolygons * 3];
    int pointCount = 0;
    if (dtStatusFailed(_query->findStraightPath(Ptr(start), Ptr(end), polys, polyCount, points, nullptr,
                                                nullptr, &pointCount, MaxPathPolygons)) ||
        pointCount == 0)
        return false;
    for (int i = 0; i < pointCount; ++i)
        corners.push_back(Vec(&points[i * 3]));
    return true;
}

bool NavigationSystem::Snap(glm::vec3 point, float extent, glm::vec3& onMesh, std::uint64_t& polygon) const
{
    if (!_query)
        return false;
    const float extents[3] = {extent, extent, extent};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(_query->findNearestPoly(Ptr(point), extents, _crowd->getFilter(0), &ref, nearest)) ||
        ref == 0)
        return false;
    // The query answers with the nearest polygon whose bounds touch the box; the point must be in it.
    const glm::vec3 found = Vec(nearest);
    // The test is made per axis: with an extent of 2, a point 2.5 metres off along X is refused,
    // while one 2 metres off along both X and Z passes, about 2.83 away. The outputs are written
    // after it, so a miss leaves them alone.
    if (glm::any(glm::greaterThan(glm::abs(found - point), glm::vec3(extent))))
        return false;
    onMesh = found;
    polygon = ref;
    return true;
}

int NavigationSystem::ActiveAgentCount() const
{
    if (!_crowd)
        return 0;
    int count = 0;
    // getAgentCount is the size of the pool, not the number in use, so free slots have to be
    // skipped.
    for (int i = 0; i < _crowd->getAgentCount(); ++i)
        count += _crowd->getAgent(i)->active ? 1 : 0;
    return count;
}

// --- Agents ----------------------------------------------------------------------------------------

void NavigationSystem::AddSurface(NavMeshSurface& surface)
{
    // Only recorded here: a mesh that already exists does not take in the new ground until the
    // next Rebuild.
    _surfaces.push_back(&surface);
}

void NavigationSystem::ReportIgnoredSurface(const NavMeshSurface& surface, const std::string& why) const
{
    // Gathering runs at every bake and rebuild; one report per surface and reason is enough.
    const std::string message = fmt::format("NavMeshSurface {}: {}", surface.GetGameObject().Path(), why);
    // The whole text is the key, so a surface left out for a new reason is reported again.
    if (std::find(_reportedSurfaces.begin(), _reportedSurfaces.end(), message) != _reportedSurfaces.end())
        return;
    _reportedSurfaces.push_back(message);
    Log::Error(message);
}

void NavigationSystem::RemoveSurface(NavMeshSurface& surface)
{
    // The baked mesh stays: agents keep walking on it.
    std::erase(_surfaces, &surface);
}

void NavigationSystem::AddAgent(NavMeshAgent& agent)
{
    agent._system = this;
    _agents.push_back(&agent);
    // Before the first bake there is nothing to stand on. The agent waits without a slot, and the
    // bake places it.
    if (_mesh)
        Place(agent, agent.GetTransform().Position());
}

void NavigationSystem::RemoveAgent(NavMeshAgent& agent)
{
    // The slot goes back first: left behind, it would use up one of the limited places and other
    // agents would still avoid it.
    Unplace(agent);
    std::erase(_agents, &agent);
    agent._system = nullptr;
}

void NavigationSystem::AddBody(CrowdBody& body)
{
    body._system = this;
    _bodies.push_back(&body);
}

void NavigationSystem::RemoveBody(CrowdBody& body)
{
    std::erase(_bodies, &body);
    body._system = nullptr;
}

void NavigationSystem::TrackBody(CrowdBody& body, float dt)
{
    const glm::vec3 now = body.GetTransform().Position();
    glm::vec3 velocity{0.0f};
    // The first sighting has no earlier position, so the body counts as resting. After that, 0.1
    // metres in a dt of 0.02 s makes 5 m/s, which is moving; height is dropped below, so a
    // straight fall is not.
    if (body._seen && dt > 0.0f)
        velocity = (now - body._lastPosition) / dt;
    velocity.y = 0.0f;
    body._seen = true;
    body._lastPosition = now;
    body._moving = glm::dot(velocity, velocity) > MinTurningSpeed * MinTurningSpeed;
}

void NavigationSystem::PushAgentsOutOfBodies()
{
    for (const CrowdBody* body : _bodies)
    {
        const glm::vec3 at = body->_lastPosition;
        const float room = std::max(body->_moving ? body->Radius : body->RestingRadius, 0.0f);
        for (NavMeshAgent* agent : _agents)
        {
            // A stopped agent's object stays where the game put it (a seated guest): shoving its
            // crowd slot would only move it when it stands up.
            if (agent->_crowdIndex < 0 || agent->_stopped)
                continue;
            dtCrowdAgent* ag = _crowd->getEditableAgent(agent->_crowdIndex);
            glm::vec2 away{ag->npos[0] - at.x, ag->npos[2] - at.z};
            // Room of 0.3 and an agent radius of 0.5 need 0.8 metres between the centres, so an
            // agent 0.6 away is moved 0.2 outward along the same line.
            const float need = room + std::clamp(agent->Radius, 0.01f, NavMeshAgent::MaxRadius);
            const float distance = glm::length(away);
            if (distance >= need)
                continue;
            // Straight out from the body; one exactly on it steps aside to the body's right.
            away = distance > 1e-4f ? away / distance : glm::vec2(1.0f, 0.0f);
            const glm::vec3 target{at.x + away.x * need, ag->npos[1], at.z + away.y * need};
            // Along the mesh surface, so a pushed agent stops at the mesh's edge rather than leave it.
            ag->corridor.movePosition(Ptr(target), _query, _crowd->getFilter(0));
            // movePosition changes just the corridor. The crowd steers from npos, so the position
            // actually reached is copied over, or the next update would start from the old spot.
            dtVcopy(ag->npos, ag->corridor.getPos());
        }
    }
}

// Gives the agent a new slot at the mesh point nearest to `position`, releasing the old slot first
// so that it cannot hold two. Without a crowd, mesh nearby or a free slot it returns false and the
// agent has none. A destination set earlier is kept and requested again from the new place.
bool NavigationSystem::Place(NavMeshAgent& agent, glm::vec3 position)
{
    Unplace(agent);
    // Recorded before the checks, so that after a failed placement SyncFromObject sees no change.
    // Otherwise it would try again and repeat the warning each frame.
    agent._lastObjectPosition = agent.GetTransform().Position();
    if (!_crowd)
        return false;
    glm::vec3 onMesh;
    std::uint64_t polygon = 0;
    if (!Snap(position, NavMeshAgent::SnapSearchExtent, onMesh, polygon))
    {
        Log::Warning("NavMeshAgent {}: no navigation mesh within {} m of {}; the agent stays off the mesh",
                     agent.GetGameObject().Path(), NavMeshAgent::SnapSearchExtent, PointText(position));
        return false;
    }
    agent.ClearProgress();
    const dtCrowdAgentParams params = MakeParams(agent);
    const int index = _crowd->addAgent(Ptr(onMesh), &params);
    if (index < 0)
    {
        Log::Error("NavMeshAgent {}: the crowd is full ({} agents); raise MaxAgents on the NavMeshSurface",
                   agent.GetGameObject().Path(), _capacity);
        return false;
    }
    agent._crowdIndex = index;
    // Taken from the crowd and not from `onMesh`, because addAgent looks up the nearest mesh point
    // itself, and the hold is measured from where the slot really starts.
    agent._placedAt = Vec(_crowd->getAgent(index)->npos);
    agent._holdObject = true;
    SendRequest(agent);
    return true;
}

void NavigationSystem::Unplace(NavMeshAgent& agent)
{
    if (agent._crowdIndex >= 0 && _crowd)
        _crowd->removeAgent(agent._crowdIndex);
    // -1 marks an agent without a slot. Steering, write-back, pushes and requests test for it
    // before they touch the crowd.
    agent._crowdIndex = -1;
}

void NavigationSystem::SyncFromObject(NavMeshAgent& agent)
{
    const glm::vec3 now = agent.GetTransform().Position();
    // An exact comparison works because Place and WriteBack store the value read from this same
    // transform, so a difference means something else moved the object.
    if (now == agent._lastObjectPosition)
        return;
    Place(agent, now);
}

// Tells the crowd what the agent wants now. Being stopped wins over a destination: it becomes a
// zero velocity, while the destination stays in the agent for a later call to request. With
// neither, the crowd's target is cleared.
void NavigationSystem::SendRequest(NavMeshAgent& agent)
{
    if (agent._crowdIndex < 0)
        return;
    if (agent._stopped)
    {
        const float zero[3] = {0.0f, 0.0f, 0.0f};
        _crowd->requestMoveVelocity(agent._crowdIndex, zero);
    }
    else if (agent._hasDestination)
        _crowd->requestMoveTarget(agent._crowdIndex, static_cast<dtPolyRef>(agent._destinationRef),
                                  Ptr(agent._destination));
    else
        _crowd->resetMoveTarget(agent._crowdIndex);
}

void NavigationSystem::ApplyParameters(NavMeshAgent& agent)
{
    if (agent._crowdIndex < 0)
        return;
    const dtCrowdAgentParams params = MakeParams(agent);
    _crowd->updateAgentParameters(agent._crowdIndex, &params);
}

// Measures the way to the destination along the mesh, bends included. The agent must hold a slot,
// as the index is not checked here. For an unreachable destination the result is the length up to
// where the path ends, so a finite value does not prove that the agent can get there.
float NavigationSystem::PathLengthFromAgent(const NavMeshAgent& agent) const
{
    const dtCrowdAgent* ag = _crowd->getAgent(agent._crowdIndex);
    const glm::vec3 start = Vec(ag->npos);
    dtPolyRef polys[MaxPathPolygons];
    int polyCount = 0;
    glm::vec3 end = agent._destination;
    // targetReplan marks a corridor the crowd is about to replace, so its path is not used and the
    // search below answers instead.
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->targetReplan)
    {
        // Walking: the corridor holds the path ahead and ends where the path ends (short of an
        // unreachable goal).
        polyCount = std::min(ag->corridor.getPathCount(), MaxPathPolygons);
        std::copy_n(ag->corridor.getPath(), polyCount, polys);
        end = Vec(ag->corridor.getTarget());
    }
    else
    {
        // Stopped or at rest, the crowd keeps no path: search one for the answer.
        const dtQueryFilter* filter = _crowd->getFilter(0);
        if (dtStatusFailed(_query->findPath(
                ag->corridor.getFirstPoly(), static_cast<dtPolyRef>(agent._destinationRef), Ptr(start),
                Ptr(agent._destination), filter, polys, &polyCount, MaxPathPolygons)) ||
            polyCount == 0)
            return Infinity;
        if (polys[polyCount - 1] != static_cast<dtPolyRef>(agent._destinationRef))
        {
            float closest[3];
            if (dtStatusSucceed(_query->closestPointOnPoly(polys[polyCount - 1], Ptr(agent._destination),
                                                           closest, nullptr)))
                end = Vec(closest);
        }
    }
    if (polyCount == 0)
        return glm::length(end - start);
    // Three floats for each point, up to the limit passed to findStraightPath below; the two must
    // change together.
    float points[MaxPathPolygons * 3];
    int pointCount = 0;
    if (dtStatusFailed(_query->findStraightPath(Ptr(start), Ptr(end), polys, polyCount, points, nullptr,
                                                nullptr, &pointCount, MaxPathPolygons)) ||
        pointCount == 0)
        return glm::length(end - start);
    float length = 0.0f;
    glm::vec3 from = start;
    for (int i = 0; i < pointCount; ++i)
    {
        const glm::vec3 p = Vec(&points[i * 3]);
        length += glm::length(p - from);
        from = p;
    }
    return length;
}

} // namespace platform
