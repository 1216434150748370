/*
 * Registers a walkable ground with the scene's NavigationSystem while enabled, and checks its
 * extent; no baking happens here.
 */
#include "platform/nav/nav_mesh_surface.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/nav/navigation_system.h"

#include <string>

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

ContentProblem NavMeshSurface::CheckContent() const
{
    const bool inRange = Size.x >= 0.0f && Size.y >= 0.0f && Size.x <= MaxExtent && Size.y <= MaxExtent;
    // A NaN side fails the comparisons and is reported too, while zero passes because it asks for
    // the box's top face.
    if (!inRange)
        return {"Size",
                "each side must be between 0 and " + std::to_string(static_cast<int>(MaxExtent)) + " metres"};
    return {};
}

void NavMeshSurface::OnEnable()
{
    GetScene().System<NavigationSystem>().AddSurface(*this);
}

void NavMeshSurface::OnDisable()
{
    // Without a system there is no list to leave.
    if (auto* system = GetScene().FindSystem<NavigationSystem>())
        system->RemoveSurface(*this);
}

} // namespace platform
