#pragma once
// Tuning records and data assets: every number a designer sets per build. Read-only at run time.

#include "game/data/enums.h"
#include "platform/assets/registry.h"

#include <algorithm>
#include <cstdint>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace game
{

/// One step of an upgrade ladder. Level L uses element L's Value; reaching L + 1 costs element
/// L + 1's Price (element 0's Price is never charged).
template <class T> struct UpgradeData
{
    T Value{};               ///< the effect of this level (a speed, an interval, a limit)
    std::uint32_t Price = 0; ///< price of reaching this level from the one below

    void Reflect(platform::FieldVisitor& v)
    {
        Field(v, "Value", Value);
        Field(v, "Price", Price);
    }
};

/// Declares a ladder field whose every step's Value keeps `limit` ("CarryLimit[2].Value: -1 is
/// outside its limit >= 0").
template <class T>
void LadderField(platform::FieldVisitor& v, std::string_view name, std::vector<UpgradeData<T>>& ladder,
                 const platform::FieldLimit& limit)
{
    Field(v, name, ladder);
    for (std::size_t i = 0; i < ladder.size(); ++i)
        v.Limit(std::string(name) + "[" + std::to_string(i) + "].Value", static_cast<double>(ladder[i].Value),
                limit, false);
}

/// The ladder rule, one place for every reader of a ladder.
template <class T> struct Ladder
{
    /// The effect of `level`.
    static const T& ValueAt(const std::vector<UpgradeData<T>>& ladder, std::uint8_t level)
    {
        return ladder.at(level).Value;
    }
    /// True when no further level exists.
    static bool IsMax(const std::vector<UpgradeData<T>>& ladder, std::uint8_t level)
    {
        return static_cast<std::size_t>(level) + 1 >= ladder.size();
    }
    /// Price of the level after `level`; only valid when not at the maximum.
    static std::uint32_t NextPrice(const std::vector<UpgradeData<T>>& ladder, std::uint8_t level)
    {
        return ladder.at(static_cast<std::size_t>(level) + 1).Price;
    }
    /// `level` held to the ladder's top. Saved levels pass through this: a save from a build whose
    /// ladder was longer must not crash this one at every start.
    static std::uint8_t ClampLevel(const std::vector<UpgradeData<T>>& ladder, std::uint8_t level)
    {
        const std::size_t top = ladder.empty() ? 0 : ladder.size() - 1;
        return static_cast<std::uint8_t>(std::min<std::size_t>(level, top));
    }
    /// How far along the ladder `level` is, 0..1, for progress bars: L / (length - 1).
    static float Progress(const std::vector<UpgradeData<T>>& ladder, std::uint8_t level)
    {
        return ladder.size() <= 1 ? 1.0f : static_cast<float>(level) / static_cast<float>(ladder.size() - 1);
    }
};

/// The tuning of one level of a house or table.
struct FacilityData
{
    std::uint32_t Price = 0;          ///< price of buying this house level (read for levels 1 and 2)
    std::uint8_t Capacity = 1;        ///< visitors taken at once [>= 1]
    float UsageDuration = 1.0f;       ///< seconds one use lasts [> 0]
    std::uint32_t IncomePerUsage = 0; ///< money per use; IncomePerUsage / 2 banknotes worth 2 each
    ResourceTypes RequiredResourceType = ResourceTypes::Burger; ///< goods needed before serving
    std::uint8_t RequiredResourceCount = 1;                     ///< goods per filling
    /// Money a minute this facility earns while the game is closed, once its zone's helper is hired
    /// [>= 0]: measured headless with the zone's helper at its first level carrying alone (see
    /// docs/game.md). 0 earns nothing.
    float OfflineIncomePerMinute = 0.0f;

    void Reflect(platform::FieldVisitor& v)
    {
        Field(v, "Price", Price);
        Field(v, "Capacity", Capacity, platform::AtLeast(1));
        Field(v, "UsageDuration", UsageDuration, platform::Above(0));
        Field(v, "IncomePerUsage", IncomePerUsage);
        Field(v, "RequiredResourceType", RequiredResourceType);
        Field(v, "RequiredResourceCount", RequiredResourceCount);
        Field(v, "OfflineIncomePerMinute", OfflineIncomePerMinute, platform::AtLeast(0));
    }
};

class PlayerData final : public platform::DataAsset
{
public:
    TIDEWOOD_ASSET(PlayerData)

    std::vector<UpgradeData<float>> MovementSpeed;     ///< running speed, units per second, per level
    float SkateExtraSpeed = 0.0f;                      ///< units per second added while riding
    std::vector<UpgradeData<std::int32_t>> CarryLimit; ///< most items carried, per level
    std::uint32_t HoverboardPrice = 0;                 ///< price of the hoverboard
    /// Hours away that the helpers earn for at most; more time away earns nothing more; 0 turns
    /// earnings while away off [0, 8760].
    float OfflineEarningHours = 0.0f;

    void Reflect(platform::FieldVisitor& v) override;
    platform::ContentProblem CheckContent() const override;
};

class ZoneData final : public platform::DataAsset
{
public:
    TIDEWOOD_ASSET(ZoneData)

    glm::vec3 StartPosition{0.0f}; ///< where a teleport into this zone puts the player
    std::vector<UpgradeData<float>> WoodProductionInterval;     ///< seconds between items, per level
    std::vector<UpgradeData<std::int32_t>> WoodProductionLimit; ///< most items on the pile, per level
    std::vector<UpgradeData<float>> BurgerProductionInterval;
    std::vector<UpgradeData<std::int32_t>> BurgerProductionLimit;
    std::vector<UpgradeData<float>> CocktailProductionInterval;
    std::vector<UpgradeData<std::int32_t>> CocktailProductionLimit;
    std::uint32_t HelperPurchasePrice = 0;                   ///< price of hiring the helper
    std::vector<UpgradeData<float>> HelperMovementSpeed;     ///< units per second, per level
    std::vector<UpgradeData<std::int32_t>> HelperCarryLimit; ///< items, per level
    std::vector<FacilityData> HouseData;                     ///< one per house level [>= 3]
    std::vector<FacilityData> TableData;                     ///< one per table level [>= 1]

    void Reflect(platform::FieldVisitor& v) override;
    platform::ContentProblem CheckContent() const override;
};

} // namespace game
