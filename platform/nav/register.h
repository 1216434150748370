#pragma once
// Adds the navigation component types: NavMeshSurface, NavMeshAgent, NavMeshObstacle.

namespace platform
{
class ComponentRegistry;

void RegisterNavComponents(ComponentRegistry& registry);
} // namespace platform
