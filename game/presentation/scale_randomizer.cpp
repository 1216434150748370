/*
 * Uses a single draw for all three axes, and replaces the local scale instead of multiplying it,
 * so repeated calls never add up.
 */
#include "game/presentation/scale_randomizer.h"

#include "platform/core/random.h"
#include "platform/core/transform.h"

#include <string>

namespace game
{

void ScaleRandomizer::Reflect(platform::FieldVisitor& v)
{
    Field(v, "Min", Min, platform::Above(0));
    Field(v, "Max", Max, platform::Above(0));
    Operation(v, "Randomize", [this] { Randomize(); });
}

platform::ContentProblem ScaleRandomizer::CheckContent() const
{
    if (Max < Min)
        return {"Max", "must not be below Min (" + std::to_string(Min) + ")"};
    return {};
}

void ScaleRandomizer::Randomize()
{
    const float r = platform::Random::Value();
    // With the default limits, a draw of 0.25 gives 0.8 + 0.4 * 0.25 = 0.9.
    const float s = Min + (Max - Min) * r;
    GetTransform().SetLocalScale(glm::vec3(s));
}

} // namespace game
