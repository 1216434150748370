#pragma once
// A hired worker of one zone: it carries goods from its station to the zone's facilities that wait
// for them, on its own, as a six-state machine. Placed in the scene on the spot where it waits.
//
//   Idle ──(room for more, hired)──> GoingToResourceProducer ──(arrived)──> PickingUpResources
//   PickingUpResources ──(full)──> GoingToFacility ──(arrived at the target)──> DroppingOffResources
//   DroppingOffResources ──(empty)──> GoingToResourceProducer
//   DroppingOffResources ──(target satisfied)──> GoingToFacility (the next closest, rest of the load)
//   GoingToFacility ──(no target, full)──> GoingToIdle ──(arrived)──> Idle
//   Idle, GoingToIdle ──(a facility of the zone starts waiting)──> GoingToFacility
//
// Every item moves one per `ResourceTransitionInterval`, each a flight of that length. The walking
// speed and carry limit come from the zone's tuning by the two levels; the save record keeps the
// hire and the levels, never the state or the load: a restored helper starts empty on its spot.
//
// Hiring: set `Purchased` (and the levels) directly, or write the zone's helper fields of the save
// record and raise HelperHiring::HelperHired / HelperUpgraded; the helper then reads the record.
// Either way it leaves for its station on its next frame.

#include "game/data/enums.h"
#include "game/data/save_data.h"
#include "game/facilities/carried_stack.h"
#include "platform/core/game_object.h"
#include "platform/core/observable_list.h"

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace platform
{
class Animator;
class NavMeshAgent;
} // namespace platform

namespace game
{

class Facility;
class Resource;
class ResourceExpectingFacilityList;
class ResourceProducer;
class ZoneData;

class AIHelper final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(AIHelper)

    /// Seconds between two pick-ups and between two drops; also every item's flight time.
    static constexpr float ResourceTransitionInterval = 0.5f;
    /// The animator layer of the carrying pose: weight 1 from the first item taken to the last sent.
    static constexpr int CarryLayer = 1;

    ZoneTypes ZoneType = ZoneTypes::Forest;                 ///< Forest or Beach: picks tuning and list
    AIHelperStates State = AIHelperStates::Idle;            ///< the current state; content sets the first
    ResourceProducer* ResourceProducerReference = nullptr;  ///< the station it takes items from
    platform::NavMeshAgent* PathfindingComponent = nullptr; ///< walks it on the navigation mesh
    platform::Animator* AnimatorReference = nullptr;   ///< floats "velocity_magnitude", "speed_multiplier"
    platform::Transform* ResourceStackPivot = nullptr; ///< base of the carried pile
    bool Purchased = false;                            ///< hired; before that it only waits
    std::uint8_t CarryLimitLevel = 0;                  ///< level on the zone's HelperCarryLimit

    /// The carried items, bottom first; items still flying here count.
    platform::ObservableList<Resource*> CollectedResources;

    /// Level on the zone's HelperMovementSpeed.
    std::uint8_t MovementSpeedLevel() const { return _movementSpeedLevel; }
    /// Stores the level (held to the ladder's top) and gives the agent that level's speed.
    void SetMovementSpeedLevel(std::uint8_t level);
    /// Items it may carry at the current level (a level past the ladder's top counts as the top).
    std::int32_t CarryLimit() const;
    /// Units per second at the current level.
    float WalkingSpeed() const;

    /// The only general way to change state: runs the entry action, then stores the state. Refuses
    /// every state but Idle while not hired.
    void SetState(AIHelperStates newState);

    /// The facility it delivers to, or null.
    Facility* TargetFacility() const { return _haveTargetFacility ? _targetFacility : nullptr; }
    glm::vec3 IdlePosition() const { return _idlePosition; }

    void OnSaveLoaded(SaveData& data, bool saveFileFound);
    void OnFacilityAdded(Facility* facility);
    void OnFacilityRemoved(Facility* facility);

    void Reflect(platform::FieldVisitor& v) override;
    platform::ContentProblem CheckContent() const override;
    void OnEnable() override;
    void Update() override;

private:
    void InitializeIfNotInitialized();
    /// Takes the zone's helper fields of the save record: the hire and both levels.
    void ApplyRecord(bool purchased, std::uint8_t movementSpeedLevel, std::uint8_t carryLimitLevel);
    void OnHelperRecordChanged(ZoneTypes zone);

    void UpdateIdle();
    void UpdateGoingToResourceProducer();
    void UpdatePickingUpResources(float dt);
    void UpdateGoingToFacility();
    void UpdateDroppingOffResources(float dt);
    void UpdateGoingToIdle();

    void InitializeIdle();
    void InitializeGoingToResourceProducer();
    void InitializePickingUpResources();
    void InitializeGoingToFacility();
    void InitializeDroppingOffResources();
    void InitializeGoingToIdle();

    [[nodiscard]] bool TryFindAndSetClosestFacility();
    void GoToClosestFacility();
    void GoToPosition(const glm::vec3& position);
    bool IsDestinationReached() const;
    /// Shown, accepting goods, and not yet sent all it needs.
    static bool StillWaiting(Facility& facility);
    void SetCarryPose(bool carrying);

    bool _initialized = false;
    std::uint8_t _movementSpeedLevel = 0;
    const ZoneData* _zoneData = nullptr;
    ResourceExpectingFacilityList* _resourceExpectingFacilityList = nullptr;
    bool _haveTargetFacility = false;
    Facility* _targetFacility = nullptr;
    std::int32_t _targetFacilityInstanceID = 0; ///< 0 without a target
    glm::vec3 _idlePosition{0.0f};
    glm::quat _idleRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float _collectingResourcesElapsed = 0.0f; ///< pick-up timer, seconds
    float _usingResourcesElapsed = 0.0f;      ///< drop timer, seconds
    std::int32_t _animParamVelocityMagnitude = 0;
    std::int32_t _animParamMotionSpeedMultiplier = 0;

    CarriedStack _stack{CollectedResources,
                        ResourceStackPivot}; ///< the pile on the pivot, over the list above
};

} // namespace game
