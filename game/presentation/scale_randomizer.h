#pragma once
// Gives a prop a random size, so a row of the same prefab does not look stamped out. Run from the
// scene (an animation event when the prop is shown); nothing in the game calls it. Only for props
// nothing collides with or walks around: the navigation mesh is baked from the authored sizes.

#include "platform/core/game_object.h"

namespace game
{

class ScaleRandomizer final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(ScaleRandomizer)

    float Min = 0.8f; ///< smallest uniform local scale [> 0]
    float Max = 1.2f; ///< largest uniform local scale [>= Min]

    /// Sets the local scale to (s, s, s), s drawn uniformly between Min and Max.
    void Randomize();

    void Reflect(platform::FieldVisitor& v) override;
    platform::ContentProblem CheckContent() const override;
};

} // namespace game
