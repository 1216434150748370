/*
 * Poses bones by composing world-space rotations onto the ones they already have. FromToRotation
 * supplies the turn for both entry points: TurnTowards scales it by weight and a degree limit,
 * while SolveTwoBoneIK places the middle joint by the law of cosines, swings the upper bone onto
 * it, then swings the lower bone at the goal. The order matters, since the second swing measures
 * joints that the first has moved.
 */
#include "platform/animation/two_bone_ik.h"

#include "platform/core/transform.h"
#include "platform/math/conventions.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace platform
{
namespace
{
constexpr float Epsilon = 1e-6f;

glm::vec3 AnyPerpendicular(const glm::vec3& v)
{
    // Crossing with a nearly parallel axis would give a vector too short to normalize, so Y
    // replaces X once |v.x| reaches 0.9; v is expected to be unit length.
    const glm::vec3 other = std::abs(v.x) < 0.9f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    return glm::normalize(glm::cross(v, other));
}
} // namespace

glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to)
{
    const float lf = glm::length(from);
    const float lt = glm::length(to);
    if (lf < Epsilon || lt < Epsilon)
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 f = from / lf;
    const glm::vec3 t = to / lt;
    const float c = glm::dot(f, t);
    if (c > 1.0f - 1e-7f)
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // Opposite directions have a zero cross product and s near 0, so any perpendicular axis serves
    // for the half turn.
    if (c < -1.0f + 1e-6f)
        return glm::angleAxis(glm::pi<float>(), AnyPerpendicular(f));
    const glm::vec3 axis = glm::cross(f, t);
    // s is twice the cosine of the half angle, which avoids trigonometric calls. At 90 degrees c =
    // 0 and s = 1.414, giving w = 0.707 and a vector part of length 0.707.
    const float s = std::sqrt((1.0f + c) * 2.0f);
    return glm::normalize(glm::quat(s * 0.5f, axis.x / s, axis.y / s, axis.z / s));
}

void TurnTowards(Transform& bone, const glm::vec3& target, float weight, float maxDegrees)
{
    const glm::vec3 toTarget = target - bone.Position();
    if (weight <= 0.0f || maxDegrees <= 0.0f || glm::length(toTarget) < 1e-4f)
        return;
    const glm::quat identity(1.0f, 0.0f, 0.0f, 0.0f);
    glm::quat turn = FromToRotation(bone.Forward(), toTarget);
    const float angle = glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(turn.w))));
    float share = std::min(1.0f, weight);
    // The limit is scaled by weight too: a 90 degree turn with maxDegrees 30 and weight 0.5 gives
    // a share of 1/6, so 15 degrees.
    if (angle > maxDegrees)
        share *= maxDegrees / angle;
    turn = SlerpUnclamped(identity, turn, share);
    bone.SetRotation(glm::normalize(turn * bone.Rotation()));
}

void SolveTwoBoneIK(Transform& upper, Transform& lower, const Transform& end, const glm::vec3& target,
                    const glm::vec3& pole, float weight)
{
    weight = std::clamp(weight, 0.0f, 1.0f);
    if (weight <= 0.0f)
        return;
    const glm::vec3 shoulder = upper.Position();
    const glm::vec3 elbow = lower.Position();
    const glm::vec3 wrist = end.Position();
    const float a = glm::length(elbow - shoulder);
    const float b = glm::length(wrist - elbow);
    const glm::vec3 toTarget = target - shoulder;
    const float distance = glm::length(toTarget);
    if (a < 1e-5f || b < 1e-5f || distance < 1e-5f)
        return;
    const glm::vec3 dir = toTarget / distance;

    // A hair short of straight and of folded, so the bend plane stays defined.
    const float slack = 1e-4f * (a + b);
    const float reach = std::clamp(distance, std::abs(a - b) + slack, a + b - slack);

    // Only the part of the pole square to the target line can steer the bend. When the pole lies
    // along that line, the current elbow offset decides, and a straight arm takes any
    // perpendicular.
    glm::vec3 bend = pole - glm::dot(pole, dir) * dir;
    if (glm::length(bend) < 1e-4f)
        bend = (elbow - shoulder) - glm::dot(elbow - shoulder, dir) * dir;
    bend = glm::length(bend) < 1e-4f ? AnyPerpendicular(dir) : glm::normalize(bend);

    // With a = 3, b = 4 and reach = 5 the cosine is 0.6 and the sine 0.8, so the elbow goes 1.8
    // along dir and 2.4 along bend.
    const float cosShoulder = std::clamp((a * a + reach * reach - b * b) / (2.0f * a * reach), -1.0f, 1.0f);
    const float sinShoulder = std::sqrt(std::max(0.0f, 1.0f - cosShoulder * cosShoulder));
    const glm::vec3 elbowGoal = shoulder + a * (cosShoulder * dir + sinShoulder * bend);
    const glm::vec3 wristGoal = shoulder + reach * dir;

    const glm::quat upperBefore = upper.LocalRotation();
    const glm::quat lowerBefore = lower.LocalRotation();

    upper.SetRotation(
        glm::normalize(FromToRotation(elbow - shoulder, elbowGoal - shoulder) * upper.Rotation()));
    // Read again because turning the upper bone has carried the elbow and wrist along; the
    // positions taken at the start are stale here.
    const glm::vec3 elbowNow = lower.Position();
    lower.SetRotation(
        glm::normalize(FromToRotation(end.Position() - elbowNow, wristGoal - elbowNow) * lower.Rotation()));

    // Blending local rotations keeps the lower bone's share independent of the upper bone's, whose
    // own blend moves its children.
    if (weight < 1.0f)
    {
        upper.SetLocalRotation(SlerpUnclamped(upperBefore, upper.LocalRotation(), weight));
        lower.SetLocalRotation(SlerpUnclamped(lowerBefore, lower.LocalRotation(), weight));
    }
}

} // namespace platform
