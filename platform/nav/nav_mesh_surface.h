#pragma once
// A walkable ground of a scene, on the ground object: one per zone. The scene's NavigationSystem
// bakes every surface into one mesh (grounds apart from each other share no path), once, on the
// first frame or on the first agent query, whichever comes first, with the solid obstacles that
// are active at that moment cut out. Surfaces after the first must share its settings and height
// and not overlap an earlier ground, or they are reported and left out.
//
// The ground is the rectangle `Size` centred on the object, in its local X and Z axes, at the
// object's height; the object's scale and yaw apply. With `Size` left at zero the ground is the top
// face of a BoxCollider on the same object. Obstacles are the solid (non-trigger) box and capsule
// colliders; see NavigationSystem::GatherBuildInput.

#include "platform/core/component.h"

#include <cstdint>
#include <glm/vec2.hpp>

namespace platform
{

class NavMeshSurface final : public Component
{
public:
    TIDEWOOD_COMPONENT(NavMeshSurface)

    float AgentRadius = 0.5f;   ///< clearance kept from obstacles and the ground's edge, metres [> 0]
    float AgentHeight = 2.0f;   ///< obstacles lower than this above the ground still block, metres [> 0]
    float AgentMaxClimb = 0.4f; ///< highest step an agent takes, metres [>= 0]
    float CellSize = 0.25f;     ///< voxel size of the bake, metres; smaller cuts closer, bakes slower [> 0]
    glm::vec2 Size{
        0.0f}; ///< ground extent along local X and Z, metres before scale; 0: the box's [0, MaxExtent]
    std::int32_t MaxAgents = 256; ///< crowd slots: agents that can be active at once [1, 4096]

    static constexpr std::int32_t MaxAgentsLimit = 4096;
    /// The largest ground side, metres: far beyond any zone, and short of grids the bake cannot hold.
    static constexpr float MaxExtent = 2048.0f;

    void Reflect(FieldVisitor& v) override;
    ContentProblem CheckContent() const override;
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace platform
