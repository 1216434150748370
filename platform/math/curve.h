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

/// One segment of a curve copied out of it. A reader whose time stays inside the segment frame after
/// frame (a flight) evaluates from the copy: no search, and no visit to the curve's keys elsewhere
/// in memory. Valid while the curve's keys stay as they were; refill it (assign `{}`) when they
/// change. The default is empty and fills itself on first use.
struct CurveSegment
{
    Keyframe A;            ///< the segment's first key
    Keyframe B;            ///< and its last
    std::size_t Index = 0; ///< A's place in the keys
    bool Filled = false;

    /// True when `time` lies in the cached segment: after A (strictly, for the curve's first key,
    /// which holds its own value) and before B.
    bool Holds(float time) const
    {
        return Filled && time < B.Time && (Index == 0 ? time > A.Time : time >= A.Time);
    }
};

struct AnimationCurve
{
    std::vector<Keyframe> Keys; ///< sorted by `Time`

    /// The value at `time`: the first key's value before it, the last key's after it, and the
    /// Hermite interpolation of the surrounding pair in between. An empty curve is 0.
    float Evaluate(float time) const;
    /// The same value as `Evaluate(time)`, to the bit, from the cached `segment` while `time` stays in
    /// it; otherwise the keys are walked from the cached segment's place (a step or two for a reader
    /// whose time moves in small steps) and the cache takes the new segment.
    float Evaluate(float time, CurveSegment& segment) const
    {
        return segment.Holds(time) ? Hermite(segment.A, segment.B, time) : EvaluateAndCache(time, segment);
    }
    /// The Hermite segment from key `a` to key `b` at `time` (a.Time <= time < b.Time); the later
    /// key's value for a step (both at one time). Every look-up ends here, so all give the same bits.
    static float Hermite(const Keyframe& a, const Keyframe& b, float time)
    {
        const float dt = b.Time - a.Time;
        if (dt <= 0.0f)
            return b.Value;
        const float t = (time - a.Time) / dt;
        const float t2 = t * t;
        const float t3 = t2 * t;
        const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
        const float h10 = t3 - 2.0f * t2 + t;
        const float h01 = -2.0f * t3 + 3.0f * t2;
        const float h11 = t3 - t2;
        return h00 * a.Value + h10 * dt * a.OutTangent + h01 * b.Value + h11 * dt * b.InTangent;
    }

    /// A straight line from (t0, v0) to (t1, v1), with matching tangents.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    /// A constant curve.
    static AnimationCurve Constant(float value);
    /// Time of the last key, or 0 for an empty curve.
    float Duration() const { return Keys.empty() ? 0.0f : Keys.back().Time; }

private:
    float EvaluateAndCache(float time, CurveSegment& segment) const;
};

} // namespace platform
