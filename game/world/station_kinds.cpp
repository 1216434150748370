#include "game/world/station_kinds.h"

#include <array>

namespace game
{
namespace
{
constexpr std::array<StationKind, 3> Kinds{{
    {ResourceTypes::Wood, &ZoneData::WoodProductionInterval, &ZoneData::WoodProductionLimit,
     &Locator::PoolWood, "PoolWood", &Locator::WoodcutterSpeed, &Locator::WoodcutterCapacity},
    {ResourceTypes::Burger, &ZoneData::BurgerProductionInterval, &ZoneData::BurgerProductionLimit,
     &Locator::PoolBurger, "PoolBurger", &Locator::ChefSpeed, &Locator::ChefCapacity},
    {ResourceTypes::Cocktail, &ZoneData::CocktailProductionInterval, &ZoneData::CocktailProductionLimit,
     &Locator::PoolCocktail, "PoolCocktail", &Locator::BarristaSpeed, &Locator::BarristaCapacity},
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
