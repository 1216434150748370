/*
 * Turns game calls into crowd requests and answers questions about the walk by combining the
 * agent's own flags with live data read from its crowd slot. Calls that change the errand write
 * the flags first and then hand the whole agent to the NavigationSystem. A null _system means the
 * agent is not registered, and a negative _crowdIndex means it has no crowd slot, so these are
 * tested before either is used.
 */
#include "platform/nav/nav_mesh_agent.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/math/conventions.h"
#include "platform/nav/navigation_system.h"

#include <DetourCrowd.h>
#include <fmt/format.h>

namespace platform
{

void NavMeshAgent::Reflect(FieldVisitor& v)
{
    Field(v, "Speed", Speed);
    Field(v, "Acceleration", Acceleration);
    Field(v, "AngularSpeed", AngularSpeed);
    Field(v, "Radius", Radius);
    Field(v, "Height", Height);
    Field(v, "StoppingDistance", StoppingDistance);
    Field(v, "AutoBraking", AutoBraking);

    State(v, "HasDestination", _hasDestination);
    State(v, "Destination", _destination);
    State(v, "PathFound", _pathFound);
    State(v, "Stopped", _stopped);
    State(v, "AtGoal", _atGoal);
}

void NavMeshAgent::OnEnable()
{
    // A pooled agent comes back as new: no errand, free to move.
    _hasDestination = false;
    _stopped = false;
    ClearProgress();
    // Added only after the flags are reset, so the system never sees the last errand. _destination
    // keeps its old value; _hasDestination decides whether it counts.
    GetScene().System<NavigationSystem>().AddAgent(*this);
}

void NavMeshAgent::OnDisable()
{
    if (_system)
        _system->RemoveAgent(*this);
}

// No destination field is written until every check has passed, which is how a failed call leaves
// the earlier errand intact.
bool NavMeshAgent::SetDestination(glm::vec3 target)
{
    // A lambda, so the text is only formatted on the paths that log a warning.
    const auto point = [&] { return fmt::format("({:.2f}, {:.2f}, {:.2f})", target.x, target.y, target.z); };
    if (!_system)
    {
        Log::Warning("NavMeshAgent {}: SetDestination {} ignored, the agent is not active",
                     GetGameObject().Path(), point());
        return false;
    }
    if (!_system->EnsureBaked())
    {
        Log::Warning("NavMeshAgent {}: SetDestination {} ignored, the scene has no navigation mesh",
                     GetGameObject().Path(), point());
        return false;
    }
    // Must precede the slot test: game code may have moved the object since the last frame, and
    // the path should start from where it stands now.
    _system->SyncFromObject(*this);
    if (!IsOnNavMesh())
    {
        Log::Warning("NavMeshAgent {}: SetDestination {} ignored, the agent is not on the navigation mesh",
                     GetGameObject().Path(), point());
        return false;
    }
    glm::vec3 onMesh;
    std::uint64_t polygon = 0;
    if (!_system->Snap(target, SnapSearchExtent, onMesh, polygon))
    {
        Log::Warning("NavMeshAgent {}: no navigation mesh within {} m of the destination {}",
                     GetGameObject().Path(), SnapSearchExtent, point());
        return false;
    }
    _destination = onMesh;
    _destinationRef = polygon;
    _hasDestination = true;
    ClearProgress();
    // The request carries only the agent, so the destination, its polygon and the cleared flags
    // have to be in place before this call.
    _system->SendRequest(*this);
    return true;
}

bool NavMeshAgent::PathPending() const
{
    if (!_hasDestination || _stopped || _pathFound || _crowdIndex < 0)
        return false;
    // A failed request is not pending either, so false here does not mean that a path exists;
    // HasPath tells that.
    const unsigned char state = _system->_crowd->getAgent(_crowdIndex)->targetState;
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavMeshAgent::HasPath() const
{
    return _hasDestination && _pathFound;
}

float NavMeshAgent::RemainingDistance() const
{
    if (!_hasDestination)
        return 0.0f;
    // Infinity keeps a caller that compares against a threshold from taking an unfinished search
    // for an arrival.
    if (!_pathFound || _crowdIndex < 0)
        return Infinity;
    return _system->PathLengthFromAgent(*this);
}

bool NavMeshAgent::Arrived() const
{
    // HasPath has to come first: without a destination RemainingDistance is 0, which would pass
    // the test below.
    if (!HasPath() || PathPending() || _crowdIndex < 0)
        return false;
    if (_atGoal)
        return true;
    // With the default Radius 0.5 and StoppingDistance 0 the limit is 0 + 0.25 x 0.5 = 0.125 m.
    return RemainingDistance() <= StoppingDistance + ArrivalToleranceRadii * Radius;
}

// Leaves _stopped alone, so a stopped agent still needs SetIsStopped(false) before it walks to a
// later destination.
void NavMeshAgent::ResetPath()
{
    _hasDestination = false;
    ClearProgress();
    if (_system)
        _system->SendRequest(*this);
}

glm::vec3 NavMeshAgent::Velocity() const
{
    if (_crowdIndex < 0)
        return glm::vec3(0.0f);
    const float* v = _system->_crowd->getAgent(_crowdIndex)->vel;
    return {v[0], v[1], v[2]};
}

glm::vec3 NavMeshAgent::DesiredVelocity() const
{
    if (_crowdIndex < 0)
        return glm::vec3(0.0f);
    // In Detour, nvel is the velocity wanted after obstacle avoidance; vel follows it only as fast
    // as the acceleration limit allows.
    const float* v = _system->_crowd->getAgent(_crowdIndex)->nvel;
    return {v[0], v[1], v[2]};
}

void NavMeshAgent::SetIsStopped(bool stopped)
{
    // Without this, resuming an agent that is already moving would throw away its path and search
    // again.
    if (stopped == _stopped)
        return;
    _stopped = stopped;
    _coasting = false;
    // The crowd drops the path when it is asked to stand still: resuming finds it again.
    if (!stopped)
        ClearProgress();
    // An inactive agent only stores the switch, and OnEnable clears it again.
    if (_system)
        _system->SendRequest(*this);
}

bool NavMeshAgent::Warp(glm::vec3 position)
{
    const auto point = [&]
    { return fmt::format("({:.2f}, {:.2f}, {:.2f})", position.x, position.y, position.z); };
    // No slot is required here, unlike in SetDestination, so a warp can also place an agent that
    // is off the mesh.
    if (!_system || !_system->EnsureBaked())
    {
        Log::Warning("NavMeshAgent {}: Warp to {} ignored, the agent is not active on a navigation mesh",
                     GetGameObject().Path(), point());
        return false;
    }
    glm::vec3 onMesh;
    std::uint64_t polygon = 0;
    if (!_system->Snap(position, SnapSearchExtent, onMesh, polygon))
    {
        Log::Warning("NavMeshAgent {}: no navigation mesh within {} m of the warp point {}",
                     GetGameObject().Path(), SnapSearchExtent, point());
        return false;
    }
    if (!_system->Place(*this, onMesh))
        return false;
    // A warp moves the object too, and it follows the agent from here on.
    GetTransform().SetPosition(_placedAt);
    // Records the position the transform reports after the write, so that the warp is not later
    // mistaken for game code moving the object.
    _lastObjectPosition = GetTransform().Position();
    _holdObject = false;
    return true;
}

} // namespace platform
