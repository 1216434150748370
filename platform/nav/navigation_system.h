#pragma once
// The scene's navigation: the baked mesh, its query object and the one crowd that moves every
// NavMeshAgent. Reached with `scene.System<NavigationSystem>()`; surfaces and agents register
// themselves while active and enabled.
//
// Set-up order: the NavMeshSurface and the obstacles are in the scene; the mesh is baked on the
// first Step or on the first agent query that needs it (the first frame's Start or Update),
// whichever comes first. Obstacles activated after the bake change the mesh only when somebody
// asks: RequestRebuild (the game does when a building goes up) builds again only the tiles near
// the change, RebuildTilesPerStep a frame, and swaps them all in at once at the start of a
// navigation step, so no frame carries more than a couple of tiles of it; Rebuild does the same
// work at once.
//
// Per Step (animation phase, after the animation systems), in sub-steps of at most MaxSubStep:
//  1. notice objects that game code moved since the last frame and re-place their agents, and note
//     where every CrowdBody stands;
//  2. bring agents to rest that came within StoppingDistance, and run non-braking agents' last
//     stretch at full speed;
//  3. update the crowd: path requests, steering, avoidance, movement along the mesh; then push
//     agents out of the room of every CrowdBody;
// then once: record which requests got their path, write positions back to the objects and turn
// them toward their velocity. Agents run in crowd-slot order; the same inputs give the same result.

#include "platform/core/scene.h"
#include "platform/nav/nav_mesh_builder.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

class dtCrowd;
struct dtCrowdAgentParams;
class dtNavMeshQuery;

namespace platform
{

class CrowdBody;
class NavMeshAgent;
class NavMeshSurface;

class NavigationSystem final : public SceneSystem
{
public:
    static constexpr FramePhase Phase = FramePhase::Animation;
    static constexpr int Order = 100;
    /// Longest crowd update, seconds; longer frames are split evenly.
    static constexpr float MaxSubStep = 1.0f / 16.0f;
    /// Nodes the path searches may open; bounds the longest path the mesh can answer.
    static constexpr int MaxSearchNodes = 4096;
    /// Tiles one step builds of a requested rebuild: a count, not a time, so that a replay swaps the
    /// new tiles in at the same frame on any machine. A tile of the game's grounds takes 0.2 to
    /// 0.35 ms here, so a step spends under a millisecond on it.
    static constexpr int RebuildTilesPerStep = 2;

    explicit NavigationSystem(Scene& scene);
    ~NavigationSystem() override;
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    void Step(float dt) override;

    // --- The mesh ------------------------------------------------------------------------------
    /// Bakes the scene's surface if that has not happened yet; true when a mesh is there. A failed
    /// bake is reported once and not retried.
    bool EnsureBaked();
    /// Bakes now from the surface and the obstacles active at this moment, replacing any mesh;
    /// agents are placed again. Reports the outcome (and logs it, with the bake time).
    NavMeshBuildStatus Bake();
    /// Brings the mesh in step with the obstacles active now, rebuilding only the tiles near those
    /// that came, went or moved; the crowd keeps its agents and their paths. Agents that stood on a
    /// rebuilt tile are placed again, destinations on one are found again. Bakes the whole mesh when
    /// there is none yet or the ground or its settings changed. Reports the outcome and logs it.
    NavMeshBuildStatus Rebuild();
    /// Rebuild spread over the coming steps: the obstacles are read at the next step, the tiles they
    /// change are built a few per step off to the side while agents walk the old mesh, and swapped
    /// in together at the start of a step, where agents on them are placed again and those whose
    /// destination moved ask again. Requests while one is under way are served by one more rebuild
    /// after it. Failures are logged; the old mesh then stays.
    void RequestRebuild();
    /// A requested rebuild has not been swapped in yet.
    bool RebuildPending() const { return _rebuildRequested || _pendingRebuild != nullptr; }
    bool HasNavMesh() const { return _mesh != nullptr; }
    /// The mesh point nearest to `point` within a box of half size `extent`; false when none.
    bool TrySamplePosition(glm::vec3 point, float extent, glm::vec3& onMesh);
    /// The corners of the shortest walk on the mesh from `from` to `to` (both looked up within
    /// `extent`), ending at `to` or, when it cannot be reached, at the reachable point nearest to
    /// it. False when either end is off the mesh.
    bool TryFindPath(glm::vec3 from, glm::vec3 to, float extent, std::vector<glm::vec3>& corners);
    /// Milliseconds the last bake or rebuild took, on the calling thread.
    double LastBakeMilliseconds() const { return _lastBakeMs; }
    /// Milliseconds of every bake and rebuild so far (requested ones included, step by step): a frame's
    /// navigation upkeep is the difference across it.
    double TotalBakeMilliseconds() const { return _totalBakeMs; }
    /// Tiles the last Rebuild built again (all of them after a whole bake).
    int LastRebuiltTiles() const { return _lastRebuiltTiles; }
    const BakedNavMesh* Mesh() const { return _mesh.get(); }
    /// Crowd slots in use and in all.
    int ActiveAgentCount() const;
    int CrowdCapacity() const { return _capacity; }

