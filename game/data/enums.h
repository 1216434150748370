#pragma once
// The game's shared vocabulary. Values are fixed (they are stored and compared), and the names are
// text in design event ids, letter for letter (`Barrista` has a double r).

#include "platform/core/fields.h"

#include <array>
#include <cstdint>
#include <span>

namespace game
{

enum class ZoneTypes : std::int32_t
{
    Forest = 0,
    Beach = 1,
};

enum class ResourceTypes : std::int32_t
{
    Wood = 0,
    Burger = 1,
    Cocktail = 2,
    Money = 3,
};

/// Beach kinds come first here, unlike ZoneTypes. Houses are the values below 2.
enum class FacilityTypes : std::int32_t
{
    HouseBeach = 0,
    HouseForest = 1,
    TableBeach = 2,
    TableForest = 3,
};

enum class UpgradeZoneTypes : std::int32_t
{
    Player = 0,
    Chef = 1,
    Barrista = 2,
    ForestHelper = 3,
    BeachHelper = 4,
    ForestHouse = 5,
    BeachHouse = 6,
    ForestWoodcutter = 7,
    BeachWoodcutter = 8,
};

enum class AIHelperStates : std::int32_t
{
    Idle = 0,
    GoingToResourceProducer = 1,
    PickingUpResources = 2,
    GoingToFacility = 3,
    DroppingOffResources = 4,
    GoingToIdle = 5,
};

enum class OnboardingStages : std::int32_t
{
    GetWood = 0,
    BuildHouse = 1,
    GetFood = 2,
    StockUpHouse = 3,
    WaitForMoney = 4,
    GetMoney = 5,
};

/// Houses are the facility kinds below 2.
constexpr bool IsHouse(FacilityTypes type)
{
    return static_cast<std::int32_t>(type) < 2;
}

/// The zone facilities of `type` stand in; the Forest for a value outside FacilityTypes.
constexpr ZoneTypes ZoneOf(FacilityTypes type)
{
    return type == FacilityTypes::HouseBeach || type == FacilityTypes::TableBeach ? ZoneTypes::Beach
                                                                                  : ZoneTypes::Forest;
}

/// The zone whose tuning an upgrade zone of `type` reads. Only the three Beach kinds read the
/// Beach's; the player's, chef's and barista's zones read the Forest's, wherever they stand.
constexpr ZoneTypes ZoneOf(UpgradeZoneTypes type)
{
    return type == UpgradeZoneTypes::BeachHelper || type == UpgradeZoneTypes::BeachHouse ||
                   type == UpgradeZoneTypes::BeachWoodcutter
               ? ZoneTypes::Beach
               : ZoneTypes::Forest;
}

} // namespace game

namespace platform
{
#define TIDEWOOD_ENUM_NAMES(E, ...)                                                                          \
    template <> struct EnumNames<E>                                                                          \
    {                                                                                                        \
        static std::span<const EnumEntry> Get()                                                              \
        {                                                                                                    \
            static constexpr EnumEntry entries[] = {__VA_ARGS__};                                            \
            return entries;                                                                                  \
        }                                                                                                    \
    };

TIDEWOOD_ENUM_NAMES(game::ZoneTypes, {0, "Forest"}, {1, "Beach"})
TIDEWOOD_ENUM_NAMES(game::ResourceTypes, {0, "Wood"}, {1, "Burger"}, {2, "Cocktail"}, {3, "Money"})
TIDEWOOD_ENUM_NAMES(game::FacilityTypes, {0, "HouseBeach"}, {1, "HouseForest"}, {2, "TableBeach"},
                    {3, "TableForest"})
TIDEWOOD_ENUM_NAMES(game::UpgradeZoneTypes, {0, "Player"}, {1, "Chef"}, {2, "Barrista"}, {3, "ForestHelper"},
                    {4, "BeachHelper"}, {5, "ForestHouse"}, {6, "BeachHouse"}, {7, "ForestWoodcutter"},
                    {8, "BeachWoodcutter"})
TIDEWOOD_ENUM_NAMES(game::AIHelperStates, {0, "Idle"}, {1, "GoingToResourceProducer"},
                    {2, "PickingUpResources"}, {3, "GoingToFacility"}, {4, "DroppingOffResources"},
                    {5, "GoingToIdle"})
TIDEWOOD_ENUM_NAMES(game::OnboardingStages, {0, "GetWood"}, {1, "BuildHouse"}, {2, "GetFood"},
                    {3, "StockUpHouse"}, {4, "WaitForMoney"}, {5, "GetMoney"})
#undef TIDEWOOD_ENUM_NAMES
} // namespace platform
