/*
 * Adds the navigation component types to the caller's registry in one call, keeping no state.
 */
#include "platform/nav/register.h"

#include "platform/assets/registry.h"
#include "platform/nav/crowd_body.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"

namespace platform
{

void RegisterNavComponents(ComponentRegistry& registry)
{
    registry.Add<NavMeshSurface>();
    registry.Add<NavMeshAgent>();
    // Not an agent: NavigationSystem pushes walking agents out of its room.
    registry.Add<CrowdBody>();
}

} // namespace platform
