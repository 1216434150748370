/*
 * Keeps an animator's parameter values, layer weights and goals, and runs one frame over them. The
 * first call that needs parameters or layers builds working lists from the declared ones; later
 * calls use those lists, by hashed id or layer index. Goals sit in plain fields and need no build.
 * Enabling the component joins it to AnimatorSystem, whose step calls Evaluate: the rig is posed,
 * the IK callbacks may change the goals, and the rig then applies them.
 */
#include "platform/animation/animator.h"

#include "platform/animation/animation_systems.h"
#include "platform/animation/character_rig.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

#include <algorithm>

namespace platform
{

std::span<const EnumEntry> EnumNames<AnimatorParameterType>::Get()
{
    // The numbers must match the enumerators' values; static storage keeps the returned span valid
    // after the call.
    static constexpr EnumEntry entries[] = {{0, "Float"}, {1, "Bool"}};
    return entries;
}

void AnimatorParameter::Reflect(FieldVisitor& v)
{
    Field(v, "Name", Name);
    Field(v, "Type", Type);
    Field(v, "Default", Default);
}

void AnimatorLayer::Reflect(FieldVisitor& v)
{
    Field(v, "Name", Name);
    Field(v, "Weight", Weight);
    Field(v, "IKPass", IKPass);
}

namespace
{
/// One parameter's value as the dump shows it (a Bool as 0 or 1).
struct ParameterState
{
    std::string Name;
    float Value = 0.0f;

