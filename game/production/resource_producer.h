#pragma once
// A station that piles up items of one kind: a woodcutter, a chef or a barista.
// FIXME: only the fields the save record needs are here so far; production comes with the income loop.

#include "game/data/enums.h"
#include "game/data/tuning.h"
#include "platform/core/game_object.h"

namespace game
{

class ResourceProducer final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(ResourceProducer)

    const ZoneData* ZoneDataReference = nullptr;        ///< tuning of the station's zone
    ResourceTypes ResourceType = ResourceTypes::Wood;   ///< Wood, Burger or Cocktail

    void Reflect(platform::FieldVisitor& v) override
    {
        Field(v, "ZoneDataReference", ZoneDataReference);
        Field(v, "ResourceType", ResourceType);
    }
};

} // namespace game
