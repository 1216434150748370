#include "platform/math/curve.h"

#include <algorithm>

namespace platform
{

namespace
{
// Up to this many keys a scan from the front beats a binary search.
constexpr std::size_t ScanLimit = 8;
} // namespace

float AnimationCurve::Evaluate(float time) const
{
    if (Keys.size() <= ScanLimit)
    {
        CurveSegment fresh;
        return EvaluateAndCache(time, fresh);
    }
    if (!(time > Keys.front().Time)) // NaN too: it would find no segment
        return Keys.front().Value;
    if (time >= Keys.back().Time)
        return Keys.back().Value;
    // First key strictly after `time`; the segment is [it - 1, it].
    auto it = std::upper_bound(Keys.begin(), Keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.Time; });
    return Hermite(*(it - 1), *it, time);
}

float AnimationCurve::EvaluateAndCache(float time, CurveSegment& segment) const
{
    if (Keys.empty())
        return 0.0f;
    if (!(time > Keys.front().Time)) // NaN too: it would find no segment
        return Keys.front().Value;
    if (time >= Keys.back().Time)
        return Keys.back().Value;
    // Now Keys.front().Time < time < Keys.back().Time, so both walks stop inside the keys: at the
    // last key at or before `time`, the one the binary search finds.
    std::size_t i = std::min(segment.Filled ? segment.Index : 0, Keys.size() - 2);
    while (Keys[i].Time > time)
        --i;
    while (Keys[i + 1].Time <= time)
        ++i;
    segment = {Keys[i], Keys[i + 1], i, true};
    return Hermite(segment.A, segment.B, time);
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
