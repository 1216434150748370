#pragma once
// Adds the navigation component types: NavMeshSurface and NavMeshAgent.

namespace platform
{
class ComponentRegistry;

void RegisterNavComponents(ComponentRegistry& registry);
} // namespace platform
