#include "platform/math/conventions.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_access.hpp>
#include <glm/mat3x3.hpp>

namespace platform
{
namespace
{
constexpr float Rad2Deg = 57.29577951308232f;
constexpr float Deg2Rad = 0.017453292519943295f;
// Below this cos(pitch) a rotation counts as straight up or down (pitch within 0.0006 degrees of 90),
// well above the float noise of an exact 90 (under 1e-6).
constexpr float GimbalCosine = 1e-5f;

glm::quat AxisAngle(const glm::vec3& axis, float degrees)
{
    const float half = degrees * Deg2Rad * 0.5f;
    const float s = std::sin(half);
    return glm::quat(std::cos(half), axis.x * s, axis.y * s, axis.z * s);
}
} // namespace

glm::quat EulerToQuat(const glm::vec3& degrees)
{
    // Applied Z first, then X, then Y: q = qy * qx * qz.
    return AxisAngle(WorldUp, degrees.y) * AxisAngle(WorldRight, degrees.x) *
           AxisAngle(WorldForward, degrees.z);
}

float WrapAngle(float degrees)
{
    float a = std::fmod(degrees, 360.0f);
    if (a < 0.0f)
        a += 360.0f;
    // fmod of a tiny negative number can round to exactly 360.
    return a >= 360.0f ? 0.0f : a;
}

float SignedAngle(float degrees)
{
    float a = WrapAngle(degrees);
    return a > 180.0f ? a - 360.0f : a;
}

glm::vec3 QuatToEuler(const glm::quat& qIn)
{
    const glm::quat q = glm::normalize(qIn);
    const glm::mat3 m = glm::mat3_cast(q); // m[column][row]
    auto r = [&](int row, int col) { return m[col][row]; };
    // R = Ry * Rx * Rz, so row 1 is (cos(pitch) sin(roll), cos(pitch) cos(roll), -sin(pitch)). atan2 keeps
    // the pitch accurate near straight up or down, where asin of a value near 1 does not.
    const float sinPitch = -r(1, 2);
    const float cosPitch = std::hypot(r(1, 0), r(1, 1));
    const float pitch = std::atan2(sinPitch, cosPitch);
    float yaw = 0.0f;
    float roll = 0.0f;
    if (cosPitch > GimbalCosine)
    {
        // Near gimbal lock the yaw read from the small entries is noisy; the roll is then taken from
        // what the yaw leaves (Ry(-yaw) * R = Rx * Rz, whose row 0 is (cos roll, -sin roll, 0)), so
        // that the three angles still give back the same rotation.
        yaw = std::atan2(r(0, 2), r(2, 2));
        const float sy = std::sin(yaw);
        const float cy = std::cos(yaw);
        roll = std::atan2(sy * r(2, 1) - cy * r(0, 1), cy * r(0, 0) - sy * r(2, 0));
    }
    else
    {
        // Gimbal lock: yaw and roll turn about the same axis; give it all to yaw.
        yaw = std::atan2(sinPitch * r(0, 1), r(0, 0));
        roll = 0.0f;
    }
    return {WrapAngle(pitch * Rad2Deg), WrapAngle(yaw * Rad2Deg), WrapAngle(roll * Rad2Deg)};
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up)
{
    const float len = glm::length(forward);
    if (len < 1e-6f)
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 z = forward / len;
    glm::vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f)
    {
        // Looking straight along `up`: any right vector will do; take the one nearest world right
        // (world right made perpendicular to forward).
        const glm::vec3 hint = std::abs(z.x) < 0.9f ? WorldRight : WorldForward;
        x = glm::cross(z, glm::cross(hint, z));
    }
    x = glm::normalize(x);
    const glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

float QuatAngle(const glm::quat& a, const glm::quat& b)
{
    const float k = std::min(std::abs(glm::dot(a, b)), 1.0f);
    return k > 0.999999f ? 0.0f : 2.0f * std::acos(k) * Rad2Deg;
}

glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& bIn, float t)
{
    glm::quat b = bIn;
    float cosTheta = glm::dot(a, b);
    if (cosTheta < 0.0f)
    {
        b = -b;
        cosTheta = -cosTheta;
    }
    if (cosTheta > 0.9999f)
        return glm::normalize(glm::quat(a.w + t * (b.w - a.w), a.x + t * (b.x - a.x), a.y + t * (b.y - a.y),
                                        a.z + t * (b.z - a.z)));
    const float theta = std::acos(std::min(cosTheta, 1.0f));
    const float sinTheta = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    return glm::normalize(
        glm::quat(wa * a.w + wb * b.w, wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z));
}

glm::quat RotateTowards(const glm::quat& current, const glm::quat& target, float maxDegrees)
{
    const float k = std::min(std::abs(glm::dot(current, target)), 1.0f);
    if (k > 0.999999f)
        return target;
    const float angle = 2.0f * std::acos(k) * Rad2Deg;
    if (angle == 0.0f)
        return target;
    return SlerpUnclamped(current, target, std::min(1.0f, maxDegrees / angle));
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed)
{
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    change = std::clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    if ((originalTarget - current > 0.0f) == (output > originalTarget))
    {
        output = originalTarget;
        velocity = dt > 0.0f ? (output - originalTarget) / dt : 0.0f;
    }
    return output;
}

glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& targetIn, glm::vec3& velocity,
                     float smoothTime, float dt, float maxSpeed)
{
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    glm::vec3 change = current - targetIn;
    const glm::vec3 originalTarget = targetIn;
    const float maxChange = maxSpeed * smoothTime;
    const float len = glm::length(change);
    if (len > maxChange && len > 0.0f)
        change = change / len * maxChange;
    const glm::vec3 target = current - change;
    const glm::vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    glm::vec3 output = target + (change + temp) * e;
    // Past the target: stop there.
    if (glm::dot(originalTarget - current, output - originalTarget) > 0.0f)
    {
        output = originalTarget;
        velocity = glm::vec3(0.0f);
    }
    return output;
}

float MoveTowards(float current, float target, float maxDelta)
{
    if (std::abs(target - current) <= maxDelta)
        return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDelta)
{
    const glm::vec3 d = target - current;
    const float len = glm::length(d);
    if (len <= maxDelta || len == 0.0f)
        return target;
    return current + d / len * maxDelta;
}

float Lerp(float a, float b, float t, bool clamp)
{
    if (clamp)
        t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}

glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t, bool clamp)
{
    if (clamp)
        t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}

float InverseLerp(float a, float b, float value)
{
    if (a == b)
        return 0.0f;
    return std::clamp((value - a) / (b - a), 0.0f, 1.0f);
}

} // namespace platform
