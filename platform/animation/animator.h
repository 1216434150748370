#pragma once
// Animator: the animation state a character's code drives and its rig reads.
//
// It holds declared parameters (floats and bools, reached by hashed id or by name), layer weights,
// hand IK goals and a look-at goal. It does not pose anything itself: a CharacterRig on the same
// object does (character_rig.h). Each frame, in the animation phase, for every active animator:
//   1. the rig poses the model from the parameters and layer weights;
//   2. `OnAnimatorIK(layer)` runs on every active component of this object, once for each layer
//      whose `IKPass` is on, in layer order: the place to set IK goals and look-at;
//   3. the rig bends the arms toward the hand goals and turns toward the look-at position.
//
// Goals and weights keep their values until changed (they need not be set every frame). Weights
// are stored as given and clamped to [0, 1] where the rig uses them. The base layer's weight is
// always 1.

#include "platform/core/component.h"
#include "platform/core/fields.h"

#include <array>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

enum class AnimatorParameterType
{
    Float = 0,
    Bool = 1,
};

template <> struct EnumNames<AnimatorParameterType>
{
    static std::span<const EnumEntry> Get();
};

enum class IKGoal
{
    LeftHand = 0,
    RightHand = 1,
};

struct AnimatorParameter
{
    std::string Name; ///< "joystick_magnitude"
    AnimatorParameterType Type = AnimatorParameterType::Float;
    float Default = 0.0f; ///< starting value; bools: 0 false, else true

    void Reflect(FieldVisitor& v);
};

struct AnimatorLayer
{
    std::string Name;    ///< for messages and inspectors
    float Weight = 1.0f; ///< starting weight [0, 1]; the base layer is always 1
    bool IKPass = false; ///< run OnAnimatorIK for this layer

    void Reflect(FieldVisitor& v);
};

/// A hand goal: world position and rotation, each with its own weight.
struct IKGoalState
{
    glm::vec3 Position{0.0f};
    glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float PositionWeight = 0.0f;
    float RotationWeight = 0.0f;
};

/// Where to look and how much, as set by SetLookAtWeight.
struct LookAtState
{
    glm::vec3 Position{0.0f};
    float Weight = 0.0f;      ///< overall
    float BodyWeight = 0.0f;  ///< share of the turn taken by the torso
    float HeadWeight = 1.0f;  ///< share taken by the head
    float EyesWeight = 0.0f;  ///< kept for the interface; the primitive models have no eyes
    float ClampWeight = 0.5f; ///< 0 free, 0.5 at most 90 degrees of turn, 1 no turn
};

class Animator final : public Component
{
public:
    TIDEWOOD_COMPONENT(Animator)

    std::vector<AnimatorParameter> Parameters; ///< declared parameters; others are refused with a warning
    std::vector<AnimatorLayer> Layers{{"Base", 1.0f, false}}; ///< layer 0 is the base layer
    float Speed = 1.0f;                                       ///< playback rate of the rig's motion [>= 0]

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    /// The id of a parameter name, stable across runs (32-bit FNV-1a).
    static constexpr std::int32_t StringToHash(std::string_view name)
    {
        std::uint32_t h = 2166136261u;
        for (char c : name)
        {
            h ^= static_cast<std::uint8_t>(c);
            h *= 16777619u;
        }
        return static_cast<std::int32_t>(h);
    }

    // --- Parameters (read when the animator is first used; undeclared ones warn once) ------------
    /// Declares a parameter from code (tests, generated models); a second declaration is ignored.
    void AddParameter(std::string_view name, AnimatorParameterType type, float defaultValue = 0.0f);
    bool HasParameter(std::int32_t id) const;
    void SetFloat(std::int32_t id, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    /// 0 for an undeclared parameter.
    float GetFloat(std::int32_t id) const;
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    void SetBool(std::int32_t id, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    /// false for an undeclared parameter.
    bool GetBool(std::int32_t id) const;
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }

    // --- Layers -------------------------------------------------------------------------------
    int LayerCount() const;
    /// Ignored for the base layer; an index the animator lacks is reported once.
    void SetLayerWeight(int layer, float weight);
    /// 1 for the base layer, 0 for an index the animator lacks.
    float GetLayerWeight(int layer) const;

    // --- IK goals and look-at (world space) --------------------------------------------------------
    void SetIKPosition(IKGoal goal, const glm::vec3& position);
    void SetIKPositionWeight(IKGoal goal, float weight);
    void SetIKRotation(IKGoal goal, const glm::quat& rotation);
    void SetIKRotationWeight(IKGoal goal, float weight);
    glm::vec3 GetIKPosition(IKGoal goal) const { return Goal(goal).Position; }
    float GetIKPositionWeight(IKGoal goal) const { return Goal(goal).PositionWeight; }
    glm::quat GetIKRotation(IKGoal goal) const { return Goal(goal).Rotation; }
    float GetIKRotationWeight(IKGoal goal) const { return Goal(goal).RotationWeight; }
    const IKGoalState& Goal(IKGoal goal) const { return _goals[static_cast<std::size_t>(goal)]; }

    void SetLookAtPosition(const glm::vec3& position);
    void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f,
                         float eyesWeight = 0.0f, float clampWeight = 0.5f);
    const LookAtState& LookAt() const { return _lookAt; }

    /// One frame of the steps above; the AnimatorSystem calls it in the animation phase.
    void Evaluate(float dt);

private:
    struct ParameterValue
    {
        std::int32_t Id;
        std::string Name;
        AnimatorParameterType Type;
        float Value;
    };

    void EnsureBuilt() const;
    ParameterValue* Find(std::int32_t id, AnimatorParameterType type, bool report);
    const ParameterValue* Find(std::int32_t id, AnimatorParameterType type, bool report) const;
    bool CheckLayer(int layer) const;

    mutable bool _built = false;
    mutable std::vector<ParameterValue> _values;
    mutable std::vector<float> _layerWeights;
    mutable std::vector<std::int32_t> _reportedIds;
    mutable std::vector<int> _reportedLayers;
    std::array<IKGoalState, 2> _goals{};
    LookAtState _lookAt;
};

} // namespace platform
