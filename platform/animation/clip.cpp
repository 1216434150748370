/*
 * Holds the data of a keyed clip and answers what a player asks of it: the value of a curve at a
 * time, the name to play it by and how long it lasts. CheckContent validates authored data with
 * the same ParseTransformChannel and Duration that playback uses, so both agree on channel names
 * and on where a clip ends. Nothing is cached here; name and duration are worked out again at each
 * call.
 */
#include "platform/animation/clip.h"

#include <algorithm>
#include <fmt/format.h>

namespace platform
{

// The numbers have to match the values written out in ClipWrapMode.
std::span<const EnumEntry> EnumNames<ClipWrapMode>::Get()
{
    static constexpr EnumEntry entries[] = {{0, "Once"}, {1, "Loop"}, {2, "ClampForever"}};
    return entries;
}

std::span<const EnumEntry> EnumNames<ClipInterpolation>::Get()
{
    static constexpr EnumEntry entries[] = {{0, "Smooth"}, {1, "Linear"}, {2, "Constant"}};
    return entries;
}

// Matches the whole string, case included, so "localPosition" without an axis yields no channel.
std::optional<TransformChannel> ParseTransformChannel(std::string_view property)
{
    struct Entry
    {
        std::string_view Name;
        TransformChannel Channel;
    };
    static constexpr Entry entries[] = {
        {"localPosition.x", TransformChannel::PositionX}, {"localPosition.y", TransformChannel::PositionY},
        {"localPosition.z", TransformChannel::PositionZ}, {"localScale.x", TransformChannel::ScaleX},
        {"localScale.y", TransformChannel::ScaleY},       {"localScale.z", TransformChannel::ScaleZ},
        {"localEulerAngles.x", TransformChannel::EulerX}, {"localEulerAngles.y", TransformChannel::EulerY},
        {"localEulerAngles.z", TransformChannel::EulerZ},
    };
    for (const Entry& e : entries)
        if (e.Name == property)
            return e.Channel;
    return std::nullopt;
}

// Smooth curves, and curves with fewer than two keys, are left to the curve's own evaluation. The
// other modes need the keys sorted by time for the binary search. Linear keys (0, 0) and (0.25, 1)
// sampled at 0.1 give 0.4.
float ClipCurve::Sample(float time) const
{
    const std::vector<Keyframe>& keys = Curve.Keys;
    if (Interpolation == ClipInterpolation::Smooth || keys.size() < 2)
        return Curve.Evaluate(time);
    if (time <= keys.front().Time)
        return keys.front().Value;
    if (time >= keys.back().Time)
        return keys.back().Value;
    // First key strictly after `time`; the segment is [next - 1, next).
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.Time; });
    // The two early returns leave a time strictly between the first and last key, so both
    // neighbours exist.
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    if (Interpolation == ClipInterpolation::Constant)
        return a.Value;
    const float span = b.Time - a.Time;
    return span > 0.0f ? a.Value + (b.Value - a.Value) * ((time - a.Time) / span) : b.Value;
}

void ClipCurve::Reflect(FieldVisitor& v)
{
    Field(v, "Path", Path);
    Field(v, "Component", Component);
    Field(v, "Property", Property);
    Field(v, "Interpolation", Interpolation);
    Field(v, "Curve", Curve);
}

void ClipEvent::Reflect(FieldVisitor& v)
{
    Field(v, "Time", Time);
    Field(v, "Method", Method);
}

void Clip::Reflect(FieldVisitor& v)
{
    Field(v, "Name", Name);
    Field(v, "Length", Length);
    Field(v, "WrapMode", WrapMode);
    Field(v, "Curves", Curves);
    Field(v, "Events", Events);
}

// Returns the first problem found, or an empty one when the clip passes.
ContentProblem Clip::CheckContent() const
{
    // Written as a negated comparison so that NaN, which fails every comparison, is rejected too.
    if (!(Length >= 0.0f))
        return {"Length", "must be 0 (from the keys) or more seconds"};
    for (std::size_t i = 0; i < Curves.size(); ++i)
    {
        const ClipCurve& c = Curves[i];
        const std::string where = fmt::format("Curves[{}]", i);
        if (c.Property.empty())
            return {where + ".Property", "names nothing; give a transform channel or a field name"};
        // A property of a named component cannot be judged here, since the component is known only
        // once the clip is bound to an object.
        if (c.Component.empty() && !ParseTransformChannel(c.Property))
            return {
                where + ".Property",
                "\"" + c.Property +
                    "\" is not a transform channel (localPosition, localScale or localEulerAngles with .x, "
                    ".y or .z); give \"Component\" to animate a component's field"};
        if (c.Curve.Keys.empty())
            return {where + ".Curve", "has no keys"};
    }
    // With Length at 0 this already covers the latest event, so only an explicit Length can make
    // an event too late.
    const float length = Duration();
    for (std::size_t i = 0; i < Events.size(); ++i)
    {
        const ClipEvent& e = Events[i];
        const std::string where = fmt::format("Events[{}]", i);
        if (e.Method.empty())
            return {where + ".Method", "names no method"};
        if (!(e.Time >= 0.0f) || e.Time > length)
            return {where + ".Time", fmt::format("{} lies outside the clip (0 to {} s)", e.Time, length)};
    }
    return {};
}

std::string Clip::StateName() const
{
    if (!Name.empty())
        return Name;
    std::string_view path = AssetPath();
    if (const auto slash = path.find_last_of('/'); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    // The longer suffix comes first: trying ".json" first would turn "scale_up.clip.json" into
    // "scale_up.clip". The strict size test keeps a file named only by its suffix from ending up
    // with an empty name.
    for (std::string_view suffix : {".clip.json", ".json"})
    {
        if (path.size() > suffix.size() && path.substr(path.size() - suffix.size()) == suffix)
        {
            path.remove_suffix(suffix.size());
            break;
        }
    }
    return std::string(path);
}

// With Length at 0, curves ending at 0.25 s and an event at 0.5 s give 0.5. A clip with neither
// keys nor events lasts 0 seconds, which callers have to allow for when dividing.
float Clip::Duration() const
{
    if (Length > 0.0f)
        return Length;
    float last = 0.0f;
    for (const ClipCurve& c : Curves)
        last = std::max(last, c.Curve.Duration());
    for (const ClipEvent& e : Events)
        last = std::max(last, e.Time);
    return last;
}

} // namespace platform
