#include "game/world/station_kinds.h"

#include <array>

namespace game
{
namespace
{
constexpr std::array<StationKind, 3> Kinds{{
    {ResourceTypes::Wood, &ZoneData::WoodProductionInterval, &ZoneData::WoodProductionLimit,
     &Locator::PoolWood, "PoolWood", &Locator::UIWoodcutterUpgradePanel, &Locator::WoodcutterSpeed,
     &Locator::WoodcutterCapacity},
    {ResourceTypes::Burger, &ZoneData::BurgerProductionInterval, &ZoneData::BurgerProductionLimit,
     &Locator::PoolBurger, "PoolBurger", &Locator::UIChefUpgradePanel, &Locator::ChefSpeed,
     &Locator::ChefCapacity},
    {ResourceTypes::Cocktail, &ZoneData::CocktailProductionInterval, &ZoneData::CocktailProductionLimit,
     &Locator::PoolCocktail, "PoolCocktail", &Locator::UIBarristaUpgradePanel, &Locator::BarristaSpeed,
     &Locator::BarristaCapacity},
}};
} // namespace

const StationKind* StationKindOf(ResourceTypes item)
{
    for (const StationKind& kind : Kinds)
        if (kind.Item == item)
            return &kind;
    return nullptr;
}

} // namespace game
