#pragma once
// A guest: a pooled object that walks with a navigation agent and runs the errands others give it
// through GoTo: to its place in a queue, into a house (back to the pool), onto a table's seat, or
// to the zone's exit (back to the pool).

#include "game/data/enums.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <string>

namespace platform
{
class Clip;
class ClipAnimation;
class NavMeshAgent;
} // namespace platform

namespace game
{

class Facility;
class GameObjectPool;

class AIVisitor final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(AIVisitor)

    /// Faster than this plays the walk clip, units per second. Compared as squares computed the same
    /// way, so a visitor moving at exactly this speed stands idle.
    static constexpr float WalkSpeedThreshold = 0.1f;

    ZoneTypes ZoneType = ZoneTypes::Forest;                ///< picks the pool and the exit
    platform::ClipAnimation* AnimationReference = nullptr; ///< plays the clips by name
    const platform::Clip* IdleClip = nullptr;              ///< only the names of the three are used
    const platform::Clip* WalkClip = nullptr;
    const platform::Clip* SitClip = nullptr;

    /// Starts an errand; every call overwrites the one before.
    void GoTo(const glm::vec3& position, bool targetIsFacility, Facility* targetFacility, bool goingToExit,
              std::int32_t targetFacilityAnchorIndex);
    void GoToExit();
    void OnFacilityUpgraded(Facility* upgradedFacility);
    void InitializeIfNotInitialized();
    void PlayIdleClip();
    void PlayWalkClip();

    platform::NavMeshAgent* PathfindingComponent() { return _pathfindingComponent; }
    bool TargetFacilitySet() const { return _targetFacilitySet; }
    bool ExitSet() const { return _exitSet; }

    void Reflect(platform::FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;

private:
    platform::NavMeshAgent* _pathfindingComponent = nullptr;
    bool _initialized = false;
    std::string _idleClipName;
    std::string _walkClipName;
    std::string _sitClipName;
    bool _targetFacilitySet = false;
    Facility* _targetFacility = nullptr;
    std::int32_t _targetFacilityAnchorIndex = 0;
    bool _exitSet = false;
    GameObjectPool* _pool = nullptr;
    platform::Transform* _exitTransform = nullptr;
};

} // namespace game
