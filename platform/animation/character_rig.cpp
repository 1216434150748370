/*
 * Poses a jointed character in code: animator parameters become a stride, ride and carry weight,
 * and those weights drive sine clocks and fixed angles laid over a rest pose. Pose does this first
 * and writes its offsets from the rest pose, which wipes the previous frame's result. ApplyGoals
 * then bends the arms and turns the gaze on top of that pose, using the carry weight Pose stored,
 * so it has to follow Pose in each frame. Whichever runs first calls Rebind, which finds the bones
 * by name and records their rest pose.
 */
#include "platform/animation/character_rig.h"

#include "platform/animation/animator.h"
#include "platform/animation/two_bone_ik.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/math/conventions.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace platform
{
namespace
{
constexpr float TwoPi = glm::two_pi<float>();

// Turns about the bone's X axis. With the model facing +Z, a positive angle tips an upright part
// such as the torso forward but swings a hanging limb backward.
glm::quat Pitch(float degrees)
{
    return glm::angleAxis(glm::radians(degrees), glm::vec3(1.0f, 0.0f, 0.0f));
}

// Turns about the Z axis; a positive angle swings a hanging limb toward +X, which is the right
// arm's outward side here.
glm::quat Roll(float degrees)
{
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f));
}

// Searches in pre-order: a child is tested, then its whole subtree, then the next sibling. A deep
// match under the first child therefore wins over a direct second child of the same name. The
// starting transform itself is not tested.
Transform* FindDescendant(Transform& t, std::string_view name)
{
    for (Transform* child : t.Children())
    {
        if (child->GetGameObject().Name() == name)
            return child;
        if (Transform* found = FindDescendant(*child, name))
            return found;
    }
    return nullptr;
}

float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}
} // namespace

std::string_view RigBoneName(RigBone bone)
{
    static constexpr std::string_view names[] = {
        "Hips",          "Torso",     "Head",    "LeftUpperArm", "LeftLowerArm", "LeftHand",  "RightUpperArm",
        "RightLowerArm", "RightHand", "LeftLeg", "LeftShin",     "RightLeg",     "RightShin",
    };
    // Catches a name missing from the table, but not two names swapped; the table has to follow
    // the order of RigBone by hand.
    static_assert(std::size(names) == static_cast<std::size_t>(RigBone::Count));
    return names[static_cast<std::size_t>(bone)];
}

void CharacterRig::Reflect(FieldVisitor& v)
{
    Field(v, "MotionParameter", MotionParameter);
    Field(v, "MotionForFullStride", MotionForFullStride);
    Field(v, "SpeedMultiplierParameter", SpeedMultiplierParameter);
    Field(v, "RideParameter", RideParameter);
    Field(v, "CarryLayer", CarryLayer);
    Field(v, "StridesPerSecond", StridesPerSecond);
    Field(v, "LegSwing", LegSwing);
    Field(v, "KneeBend", KneeBend);
    Field(v, "ArmSwing", ArmSwing);
    Field(v, "ElbowBend", ElbowBend);
    Field(v, "BobHeight", BobHeight);
    Field(v, "RunLean", RunLean);
    Field(v, "BreathsPerSecond", BreathsPerSecond);
    Field(v, "BreathHeight", BreathHeight);
    Field(v, "RideBlendTime", RideBlendTime);
    Field(v, "RideCrouch", RideCrouch);
    Field(v, "RideLean", RideLean);
    Field(v, "RideThigh", RideThigh);
    Field(v, "RideKnee", RideKnee);
    Field(v, "RideArmsOut", RideArmsOut);
    Field(v, "CarryArmRaise", CarryArmRaise);
    Field(v, "CarryElbowBend", CarryElbowBend);
}

// Offsets are added to whatever pose is captured here, so a call made while the character is
// mid-stride turns that stride into the new rest pose.
void CharacterRig::Rebind()
{
    // Set before the search, and kept even when nothing is found, so that an empty model is
    // searched and reported once instead of every frame.
    _bound = true;
    int found = 0;
    for (std::size_t i = 0; i < _bones.size(); ++i)
    {
        BoneSlot& slot = _bones[i];
        // A bone that is gone gets a null target here, which is what SetRotation, SetOffset and
        // ReachFor test before touching it.
        slot.Target = FindDescendant(GetTransform(), RigBoneName(static_cast<RigBone>(i)));
        if (!slot.Target)
            continue;
        ++found;
        slot.RestPosition = slot.Target->LocalPosition();
        slot.RestRotation = slot.Target->LocalRotation();
    }
    if (found == 0)
        Log::Warning(
            "CharacterRig on {}: no bones found (children named Hips, Torso, Head, LeftUpperArm, ...)",
            GetGameObject().Path());
}

