#include "platform/math/curve.h"

#include <algorithm>

namespace platform
{

namespace
{
// The Hermite segment from key a to key b at `time` (a.Time <= time < b.Time). Both ways of finding
// the segment end here, so they give the same bits.
float Segment(const Keyframe& a, const Keyframe& b, float time)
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

// Up to this many keys a scan from the front beats a binary search.
constexpr std::size_t ScanLimit = 8;
} // namespace

float AnimationCurve::Evaluate(float time) const
{
    if (Keys.size() <= ScanLimit)
    {
        std::size_t cursor = 0;
        return Evaluate(time, cursor);
    }
    if (!(time > Keys.front().Time)) // NaN too: it would find no segment
        return Keys.front().Value;
    if (time >= Keys.back().Time)
        return Keys.back().Value;
    // First key strictly after `time`; the segment is [it - 1, it].
    auto it = std::upper_bound(Keys.begin(), Keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.Time; });
    return Segment(*(it - 1), *it, time);
}

float AnimationCurve::Evaluate(float time, std::size_t& cursor) const
{
    if (Keys.empty())
        return 0.0f;
    if (!(time > Keys.front().Time)) // NaN too: it would find no segment
        return Keys.front().Value;
    if (time >= Keys.back().Time)
        return Keys.back().Value;
    // Now Keys.front().Time < time < Keys.back().Time, so both walks stop inside the keys: at the
    // last key at or before `time`, the one the binary search finds.
    std::size_t i = std::min(cursor, Keys.size() - 2);
    while (Keys[i].Time > time)
        --i;
    while (Keys[i + 1].Time <= time)
        ++i;
    cursor = i;
    return Segment(Keys[i], Keys[i + 1], time);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1)
{
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve{{{t0, v0, slope, slope}, {t1, v1, slope, slope}}};
}

AnimationCurve AnimationCurve::Constant(float value)
{
    return AnimationCurve{{{0.0f, value, 0.0f, 0.0f}}};
}

} // namespace platform
