#include "game/facilities/walkway_updater.h"

#include "game/facilities/building_site.h"
#include "platform/core/log.h"
#include "platform/nav/navigation_system.h"

namespace game
{

void WalkwayUpdater::OnEnable()
{
    KeepWhileEnabled(BuildingSite::BuildingBuilt.Subscribe([this](std::int32_t id, Facility* f)
                                                           { OnBuildingBuilt(id, f); }));
}

void WalkwayUpdater::OnBuildingBuilt(std::int32_t, Facility*)
{
    // The new facility is active by now, so its solid colliders are cut out. Only the tiles around
    // it are built again, so the frame of the build keeps its pace.
    if (!GetScene().System<platform::NavigationSystem>().Rebuild().Ok())
        platform::Log::Warning("The walkways could not be updated for the new building");
}

} // namespace game
