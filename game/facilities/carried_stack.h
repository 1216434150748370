#pragma once
// A pile of items that someone carries on a pivot (the player on their back, a helper in its arms):
// bottom first, each item resting on the ones below it, and every item counted from the moment it
// starts flying here. It takes items off a station's pile and sends them to a building site or a
// facility, each move a flight of `FlightDuration` seconds.
//
// The carrier keeps the list (it may be observed: the player's haptics and the tutorial watch its
// changes) and the pivot, and decides when to take and when to send; this piece knows where an item
// rests, how it arrives and how it leaves. What the carrier does when its stack fills up or empties
// (its carrying pose) stays with the carrier.

#include "game/data/enums.h"
#include "platform/core/observable_list.h"

#include <cstddef>
#include <glm/vec3.hpp>
#include <optional>

namespace platform
{
class Transform;
}

namespace game
{

class BuildingSite;
class Facility;
class Resource;
class ResourceProducer;

class CarriedStack
{
public:
    static constexpr float FlightDuration = 0.5f; ///< seconds an item flies onto or off the stack

    /// `items` and `pivot` are the carrier's fields, read at every use (a loader sets the pivot
    /// after construction). Both must outlive the stack; the pivot must be set before the first
    /// item is taken.
    CarriedStack(platform::ObservableList<Resource*>& items, platform::Transform* const& pivot);

    std::size_t Count() const { return _items.Count(); }
    bool Empty() const { return _items.Empty(); }
    /// The index of the top item [Count() >= 1].
    std::size_t Top() const { return _items.Count() - 1; }
    /// The sum of the items' heights (their drawn bounds), items still flying here included.
    float Height() const;
    /// Where item `index` rests on the pivot: straight up by the heights of the items below it.
    glm::vec3 RestingPosition(std::size_t index) const;
    /// Puts every item at its resting position. An item still flying here is moved by its flight
    /// until it lands, and then lands where it was sent.
    void Reposition();

    /// Takes the top item off `station`'s pile: it flies to the pivot, lands on top of the items
    /// carried now and becomes the pivot's child. False when the pile is empty.
    [[nodiscard]] bool TryTakeFrom(ResourceProducer& station);

    /// The index of the top-most item of `kind`, searching down from the top.
    std::optional<std::size_t> FindTopmost(ResourceTypes kind) const;
    /// Sends item `index` to `site`: counted in the site's added wood at once; on landing the site
    /// adds it and the item goes back to its pool. The items above it close the gap.
    void SendToSite(std::size_t index, BuildingSite& site);
    /// Sends item `index` to `facility`: counted as sent at once; on landing the item goes back to its
    /// pool and the facility receives it. The items above it close the gap.
    void SendToFacility(std::size_t index, Facility& facility);
    /// Throws every item, bottom first, at `target` (each becomes its child and goes back to its
    /// pool on landing) and empties the list with one change.
    void ThrowAllAt(platform::Transform& target);

private:
    /// Takes item `index` off the list and lays the rest out again.
    void Remove(std::size_t index);

    platform::ObservableList<Resource*>& _items;
    platform::Transform* const& _pivot;
};

} // namespace game
