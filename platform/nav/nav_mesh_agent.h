#pragma once
// A walker on the scene's navigation mesh (visitors, helpers), steered by the scene's crowd.
//
// While the component is active and enabled it holds one slot in the crowd; disabling it (also by
// deactivating its object or returning it to a pool) frees the slot, so pooled agents can come and
// go without limit. Each frame, in the animation phase, the NavigationSystem moves the crowd and
// sets the object's world position to the agent's, turning it toward its velocity at AngularSpeed.
//
// Placement: when the agent enters the crowd, is warped, or finds that game code moved its object
// since the last frame (a pool handing it out at a door, a visitor sat on a chair), it is placed at
// the nearest mesh point and the object is left where the game put it until the agent moves off.
//
// Paths: SetDestination snaps the target to the mesh and asks for a path at once; the crowd finds
// it during the next navigation step, and PathPending is true until then. Near the goal crowd
// agents slow down and creep in, so Arrived allows a tolerance of ArrivalToleranceRadii x Radius on
// top of StoppingDistance.
//
// Queries are valid at any time; those that need the mesh bake it first if nothing has yet.

#include "platform/core/component.h"

#include <cstdint>
#include <glm/vec3.hpp>

namespace platform
{

class NavigationSystem;

class NavMeshAgent final : public Component
{
public:
    TIDEWOOD_COMPONENT(NavMeshAgent)

    float Speed = 3.5f;            ///< top speed, metres per second [>= 0]
    float Acceleration = 8.0f;     ///< largest change of velocity, metres per second squared [>= 0]
    float AngularSpeed = 120.0f;   ///< turn rate toward the velocity, degrees per second [>= 0]
    float Radius = 0.5f;           ///< body radius for steering around other agents, metres [> 0, <= 2]
    float Height = 2.0f;           ///< body height, metres [> 0]
    float StoppingDistance = 0.0f; ///< the agent stops and has arrived this far from the goal, metres [>= 0]
    bool AutoBraking = true;       ///< slow down over the last two radii; false: full speed to the goal

    /// Arrival tolerance beyond StoppingDistance, in radii.
    static constexpr float ArrivalToleranceRadii = 0.25f;
    /// Half size of the box searched around a destination or warp point for the mesh, metres.
    static constexpr float SnapSearchExtent = 5.0f;
    /// Largest Radius the crowd is set up for, metres.
    static constexpr float MaxRadius = 2.0f;

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // --- Paths -------------------------------------------------------------------------------
    /// Snaps `target` to the mesh and requests a path to it now. False, with a warning naming the
    /// object and the point, when the agent is not on a mesh or no mesh is near the target; the
    /// previous destination then stays. While stopped the request waits for SetIsStopped(false).
    bool SetDestination(glm::vec3 target);
    /// The snapped destination of the last successful SetDestination.
    glm::vec3 Destination() const { return _destination; }
    /// True from SetDestination until the crowd has found a path for it.
    bool PathPending() const;
    /// The crowd found a path to the current destination (it may end short of an unreachable goal).
    bool HasPath() const;
    /// Length of the path still ahead, metres: 0 without a destination, infinity while pending.
    float RemainingDistance() const;
    /// At the end of the path: within StoppingDistance plus the arrival tolerance, path not pending.
    bool Arrived() const;
    /// Drops the destination; the agent comes to rest at its Acceleration.
    void ResetPath();

    // --- Motion ------------------------------------------------------------------------------
    /// Actual velocity after steering and avoidance, world metres per second.
    glm::vec3 Velocity() const;
    /// The velocity the agent steers for this frame (path and avoidance), world metres per second.
    glm::vec3 DesiredVelocity() const;
    void SetSpeed(float speed) { Speed = speed; }
    bool IsStopped() const { return _stopped; }
    /// The movement switch. Stopping asks the crowd for zero velocity (the agent slows at its
    /// Acceleration and keeps its destination); resuming asks for the destination's path again.
    void SetIsStopped(bool stopped);
    /// Places the agent at the mesh point nearest to `position` at once, object included, keeping
    /// its destination. False, with a warning, when no mesh is near or the agent is not active.
    bool Warp(glm::vec3 position);
    /// In the crowd, on the mesh.
    bool IsOnNavMesh() const { return _crowdIndex >= 0; }

private:
    friend class NavigationSystem;

    /// Forgets how far the current request got, for a new request or a new placement.
    void ClearProgress()
    {
        _pathFound = false;
        _atGoal = false;
        _coasting = false;
        _finalStretch = false;
    }

    NavigationSystem* _system = nullptr; ///< set while active and enabled
    int _crowdIndex = -1;                ///< crowd slot, -1 when not placed
    glm::vec3 _destination{0.0f};
    std::uint64_t _destinationRef = 0; ///< mesh polygon under `_destination`
    bool _hasDestination = false;
    bool _pathFound = false; ///< the crowd reached a path for the current request
    bool _stopped = false;
    bool _atGoal = false;                ///< brought to rest at the end of the path
    bool _coasting = false;              ///< running the last stretch at full speed (AutoBraking off)
    bool _finalStretch = false;          ///< within two radii of the goal: steering straight in
    bool _holdObject = false;            ///< object stays where the game put it until the agent moves
    glm::vec3 _approachGoal{0.0f};       ///< end of the path while coasting
    glm::vec3 _placedAt{0.0f};           ///< crowd position at the last placement
    glm::vec3 _lastObjectPosition{0.0f}; ///< object's world position as last written or seen
};

} // namespace platform
