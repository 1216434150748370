#pragma once
// Clips: keyed curves over transform channels and float fields of components, plus named events,
// played by ClipAnimation. A clip is a data asset in its own file (`assets/clips/*.clip.json`):
//
//   { "type": "Clip",
//     "Name": "scale_up",              // optional; the file name without ".clip.json" otherwise
//     "Length": 0.5,                   // optional; the last key or event otherwise
//     "WrapMode": "Once",              // Once | Loop | ClampForever
//     "Curves": [
//       { "Property": "localScale.x", "Curve": [[0, 1], [0.25, 1.2], [0.5, 1]] },
//       { "Path": "Model/Arrow", "Component": "Image", "Property": "Color.a",
//         "Interpolation": "Linear", "Curve": [[0, 0], [0.25, 1]] } ],
//     "Events": [ { "Time": 0.5, "Method": "DisableGameObject" } ] }
//
// `Path` names a descendant of the animated object ("" is the object itself). Without `Component`
// the property is a transform channel: localPosition.x/y/z, localScale.x/y/z, localEulerAngles.x/y/z
// (degrees, not wrapped, so a curve from 0 to 360 spins once). With `Component` (a component type
// name) the property is one of its declared float fields, or one channel of a declared vector field
// ("Offset.y", "Tint.a"; x y z w or r g b a).

#include "platform/assets/registry.h"
#include "platform/core/fields.h"
#include "platform/math/curve.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

enum class ClipWrapMode
{
    Once = 0,         ///< plays to the end, holds the last pose, stops and rewinds
    Loop = 1,         ///< starts again at the end, for ever
    ClampForever = 2, ///< holds the last pose and keeps playing (IsPlaying stays true)
};

enum class ClipInterpolation
{
    Smooth = 0,   ///< cubic Hermite with the keys' tangents (flat when a key gives none)
    Linear = 1,   ///< straight lines between keys, tangents ignored
    Constant = 2, ///< each key's value holds until the next key
};

template <> struct EnumNames<ClipWrapMode>
{
    static std::span<const EnumEntry> Get();
};
template <> struct EnumNames<ClipInterpolation>
{
    static std::span<const EnumEntry> Get();
};

/// A transform channel a clip curve can drive.
enum class TransformChannel
{
    PositionX,
    PositionY,
    PositionZ,
    ScaleX,
    ScaleY,
    ScaleZ,
    EulerX,
    EulerY,
    EulerZ,
};

/// The transform channel named by `property` ("localPosition.x"), or none.
std::optional<TransformChannel> ParseTransformChannel(std::string_view property);

struct ClipCurve
{
    std::string Path;      ///< descendant of the animated object, "Model/Arm"; empty: the object itself
    std::string Component; ///< component type name; empty: the transform
    std::string Property;  ///< transform channel, or float field (or "Field.x") of the component
    ClipInterpolation Interpolation = ClipInterpolation::Smooth;
    AnimationCurve Curve; ///< time in seconds from the clip's start

    /// The curve's value at `time`, held flat outside its keys.
    float Sample(float time) const;
    void Reflect(FieldVisitor& v);
};

struct ClipEvent
{
    float Time = 0.0f;  ///< seconds from the clip's start [0, clip length]
    std::string Method; ///< operation invoked on every component of the animated object

    void Reflect(FieldVisitor& v);
};

class Clip final : public DataAsset
{
public:
    TIDEWOOD_ASSET(Clip)

    std::string Name;    ///< state name to play it by; empty: from the file name
    float Length = 0.0f; ///< seconds [>= 0]; 0: the last key or event
    ClipWrapMode WrapMode = ClipWrapMode::Once;
    std::vector<ClipCurve> Curves;
    std::vector<ClipEvent> Events; ///< any order; fired in time order

    void Reflect(FieldVisitor& v) override;
    ContentProblem CheckContent() const override;

    /// `Name`, or the file name without its folder and ".clip.json" when `Name` is empty.
    std::string StateName() const;
    /// `Length` when set, else the time of the last key of any curve or the last event.
    float Duration() const;
};

} // namespace platform
