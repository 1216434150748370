/*
 * Keeps a carrier's pile in order while items fly on and off it. Positions are derived from the
 * list order and the item heights, so a removal from the middle is followed by a new layout. Items
 * sent away leave the list at launch, and callbacks finish the delivery when they land.
 */
#include "game/facilities/carried_stack.h"

#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/production/resource.h"
#include "game/production/resource_producer.h"

#include <cassert>

namespace game
{

namespace
{
constexpr glm::vec3 Up{0.0f, 1.0f, 0.0f};
} // namespace

CarriedStack::CarriedStack(platform::ObservableList<Resource*>& items, platform::Transform* const& pivot)
    : _items(items), _pivot(pivot)
{
}

float CarriedStack::Height() const
{
    float height = 0.0f;
    for (const Resource* item : _items)
        height += item->RendererBoundsScale.y;
    return height;
}

// With heights 0.2, 0.3 and 0.2, item 2 rests at 0.5; an index equal to the count gives the top of
// the pile.
glm::vec3 CarriedStack::RestingPosition(std::size_t index) const
{
    float below = 0.0f;
    for (std::size_t i = 0; i < index; ++i)
        below += _items[i]->RendererBoundsScale.y;
    return Up * below;
}

void CarriedStack::Reposition()
{
    float below = 0.0f;
    for (Resource* item : _items)
    {
        item->GetTransform().SetLocalPosition(Up * below);
        below += item->RendererBoundsScale.y;
    }
}

bool CarriedStack::TryTakeFrom(ResourceProducer& station)
{
    assert(_pivot && "a carried stack takes items only once its carrier's pivot is set");
    Resource* item = nullptr;
    // Height is read before the item joins the list, so it lands on the current top and not one
    // item too high.
    if (!station.TryPickLastResourceFromStack(_pivot, Up * Height(), FlightDuration, item))
        return false;
    _items.Add(item);
    return true;
}

std::optional<std::size_t> CarriedStack::FindTopmost(ResourceTypes kind) const
{
    // The decrement inside the test lets an unsigned index reach 0 and stop there; an empty list
    // skips the loop.
    for (std::size_t i = _items.Count(); i-- > 0;)
    {
        if (_items[i]->ResourceType == kind)
            return i;
    }
    return std::nullopt;
}

void CarriedStack::SendToSite(std::size_t index, BuildingSite& site)
{
    Resource* item = _items[index];
    // Counts wood at launch, while AddWood lowers the remaining wood on landing: with 10 required,
    // 7 landed and 3 in flight, this is 10 and 3 still remain.
    site.TotalAddedWood = static_cast<std::uint16_t>(site.TotalAddedWood + 1);
    BuildingSite* to = &site;
    // The callbacks hold plain pointers, so the site and the item must outlive the flight.
    item->StartMoveToTarget(&site.GetTransform(), false, glm::vec3(0.0f), FlightDuration,
                            {[to] { to->AddWood(); }, [item] { item->Recycle(); }});
    Remove(index);
}

void CarriedStack::SendToFacility(std::size_t index, Facility& facility)
{
    Resource* item = _items[index];
    facility.SentResourceCount = static_cast<std::uint8_t>(facility.SentResourceCount + 1);
    Facility* to = &facility;
    item->StartMoveToTarget(&facility.GetTransform(), false, glm::vec3(0.0f), FlightDuration,
                            {[item] { item->Recycle(); }, [to] { to->ReceiveResource(); }});
    Remove(index);
}

void CarriedStack::ThrowAllAt(platform::Transform& target)
{
    for (Resource* item : _items)
        item->StartMoveToTarget(&target, true, glm::vec3(0.0f), FlightDuration,
                                {[item] { item->Recycle(); }});
    _items.Clear();
}

void CarriedStack::Remove(std::size_t index)
{
    _items.RemoveAt(index);
    Reposition();
}

} // namespace game
