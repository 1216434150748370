#include "game/facilities/walkway_updater.h"

#include "game/facilities/building_site.h"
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
    // it are built again, a few a frame, so the frames of the build keep their pace; the navigation
    // logs a rebuild that fails.
    GetScene().System<platform::NavigationSystem>().RequestRebuild();
}

} // namespace game
