/*
 * Finds the scene's Locator through a cache for running code, and through a fresh search that
 * includes dormant objects for content checks. Zone looks up the zone's table row and applies its
 * member pointers to this locator, so the returned record holds copied pointers and a view of the
 * house pools. The record's methods then choose between house and table by facility type.
 */
#include "game/world/locator.h"

#include "game/core/game_object_pool.h"
#include "game/world/zone_table.h"
#include "platform/assets/asset_database.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

#include <cassert>
#include <optional>

namespace game
{
using zone_table::RowOf;
using zone_table::ZoneFields;
using zone_table::ZoneTable;

const std::vector<FacilityData>* ZoneRecord::FacilityLadder(FacilityTypes type) const
{
    if (!Data)
        return nullptr;
    // Whatever is not a house gets the table ladder; a type of another zone is not noticed here.
    return IsHouse(type) ? &Data->HouseData : &Data->TableData;
}

GameObjectPool* ZoneRecord::FacilityPool(FacilityTypes type, std::size_t level) const
{
    if (!IsHouse(type))
        return TablePool;
    // With two pools, levels 0 and 1 pass and level 2 stops here; where asserts are compiled out
    // it yields null instead.
    assert(level < HousePools.size() && "a house level without its pool: the scene's locator lists too few");
    return level < HousePools.size() ? HousePools[level] : nullptr;
}

const Locator* Locator::OfSceneBeingLoaded(const platform::Component& user)
{
    return user.GetScene().FindObjectOfType<Locator>(true);
}

platform::ContentProblem Locator::CheckInScene(const platform::Component& user, const Locator*& locator)
{
    locator = OfSceneBeingLoaded(user);
    // A prefab is tried out on its own, in a scene of its own with nothing around it; the scenes
    // it is used in are checked when they load.
    if (!locator && platform::AssetDatabase::Of(user.GetScene()) != nullptr)
        return {"", "needs a Locator in the scene (the objects it works with are found through it)"};
    // The locator can still be null here, in a prefab's trial, so callers must test it even when
    // no problem is reported.
    return {};
}

Locator* Locator::Instance()
{
    if (_instanceSet)
        return _instance;
    _instance =
        platform::Scene::HasCurrent() ? platform::Scene::Current().FindObjectOfType<Locator>() : nullptr;
    if (!_instance.Get())
    {
        platform::Log::Error("No instance of component `Locator` is present in the scene, it must be placed "
                             "and set-up to be used");
        return nullptr;
    }
    _instanceSet = true;
    return _instance;
}

ZoneRecord Locator::Zone(ZoneTypes zone) const
{
    const std::optional<std::size_t> row = RowOf(zone);
    if (!row)
    {
        platform::Log::Error("Unknown zone type");
        ZoneRecord none;
        none.Type = zone;
        return none;
    }
    const ZoneFields& f = ZoneTable[*row];
    // These must follow ZoneRecord's declaration order, and one left out keeps its default
    // unnoticed. HousePools views the locator's vector, so growing that vector can leave a held
    // record dangling.
    return {.Type = zone,
            .Data = this->*f.Data.Member,
            .HousePools = this->*f.HousePools.Member,
            .TablePool = this->*f.TablePool.Member,
            .VisitorPool = this->*f.VisitorPool.Member,
            .VisitorExitPoint = this->*f.VisitorExitPoint.Member,
            .ExpectingList = this->*f.ExpectingList.Member,
            .HouseUpgradePanel = this->*f.HouseUpgradePanel.Member,
            .House1Card = this->*f.House1Card.Member,
            .House2Card = this->*f.House2Card.Member,
            .HelperPurchasePanel = this->*f.HelperPurchasePanel.Member,
            .HelperPriceText = this->*f.HelperPriceText.Member,
            .HelperBuyButton = this->*f.HelperBuyButton.Member};
}

} // namespace game
