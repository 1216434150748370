#pragma once
// Analytic two-bone inverse kinematics (shoulder, elbow, wrist) and the rotation helpers it needs.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace platform
{

class Transform;

/// Shortest rotation that turns direction `from` onto `to` (neither needs to be unit length;
/// identity when either is zero).
glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to);

/// Turns the bone so that its forward axis (+Z) points at `target`, by `weight` [0, 1] of the way and
/// never more than `maxDegrees` of turn in total. Does nothing when the target sits on the bone.
void TurnTowards(Transform& bone, const glm::vec3& target, float weight, float maxDegrees);

/// Rotates `upper` and `lower` so that `end` (a descendant of `lower`) reaches `target`, or points
/// straight at it when it lies out of reach. The middle joint bends toward `pole`, a world direction.
/// `weight` [0, 1] blends from the pose the bones had (0) to the solution (1). Bone lengths are the
/// distances between the three joints as they are posed now.
void SolveTwoBoneIK(Transform& upper, Transform& lower, const Transform& end, const glm::vec3& target,
                    const glm::vec3& pole, float weight);

} // namespace platform
