#pragma once
// Keeps the visitors' walkable ground in step with the buildings: when a house or table is built,
// the navigation mesh is rebuilt around it so that visitors walk around it instead of through it.

#include "platform/core/event.h"
#include "platform/core/game_object.h"

#include <cstdint>

namespace game
{

class Facility;

class WalkwayUpdater final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(WalkwayUpdater)

    void OnEnable() override;

private:
    void OnBuildingBuilt(std::int32_t instanceId, Facility* facility);
};

} // namespace game
