#pragma once
// Animation curves: cubic Hermite segments between keys, held flat outside the first and last key.

#include <cstddef>
#include <vector>

namespace platform
{

struct Keyframe
{
    float Time = 0.0f; ///< seconds (or any unit the curve's user chooses)
    float Value = 0.0f;
    float InTangent = 0.0f;  ///< slope arriving at this key, value per time unit
    float OutTangent = 0.0f; ///< slope leaving this key
};

struct AnimationCurve
{
    std::vector<Keyframe> Keys; ///< sorted by `Time`

    /// The value at `time`: the first key's value before it, the last key's after it, and the
    /// Hermite interpolation of the surrounding pair in between. An empty curve is 0.
    float Evaluate(float time) const;
    /// The same value as `Evaluate(time)`, found by walking from the segment in `cursor` (which it
    /// updates) instead of searching all keys. A reader whose times move forward in small steps, as
    /// a flight or a clip does, reaches its segment in a step or two. Any `cursor` is valid.
    float Evaluate(float time, std::size_t& cursor) const;

    /// A straight line from (t0, v0) to (t1, v1), with matching tangents.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    /// A constant curve.
    static AnimationCurve Constant(float value);
    /// Time of the last key, or 0 for an empty curve.
    float Duration() const { return Keys.empty() ? 0.0f : Keys.back().Time; }
};

} // namespace platform
