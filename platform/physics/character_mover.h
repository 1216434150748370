#pragma once
// A collision-aware capsule that moves its object on flat ground: the player's mover.
//
// `Move(motion)` moves the transform by `motion`, keeping SkinWidth of clearance from every solid
// (non-trigger) collider whose height range it shares, and slides along them: the part of the
// motion into a solid is dropped, the part along it is kept. Motions longer than the radius are cut
// into sub-steps no longer than the radius, so no speed the game uses tunnels through a thin wall.
// Y motion is applied as given; the game keeps the player on the ground itself.
//
// The mover is a solid collider too (IsTrigger stays false) and marks its object as a moving body,
// so trigger volumes see it (physics_world.h). It ignores the colliders of its own object and of
// the objects below it. Solids are taken where they stand at the moment of the call.

#include "platform/physics/collider.h"

#include <glm/vec3.hpp>
#include <vector>

namespace platform
{

class CharacterMover final : public Collider
{
public:
    TIDEWOOD_COMPONENT(CharacterMover)

    /// Longest sub-step, as a fraction of the radius.
    static constexpr float MaxStepPerRadius = 1.0f;
    /// Sub-steps of one Move are capped; a longer motion (a teleport) is not for the mover.
    static constexpr int MaxSubSteps = 128;
    /// Push-out passes per sub-step; what overlaps after them is treated as blocked.
    static constexpr int MaxResolvePasses = 8;
    /// Overlap left after the passes that still counts as resolved, metres.
    static constexpr float PenetrationTolerance = 1e-4f;

    // Also Center (Collider): the capsule's centre in the object's local space, metres.
    float Radius = 0.5f;     ///< metres, scaled by the larger of the object's world X and Z scale [> 0]
    float Height = 2.0f;     ///< total height, metres, scaled by the object's world Y scale [>= 0]
    float SkinWidth = 0.08f; ///< clearance kept from solids, metres (not scaled) [>= 0]

    CharacterMover() { Center = {0.0f, 1.0f, 0.0f}; }

    void Reflect(FieldVisitor& v) override;
    Footprint ComputeWorldFootprint() const override;

    /// Moves by `motion` (world metres), sliding along solids. Valid while active and enabled;
    /// otherwise logs a warning and leaves the object where it is.
    void Move(glm::vec3 motion);
    /// World displacement of the last Move divided by that frame's time, metres per second; zero
    /// before the first move and when the frame time was zero.
    glm::vec3 Velocity() const { return _velocity; }

private:
    bool IsMovingBody() const override { return true; }

    /// Adds to `push` what takes the circle (`center` + `push`, `reach`) out of the candidate
    /// solids; false when it still overlaps one after the passes.
    bool Resolve(glm::vec2 center, float reach, glm::vec2& push) const;

    glm::vec3 _velocity{0.0f};
    std::vector<Footprint> _candidates; ///< solids near the current move; valid during Move only
};

} // namespace platform
