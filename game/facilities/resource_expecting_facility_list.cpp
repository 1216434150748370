/*
 * Keeps the facilities of chosen types that are asking for goods, and finds the one nearest to a
 * point. Two class-wide Facility events drive the list: one appends, the other erases, and both
 * pass the same type filter before this class raises its own event. The list is changed before
 * that event goes out, so a listener that reads it sees the new state. The drop-off zone at the
 * end only forwards the player's arrival and departure.
 */
#include "game/facilities/resource_expecting_facility_list.h"

#include "game/facilities/facility.h"
#include "platform/assets/component_needs.h"
#include "platform/physics/box_collider.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <limits>

namespace game
{

void ResourceExpectingFacilityList::Reflect(platform::FieldVisitor& v)
{
    Field(v, "TrackedFacilityTypes", TrackedFacilityTypes);

    State(v, "FacilityList", FacilityList);
}

void ResourceExpectingFacilityList::OnEnable()
{
    KeepWhileEnabled(
        Facility::ExpectingResources.Subscribe([this](Facility* f) { OnExpectingResources(f); }));
    KeepWhileEnabled(
        Facility::SatisfiedResources.Subscribe([this](Facility* f) { OnSatisfiedResources(f); }));
}

bool ResourceExpectingFacilityList::IsTrackedFacilityType(FacilityTypes type) const
{
    return std::find(TrackedFacilityTypes.begin(), TrackedFacilityTypes.end(), type) !=
           TrackedFacilityTypes.end();
}

void ResourceExpectingFacilityList::OnExpectingResources(Facility* facility)
{
    if (!IsTrackedFacilityType(facility->Type))
        return;
    FacilityList.push_back(facility);
    FacilityAdded.Raise(facility);
}

void ResourceExpectingFacilityList::OnSatisfiedResources(Facility* facility)
{
    if (!IsTrackedFacilityType(facility->Type))
        return;
    auto it = std::find(FacilityList.begin(), FacilityList.end(), facility);
    if (it != FacilityList.end())
        FacilityList.erase(it);
    FacilityRemoved.Raise(facility);
}

bool ResourceExpectingFacilityList::TryFindClosestFacilityToPosition(const glm::vec3& position,
                                                                     Facility*& facility) const
{
    facility = nullptr;
    // Starting at infinity lets the first listed facility win, and the strict comparison below
    // replaces it only with a nearer one. Offsets (3, 0, 4) and (0, 0, 6) compare as 25 and 36;
    // ordering them needs no square root.
    float best = std::numeric_limits<float>::infinity();
    for (Facility* f : FacilityList)
    {
        const glm::vec3 d = f->GetTransform().Position() - position;
        const float distance = glm::dot(d, d);
        if (distance < best)
        {
            best = distance;
            facility = f;
        }
    }
    return facility != nullptr;
}

void ResourceDropoffZone::Reflect(platform::FieldVisitor& v)
{
    platform::NeedsOnObject<platform::BoxCollider>(v, *this);             // the player walks into it
    Field(v, "FacilityReference", FacilityReference, platform::Required); // what the goods dropped here stock
}

void ResourceDropoffZone::OnPlayerEnter(PlayerContact& player)
{
    player.StartDelivering(*this);
}

void ResourceDropoffZone::OnPlayerExit(PlayerContact& player)
{
    // The zone names itself because the player keeps a list of drop-off zones and has to know
    // which one was left.
    player.StopDelivering(*this);
}

} // namespace game
