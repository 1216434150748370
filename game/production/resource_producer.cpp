/*
 * Runs a station that fills a triangular pile at timed intervals and lets carriers take items from
 * its top. OnEnable picks the pool and subscribes to the save load, and OnSaveLoaded then sets
 * both levels and through them the interval and limit, without which Update adds nothing. Update,
 * the pick and the clear all work on _stackList, whose size is at once the item count, the index
 * of the next slot and the test for a full pile. An item belongs to the list from its launch, not
 * from its landing, so count and label run ahead of what is seen flying.
 */
#include "game/production/resource_producer.h"

#include "game/core/game_object_pool.h"
#include "game/production/resource.h"
#include "game/world/locator.h"
#include "game/world/save_load.h"
#include "game/world/station_kinds.h"
#include "platform/assets/component_needs.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/ui/world_text.h"

#include <string>

namespace game
{

void ResourceProducer::Reflect(platform::FieldVisitor& v)
{
    platform::NeedsOnObject<platform::BoxCollider>(v, *this); // the player walks into it
    Field(v, "ZoneDataReference", ZoneDataReference, platform::Required);
    Field(v, "ResourceType", ResourceType);
    Field(v, "SpawnPoint", SpawnPoint);
    Field(v, "StackParent", StackParent, platform::Required);
    Field(v, "StackCountText", StackCountText);

    State(v, "IntervalLevel", _intervalLevel);
    State(v, "CapacityLevel", _capacityLevel);
    State(v, "ResourceInterval", _resourceInterval);
    State(v, "ResourceLimit", _resourceLimit);
    State(v, "StackCount", static_cast<std::uint32_t>(_stackList.size()));
    State(v, "Elapsed", _elapsed);
}

platform::ContentProblem ResourceProducer::CheckContent() const
{
    const StationKind* kind = StationKindOf(ResourceType);
    if (!kind)
        return {"ResourceType", "a station makes Wood, Burger or Cocktail; Money has no pool or tuning"};
    const Locator* locator = nullptr;
    // CheckInScene can report no problem and still leave the locator null, for a prefab tried out
    // on its own. The pool test below reads through the locator, so the check ends here in both
    // cases.
    if (platform::ContentProblem problem = Locator::CheckInScene(*this, locator); problem || !locator)
        return problem;
    if (!(locator->*kind->Pool))
        return {"ResourceType",
                "the Locator has no " + std::string(kind->PoolField) + " to make the station's items from"};
    return {};
}

void ResourceProducer::OnEnable()
{
    // A station hidden and shown again (the tutorial does that) starts a new pile. The earlier one
    // would otherwise show again in the same slots, out of every carrier's reach and never back in
    // its pool: it goes back now, as a capacity change does.
    const bool hadPile = !_stackList.empty();
    // This runs before _resourcePool is read again below, so the items go back to the pool they
    // were taken from.
    for (platform::GameObject* item : _stackList)
        if (item->ActiveSelf()) // not handed back some other way meanwhile
            _resourcePool->DisableObject(item);
    _stackList.clear();
    const Locator& locator = *Locator::Instance();
    if (const StationKind* kind = StationKindOf(ResourceType))
        _resourcePool = locator.*kind->Pool;
    KeepWhileEnabled(
        SaveLoad::SaveLoaded.Subscribe([this](SaveData& d, bool found) { OnSaveLoaded(d, found); }));
    // On a first enable the limit is still 0 and an empty pile would read "FULL", so the label is
    // left alone until OnSaveLoaded sets the capacity.
    if (hadPile)
        RefreshStackCountText();
}

void ResourceProducer::OnSaveLoaded(SaveData&, bool)
{
    ResourceProducerUpgradeState* state = nullptr;
    SaveLoad* saves = Locator::Instance()->SaveLoadInstance; // without one, no record, as a new station
    if (saves && saves->TryFindResourceProducerUpgradeStateFromSaveData(*this, state))
    {
        // Held to the ladders' tops: a save from a build with longer ladders must still load.
        const auto* intervals = IntervalLadder();
        const auto* limits = LimitLadder();
        // Without a ladder there is no top to hold the level to, so the saved level is kept as it
        // stands.
        _intervalLevel =
            intervals ? Ladder<float>::ClampLevel(*intervals, state->IntervalLevel) : state->IntervalLevel;
        InitializeUpgradeLevelResourceValues();
        // Going through SetCapacityLevel, here and in the branch for a new station, also empties
        // the pile, so a load starts from zero items.
        SetCapacityLevel(limits ? Ladder<std::int32_t>::ClampLevel(*limits, state->CapacityLevel)
                                : state->CapacityLevel);
    }
    else
    {
        _intervalLevel = 0;
        InitializeUpgradeLevelResourceValues();
        SetCapacityLevel(0);
    }
}

void ResourceProducer::SetIntervalLevel(std::uint8_t level)
{
    _intervalLevel = level;
    InitializeUpgradeLevelResourceValues();
}

void ResourceProducer::SetCapacityLevel(std::uint8_t level)
{
    _capacityLevel = level;
    // The pile must be empty before the limit changes: Update tests for equality, so the count has
    // to climb from zero to meet a new limit.
    ClearStack();
    InitializeUpgradeLevelResourceValues();
    // ClearStack has already written the label with the old limit. Going from 10 to 15, it wrote
    // "0/10" and this turns it into "0/15".
    RefreshStackCountText();
}

const std::vector<UpgradeData<float>>* ResourceProducer::IntervalLadder() const
{
    const StationKind* kind = StationKindOf(ResourceType);
    return kind ? &kind->Intervals(*ZoneDataReference) : nullptr; // no tuning for money stations
}

const std::vector<UpgradeData<std::int32_t>>* ResourceProducer::LimitLadder() const
{
    // The zone data is dereferenced only for a kind with tuning, and Reflect marks that reference
    // as Required.
    const StationKind* kind = StationKindOf(ResourceType);
    return kind ? &kind->Limits(*ZoneDataReference) : nullptr;
}

void ResourceProducer::InitializeUpgradeLevelResourceValues()
{
    // A station of a kind without tuning keeps whatever interval and limit it had.
    if (const auto* intervals = IntervalLadder())
        _resourceInterval = Ladder<float>::ValueAt(*intervals, _intervalLevel);
    if (const auto* limits = LimitLadder())
        _resourceLimit = Ladder<std::int32_t>::ValueAt(*limits, _capacityLevel);
}

void ResourceProducer::Update()
{
    if (static_cast<std::int32_t>(_stackList.size()) == _resourceLimit)
        return;
    // The timer stands still while the pile is full. As adding the last item reset it, an item
    // taken from a full pile is replaced only after a whole interval.
    _elapsed += platform::Time::DeltaTime();
    if (_elapsed > _resourceInterval)
    {
        AddResourceToStack();
        // Time beyond the interval is dropped, so a long frame makes one item, not several.
        _elapsed = 0.0f;
    }
}

int ResourceProducer::RowCount(int limit)
{
    // A limit of 7 gives 4, since three rows hold 6 and four hold 10. For a limit of 2 the loop
    // ends at i = 1, where 1 is still below 2, and the result is 0.
    for (int i = 0; i < limit; ++i)
        if (i * (i + 1) / 2 >= limit)
            return i;
    return 0;
}

glm::vec3 ResourceProducer::SlotPosition(int k, int limit, float w, float h)
{
    const int n = RowCount(limit);
    int a = 0;
    int t = 0;
    if (n > 0)
    {
        bool chosen = false;
        for (int r = 0; r < n; ++r)
        {
            // Row r holds n - r items, so t becomes the index just past the row's last item. With
            // a limit of 10, n is 4 and t runs through 4, 7, 9 and 10; item 5 falls in row 1.
            t += n - r;
            if (k < t)
            {
                a = r;
                chosen = true;
                break;
            }
        }
        // An index below the limit finds its row above, because RowCount picks n so that the rows
        // hold at least the limit.
        if (!chosen)
        {
            a = n;
            t = n * (n + 1) / 2;
        }
    }
    // The second term centres the row on the pile's origin. With n = 4, items 0 to 3 sit at 1.5w,
    // 0.5w, -0.5w and -1.5w, and items 4 to 6 one row up at w, 0 and -w.
    const float x = w * (static_cast<float>(t - k - 1) + static_cast<float>(a + 1 - n) / 2.0f);
    return {x, h * static_cast<float>(a), 0.0f};
}

void ResourceProducer::AddResourceToStack()
{
    platform::GameObject* obj = _resourcePool->EnableOrCreateObject();
    // Without a spawn point of its own an item starts at the station itself.
    const glm::vec3 spawn = SpawnPoint ? SpawnPoint->Position() : GetTransform().Position();
    obj->GetTransform().SetPositionAndRotation(spawn, GetTransform().Rotation());
    Resource* resource = obj->GetComponent<Resource>();
    // Taken before the push below, so the size is the new item's own index.
    const int k = static_cast<int>(_stackList.size());
    const glm::vec3 slot =
        SlotPosition(k, _resourceLimit, resource->RendererBoundsScale.x, resource->RendererBoundsScale.y);
    resource->Pool = _resourcePool;
    resource->StartMoveToTarget(StackParent, true, slot, 0.5f, {});
    _stackList.push_back(obj);
    RefreshStackCountText();
}

void ResourceProducer::RefreshStackCountText()
{
    if (!StackCountText)
        return;
    const auto count = static_cast<std::int32_t>(_stackList.size());
    StackCountText->Value = count == _resourceLimit
                                ? std::string("FULL")
                                : std::to_string(count) + "/" + std::to_string(_resourceLimit);
}

bool ResourceProducer::TryGetLastResourceFromStack(Resource*& resource) const
{
    if (_stackList.empty())
    {
        resource = nullptr;
        return false;
    }
    // The item may still be flying to its slot, as it joins the list at launch.
    resource = _stackList.back()->GetComponent<Resource>();
    return true;
}

bool ResourceProducer::TryPickLastResourceFromStack(platform::Transform* target,
                                                    const glm::vec3& positionOffset, float duration,
                                                    Resource*& resource)
{
    if (_stackList.empty())
    {
        resource = nullptr;
        return false;
    }
    platform::GameObject* obj = _stackList.back();
    // Leaving the list first frees the slot at once: the next item made gets the same index. The
    // new flight replaces one still running toward the pile.
    _stackList.pop_back();
    resource = obj->GetComponent<Resource>();
    resource->StartMoveToTarget(target, true, positionOffset, duration, {});
    RefreshStackCountText();
    return true;
}

void ResourceProducer::ClearStack()
{
    // Going from the top down, each erase removes the last element and shifts nothing. The test
    // comes before the decrement, so the unsigned index stops cleanly at 0, and an empty pile
    // never touches the pool.
    for (std::size_t i = _stackList.size(); i-- > 0;)
    {
        _resourcePool->DisableObject(_stackList[i]);
        _stackList.erase(_stackList.begin() + static_cast<std::ptrdiff_t>(i));
    }
    RefreshStackCountText();
}

void ResourceProducer::OnPlayerEnter(PlayerContact& player)
{
    player.StartTakingFrom(*this);
}

void ResourceProducer::OnPlayerExit(PlayerContact& player)
{
    player.StopTaking();
}

} // namespace game