// Runs once, from the first Pose. An empty name switches its feature off and is not reported; the
// kind is used only in the message, not compared with the parameter's real type.
void CharacterRig::CheckParameters(const Animator& animator)
{
    _parametersChecked = true;
    auto check = [&](const std::string& name, const char* kind)
    {
        if (!name.empty() && !animator.HasParameter(Animator::StringToHash(name)))
            Log::Warning("CharacterRig on {}: the animator has no {} parameter \"{}\"",
                         GetGameObject().Path(), kind, name);
    };
    check(MotionParameter, "float");
    check(SpeedMultiplierParameter, "float");
    check(RideParameter, "bool");
    if (CarryLayer > 0 && CarryLayer >= animator.LayerCount())
        Log::Warning("CharacterRig on {}: the animator has no carry layer {}", GetGameObject().Path(),
                     CarryLayer);
}

// Sets rest times offset instead of turning the current rotation, so repeated calls replace each
// other. With the offset on the right, it acts in the bone's own rest axes.
void CharacterRig::SetRotation(RigBone bone, const glm::quat& offset)
{
    BoneSlot& slot = _bones[static_cast<std::size_t>(bone)];
    if (slot.Target)
        slot.Target->SetLocalRotation(slot.RestRotation * offset);
}

void CharacterRig::SetOffset(RigBone bone, const glm::vec3& offset)
{
    BoneSlot& slot = _bones[static_cast<std::size_t>(bone)];
    if (slot.Target)
        slot.Target->SetLocalPosition(slot.RestPosition + offset);
}

