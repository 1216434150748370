#include "game/data/tuning.h"

namespace game
{
namespace
{
template <class T> bool Empty(const std::vector<T>& ladder)
{
    return ladder.empty();
}
constexpr const char* NeedsOne = "needs at least one level";
} // namespace

void PlayerData::Reflect(platform::FieldVisitor& v)
{
    Field(v, "MovementSpeed", MovementSpeed);
    Field(v, "SkateExtraSpeed", SkateExtraSpeed);
    Field(v, "CarryLimit", CarryLimit);
    Field(v, "HoverboardPrice", HoverboardPrice);
}

platform::ContentProblem PlayerData::CheckContent() const
{
    if (Empty(MovementSpeed))
        return {"MovementSpeed", NeedsOne};
    if (Empty(CarryLimit))
        return {"CarryLimit", NeedsOne};
    return {};
}

void ZoneData::Reflect(platform::FieldVisitor& v)
{
    Field(v, "StartPosition", StartPosition);
    Field(v, "WoodProductionInterval", WoodProductionInterval);
    Field(v, "WoodProductionLimit", WoodProductionLimit);
    Field(v, "BurgerProductionInterval", BurgerProductionInterval);
    Field(v, "BurgerProductionLimit", BurgerProductionLimit);
    Field(v, "CocktailProductionInterval", CocktailProductionInterval);
    Field(v, "CocktailProductionLimit", CocktailProductionLimit);
    Field(v, "HelperPurchasePrice", HelperPurchasePrice);
    Field(v, "HelperMovementSpeed", HelperMovementSpeed);
    Field(v, "HelperCarryLimit", HelperCarryLimit);
    Field(v, "HouseData", HouseData);
    Field(v, "TableData", TableData);
}

platform::ContentProblem ZoneData::CheckContent() const
{
    const std::pair<const char*, bool> ladders[] = {
        {"WoodProductionInterval", Empty(WoodProductionInterval)},
        {"WoodProductionLimit", Empty(WoodProductionLimit)},
        {"BurgerProductionInterval", Empty(BurgerProductionInterval)},
        {"BurgerProductionLimit", Empty(BurgerProductionLimit)},
        {"CocktailProductionInterval", Empty(CocktailProductionInterval)},
        {"CocktailProductionLimit", Empty(CocktailProductionLimit)},
        {"HelperMovementSpeed", Empty(HelperMovementSpeed)},
        {"HelperCarryLimit", Empty(HelperCarryLimit)},
        {"TableData", Empty(TableData)},
    };
    for (auto& [name, empty] : ladders)
        if (empty)
            return {name, NeedsOne};
    // The house upgrade panel reads levels 0, 1 and 2.
    if (HouseData.size() < 3)
        return {"HouseData", "needs at least three house levels"};
    for (std::size_t i = 0; i < HouseData.size(); ++i)
        if (HouseData[i].Capacity == 0)
            return {"HouseData[" + std::to_string(i) + "].Capacity", "must be at least 1"};
    for (std::size_t i = 0; i < TableData.size(); ++i)
        if (TableData[i].Capacity == 0)
            return {"TableData[" + std::to_string(i) + "].Capacity", "must be at least 1"};
    // A helper at speed 0 never arrives, and one that can carry nothing never leaves its spot.
    for (std::size_t i = 0; i < HelperMovementSpeed.size(); ++i)
        if (!(HelperMovementSpeed[i].Value > 0.0f))
            return {"HelperMovementSpeed[" + std::to_string(i) + "].Value", "must be more than 0"};
    for (std::size_t i = 0; i < HelperCarryLimit.size(); ++i)
        if (HelperCarryLimit[i].Value < 1)
            return {"HelperCarryLimit[" + std::to_string(i) + "].Value", "must be at least 1"};
    return {};
}

} // namespace game
