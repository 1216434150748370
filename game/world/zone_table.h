#pragma once
// Which locator field holds what for each zone: the only place in the game that tells the zones'
// objects apart. A new zone is a new row here and its fields in the locator (locator.h). Read by the
// locator's `Zone` and by its content checks (game/wiring/locator_checks.cpp).

#include "game/world/locator.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace game::zone_table
{

template <class T> struct ZoneField
{
    T Locator::*Member;
    std::string_view Name; ///< as written in the scene
};

struct ZoneFields
{
    ZoneTypes Zone;
    ZoneField<const ZoneData*> Data;
    ZoneField<std::vector<GameObjectPool*>> HousePools;
    ZoneField<GameObjectPool*> TablePool;
    ZoneField<GameObjectPool*> VisitorPool;
    ZoneField<platform::Transform*> VisitorExitPoint;
    ZoneField<ResourceExpectingFacilityList*> ExpectingList;
    // The zone's share of the purchase panels.
    ZoneField<platform::GameObject*> HouseUpgradePanel;
    ZoneField<HouseCard*> House1Card;
    ZoneField<HouseCard*> House2Card;
    ZoneField<platform::GameObject*> HelperPurchasePanel;
    ZoneField<platform::Text*> HelperPriceText;
    ZoneField<platform::Button*> HelperBuyButton;
};

inline constexpr std::array<ZoneFields, 2> ZoneTable{{
    {ZoneTypes::Forest,
     {&Locator::ForestData, "ForestData"},
     {&Locator::PoolHouseForest, "PoolHouseForest"},
     {&Locator::PoolTableForest, "PoolTableForest"},
     {&Locator::ForestVisitorPool, "ForestVisitorPool"},
     {&Locator::ForestVisitorExitPoint, "ForestVisitorExitPoint"},
     {&Locator::ForestResourceExpectingFacilityList, "ForestResourceExpectingFacilityList"},
     {&Locator::UIForestHouseUpgradePanel, "UIForestHouseUpgradePanel"},
     {&Locator::ForestHouse1Card, "ForestHouse1Card"},
     {&Locator::ForestHouse2Card, "ForestHouse2Card"},
     {&Locator::UIForestHelperPurchasePanel, "UIForestHelperPurchasePanel"},
     {&Locator::ForestHelperPriceText, "ForestHelperPriceText"},
     {&Locator::ForestHelperBuyButton, "ForestHelperBuyButton"}},
    {ZoneTypes::Beach,
     {&Locator::BeachData, "BeachData"},
     {&Locator::PoolHouseBeach, "PoolHouseBeach"},
     {&Locator::PoolTableBeach, "PoolTableBeach"},
     {&Locator::BeachVisitorPool, "BeachVisitorPool"},
     {&Locator::BeachVisitorExitPoint, "BeachVisitorExitPoint"},
     {&Locator::BeachResourceExpectingFacilityList, "BeachResourceExpectingFacilityList"},
     {&Locator::UIBeachHouseUpgradePanel, "UIBeachHouseUpgradePanel"},
     {&Locator::BeachHouse1Card, "BeachHouse1Card"},
     {&Locator::BeachHouse2Card, "BeachHouse2Card"},
     {&Locator::UIBeachHelperPurchasePanel, "UIBeachHelperPurchasePanel"},
     {&Locator::BeachHelperPriceText, "BeachHelperPriceText"},
     {&Locator::BeachHelperBuyButton, "BeachHelperBuyButton"}},
}};

inline std::optional<std::size_t> RowOf(ZoneTypes zone)
{
    for (std::size_t i = 0; i < ZoneTable.size(); ++i)
        if (ZoneTable[i].Zone == zone)
            return i;
    return std::nullopt;
}

} // namespace game::zone_table