void CharacterRig::Pose(const Animator& animator, float dt)
{
    if (!_bound)
        Rebind();
    if (!_parametersChecked)
        CheckParameters(animator);

    // What the animator asks for.
    const float motion =
        MotionParameter.empty() ? 0.0f : animator.GetFloat(Animator::StringToHash(MotionParameter));
    // Keeps the division below finite when MotionForFullStride is zero or negative.
    const float fullStride = std::max(1e-6f, MotionForFullStride);
    // Clamping before the root keeps negative input from giving NaN. With a full stride at 1, a
    // parameter of 0.25 gives an amplitude of 0.5.
    const float amplitude = std::sqrt(Clamp01(motion / fullStride));
    const float speed =
        SpeedMultiplierParameter.empty()
            ? 1.0f
            : std::clamp(animator.GetFloat(Animator::StringToHash(SpeedMultiplierParameter)), 0.0f, 4.0f);
    const bool riding = !RideParameter.empty() && animator.GetBool(Animator::StringToHash(RideParameter));
    // With a blend time of 0.2 s and a 0.02 s frame the weight moves by 0.1, so the change takes
    // ten frames. A blend time of 0 switches at once and avoids the division.
    _ride = RideBlendTime > 0.0f ? MoveTowards(_ride, riding ? 1.0f : 0.0f, dt / RideBlendTime)
                                 : (riding ? 1.0f : 0.0f);
    // Layer 0 and an index past the last layer both mean no carry pose, so the layer weight is
    // read only for an index that exists.
    _carry = CarryLayer > 0 && CarryLayer < animator.LayerCount()
                 ? Clamp01(animator.GetLayerWeight(CarryLayer))
                 : 0.0f;

    // Clocks: a slow walk steps at a lower cadence than a full run.
    const float cadence = StridesPerSecond * (0.6f + 0.4f * amplitude) * speed;
    // At the default 1.6 strides per second the cadence runs from 0.96 at no motion to 1.6 at a
    // full stride. The clock keeps turning at a standstill, unseen because the swings are scaled
    // by the stride. Wrapping at a full turn keeps the float precise over long sessions.
    _phase = std::fmod(_phase + TwoPi * cadence * dt, TwoPi);
    _breath = std::fmod(_breath + TwoPi * BreathsPerSecond * dt, TwoPi);
    // Riding fades the stride out: full motion halfway into the ride blend leaves 0.5.
    _stride = amplitude * (1.0f - _ride);

    const float run = _stride;
    const float ride = _ride;
    const float carry = _carry;
    const float swing = std::sin(_phase);
    const float bob = 0.5f - 0.5f * std::cos(2.0f * _phase); // up twice per cycle, at each mid-stride

    // Body.
    SetOffset(RigBone::Hips, glm::vec3(0.0f, BobHeight * run * bob - RideCrouch * ride, 0.0f));
    // Breathing is not scaled by stride, ride or carry, so it goes on under every pose.
    SetOffset(RigBone::Torso, glm::vec3(0.0f, BreathHeight * std::sin(_breath), 0.0f));
    const float lean = RunLean * run + RideLean * ride;
    SetRotation(RigBone::Torso, Pitch(lean));
    SetRotation(RigBone::Head, Pitch(-0.7f * lean)); // keeps the gaze near level

    // Legs: a negative pitch swings a hanging limb forward.
    SetRotation(RigBone::LeftLeg, Pitch(-LegSwing * run * swing - RideThigh * ride));
    // The opposite sign puts the legs half a cycle apart, while the riding term has the same sign
    // for both and brings the thighs forward together.
    SetRotation(RigBone::RightLeg, Pitch(LegSwing * run * swing - RideThigh * ride));
    // A knee bends only in the half cycle when its own thigh is behind the body: the left thigh
    // swings back while swing is negative, the right one while it is positive.
    SetRotation(RigBone::LeftShin, Pitch(KneeBend * run * std::max(0.0f, -swing) + RideKnee * ride));
    SetRotation(RigBone::RightShin, Pitch(KneeBend * run * std::max(0.0f, swing) + RideKnee * ride));

    // Arms swing against the legs; the carry layer lifts them forward; riding spreads them.
    const float free = 1.0f - carry;
    // Full carry removes both the arm swing and the sideways spread, leaving only the raise; a
    // carry of 0.25 keeps three quarters of them.
    const float armSwing = ArmSwing * run * swing * free;
    const float raise = CarryArmRaise * carry;
    const float out = RideArmsOut * ride * free;
    SetRotation(RigBone::LeftUpperArm, Pitch(armSwing - raise) * Roll(-out));
    SetRotation(RigBone::RightUpperArm, Pitch(-armSwing - raise) * Roll(out));
    // Running and carrying bends cross over with the carry weight: with the defaults, a full
    // stride at half carry gives 12.5 + 17.5 = 30 degrees.
    const float elbow = ElbowBend * run * free + CarryElbowBend * carry;
    SetRotation(RigBone::LeftLowerArm, Pitch(-elbow));
    SetRotation(RigBone::RightLowerArm, Pitch(-elbow));
    // The identity offset puts the hands back to rest. ReachFor blends from the hand's current
    // rotation, so without this reset last frame's goal rotation would carry over.
    SetRotation(RigBone::LeftHand, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    SetRotation(RigBone::RightHand, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void CharacterRig::ReachFor(RigBone upper, RigBone lower, RigBone hand, const glm::vec3& target,
                            const glm::vec3& pole, float positionWeight, const glm::quat& rotation,
                            float rotationWeight)
{
    Transform* u = Bone(upper);
    Transform* l = Bone(lower);
    Transform* h = Bone(hand);
    if (!u || !l || !h || !h->IsChildOf(*l) || !l->IsChildOf(*u))
        return;
    // The arm is solved before the hand is turned, because moving the upper bones also turns the
    // hand that hangs from them.
    if (positionWeight > 0.0f)
        SolveTwoBoneIK(*u, *l, *h, target, pole, positionWeight);
    if (rotationWeight > 0.0f)
        h->SetRotation(SlerpUnclamped(h->Rotation(), rotation, rotationWeight));
}

void CharacterRig::ApplyGoals(const Animator& animator)
{
    if (!_bound)
        Rebind();
    // The pole directions below are given in the character's own axes and turned by this root, so
    // the elbows keep their side whichever way the character faces.
    Transform& root = GetTransform();

    // Hands: the carry layer's weight gates the goals' own weights.
    if (_carry > 0.0f)
    {
        // Elbows bend down, back and a little outward.
        const glm::vec3 leftPole = root.TransformDirection(glm::normalize(glm::vec3(-0.4f, -1.0f, -0.5f)));
        const glm::vec3 rightPole = root.TransformDirection(glm::normalize(glm::vec3(0.4f, -1.0f, -0.5f)));
        const IKGoalState& left = animator.Goal(IKGoal::LeftHand);
        const IKGoalState& right = animator.Goal(IKGoal::RightHand);
        // Weights multiply: a carry of 0.5 and a goal weight of 0.8 pull the hand with 0.4.
        ReachFor(RigBone::LeftUpperArm, RigBone::LeftLowerArm, RigBone::LeftHand, left.Position, leftPole,
                 _carry * Clamp01(left.PositionWeight), left.Rotation, _carry * Clamp01(left.RotationWeight));
        ReachFor(RigBone::RightUpperArm, RigBone::RightLowerArm, RigBone::RightHand, right.Position,
                 rightPole, _carry * Clamp01(right.PositionWeight), right.Rotation,
                 _carry * Clamp01(right.RotationWeight));
    }

    // Gaze: the torso takes its share first, then the head turns the rest of the way it may.
    const LookAtState& look = animator.LookAt();
    const float weight = Clamp01(look.Weight);
    if (weight <= 0.0f)
        return;
    // A clamp weight of 0 allows 180 degrees, 0.5 allows 90 and 1 allows no turn. The same limit
    // is passed for torso and head, while each has its own share of the weight.
    const float maxTurn = 180.0f * (1.0f - Clamp01(look.ClampWeight));
    if (Transform* torso = Bone(RigBone::Torso))
        TurnTowards(*torso, look.Position, weight * Clamp01(look.BodyWeight), maxTurn);
    if (Transform* head = Bone(RigBone::Head))
        TurnTowards(*head, look.Position, weight * Clamp01(look.HeadWeight), maxTurn);
}

} // namespace platform
