#include "platform/nav/nav_mesh_surface.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/nav/navigation_system.h"

namespace platform
{

void NavMeshSurface::Reflect(FieldVisitor& v)
{
    Field(v, "AgentRadius", AgentRadius);
    Field(v, "AgentHeight", AgentHeight);
    Field(v, "AgentMaxClimb", AgentMaxClimb);
    Field(v, "CellSize", CellSize);
    Field(v, "Size", Size);
    Field(v, "MaxAgents", MaxAgents);
}

void NavMeshSurface::OnEnable()
{
    GetScene().System<NavigationSystem>().AddSurface(*this);
}

void NavMeshSurface::OnDisable()
{
    if (auto* system = GetScene().FindSystem<NavigationSystem>())
        system->RemoveSurface(*this);
}

} // namespace platform
