#include "platform/physics/character_mover.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/shape_frame.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace platform
{

void CharacterMover::Reflect(FieldVisitor& v)
{
    Field(v, "Center", Center);
    Field(v, "Radius", Radius);
    Field(v, "Height", Height);
    Field(v, "SkinWidth", SkinWidth);

    State(v, "Velocity", _velocity);
}

Footprint CharacterMover::ComputeWorldFootprint() const
{
    return CapsuleFootprint(GetTransform(), Center, Radius, Height);
}

void CharacterMover::Move(glm::vec3 motion)
{
    PhysicsWorld* world = World();
    if (!world)
    {
        Log::Warning("CharacterMover.Move on {}, whose mover is inactive or disabled: it does not move",
                     GetGameObject().Path());
        _velocity = glm::vec3{0.0f};
        return;
    }

    Transform& transform = GetTransform();
    const glm::vec3 start = transform.Position();
    Footprint self = ComputeWorldFootprint();
    self.MinY += motion.y;
    self.MaxY += motion.y;
    const float reach = self.Radius + std::max(SkinWidth, 0.0f);
    const glm::vec2 from = self.Center;
    const glm::vec2 planar{motion.x, motion.z};
    const float length = glm::length(planar);

    // The solids this move can reach: sharing its height, around its path, not its own hierarchy.
    // Pushes stay within about one reach of the path, hence the margin.
    const float margin = 2.0f * reach;
    Footprint sweep = Footprint::MakeCircle(from, 0.0f, self.MinY, self.MaxY);
    sweep.BoundsMin = glm::min(from, from + planar) - margin;
    sweep.BoundsMax = glm::max(from, from + planar) + margin;
    _candidates.clear();
    for (const std::uint32_t slot : world->RefreshSolids())
    {
        const auto& entry = world->EntryAt(slot);
        if (!OverlapsInHeight(sweep, entry.Shape) || !BoundsOverlap(sweep, entry.Shape))
            continue;
        if (entry.Object->GetTransform().IsChildOf(transform))
            continue;
        _candidates.push_back(entry.Shape);
    }

    // Out of anything that came to overlap the mover since the last move, then along the path in
    // sub-steps no longer than the radius: a sub-step cannot carry the centre past a wall's middle,
    // so the push always comes from the side the mover came from. The displacement is kept as the
    // distance along the path plus the pushes, so an unobstructed move lands exactly on `motion`.
    glm::vec2 along{0.0f};
    glm::vec2 pushes{0.0f};
    bool clear = Resolve(from, reach, pushes);
    if (length > 0.0f)
    {
        const float maxStep = std::max(self.Radius * MaxStepPerRadius, 1e-4f);
        const int steps = std::clamp(static_cast<int>(std::ceil(length / maxStep)), 1, MaxSubSteps);
        for (int i = 1; i <= steps; ++i)
        {
            const glm::vec2 next = planar * (static_cast<float>(i) / static_cast<float>(steps));
            glm::vec2 push = pushes;
            const bool stepClear = Resolve(from + next, reach, push);
            if (clear && !stepClear)
                break; // squeezed between solids: stay at the last clear place rather than shake
            along = next;
            pushes = push;
            clear = stepClear;
        }
    }

    const glm::vec2 moved = along + pushes;
    transform.SetPosition(start + glm::vec3{moved.x, motion.y, moved.y});
    const float dt = GetScene().GetClock().DeltaTime;
    _velocity = dt > 0.0f ? (transform.Position() - start) / dt : glm::vec3{0.0f};
    world->UpdateFootprint(*this);
}

bool CharacterMover::Resolve(glm::vec2 center, float reach, glm::vec2& push) const
{
    // `center` is where the path puts the mover; `push` holds the pushes so far and gains this
    // sub-step's.
    for (int pass = 0; pass < MaxResolvePasses; ++pass)
    {
        bool pushed = false;
        for (const Footprint& solid : _candidates)
        {
            const glm::vec2 out = PushOutOfShape(center + push, reach, solid);
            if (out.x != 0.0f || out.y != 0.0f)
            {
                push += out;
                pushed = true;
            }
        }
        if (!pushed)
            return true;
    }
    for (const Footprint& solid : _candidates)
        if (glm::length(PushOutOfShape(center + push, reach, solid)) > PenetrationTolerance)
            return false;
    return true;
}

} // namespace platform
