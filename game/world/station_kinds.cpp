/*
 * Keeps one constant row for each item a station can make and finds a row by its item. Rows hold
 * pointers to members, not objects, so one table serves whichever ZoneData or Locator the caller
 * applies them to.
 */
#include "game/world/station_kinds.h"

#include <array>

namespace game
{
namespace
{
// Each locator pointer is followed by that field's name as text; change the two together.
constexpr std::array<StationKind, 3> Kinds{{
    {ResourceTypes::Wood, &ZoneData::WoodProductionInterval, &ZoneData::WoodProductionLimit,
     &Locator::PoolWood, "PoolWood", &Locator::UIWoodcutterUpgradePanel, "UIWoodcutterUpgradePanel",
     &Locator::WoodcutterSpeed, "WoodcutterSpeed", &Locator::WoodcutterCapacity, "WoodcutterCapacity"},
    {ResourceTypes::Burger, &ZoneData::BurgerProductionInterval, &ZoneData::BurgerProductionLimit,
     &Locator::PoolBurger, "PoolBurger", &Locator::UIChefUpgradePanel, "UIChefUpgradePanel",
     &Locator::ChefSpeed, "ChefSpeed", &Locator::ChefCapacity, "ChefCapacity"},
    {ResourceTypes::Cocktail, &ZoneData::CocktailProductionInterval, &ZoneData::CocktailProductionLimit,
     &Locator::PoolCocktail, "PoolCocktail", &Locator::UIBarristaUpgradePanel, "UIBarristaUpgradePanel",
     &Locator::BarristaSpeed, "BarristaSpeed", &Locator::BarristaCapacity, "BarristaCapacity"},
}};
} // namespace

// The result points into the constant table, so it stays valid for the whole run and the caller
// does not free it.
const StationKind* StationKindOf(ResourceTypes item)
{
    for (const StationKind& kind : Kinds)
        if (kind.Item == item)
            return &kind;
    return nullptr;
}

} // namespace game
