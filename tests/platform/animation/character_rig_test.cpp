/*
 * Builds a small humanoid from named bone objects, steps the scene by fixed frame times and checks
 * the poses that CharacterRig gives the bones. Input reaches the rig through the Animator on the
 * same object: parameters for running and riding, a layer weight for carrying, look-at values for
 * head and torso, and hand goals that HandTargets supplies from the IK callback. A test therefore
 * sets the Animator first, then steps, then reads bone transforms. The bones start with no
 * rotation of their own, so a local rotation read after a step is the rig's doing.
 */
#include "platform/animation/animator.h"
#include "platform/animation/character_rig.h"
#include "platform/core/game_object.h"
#include "platform/math/conventions.h"
#include "support/scene_fixture.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace
{
using namespace platform;

/// Sets both hand goals during the IK pass, as the player's relay does.
class HandTargets final : public Component
{
public:
    TIDEWOOD_COMPONENT(HandTargets)

    glm::vec3 Left{0.0f};
    // Both goals are world positions: the carry test offsets them by the model's own position and
    // compares them with the hands' world positions.
    glm::vec3 Right{0.0f};
    // Shared by both hands. Zero switches the goals off while the callback still runs.
    float Weight = 1.0f;

    // The layer index is ignored, so the same goals are written whichever layer the call is for.
    // The Animator is dereferenced without a check, so this component belongs on an object that
    // has one, as the models from MakeCharacter do.
    void OnAnimatorIK(int) override
    {
        Animator& a = *GetGameObject().GetComponent<Animator>();
        a.SetIKPosition(IKGoal::LeftHand, Left);
        a.SetIKPosition(IKGoal::RightHand, Right);
        a.SetIKPositionWeight(IKGoal::LeftHand, Weight);
        a.SetIKPositionWeight(IKGoal::RightHand, Weight);
    }
};

// Measures from the identity rotation, which is the rest pose here because MakeCharacter places
// bones by position alone. A bone built with a rotation would need its own rest value.
float AngleFromRest(const Transform& bone)
{
    return QuatAngle(bone.LocalRotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

class CharacterRigTest : public tidewood::test::SceneFixture
{
protected:
    // A bundle of raw pointers into the scene that owns nothing. Tests that call ResetScene build
    // a new character afterwards and do not reuse the old pointers.
    struct Character
    {
        GameObject* Model;
        Animator* Anim;
        CharacterRig* Rig;
        Transform* Bone(RigBone b) const { return Rig->Bone(b); }
    };

    /// A character of about 1.8 m facing +Z: hips at 0.9, shoulders at 1.5, arms of 0.3 + 0.3.
    Character MakeCharacter(const char* name, glm::vec3 at = glm::vec3(0.0f))
    {
        GameObject& model = Make(name);
        model.GetTransform().SetPosition(at);
        // Positions are relative to the parent. Returning the new object lets calls nest, so the
        // innermost call makes the bone nearest the torso or hips and the outer ones hang from it.
        auto bone = [&](const char* n, GameObject& parent, glm::vec3 p) -> GameObject&
        {
            GameObject& go = Make(n, &parent);
            go.GetTransform().SetLocalPosition(p);
            return go;
        };
        // Heights add up down the chain: hips 0.9, torso 0.9 + 0.1 = 1.0, shoulders 1.0 + 0.5 =
        // 1.5, head 1.0 + 0.6 = 1.6. Targets in the tests below are chosen from these sums, so
        // moving a bone here shifts their expected angles and reach.
        GameObject& hips = bone("Hips", model, {0.0f, 0.9f, 0.0f});
        // Left is negative x and right is positive x. A shin's origin is the knee, 0.45 below the
        // hip joint.
        bone("LeftShin", bone("LeftLeg", hips, {-0.12f, 0.0f, 0.0f}), {0.0f, -0.45f, 0.0f});
        bone("RightShin", bone("RightLeg", hips, {0.12f, 0.0f, 0.0f}), {0.0f, -0.45f, 0.0f});
        GameObject& torso = bone("Torso", hips, {0.0f, 0.1f, 0.0f});
        bone("Head", torso, {0.0f, 0.6f, 0.0f});
        // The arm hangs straight down at rest, which puts the hand at 1.5 - 0.3 - 0.3 = 0.9.
        bone("LeftHand",
             bone("LeftLowerArm", bone("LeftUpperArm", torso, {-0.25f, 0.5f, 0.0f}), {0, -0.3f, 0}),
             {0, -0.3f, 0});
        bone("RightHand",
             bone("RightLowerArm", bone("RightUpperArm", torso, {0.25f, 0.5f, 0.0f}), {0, -0.3f, 0}),
             {0, -0.3f, 0});

        // Parameters start at zero, so a new character stands still and is not riding until a test
        // says otherwise.
        auto& animator = model.AddComponent<Animator>();
        animator.Parameters = {{"joystick_magnitude", AnimatorParameterType::Float, 0.0f},
                               {"skate_active", AnimatorParameterType::Bool, 0.0f}};
        // Carry is layer 1, the index the tests pass to SetLayerWeight. It starts at weight 0, so
        // hand goals have no effect until it is raised.
        animator.Layers = {{"Base", 1.0f, true}, {"Carry", 0.0f, false}};
        auto& rig = model.AddComponent<CharacterRig>();
        return {&model, &animator, &rig};
    }

    /// The largest angle a bone reaches from its rest pose over `frames` frames of 1/64 s.
    float MaxSwing(const Character& c, RigBone bone, int frames)
    {
        // Sampling comes after each step, so the pose from before the first step is not counted.
        // The scene stays advanced afterwards: a second call measures the following stretch of
        // time, not the same one again.
        float most = 0.0f;
        for (int i = 0; i < frames; ++i)
        {
            Step(1, 1.0f / 64.0f);
            most = std::max(most, AngleFromRest(*c.Bone(bone)));
        }
        return most;
    }
};

TEST_F(CharacterRigTest, StandingStillTheLimbsRestAndOnlyTheChestBreathes)
{
    Character c = MakeCharacter("Player");
    // Watches the left leg through all 128 frames, which is 2 s. The limbs below are read once, in
    // the pose at the end of that time.
    EXPECT_EQ(MaxSwing(c, RigBone::LeftLeg, 128), 0.0f);
    for (RigBone b : {RigBone::RightLeg, RigBone::LeftUpperArm, RigBone::RightLowerArm, RigBone::LeftShin})
        EXPECT_EQ(AngleFromRest(*c.Bone(b)), 0.0f) << RigBoneName(b);
    EXPECT_EQ(c.Rig->StrideAmplitude(), 0.0f);
    EXPECT_EQ(c.Bone(RigBone::Hips)->LocalPosition().y, 0.9f);
    // Relies on the 2 s mark falling where the breathing offset is not zero. A change of breathing
    // rate could put a zero there and fail this line with the breathing still working.
    EXPECT_NE(c.Bone(RigBone::Torso)->LocalPosition().y, 0.1f); // breathing
    EXPECT_NEAR(c.Bone(RigBone::Torso)->LocalPosition().y, 0.1f, c.Rig->BreathHeight + 1e-6f);
}

TEST_F(CharacterRigTest, TheStrideFollowsTheSquaredSpeedParameter)
{
    struct Case
    {
        float Magnitude; ///< joystick length squared
        float Stride;    ///< the joystick's length
    };
    // The stride is the square root of the parameter, capped at 1: 0.25 gives 0.5, and 4 would
    // give 2 but counts as 1.
    for (Case k : {Case{1.0f, 1.0f}, Case{0.25f, 0.5f}, Case{4.0f, 1.0f}})
    {
        ResetScene();
        Character c = MakeCharacter("Player");
        c.Anim->SetFloat("joystick_magnitude", k.Magnitude);
        // One second covers more than a quarter cycle at any stride, so the swing peaks.
        EXPECT_NEAR(MaxSwing(c, RigBone::LeftLeg, 64), c.Rig->LegSwing * k.Stride, 0.5f) << k.Magnitude;
        // Runs a further second of the same character, so the arm is measured over frames 65 to
        // 128.
        EXPECT_NEAR(MaxSwing(c, RigBone::RightUpperArm, 64), c.Rig->ArmSwing * k.Stride, 0.5f) << k.Magnitude;
        EXPECT_FLOAT_EQ(c.Rig->StrideAmplitude(), k.Stride);
    }
}

TEST_F(CharacterRigTest, AHelperRigReadsItsOwnParameters)
{
    Character c = MakeCharacter("Helper");
    // Replaces the whole list, so joystick_magnitude and skate_active no longer exist on this
    // Animator. The rig has to be pointed away from both names, and the empty log at the end shows
    // that it looked up nothing undeclared.
    c.Anim->Parameters = {{"velocity_magnitude", AnimatorParameterType::Float, 0.0f},
                          {"speed_multiplier", AnimatorParameterType::Float, 0.0f}};
    c.Rig->MotionParameter = "velocity_magnitude";
    // The full-stride value is a squared speed, like the parameter it divides: 2.25 / 9 = 0.25,
    // whose root is the stride of 0.5 expected below.
    c.Rig->MotionForFullStride = 9.0f; // walking at 3 m/s
    c.Rig->SpeedMultiplierParameter = "speed_multiplier";
    c.Rig->RideParameter.clear();
    c.Anim->SetFloat("velocity_magnitude", 2.25f);
    // The multiplier does not scale the stride amplitude, which stays 0.5 and not 0.375.
    c.Anim->SetFloat("speed_multiplier", 0.75f);
    Step(1, 0.25f);
    EXPECT_FLOAT_EQ(c.Rig->StrideAmplitude(), 0.5f);
    EXPECT_GT(AngleFromRest(*c.Bone(RigBone::LeftLeg)), 1.0f);
    EXPECT_TRUE(Logs.Entries().empty());
}

TEST_F(CharacterRigTest, RidingCrouchesBendsTheKneesSpreadsTheArmsAndStopsTheRunCycle)
{
    Character c = MakeCharacter("Player");
    c.Anim->SetFloat("joystick_magnitude", 1.0f);
    c.Anim->SetBool("skate_active", true);
    Step(16, 1.0f / 64.0f); // past the 0.2 s blend
    // Compared exactly: 16 frames last 0.25 s, so the blend has to stop at 1 and not run past it.
    EXPECT_EQ(c.Rig->RideBlend(), 1.0f);
    // The joystick is still at full, so it is the ride that brings the stride to zero.
    EXPECT_EQ(c.Rig->StrideAmplitude(), 0.0f);

    EXPECT_FLOAT_EQ(c.Bone(RigBone::Hips)->LocalPosition().y, 0.9f - c.Rig->RideCrouch);
    EXPECT_NEAR(AngleFromRest(*c.Bone(RigBone::LeftShin)), c.Rig->RideKnee, 1e-3f);
    // The model stands at the origin facing +Z, so the knee's world z is how far it has moved
    // forward.
    EXPECT_GT(c.Bone(RigBone::LeftShin)->Position().z, 0.1f); // knees forward
    const Transform& leftHand = *c.Bone(RigBone::LeftHand);
    const Transform& rightHand = *c.Bone(RigBone::RightHand);
    // The shoulder is at x = -0.25 and the arm is 0.6 long, so a hand beyond -0.5 has to be raised
    // well out from its hanging position.
    EXPECT_LT(leftHand.Position().x, -0.5f); // arms out to the sides
    EXPECT_GT(rightHand.Position().x, 0.5f);

    // No stride: the legs hold still from frame to frame.
    const glm::quat before = c.Bone(RigBone::LeftLeg)->LocalRotation();
    Step(5, 1.0f / 64.0f);
    EXPECT_EQ(c.Bone(RigBone::LeftLeg)->LocalRotation(), before);

    // Getting off blends back out.
    c.Anim->SetBool("skate_active", false);
    Step(16, 1.0f / 64.0f);
    EXPECT_EQ(c.Rig->RideBlend(), 0.0f);
    // The joystick was left at 1, so running resumes here. The hips may rise above their rest
    // height with the stride, but no crouch may remain.
    EXPECT_GE(c.Bone(RigBone::Hips)->LocalPosition().y, 0.9f);
}

TEST_F(CharacterRigTest, FullCarryAndGoalWeightsBringBothHandsOntoReachableTargets)
{
    // Placed away from the origin so that confusing model space with world space would miss the
    // targets.
    Character c = MakeCharacter("Player", {2.0f, 0.0f, -1.0f});
    c.Anim->SetLayerWeight(1, 1.0f);
    c.Anim->SetFloat("joystick_magnitude", 1.0f); // running does not shake the hands off
    auto& targets = c.Model->AddComponent<HandTargets>();
    // The left target is about 0.46 from its shoulder and the right about 0.43, both inside the
    // 0.6 reach. Beyond that the hands could not arrive.
    targets.Left = glm::vec3(2.0f - 0.3f, 1.2f, -1.0f + 0.35f);
    targets.Right = glm::vec3(2.0f + 0.2f, 1.35f, -1.0f + 0.4f);

    for (int frame = 0; frame < 4; ++frame)
    {
        // The hands have to be on target from the first frame, with no time allowed for easing in,
        // and stay there while the run cycle moves on.
        Step(1, 0.125f);
        EXPECT_LT(glm::distance(c.Bone(RigBone::LeftHand)->Position(), targets.Left), 1e-3f);
        EXPECT_LT(glm::distance(c.Bone(RigBone::RightHand)->Position(), targets.Right), 1e-3f);
    }
    // The elbows bend below the line from shoulder to hand, not up over it.
    const glm::vec3 shoulder = c.Bone(RigBone::LeftUpperArm)->Position();
    const glm::vec3 elbow = c.Bone(RigBone::LeftLowerArm)->Position();
    EXPECT_LT(elbow.y, (shoulder.y + targets.Left.y) * 0.5f);
    // The forearm keeps its length.
    EXPECT_NEAR(glm::distance(elbow, c.Bone(RigBone::LeftHand)->Position()), 0.3f, 1e-4f);
}

TEST_F(CharacterRigTest, AnOutOfReachTargetGetsAStraightArmPointingAtIt)
{
    Character c = MakeCharacter("Player");
    c.Anim->SetLayerWeight(1, 1.0f);
    auto& targets = c.Model->AddComponent<HandTargets>();
    // Straight ahead at shoulder height, 3 away against an arm of 0.3 + 0.3.
    targets.Left = {-0.25f, 1.5f, 3.0f};
    targets.Right = {0.25f, 1.5f, 3.0f};
    Step(1, 0.125f);
    const glm::vec3 shoulder = c.Bone(RigBone::LeftUpperArm)->Position();
    const glm::vec3 hand = c.Bone(RigBone::LeftHand)->Position();
    EXPECT_NEAR(glm::distance(shoulder, hand), 0.6f, 1e-3f);
    // A cosine above 0.9999 allows less than one degree between the arm and the line to the
    // target.
    EXPECT_GT(glm::dot(glm::normalize(hand - shoulder), glm::normalize(targets.Left - shoulder)), 0.9999f);
}

TEST_F(CharacterRigTest, AZeroLayerOrGoalWeightLeavesTheArmsAsTheyWouldBeWithoutGoals)
{
    struct Case
    {
        float Layer;
        float Goal;
    };
    // Either weight at zero is enough to cancel the goals, even with the other at full.
    for (Case k : {Case{0.0f, 1.0f}, Case{1.0f, 0.0f}})
    {
        ResetScene();
        // Both characters live in one scene and receive the same steps, so their run cycles stay
        // in phase and the rotations can be compared exactly.
        Character withGoals = MakeCharacter("WithGoals");
        Character without = MakeCharacter("Without");
        for (Character* c : {&withGoals, &without})
        {
            c->Anim->SetLayerWeight(1, k.Layer);
            // Keeps the arms swinging, so the comparison covers a moving pose and not two arms at
            // rest.
            c->Anim->SetFloat("joystick_magnitude", 0.5f);
        }
        auto& targets = withGoals.Model->AddComponent<HandTargets>();
        targets.Left = {-0.3f, 1.2f, 0.35f};
        targets.Right = {0.3f, 1.2f, 0.35f};
        targets.Weight = k.Goal;

        for (int frame = 0; frame < 6; ++frame)
        {
            Step(1, 0.125f);
            for (RigBone b : {RigBone::LeftUpperArm, RigBone::LeftLowerArm, RigBone::RightUpperArm,
                              RigBone::RightLowerArm})
                EXPECT_EQ(withGoals.Bone(b)->LocalRotation(), without.Bone(b)->LocalRotation())
                    << RigBoneName(b) << " layer " << k.Layer << " goal " << k.Goal;
        }
    }
}

TEST_F(CharacterRigTest, LookAtTurnsTheHeadTowardTheTargetAsFarAsTheClampAllows)
{
    struct Case
    {
        glm::vec3 Target;
        float Weight;
        float Clamp;
        float ExpectedTurn; ///< degrees the head turns away from straight ahead
    };
    // Targets are level with the head at 1.6, so the turn is purely sideways. A clamp of c allows
    // (1 - c) * 180 degrees: 0.75 leaves 45, and 0.5 leaves 90 of the 180 needed to face a target
    // behind.
    const Case cases[] = {
        {{2.0f, 1.6f, 0.0f}, 1.0f, 0.0f, 90.0f},  // to the right, free: all the way
        {{2.0f, 1.6f, 0.0f}, 0.5f, 0.0f, 45.0f},  // half the weight, half the turn
        {{2.0f, 1.6f, 0.0f}, 1.0f, 0.75f, 45.0f}, // clamped to a quarter of the half circle
        {{0.0f, 1.6f, -2.0f}, 1.0f, 0.5f, 90.0f}, // behind: at most 90 at the default clamp
        {{2.0f, 1.6f, 0.0f}, 0.0f, 0.0f, 0.0f},   // no weight, no turn
        {{2.0f, 1.6f, 0.0f}, 3.0f, 0.0f, 90.0f},  // weights above 1 count as 1
    };
    for (const Case& k : cases)
    {
        ResetScene();
        Character c = MakeCharacter("Player");
        c.Anim->SetLookAtPosition(k.Target);
        // The second weight is for the body and the third for the head, so the whole turn has to
        // come from the head bone.
        c.Anim->SetLookAtWeight(k.Weight, 0.0f, 1.0f, 0.0f, k.Clamp);
        Step(1, 1.0f / 64.0f);
        const glm::vec3 forward = c.Bone(RigBone::Head)->Forward();
        // Rounding can push the dot product slightly past 1, where acos returns NaN, hence the
        // clamp.
        const float turn = glm::degrees(std::acos(std::clamp(glm::dot(forward, WorldForward), -1.0f, 1.0f)));
        EXPECT_NEAR(turn, k.ExpectedTurn, 0.05f) << k.Weight << " " << k.Clamp;
        EXPECT_EQ(AngleFromRest(*c.Bone(RigBone::Torso)), 0.0f); // no body weight
    }
}

TEST_F(CharacterRigTest, ABodyWeightTurnsTheTorsoTowardTheStack)
{
    Character c = MakeCharacter("Player");
    // The torso sits at height 1.0, so the target is 0.4 below and 0.8 ahead, a pitch of about 27
    // degrees. That is inside the default clamp, which is left in place here.
    c.Anim->SetLookAtPosition({0.0f, 0.6f, 0.8f}); // low in front
    c.Anim->SetLookAtWeight(1.0f, 1.0f, 0.0f);
    Step(1, 1.0f / 64.0f);
    const Transform& torso = *c.Bone(RigBone::Torso);
    // Uses the torso's position after the step, since breathing moves it a little from 1.0.
    const glm::vec3 toTarget = glm::normalize(glm::vec3(0.0f, 0.6f, 0.8f) - torso.Position());
    EXPECT_GT(glm::dot(torso.Forward(), toTarget), 0.9999f);
    // This is the head's rotation relative to the torso: it is carried along by the torso but adds
    // no turn of its own.
    EXPECT_EQ(AngleFromRest(*c.Bone(RigBone::Head)), 0.0f);
}

TEST_F(CharacterRigTest, AModelWithoutBonesIsReportedAndLeftAlone)
{
    // The object has no children at all, so none of the bone names can be found.
    GameObject& box = Make("Crate");
    box.AddComponent<Animator>();
    box.AddComponent<CharacterRig>();
    Step(2, 0.25f);
    EXPECT_TRUE(Logs.Contains("CharacterRig on /Crate: no bones found"));
}

} // namespace
