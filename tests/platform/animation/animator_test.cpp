/*
 * Checks an animator as a store of parameters, layer weights and IK settings, and as the source of
 * the IK callbacks sent to components on its object. The tests build the same small set of
 * parameters and layers, change it through setters, and read it back through getters or the
 * captured log. Where timing matters, stepping the scene drives the frame phases, and a recording
 * component writes their order into a vector owned by the test. Names and hashes are used
 * interchangeably to reach the same parameter.
 */
#include "platform/animation/animator.h"
#include "platform/core/game_object.h"
#include "support/scene_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using namespace platform;

// Being in a static_assert, these also require the hash to be computable at compile time, so a
// change that makes it run-time only fails the build.
static_assert(Animator::StringToHash("joystick_magnitude") == Animator::StringToHash("joystick_magnitude"));
static_assert(Animator::StringToHash("joystick_magnitude") != Animator::StringToHash("skate_active"));

/// Writes what it is called with, and when, into a shared log.
class PhaseRecorder final : public Component
{
public:
    TIDEWOOD_COMPONENT(PhaseRecorder)

    std::vector<std::string>* Log = nullptr;
    std::string Name;

    // The log pointer is followed without a check in all three callbacks, so a test must set it
    // before the first Step, and the vector must live as long as the scene is stepped.
    void Update() override { Log->push_back(Name + " Update"); }
    void LateUpdate() override { Log->push_back(Name + " LateUpdate"); }
    void OnAnimatorIK(int layer) override { Log->push_back(Name + " IK " + std::to_string(layer)); }
};

class AnimatorTest : public tidewood::test::SceneFixture
{
protected:
    Animator& MakeAnimator(GameObject& go)
    {
        auto& a = go.AddComponent<Animator>();
        // The third value is the starting value, held as a float even for the bool, where 0.0
        // reads as false.
        a.Parameters = {{"joystick_magnitude", AnimatorParameterType::Float, 0.0f},
                        {"skate_active", AnimatorParameterType::Bool, 0.0f},
                        {"speed_multiplier", AnimatorParameterType::Float, 1.0f}};
        // The last value turns the IK pass on for a layer. It is set for layers 0 and 2 but not 1,
        // so the phase test can tell skipping a layer from stopping at the first one without it.
        a.Layers = {{"Base", 1.0f, true}, {"Carry", 0.0f, false}, {"Wave", 0.5f, true}};
        return a;
    }
};

TEST_F(AnimatorTest, ParametersAreTheSameWhetherReachedByHashOrByName)
{
    Animator& a = MakeAnimator(Make("Player"));
    const std::int32_t magnitude = Animator::StringToHash("joystick_magnitude");
    const std::int32_t skate = Animator::StringToHash("skate_active");

    EXPECT_EQ(a.GetFloat("speed_multiplier"), 1.0f); // its declared default
    a.SetFloat(magnitude, 0.25f);
    EXPECT_EQ(a.GetFloat("joystick_magnitude"), 0.25f);
    a.SetBool("skate_active", true);
    EXPECT_TRUE(a.GetBool(skate));
    a.SetBool(skate, false);
    EXPECT_FALSE(a.GetBool("skate_active"));
    EXPECT_TRUE(a.HasParameter(magnitude));
    // An empty log shows that mixing hashes and names raised no complaint about an undeclared or
    // mistyped parameter.
    EXPECT_TRUE(Logs.Entries().empty());
}

TEST_F(AnimatorTest, UndeclaredAndMistypedParametersAreRefusedWithOneWarningEach)
{
    Animator& a = MakeAnimator(Make("Player"));
    // The misspelling is deliberate: this name is not declared. The repeated set and the read that
    // follows must add no further warning.
    a.SetFloat("joystik_magnitude", 1.0f);
    a.SetFloat("joystik_magnitude", 2.0f);
    EXPECT_EQ(a.GetFloat("joystik_magnitude"), 0.0f);
    // The name exists but as a float, so the write is dropped and the value stays 0.0; reading it
    // as a bool gives false.
    a.SetBool("joystick_magnitude", true);
    EXPECT_EQ(a.GetFloat("joystick_magnitude"), 0.0f);
    EXPECT_FALSE(a.GetBool("joystick_magnitude"));

    // Five refused calls leave two entries: one for the undeclared name, used three times, and one
    // for the float used twice as a bool.
    EXPECT_EQ(Logs.Entries().size(), 2u);
    EXPECT_TRUE(Logs.Contains("declare it in the animator's Parameters"));
    EXPECT_EQ(Logs.Count(LogType::Warning,
                         "Animator on /Player: parameter \"joystick_magnitude\" is a float, not a bool"),
              1);

    // Code may declare what a file would.
    a.AddParameter("velocity_magnitude", AnimatorParameterType::Float);
    a.SetFloat("velocity_magnitude", 9.0f);
    EXPECT_EQ(a.GetFloat("velocity_magnitude"), 9.0f);
}

