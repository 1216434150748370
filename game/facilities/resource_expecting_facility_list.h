#pragma once
// For one zone, the facilities that currently accept goods, oldest first; helpers choose where to
// take their goods from it. Also the drop-off area in front of a facility, which names it.

#include "game/core/player_place.h"
#include "game/data/enums.h"
#include "platform/core/class_state.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"

#include <glm/vec3.hpp>
#include <vector>

namespace game
{

class Facility;

class ResourceExpectingFacilityList final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(ResourceExpectingFacilityList)

    /// After a tracked facility was added to any list.
    static inline platform::ClassEvent<Facility*> FacilityAdded;
    /// After a tracked facility stopped accepting goods, listed or not: listeners must tolerate
    /// removals of facilities they never saw added.
    static inline platform::ClassEvent<Facility*> FacilityRemoved;

    std::vector<FacilityTypes> TrackedFacilityTypes; ///< the kinds this list keeps
    std::vector<Facility*> FacilityList;             ///< accepting facilities, oldest first

    bool IsTrackedFacilityType(FacilityTypes type) const;
    /// The listed facility nearest to `position` (squared distance over all three axes); on a tie
    /// the one listed longest. False on an empty list.
    [[nodiscard]] bool TryFindClosestFacilityToPosition(const glm::vec3& position, Facility*& facility) const;

    void OnExpectingResources(Facility* facility);
    void OnSatisfiedResources(Facility* facility);

    void Reflect(platform::FieldVisitor& v) override;
    void OnEnable() override;
};

/// The trigger volume (tag "resource_dropoff_zone") where the player drops goods for a facility.
class ResourceDropoffZone final : public platform::Component, public PlayerPlace
{
public:
    TIDEWOOD_COMPONENT(ResourceDropoffZone)

    Facility* FacilityReference = nullptr; ///< the facility this area feeds

    // --- The player's arrival and departure (PlayerPlace) --------------------------------------
    void OnPlayerEnter(PlayerContact& player) override;
    void OnPlayerExit(PlayerContact& player) override;
    void Reflect(platform::FieldVisitor& v) override;
};

} // namespace game
