/*
 * Moves resources on and off the player's stack. Trigger contacts are passed to the PlayerPlace
 * that was touched, while the Start and Stop methods record which producer, building site or
 * dropoff zones the player is at. CollectFromProducer, Build and DropOff read that record, gather
 * frame time in their own timers and move at most one item each time an interval has passed. The
 * first item picked up and the last one gone switch _hasStack and the carrying animation layer.
 */
#include "game/core/gameplay_events.h"
#include "game/core/player_place.h"
#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/facilities/resource_expecting_facility_list.h"
#include "game/player/player.h"
#include "game/production/resource.h"
#include "game/production/resource_producer.h"
#include "game/world/locator.h"
#include "platform/physics/collider.h"

#include <algorithm>
#include <optional>

namespace game
{

// Looked up on every call, so a change of CarryLimitLevel counts from the next pick-up check.
std::int32_t Player::CarryLimit() const
{
    return Locator::Instance()->PlayerDataInstance->CarryLimit.at(CarryLimitLevel).Value;
}

float Player::StackHeight() const
{
    return _stack.Height();
}

void Player::OnTriggerEnter(platform::Collider& other)
{
    if (PlayerPlace* place = PlayerPlace::Of(other.GetGameObject()))
        place->OnPlayerEnter(*this);
}

void Player::OnTriggerExit(platform::Collider& other)
{
    if (PlayerPlace* place = PlayerPlace::Of(other.GetGameObject()))
        place->OnPlayerExit(*this);
}

bool Player::IsCarrying() const
{
    return !CollectedResources.Empty();
}

void Player::ThrowStackAt(platform::Transform& target)
{
    TrashStack(&target);
}

void Player::StartTakingFrom(ResourceProducer& producer)
{
    _triggeredResourceProducer = &producer;
    _insideResourceProducerTrigger = true;
}

void Player::StopTaking()
{
    _triggeredResourceProducer = nullptr;
    _insideResourceProducerTrigger = false;
}

void Player::StartBuilding(BuildingSite& site)
{
    _triggeredBuildingSite = &site;
    _insideBuildingSite = true;
}

void Player::StopBuilding()
{
    // The site may have built under us and let us go already (OnBuildingBuilt).
    if (_triggeredBuildingSite)
        _triggeredBuildingSite->PlayScaleDown();
    _insideBuildingSite = false;
    _triggeredBuildingSite = nullptr;
}

void Player::StartDelivering(ResourceDropoffZone& zone)
{
    _triggeredResourceDropoffZones.push_back(&zone);
    _insideResourceDropoffZone = true;
}

void Player::StopDelivering(ResourceDropoffZone& zone)
{
    // Zones may overlap, so leaving one removes only that entry, and the inside flag holds until
    // the list is empty. A zone that is not listed is ignored.
    auto it = std::find(_triggeredResourceDropoffZones.begin(), _triggeredResourceDropoffZones.end(), &zone);
    if (it != _triggeredResourceDropoffZones.end())
        _triggeredResourceDropoffZones.erase(it);
    if (_triggeredResourceDropoffZones.empty())
        _insideResourceDropoffZone = false;
}

void Player::CollectFromProducer(glm::vec2 stick, float dt)
{
    if (!_insideResourceProducerTrigger ||
        static_cast<std::int32_t>(CollectedResources.Count()) >= CarryLimit())
        return;
    // A player steering away from the pile is leaving: the area reaches a stride or two past the
    // pad, and a pick-up on the way out would send the player off with wood nobody asked for. The
    // timer waits as it does at the carry limit, so standing on the pad or walking onto it is as
    // designed.
    if (LeavingPile(stick))
        return;
    _elapsedSinceResourceProducerTriggered += dt;
    if (!(_elapsedSinceResourceProducerTriggered > ResourceCollectionInterval))
        return;
    _elapsedSinceResourceProducerTriggered = 0.0f;
    // A count of 1 after a successful take means the stack was empty before, so the carrying blend
    // starts once and not with every item.
    if (_stack.TryTakeFrom(*_triggeredResourceProducer) && _stack.Count() == 1)
    {
        StartAnimationLayerBlending(1, 1.0f, 0.5f);
        _hasStack = true;
    }
}

// Tests the sign of the dot product of stick and direction to the pile on the ground plane, with
// stick y mapped to world z. With the pile 2 units away along +z, a stick of (0, -1) gives -2 and
// counts as leaving, while (1, 0) gives 0 and does not. A centred stick or a producer without a
// StackParent never counts as leaving.
bool Player::LeavingPile(glm::vec2 stick) const
{
    const platform::Transform* pile = _triggeredResourceProducer->StackParent;
    if (!pile || (stick.x == 0.0f && stick.y == 0.0f))
        return false;
    const glm::vec3 toPile = pile->Position() - GetTransform().Position();
    return stick.x * toPile.x + stick.y * toPile.z < 0.0f;
}

void Player::StackEmptied()
{
    StartAnimationLayerBlending(1, 0.0f, 0.5f);
    _hasStack = false;
}

void Player::Build(float m, float dt)
{
    if (!_insideBuildingSite ||
        _triggeredBuildingSite->TotalAddedWood >= _triggeredBuildingSite->RequiredWood ||
        CollectedResources.Empty())
        return;
    // Any movement sets the standing time back to zero, so the full wait has to be served again
    // before more wood goes in.
    _buildingSiteTimeElapsedStandingStill = m > 0.0f ? 0.0f : _buildingSiteTimeElapsedStandingStill + dt;
    const float t = _buildingSiteTimeElapsedStandingStill;
    if (!(t > StandStillDurationToStartBuilding))
        return;
    // Once the player has stood still for more than a second, wood goes in faster the longer they stand.
    _buildProgressElapsed += dt * std::max(t, 1.0f);
    // After 3 seconds of standing, a frame of 0.02 s adds 0.06, filling the interval three times
    // as fast as real time.
    if (!(_buildProgressElapsed > BuildProgressInterval))
        return;

    // The stack may hold no wood at all; nothing is sent then, but the progress below is still
    // reset, so the next search waits another interval.
    if (const std::optional<std::size_t> wood = _stack.FindTopmost(ResourceTypes::Wood))
        _stack.SendToSite(*wood, *_triggeredBuildingSite);
    if (CollectedResources.Empty())
        StackEmptied();
    _buildProgressElapsed = 0.0f;
}

void Player::DropOff(float dt)
{
    if (!_insideResourceDropoffZone)
        return;
    // Over a copy: a drop can end the last item's contact with a zone only next frame, but stay safe.
    const std::vector<ResourceDropoffZone*> zones = _triggeredResourceDropoffZones;
    for (ResourceDropoffZone* zone : zones)
    {
        // An earlier zone in this loop may have taken the last item; skipping here also keeps
        // StackEmptied from running twice.
        if (CollectedResources.Empty())
            continue;
        // The time also runs while a facility refuses items, so one that starts accepting can be
        // served at once. A drop sets the shared timer to zero, and the next zone in the list
        // starts from there.
        _resourceDroppedElapsed += dt;
        Facility* facility = zone->FacilityReference;
        const FacilityData& data = facility->GetCurrentLevelData();
        if (!(facility->AcceptingResources() && facility->NeedsMoreResources() &&
              _resourceDroppedElapsed > ResourceDropInterval))
            continue;
        if (const std::optional<std::size_t> item = _stack.FindTopmost(data.RequiredResourceType))
            _stack.SendToFacility(*item, *facility);
        if (CollectedResources.Empty())
            StackEmptied();
        _resourceDroppedElapsed = 0.0f;
    }
}

void Player::RepositionCollectedResources()
{
    _stack.Reposition();
}

// The target must not be null, as it is dereferenced unchecked; ThrowStackAt meets this by passing
// the address of a reference.
void Player::TrashStack(platform::Transform* target)
{
    _stack.ThrowAllAt(*target);
    StackEmptied();
}

void Player::OnBuildingBuilt(std::int32_t instanceId, Facility*)
{
    if (_insideBuildingSite && _triggeredBuildingSite &&
        instanceId == _triggeredBuildingSite->GetGameObject().InstanceId())
    {
        // The exit point is read through the site pointer, so the move has to come before the
        // pointer is cleared.
        GetTransform().SetPosition(_triggeredBuildingSite->ExitPointWhenBuilt->Position());
        _insideBuildingSite = false;
        _triggeredBuildingSite = nullptr;
    }
}

void Player::OnCollectionChanged(const platform::CollectionChange&)
{
    if (!_restoringStack)
        GameplayEvents::CarriedStackChanged.Raise();
}

// While the flag is up, OnCollectionChanged raises no CarriedStackChanged, so putting saved items
// back is not announced as a change in play.
void Player::RestoreCarried(const std::vector<Resource*>& items)
{
    _restoringStack = true;
    for (Resource* item : items)
        _stack.Receive(*item);
    _restoringStack = false;
}

} // namespace game