TEST_F(AnimatorTest, LayerWeightsAreKeptExceptTheBaseLayersWhichIsAlwaysOne)
{
    Animator& a = MakeAnimator(Make("Helper"));
    EXPECT_EQ(a.LayerCount(), 3);
    EXPECT_EQ(a.GetLayerWeight(1), 0.0f);
    EXPECT_EQ(a.GetLayerWeight(2), 0.5f);
    a.SetLayerWeight(1, 0.75f);
    EXPECT_EQ(a.GetLayerWeight(1), 0.75f);
    // The base layer accepts the call without effect and still reads 1.0.
    a.SetLayerWeight(0, 0.0f);
    EXPECT_EQ(a.GetLayerWeight(0), 1.0f);

    // Valid indexes run from 0 to 2, so 3 is the first one past the end. The set and the read
    // after it produce a single error between them, and the read falls back to 0.
    a.SetLayerWeight(3, 1.0f);
    EXPECT_EQ(a.GetLayerWeight(3), 0.0f);
    EXPECT_EQ(Logs.Count(LogType::Error,
                         "Animator on /Helper: no layer 3 (it has 3); add it to the animator's Layers"),
              1);
}

TEST_F(AnimatorTest, OnAnimatorIKRunsBetweenUpdateAndLateUpdateOncePerIKLayer)
{
    std::vector<std::string> log;
    GameObject& model = Make("Model");
    MakeAnimator(model);
    auto& relay = model.AddComponent<PhaseRecorder>();
    relay.Log = &log;
    relay.Name = "relay";
    GameObject& bystander = Make("Bystander");
    auto& other = bystander.AddComponent<PhaseRecorder>();
    other.Log = &log;
    other.Name = "other";

    // One frame shows that phases run across objects: both Updates come first, then the IK calls
    // for layers 0 and 2, then both LateUpdates. The bystander has no animator and gets no IK
    // call.
    Step(1, 0.25f);
    const std::vector<std::string> frame{"relay Update", "other Update",     "relay IK 0",
                                         "relay IK 2",   "relay LateUpdate", "other LateUpdate"};
    EXPECT_EQ(log, frame);

    // A disabled animator runs no IK pass; a disabled component gets none.
    log.clear();
    model.GetComponent<Animator>()->SetEnabled(false);
    Step(1, 0.25f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "relay IK 0"), 0);
    // Switched back on before the recorder is disabled, so the missing IK calls below can be put
    // down to the recorder alone.
    model.GetComponent<Animator>()->SetEnabled(true);
    relay.SetEnabled(false);
    // Clears what the previous step wrote, because the check below compares the whole log.
    log.clear();
    Step(1, 0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"other Update", "other LateUpdate"}));
}

TEST_F(AnimatorTest, GoalsAndLookAtKeepWhatWasSetUntilChanged)
{
    Animator& a = MakeAnimator(Make("Player"));
    a.SetIKPosition(IKGoal::LeftHand, {1.0f, 2.0f, 3.0f});
    a.SetIKPositionWeight(IKGoal::LeftHand, 0.5f);
    a.SetIKRotationWeight(IKGoal::RightHand, 1.0f);
    a.SetLookAtPosition({0.0f, 1.0f, 2.0f});
    a.SetLookAtWeight(2.0f, 2.0f, 0.0f); // passed on as given; the rig clamps
    // Two frames pass between setting and reading, so a per-frame reset of goals or weights would
    // show up here.
    Step(2, 0.25f);

    EXPECT_EQ(a.GetIKPosition(IKGoal::LeftHand), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(a.GetIKPositionWeight(IKGoal::LeftHand), 0.5f);
    // Never set, so it stays 0: weights are kept per goal, and the rotation weight given to this
    // hand does not leak into its position weight.
    EXPECT_EQ(a.GetIKPositionWeight(IKGoal::RightHand), 0.0f);
    EXPECT_EQ(a.GetIKRotationWeight(IKGoal::RightHand), 1.0f);
    EXPECT_EQ(a.LookAt().Weight, 2.0f);
    EXPECT_EQ(a.LookAt().BodyWeight, 2.0f);
    EXPECT_EQ(a.LookAt().HeadWeight, 0.0f);
    // The call above passes only three weights; this fourth one comes from its default.
    EXPECT_EQ(a.LookAt().ClampWeight, 0.5f);
    EXPECT_EQ(a.LookAt().Position, glm::vec3(0.0f, 1.0f, 2.0f));
}

} // namespace