    void Reflect(FieldVisitor& v)
    {
        Field(v, "Name", Name);
        Field(v, "Value", Value);
    }
};
} // namespace

void Animator::Reflect(FieldVisitor& v)
{
    Field(v, "Parameters", Parameters);
    Field(v, "Layers", Layers);
    Field(v, "Speed", Speed);

    // Both empty until the animator is first used.
    std::vector<ParameterState> values;
    // Reads the list without EnsureBuilt, since building here would fix the values from Parameters
    // as they stand at this moment.
    for (const ParameterValue& p : _values)
        values.push_back({p.Name, p.Value});
    State(v, "ParameterValues", values);
    State(v, "LayerWeights", _layerWeights);
}

void Animator::OnEnable()
{
    GetScene().System<AnimatorSystem>().Members.Add(*this);
}

void Animator::OnDisable()
{
    GetScene().System<AnimatorSystem>().Members.Remove(*this);
}

// --- Parameters ------------------------------------------------------------------------------

void Animator::EnsureBuilt() const
{
    if (_built)
        return;
    // Never cleared, so later edits to Parameters or Layers do not reach the working lists;
    // AddParameter writes to both for that reason.
    _built = true;
    for (const AnimatorParameter& p : Parameters)
    {
        const std::int32_t id = StringToHash(p.Name);
        auto same = std::find_if(_values.begin(), _values.end(),
                                 [id](const ParameterValue& v) { return v.Id == id; });
        // Lookups go by id alone, so ids must stay unique: the first declaration wins and the
        // later one gets no value.
        if (same != _values.end())
        {
            Log::Warning("Animator on {}: parameter \"{}\" is declared twice (or its id clashes with \"{}\")",
                         GetGameObject().Path(), p.Name, same->Name);
            continue;
        }
        // A bool is stored as exactly 0 or 1: a default of 0.3 becomes 1 for a bool and stays 0.3
        // for a float.
        const float value =
            p.Type == AnimatorParameterType::Bool ? (p.Default != 0.0f ? 1.0f : 0.0f) : p.Default;
        _values.push_back({id, p.Name, p.Type, value});
    }
    if (Layers.empty())
        Log::Warning("Animator on {}: no layers declared; it has its base layer only",
                     GetGameObject().Path());
    _layerWeights.clear();
    for (const AnimatorLayer& l : Layers)
        _layerWeights.push_back(l.Weight);
    // Guarantees a slot 0 for the write below, and for every later use of the base layer.
    if (_layerWeights.empty())
        _layerWeights.push_back(1.0f);
    // Overrides whatever weight the first layer declares, so 0.4 there still becomes 1.
    _layerWeights[0] = 1.0f;
}

void Animator::AddParameter(std::string_view name, AnimatorParameterType type, float defaultValue)
{
    // Must come before the push to Parameters: a later build would read the new entry there, find
    // its id already in the values and warn of a duplicate.
    EnsureBuilt();
    const std::int32_t id = StringToHash(name);
    // Only the id is compared, so declaring the name again with another type or default changes
    // nothing.
    if (std::any_of(_values.begin(), _values.end(), [id](const ParameterValue& v) { return v.Id == id; }))
        return;
    Parameters.push_back({std::string(name), type, defaultValue});
    const float value =
        type == AnimatorParameterType::Bool ? (defaultValue != 0.0f ? 1.0f : 0.0f) : defaultValue;
    _values.push_back({id, std::string(name), type, value});
}

bool Animator::HasParameter(std::int32_t id) const
{
    EnsureBuilt();
    return std::any_of(_values.begin(), _values.end(), [id](const ParameterValue& v) { return v.Id == id; });
}

// The first entry with the id decides: a type mismatch gives null, just as an unknown id does.
// Setters ask for a report and getters do not, so reading an undeclared parameter is silent. Both
// kinds of warning share one list, which limits them to one per id.
const Animator::ParameterValue* Animator::Find(std::int32_t id, AnimatorParameterType type, bool report) const
{
    EnsureBuilt();
    for (const ParameterValue& v : _values)
    {
        if (v.Id != id)
            continue;
        if (v.Type == type)
            return &v;
        if (report && std::find(_reportedIds.begin(), _reportedIds.end(), id) == _reportedIds.end())
        {
            _reportedIds.push_back(id);
            Log::Warning("Animator on {}: parameter \"{}\" is a {}, not a {}", GetGameObject().Path(), v.Name,
                         v.Type == AnimatorParameterType::Bool ? "bool" : "float",
                         type == AnimatorParameterType::Bool ? "bool" : "float");
        }
        return nullptr;
    }
    if (report && std::find(_reportedIds.begin(), _reportedIds.end(), id) == _reportedIds.end())
    {
        _reportedIds.push_back(id);
        Log::Warning("Animator on {}: no parameter with id {}; declare it in the animator's Parameters",
                     GetGameObject().Path(), id);
    }
    return nullptr;
}

Animator::ParameterValue* Animator::Find(std::int32_t id, AnimatorParameterType type, bool report)
{
    // Casting const away is sound because this overload runs on a non-const animator and the
    // entries themselves are not const.
    return const_cast<ParameterValue*>(std::as_const(*this).Find(id, type, report));
}

void Animator::SetFloat(std::int32_t id, float value)
{
    if (ParameterValue* p = Find(id, AnimatorParameterType::Float, true))
        p->Value = value;
}

float Animator::GetFloat(std::int32_t id) const
{
    const ParameterValue* p = Find(id, AnimatorParameterType::Float, false);
    return p ? p->Value : 0.0f;
}

void Animator::SetBool(std::int32_t id, bool value)
{
    if (ParameterValue* p = Find(id, AnimatorParameterType::Bool, true))
        p->Value = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(std::int32_t id) const
{
    const ParameterValue* p = Find(id, AnimatorParameterType::Bool, false);
    return p && p->Value != 0.0f;
}

// --- Layers ----------------------------------------------------------------------------------

int Animator::LayerCount() const
{
    EnsureBuilt();
    return static_cast<int>(_layerWeights.size());
}

// Builds first, so there is at least one weight and layer 0 always passes. Each bad index is
// logged once, then refused quietly.
bool Animator::CheckLayer(int layer) const
{
    EnsureBuilt();
    if (layer >= 0 && layer < static_cast<int>(_layerWeights.size()))
        return true;
    if (std::find(_reportedLayers.begin(), _reportedLayers.end(), layer) == _reportedLayers.end())
    {
        _reportedLayers.push_back(layer);
        Log::Error("Animator on {}: no layer {} (it has {}); add it to the animator's Layers",
                   GetGameObject().Path(), layer, _layerWeights.size());
    }
    return false;
}

void Animator::SetLayerWeight(int layer, float weight)
{
    // The check runs first so that a negative index is still reported; layer 0 passes it and is
    // then ignored without a message.
    if (CheckLayer(layer) && layer > 0)
        _layerWeights[static_cast<std::size_t>(layer)] = weight;
}

float Animator::GetLayerWeight(int layer) const
{
    return CheckLayer(layer) ? _layerWeights[static_cast<std::size_t>(layer)] : 0.0f;
}

// --- Goals -----------------------------------------------------------------------------------

void Animator::SetIKPosition(IKGoal goal, const glm::vec3& position)
{
    // The goal's value, 0 or 1, is the index into the two-entry array.
    _goals[static_cast<std::size_t>(goal)].Position = position;
}

void Animator::SetIKPositionWeight(IKGoal goal, float weight)
{
    _goals[static_cast<std::size_t>(goal)].PositionWeight = weight;
}

void Animator::SetIKRotation(IKGoal goal, const glm::quat& rotation)
{
    _goals[static_cast<std::size_t>(goal)].Rotation = rotation;
}

void Animator::SetIKRotationWeight(IKGoal goal, float weight)
{
    _goals[static_cast<std::size_t>(goal)].RotationWeight = weight;
}

void Animator::SetLookAtPosition(const glm::vec3& position)
{
    _lookAt.Position = position;
}

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight,
                               float clampWeight)
{
    // All five weights are replaced, so an argument left out returns to its default: a call with
    // only the overall weight sets an earlier body weight of 0.3 back to 0.
    _lookAt.Weight = weight;
    _lookAt.BodyWeight = bodyWeight;
    _lookAt.HeadWeight = headWeight;
    _lookAt.EyesWeight = eyesWeight;
    _lookAt.ClampWeight = clampWeight;
}

// --- The frame -------------------------------------------------------------------------------

void Animator::Evaluate(float dt)
{
    EnsureBuilt();
    GameObject& go = GetGameObject();
    CharacterRig* rig = go.GetComponent<CharacterRig>();
    const bool posing = rig && rig->IsActiveAndEnabled();
    // A negative Speed counts as 0, so the rig is still posed but with no time passing; a step of
    // 0.02 at Speed 2 passes 0.04.
    if (posing)
        rig->Pose(*this, dt * std::max(0.0f, Speed));

    // The IK pass: components may set goals, weights and look-at here, or change anything else.
    const auto& components = go.Components();
    // Layers can be edited after the weights were built, so the shorter of the two lists sets the
    // end. With no layers declared there is no IK pass.
    for (std::size_t layer = 0; layer < Layers.size() && layer < _layerWeights.size(); ++layer)
    {
        if (!Layers[layer].IKPass)
            continue;
        // Walked by index, with the size read on each turn, so a callback that changes the list
        // leaves no iterator dangling.
        for (std::size_t i = 0; i < components.size(); ++i)
        {
            // An earlier callback may have disabled this animator; returning here also skips
            // applying the goals.
            if (!IsActiveAndEnabled())
                return;
            Component& c = *components[i];
            if (c.IsActiveAndEnabled())
                c.OnAnimatorIK(static_cast<int>(layer));
        }
    }

    // Both tests are needed: a rig enabled during the callbacks was not posed this frame, and one
    // disabled by them must not be bent.
    if (posing && rig->IsActiveAndEnabled())
        rig->ApplyGoals(*this);
}

} // namespace platform
