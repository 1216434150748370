#include "game/agents/ai_helper.h"

#include "game/core/helper_hiring.h"
#include "game/data/tuning.h"
#include "game/facilities/facility.h"
#include "game/facilities/resource_expecting_facility_list.h"
#include "game/production/resource.h"
#include "game/production/resource_producer.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/nav/nav_mesh_agent.h"

#include <glm/geometric.hpp>
#include <limits>

namespace game
{

namespace
{
/// "speed_multiplier" divides the squared speed by the walking speed times this.
constexpr float SpeedMultiplierDivisor = 4.0f;

float SquaredLength(const glm::vec3& v)
{
    return glm::dot(v, v);
}
} // namespace

void AIHelper::Reflect(platform::FieldVisitor& v)
{
    Field(v, "ZoneType", ZoneType);
    Field(v, "State", State);
    Field(v, "ResourceProducerReference", ResourceProducerReference);
    Field(v, "PathfindingComponent", PathfindingComponent);
    Field(v, "AnimatorReference", AnimatorReference);
    Field(v, "ResourceStackPivot", ResourceStackPivot);
    Field(v, "Purchased", Purchased);
    Field(v, "CarryLimitLevel", CarryLimitLevel);

    platform::State(v, "MovementSpeedLevel", _movementSpeedLevel);
    std::vector<ResourceTypes> carried;
    for (const Resource* item : CollectedResources)
        carried.push_back(item->ResourceType);
    platform::State(v, "Carried", carried); // bottom first, items still flying here included
    platform::State(v, "TargetFacility", TargetFacility());
    platform::State(v, "CollectingElapsed", _collectingResourcesElapsed);
    platform::State(v, "UsingElapsed", _usingResourcesElapsed);
}

platform::ContentProblem AIHelper::CheckContent() const
{
    if (!PathfindingComponent)
        return {"PathfindingComponent", "needs a navigation agent to walk with"};
    if (!AnimatorReference)
        return {"AnimatorReference", "needs an animator (layer 1 is the carrying pose)"};
    if (AnimatorReference->Layers.size() <= static_cast<std::size_t>(CarryLayer))
        return {"AnimatorReference", "the animator needs a carry layer at index 1"};
    if (!ResourceStackPivot)
        return {"ResourceStackPivot", "needs the point where carried goods pile up"};
    // The scene gives the helper its station and its zone's services; a prefab is checked on its own,
    // without a locator, and the scene that places it is checked again with one.
    for (const Locator* locator : GetGameObject().GetScene().FindObjectsOfType<Locator>(true))
    {
        if (!ResourceProducerReference)
            return {"ResourceProducerReference", "needs the station it takes goods from"};
        const ZoneRecord zone = locator->Zone(ZoneType);
        if (!zone.Data)
            return {"ZoneType", "the locator has no tuning data for the " +
                                    std::string(platform::EnumName(ZoneType)) + " zone"};
        if (!zone.ExpectingList)
            return {"ZoneType", "the locator has no list of waiting facilities for the " +
                                    std::string(platform::EnumName(ZoneType)) + " zone"};
    }
    return {};
}

void AIHelper::InitializeIfNotInitialized()
{
    if (_initialized)
        return;
    // At the first enable, before any Start: the save controller restores after every Start, and
    // its restore writes the agent's speed from the tuning taken here. The spot is where the scene
    // placed the helper.
    _idlePosition = GetTransform().Position();
    _idleRotation = GetTransform().Rotation();
    const ZoneRecord zone = Locator::Instance()->Zone(ZoneType);
    _zoneData = zone.Data;
    _resourceExpectingFacilityList = zone.ExpectingList;
    _animParamVelocityMagnitude = platform::Animator::StringToHash("velocity_magnitude");
    _animParamMotionSpeedMultiplier = platform::Animator::StringToHash("speed_multiplier");
    _initialized = true;
}

void AIHelper::OnEnable()
{
    InitializeIfNotInitialized();
    KeepWhileEnabled(
        ResourceExpectingFacilityList::FacilityAdded.Subscribe([this](Facility* f) { OnFacilityAdded(f); }));
    KeepWhileEnabled(ResourceExpectingFacilityList::FacilityRemoved.Subscribe([this](Facility* f)
                                                                              { OnFacilityRemoved(f); }));
    KeepWhileEnabled(
        SaveLoad::SaveLoaded.Subscribe([this](SaveData& d, bool found) { OnSaveLoaded(d, found); }));
    KeepWhileEnabled(HelperHiring::HelperHired.Subscribe([this](ZoneTypes z) { OnHelperRecordChanged(z); }));
    KeepWhileEnabled(
        HelperHiring::HelperUpgraded.Subscribe([this](ZoneTypes z) { OnHelperRecordChanged(z); }));
}

// --- Levels ---------------------------------------------------------------------------------------

void AIHelper::SetMovementSpeedLevel(std::uint8_t level)
{
    InitializeIfNotInitialized();
    _movementSpeedLevel = Ladder<float>::ClampLevel(_zoneData->HelperMovementSpeed, level);
    PathfindingComponent->SetSpeed(WalkingSpeed());
}

std::int32_t AIHelper::CarryLimit() const
{
    const auto& ladder = _zoneData->HelperCarryLimit;
    return Ladder<std::int32_t>::ValueAt(ladder, Ladder<std::int32_t>::ClampLevel(ladder, CarryLimitLevel));
}

float AIHelper::WalkingSpeed() const
{
    return Ladder<float>::ValueAt(_zoneData->HelperMovementSpeed, _movementSpeedLevel);
}

void AIHelper::ApplyRecord(bool purchased, std::uint8_t movementSpeedLevel, std::uint8_t carryLimitLevel)
{
    Purchased = purchased;
    SetMovementSpeedLevel(movementSpeedLevel);
    // Held to the ladder's top: a save from a build with a longer ladder must not let the helper
    // carry past the limit this build has, nor read past the ladder's end.
    CarryLimitLevel = Ladder<std::int32_t>::ClampLevel(_zoneData->HelperCarryLimit, carryLimitLevel);
}

void AIHelper::OnSaveLoaded(SaveData& data, bool saveFileFound)
{
    if (!saveFileFound)
        return;
    if (ZoneType != ZoneTypes::Forest && ZoneType != ZoneTypes::Beach)
        return;
    const HelperRecord record = HelperRecord::Of(data, ZoneType);
    ApplyRecord(record.Purchased, record.MovementSpeedLevel, record.CarryLimitLevel);
}

void AIHelper::OnHelperRecordChanged(ZoneTypes zone)
{
    if (zone != ZoneType)
        return;
    const HelperRecord record = HelperRecord::Of(SaveLoad::Data(), ZoneType);
    ApplyRecord(record.Purchased, record.MovementSpeedLevel, record.CarryLimitLevel);
}

// --- States ---------------------------------------------------------------------------------------

void AIHelper::SetState(AIHelperStates newState)
{
    if (newState != AIHelperStates::Idle && !Purchased)
        return;
    switch (newState)
    {
    case AIHelperStates::Idle:
        InitializeIdle();
        break;
    case AIHelperStates::GoingToResourceProducer:
        InitializeGoingToResourceProducer();
        break;
    case AIHelperStates::PickingUpResources:
        InitializePickingUpResources();
        break;
    case AIHelperStates::GoingToFacility:
        InitializeGoingToFacility();
        break;
    case AIHelperStates::DroppingOffResources:
        InitializeDroppingOffResources();
        break;
    case AIHelperStates::GoingToIdle:
        InitializeGoingToIdle();
        break;
    }
    State = newState;
}

void AIHelper::Update()
{
    const float dt = platform::Time::DeltaTime();
    switch (State)
    {
    case AIHelperStates::Idle:
        UpdateIdle();
        break;
    case AIHelperStates::GoingToResourceProducer:
        UpdateGoingToResourceProducer();
        break;
    case AIHelperStates::PickingUpResources:
        UpdatePickingUpResources(dt);
        break;
    case AIHelperStates::GoingToFacility:
        UpdateGoingToFacility();
        break;
    case AIHelperStates::DroppingOffResources:
        UpdateDroppingOffResources(dt);
        break;
    case AIHelperStates::GoingToIdle:
        UpdateGoingToIdle();
        break;
    }
    // Both are squared lengths, as the rig reads them.
    AnimatorReference->SetFloat(_animParamVelocityMagnitude,
                                SquaredLength(PathfindingComponent->DesiredVelocity()));
    AnimatorReference->SetFloat(_animParamMotionSpeedMultiplier,
                                SquaredLength(PathfindingComponent->Velocity()) /
                                    (WalkingSpeed() * SpeedMultiplierDivisor));
}

void AIHelper::InitializeIdle()
{
    GetTransform().SetPositionAndRotation(_idlePosition, _idleRotation);
}

void AIHelper::UpdateIdle()
{
    if (static_cast<std::int32_t>(CollectedResources.Count()) < CarryLimit() && Purchased)
        SetState(AIHelperStates::GoingToResourceProducer);
}

void AIHelper::InitializeGoingToResourceProducer()
{
    GoToPosition(ResourceProducerReference->StackParent->Position());
}

void AIHelper::UpdateGoingToResourceProducer()
{
    if (IsDestinationReached() && Purchased)
        SetState(AIHelperStates::PickingUpResources);
}

void AIHelper::InitializePickingUpResources()
{
    _collectingResourcesElapsed = 0.0f;
}

void AIHelper::UpdatePickingUpResources(float dt)
{
    _collectingResourcesElapsed += dt;
    if (!(_collectingResourcesElapsed > ResourceTransitionInterval))
        return;
    _collectingResourcesElapsed = 0.0f; // whether or not an item comes: an empty pile is tried again
    // A full load leaves without taking more: the limit is never passed, also after a lowered level.
    if (static_cast<std::int32_t>(CollectedResources.Count()) < CarryLimit() &&
        _stack.TryTakeFrom(*ResourceProducerReference) && CollectedResources.Count() == 1)
        SetCarryPose(true);
    if (static_cast<std::int32_t>(CollectedResources.Count()) >= CarryLimit())
        SetState(AIHelperStates::GoingToFacility);
}

void AIHelper::InitializeGoingToFacility()
{
    if (TryFindAndSetClosestFacility())
        GoToClosestFacility();
}

void AIHelper::UpdateGoingToFacility()
{
    // A target that went back to its pool, was replaced, or got its goods from someone else is
    // dropped here and the closest waiting one chosen; the list only lets it go once goods land.
    if (_haveTargetFacility && !StillWaiting(*_targetFacility))
    {
        if (TryFindAndSetClosestFacility())
            GoToClosestFacility();
    }
    if (_haveTargetFacility)
    {
        if (IsDestinationReached() && Purchased)
            SetState(AIHelperStates::DroppingOffResources);
    }
    else if (static_cast<std::int32_t>(CollectedResources.Count()) >= CarryLimit())
    {
        SetState(AIHelperStates::GoingToIdle);
    }
    else if (Purchased)
    {
        SetState(AIHelperStates::GoingToResourceProducer);
    }
}

void AIHelper::InitializeDroppingOffResources()
{
    _usingResourcesElapsed = 0.0f;
}

void AIHelper::UpdateDroppingOffResources(float dt)
{
    Facility* target = _haveTargetFacility ? _targetFacility : nullptr;
    if (!target || !StillWaiting(*target))
    {
        SetState(AIHelperStates::GoingToFacility);
        return;
    }
    // Sent here empty (a facility started waiting in the frame of the hire): fetch goods first.
    if (CollectedResources.Empty())
    {
        SetState(AIHelperStates::GoingToResourceProducer);
        return;
    }
    _usingResourcesElapsed += dt;
    if (!(_usingResourcesElapsed > ResourceTransitionInterval))
        return;
    _stack.SendToFacility(_stack.Top(), *target);
    if (CollectedResources.Empty())
    {
        if (Purchased)
            SetState(AIHelperStates::GoingToResourceProducer);
        SetCarryPose(false);
    }
    _usingResourcesElapsed = 0.0f;
}

void AIHelper::InitializeGoingToIdle()
{
    GoToPosition(_idlePosition);
}

void AIHelper::UpdateGoingToIdle()
{
    if (IsDestinationReached())
        SetState(AIHelperStates::Idle);
}

// --- Facilities -----------------------------------------------------------------------------------

bool AIHelper::TryFindAndSetClosestFacility()
{
    // The zone list's rule (nearest over all three axes, the one listed longest on a tie), over the
    // facilities that still need goods. A facility whose last goods are in flight stays listed until
    // they land; choosing it would send the helper back and forth at its door for that half second.
    Facility* found = nullptr;
    if (_resourceExpectingFacilityList)
    {
        const glm::vec3 from = GetTransform().Position();
        float best = std::numeric_limits<float>::infinity();
        for (Facility* facility : _resourceExpectingFacilityList->FacilityList)
        {
            if (!facility->NeedsMoreResources())
                continue;
            const float distance = SquaredLength(facility->GetTransform().Position() - from);
            if (distance < best)
            {
                best = distance;
                found = facility;
            }
        }
    }
    _haveTargetFacility = found != nullptr;
    _targetFacility = found;
    _targetFacilityInstanceID = found ? found->InstanceId() : 0;
    return _haveTargetFacility;
}

void AIHelper::GoToClosestFacility()
{
    if (!_haveTargetFacility)
    {
        platform::Log::Warning("Have no facility to go to");
        return;
    }
    platform::Transform* target = _targetFacility->PathfindingTarget ? _targetFacility->PathfindingTarget
                                                                     : &_targetFacility->GetTransform();
    GoToPosition(target->Position());
}

void AIHelper::GoToPosition(const glm::vec3& position)
{
    (void)PathfindingComponent->SetDestination(position); // a refusal warns and keeps the old one
}

bool AIHelper::IsDestinationReached() const
{
    return !PathfindingComponent->PathPending() && PathfindingComponent->Arrived();
}

void AIHelper::OnFacilityAdded(Facility* facility)
{
    if (facility->GetZoneType() != ZoneType)
        return;
    switch (State)
    {
    case AIHelperStates::Idle:
    case AIHelperStates::GoingToIdle:
        SetState(AIHelperStates::GoingToFacility);
        break;
    case AIHelperStates::GoingToFacility:
        if (TryFindAndSetClosestFacility())
            GoToClosestFacility(); // a closer one may have started waiting
        break;
    default:
        break;
    }
}

void AIHelper::OnFacilityRemoved(Facility* facility)
{
    if (State != AIHelperStates::GoingToFacility || facility->InstanceId() != _targetFacilityInstanceID)
        return;
    // With nothing found there is no target now; the next update sends the helper home or to its station.
    if (TryFindAndSetClosestFacility())
        GoToClosestFacility();
}

bool AIHelper::StillWaiting(Facility& facility)
{
    return facility.IsActiveAndEnabled() && facility.AcceptingResources() && facility.NeedsMoreResources();
}

void AIHelper::SetCarryPose(bool carrying)
{
    AnimatorReference->SetLayerWeight(CarryLayer, carrying ? 1.0f : 0.0f);
}

} // namespace game