    /// What a bake of the current scene would use: the surfaces' grounds, and as obstacles every
    /// active solid box and capsule collider except the ground's own and those that move: on or
    /// below an object with a CharacterMover, a NavMeshAgent or a KinematicBody. False, with the
    /// reason in `problem`, when there is no surface or its fields are unusable.
    bool GatherBuildInput(NavMeshBuildInput& input, std::string& problem) const;

private:
    friend class CrowdBody;
    friend class NavMeshAgent;
    friend class NavMeshSurface;

    /// A step's share of a requested rebuild: begins it, builds tiles within the budget, and swaps
    /// them in once all are built.
    void AdvanceRequestedRebuild();
    /// The log line and figures of a rebuild that swapped `rebuilt` tiles in.
    void NoteRebuilt(int rebuilt, double milliseconds, int steps);
    void AddSurface(NavMeshSurface& surface);
    /// Logs, once per surface and reason, why a surface is left out of the bake.
    void ReportIgnoredSurface(const NavMeshSurface& surface, const std::string& why) const;
    void RemoveSurface(NavMeshSurface& surface);
    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);
    void AddBody(CrowdBody& body);
    void RemoveBody(CrowdBody& body);
    /// Notes where the body's object stands and whether it moved since the last step.
    void TrackBody(CrowdBody& body, float dt);
    /// Moves every walking agent that came within a body's room out of it, along the mesh.
    void PushAgentsOutOfBodies();

    /// Puts the agent into the crowd at the mesh point nearest to `position` (out first if it is
    /// in), and asks again for its destination. False, with a warning, when no mesh is near.
    bool Place(NavMeshAgent& agent, glm::vec3 position);
    void Unplace(NavMeshAgent& agent);
    /// After the mesh changed: destinations whose polygon is gone are looked up again (an agent
    /// whose destination left the mesh stops with a warning), agents whose polygon is gone are
    /// placed again, and the others are sent their request again when their destination moved.
    void RefreshAgentsAfterMeshChange(bool everyAgent);
    bool ValidPolygon(std::uint64_t polygon) const;
    /// Re-places the agent when its object was moved by somebody else since the last write.
    void SyncFromObject(NavMeshAgent& agent);
    /// Sends the agent's destination (or a standstill, when stopped) to the crowd.
    void SendRequest(NavMeshAgent& agent);
    static dtCrowdAgentParams MakeParams(NavMeshAgent& agent);
    void ApplyParameters(NavMeshAgent& agent);
    bool Snap(glm::vec3 point, float extent, glm::vec3& onMesh, std::uint64_t& polygon) const;

    /// Records whether the crowd found the path for the agent's request (or gave up on it).
    void NoteRequestOutcome(NavMeshAgent& agent);
    void SteerFinalApproach(NavMeshAgent& agent, float dt);
    void WriteBack(NavMeshAgent& agent, float dt);
    float PathLengthFromAgent(const NavMeshAgent& agent) const;

    Scene& _scene;
    std::unique_ptr<BakedNavMesh> _mesh;
    dtNavMeshQuery* _query = nullptr;
    dtCrowd* _crowd = nullptr;
    int _capacity = 0;
    double _lastBakeMs = 0.0;
    double _totalBakeMs = 0.0;
    int _lastRebuiltTiles = 0;
    std::unique_ptr<TileRebuild> _pendingRebuild; ///< a requested rebuild under way
    bool _rebuildRequested = false;               ///< one more is wanted, after any under way
    double _pendingMs = 0.0;                      ///< work on the one under way so far
    int _pendingSteps = 0;                        ///< steps it has taken so far
    bool _bakeFailed = false;
    bool _bakedBeforeFirstFrame = false; ///< a query during scene load baked before every obstacle was live
    bool _warnedNoSurface = false;

    /// In order of enabling. The first sets the bake settings and the crowd; the others bake into the
    /// same mesh when they share its settings and height and do not overlap a ground before them.
    std::vector<NavMeshSurface*> _surfaces;
    mutable std::vector<std::string> _reportedSurfaces; ///< reports already logged
    std::vector<NavMeshAgent*> _agents;                 ///< active and enabled agents, in order of enabling
    std::vector<CrowdBody*> _bodies;                    ///< active and enabled bodies, in order of enabling
};

} // namespace platform
