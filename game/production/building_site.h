#pragma once
// A plot where a house or a table will stand once enough wood has been poured in.
// FIXME: only the fields the save record needs are here so far; the build behaviour comes with the
// income loop.

#include <cstdint>

#include "game/data/enums.h"
#include "platform/core/game_object.h"

namespace game
{

class BuildingSite final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(BuildingSite)

    FacilityTypes BuildingType = FacilityTypes::HouseForest; ///< what will stand here
    std::uint16_t RequiredWood = 10;                         ///< wood needed in all [>= 1]
    platform::Transform* ExitPointWhenBuilt = nullptr;       ///< where a player standing here is put when it builds

    void Reflect(platform::FieldVisitor& v) override
    {
        Field(v, "BuildingType", BuildingType);
        Field(v, "RequiredWood", RequiredWood);
        Field(v, "ExitPointWhenBuilt", ExitPointWhenBuilt);
    }
};

} // namespace game
