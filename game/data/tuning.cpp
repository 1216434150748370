/*
 * Declares the fields of the player and zone tuning assets with their limits, and checks what
 * limits on single values cannot express. Ladder limits apply to each step, so a ladder without
 * steps passes them all; the content checks exist to catch that. They stop at the first problem
 * and return it with the field's name, or return an empty one.
 */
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
    LadderField(v, "MovementSpeed", MovementSpeed, platform::AtLeast(0));
    Field(v, "SkateExtraSpeed", SkateExtraSpeed);
    LadderField(v, "CarryLimit", CarryLimit, platform::AtLeast(0));
    Field(v, "HoverboardPrice", HoverboardPrice);
    Field(v, "OfflineEarningHours", OfflineEarningHours, platform::Between(0, 8760));
}

platform::ContentProblem PlayerData::CheckContent() const
{
    // Ladder::ValueAt reads with `at`, so even level 0 of an empty ladder would throw during play.
    if (Empty(MovementSpeed))
        return {"MovementSpeed", NeedsOne};
    if (Empty(CarryLimit))
        return {"CarryLimit", NeedsOne};
    return {};
}

void ZoneData::Reflect(platform::FieldVisitor& v)
{
    Field(v, "StartPosition", StartPosition);
    // An interval of 0 makes an item every frame (tests use it); below 0 it is a slip.
    LadderField(v, "WoodProductionInterval", WoodProductionInterval, platform::AtLeast(0));
    LadderField(v, "WoodProductionLimit", WoodProductionLimit, platform::AtLeast(0));
    LadderField(v, "BurgerProductionInterval", BurgerProductionInterval, platform::AtLeast(0));
    LadderField(v, "BurgerProductionLimit", BurgerProductionLimit, platform::AtLeast(0));
    LadderField(v, "CocktailProductionInterval", CocktailProductionInterval, platform::AtLeast(0));
    LadderField(v, "CocktailProductionLimit", CocktailProductionLimit, platform::AtLeast(0));
    Field(v, "HelperPurchasePrice", HelperPurchasePrice);
    // A helper at speed 0 never arrives, and one that can carry nothing never leaves its spot.
    LadderField(v, "HelperMovementSpeed", HelperMovementSpeed, platform::Above(0));
    // The limit is tested step by step: Values of 2 and 0 fail at "HelperCarryLimit[1].Value".
    LadderField(v, "HelperCarryLimit", HelperCarryLimit, platform::AtLeast(1));
    // No limits are added here because FacilityData::Reflect sets its own, such as a Capacity of
    // at least 1.
    Field(v, "HouseData", HouseData);
    Field(v, "TableData", TableData);
}

platform::ContentProblem ZoneData::CheckContent() const
{
    // HouseData is left out because one entry is not enough for it. A new ladder needs a row here
    // as well as its line in Reflect.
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
    // Table order decides which field is named when several are empty.
    for (auto& [name, empty] : ladders)
        if (empty)
            return {name, NeedsOne};
    // The house upgrade panel reads levels 0, 1 and 2.
    if (HouseData.size() < 3)
        return {"HouseData", "needs at least three house levels"};
    return {};
}

} // namespace game
