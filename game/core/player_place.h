#pragma once
// A place the player walks into (a station's pad, a plot, a facility's mat or money pile, an
// upgrade pad, a gate, the bin) answers the player's arrival and departure itself. The player's
// trigger callbacks ask `PlayerPlace::Of` what they touched and hand themselves over as a
// `PlayerContact`; they name no kind of place. A new kind of place derives from PlayerPlace, gets a
// tag in game/data/trigger_tags.h (the loader refuses a tag without a row there) and carries
// that tag on its trigger volume.
//
// Order within a contact: `OnPlayerEnter` runs inside the player's OnTriggerEnter, `OnPlayerExit`
// inside its OnTriggerExit (physics hands exits out after the step, see physics_world.h); what a
// place does while the player stays runs in the player's frame steps, in their fixed order
// (take from a pile, build, deliver), which the place joins or leaves through the contact.

#include <cstdint>

namespace platform
{
class GameObject;
class Transform;
} // namespace platform

namespace game
{

class BuildingSite;
class ResourceDropoffZone;
class ResourceProducer;

/// The player as the places it walks into see it: what a place may ask of it.
class PlayerContact
{
public:
    /// Whether the player carries anything.
    virtual bool IsCarrying() const = 0;
    /// Throws everything carried at `target` (the bin's volume).
    virtual void ThrowStackAt(platform::Transform& target) = 0;
    /// Where banknotes fly to when they are collected (the stack's base).
    virtual platform::Transform* MoneyTarget() const = 0;
    /// A collected banknote landed: its worth goes into the player's wallet.
    virtual void CollectMoney(std::uint32_t worth) = 0;

    /// The player's frame takes from `producer`'s pile while it stands on the pad.
    virtual void StartTakingFrom(ResourceProducer& producer) = 0;
    /// Stops taking from the pile the player stood on (whichever it was).
    virtual void StopTaking() = 0;
    /// The player's frame builds `site` while it stands there; remembers the site.
    virtual void StartBuilding(BuildingSite& site) = 0;
    /// Stops building the remembered site (if it has not let the player go already).
    virtual void StopBuilding() = 0;
    /// The player's frame delivers into `zone`'s facility; zones are served in the order entered.
    virtual void StartDelivering(ResourceDropoffZone& zone) = 0;
    virtual void StopDelivering(ResourceDropoffZone& zone) = 0;

protected:
    ~PlayerContact() = default;
};

/// A kind of place. Both callbacks may change the place and the player; neither may destroy them.
class PlayerPlace
{
public:
    /// The place a trigger volume stands for: the component named by its tag's row in
    /// TriggerTags::All; null for an untagged volume or one whose component is not a place.
    static PlayerPlace* Of(platform::GameObject& volume);

    virtual void OnPlayerEnter(PlayerContact& player) = 0;
    virtual void OnPlayerExit(PlayerContact& player) = 0;

protected:
    ~PlayerPlace() = default;
};

} // namespace game
