#pragma once
// The conventions of space, written once. World +Y up, +Z forward, +X right (left-handed).
// Euler angles are degrees applied roll (Z), then pitch (X), then yaw (Y); read back, each angle is
// in [0, 360).

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <limits>

namespace platform
{

inline constexpr glm::vec3 WorldUp{0.0f, 1.0f, 0.0f};
inline constexpr glm::vec3 WorldForward{0.0f, 0.0f, 1.0f};
inline constexpr glm::vec3 WorldRight{1.0f, 0.0f, 0.0f};
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

/// Rotation from Euler degrees (x pitch, y yaw, z roll), applied Z, then X, then Y.
glm::quat EulerToQuat(const glm::vec3& degrees);
/// Euler degrees of a rotation, each in [0, 360); pitch is taken in [-90, 90] before wrapping.
glm::vec3 QuatToEuler(const glm::quat& q);
/// `degrees` wrapped into [0, 360).
float WrapAngle(float degrees);
/// The same angle in (-180, 180].
float SignedAngle(float degrees);

/// Rotation whose +Z points along `forward` and whose +Y leans toward `up`. Identity for a zero
/// forward; when forward is parallel to up, another up is chosen.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = WorldUp);

/// Angle between two rotations in degrees, [0, 180].
float QuatAngle(const glm::quat& a, const glm::quat& b);

/// Spherical interpolation along the shorter arc; `t` is not clamped (t > 1 overshoots).
glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t);
/// Normalised linear interpolation along the shorter arc, `t` clamped to [0, 1]. Inline: flights
/// call it for every item every frame.
inline glm::quat NLerp(const glm::quat& a, const glm::quat& bIn, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    const glm::quat b = glm::dot(a, bIn) < 0.0f ? -bIn : bIn;
    return glm::normalize(glm::quat(a.w + t * (b.w - a.w), a.x + t * (b.x - a.x), a.y + t * (b.y - a.y),
                                    a.z + t * (b.z - a.z)));
}

/// Turns `current` toward `target` by at most `maxDegrees`. Rotations whose |dot| exceeds
/// 0.999999 count as equal and give `target`; otherwise the unclamped slerp from current to target
/// at min(1, maxDegrees / angle).
glm::quat RotateTowards(const glm::quat& current, const glm::quat& target, float maxDegrees);

/// Critically damped spring toward `target`; never overshoots. `velocity` is carried by the caller.
/// smoothTime in seconds [> 0, clamped to 0.0001], maxSpeed in units per second.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed = Infinity);
glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                     float dt, float maxSpeed = Infinity);

/// Moves `current` toward `target` by at most `maxDelta`.
float MoveTowards(float current, float target, float maxDelta);
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDelta);

/// Linear interpolation with `t` clamped to [0, 1]; the unclamped form is `Lerp(a, b, t, false)`.
float Lerp(float a, float b, float t, bool clamp = true);
glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t, bool clamp = true);
/// Where `value` lies between a and b, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float value);

} // namespace platform
