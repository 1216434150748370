#pragma once
// CharacterRig: poses a character model built from primitives, from the state of the Animator on
// the same object. It is the animator's content: a run cycle, a riding pose, idle breathing, a carry
// layer with two-bone arm IK toward the hand goals, and a look-at for torso and head.
//
// Bones are descendants of this object found by name (the first match, depth first); each is a
// pivot whose visible primitives are its children, so keep bones at unit scale. Every bone is
// optional; what is missing is simply not posed (arm IK needs all three bones of that arm).
//
//   Hips                    pelvis; bobs with the stride, drops while riding
//     LeftLeg, RightLeg     thighs, pivot at the hip joint, hanging down -Y
//       LeftShin, RightShin pivot at the knee
//     Torso                 pivot at the waist; breathes, leans, turns toward the look-at
//       Head                pivot at the neck; turns toward the look-at
//       LeftUpperArm, RightUpperArm   pivot at the shoulder, hanging down -Y
//         LeftLowerArm, RightLowerArm pivot at the elbow
//           LeftHand, RightHand       pivot at the wrist: the point the hand IK brings to its goal
//
// The model faces +Z. The pose found on the bones the first time the rig runs is the rest pose;
// every frame starts again from it, so nothing drifts.
//
// Motion: the float parameter named by `MotionParameter` is read as a squared speed (the game's
// parameters are squared lengths); the stride is sqrt(value / MotionForFullStride), clamped to
// [0, 1], so half the speed gives half the swing. No motion, no swing: at 0 the limbs rest.

#include "platform/core/component.h"

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>

namespace platform
{

class Animator;

enum class RigBone
{
    Hips,
    Torso,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftLeg,
    LeftShin,
    RightLeg,
    RightShin,
    Count,
};

/// The object name the rig looks for, "LeftUpperArm" for RigBone::LeftUpperArm.
std::string_view RigBoneName(RigBone bone);

class CharacterRig final : public Component
{
public:
    TIDEWOOD_COMPONENT(CharacterRig)

    std::string MotionParameter = "joystick_magnitude"; ///< float parameter: squared speed driving the stride
    float MotionForFullStride = 1.0f;                   ///< parameter value of a full stride [> 0]
    std::string SpeedMultiplierParameter;       ///< float parameter scaling the cadence [0, 4]; empty: none
    std::string RideParameter = "skate_active"; ///< bool parameter: riding pose while true; empty: never
    std::int32_t CarryLayer = 1;                ///< animator layer of the carry pose and hand IK; 0: none
    float StridesPerSecond = 1.6f;              ///< run cycles per second at a full stride [>= 0]
    float LegSwing = 35.0f;                     ///< thigh swing each way at a full stride, degrees [0, 90]
    float KneeBend = 45.0f;                     ///< most knee bend in the stride, degrees [0, 150]
    float ArmSwing = 30.0f;                     ///< upper-arm swing each way, degrees [0, 90]
    float ElbowBend = 25.0f;                    ///< elbow bend while running, degrees [0, 150]
    float BobHeight = 0.04f;                    ///< hips rise at mid-stride, metres [>= 0]
    float RunLean = 6.0f;                       ///< torso lean forward at a full stride, degrees
    float BreathsPerSecond = 0.3f;              ///< idle breathing rate, Hz [>= 0]
    float BreathHeight = 0.008f;                ///< torso rise at the top of a breath, metres [>= 0]
    float RideBlendTime = 0.2f;                 ///< seconds to get into or out of the riding pose [>= 0]
    float RideCrouch = 0.12f;                   ///< hips drop while riding, metres [>= 0]
    float RideLean = 12.0f;                     ///< torso lean forward while riding, degrees
    float RideThigh = 45.0f;                    ///< thighs forward while riding, degrees
    float RideKnee = 80.0f;                     ///< knee bend while riding, degrees
    float RideArmsOut = 55.0f;                  ///< arms raised sideways while riding, degrees
    float CarryArmRaise = 70.0f;                ///< upper arms lifted forward at full carry weight, degrees
    float CarryElbowBend = 35.0f;               ///< elbow bend at full carry weight, degrees

    void Reflect(FieldVisitor& v) override;

    /// Poses the bones from the animator's parameters and layer weights (before the IK pass).
    void Pose(const Animator& animator, float dt);
    /// Bends the arms toward the hand goals and turns torso and head toward the look-at (after it).
    void ApplyGoals(const Animator& animator);
    /// Finds the bones again and takes their current pose as the rest pose.
    void Rebind();

    /// The bone found for `bone`, or null.
    Transform* Bone(RigBone bone) const { return _bones[static_cast<std::size_t>(bone)].Target; }
    /// Stride this frame [0, 1]: 0 standing or riding, 1 at a full stride.
    float StrideAmplitude() const { return _stride; }
    /// How far into the riding pose [0, 1].
    float RideBlend() const { return _ride; }
    /// Carry layer weight this frame [0, 1].
    float CarryWeight() const { return _carry; }

private:
    struct BoneSlot
    {
        Transform* Target = nullptr;
        glm::vec3 RestPosition{0.0f};
        glm::quat RestRotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

    void SetRotation(RigBone bone, const glm::quat& offset);
    void SetOffset(RigBone bone, const glm::vec3& offset);
    void ReachFor(RigBone upper, RigBone lower, RigBone hand, const glm::vec3& target, const glm::vec3& pole,
                  float positionWeight, const glm::quat& rotation, float rotationWeight);
    void CheckParameters(const Animator& animator);

    std::array<BoneSlot, static_cast<std::size_t>(RigBone::Count)> _bones{};
    bool _bound = false;
    bool _parametersChecked = false;
    float _phase = 0.0f;  ///< stride phase, radians [0, 2 pi)
    float _breath = 0.0f; ///< breathing phase, radians [0, 2 pi)
    float _stride = 0.0f;
    float _ride = 0.0f;
    float _carry = 0.0f;
};

} // namespace platform
